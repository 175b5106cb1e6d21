/*
 * Keeps a competition in memory in step with its files in the working folder. Load reads and
 * checks the folder and remembers the bytes of its files; the setters hand an edit to Change,
 * which applies it to a copy and lets Save write the files that differ, after keeping their old
 * bytes in the history folder. The restore calls rebuild an earlier state from that history and
 * send it through Change as well. Evaluate, Run and JudgeSheets work from the files in the folder,
 * not from the copy in memory. Most edits depend on a successful Load, which loaded_ records.
 */
#include "desk/desk.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>

#include "app/run_control.h"
#include "check/checker.h"
#include "check/source_file.h"
#include "desk/file_cache.h"
#include "desk/file_text.h"
#include "evaluation/evaluation.h"
#include "export/export_text.h"
#include "input/coefficient_file.h"
#include "input/info_file.h"
#include "input/participant_file.h"
#include "model/file_names.h"
#include "platform/new_file.h"
#include "scoring/item_sum.h"
#include "scoring/placing.h"
#include "textio/console.h"
#include "textio/keyboard.h"
#include "textio/text_input.h"

namespace q7r::desk {

namespace {

// A missing file, a failed read and a file over the size limit all give nullopt. A caller that
// compares the result with remembered bytes therefore sees each of them as a difference when bytes
// were expected.
std::optional<std::string> Known(Files& files, const std::string& name) {
  std::string bytes;
  std::uint64_t tooLarge = 0;
  if (ReadWholeFile(files, name, &bytes, &tooLarge) != 0 || tooLarge != 0) return std::nullopt;
  return bytes;
}

// The remark after the last flight line ("Bemerkung: ..."), which the run
// passes over: the participant reader shows where its reading ended, and
// the line after that gap is the remark.
std::string ReadRemark(Platform& platform, const std::string& name, std::string_view bytes) {
  IoStatus status;
  InputTextFile file(platform, status);
  UnattendedTerminal nobody;
  Console console(nobody);
  Keyboard keyboard(nobody, console);
  ParticipantEntry entry;
  CurrentMarks marks;
  ItemLabels labels;
  // The participant file is read a second time here, just to learn from file.Offset() where the
  // marks end. The entry, marks and labels it fills are thrown away.
  file.OpenForReading(name);
  if (status.TakeFailure() != 0) return {};
  const bool read = ReadParticipantFile(file, status, keyboard, {entry, marks, labels});
  const std::uint64_t end = file.Offset();
  file.CloseTextFile();
  // A failure from closing is taken off the status and ignored: the offset is already known and
  // the text comes from bytes, not from this file.
  status.TakeFailure();
  if (!read || end >= bytes.size()) return {};
  std::string_view tail = bytes.substr(static_cast<std::size_t>(end));
  constexpr std::string_view kLabel = "Bemerkung:";
  const std::size_t at = tail.find(kLabel);
  // The label counts only at the start of a line. With a tail of "\r\nBemerkung: Wind" it stands
  // at 2 after a LF, and "Wind" is returned; the same word in the middle of a line gives no
  // remark.
  if (at == std::string_view::npos || (at > 0 && tail[at - 1] != '\n')) return {};
  tail.remove_prefix(at + kLabel.size());
  if (!tail.empty() && tail.front() == ' ') tail.remove_prefix(1);
  return FromCp437(tail.substr(0, tail.find_first_of("\r\n")));
}

std::string StripBlank(std::string_view cp437) {
  // One leading blank goes, further ones belong to the text.
  if (!cp437.empty() && cp437.front() == ' ') cp437.remove_prefix(1);
  return FromCp437(cp437);
}

// The terminal of a run started from the desk: its console text and error
// lines are kept for the page, and nobody sits at its keyboard, so a wait
// ends at once.
class CapturingTerminal final : public Terminal {
 public:
  void WriteConsoleText(std::string_view text) override { console.append(text); }
  void WriteErrorLine(std::string_view line) override {
    errors.append(line);
    errors += '\n';
  }
  int WriteStandardOutput(std::string_view bytes) override {
    // Standard output joins the console text in one string, so the page shows both in the order
    // they were written. The 0 tells the run that the output succeeded.
    console.append(bytes);
    return 0;
  }
  void WaitForKey(std::string_view /*hint*/) override {}

