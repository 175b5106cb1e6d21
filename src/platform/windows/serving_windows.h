// The console's control handler of the Windows platform, for its tests.
#ifndef Q7R_PLATFORM_WINDOWS_SERVING_WINDOWS_H_
#define Q7R_PLATFORM_WINDOWS_SERVING_WINDOWS_H_

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace q7r {

// What the console calls on Ctrl+C, Ctrl+Break, the window closed, a
// logoff or a shutdown: each ends WaitForEndRequest. It never returns for
// the last three, so that the process ends with the program's own status.
BOOL WINAPI HandleConsoleControl(DWORD event);

}  // namespace q7r

#endif  // Q7R_PLATFORM_WINDOWS_SERVING_WINDOWS_H_
