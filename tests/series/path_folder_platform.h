// The in-memory platform with folders: a file's key in the map is its path
// ("/serie/lauf1/koeff.dat"), and every name is taken in the folder last
// entered, so a series can walk from one competition's folder to the next.
#ifndef Q7R_TESTS_SERIES_PATH_FOLDER_PLATFORM_H_
#define Q7R_TESTS_SERIES_PATH_FOLDER_PLATFORM_H_

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "support/fake_platform.h"

namespace q7r {

class PathFolderPlatform : public FakePlatform {
 public:
  std::string current = "/";

  // A folder exists when a file lies in it.
  int EnterFolder(std::string_view path) override {
    std::string folder(path);
    while (folder.size() > 1 && folder.ends_with('/')) folder.pop_back();
    enteredFolders.push_back(folder);
    const std::string prefix = folder + "/";
    for (const auto& [name, content] : files) {
      if (name.starts_with(prefix)) {
        current = folder;
        return 0;
      }
    }
    return ENOENT;
  }
  int OpenForReading(std::string_view name, FileHandle* handle) override {
    return FakePlatform::OpenForReading(Path(name), handle);
  }
  int CreateForWriting(std::string_view name, FileHandle* handle) override {
    return FakePlatform::CreateForWriting(Path(name), handle);
  }
  int CreateNewForWriting(std::string_view name, FileHandle* handle) override {
    return FakePlatform::CreateNewForWriting(Path(name), handle);
  }
  std::string InputFileName(std::string_view name) override {
    const std::string found = FakePlatform::InputFileName(Path(name));
    return found.empty() ? found : found.substr(current.size() + 1);
  }
  int ListFolder(std::vector<std::string>* names) override {
    names->clear();
    const std::string prefix = current + "/";
    for (const auto& [name, content] : files) {
      if (name.starts_with(prefix) && name.find('/', prefix.size()) == std::string::npos) {
        names->push_back(name.substr(prefix.size()));
      }
    }
    return 0;
  }

 private:
  std::string Path(std::string_view name) const { return current + "/" + std::string(name); }
};

}  // namespace q7r

#endif  // Q7R_TESTS_SERIES_PATH_FOLDER_PLATFORM_H_
