// The optional competition info file q7r_info.txt: two title lines and the
// label before the date, read anew before every score sheet.
#ifndef Q7R_INPUT_INFO_FILE_H_
#define Q7R_INPUT_INFO_FILE_H_

#include "input/reader_observer.h"
#include "model/competition_data.h"
#include "textio/text_input.h"

namespace q7r {

constexpr std::string_view kInfoFileName = "q7r_info.txt";

// Fills the info from the file, or with the defaults when it cannot be
// opened or a read of it fails. Either failure, like a failing close, is
// cleared without a message, so the score sheet after it is written
// normally.
// An observer, if given, is told of the opening's failure and of each line.
void ReadInfoFile(InputTextFile& file, IoStatus& status, CompetitionInfo& info,
                  ReaderObserver* observer = nullptr);

}  // namespace q7r

#endif  // Q7R_INPUT_INFO_FILE_H_
