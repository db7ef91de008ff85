// ForEachChild: the walk over an element's children that the Atom and RSS readers share.
#ifndef REPOWATCH_FEED_CHILD_WALK_H_
#define REPOWATCH_FEED_CHILD_WALK_H_

#include <string_view>

#include "feed/text/step.h"
#include "feed/xml/extension.h"
#include "feed/xml/xml_pull_reader.h"
#include "util/error.h"
#include "util/strings.h"

namespace repowatch {

// From an element's start tag (or from any of its children's end tags): steps from child to
// child with StepToNextTag up to the end tag that closes the element, and stops on that end
// tag without checking its name. An extension element goes to `file_extension(reader)`,
// every other child to `visit(name)` with its local name lower-cased (a name longer than
// LowerName holds comes as ""). Both must consume the child they are given, leaving the
// reader on its end tag.
template <typename Visit, typename FileExtension>
Result<void> ForEachChild(XmlPullReader& reader, Visit&& visit, FileExtension&& file_extension) {
  for (;;) {
    RW_RETURN_IF_ERROR(StepToNextTag(reader));
    if (reader.event() == XmlEvent::kEndTag) return {};
    if (IsExtensionElement(reader)) {
      RW_RETURN_IF_ERROR(file_extension(reader));
      continue;
    }
    const LowerName name(reader.local());
    RW_RETURN_IF_ERROR(visit(name.view()));
  }
}

// ForEachChild that passes over extension elements.
template <typename Visit>
Result<void> ForEachChild(XmlPullReader& reader, Visit&& visit) {
  return ForEachChild(reader, visit, [](XmlPullReader& r) { return r.SkipElement(); });
}

}  // namespace repowatch

#endif  // REPOWATCH_FEED_CHILD_WALK_H_
