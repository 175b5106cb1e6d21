#include "platform/windows/windows_platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <climits>
#include <utility>

#include "platform/failure_reasons.h"

namespace q7r {

namespace {

int LastError() {
  const DWORD code = GetLastError();
  return code != 0 ? static_cast<int>(code) : static_cast<int>(ERROR_GEN_FAILURE);
}

HANDLE Win32Handle(FileHandle handle) {
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(handle));
}
FileHandle HandleOf(HANDLE handle) {
  return static_cast<FileHandle>(reinterpret_cast<std::intptr_t>(handle));
}

// The largest piece one ReadFile or WriteFile call is given.
constexpr std::size_t kMaxPiece = 1U << 30;

DWORD PieceSize(std::size_t size) { return static_cast<DWORD>(std::min(size, kMaxPiece)); }

// Only an ordinary file on a disk can be read or written as a file of the
// run: a directory, a console, a pipe or a device under the name counts as
// a file that cannot be opened.
int CheckOrdinaryFile(HANDLE handle) {
  if (GetFileType(handle) != FILE_TYPE_DISK) return ERROR_INVALID_FUNCTION;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return LastError();
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return ERROR_DIRECTORY;
  return 0;
}

bool WriteAll(HANDLE handle, const char* data, std::size_t size) {
  while (size > 0) {
    DWORD done = 0;
    if (!WriteFile(handle, data, PieceSize(size), &done, nullptr) || done == 0) return false;
    data += done;
    size -= done;
  }
  return true;
}

// A key press in the console's input buffer: a key going down that is more
// than a modifier. Releases (the Enter that started the program comes up
// after it runs), Shift, Ctrl, Alt and the lock keys alone, mouse, focus
// and window events are no key press, as on a terminal, where none of
// them makes a character.
bool IsKeyPress(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) return false;
  switch (record.Event.KeyEvent.wVirtualKeyCode) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return false;
    default:
      return true;
  }
}

// Redirected text is UTF-8 with CR LF line ends, as Windows programs expect
// it. A closed pipe or a full disk behind the redirection loses the text.
void WriteWithCrLf(HANDLE handle, std::string_view text) {
  std::string withCrLf;
  withCrLf.reserve(text.size() + text.size() / 16);
  for (const char ch : text) {
    if (ch == '\n') withCrLf.push_back('\r');
    withCrLf.push_back(ch);
  }
  WriteAll(handle, withCrLf.data(), withCrLf.size());
}

}  // namespace

std::wstring Utf8ToWide(std::string_view text) {
  std::wstring wide;
  while (!text.empty()) {
    // In pieces that the int of the conversion call can count; a piece
    // ends before a UTF-8 continuation byte would be cut off.
    std::size_t piece = std::min<std::size_t>(text.size(), INT_MAX / 4);
    while (piece < text.size() && (static_cast<unsigned char>(text[piece]) & 0xC0) == 0x80) {
      --piece;
    }
    const int length = static_cast<int>(piece);
    const int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    const std::size_t at = wide.size();
    wide.resize(at + static_cast<std::size_t>(needed));
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data() + at, needed);
    text.remove_prefix(piece);
  }
  return wide;
}

std::string WideToUtf8(std::wstring_view text) {
  const int length = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX / 4));
  const int needed =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), needed, nullptr, nullptr);
  return narrow;
}

WindowsPlatform::WindowsPlatform()
    : output_(Standard(STD_OUTPUT_HANDLE)),
      input_(Standard(STD_INPUT_HANDLE)),
      errors_(Standard(STD_ERROR_HANDLE)) {}

WindowsPlatform::Stream WindowsPlatform::Standard(unsigned long which) {
  Stream stream;
  stream.handle = GetStdHandle(which);
  if (stream.handle == INVALID_HANDLE_VALUE) stream.handle = nullptr;
  // A console is told by its mode: the C runtime's _isatty is also true for
  // the NUL device, which is no console.
  DWORD mode = 0;
  stream.console = stream.handle != nullptr && GetConsoleMode(stream.handle, &mode);
  return stream;
}