  std::string console;
  std::string errors;
};

// The competition that the files hold, read through the cache (each file
// once): false with the findings when a file is faulty. A folder without
// koeff.dat and without TEILN_01.dat is a new competition.
bool ReadCompetition(FileCache& files, Competition* out, std::vector<Finding>* findings) {
  const std::string coefficientName(kCoefficientFileName);
  const std::string infoName(kInfoFileName);
  // Both files must be missing. If just one is there, the folder counts as a competition and the
  // checker gets to report what is wrong with it.
  if (files.InputFileName(coefficientName).empty() &&
      files.InputFileName(ParticipantDataFileName(1)).empty()) {
    *out = NewCompetition();
    out->hasInfo = true;
    return true;
  }
  CheckReport report = CheckCompetition(files);
  for (Finding& finding : report.findings) {
    // Findings below an error are dropped here and do not stop the competition from being loaded.
    if (finding.severity == Severity::kError) findings->push_back(std::move(finding));
  }
  if (!findings->empty()) return false;

  const RunSettings everything{true, true, kRounds};
  const std::unique_ptr<Evaluation> evaluation = EvaluateCompetition(files, files, everything);
  if (!evaluation->coefficientsRead) {
    findings->push_back(
        Finding{coefficientName, 0, 0, Severity::kError, "kann nicht gelesen werden"});
    return false;
  }
  const CompetitionData& data = evaluation->data;
  // Starting from the new competition gives defaults for what the files do not hold: the titles
  // without an info file, the labels without a pilot.
  Competition read = NewCompetition();
  read.hasInfo = !files.InputFileName(infoName).empty();
  if (read.hasInfo) {
    read.titles = {FromCp437(data.info.titleLines[1].view()),
                   FromCp437(data.info.titleLines[2].view())};
    read.dateLabel = FromCp437(data.info.dateLabel.view());
  }
  for (int item = 1; item <= kBuildItems; ++item) {
    // The evaluation's tables count items from 1, the desk's arrays from 0; the same shift by one
    // is made for rounds and judges below.
    read.buildCoefficients[static_cast<std::size_t>(item - 1)] =
        DecimalText(data.coefficients.buildCoefficients[item]);
  }
  for (int item = 1; item <= kFlightItems; ++item) {
    read.flightCoefficients[static_cast<std::size_t>(item - 1)] =
        DecimalText(data.coefficients.flightCoefficients[item]);
  }
  read.buildFactor = DecimalText(data.coefficients.buildFactor);
  read.flightFactor = DecimalText(data.coefficients.flightFactor);
  const int count = data.participantCount;
  for (int n = 1; n <= count; ++n) {
    const ParticipantEntry& entry = data.participants[n];
    const ParticipantMarks& marks = evaluation->marks[n];
    // The desk keeps one set of labels for the whole competition and takes it from the first
    // participant. CompetitionFiles hands that one set on for all pilot files, so labels that
    // differ in a later file are replaced when that file is next written.
    if (n == 1) {
      for (int item = 1; item <= kBuildItems; ++item) {
        read.buildLabels[static_cast<std::size_t>(item - 1)] =
            FromCp437(marks.labels.buildItemLabels[item].view());
      }
      for (int item = 1; item <= kFlightItems; ++item) {
        read.flightLabels[static_cast<std::size_t>(item - 1)] =
            FromCp437(marks.labels.flightItemLabels[item].view());
      }
    }
    Pilot pilot;
    pilot.name = StripBlank(entry.name.view());
    pilot.club = StripBlank(entry.club.view());
    pilot.model = StripBlank(entry.model.view());
    pilot.startNumber = entry.startNumber;
    pilot.channel = entry.channel;
    pilot.noise = entry.noise;
    for (int item = 1; item <= kBuildItems; ++item) {
      for (int judge = 1; judge <= kJudges; ++judge) {
        pilot.build[static_cast<std::size_t>(item - 1)][static_cast<std::size_t>(judge - 1)].text =
            DecimalText(marks.marks.buildMarks[judge][item]);
      }
    }
    for (int item = 1; item <= kFlightItems; ++item) {
      for (int round = 1; round <= kRounds; ++round) {
        for (int judge = 1; judge <= kJudges; ++judge) {
          pilot
              .flight[static_cast<std::size_t>(item - 1)][static_cast<std::size_t>(round - 1)]
                     [static_cast<std::size_t>(judge - 1)]
              .text = DecimalText(marks.marks.flightMarks[round][judge][item]);
        }
      }
    }
    // The file may stand in the folder under another spelling of its name; an empty answer falls
    // back to the usual one. The bytes and the second reading for the remark must use the same
    // name.
    std::string fileName = files.InputFileName(ParticipantDataFileName(n));
    if (fileName.empty()) fileName = ParticipantDataFileName(n);
    const std::optional<std::string> bytes = files.Bytes(fileName);
    if (bytes) pilot.remark = ReadRemark(files, fileName, *bytes);
    read.pilots.push_back(std::move(pilot));
  }
  // The notes come last because they refer to pilots by number and clear marks that must already
  // be filled in. Without a notes file no mark is open, and a 0 counts as entered.
  if (const std::optional<std::string> notes = files.Bytes(std::string(kNotesFileName))) {
    ApplyNotes(*notes, read);
  }
  *out = std::move(read);
  return true;
}

// A name in the history folder: the change's stamp, the count of a further
// change in the same second, the competition file. False for anything else.
bool ParseVersion(const std::string& name, Version* version, std::pair<std::string, int>* key) {
  const auto digits = [&](std::size_t from, std::size_t count) {
    if (name.size() < from + count) return false;
    for (std::size_t i = from; i < from + count; ++i) {
      if (name[i] < '0' || name[i] > '9') return false;
    }
    return true;
  };
  // The length test also covers the reads of positions 15 and 16 further down: 15 characters of
  // time, one underscore and at least one character of file name.
  if (!digits(0, 8) || name.size() < 17 || name[8] != '-' || !digits(9, 6)) return false;
  std::size_t at = 15;
  int count = 0;
  if (name[at] == '-') {
    const std::size_t first = ++at;
    // Six digits at most keep the count within an int. A longer number stops at its seventh digit,
    // which is no underscore, and the name is refused.
    while (at < name.size() && at - first < 6 && name[at] >= '0' && name[at] <= '9') {
      count = count * 10 + (name[at] - '0');
      ++at;
    }
    // ChangeStamp writes no count for the first change of a second, so a count of 0 is no name of
    // the desk's own.
    if (at == first || count == 0) return false;
  }
  if (at >= name.size() || name[at] != '_') return false;
  const std::string file = name.substr(at + 1);
  bool known = file == kCoefficientFileName || file == kInfoFileName || file == "notizen.txt";
  // The name must be one the desk can write, so that other files lying in the history folder are
  // not offered as versions.
  for (int n = 1; n <= kMaxParticipants && !known; ++n) known = file == ParticipantDataFileName(n);
  if (!known) return false;
  version->name = name;
  version->change = name.substr(0, at);
  version->file = file;
  version->time = name.substr(6, 2) + "." + name.substr(4, 2) + "." + name.substr(0, 4) + " " +
                  name.substr(9, 2) + ":" + name.substr(11, 2) + ":" + name.substr(13, 2);
  *key = {name.substr(0, 15), count};
  return true;
}

std::pair<std::string, int> ChangeKey(std::string_view change) {
  Version version;
  std::pair<std::string, int> key;
  // A file name is added just to make the stamp a full version name, so that one parser decides
  // what a stamp is. A text that is no stamp gives an empty key, which sorts before all real ones.
  if (!ParseVersion(std::string(change) + "_koeff.dat", &version, &key)) return {};
  return key;
}

// Every version in the history folder, the oldest first. The platform lists
// the working folder, so the history folder is entered for the listing
// (never through a link, which could lead anywhere) and left at once.
std::vector<Version> ListVersions(Platform& platform, std::string* failure, bool* lost) {
  failure->clear();
  *lost = false;
  const std::string folder(kHistoryFolder);
  std::vector<std::string> names;
  int code = 0;
  if (platform.IsSymbolicLink(folder)) {
    *failure = "Der Ordner " + folder +
               " ist eine Verknüpfung; die Fassungen werden dort nicht "
               "gelesen.";
    return {};
  }
  code = platform.EnterFolder(folder);
  if (code == 0) {
    // A failed listing is not returned at once: the way back out of the history folder comes
    // first, and the code is looked at after it.
    code = platform.ListFolder(&names);
    // When the way back fails, all relative names would point into the history folder. *lost tells
    // the callers to stop editing; they answer it by clearing loaded_.
    if (const int back = platform.EnterFolder(".."); back != 0) {
      *lost = true;
      *failure = "Der Wettbewerbsordner ist nicht mehr erreichbar (" +
                 platform.DescribeFailure(back) + "); bitte q7r-web neu starten.";
      return {};
    }
  }
  if (code != 0) {
    *failure = "Der Ordner " + folder + " kann nicht gelesen werden (" +
               platform.DescribeFailure(code) + ").";
    return {};
  }
  std::vector<std::pair<std::pair<std::string, int>, Version>> found;
  for (const std::string& name : names) {
    Version version;
    std::pair<std::string, int> key;
    // Names that do not parse are passed over in silence; they do not make the listing fail.
    if (ParseVersion(name, &version, &key)) found.emplace_back(key, std::move(version));
  }
  // StateBefore depends on this order, because it takes the first version it meets of a file.
  // Versions of one change have equal keys and stay in the order of the listing.
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Version> versions;
  versions.reserve(found.size());
  for (auto& [key, version] : found) versions.push_back(std::move(version));
  return versions;
}

}  // namespace

std::map<std::string, std::string> CompetitionFiles(const Competition& competition) {
  std::map<std::string, std::string> files;
  files[std::string(kCoefficientFileName)] = CoefficientFileBytes(competition);
  // Leaving the info file out of the map does not delete one that exists: Save removes pilot files
  // only.
  if (competition.hasInfo) files[std::string(kInfoFileName)] = InfoFileBytes(competition);
  for (std::size_t i = 0; i < competition.pilots.size(); ++i) {
    // A pilot's file name comes from the place in the list, so removing a pilot changes the files
    // of those behind.
    files[ParticipantDataFileName(static_cast<int>(i) + 1)] =
        PilotFileBytes(competition, competition.pilots[i]);
  }
  return files;
}

std::string NotesText(const Competition& competition) {
  // This first line starts with neither "pilot" nor "open", so ApplyNotes passes over it.
  std::string text = "q7r-web 1\n";
  for (std::size_t p = 0; p < competition.pilots.size(); ++p) {
    const Pilot& pilot = competition.pilots[p];
    text += "pilot " + std::to_string(p + 1) + "\n";
    for (std::size_t item = 0; item < kBuild; ++item) {
      for (std::size_t judge = 0; judge < kJudgeCount; ++judge) {
        if (pilot.build[item][judge].open()) {
          // Numbers are written from 1: build[2][1] becomes "open b 3 2", and flight[0][1][2]
          // becomes "open f 1 2 3". Both belong to the last "pilot" line above them.
          text += "open b " + std::to_string(item + 1) + " " + std::to_string(judge + 1) + "\n";
        }
      }
    }
    for (std::size_t item = 0; item < kFlight; ++item) {
      for (std::size_t round = 0; round < kRoundCount; ++round) {
        for (std::size_t judge = 0; judge < kJudgeCount; ++judge) {
          if (pilot.flight[item][round][judge].open()) {
            text += "open f " + std::to_string(item + 1) + " " + std::to_string(round + 1) + " " +
                    std::to_string(judge + 1) + "\n";
          }
        }
      }
    }
  }
  return text;
}

void ApplyNotes(std::string_view notes, Competition& competition) {
  std::istringstream in{std::string(notes)};
  std::string line;
  Pilot* pilot = nullptr;
  const auto inRange = [](int value, std::size_t high) {
    // The test against 1 must come before the cast, which would turn a negative number into a huge
    // one.
    return value >= 1 && static_cast<std::size_t>(value) <= high;
  };
  // Only a mark the file holds as 0 can be open: one typed in by hand since
  // counts as entered.
  const auto open = [](Mark& mark) {
    if (mark.text == "0") mark.text.clear();
  };
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word;
    words >> word;
    if (word == "pilot") {
      int number = 0;
      words >> number;
      // An unknown pilot number sets the pointer to null, and the "open" lines under it are
      // skipped until the next "pilot" line, instead of falling to the pilot before.
      pilot = inRange(number, competition.pilots.size())
                  ? &competition.pilots[static_cast<std::size_t>(number - 1)]
                  : nullptr;
    } else if (pilot != nullptr && word == "open") {
      std::string table;
      int item = 0;
      int round = 0;
      int judge = 0;
      words >> table >> item;
      // The round stands in flight lines only. A number that is missing or unreadable leaves 0 in
      // its variable, which the range tests refuse.
      if (table == "f") words >> round;
      words >> judge;
      if (!inRange(judge, kJudgeCount)) continue;
      const auto j = static_cast<std::size_t>(judge - 1);
      if (table == "b" && inRange(item, kBuild)) {
        open(pilot->build[static_cast<std::size_t>(item - 1)][j]);
      } else if (table == "f" && inRange(item, kFlight) && inRange(round, kRoundCount)) {
        open(pilot->flight[static_cast<std::size_t>(item - 1)][static_cast<std::size_t>(round - 1)]
                          [j]);
      }
    }
  }
}

