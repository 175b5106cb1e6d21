// The checker's rules for one participant file TEILN_nn.dat: the header
// fields (header_rules.cc), the two lines of dashes and the rows of the
// build and flight tables (participant_rules.cc), and the judges' marks
// (mark_rules.cc).
#ifndef Q7R_CHECK_PARTICIPANT_RULES_H_
#define Q7R_CHECK_PARTICIPANT_RULES_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/file_rules.h"
#include "check/table_rows.h"
#include "model/competition_data.h"

namespace q7r {

// What the checker keeps of a participant file for the checks across files.
// The labels the competition's files agree on, by table.
struct RowReferences {
  TableReference build;
  TableReference flight;
  const TableReference& Of(ItemTable table) const {
    return table == ItemTable::kBuild ? build : flight;
  }
};

struct ParticipantSummary {
  int number = 0;
  std::string file;
  bool readWithoutFault = false;
  std::string name;
  std::optional<std::int16_t> startNumber;
  SourcePosition startNumberAt;
  std::optional<std::int16_t> channel;
  SourcePosition channelAt;
  // The marks read, and those that are no whole or half point, each with
  // where it stands and how it is named in a finding.
  int marks = 0;
  struct OddMark {
    SourcePosition at;
    std::string text;
  };
  std::vector<OddMark> oddMarks;
};

class ParticipantRules : public FileRules {
 public:
  // references: the labels the competition's files agree on.
  ParticipantRules(const SourceFile& source, CheckReport& report, ParticipantSummary& summary,
                   const RowReferences& references)
      : FileRules(source, report), summary_(summary), references_(references) {
    runSays_ = "; q7r meldet \"Dateien fehlerhaft\"";
  }

  // After the file is read: what only a file read in order tells, and the
  // rows of each table read in full against the labels the other files
  // agree on.
  void Finish();

  void ColonMissing(HeaderField field, std::uint64_t offset) override;
  void TextField(HeaderField field, std::uint64_t colonOffset, std::string_view value) override;
  void Number(const NumberRead& read) override;
  void SeparatorSearch(ItemTable table, std::uint64_t searchStart, std::uint64_t at,
                       SearchEnd end) override;
  void Label(ItemTable table, int item, std::uint64_t labelStart, std::uint64_t labelEnd,
             std::string_view label, SearchEnd end) override;

 private:
  static constexpr std::string_view kWaitText = "q7r wartet hier auf einen Tastendruck";

  std::array<std::string, kFlightItems + 1>& LabelsOf(ItemTable table) {
    return labels_[table == ItemTable::kBuild ? 0 : 1];
  }

  void HeaderNumber(const NumberRead& read);
  // Whether the colon the reader took for the field's is another field's
  // or lies behind a line of dashes: the field's line is missing or has no
  // colon, and every field after it slides. Tells it, once.
  bool HeaderSlid(HeaderField field, std::uint64_t colon);
  // A line of dashes passed over unseen because an empty line stands
  // directly above it, between searchStart and at; 0 when there is none.
  std::uint64_t SkippedDashLine(std::uint64_t searchStart, std::uint64_t at) const;
  // A line beginning with "=" or "_" after offset, as a line of dashes
  // typed with another key; npos when there is none.
  std::size_t OtherSeparatorAfter(std::uint64_t offset) const;
  void Mark(const NumberRead& read);
  // A valid mark that the reader took from a later line than its row's, a
  // line that holds more than marks. Gives true when it is one.
  bool MarkFromLaterLine(const NumberRead& read, const std::string& what, ItemTable table);
  // After the build table: a judge with 0 for every item while judge 3
  // gives marks, which the missing-judge factor does not cover.
  void AbsentJudge();
  void CompareTableRows();
  // A number after the mark of the row's last judge, which the reader
  // passes over with the rest of the line.
  void MarksBeyondTheLast(const NumberRead& read, ItemTable table);
  // A mark in a form a spreadsheet writes: "07.05", "7.", or a step other
  // than a half point.
  void MarkForm(const NumberRead& read, const std::string& what);
  static std::size_t Index(ItemTable table) { return table == ItemTable::kBuild ? 0 : 1; }
  // A label search that met the end of the file: the rows from item on are
  // missing.
  void RowsMissing(ItemTable table, int item, std::uint64_t offset);
  // Which row of the table seems to be left out, judged from the first
  // count labels. Empty when nothing can be said.
  std::string MissingRow(ItemTable table, int count);
  // A label that runs over line ends: a line without colon before it.
  void SpannedLabel(ItemTable table, int item, std::uint64_t labelStart, std::string_view spanned);
  // Whether a line after the one at offset begins with "-".
  bool DashLineAfter(std::uint64_t offset) const;

  ParticipantSummary& summary_;
  std::optional<std::uint64_t> buildSeparator_;
  // Where the search for the next header field's colon begins.
  std::uint64_t headerPosition_ = 0;
  std::vector<Finding> beyondTheLast_;
  const RowReferences& references_;
  // The labels read so far, by table and item.
  std::array<std::array<std::string, kFlightItems + 1>, 2> labels_;
  bool utf8Label_[2] = {false, false};
  std::uint64_t labelStart_ = 0;
  // Where the row's line starts and where its label's colon stands, by
  // table and item; the rows whose label was found, by table.
  std::array<std::array<std::uint64_t, kFlightItems + 1>, 2> rowStarts_{};
  std::array<std::array<std::uint64_t, kFlightItems + 1>, 2> colons_{};
  std::array<int, 2> rowsFound_{};
  // The build marks by judge: whether each was 0, their sum, and where the
  // judge's first one stands.
  std::array<bool, kJudges + 1> buildZeros_{true, true, true, true};
  std::array<Extended, kJudges + 1> buildSums_{};
  std::array<std::uint64_t, kJudges + 1> firstBuildMarks_{};
};

}  // namespace q7r

#endif  // Q7R_CHECK_PARTICIPANT_RULES_H_
