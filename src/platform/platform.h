// The seam to the operating system, in the parts its users touch: the files
// of the working directory (Files), the folder steps of the files'
// conversion (Folder), the console and keyboard (Terminal) and the clock
// (Clock). Nothing else in the programs calls the operating system, so tests
// can replace all of it (and fail any step). Each reader, writer and program
// takes the part it uses; a Platform is all of them, as the system and the
// tests' fake provide them.
#ifndef Q7R_PLATFORM_PLATFORM_H_
#define Q7R_PLATFORM_PLATFORM_H_

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/folder.h"
#include "platform/terminal.h"

namespace q7r {

class Platform : public Files, public Folder, public Terminal, public Clock {};

}  // namespace q7r

#endif  // Q7R_PLATFORM_PLATFORM_H_
