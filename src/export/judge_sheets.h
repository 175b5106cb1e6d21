// The judges' sheets to print before the competition: one A4 page per
// pilot (or per pilot and judge) with the competition's titles, the
// pilot's start number, name, club, model and channel, every build item and
// manoeuvre with its coefficient, an empty box for each mark to be written
// in, and a line for the signature. Self-contained (no other file, no
// script), UTF-8, in German, each sheet on a printed page of its own.
#ifndef Q7R_EXPORT_JUDGE_SHEETS_H_
#define Q7R_EXPORT_JUDGE_SHEETS_H_

#include <optional>
#include <string>
#include <string_view>

#include "model/competition_data.h"
#include "model/participant_marks.h"

namespace q7r {

// An ASCII name, so that it survives every file system and mail program.
constexpr std::string_view kJudgeSheetsName = "Bewertungsboegen.html";

// The most blank sheets one file holds: as many as a competition has
// participant files.
constexpr int kMaxBlankSheets = kMaxParticipants;

// The count of blank sheets as the scorer types it: 1 to kMaxBlankSheets
// in decimal digits; nothing for any other text.
std::optional<int> BlankSheetCount(std::string_view text);

struct JudgeSheetOptions {
  // One sheet for each pilot and judge, with that judge's column only;
  // otherwise one sheet per pilot with the columns of all three judges.
  bool perJudge = false;
  // When above 0: that many blank sheets numbered 1..n (the start number
  // filled in, the pilot's data left to be written in), for a competition
  // whose pilots are not registered yet; the registered pilots then get
  // no sheet.
  int blankSheets = 0;
};

// The labels a new competition starts with, for blank sheets when no
// participant file gives any.
const ItemLabels& UsualItemLabels();

// The page's bytes, from the competition as the evaluation read it: the
// titles of data.info, the coefficients of data.coefficients, the
// participants 1..data.participantCount with their labels in marks. Blank
// sheets take the labels of participant 1 where there is one. With neither
// a participant nor blank sheets the page says how to get sheets. The
// markup is also well-formed XML.
std::string JudgeSheetsHtml(const CompetitionData& data, const MarksTable& marks,
                            const JudgeSheetOptions& options);

}  // namespace q7r

#endif  // Q7R_EXPORT_JUDGE_SHEETS_H_
