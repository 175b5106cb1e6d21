/*
 * Checks what shows only when a competition's files are held against each other or against the
 * folder's list of names. Two of the checks work on participant summaries gathered beforehand, the
 * other two ask the folder which names exist and which one an input name leads to. Every finding
 * here is a warning appended to the caller's report, so these rules alone cannot raise the exit
 * status above 1. The checks share nothing but that report and can run in any order, which then is
 * the order of their findings.
 */
#include "check/competition_rules.h"

#include <map>
#include <string>

#include "check/legacy_text.h"
#include "input/coefficient_file.h"
#include "input/info_file.h"
#include "model/file_names.h"
#include "platform/name_case.h"

namespace q7r {

namespace {

void AddWarning(CheckReport& report, const std::string& file, SourcePosition at, std::string text) {
  report.findings.push_back(Finding{file, at.line, at.column, Severity::kWarning, std::move(text)});
}

}  // namespace

// The order of participants decides which of two clashing files is warned about: the later one,
// with the earlier named in the text. The maps hold pointers into participants, so the vector must
// not change while this runs.
void CheckAcrossParticipants(const std::vector<ParticipantSummary>& participants, int walked,
                             int present, CheckReport& report) {
  std::map<std::int16_t, const ParticipantSummary*> channels;
  std::map<std::int16_t, const ParticipantSummary*> startNumbers;
  for (const ParticipantSummary& p : participants) {
    // The values of a file with a read fault may be wrong or incomplete, so it neither gets a
    // warning here nor takes a place in the maps.
    if (!p.readWithoutFault) continue;
    if (p.channel) {
      // emplace keeps the first holder of a channel. Three files on channel 35 give two warnings,
      // both naming the first file.
      const auto [other, fresh] = channels.emplace(*p.channel, &p);
      if (!fresh) {
        AddWarning(report, p.file, p.channelAt,
                   "Kanal " + std::to_string(*p.channel) + " hat auch " + other->second->file +
                       " (" + ShownText(Trimmed(other->second->name)) +
                       "): ein Frequenzkonflikt am Platz");
      }
    }
    if (p.startNumber) {
      const int number = *p.startNumber;
      // Behind a gap the run reads fewer files than there are; the start
      // numbers of those are told by the gap's finding, not here.
      if (number < 1 || number > walked) {
        // With walked 3 and present 5, the numbers 4 and 5 pass in silence, while 0 and 6 are
        // warned about.
        if (number >= 1 && number <= present) continue;
        AddWarning(report, p.file, p.startNumberAt,
                   "Start-Nr " + std::to_string(number) + " liegt außerhalb von 1 bis " +
                       std::to_string(walked) + ": der Pilot fehlt in der Startliste");
      } else if (const auto [other, fresh] = startNumbers.emplace(*p.startNumber, &p); !fresh) {
        AddWarning(report, p.file, p.startNumberAt,
                   "Start-Nr " + std::to_string(number) + " hat auch " + other->second->file +
                       ": die Startliste zeigt beide unter dieser Nummer");
      }
    }
  }
}

// The totals are taken over all files before anything is reported, because the share in the whole
// competition decides. Up to one odd mark in twenty counts as a slip: of 200 marks, 10 odd ones
// are reported (10 * 20 is not above 200), 11 are not.
void CheckMarkSteps(const std::vector<ParticipantSummary>& participants, CheckReport& report) {
  int marks = 0;
  std::size_t odd = 0;
  for (const ParticipantSummary& p : participants) {
    marks += p.marks;
    odd += p.oddMarks.size();
  }
  // A competition judged in tenths has many such marks: they are meant.
  if (odd == 0 || odd * 20 > static_cast<std::size_t>(marks)) return;
  for (const ParticipantSummary& p : participants) {
    for (const ParticipantSummary::OddMark& mark : p.oddMarks) {
      AddWarning(report, p.file, mark.at,
                 mark.text +
                     " ist weder ein ganzer noch ein halber Punkt, wie fast alle anderen "
                     "Wertungen des Wettbewerbs: ein Tippfehler?");
    }
  }
}

namespace {

// The input file a name is almost that of: the name in lower case, without
// blanks, "-" as "_", and with the endings .dat and .txt taken off (Notepad
// adds .txt behind a hidden .dat). Empty when it is no such name.
std::string LookAlikeOf(std::string_view name) {
  std::string plain;
  for (const char ch : name) {
    if (ch != ' ') plain += ch == '-' ? '_' : FoldNameCase(ch);
  }
  // Two rounds take off a doubled ending: "teiln_05.dat.txt" loses .txt first, then .dat. The
  // endings are compared in lower case, so the folding above has to come first.
  for (int endings = 0; endings < 2; ++endings) {
    if (plain.ends_with(".dat") || plain.ends_with(".txt")) plain.resize(plain.size() - 4);
  }
  if (plain == "koeff" || plain == "koef" || plain == "koeffs") {
    return std::string(kCoefficientFileName);
  }
  if (plain == "q7r_info" || plain == "q7rinfo" || plain == "q7r_infos") {
    return std::string(kInfoFileName);
  }
  std::string_view rest(plain);
  if (!rest.starts_with("teiln")) return "";
  rest.remove_prefix(5);
  if (rest.starts_with("_")) rest.remove_prefix(1);
  // One to three characters may remain, all of them digits: "teiln_5" and "teiln05" both give 5,
  // since the underscore is optional. The limit also keeps number at 999 or less, so it cannot
  // overflow.
  if (rest.empty() || rest.size() > 3) return "";
  int number = 0;
  for (const char ch : rest) {
    if (ch < '0' || ch > '9') return "";
    number = number * 10 + (ch - '0');
  }
  if (number < 1 || number > kMaxParticipants) return "";
  return ParticipantDataFileName(number);
}

}  // namespace

void CheckFolderNames(Folder& folder, CheckReport& report) {
  std::vector<std::string> names;
  // A folder that cannot be listed gives no finding here.
  if (folder.ListFolder(&names) != 0) return;
  std::vector<std::string> inputs = {std::string(kCoefficientFileName), std::string(kInfoFileName)};
  for (int n = 1; n <= kMaxParticipants; ++n) inputs.push_back(ParticipantDataFileName(n));
  for (const std::string& input : inputs) {
    // The folder tells which spelling it opens for this input; every other spelling in the list is
    // a file passed over. Without any match there is nothing to compare with.
    const std::string read = folder.InputFileName(input);
    if (read.empty()) continue;
    for (const std::string& name : names) {
      if (name == read || !SameNameIgnoringCase(name, input)) continue;
      report.findings.push_back(Finding{name, 0, 0, Severity::kWarning,
                                        "heißt bis auf Groß- und Kleinschreibung wie " + read +
                                            ": q7r liest nur " + read + " und nicht diese Datei"});
    }
  }
  for (const std::string& name : names) {
    const std::string meant = LookAlikeOf(name);
    // A name that differs from the input's only in letter case belongs to the loop above and would
    // otherwise be reported twice.
    if (meant.empty() || SameNameIgnoringCase(name, meant)) continue;
    const std::string read = folder.InputFileName(meant);
    std::string text = "heißt fast wie " + meant + ", aber q7r liest ";
    // Renaming is advised only while no file answers to the proper name, since it would otherwise
    // collide with the one that is read.
    if (read.empty()) {
      text += "sie nicht: benennen Sie sie in " + meant + " um";
    } else {
      text += "nur " + read + " und nicht diese Datei";
    }
    // The ending ".dat.txt" has 8 characters. The length test comes first because size() - 8 is
    // unsigned and would wrap on a shorter name.
    if (name.size() > 8 &&
        SameNameIgnoringCase(std::string_view(name).substr(name.size() - 8), ".dat.txt")) {
      text += " (der Editor hat .txt angehängt, und Windows blendet die Endung aus)";
    }
    report.findings.push_back(Finding{name, 0, 0, Severity::kWarning, text});
  }
}

void CheckOldSheets(Folder& folder, int walked, CheckReport& report) {
  // Sheets 1 to walked belong to participants this run reads. With walked 12, the search starts at
  // sheet 13.
  for (int n = walked + 1; n <= kMaxParticipants; ++n) {
    const std::string name = ScoreSheetFileName(n);
    const std::string found = folder.InputFileName(name);
    if (found.empty()) continue;
    report.findings.push_back(Finding{found, 0, 0, Severity::kWarning,
                                      "ein Bericht eines früheren Laufs: q7r liest kein " +
                                          ParticipantDataFileName(n) +
                                          " und lässt den Bericht stehen"});
  }
}

}  // namespace q7r
