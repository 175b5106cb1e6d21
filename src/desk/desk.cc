#include "desk/desk.h"

#include <cstdio>
#include <memory>
#include <sstream>

#include "app/run_control.h"
#include "check/checker.h"
#include "check/source_file.h"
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
  file.OpenForReading(name);
  if (status.TakeFailure() != 0) return {};
  const bool read = ReadParticipantFile(file, status, keyboard, {entry, marks, labels});
  const std::uint64_t end = file.Offset();
  file.CloseTextFile();
  status.TakeFailure();
  if (!read || end >= bytes.size()) return {};
  std::string_view tail = bytes.substr(static_cast<std::size_t>(end));
  constexpr std::string_view kLabel = "Bemerkung:";
  const std::size_t at = tail.find(kLabel);
  if (at == std::string_view::npos || (at > 0 && tail[at - 1] != '\n')) return {};
  tail.remove_prefix(at + kLabel.size());
  if (!tail.empty() && tail.front() == ' ') tail.remove_prefix(1);
  return FromCp437(tail.substr(0, tail.find_first_of("\r\n")));
}

std::string StripBlank(std::string_view cp437) {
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
    console.append(bytes);
    return 0;
  }
  void WaitForKey(std::string_view /*hint*/) override {}

  std::string console;
  std::string errors;
};

}  // namespace

std::map<std::string, std::string> CompetitionFiles(const Competition& competition) {
  std::map<std::string, std::string> files;
  files[std::string(kCoefficientFileName)] = CoefficientFileBytes(competition);
  if (competition.hasInfo) files[std::string(kInfoFileName)] = InfoFileBytes(competition);
  for (std::size_t i = 0; i < competition.pilots.size(); ++i) {
    files[ParticipantDataFileName(static_cast<int>(i) + 1)] =
        PilotFileBytes(competition, competition.pilots[i]);
  }
  return files;
}