int WindowsPlatform::OpenForReading(std::string_view name, FileHandle* handle) {
  // The file system itself finds a name without regard to letter case.
  const HANDLE file = CreateFileW(Utf8ToWide(name).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  if (const int result = CheckOrdinaryFile(file); result != 0) {
    CloseHandle(file);
    return result;
  }
  *handle = HandleOf(file);
  return 0;
}

int WindowsPlatform::ReadBlock(FileHandle handle, char* buffer, std::size_t capacity,
                               std::size_t* received) {
  DWORD count = 0;
  *received = 0;
  if (!ReadFile(Win32Handle(handle), buffer, PieceSize(capacity), &count, nullptr)) {
    return LastError();
  }
  *received = count;
  return 0;
}

void WindowsPlatform::SetInputNames(std::vector<std::string> names) {
  inputNames_ = std::move(names);
  inputFilesFound_ = false;
}

bool WindowsPlatform::IdentityOf(void* file, FileIdentity* identity) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return false;
  *identity = FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
  return true;
}

// An input is the file that OpenForReading would open under its name (the
// file system finds it without regard to letter case); a report name that
// leads to the same file, as a hard or symbolic link, is refused.
bool WindowsPlatform::IsInputFile(void* file) {
  if (!inputFilesFound_) {
    inputFiles_.clear();
    for (const std::string& name : inputNames_) {
      // No access asked for: enough to learn which file it is.
      const HANDLE input = CreateFileW(Utf8ToWide(name).c_str(), 0,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
      if (input == INVALID_HANDLE_VALUE) continue;
      FileIdentity identity;
      if (IdentityOf(input, &identity)) inputFiles_.push_back(identity);
      CloseHandle(input);
    }
    inputFilesFound_ = true;
  }
  FileIdentity identity;
  if (!IdentityOf(file, &identity)) return false;
  return std::find(inputFiles_.begin(), inputFiles_.end(), identity) != inputFiles_.end();
}

int WindowsPlatform::CreateForWriting(std::string_view name, FileHandle* handle) {
  const std::wstring wide = Utf8ToWide(name);
  // Opened without emptying first, so that what stands under the name can
  // be checked before anything of it is lost: it is emptied only when it
  // has turned out to be an ordinary file that is none of the inputs.
  const HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const int code = LastError();
    // A directory refuses being opened for writing as access denied.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (code == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return ERROR_DIRECTORY;
    }
    return code;
  }
  int result = CheckOrdinaryFile(file);
  if (result == ERROR_INVALID_FUNCTION) result = kNotAnOrdinaryFile;
  if (result == 0 && IsInputFile(file)) result = kLeadsToAnInput;
  if (result == 0 && !SetEndOfFile(file)) result = LastError();
  if (result != 0) {
    CloseHandle(file);
    return result;
  }
  *handle = HandleOf(file);
  return 0;
}

int WindowsPlatform::WriteBlock(FileHandle handle, const char* data, std::size_t size,
                                std::size_t* written) {
  *written = 0;
  while (*written < size) {
    DWORD count = 0;
    if (!WriteFile(Win32Handle(handle), data + *written, PieceSize(size - *written), &count,
                   nullptr)) {
      // A full disk is a short write, as the caller expects it.
      const DWORD code = GetLastError();
      if (code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL) return 0;
      return code != 0 ? static_cast<int>(code) : static_cast<int>(ERROR_GEN_FAILURE);
    }
    if (count == 0) break;
    *written += count;
  }
  return 0;
}

int WindowsPlatform::Close(FileHandle handle) {
  return CloseHandle(Win32Handle(handle)) ? 0 : LastError();
}

void WindowsPlatform::WriteText(const Stream& stream, std::string_view text) {
  if (stream.handle == nullptr || text.empty()) return;
  if (!stream.console) {
    WriteWithCrLf(stream.handle, text);
    return;
  }
  const std::wstring wide = Utf8ToWide(text);
  std::size_t done = 0;
  while (done < wide.size()) {
    DWORD count = 0;
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 16384));
    if (!WriteConsoleW(stream.handle, wide.data() + done, piece, &count, nullptr) || count == 0) {
      // A handle that refuses the console call (as a redirected one does)
      // takes the rest as bytes.
      WriteWithCrLf(stream.handle, WideToUtf8(std::wstring_view(wide).substr(done)));
      return;
    }
    done += count;
  }
}

