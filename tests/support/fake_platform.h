// An in-memory platform for tests: files in a map, the console captured as
// text, a fixed clock, a scripted keyboard, and failures on demand.
#ifndef Q7R_TESTS_SUPPORT_FAKE_PLATFORM_H_
#define Q7R_TESTS_SUPPORT_FAKE_PLATFORM_H_

#include <cerrno>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace q7r {

class FakePlatform : public Platform {
 public:
  enum class Step { kOpen, kRead, kCreate, kWrite, kClose };

  std::map<std::string, std::string> files;
  std::string console;
  std::string errors;  // the error stream, each line ended by LF
  LocalTime now{2000, 3, 5, 14, 5, 9};
  // A wait for a key ends at once, as a key had come then.
  int keyWaits = 0;  // how often the run waited for a key
  std::vector<std::string> waitHints;
  std::vector<std::string> inputNames;
  std::size_t blockSize = 7;  // small blocks exercise the block edges

  // Makes the n-th call (counting from 1) of the I/O steps fail; with
  // onlyStep, only calls of that step are counted. A failing write can
  // instead come back short, as on a full disk.
  void FailCall(int n, std::optional<Step> onlyStep = std::nullopt, bool shortWrite = false) {
    failAt_ = n;
    failStep_ = onlyStep;
    shortWrite_ = shortWrite;
    stepCalls_ = 0;
  }
  int calls() const { return calls_; }

  // One I/O call: its step, the file it concerns and, for a read, how many
  // bytes of that file were delivered before it.
  struct Call {
    Step step;
    std::string file;
    std::size_t offset = 0;
  };
  std::vector<Call> log;             // every I/O call in order, failed ones too
  std::vector<std::string> opened;   // every name asked for reading, in order
  std::vector<std::string> created;  // names of every file created, in order

  void SetInputNames(std::vector<std::string> names) override { inputNames = std::move(names); }
  // A name is found as the real platform finds it: the exact name, else the
  // first name in byte order that matches it without regard to ASCII case.
  int OpenForReading(std::string_view name, FileHandle* handle) override;
  int ReadBlock(FileHandle handle, char* buffer, std::size_t capacity,
                std::size_t* received) override;
  int CreateForWriting(std::string_view name, FileHandle* handle) override;
  int WriteBlock(FileHandle handle, const char* data, std::size_t size,
                 std::size_t* written) override;
  int Close(FileHandle handle) override;
  // "Fehler " and the code.
  std::string DescribeFailure(int code) override { return "Fehler " + std::to_string(code); }
  // The name OpenForReading finds, as above.
  std::string InputFileName(std::string_view name) override;
  int CreateNewForWriting(std::string_view name, FileHandle* handle) override;
  int RenameFile(std::string_view from, std::string_view to) override;
  int RemoveFile(std::string_view name) override;
  void WriteConsoleText(std::string_view text) override { console.append(text); }
  // What a program wrote on standard output as its product; a failure code
  // to give instead.
  std::string standardOutput;
  int standardOutputFailure = 0;
  int WriteStandardOutput(std::string_view bytes) override {
    if (standardOutputFailure != 0) return standardOutputFailure;
    standardOutput.append(bytes);
    return 0;
  }
  // Every folder made, in order.
  std::vector<std::string> createdFolders;
  int CreateFolder(std::string_view name) override {
    createdFolders.emplace_back(name);
    return 0;
  }
  // Every folder entered, in order.
  std::vector<std::string> enteredFolders;
  int EnterFolder(std::string_view path) override {
    enteredFolders.emplace_back(path);
    return 0;
  }
  void WriteErrorLine(std::string_view line) override {
    errors.append(line);
    errors += '\n';
  }
  LocalTime Now() override { return now; }
  void WaitForKey(std::string_view hint) override {
    ++keyWaits;
    waitHints.emplace_back(hint);
  }
  // The names of the files in the map, in byte order.
  int ListFolder(std::vector<std::string>* names) override {
    names->clear();
    for (const auto& [name, content] : files) names->push_back(name);
    return 0;
  }

  bool IsMissingFile(int code) override { return code == ENOENT; }

  // How many files are open at this moment.
  int openFiles() const { return static_cast<int>(open_.size()); }

 private:
  struct OpenFile {
    std::string name;
    bool writing = false;
    std::size_t position = 0;
  };
  bool Fails(Step step);
  std::map<std::string, std::string>::const_iterator Find(std::string_view name) const;
  std::string NameOf(FileHandle handle) const;  // "" for a handle that is not open

  std::map<FileHandle, OpenFile> open_;
  std::intptr_t nextHandle_ = 3;
  int calls_ = 0;
  int failAt_ = 0;
  std::optional<Step> failStep_;
  bool shortWrite_ = false;
  int stepCalls_ = 0;

 public:
  // The calls for a file's safe conversion: flushes are logged by the name
  // of the file ("." for the folder), permission copies as from and to;
  // the names in symbolicLinks count as links.
  std::vector<std::string> flushed;
  std::vector<std::pair<std::string, std::string>> permissionCopies;
  std::set<std::string> symbolicLinks;
  int FlushFile(FileHandle handle) override;
  int FlushFolder() override;
  int CopyPermissions(std::string_view from, std::string_view to) override;
  bool IsSymbolicLink(std::string_view name) override {
    return symbolicLinks.contains(std::string(name));
  }
  int FileSize(FileHandle handle, std::uint64_t* size) override;
};

}  // namespace q7r

#endif  // Q7R_TESTS_SUPPORT_FAKE_PLATFORM_H_