std::string NotesText(const Competition& competition) {
  std::string text = "q7r-web 1\n";
  for (std::size_t p = 0; p < competition.pilots.size(); ++p) {
    const Pilot& pilot = competition.pilots[p];
    text += "pilot " + std::to_string(p + 1) + "\n";
    for (std::size_t item = 0; item < kBuild; ++item) {
      for (std::size_t judge = 0; judge < kJudgeCount; ++judge) {
        if (pilot.build[item][judge].open()) {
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
      pilot = inRange(number, competition.pilots.size())
                  ? &competition.pilots[static_cast<std::size_t>(number - 1)]
                  : nullptr;
    } else if (pilot != nullptr && word == "open") {
      std::string table;
      int item = 0;
      int round = 0;
      int judge = 0;
      words >> table >> item;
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
  loaded_ = false;
  findings_.clear();
  known_.clear();
  const std::string coefficientName(kCoefficientFileName);
  const std::string infoName(kInfoFileName);
  if (platform_.InputFileName(coefficientName).empty() &&
      platform_.InputFileName(ParticipantDataFileName(1)).empty()) {
    competition_ = NewCompetition();
    competition_.hasInfo = true;
    known_[coefficientName] = Known(platform_, NameInFolder(coefficientName));
    known_[infoName] = Known(platform_, NameInFolder(infoName));
    loaded_ = true;
    return true;
  }
  CheckReport report = CheckCompetition(platform_);
  for (Finding& finding : report.findings) {
    if (finding.severity == Severity::kError) findings_.push_back(std::move(finding));
  }
  if (!findings_.empty()) return false;

  const RunSettings everything{true, true, kRounds};
  const std::unique_ptr<Evaluation> evaluation =
      EvaluateCompetition(platform_, platform_, everything);
  if (!evaluation->coefficientsRead) {
    findings_.push_back(
        Finding{coefficientName, 0, 0, Severity::kError, "kann nicht gelesen werden"});
    return false;
  }
  const CompetitionData& data = evaluation->data;
  Competition read = NewCompetition();
  read.hasInfo = !platform_.InputFileName(infoName).empty();
  if (read.hasInfo) {
    read.titles = {FromCp437(data.info.titleLines[1].view()),
                   FromCp437(data.info.titleLines[2].view())};
    read.dateLabel = FromCp437(data.info.dateLabel.view());
  }
  for (int item = 1; item <= kBuildItems; ++item) {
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
    const std::string fileName = NameInFolder(ParticipantDataFileName(n));
    const std::optional<std::string> bytes = Known(platform_, fileName);
    if (bytes) pilot.remark = ReadRemark(platform_, fileName, *bytes);
    read.pilots.push_back(std::move(pilot));
  }
  std::string notes;
  std::uint64_t tooLarge = 0;
  if (ReadWholeFile(platform_, std::string(kNotesFileName), &notes, &tooLarge) == 0 &&
      tooLarge == 0) {
    ApplyNotes(notes, read);
  }

  known_[coefficientName] = Known(platform_, NameInFolder(coefficientName));
  known_[infoName] = Known(platform_, NameInFolder(infoName));
  for (int n = 1; n <= count + 1 && n <= kMaxParticipants; ++n) {
    const std::string name = ParticipantDataFileName(n);
    known_[name] = Known(platform_, NameInFolder(name));
  }
  competition_ = std::move(read);
  loaded_ = true;
  return true;
}

std::string Desk::NameInFolder(const std::string& name) {
  std::string found = platform_.InputFileName(name);
  return found.empty() ? name : found;
}

std::string Desk::HistoryName(const std::string& name) {
  const LocalTime now = platform_.Now();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day,
                now.hour, now.minute, now.second);
  // Several versions within one second are counted on after the time.
  if (stamp == lastStamp_) {
    ++sameSecond_;
  } else {
    lastStamp_ = stamp;
    sameSecond_ = 0;
  }
  const std::string count = sameSecond_ == 0 ? "" : "-" + std::to_string(sameSecond_);
  return std::string(kHistoryFolder) + "/" + stamp + count + "_" + name;
}

std::string Desk::Change(const Edit& edit) {
  if (!loaded_) return "Der Wettbewerb ist nicht geladen: erst die gemeldeten Fehler beheben.";
  Competition next = competition_;
  std::string refusal = edit(next);
  if (!refusal.empty()) return refusal;
  refusal = Save(next);
  if (!refusal.empty()) return refusal;
  competition_ = std::move(next);
  // The files are written: a failure now is only the note of the open marks,
  // or the folder's new names not yet on the disk (the files themselves are
  // whole there, so a power cut could lose at most this change).
  std::string notes = WriteNotes(competition_);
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
    if (known != known_.end() && known->second == bytes) continue;
    steps.push_back(Step{NameInFolder(name), name, bytes, {}, {}, {}});
  }
  for (std::size_t n = next.pilots.size() + 1; n <= competition_.pilots.size(); ++n) {
    const std::string name = ParticipantDataFileName(static_cast<int>(n));
    steps.push_back(Step{NameInFolder(name), name, std::nullopt, {}, {}, {}});
  }

  // Nothing is touched before every step is ready: each file as the desk
  // knows it, its new version written beside it, the old one kept.
  const auto undoPrepared = [&]() {
    for (const Step& step : steps) {
      if (!step.temporary.empty()) platform_.RemoveFile(step.temporary);
    }
  };
  for (Step& step : steps) {
    step.before = Known(platform_, step.name);
    const auto known = known_.find(step.canonical);
    const std::optional<std::string> expected =
        known == known_.end() ? std::nullopt : known->second;
    if (step.before != expected) {
      undoPrepared();
      return step.name +
             " wurde außerhalb der Eingabe geändert; die Änderung ist nicht gespeichert. Bitte "
             "neu laden.";
    }
    if (step.before) {
      for (int attempt = 0; attempt < 3 && step.history.empty(); ++attempt) {
        const std::string history = HistoryName(step.canonical);
        if (WriteNewFile(platform_, platform_, history, *step.before) == 0) step.history = history;
      }
      if (step.history.empty()) {
        undoPrepared();
        return "Die alte Fassung von " + step.name + " kann nicht im Ordner " +
               std::string(kHistoryFolder) + " aufbewahrt werden; nichts wurde geändert.";
      }
    }
    if (step.bytes) {
      const std::string temporary = step.name + ".neu";
      platform_.RemoveFile(temporary);
      const int code = WriteNewFile(platform_, platform_, temporary, *step.bytes);
      if (code != 0) {
        undoPrepared();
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
    const int code = step.bytes ? platform_.RenameFile(step.temporary, step.name)
                                : platform_.RemoveFile(step.name);
    if (code == 0) {
      step.temporary.clear();
      continue;
    }
    undoPrepared();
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
  for (const Step& step : steps) known_[step.canonical] = step.bytes;
  return {};
}

std::string Desk::WriteNotes(const Competition& next) {
  const std::string name(kNotesFileName);
  const std::string temporary = name + ".neu";
  platform_.RemoveFile(temporary);
  int code = WriteNewFile(platform_, platform_, temporary, NotesText(next));
  if (code == 0) code = platform_.RenameFile(temporary, name);
  if (code == 0) return {};
  return "Die Dateien sind gespeichert, aber welche Noten noch offen sind, konnte nicht in " +
         name + " vermerkt werden (" + platform_.DescribeFailure(code) + ").";
}

std::string Desk::SetPilotText(int pilot, TextField field, std::string_view value) {
  return Change([&](Competition& next) -> std::string {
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
    target.text = *mark;
    return {};
  });
}

std::string Desk::SetTitle(TextField field, int line, std::string_view value) {
  return Change([&](Competition& next) -> std::string {
    if (std::optional<std::string> refusal = CheckText(field, value)) return *refusal;
    if (field == TextField::kTitle && (line == 1 || line == 2)) {
      next.titles[static_cast<std::size_t>(line - 1)] = std::string(value);
    } else if (field == TextField::kDateLabel) {
      next.dateLabel = std::string(value);
    } else {
      return "Dieses Feld gibt es nicht.";
    }
    next.hasInfo = true;
    return {};
  });
}

std::string Desk::SetWeight(std::string_view which, int item, std::string_view typed) {
  return Change([&](Competition& next) -> std::string {
    std::string error;
    const std::optional<std::string> weight = ParseWeight(typed, &error);
    if (!weight) return error;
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
    next.pilots.erase(next.pilots.begin() + (pilot - 1));
    return {};
  });
}

Results Desk::Evaluate() {
  Results results;
  const RunSettings everything{true, true, kRounds};
  const std::unique_ptr<Evaluation> evaluation =
      EvaluateCompetition(platform_, platform_, everything);
  if (!evaluation->coefficientsRead) return results;
  results.evaluated = true;
  results.provisional = competition_.OpenMarks() > 0;
  if (evaluation->end == WalkEnd::kFaultyFile) {
    results.stopFile = std::string(evaluation->stopFileName.view());
  }
  const CompetitionData& data = evaluation->data;
  results.buildFactor = DecimalText(data.coefficients.buildFactor);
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
  if (!evaluation->coefficientsRead) return std::nullopt;
  ReadCompetitionInfo(platform_, evaluation->data.info);
  return JudgeSheetsHtml(evaluation->data, evaluation->marks, options);
}

}  // namespace q7r::desk
