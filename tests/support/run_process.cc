/*
 * Fills, reads, lists and removes a scratch folder through the standard library alone, so that the
 * code is the same on every system. It relies on path_, which the constructor in the system's own
 * part sets.
 */
#include "support/run_process.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace q7r::testing {

namespace fs = std::filesystem;

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ignored);
}

void ScratchFolder::Write(const std::string& name, const std::string& bytes) const {
  // Binary mode keeps line ends as given, and an existing file is replaced.
  std::ofstream out(path_ + "/" + name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ScratchFolder::Read(const std::string& name) const {
  std::ifstream in(path_ + "/" + name, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool ScratchFolder::Exists(const std::string& name) const {
  std::error_code ignored;
  // The link itself is looked at, so a dangling one exists too.
  return fs::exists(fs::symlink_status(path_ + "/" + name, ignored));
}

std::vector<std::string> ScratchFolder::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator promises no order.
  std::sort(names.begin(), names.end());
  return names;
}

std::map<std::string, std::string> ScratchFolder::Contents() const {
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::directory_iterator(path_)) {
    if (entry.is_regular_file()) {
      const std::string name = entry.path().filename().string();
      contents[name] = Read(name);
    }
  }
  return contents;
}

void ScratchFolder::CopyFrom(const std::string& folder) const {
  for (const auto& entry : fs::directory_iterator(folder)) {
    // Subfolders are skipped; a name already present makes copy_file throw.
    if (entry.is_regular_file())
      fs::copy_file(entry.path(), fs::path(path_) / entry.path().filename());
  }
}

}  // namespace q7r::testing
