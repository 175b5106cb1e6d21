// The desk's end on Windows: Ctrl+C and Ctrl+Break end the wait and let the
// program go on to its clean end; the console window closed, a logoff or a
// shutdown end the wait too, but their handler never returns, since the
// system would end the process with a status of its own as soon as it did.
#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/serving.h"
#include "platform/windows/serving_windows.h"

namespace q7r {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Waits for an end request on a thread of its own, so that a wait that
// never ends fails the test instead of hanging it.
class EndWaiter {
 public:
  EndWaiter() : ended_(std::make_shared<std::atomic<bool>>(false)) {
    std::thread([ended = ended_] {
      WaitForEndRequest();
      *ended = true;
    }).detach();
  }
  bool EndedWithin(milliseconds limit) const {
    const auto deadline = steady_clock::now() + limit;
    while (!*ended_ && steady_clock::now() < deadline) std::this_thread::sleep_for(milliseconds(5));
    return *ended_;
  }

 private:
  std::shared_ptr<std::atomic<bool>> ended_;
};

TEST(WindowsEndRequest, CtrlCAndCtrlBreakEndTheWaitAndAreHandled) {
  TakeEndRequests();
  for (const DWORD event : {DWORD{CTRL_C_EVENT}, DWORD{CTRL_BREAK_EVENT}}) {
    SCOPED_TRACE(event);
    const EndWaiter waiter;
    EXPECT_FALSE(waiter.EndedWithin(milliseconds(50))) << "ended before any request";
    EXPECT_EQ(HandleConsoleControl(event), TRUE);
    EXPECT_TRUE(waiter.EndedWithin(milliseconds(5000)));
  }
}

TEST(WindowsEndRequest, TheWindowClosedEndsTheWaitWhileItsHandlerHolds) {
  TakeEndRequests();
  for (const DWORD event :
       {DWORD{CTRL_CLOSE_EVENT}, DWORD{CTRL_LOGOFF_EVENT}, DWORD{CTRL_SHUTDOWN_EVENT}}) {
    SCOPED_TRACE(event);
    const EndWaiter waiter;
    auto returned = std::make_shared<std::atomic<bool>>(false);
    std::thread([event, returned] {
      HandleConsoleControl(event);
      *returned = true;
    }).detach();
    EXPECT_TRUE(waiter.EndedWithin(milliseconds(5000)));
    std::this_thread::sleep_for(milliseconds(100));
    EXPECT_FALSE(*returned) << "the system would end the process with its own status";
  }
}

TEST(WindowsEndRequest, ARequestFromTheProgramEndsTheWaitAndOtherEventsAreNotTaken) {
  TakeEndRequests();
  const EndWaiter waiter;
  EXPECT_EQ(HandleConsoleControl(0x7F), FALSE);
  EXPECT_FALSE(waiter.EndedWithin(milliseconds(50)));
  RequestEnd();
  EXPECT_TRUE(waiter.EndedWithin(milliseconds(5000)));
}

}  // namespace
}  // namespace q7r