bool Desk::Load() {
  // Set back first, so that a failed load locks the edits even when an earlier one had succeeded.
  loaded_ = false;
  findings_.clear();
  FileCache files(platform_);
  Competition read;
  const bool whole = ReadCompetition(files, &read, &findings_);
  // What the files hold now, as the checker and the evaluation read them.
  std::map<std::string, std::optional<std::string>> before = std::move(known_);
  // After the move the map's content is unspecified, so it is emptied before it is filled again.
  known_.clear();
  const auto keep = [&](const std::string& name) {
    std::string found = files.InputFileName(name);
    // The key is the canonical name, the bytes come from the name found in the folder. Save and
    // ChangedOnDisk look files up by that key. A missing file should stand here as nullopt, which
    // is a known state too.
    known_[name] = files.Bytes(found.empty() ? name : found);
  };
  keep(std::string(kCoefficientFileName));
  keep(std::string(kInfoFileName));
  const int count = static_cast<int>(read.pilots.size());
  // One place beyond the last pilot is remembered as well, so that ChangedOnDisk notices a
  // participant file that appears there.
  for (int n = 1; n <= count + 1 && n <= kMaxParticipants; ++n) keep(ParticipantDataFileName(n));
  // A file read back as it was keeps its version; any other is new to every page.
  for (const auto& [name, bytes] : known_) {
    const auto old = before.find(name);
    // After a failed load known_ is empty, so the next load that succeeds gives a new number to
    // each file it keeps, even to those that did not change.
    if (old == before.end() || old->second != bytes || !versions_.contains(name)) {
      versions_[name] = ++revision_;
    }
  }
  notes_ = files.Bytes(std::string(kNotesFileName));
  if (!whole) {
    // competition_ still holds the last good state, but no remembered bytes remain to compare with
    // the folder.
    known_.clear();
    return false;
  }
  competition_ = std::move(read);
  loaded_ = true;
  return true;
}

