// The platform on Windows: files in the working directory opened in binary
// mode, the console through the Unicode console interface (or UTF-8 with
// CR LF where standard output is redirected), the local clock, and the
// console's input buffer as the keyboard.
#ifndef Q7R_PLATFORM_WINDOWS_WINDOWS_PLATFORM_H_
#define Q7R_PLATFORM_WINDOWS_WINDOWS_PLATFORM_H_

#include <string>
#include <vector>

#include "platform/platform.h"

namespace q7r {

class WindowsPlatform : public Platform {
 public:
  // Takes the standard handles as they are when the object is made.
  WindowsPlatform();

  int OpenForReading(std::string_view name, FileHandle* handle) override;
  int ReadBlock(FileHandle handle, char* buffer, std::size_t capacity,
                std::size_t* received) override;
  int CreateForWriting(std::string_view name, FileHandle* handle) override;
  int WriteBlock(FileHandle handle, const char* data, std::size_t size,
                 std::size_t* written) override;
  int Close(FileHandle handle) override;
  void WriteConsoleText(std::string_view text) override;
  LocalTime Now() override;

  void SetInputNames(std::vector<std::string> names) override;
  std::string DescribeFailure(int code) override;
  // The name as the folder stores it, in its own letter case.
  std::string InputFileName(std::string_view name) override;
  int CreateNewForWriting(std::string_view name, FileHandle* handle) override;
  int RenameFile(std::string_view from, std::string_view to) override;
  int RemoveFile(std::string_view name) override;
  int EnterFolder(std::string_view path) override;
  int CreateFolder(std::string_view name) override;
  // The handle itself, not the C library's stream, which would turn every
  // LF into CR LF.
  int WriteStandardOutput(std::string_view bytes) override;
  // Standard error; where it is the console too, as the console.
  void WriteErrorLine(std::string_view line) override;
  // Waits on the console's input events. Returns at once where standard
  // input or standard output is no console.
  void WaitForKey(std::string_view hint) override;
  int FlushFile(FileHandle handle) override;
  int FlushFolder() override;
  int CopyPermissions(std::string_view from, std::string_view to) override;
  bool IsSymbolicLink(std::string_view name) override;
  int FileSize(FileHandle handle, std::uint64_t* size) override;
  int ListFolder(std::vector<std::string>* names) override;
  bool IsMissingFile(int code) override;

  // Failure codes of this platform's own, beside the system's error codes
  // (application codes have bit 29 set, so they meet none of the system's).
  static constexpr int kNotAnOrdinaryFile = 0x20000001;
  static constexpr int kLeadsToAnInput = 0x20000002;

 private:
  // A standard handle, and whether it is a console (rather than a file, a
  // pipe or the NUL device).
  struct Stream {
    void* handle = nullptr;
    bool console = false;
  };
  // What tells a file apart from every other, whatever name leads to it.
  struct FileIdentity {
    unsigned long volume = 0;
    unsigned long indexHigh = 0;
    unsigned long indexLow = 0;
    bool operator==(const FileIdentity&) const = default;
  };

  static bool IdentityOf(void* file, FileIdentity* identity);
  bool IsInputFile(void* file);

  static Stream Standard(unsigned long which);
  // Writes UTF-8 text to a stream: as UTF-16 to a console, otherwise as
  // UTF-8 with every LF turned into CR LF, as Windows programs expect.
  static void WriteText(const Stream& stream, std::string_view text);

  Stream output_;
  Stream input_;
  Stream errors_;
  // The console stands in the middle of a line (a file name waiting for
  // its outcome).
  bool consoleMidLine_ = false;
  std::vector<std::string> inputNames_;
  // The inputs' identities, looked up once when the first report is
  // created: the run never changes an input.
  std::vector<FileIdentity> inputFiles_;
  bool inputFilesFound_ = false;
};

// UTF-8 as UTF-16, for the console and for file names; a byte that starts
// no valid sequence becomes U+FFFD.
std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);

}  // namespace q7r

#endif  // Q7R_PLATFORM_WINDOWS_WINDOWS_PLATFORM_H_
