// The names of every file a run reads or may read: the coefficient file, the
// 99 participant files and the info file. No program may write into one of
// them, whatever name or link leads there.
#ifndef Q7R_INPUT_INPUT_NAMES_H_
#define Q7R_INPUT_INPUT_NAMES_H_

#include <string>
#include <vector>

#include "input/coefficient_file.h"
#include "input/info_file.h"
#include "model/competition_data.h"
#include "model/file_names.h"

namespace q7r {

// koeff.dat, TEILN_01.dat to TEILN_99.dat, q7r_info.txt, in this order.
inline std::vector<std::string> CompetitionInputNames() {
  std::vector<std::string> names{std::string(kCoefficientFileName)};
  for (int n = 1; n <= kMaxParticipants; ++n) names.push_back(ParticipantDataFileName(n));
  names.emplace_back(kInfoFileName);
  return names;
}

}  // namespace q7r

#endif  // Q7R_INPUT_INPUT_NAMES_H_
