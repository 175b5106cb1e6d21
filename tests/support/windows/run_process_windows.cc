// Scratch folders and program runs on Windows: the program is started with
// CreateProcess, standard input from NUL, standard output and error into
// pipes.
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

ProcessResult RunProgram(const std::string& folder, const std::vector<std::string>& arguments,
                         Streams streams) {
  return RunProgramFile(Q7R_BINARY, folder, arguments, streams);
}

ProcessResult RunProgramFile(const std::string& binary, const std::string& folder,
                             const std::vector<std::string>& arguments, Streams streams) {
  // The other streams are set up only by the POSIX tests.
  if (streams.input != StandardInput::kDevNull || streams.output != StandardOutput::kPipe) {
    throw std::logic_error("RunProgramFile: only the default streams on Windows");
  }
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  // Standard output and standard error, each through a pipe of its own.
  HANDLE readEnds[2] = {nullptr, nullptr};
  HANDLE writeEnds[2] = {nullptr, nullptr};
  for (int i = 0; i < 2; ++i) {
    if (!CreatePipe(&readEnds[i], &writeEnds[i], &inherit, 0)) {
      throw std::runtime_error("CreatePipe failed");
    }
    SetHandleInformation(readEnds[i], HANDLE_FLAG_INHERIT, 0);
  }
  HANDLE nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                           OPEN_EXISTING, 0, nullptr);

  std::wstring commandLine = Quoted(Utf8ToWide(binary));
  for (const std::string& argument : arguments) commandLine += L" " + Quoted(Utf8ToWide(argument));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul;
  startup.hStdOutput = writeEnds[0];
  startup.hStdError = writeEnds[1];
  PROCESS_INFORMATION process{};
  const std::wstring directory = Utf8ToWide(folder);
  const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                      nullptr, directory.c_str(), &startup, &process);
  for (const HANDLE end : writeEnds) CloseHandle(end);
  CloseHandle(nul);
  if (!started) {
    for (const HANDLE end : readEnds) CloseHandle(end);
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
  std::string* texts[2] = {&result.output, &result.errors};
  bool open[2] = {true, true};
  while ((open[0] || open[1]) && left() > 0) {
    bool read = false;
    for (int i = 0; i < 2; ++i) {
      if (!open[i]) continue;
      DWORD available = 0;
      // Fails once the program has ended and everything is read.
      if (!PeekNamedPipe(readEnds[i], nullptr, 0, nullptr, &available, nullptr)) {
        open[i] = false;
      } else if (available > 0) {
        char buffer[4096];
        DWORD count = 0;
        if (!ReadFile(readEnds[i], buffer, sizeof buffer, &count, nullptr)) open[i] = false;
        texts[i]->append(buffer, count);
        read = true;
      }
    }
    if (!read) WaitForSingleObject(process.hProcess, 5);
  }
  for (const HANDLE end : readEnds) CloseHandle(end);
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
