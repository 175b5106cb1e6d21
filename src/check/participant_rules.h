// The checker's rules for one participant file TEILN_nn.dat: the header
// fields, the two lines of dashes, and the rows of the build and flight
// tables with the judges' marks.
#ifndef Q7R_CHECK_PARTICIPANT_RULES_H_
#define Q7R_CHECK_PARTICIPANT_RULES_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "check/file_rules.h"
#include "model/competition_data.h"

namespace q7r {

// What the checker keeps of a participant file for the checks across files.
struct ParticipantSummary {
  int number = 0;
  std::string file;
  bool readWithoutFault = false;
  std::string name;
  std::optional<std::int16_t> startNumber;
  SourcePosition startNumberAt;
  std::optional<std::int16_t> channel;
  SourcePosition channelAt;
};

class ParticipantRules : public FileRules {
 public:
  // reference: the labels of an earlier file read without fault, if any.
  ParticipantRules(const SourceFile& source, CheckReport& report, ParticipantSummary& summary,
                   const ItemLabels* reference, std::string referenceFile)
      : FileRules(source, report),
        summary_(summary),
        reference_(reference),
        referenceFile_(std::move(referenceFile)) {
    runSays_ = "; q7r meldet \"Dateien fehlerhaft\"";
  }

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
  void Mark(const NumberRead& read);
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
  const ItemLabels* reference_;
  std::string referenceFile_;
  // The labels read so far, by table and item.
  std::array<std::array<std::string, kFlightItems + 1>, 2> labels_;
  bool utf8Label_[2] = {false, false};
  std::uint64_t labelStart_ = 0;
};

}  // namespace q7r

#endif  // Q7R_CHECK_PARTICIPANT_RULES_H_