std::string Desk::NameInFolder(const std::string& name) {
  std::string found = platform_.InputFileName(name);
  // A file that is yet to be created has no name in the folder and gets the canonical one.
  return found.empty() ? name : found;
}

std::string Desk::ChangeStamp() {
  const LocalTime now = platform_.Now();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day,
                now.hour, now.minute, now.second);
  // Several changes within one second are counted on after the time.
  if (stamp == lastStamp_) {
    ++sameSecond_;
  } else {
    lastStamp_ = stamp;
    sameSecond_ = 0;
  }
  return sameSecond_ == 0 ? std::string(stamp) : stamp + ("-" + std::to_string(sameSecond_));
}

std::string Desk::KeepVersion(const std::string& stamp, const std::string& name,
                              const std::string& bytes) {
  const std::string kept = std::string(kHistoryFolder) + "/" + stamp + "_" + name;
  // The empty string means that the version was not kept. Save takes that as a reason to try
  // another stamp.
  return WriteNewFile(platform_, platform_, kept, bytes) == 0 ? kept : std::string();
}

std::string Desk::Change(const Edit& edit) {
  if (!loaded_) return "Der Wettbewerb ist nicht geladen: erst die gemeldeten Fehler beheben.";
  // The edit works on a copy. It may refuse halfway, or Save may fail, and competition_ stays as
  // it was.
  Competition next = competition_;
  std::string refusal = edit(next);
  if (!refusal.empty()) return refusal;
  // The files go first and competition_ follows at the end, so memory does not run ahead of the
  // folder. A message returned from here on up means that the change was not taken over.
  refusal = Save(next);
  if (!refusal.empty()) return refusal;
  // Which marks were open belongs to the version too: a restore brings them back.
  const std::string notesBefore = NotesText(competition_);
  // The old notes are kept under the stamp of the files they belong to. They are built from
  // competition_, so this must happen before it is replaced. When no file changed there is no
  // stamp: entering 0 for an open mark may leave the pilot's file as it is and change only the
  // notes.
  if (!savedStamp_.empty() && NotesText(next) != notesBefore) {
    KeepVersion(savedStamp_, "notizen.txt", notesBefore);
  }
  competition_ = std::move(next);
  // The files are written: a failure now is only the note of the open marks,
  // or the folder's new names not yet on the disk (the files themselves are
  // whole there, so a power cut could lose at most this change).
  std::string notes = WriteNotes(competition_);
  // The folder is flushed in any case; a message about the notes takes precedence over one about
  // the flush. A text returned here does not mean refusal, since competition_ already holds the
  // new state.
  if (const int code = platform_.FlushFolder(); code != 0 && notes.empty()) {
    return "Gespeichert, aber der Ordner lie\xC3\x9F sich nicht auf den Datentr\xC3\xA4ger "
           "schreiben (" +
           platform_.DescribeFailure(code) +
           "); nach einem Stromausfall kann die \xC3\x84nderung fehlen.";
  }
  return notes;
}

