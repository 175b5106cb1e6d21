// The desk: the competition of one folder as the scorer edits it. It reads
// the files with the run's own readers (a faulty file is not taken over:
// the checker's findings are shown instead), and every change is saved at
// once into exactly the files it touches, each replaced whole: written
// beside the target under a temporary name, then renamed over it, the
// previous version kept in the desk's history folder. A file that was
// changed by hand since the desk read it is never written over.
#ifndef Q7R_DESK_DESK_H_
#define Q7R_DESK_DESK_H_

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "check/finding.h"
#include "desk/competition.h"
#include "desk/field_rules.h"
#include "export/judge_sheets.h"
#include "platform/platform.h"

namespace q7r::desk {

// The desk's own folder inside the competition folder: the open marks, the
// previous versions of every file it replaced. The program
// creates it before the desk starts.
constexpr std::string_view kHistoryFolder = "q7r-web";
// Which marks are open, one line each.
constexpr std::string_view kNotesFileName = "q7r-web/notizen.txt";

// Where a mark stands, every number counting from 1 as on the sheet.
struct MarkPlace {
  int pilot = 0;
  bool flight = false;
  int item = 0;
  int round = 0;  // flight only
  int judge = 0;
};

// The results as the evaluation computed them from the files, as the
// results list shows them (one decimal).
struct PilotResult {
  int number = 0;  // the file's number
  int place = 0;
  std::string build;  // before the missing-judge factor, as the list shows it
  // The total took the build score times the build factor (the third judge
  // gave no build marks), which the list does not show.
  bool buildFactored = false;
  std::string flight;
  std::string total;
  std::vector<std::string> buildRows;  // each build item's points
  std::vector<std::string> rounds;     // each flight round's score
  int openMarks = 0;
};

struct Results {
  bool evaluated = false;  // false: the coefficient file could not be read
  // Set while any mark is open: the results are provisional ("vorläufig").
  bool provisional = false;
  std::vector<PilotResult> pilots;  // in the order of the places
  std::string buildFactor;          // the factor's value, as koeff.dat holds it
  std::string stopFile;             // the file that ended the evaluation early, if any
};

// One earlier version in the history folder: a file as it stood before a
// change. All files of one change carry the change's time (and a count
// after it for a second change within one second). An empty version stands
// for a file that was not there before the change.
struct Version {
  std::string name;    // in the history folder: "20250614-101530_TEILN_03.dat"
  std::string change;  // the change: "20250614-101530", "20250614-101530-2"
  std::string time;    // as the scorer reads it: "14.06.2025 10:15:30"
  std::string file;    // "TEILN_03.dat", "koeff.dat", "q7r_info.txt"
};

struct RunOutcome {
  int exitStatus = 0;
  std::string console;  // what the run showed, UTF-8
  std::string errors;   // its error lines
};

class Desk {
 public:
  explicit Desk(Platform& platform) : platform_(platform) {}

  // Reads the folder anew. False when a file is faulty: findings() then
  // says why, and nothing can be changed until the file is mended. A folder
  // without koeff.dat and without TEILN_01.dat is a new competition.
  bool Load();
  bool loaded() const { return loaded_; }
  const std::vector<Finding>& findings() const { return findings_; }
  const Competition& competition() const { return competition_; }
  // What stands against the pilots as they are (start numbers, channels).
  std::vector<FieldNote> Notes() const { return CheckPilots(competition_.pilots); }

  // Each change gives "" when it was saved, else the refusal (and nothing
  // was changed, in memory or on disk). pilot counts from 1.
  std::string SetPilotText(int pilot, TextField field, std::string_view value);
  // field is "startNumber", "channel" or "noise".
  std::string SetPilotNumber(int pilot, std::string_view field, std::string_view typed);
  std::string SetMark(const MarkPlace& place, std::string_view typed);
  std::string SetTitle(TextField field, int line, std::string_view value);
  // which: "build" (1..8), "flight" (1..13), "buildFactor", "flightFactor".
  std::string SetWeight(std::string_view which, int item, std::string_view typed);
  // A new pilot at the end, every mark open, the next start number.
  std::string AddPilot();
  // The later pilots move up one number, all files in one step.
  std::string RemovePilot(int pilot);

