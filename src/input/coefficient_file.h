// The coefficient file koeff.dat: the weights of the 8 build items and the
// 13 flight items, the build factor and the flight factor, each group after
// one free heading line, the numbers of a group in free layout.
#ifndef Q7R_INPUT_COEFFICIENT_FILE_H_
#define Q7R_INPUT_COEFFICIENT_FILE_H_

#include "input/reader_observer.h"
#include "model/competition_data.h"
#include "textio/text_input.h"

namespace q7r {

constexpr std::string_view kCoefficientFileName = "koeff.dat";

// True when the file was opened, no read of it failed and every tested
// step of its reading succeeded. A failing number has already been stored, as 0. An observer, if
// given, is told of the opening's failure and of every number read.
bool ReadCoefficientFile(InputTextFile& file, IoStatus& status, CoefficientSet& coefficients,
                         ReaderObserver* observer = nullptr);

}  // namespace q7r

#endif  // Q7R_INPUT_COEFFICIENT_FILE_H_
