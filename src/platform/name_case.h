// How an input file name is matched when the file system has no file of
// exactly that name. The input formats come from file systems that ignore
// letter case, so "Teiln_01.DAT" counts as "TEILN_01.dat"; only the ASCII
// letters fold, every other byte must be equal. Where several names match,
// a platform takes the first in byte order.
#ifndef Q7R_PLATFORM_NAME_CASE_H_
#define Q7R_PLATFORM_NAME_CASE_H_

#include <cstddef>
#include <string_view>

namespace q7r {

inline char FoldNameCase(char ch) {
  return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
}

inline bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldNameCase(a[i]) != FoldNameCase(b[i])) return false;
  }
  return true;
}

}  // namespace q7r

#endif  // Q7R_PLATFORM_NAME_CASE_H_
