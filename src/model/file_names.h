// The names under which a participant's files stand: TEILN_01 to TEILN_99,
// the number always two digits, the stem in capitals.
#ifndef Q7R_MODEL_FILE_NAMES_H_
#define Q7R_MODEL_FILE_NAMES_H_

#include <string>

namespace q7r {

// "TEILN_07" for participant 7; number is 1..99.
inline std::string ParticipantFileStem(int number) {
  std::string stem = "TEILN_00";
  stem[6] = static_cast<char>('0' + number / 10);
  stem[7] = static_cast<char>('0' + number % 10);
  return stem;
}

// The participant's data file, "TEILN_07.dat".
inline std::string ParticipantDataFileName(int number) {
  return ParticipantFileStem(number) + ".dat";
}

// The participant's score sheet, "TEILN_07.out".
inline std::string ScoreSheetFileName(int number) { return ParticipantFileStem(number) + ".out"; }

}  // namespace q7r

#endif  // Q7R_MODEL_FILE_NAMES_H_