std::string WindowsPlatform::DescribeFailure(int code) {
  switch (code) {
    case kNotAnOrdinaryFile:
      return std::string(reasons::kNotAnOrdinaryFile);
    case kLeadsToAnInput:
      return std::string(reasons::kLeadsToAnInput);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case kShortWrite:
      return std::string(reasons::kDiskFull);
    case ERROR_ACCESS_DENIED:
      return std::string(reasons::kAccessDenied);
    case ERROR_WRITE_PROTECT:
      return std::string(reasons::kWriteProtected);
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "die Datei ist von einem anderen Programm ge\xC3\xB6"
             "ffnet";
    case ERROR_DIRECTORY:
      return std::string(reasons::kIsADirectory);
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return std::string(reasons::kPathNotFound);
    case ERROR_FILENAME_EXCED_RANGE:
      return std::string(reasons::kNameTooLong);
    case ERROR_TOO_MANY_OPEN_FILES:
      return std::string(reasons::kTooManyOpenFiles);
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_INVALID_HANDLE:
      return std::string(reasons::kOutputClosed);
    default:
      break;
  }
  // Any other code with the system's own text, in the system's language.
  std::string text = "Systemfehler " + std::to_string(code);
  wchar_t* message = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  if (length > 0 && message != nullptr) {
    std::wstring_view reason(message, length);
    while (!reason.empty() && (reason.back() == L'\r' || reason.back() == L'\n' ||
                               reason.back() == L' ' || reason.back() == L'.')) {
      reason.remove_suffix(1);
    }
    if (!reason.empty()) text += " (" + WideToUtf8(reason) + ")";
  }
  if (message != nullptr) LocalFree(message);
  return text;
}

int WindowsPlatform::EnterFolder(std::string_view path) {
  return SetCurrentDirectoryW(Utf8ToWide(path).c_str()) ? 0 : LastError();
}

int WindowsPlatform::CreateFolder(std::string_view name) {
  const std::wstring wide = Utf8ToWide(name);
  if (CreateDirectoryW(wide.c_str(), nullptr)) return 0;
  const int code = LastError();
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (code == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return 0;
  }
  return code;
}

int WindowsPlatform::WriteStandardOutput(std::string_view bytes) {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1U << 20U));
    DWORD count = 0;
    if (!WriteFile(output, bytes.data() + done, piece, &count, nullptr)) return LastError();
    if (count == 0) return ERROR_WRITE_FAULT;
    done += count;
  }
  return 0;
}

