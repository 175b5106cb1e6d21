// Scratch folders and program runs on Windows: the program is started with
// CreateProcess, standard input from NUL and standard output into a pipe.
#include "support/run_process.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>

#include "platform/windows/windows_platform.h"

namespace q7r::testing {

namespace {

// One argument of a command line as CommandLineToArgvW and the C runtime
// take it apart again: in quotes, with the backslashes before a quote
// doubled.
std::wstring Quoted(const std::wstring& argument) {
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t ch : argument) {
    if (ch == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(ch == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted.push_back(ch);
  }
  quoted.append(2 * backslashes, L'\\');
  quoted.push_back(L'"');
  return quoted;
}

// A handle that a started program inherits.
HANDLE Inheritable(HANDLE handle) {
  HANDLE copy = nullptr;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                       DUPLICATE_SAME_ACCESS)) {
    return nullptr;
  }
  return copy;
}

}  // namespace

ScratchFolder::ScratchFolder() {
  static std::atomic<unsigned> counter{0};
  wchar_t temp[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  if (length == 0 || length > MAX_PATH) throw std::runtime_error("GetTempPathW failed");
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring candidate =
        std::wstring(temp) + L"q7r-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
        std::to_wstring(counter++) + L"-" + std::to_wstring(GetTickCount64() % 1000000);
    if (CreateDirectoryW(candidate.c_str(), nullptr)) {
      path_ = WideToUtf8(candidate);
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw std::runtime_error("CreateDirectoryW failed");
}

ProcessResult RunProgram(const std::string& folder, const std::vector<std::string>& arguments) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) throw std::runtime_error("CreatePipe failed");
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                           OPEN_EXISTING, 0, nullptr);
  HANDLE errors = Inheritable(GetStdHandle(STD_ERROR_HANDLE));

  std::wstring commandLine = Quoted(Utf8ToWide(Q7R_BINARY));
  for (const std::string& argument : arguments) commandLine += L" " + Quoted(Utf8ToWide(argument));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul;
  startup.hStdOutput = writeEnd;
  startup.hStdError = errors != nullptr ? errors : nul;
  PROCESS_INFORMATION process{};
  const std::wstring directory = Utf8ToWide(folder);
  const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                      nullptr, directory.c_str(), &startup, &process);
  CloseHandle(writeEnd);
  CloseHandle(nul);
  if (errors != nullptr) CloseHandle(errors);
  if (!started) {
    CloseHandle(readEnd);
    throw std::runtime_error("CreateProcessW failed");
  }
  CloseHandle(process.hThread);

  ProcessResult result;
  // A run that hangs is ended after a generous limit, so that it fails its
  // test instead of stalling the whole suite.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  const auto left = [&deadline] {
    const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return static_cast<DWORD>(std::max<long long>(rest.count(), 0));
  };
  for (;;) {
    DWORD available = 0;
    // Fails once the program has ended and everything is read.
    if (!PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr)) break;
    if (available > 0) {
      char buffer[4096];
      DWORD count = 0;
      if (!ReadFile(readEnd, buffer, sizeof buffer, &count, nullptr)) break;
      result.output.append(buffer, count);
    } else if (left() == 0) {
      break;
    } else {
      WaitForSingleObject(process.hProcess, 5);
    }
  }
  CloseHandle(readEnd);
  DWORD exitCode = 0;
  if (WaitForSingleObject(process.hProcess, left()) == WAIT_OBJECT_0 &&
      GetExitCodeProcess(process.hProcess, &exitCode)) {
    result.exitStatus = static_cast<int>(exitCode);
  } else {
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, 5000);
  }
  CloseHandle(process.hProcess);
  return result;
}

std::string RedirectedConsole(const std::string& text) { return WithCrLf(text); }

std::tm LocalTimeOf(std::time_t moment) {
  std::tm local{};
  localtime_s(&local, &moment);
  return local;
}

}  // namespace q7r::testing