std::string Desk::Save(const Competition& next) {
  // What is to change: files with new bytes, and pilot files no longer used.
  struct Step {
    std::string name;  // the file in the folder
    std::string canonical;
    std::optional<std::string> bytes;  // nothing: the file goes
    std::optional<std::string> before;
    std::string temporary;
    std::string history;
  };
  std::vector<Step> steps;
  const std::map<std::string, std::string> wanted = CompetitionFiles(next);
  for (const auto& [name, bytes] : wanted) {
    const auto known = known_.find(name);
    // A file whose bytes stay the same gets no step, no history version and no new version number.
    // A file remembered as missing differs from any bytes and is written.
    if (known != known_.end() && known->second == bytes) continue;
    steps.push_back(Step{NameInFolder(name), name, bytes, {}, {}, {}});
  }
  // With five pilots before and four after, n runs over 5 alone and the fifth file goes. The
  // contents of the others have already moved up through the steps above.
  for (std::size_t n = next.pilots.size() + 1; n <= competition_.pilots.size(); ++n) {
    const std::string name = ParticipantDataFileName(static_cast<int>(n));
    steps.push_back(Step{NameInFolder(name), name, std::nullopt, {}, {}, {}});
  }

  // Nothing is touched before every step is ready: each file as the desk
  // knows it, its new version written beside it, the old one kept.
  savedStamp_.clear();
  for (Step& step : steps) {
    // The file is read afresh from the folder. These bytes serve three times: for the comparison
    // here, for the history version, and for putting the file back when a later step fails.
    step.before = Known(platform_, step.name);
    const auto known = known_.find(step.canonical);
    const std::optional<std::string> expected =
        known == known_.end() ? std::nullopt : known->second;
    // A file changed by hand since the last load or save would otherwise be overwritten. The test
    // covers the files of this change; others altered outside do not block it.
    if (step.before != expected) {
      return step.name +
             " wurde außerhalb der Eingabe geändert; die Änderung ist nicht gespeichert. Bitte "
             "neu laden.";
    }
  }
  // savedStamp_ is empty at this point, which tells Change that no files were written.
  if (steps.empty()) return {};
  // The versions before the change, all under the change's one stamp (an
  // empty one for a file that was not there). A stamp taken already (a desk
  // started again within the second) is passed over.
  const auto forgetVersions = [&]() {
    for (Step& step : steps) {
      if (!step.history.empty()) platform_.RemoveFile(step.history);
      step.history.clear();
    }
  };
  std::string stamp;
  // An attempt counts only when all steps could keep their version under the same stamp. If one
  // fails, those already kept are removed and the cleared stamp starts the next attempt, three at
  // most.
  for (int attempt = 0; attempt < 3 && stamp.empty(); ++attempt) {
    stamp = ChangeStamp();
    for (Step& step : steps) {
      // StateBefore reads an empty version back as "the file was not there". The history uses the
      // canonical name, which ParseVersion recognises.
      step.history = KeepVersion(stamp, step.canonical, step.before.value_or(std::string()));
      if (step.history.empty()) {
        forgetVersions();
        stamp.clear();
        break;
      }
    }
  }
  if (stamp.empty()) {
    return "Die alte Fassung von " + steps.front().name + " kann nicht im Ordner " +
           std::string(kHistoryFolder) + " aufbewahrt werden; nichts wurde geändert.";
  }
  const auto undoPrepared = [&]() {
    for (const Step& step : steps) {
      // A step names its temporary file once it is written and clears the name once it is renamed,
      // so this removes the files still waiting.
      if (!step.temporary.empty()) platform_.RemoveFile(step.temporary);
    }
  };
  for (Step& step : steps) {
    if (step.bytes) {
      const std::string temporary = step.name + ".neu";
      // A file left by a save that was broken off must not stand in the way of the new one. The
      // result does not matter, as there is usually nothing to remove.
      platform_.RemoveFile(temporary);
      // All new files are written in full before the first old one is replaced. A full disk thus
      // shows up while the competition is still untouched.
      const int code = WriteNewFile(platform_, platform_, temporary, *step.bytes);
      if (code != 0) {
        undoPrepared();
        forgetVersions();
        return temporary + " kann nicht geschrieben werden (" + platform_.DescribeFailure(code) +
               "); nichts wurde geändert.";
      }
      step.temporary = temporary;
    }
  }

  // Each step is one rename or one removal. When one fails, those before
  // it are undone from the versions just kept, so that the folder is as
  // before.
  for (std::size_t i = 0; i < steps.size(); ++i) {
    Step& step = steps[i];
    // A step without bytes is a pilot file that is no longer used and is removed; the others
    // replace the old file by renaming the one written beside it.
    const int code = step.bytes ? platform_.RenameFile(step.temporary, step.name)
                                : platform_.RemoveFile(step.name);
    if (code == 0) {
      step.temporary.clear();
      continue;
    }
    undoPrepared();
    // If the third step fails, i is 2 and steps 0 and 1 are taken back. A file that had bytes
    // before is written anew and renamed into place, which also brings back a removed one; a file
    // that did not exist is removed again.
    for (std::size_t back = 0; back < i; ++back) {
      const Step& done = steps[back];
      if (done.before) {
        const std::string temporary = done.name + ".neu";
        platform_.RemoveFile(temporary);
        if (WriteNewFile(platform_, platform_, temporary, *done.before) == 0) {
          platform_.RenameFile(temporary, done.name);
        }
      } else {
        platform_.RemoveFile(done.name);
      }
    }
    return step.name + " kann nicht ersetzt werden (" + platform_.DescribeFailure(code) +
           "); nichts wurde geändert.";
  }
  for (const Step& step : steps) {
    // Reached only when all steps are done. A removed file is remembered as nullopt, so that a
    // pilot added later finds the state Save expects.
    known_[step.canonical] = step.bytes;
    versions_[step.canonical] = ++revision_;
  }
  // Set last, so that a save that failed leaves no stamp for Change to keep notes under.
  savedStamp_ = stamp;
  return {};
}

std::string Desk::WriteNotes(const Competition& next) {
  const std::string name(kNotesFileName);
  const std::string temporary = name + ".neu";
  platform_.RemoveFile(temporary);
  int code = WriteNewFile(platform_, platform_, temporary, NotesText(next));
  // The old notes stay in place until the new ones are complete, as with the competition files.
  if (code == 0) code = platform_.RenameFile(temporary, name);
  if (code == 0) return {};
  return "Die Dateien sind gespeichert, aber welche Noten noch offen sind, konnte nicht in " +
         name + " vermerkt werden (" + platform_.DescribeFailure(code) + ").";
}

