// Guarding the standard descriptors of the process.
#ifndef REPOWATCH_APP_STANDARD_DESCRIPTORS_H_
#define REPOWATCH_APP_STANDARD_DESCRIPTORS_H_

namespace repowatch {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. Without this, a report
// file opened while standard output is closed would get descriptor 1 and receive the
// console output too.
void KeepStandardDescriptorsOpen();

}  // namespace repowatch

#endif  // REPOWATCH_APP_STANDARD_DESCRIPTORS_H_
