// What a program that serves until the user ends it (the desk's web server)
// needs of the system: learning that the user wants it to end, and showing
// a page in the user's own browser.
#ifndef Q7R_PLATFORM_SERVING_H_
#define Q7R_PLATFORM_SERVING_H_

#include <string>

namespace q7r {

// Takes over the user's ways of ending the program, so that they end the
// wait below instead of the process: Ctrl+C everywhere; on POSIX systems
// SIGINT, SIGTERM and SIGHUP (the terminal closed); on Windows the console
// window closed, the user logged off and the system shut down. Call it
// before the program starts a thread, so that every thread leaves the
// requests to it.
void TakeEndRequests();

// Returns once an end was requested: by the user, or by RequestEnd.
void WaitForEndRequest();

// Ends the wait as the user would, from any thread of the program (a
// server that stopped on its own).
void RequestEnd();

enum class BrowserStart { kStarted, kNoScreen, kFailed };

// Opens the address in the user's default browser, without waiting for it.
// kNoScreen where there is no screen to show a browser on.
BrowserStart OpenInBrowser(const std::string& url);

// True when the program's console window was opened for it alone and
// closes when it ends, as for a program started by a double-click: a
// failure's message would vanish with it unread. Never on POSIX systems,
// whose programs run in a terminal that stays.
bool ConsoleClosesWithProgram();

}  // namespace q7r

#endif  // Q7R_PLATFORM_SERVING_H_
