// The checker's rules for koeff.dat: the item weights and the two factors.
#ifndef Q7R_CHECK_COEFFICIENT_RULES_H_
#define Q7R_CHECK_COEFFICIENT_RULES_H_

#include "check/file_rules.h"

namespace q7r {

class CoefficientRules : public FileRules {
 public:
  CoefficientRules(const SourceFile& source, CheckReport& report);

  void OpenFailed(int code) override;
  void Number(const NumberRead& read) override;

 private:
  // After the last number of a group: more numbers on its line are passed
  // over by the reader, and one too many earlier shifts every coefficient
  // after it.
  void GroupEnd(const NumberRead& read, std::string_view group, int count);
  // After a factor: a number behind it on its line is passed over (a factor
  // written apart, "0. 5"), and a factor of 0 makes the scores it scales 0.
  void FactorEnd(const NumberRead& read, const std::string& what);
  // What stands on the number's line behind it.
  std::string_view RestOfLine(const NumberRead& read) const;

  std::uint64_t groupStart_ = 0;
};

}  // namespace q7r

#endif  // Q7R_CHECK_COEFFICIENT_RULES_H_
