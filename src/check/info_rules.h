// The checker's rules for q7r_info.txt: the two title lines and the date
// label of the reports.
#ifndef Q7R_CHECK_INFO_RULES_H_
#define Q7R_CHECK_INFO_RULES_H_

#include "check/file_rules.h"

namespace q7r {

class InfoRules : public FileRules {
 public:
  using FileRules::FileRules;

  void OpenFailed(int code) override;
  void InfoLine(int line, std::uint64_t offset, std::string_view text) override;
};

}  // namespace q7r

#endif  // Q7R_CHECK_INFO_RULES_H_