std::string WindowsPlatform::InputFileName(std::string_view name) {
  // The input names hold no wildcards, so the search finds the one entry
  // that the file system takes the name for.
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(Utf8ToWide(name).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return std::string();
  FindClose(search);
  return WideToUtf8(found.cFileName);
}

int WindowsPlatform::CreateNewForWriting(std::string_view name, FileHandle* handle) {
  // Fails on anything already there, a link included.
  const HANDLE file =
      CreateFileW(Utf8ToWide(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  *handle = HandleOf(file);
  return 0;
}

int WindowsPlatform::RenameFile(std::string_view from, std::string_view to) {
  return MoveFileExW(Utf8ToWide(from).c_str(), Utf8ToWide(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? 0
             : LastError();
}

int WindowsPlatform::RemoveFile(std::string_view name) {
  return DeleteFileW(Utf8ToWide(name).c_str()) ? 0 : LastError();
}

void WindowsPlatform::WriteConsoleText(std::string_view text) {
  WriteText(output_, text);
  if (!text.empty()) consoleMidLine_ = text.back() != '\n';
}

namespace {

// Whether two standard handles show their text in the same place: the
// console, or one and the same file.
bool SameDestination(HANDLE first, bool firstConsole, HANDLE second, bool secondConsole) {
  if (firstConsole || secondConsole) return firstConsole && secondConsole;
  BY_HANDLE_FILE_INFORMATION one{};
  BY_HANDLE_FILE_INFORMATION other{};
  return GetFileInformationByHandle(first, &one) && GetFileInformationByHandle(second, &other) &&
         one.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
         one.nFileIndexHigh == other.nFileIndexHigh && one.nFileIndexLow == other.nFileIndexLow;
}

}  // namespace

void WindowsPlatform::WriteErrorLine(std::string_view line) {
  std::string text;
  // Where the console goes to the same place and stands in the middle of a
  // line, the line starts on a line of its own.
  if (consoleMidLine_ && output_.handle != nullptr && errors_.handle != nullptr &&
      SameDestination(output_.handle, output_.console, errors_.handle, errors_.console)) {
    text += '\n';
  }
  text.append(line);
  text += '\n';
  WriteText(errors_, text);
}

void WindowsPlatform::WaitForKey(std::string_view hint) {
  // Where standard input is no console no key can come: the wait ends at
  // once, as if a key had been pressed then. The same where standard output
  // goes elsewhere (a pipe to a pager, a file), as on every system: a wait
  // takes the keyboard only when the person at it also sees the console.
  if (!input_.console || !output_.console) return;
  // Only a key pressed during the wait ends it: what was typed before is
  // discarded. The console's mode stays as it is, since its input events
  // come one by one whatever the mode; Ctrl-C ends the program as always.
  FlushConsoleInputBuffer(input_.handle);
  WriteErrorLine(hint);
  for (;;) {
    // Sleeps until the console has an event for it.
    INPUT_RECORD record{};
    DWORD count = 0;
    if (!ReadConsoleInputW(input_.handle, &record, 1, &count)) return;
    if (count == 1 && IsKeyPress(record)) return;
  }
}

LocalTime WindowsPlatform::Now() {
  SYSTEMTIME local{};
  GetLocalTime(&local);
  return LocalTime{local.wYear, local.wMonth,  local.wDay,
                   local.wHour, local.wMinute, local.wSecond};
}

int WindowsPlatform::FlushFile(FileHandle handle) {
  return FlushFileBuffers(Win32Handle(handle)) ? 0 : LastError();
}

// NTFS keeps its list of names in its own journal, and the rename is made
// with MOVEFILE_WRITE_THROUGH: there is nothing left to flush.
int WindowsPlatform::FlushFolder() { return 0; }

// A file's access rights on Windows come from its folder; what a user sets
// on the file itself are its attributes. Read-only is left out: a read-only
// file could not be removed again if the rename fails.
int WindowsPlatform::CopyPermissions(std::string_view from, std::string_view to) {
  const DWORD attributes = GetFileAttributesW(Utf8ToWide(from).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
  const DWORD kept = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                   FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
  return SetFileAttributesW(Utf8ToWide(to).c_str(), kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL)
             ? 0
             : LastError();
}

// Only a link counts: files that a cloud service keeps as placeholders
// (OneDrive) are reparse points too, but ordinary files to the user.
bool WindowsPlatform::IsSymbolicLink(std::string_view name) {
  WIN32_FIND_DATAW data{};
  const HANDLE found = FindFirstFileW(Utf8ToWide(name).c_str(), &data);
  if (found == INVALID_HANDLE_VALUE) return false;
  FindClose(found);
  return (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         (data.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
          data.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
}

int WindowsPlatform::FileSize(FileHandle handle, std::uint64_t* size) {
  LARGE_INTEGER value{};
  if (!GetFileSizeEx(Win32Handle(handle), &value)) return LastError();
  *size = static_cast<std::uint64_t>(value.QuadPart);
  return 0;
}

int WindowsPlatform::ListFolder(std::vector<std::string>* names) {
  names->clear();
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(L"*", &found);
  if (search == INVALID_HANDLE_VALUE) return LastError();
  do {
    std::string name = WideToUtf8(found.cFileName);
    if (name != "." && name != "..") names->push_back(std::move(name));
  } while (FindNextFileW(search, &found));
  const DWORD code = GetLastError();
  FindClose(search);
  if (code != ERROR_NO_MORE_FILES) {
    names->clear();
    SetLastError(code);
    return LastError();
  }
  std::sort(names->begin(), names->end());
  return 0;
}

bool WindowsPlatform::IsMissingFile(int code) {
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

}  // namespace q7r
