// The in-memory platform with folders that can be entered: the files of a
// subfolder are the names "folder/name" in the map, and ListFolder lists
// the folder entered, as the real platform lists the working directory.
#ifndef Q7R_TESTS_SUPPORT_FOLDER_PLATFORM_H_
#define Q7R_TESTS_SUPPORT_FOLDER_PLATFORM_H_

#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace q7r {

class FolderPlatform : public FakePlatform {
 public:
  std::string entered;  // "" for the competition folder, else "name/"
  int EnterFolder(std::string_view path) override {
    FakePlatform::EnterFolder(path);
    if (path == "..") {
      if (entered.empty()) return ENOENT;
      entered.clear();
    } else {
      entered = std::string(path) + "/";
    }
    return 0;
  }
  int ListFolder(std::vector<std::string>* names) override {
    names->clear();
    for (const auto& [name, content] : files) {
      if (!name.starts_with(entered)) continue;
      const std::string rest = name.substr(entered.size());
      if (rest.find('/') == std::string::npos) names->push_back(rest);
    }
    return 0;
  }
};

}  // namespace q7r

#endif  // Q7R_TESTS_SUPPORT_FOLDER_PLATFORM_H_
