// The rows of the build and flight tables across a competition's files.
// q7r takes a table's rows by their place, not by their label: the marks of
// the third row always get the third coefficient. A row doubled, left out,
// added or swapped with its neighbour therefore puts marks on the wrong
// coefficients without any message. The labels show it: every file of a
// competition should have the same ones, in the same order.
#ifndef Q7R_CHECK_TABLE_ROWS_H_
#define Q7R_CHECK_TABLE_ROWS_H_

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "input/reader_observer.h"
#include "model/competition_data.h"

namespace q7r {

// A table's labels, without the blanks around them, row 1 first.
using RowLabels = std::vector<std::string>;

RowLabels LabelsOfTable(const ItemLabels& labels, ItemTable table);

// The labels that the competition's files agree on, for one table, and the
// first file that has them (to name in a message).
struct TableReference {
  RowLabels labels;  // empty when there is nothing to compare with
  std::string file;
};

// The labels most files share; of two sets shared by as many files, the one
// without a row twice. None when that leaves a tie: then no file can be
// told to be the odd one. Only files read without fault are given.
TableReference MajorityRows(const std::vector<std::pair<std::string, RowLabels>>& files);

enum class RowSlip {
  kNone,
  kSwapped,     // row and row + 1 trade places
  kRepeated,    // row repeats the label of the earlier row other
  kMissing,     // the reference's row is left out
  kExtra,       // row is one the reference does not have
  kOtherLabel,  // row has another label, the rows after it agree
};

struct RowDifference {
  RowSlip slip = RowSlip::kNone;
  int row = 0;    // the first row that differs, from 1
  int other = 0;  // kRepeated: the row first holding the label
};

RowDifference CompareRows(const RowLabels& file, const RowLabels& reference);

}  // namespace q7r

#endif  // Q7R_CHECK_TABLE_ROWS_H_