std::string Desk::SetPilotText(int pilot, TextField field, std::string_view value) {
  return Change([&](Competition& next) -> std::string {
    // The pilot number counts from 1 and is checked against the copy being edited, before it is
    // used as an index.
    if (pilot < 1 || static_cast<std::size_t>(pilot) > next.pilots.size()) {
      return "Diesen Piloten gibt es nicht.";
    }
    if (std::optional<std::string> refusal = CheckText(field, value)) return *refusal;
    Pilot& p = next.pilots[static_cast<std::size_t>(pilot - 1)];
    std::string* target = nullptr;
    if (field == TextField::kName) target = &p.name;
    if (field == TextField::kClub) target = &p.club;
    if (field == TextField::kModel) target = &p.model;
    if (field == TextField::kRemark) target = &p.remark;
    // The pointer stays null for title, date and label fields, which belong to the competition and
    // not to a pilot.
    if (target == nullptr) return "Dieses Feld hat ein Pilot nicht.";
    *target = std::string(value);
    return {};
  });
}

std::string Desk::SetPilotNumber(int pilot, std::string_view field, std::string_view typed) {
  return Change([&](Competition& next) -> std::string {
    if (pilot < 1 || static_cast<std::size_t>(pilot) > next.pilots.size()) {
      return "Diesen Piloten gibt es nicht.";
    }
    Pilot& p = next.pilots[static_cast<std::size_t>(pilot - 1)];
    std::string error;
    if (field == "startNumber") {
      const std::optional<int> value =
          ParseWholeNumber(typed, 1, static_cast<int>(next.pilots.size()), &error);
      if (!value) return "Startnummer: " + error;
      for (std::size_t other = 0; other < next.pilots.size(); ++other) {
        // The pilot's own entry is left out of the search, so that typing the same number again is
        // no conflict.
        if (other != static_cast<std::size_t>(pilot - 1) &&
            next.pilots[other].startNumber == *value) {
          return "Startnummer: die " + std::to_string(*value) + " hat schon Pilot " +
                 std::to_string(other + 1) + ".";
        }
      }
      p.startNumber = *value;
      return {};
    }
    int* target = field == "channel" ? &p.channel : field == "noise" ? &p.noise : nullptr;
    // An unknown field is refused before the number is parsed, so the message names the real
    // cause.
    if (target == nullptr) return "Dieses Feld hat ein Pilot nicht.";
    const std::optional<int> value = ParseWholeNumber(typed, 0, 999, &error);
    if (!value) return std::string(field == "channel" ? "Kanal: " : "Geräusch: ") + error;
    *target = *value;
    return {};
  });
}

std::string Desk::SetMark(const MarkPlace& place, std::string_view typed) {
  return Change([&](Competition& next) -> std::string {
    const auto inRange = [](int value, std::size_t high) {
      return value >= 1 && static_cast<std::size_t>(value) <= high;
    };
    // The round is tested for flight marks only; a build mark has none, and whatever stands in
    // place.round is ignored. The item's upper limit also depends on the table.
    if (!inRange(place.pilot, next.pilots.size()) || !inRange(place.judge, kJudgeCount) ||
        !inRange(place.item, place.flight ? kFlight : kBuild) ||
        (place.flight && !inRange(place.round, kRoundCount))) {
      return "Diese Note gibt es nicht.";
    }
    std::string error;
    const std::optional<std::string> mark = ParseMark(typed, &error);
    if (!mark) return error;
    Pilot& p = next.pilots[static_cast<std::size_t>(place.pilot - 1)];
    const auto item = static_cast<std::size_t>(place.item - 1);
    const auto judge = static_cast<std::size_t>(place.judge - 1);
    Mark& target = place.flight ? p.flight[item][static_cast<std::size_t>(place.round - 1)][judge]
                                : p.build[item][judge];
    // The text alone decides whether the mark is open, so no separate flag has to follow it.
    target.text = *mark;
    return {};
  });
}

std::string Desk::SetTitle(TextField field, int line, std::string_view value) {
  return Change([&](Competition& next) -> std::string {
    if (std::optional<std::string> refusal = CheckText(field, value)) return *refusal;
    // CheckText judges the value by its field; the line number matters for titles alone and picks
    // one of the two.
    if (field == TextField::kTitle && (line == 1 || line == 2)) {
      next.titles[static_cast<std::size_t>(line - 1)] = std::string(value);
    } else if (field == TextField::kDateLabel) {
      next.dateLabel = std::string(value);
    } else {
      return "Dieses Feld gibt es nicht.";
    }
    // Entering a title or date label creates the info file for a competition that had none:
    // CompetitionFiles writes it when this flag is set.
    next.hasInfo = true;
    return {};
  });
}

std::string Desk::SetWeight(std::string_view which, int item, std::string_view typed) {
  return Change([&](Competition& next) -> std::string {
    std::string error;
    const std::optional<std::string> weight = ParseWeight(typed, &error);
    if (!weight) return error;
    // The item is read for the two tables only; for the factors it has no meaning and is not
    // checked.
    if (which == "build" && item >= 1 && static_cast<std::size_t>(item) <= kBuild) {
      next.buildCoefficients[static_cast<std::size_t>(item - 1)] = *weight;
    } else if (which == "flight" && item >= 1 && static_cast<std::size_t>(item) <= kFlight) {
      next.flightCoefficients[static_cast<std::size_t>(item - 1)] = *weight;
    } else if (which == "buildFactor") {
      next.buildFactor = *weight;
    } else if (which == "flightFactor") {
      next.flightFactor = *weight;
    } else {
      return "Diesen Koeffizienten gibt es nicht.";
    }
    return {};
  });
}

std::string Desk::AddPilot() {
  return Change([](Competition& next) -> std::string {
    if (next.pilots.size() >= static_cast<std::size_t>(kMaxParticipants)) {
      return "Mehr als " + std::to_string(kMaxParticipants) +
             " Piloten fasst ein Wettbewerb nicht.";
    }
    Pilot pilot;
    // With seven pilots the new one gets start number 8 and the eighth file. The marks have no
    // text yet, so all of them are open.
    pilot.startNumber = static_cast<int>(next.pilots.size()) + 1;
    next.pilots.push_back(std::move(pilot));
    return {};
  });
}

