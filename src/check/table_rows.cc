/*
 * Finds out which row labels a competition's files agree on and how one file departs from them.
 * LabelsOfTable takes the trimmed labels of a table, MajorityRows picks the reference set by
 * votes, and CompareRows names the first slip against it. No state is kept between the calls.
 */
#include "check/table_rows.h"

#include <algorithm>
#include <map>

#include "check/file_rules.h"

namespace q7r {

namespace {

bool HasRepeat(const RowLabels& labels) {
  for (std::size_t i = 0; i < labels.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (labels[i] == labels[j]) return true;
    }
  }
  return false;
}

}  // namespace

RowLabels LabelsOfTable(const ItemLabels& labels, ItemTable table) {
  RowLabels rows;
  const int count = TableRows(table);
  for (int item = 1; item <= count; ++item) {
    const std::string_view label = table == ItemTable::kBuild
                                       ? labels.buildItemLabels[item].view()
                                       : labels.flightItemLabels[item].view();
    rows.emplace_back(Trimmed(label));
  }
  return rows;
}

TableReference MajorityRows(const std::vector<std::pair<std::string, RowLabels>>& files) {
  // How many files have each set of labels, and the first of them.
  std::map<RowLabels, std::pair<int, std::size_t>> counts;
  for (std::size_t i = 0; i < files.size(); ++i) {
    // A set already counted keeps its entry and thus its first file; only the count goes up.
    auto [entry, fresh] = counts.emplace(files[i].second, std::pair<int, std::size_t>{0, i});
    ++entry->second.first;
  }
  // The rank of a set of labels: its count, and a half more without a row
  // twice (a row given twice is a slip, two labels each once may be right).
  const auto rank = [](const auto& entry) {
    // Two files with a repeated label rank 4, two without rank 5; three with the repeat rank 6 and
    // win.
    return 2 * entry.second.first + (HasRepeat(entry.first) ? 0 : 1);
  };
  if (counts.empty()) return {};
  const auto* best = &*counts.begin();
  bool tie = false;
  for (const auto& entry : counts) {
    if (&entry == best) continue;
    if (rank(entry) > rank(*best)) {
      best = &entry;
      tie = false;
    } else if (rank(entry) == rank(*best)) {
      tie = true;
    }
  }
  if (tie) return {};
  return TableReference{best->first, files[best->second.second].first};
}

RowDifference CompareRows(const RowLabels& file, const RowLabels& reference) {
  const std::size_t count = std::min(file.size(), reference.size());
  std::size_t i = 0;
  while (i < count && file[i] == reference[i]) ++i;
  // Rows beyond the shorter list are not compared.
  if (i == count) return {};
  const int row = static_cast<int>(i) + 1;
  const bool last = i + 1 >= count;
  if (!last && file[i] == reference[i + 1] && file[i + 1] == reference[i]) {
    return {RowSlip::kSwapped, row, row + 1};
  }
  for (std::size_t j = 0; j < i; ++j) {
    // For reference A B C and file A A B this gives row 2, other 1. It must come before the tests
    // below, which would call it kOtherLabel.
    if (file[j] == file[i]) return {RowSlip::kRepeated, row, static_cast<int>(j) + 1};
  }
  if (!last && file[i] == reference[i + 1]) return {RowSlip::kMissing, row, 0};
  const bool known = std::ranges::find(reference, file[i]) != reference.end();
  // Reference A B C and file A X B: X is unknown and B follows one row late.
  if (!last && !known && file[i + 1] == reference[i]) return {RowSlip::kExtra, row, 0};
  return {RowSlip::kOtherLabel, row, 0};
}

}  // namespace q7r
