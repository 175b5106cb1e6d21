#include "platform/serving.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "platform/windows/serving_windows.h"
#include "platform/windows/windows_platform.h"

namespace q7r {

namespace {

// Signalled when an end is requested, until the wait takes it; made
// before any thread can ask for one.
HANDLE EndEvent() {
  static const HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  return event;
}

}  // namespace

BOOL WINAPI HandleConsoleControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      SetEvent(EndEvent());
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // The system ends the process as soon as this handler returns (or
      // after a few seconds), with a status of its own. So the handler
      // does not return: the main thread stops the server, returns its
      // status, and the process ends with that, this thread with it.
      SetEvent(EndEvent());
      Sleep(INFINITE);
      return TRUE;
    default:
      return FALSE;
  }
}

void TakeEndRequests() {
  EndEvent();
  SetConsoleCtrlHandler(HandleConsoleControl, TRUE);
}

void WaitForEndRequest() { WaitForSingleObject(EndEvent(), INFINITE); }

void RequestEnd() { SetEvent(EndEvent()); }

BrowserStart OpenInBrowser(const std::string& url) {
  // The shell opens an address with the user's default browser. Its result
  // is a number above 32 when it could.
  const std::wstring wide = Utf8ToWide(url);
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32 ? BrowserStart::kStarted : BrowserStart::kFailed;
}

bool ConsoleClosesWithProgram() {
  // A console shared with the program that started this one (cmd, a batch
  // file) lists that program too; none at all where there is no console.
  DWORD processes[2] = {};
  return GetConsoleProcessList(processes, 2) == 1;
}

}  // namespace q7r