std::string Desk::RemovePilot(int pilot) {
  return Change([pilot](Competition& next) -> std::string {
    if (pilot < 1 || static_cast<std::size_t>(pilot) > next.pilots.size()) {
      return "Diesen Piloten gibt es nicht.";
    }
    // The pilots behind move up one place and so change files. Removing the second of four
    // rewrites the second and third file where their bytes differ, and Save removes the fourth.
    next.pilots.erase(next.pilots.begin() + (pilot - 1));
    return {};
  });
}

std::string Desk::SetLabel(bool flight, int item, std::string_view value) {
  return Change([&](Competition& next) -> std::string {
    // Without a pilot no file would hold the label, and it would be lost with the next load.
    if (next.pilots.empty()) {
      return "Die Bezeichnungen stehen in den Dateien der Piloten: erst einen Piloten anlegen.";
    }
    // The limit must match the table chosen for the write below, which goes through a plain
    // pointer without a check of its own.
    const std::size_t count = flight ? kFlight : kBuild;
    if (item < 1 || static_cast<std::size_t>(item) > count)
      return "Diese Bezeichnung gibt es nicht.";
    if (std::optional<std::string> refusal = CheckText(TextField::kLabel, value)) return *refusal;
    (flight ? next.flightLabels.data() : next.buildLabels.data())[item - 1] = std::string(value);
    return {};
  });
}

std::vector<Version> Desk::History(std::string* failure) {
  bool lost = false;
  std::vector<Version> versions = ListVersions(platform_, failure, &lost);
  // The program may still stand in the history folder, so edits and restores are refused until a
  // load succeeds.
  if (lost) loaded_ = false;
  // Versions of the notes belong to the change they were kept with. They are not offered by
  // themselves, but StateBefore uses them.
  std::erase_if(versions, [](const Version& version) { return version.file == "notizen.txt"; });
  return versions;
}

std::string Desk::Restore(const std::function<std::string(const Competition&, Competition&)>& take,
                          const std::map<std::string, std::optional<std::string>>& files) {
  FileCache then(platform_);
  // The cache is filled with the old state beforehand, so that ReadCompetition checks and
  // evaluates it just like a folder on disk, without writing anything there.
  for (const auto& [name, bytes] : files) then.Put(name, bytes);
  Competition read;
  std::vector<Finding> findings;
  if (!ReadCompetition(then, &read, &findings)) {
    // Taking the first finding is allowed because ReadCompetition gives at least one whenever it
    // returns false.
    return "Dieser Stand lässt sich nicht wiederherstellen: " + FormatFinding(findings.front());
  }
  // A restore is an ordinary change: the present files are compared, kept in the history and
  // replaced, so it can itself be taken back.
  return Change([&](Competition& next) { return take(read, next); });
}

namespace {

// The files as they stood just before the change: of each file its first
// version kept at that change or later, else the file as it stands now.
std::map<std::string, std::optional<std::string>> StateBefore(
    Platform& platform, const std::vector<Version>& versions, std::string_view change,
    const std::map<std::string, std::optional<std::string>>& now, const std::string& notesNow) {
  std::map<std::string, std::optional<std::string>> state;
  const std::pair<std::string, int> from = ChangeKey(change);
  const std::string notes(kNotesFileName);
  for (const Version& version : versions) {
    // The history has its own fixed name for the notes; the state uses the name under which
    // ReadCompetition asks for them.
    const std::string name = version.file == "notizen.txt" ? notes : version.file;
    // A version holds the bytes before its change. Say a file was changed at times 1 and 3 and the
    // state before change 2 is wanted: version 1 is too old, and version 3 holds what stood there
    // from 1 to 3. Later versions of that file are then skipped.
    if (ChangeKey(version.change) < from || state.contains(name)) continue;
    std::optional<std::string> bytes =
        Known(platform, std::string(kHistoryFolder) + "/" + version.name);
    if (bytes && bytes->empty()) bytes.reset();  // the file was not there
    state[name] = std::move(bytes);
  }
  // emplace does not touch a name already present, so the present bytes fill in only files without
  // a version from that change or later.
  for (const auto& [name, bytes] : now) state.emplace(name, bytes);
  state.emplace(notes, notesNow);
  // Whatever the desk does not know of was not there.
  for (int n = 1; n <= kMaxParticipants; ++n)
    state.emplace(ParticipantDataFileName(n), std::nullopt);
  // An explicit "not there" keeps the cache from looking for the file in the folder.
  state.emplace(std::string(kInfoFileName), std::nullopt);
  return state;
}

}  // namespace

std::string Desk::RestorePilot(int pilot, std::string_view version) {
  if (!loaded_) return "Der Wettbewerb ist nicht geladen: erst die gemeldeten Fehler beheben.";
  if (pilot < 1 || static_cast<std::size_t>(pilot) > competition_.pilots.size()) {
    return "Diesen Piloten gibt es nicht.";
  }
  std::string failure;
  bool lost = false;
  const std::vector<Version> versions = ListVersions(platform_, &failure, &lost);
  if (lost) loaded_ = false;
  if (!failure.empty()) return failure;
  const std::string file = ParticipantDataFileName(pilot);
  const auto chosen = std::find_if(versions.begin(), versions.end(), [&](const Version& v) {
    // The name alone would not do: a version of another pilot's file must not be restored into
    // this one.
    return v.name == version && v.file == file;
  });
  if (chosen == versions.end()) return "Diese Fassung von " + file + " gibt es nicht.";
  std::map<std::string, std::optional<std::string>> files =
      StateBefore(platform_, versions, chosen->change, known_, NotesText(competition_));
  // nullopt means that the change created the file, so there is no earlier state to go back to.
  if (!files[file]) return "Vor dieser Änderung gab es " + file + " noch nicht.";
  // The other files as they are now: only this pilot goes back.
  for (const auto& [name, bytes] : known_) {
    // The present files must overwrite the old ones, or the check in Restore would judge a mixture
    // of old files that this restore does not touch.
    if (name != file) files[name] = bytes;
  }
  // Just the pilot is taken over. The labels read along with it are left aside, as they belong to
  // the whole competition. What counts is the number of the file, whoever stood in it at the time.
  return Restore(
      [pilot](const Competition& then, Competition& next) -> std::string {
        const auto index = static_cast<std::size_t>(pilot - 1);
        // The state read may hold fewer pilots than the desk has now, so the index is checked a
        // second time.
        if (index >= then.pilots.size()) return "Diese Fassung kann nicht gelesen werden.";
        next.pilots[index] = then.pilots[index];
        return {};
      },
      files);
}

