#include "app/help_text.h"

namespace repowatch {

void printHelp(std::ostream& out) {
  out << "使用说明：\n"
         "  -u    指定 GitHub 仓库链接（必填项）\n"
         "  -r    解析版本记录 releases.atom\n"
         "  -c    解析提交记录 commits.atom\n"
         "  -all  同时解析 releases.atom 和 commits.atom\n"
         "  -n    指定检查的数量，默认为 1\n"
         "  -o    指定输出文件的目录路径（发布版本为releases.atom 提交记录为commits.atom）\n";
}

}  // namespace repowatch
