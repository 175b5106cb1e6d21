// The comparison of a table's labels with the competition's, and which
// labels count as the competition's.
#include "check/table_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace q7r {
namespace {

const RowLabels kRows = {"A", "B", "C", "D", "E"};

TEST(TableRowsTest, CompareRowsNamesTheSlip) {
  struct Case {
    RowLabels file;
    RowSlip slip;
    int row;
    int other;
  };
  const std::vector<Case> cases = {
      {{"A", "B", "C", "D", "E"}, RowSlip::kNone, 0, 0},
      {{"A", "C", "B", "D", "E"}, RowSlip::kSwapped, 2, 3},
      {{"A", "B", "B", "C", "D"}, RowSlip::kRepeated, 3, 2},
      {{"A", "C", "D", "E", "Bemerkung"}, RowSlip::kMissing, 2, 0},
      {{"A", "X", "B", "C", "D"}, RowSlip::kExtra, 2, 0},
      {{"A", "B", "X", "D", "E"}, RowSlip::kOtherLabel, 3, 0},
      {{"A", "B", "C", "D", "X"}, RowSlip::kOtherLabel, 5, 0},
  };
  for (const Case& test : cases) {
    const RowDifference difference = CompareRows(test.file, kRows);
    EXPECT_EQ(difference.slip, test.slip) << test.file[1] << test.file[2];
    EXPECT_EQ(difference.row, test.row) << test.file[1] << test.file[2];
    EXPECT_EQ(difference.other, test.other) << test.file[1] << test.file[2];
  }
}

TEST(TableRowsTest, TheMajorityNotTheFirstFile) {
  const RowLabels odd = {"A", "A", "B", "C", "D"};
  const RowLabels other = {"A", "X", "C", "D", "E"};
  using Files = std::vector<std::pair<std::string, RowLabels>>;
  // The first file is the odd one: the two after it agree.
  TableReference reference = MajorityRows(Files{{"1", odd}, {"2", kRows}, {"3", kRows}});
  EXPECT_EQ(reference.labels, kRows);
  EXPECT_EQ(reference.file, "2");
  // A tie goes to the labels without a row twice.
  reference = MajorityRows(Files{{"1", odd}, {"2", kRows}});
  EXPECT_EQ(reference.file, "2");
  // Two sets alike in count and form: none.
  EXPECT_TRUE(MajorityRows(Files{{"1", other}, {"2", kRows}}).labels.empty());
  // One file, or every file alike: its labels.
  EXPECT_EQ(MajorityRows(Files{{"1", odd}}).labels, odd);
  EXPECT_TRUE(MajorityRows(Files{}).labels.empty());
}

}  // namespace
}  // namespace q7r