std::string Desk::RestoreCompetition(std::string_view change) {
  if (!loaded_) return "Der Wettbewerb ist nicht geladen: erst die gemeldeten Fehler beheben.";
  std::string failure;
  bool lost = false;
  const std::vector<Version> versions = ListVersions(platform_, &failure, &lost);
  if (lost) loaded_ = false;
  if (!failure.empty()) return failure;
  // The stamp is looked up first because StateBefore would accept any text: one that is no stamp
  // has the lowest key and would lead to the oldest state.
  const bool known = std::any_of(versions.begin(), versions.end(),
                                 [&](const Version& v) { return v.change == change; });
  if (!known) return "Zu dieser Zeit gibt es keine aufbewahrte Fassung.";
  return Restore(
      [](const Competition& then, Competition& next) -> std::string {
        const bool titles = then.hasInfo;
        // A copy is needed because the next line overwrites the titles that may have to be put
        // back.
        const Competition now = next;
        next = then;
        // A competition that had no titles then keeps the ones it has now.
        if (!titles && now.hasInfo) {
          // Save does not remove an info file. Without this the file would stay in the folder
          // while the desk took it as absent.
          next.hasInfo = true;
          next.titles = now.titles;
          next.dateLabel = now.dateLabel;
        }
        return {};
      },
      StateBefore(platform_, versions, change, known_, NotesText(competition_)));
}

std::vector<std::string> Desk::ChangedOnDisk() {
  std::vector<std::string> changed;
  if (!loaded_) return changed;
  for (const auto& [name, bytes] : known_) {
    const std::string inFolder = NameInFolder(name);
    // The comparison works both ways: a file that has gone, one that is new and one with other
    // bytes all count as changed. The notes are not among the remembered files, so a change there
    // is not reported.
    if (Known(platform_, inFolder) != bytes) changed.push_back(inFolder);
  }
  return changed;
}

std::uint64_t Desk::PilotVersion(int pilot) const {
  const auto found = versions_.find(ParticipantDataFileName(pilot));
  // 0 stands for a file that has been given no number by Load or Save.
  return found == versions_.end() ? 0 : found->second;
}

std::uint64_t Desk::CompetitionVersion() const {
  std::uint64_t version = 0;
  for (const std::string_view name : {kCoefficientFileName, kInfoFileName}) {
    const auto found = versions_.find(std::string(name));
    if (found != versions_.end()) version = std::max(version, found->second);
  }
  return version;
}

Results Desk::Evaluate() {
  Results results;
  const RunSettings everything{true, true, kRounds};
  const std::unique_ptr<Evaluation> evaluation =
      EvaluateCompetition(platform_, platform_, everything);
  if (!evaluation->coefficientsRead) return results;
  results.evaluated = true;
  // Open marks enter the evaluation as the 0 in the file, so the places can still shift. That they
  // are open is known to the desk alone.
  results.provisional = competition_.OpenMarks() > 0;
  if (evaluation->end == WalkEnd::kFaultyFile) {
    results.stopFile = std::string(evaluation->stopFileName.view());
  }
  const CompetitionData& data = evaluation->data;
  results.buildFactor = DecimalText(data.coefficients.buildFactor);
  // The rows come out by place, while n remains the pilot's number and leads back to the marks and
  // to the desk's own list.
  for (const int n : ParticipantsInPlaceOrder(data.participants, data.participantCount)) {
    const ParticipantEntry& entry = data.participants[n];
    PilotResult row;
    row.number = n;
    row.place = entry.place;
    row.build = ScoreText(entry.buildScoreUnscaled, 1);
    row.buildFactored = entry.buildFactorApplied;
    row.flight = ScoreText(entry.flightScore, 1);
    row.total = ScoreText(entry.totalScore, 1);
    for (int item = 1; item <= kBuildItems; ++item) {
      row.buildRows.push_back(
          ScoreText(BuildItemPoints(data.coefficients, evaluation->marks[n].marks, item), 1));
    }
    for (int round = 1; round <= kRounds; ++round) {
      row.rounds.push_back(ScoreText(entry.flightRoundScore[round], 1));
    }
    // The evaluation reads the folder, which may hold more participants than the desk has loaded;
    // such a row keeps its default count of open marks.
    if (static_cast<std::size_t>(n) <= competition_.pilots.size()) {
      row.openMarks = competition_.pilots[static_cast<std::size_t>(n - 1)].OpenMarks();
    }
    results.pilots.push_back(std::move(row));
  }
  return results;
}

RunOutcome Desk::Run(std::string_view mode, std::string_view rounds) {
  CapturingTerminal capturing;
  RunOutcome outcome;
  // The run gets the same two words a command line would give it. Its output must be taken from
  // the terminal after the call has ended, as both strings grow while it runs.
  outcome.exitStatus =
      RunControl({std::string(mode), std::string(rounds)}, platform_, capturing, platform_);
  outcome.console = std::move(capturing.console);
  outcome.errors = std::move(capturing.errors);
  return outcome;
}

std::optional<std::string> Desk::JudgeSheets(const JudgeSheetOptions& options) {
  const RunSettings everything{true, true, kRounds};
  const std::unique_ptr<Evaluation> evaluation =
      EvaluateCompetition(platform_, platform_, everything);
  // nullopt is returned in this one case; with the coefficients read, the sheets are built from
  // whatever the evaluation holds.
  if (!evaluation->coefficientsRead) return std::nullopt;
  ReadCompetitionInfo(platform_, evaluation->data.info);
  return JudgeSheetsHtml(evaluation->data, evaluation->marks, options);
}

}  // namespace q7r::desk
