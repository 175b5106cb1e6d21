// The coefficient file koeff.dat: the weights of the 8 build items and the
// 13 flight items, the build factor and the flight factor, each group after
// one free heading line, the numbers of a group in free layout.
#ifndef Q7R_INPUT_COEFFICIENT_FILE_H_
#define Q7R_INPUT_COEFFICIENT_FILE_H_

#include "model/competition_data.h"
#include "textio/text_input.h"

namespace q7r {

constexpr std::string_view kCoefficientFileName = "koeff.dat";

// True when the file was opened and every tested step of its reading
// succeeded. A failing number has already been stored, as 0.
bool ReadCoefficientFile(InputTextFile& file, IoStatus& status, CoefficientSet& coefficients);

}  // namespace q7r

#endif  // Q7R_INPUT_COEFFICIENT_FILE_H_