  // The labels of the build items (flight false, 1..8) and manoeuvres
  // (1..13), which every pilot file repeats: all of them are rewritten.
  std::string SetLabel(bool flight, int item, std::string_view value);

  // The earlier versions of the competition files, the oldest first (the
  // desk's own note of the open marks left out); "" or the reason in
  // *failure when the history folder cannot be listed.
  std::vector<Version> History(std::string* failure);
  // One pilot's file as the version holds it (a version of TEILN_nn.dat),
  // or every file as it stood just before the change: itself a change, the
  // current files kept in the history first. The labels stay those of the
  // competition; the open marks are those of that time.
  std::string RestorePilot(int pilot, std::string_view version);
  std::string RestoreCompetition(std::string_view change);

  // The competition files whose bytes are no longer those the desk read or
  // wrote: changed, made or removed by hand since.
  std::vector<std::string> ChangedOnDisk();

  // What a page saw: a number that changes whenever the pilot's file (or,
  // for the competition, koeff.dat or q7r_info.txt) is written or read
  // anew with other bytes. A change asked with an older one comes from a
  // page that has not seen the change since.
  std::uint64_t PilotVersion(int pilot) const;
  std::uint64_t CompetitionVersion() const;

  // The evaluation of the files as they stand.
  Results Evaluate();
  // The folder's files, for the views that read them as they stand.
  Platform& platform() const { return platform_; }
  // A run of q7r with the mode ("b", "f", "g") and the round count
  // ("1".."3"), which writes every report; its console text captured.
  RunOutcome Run(std::string_view mode, std::string_view rounds);
  // The judges' sheets of the files as they stand, the page q7r-export
  // bogen writes; nothing when koeff.dat cannot be read.
  std::optional<std::string> JudgeSheets(const JudgeSheetOptions& options);

 private:
  using Edit = std::function<std::string(Competition&)>;
  std::string Change(const Edit& edit);
  std::string Save(const Competition& next);
  std::string WriteNotes(const Competition& next);
  // The name a competition file has in the folder (letter case as found).
  std::string NameInFolder(const std::string& name);
  // The time (and count) that names the versions of one change.
  std::string ChangeStamp();
  std::string KeepVersion(const std::string& stamp, const std::string& name,
                          const std::string& bytes);
  std::string Restore(const std::function<std::string(const Competition&, Competition&)>& take,
                      const std::map<std::string, std::optional<std::string>>& files);
  std::string ReplaceFile(const std::string& name, const std::string& bytes,
                          std::string* temporary);

  Platform& platform_;
  bool loaded_ = false;
  std::vector<Finding> findings_;
  Competition competition_;
  // The bytes of each competition file as the desk last read or wrote it;
  // nothing for a file that was not there.
  std::map<std::string, std::optional<std::string>> known_;
  // The desk's note of the open marks as last read or written.
  std::optional<std::string> notes_;
  // The change's stamp that the last save kept its versions under.
  std::string savedStamp_;
  std::string lastStamp_;
  int sameSecond_ = 0;
  std::map<std::string, std::uint64_t> versions_;  // by the file's name
  std::uint64_t revision_ = 0;
};

// The files of a competition and their bytes, as the desk writes them:
// koeff.dat, q7r_info.txt (when it has one) and TEILN_01.dat onwards.
std::map<std::string, std::string> CompetitionFiles(const Competition& competition);

// The desk's note file: every open mark.
std::string NotesText(const Competition& competition);
// Marks the marks the notes name as open, where the file holds a 0.
void ApplyNotes(std::string_view notes, Competition& competition);

}  // namespace q7r::desk

#endif  // Q7R_DESK_DESK_H_
