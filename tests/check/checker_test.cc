// The checker on small competitions with one fault each, on the example
// competition and on generated valid ones, and on the readers' fuzz corpus,
// where it must agree with what the run does.
#include "check/checker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/run_control.h"
#include "support/competition_text.h"
#include "support/fake_platform.h"

namespace q7r {
namespace {

using q7r::testing::CrLfLines;
using q7r::testing::ExampleParticipantLines;
using q7r::testing::Files;
using q7r::testing::GeneratedCompetition;
using q7r::testing::SmallCompetition;

// Runs CheckCompetition on competitions held in memory by a FakePlatform and compares the
// findings, the exit status and the summary. A test describes its damage as an Edit, a function
// that changes a map of files; Line, Set, Insert and Renamed build such edits, and lambdas combine
// them. ExpectFindings applies an edit to the small competition and compares the beginning and a
// part of each finding, while ExpectExactly compares whole texts from a start the test chooses.
// Both go through Check, which also verifies that the platform was left as it was. The last tests
// put the same files through RunControl and hold its console text against the findings.
struct Checked {
  // One formatted finding per entry, in the order of the report.
  std::vector<std::string> lines;
  // 0 without findings, 1 with warnings alone, 2 as soon as there is one error.
  int status = 0;
  std::string summary;
};

// A caller passes its own platform when it has prepared it, for example with an opening that
// fails; otherwise each call gets a fresh one, so nothing carries over between cases.
Checked Check(const Files& files, FakePlatform* given = nullptr) {
  FakePlatform own;
  FakePlatform& platform = given != nullptr ? *given : own;
  for (const auto& [name, content] : files) platform.files[name] = content;
  // Taken after the files are put in, so the comparison below sees only what the checker itself
  // did.
  const Files before = platform.files;
  const CheckReport report = CheckCompetition(platform);
  // The checker only ever reads: nothing created, nothing changed, nothing
  // left open, nothing on the console.
  EXPECT_TRUE(platform.created.empty());
  EXPECT_EQ(platform.files, before);
  EXPECT_EQ(platform.openFiles(), 0);
  EXPECT_EQ(platform.console, "");
  Checked checked;
  for (const Finding& finding : report.findings) checked.lines.push_back(FormatFinding(finding));
  checked.status = report.ExitStatus();
  checked.summary = report.Summary();
  return checked;
}

// Comparing the joined text with "" instead of asking whether the list is empty makes a failing
// test print the unwanted findings. No findings give "", without a line end.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The small competition with the line (counted from 1) of one participant
// file replaced, or removed when the replacement is empty.
using Edit = std::function<void(Files&)>;
// The edit captures its arguments by value, so it can be stored in a table of cases and applied
// later. The number must lie within the file, as it is not checked, and at() throws for a file
// that is not there. The text may itself contain CR LF and so put in two lines for one.
Edit Line(const std::string& file, int number, const std::string& text) {
  return [=](Files& files) {
    std::vector<std::string> lines;
    std::istringstream in(files.at(file));
    for (std::string line; std::getline(in, line);) {
      // getline splits at LF and leaves the CR on the line. CrLfLines adds the line ends again, so
      // a CR kept here would be doubled.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    // Removing a line moves the following ones up: doing it three times with the same number takes
    // out three neighbouring lines.
    if (text.empty()) {
      lines.erase(lines.begin() + (number - 1));
    } else {
      lines[static_cast<std::size_t>(number - 1)] = text;
    }
    // The file is rebuilt with CR LF after every line, the last included. An edit that needs a
    // lone LF or a missing final line end must therefore make it after this one.
    files[file] = CrLfLines(lines);
  };
}
// Replaces a whole file, or adds one when the name is new to the competition.
Edit Set(const std::string& file, const std::string& content) {
  return [=](Files& files) { files[file] = content; };
}

struct Case {
  // Printed when the case fails, since the cases of a table share one test.
  const char* what;
  Edit edit;
  // Each finding expected, in order: its beginning up to the severity, and
  // a part of its text.
  std::vector<std::pair<std::string, std::string>> findings;
};

// Applies one edit to a fresh small competition. The number of findings must match too, so a
// consequence reported beside its cause fails the case.
void ExpectFindings(const Case& test) {
  Files files = SmallCompetition();
  test.edit(files);
  const Checked checked = Check(files);
  // An assertion that leaves the function, because the loop reads checked.lines by the index of
  // the expected findings. It ends only this case; the caller's loop goes on with the next.
  ASSERT_EQ(checked.lines.size(), test.findings.size()) << test.what << "\n"
                                                        << Joined(checked.lines);
  bool error = false;
  for (std::size_t i = 0; i < test.findings.size(); ++i) {
    const auto& [start, part] = test.findings[i];
    EXPECT_EQ(checked.lines[i].substr(0, start.size()), start) << test.what;
    EXPECT_NE(checked.lines[i].find(part), std::string::npos)
        << test.what << ": \"" << part << "\" not in\n"
        << checked.lines[i];
    // The expected status is derived from the expected beginnings, so each beginning has to reach
    // through the severity with its colon and blank. A shorter one would make an error count as a
    // warning and 1 be expected instead of 2.
    error = error || start.find(": Fehler: ") != std::string::npos;
  }
  EXPECT_EQ(checked.status, error ? 2 : test.findings.empty() ? 0 : 1) << test.what;
}

// The other tests damage this competition and expect just the findings of their damage, so a
// finding here would turn up in most of them as well.
TEST(CheckerTest, TheSmallCompetitionHasNoFinding) {
  const Checked checked = Check(SmallCompetition());
  EXPECT_EQ(Joined(checked.lines), "");
  EXPECT_EQ(checked.status, 0);
  EXPECT_EQ(checked.summary, "q7r-check: 4 Dateien gelesen, 0 Fehler, 0 Warnungen");
}

// Faults the run stops at, misreads or waits on.
TEST(CheckerTest, Errors) {
  // 43 characters long, so a mark appended to it starts in column 44, the column the cases below
  // expect.
  const std::string mark = "Baupunkt 1:                           7    ";
  const std::vector<Case> cases = {
      {"a decimal comma",
       Line("TEILN_01.dat", 9, mark + "7,5  8"),
       {{"TEILN_01.dat:9:44: Fehler: ",
         "Wertung von Punktrichter 2 (Baubewertung, Zeile 1, Baupunkt 1) ist keine Zahl: \"7,5\" "
         "(ein Dezimalkomma"}}},
      {"a stray letter",
       Line("TEILN_01.dat", 9, mark + "7.5o  8"),
       {{"TEILN_01.dat:9:44: Fehler: ", "\"7.5o\" (der Buchstabe O statt der Ziffer 0?)"}}},
      {"a letter O for a zero",
       Line("TEILN_02.dat", 21, "Flugfigur 1:    7 7 8   8 7 7   6 7 1O"),
       {{"TEILN_02.dat:21:37: Fehler: ",
         "Punktrichter 3 im 3. Durchgang (Flugbewertung, Zeile 1, Flugfigur 1) ist keine Zahl: "
         "\"1O\" (der Buchstabe O"}}},
      {"a mark too large",
       Line("TEILN_01.dat", 9, mark + "1e39  8"),
       {{"TEILN_01.dat:9:44: Fehler: ", "ist zu groß: \"1e39\""}}},
      {"a start number too large",
       Line("TEILN_01.dat", 3, "Start-Nr: 99999999999"),
       {{"TEILN_01.dat:3:11: Fehler: ", "Start-Nr ist zu groß: \"99999999999\""}}},
      {"a start number line without its number",
       Line("TEILN_01.dat", 3, "Start-Nr:"),
       {{"TEILN_01.dat:4:1: Fehler: ",
         "Start-Nr ist keine Zahl: \"Modell:\" (die Zeile von Start-Nr hat keine Zahl"}}},
      {"a build line with only two marks",
       Line("TEILN_01.dat", 10, "Baupunkt 2: 6 6"),
       {{"TEILN_01.dat:11:1: Fehler: ",
         "Wertung von Punktrichter 3 (Baubewertung, Zeile 2, Baupunkt 2) ist keine Zahl: "
         "\"Baupunkt\"; das Wort steht schon in Zeile 11: in Zeile 10 fehlt wohl eine Wertung"}}},
      {"a flight row deleted",
       Line("TEILN_01.dat", 27, ""),
       {{"TEILN_01.dat:33:1: Fehler: ",
         "die Datei endet in der Flugbewertung vor Zeile 13 von 13; es fehlt wohl Zeile 7 "
         "(\"Flugfigur 7\" wie in TEILN_02.dat); q7r wartet hier auf einen Tastendruck und "
         "wertet danach die fehlenden Flugfiguren mit 0"}}},
      {"a build row deleted, named from the file before",
       Line("TEILN_02.dat", 11, ""),
       {{"TEILN_02.dat:16:1: Fehler: ",
         "Baubewertung, Zeile 8: die Bezeichnung läuft über die Trennlinie der nächsten Tabelle "
         "bis "
         "\"Flugfigur 1\": der Baubewertung fehlt eine Zeile; es fehlt wohl Zeile 3 (\"Baupunkt "
         "3\" "
         "wie in TEILN_01.dat), die Wertungen verrutschen; weitere Meldungen zu dieser Datei "
         "entfallen"}}},
      {"the flight separator missing",
       Line("TEILN_01.dat", 20, "Trennlinie"),
       {{"TEILN_01.dat:8:1: Fehler: ",
         "es fehlt eine der beiden Trennlinien: q7r nimmt diese als die vor der Baubewertung, "
         "findet danach keine weitere und wartet am Dateiende auf einen Tastendruck"}}},
      {"a line of dashes in the tail only",
       [](Files& files) {
         Line("TEILN_01.dat", 20, "======")(files);
         files["TEILN_01.dat"] += "-- Ende --\r\n";
       },
       {{"TEILN_01.dat:35:1: Fehler: ",
         "die Datei endet in der Flugbewertung vor Zeile 1 von 13; q7r wartet hier"}}},
      {"the separator right after the build lines",
       [](Files& files) {
         for (int i = 0; i < 3; ++i) Line("TEILN_01.dat", 17, "")(files);
       },
       {{"TEILN_01.dat:17:1: Fehler: ", "sie steht direkt nach der 8. Bauzeile"}}},
      {"the build separator missing",
       Line("TEILN_01.dat", 8, "=="),
       {{"TEILN_01.dat:20:1: Fehler: ",
         "es fehlt eine der beiden Trennlinien: q7r nimmt diese als die vor der Baubewertung"}}},
      {"a header field missing",
       Set("TEILN_02.dat", CrLfLines({"Name: A", "Verein: B", "Start-Nr: 3"})),
       {{"TEILN_02.dat:4:1: Fehler: ",
         "das Feld Modell fehlt: kein Doppelpunkt mehr, die Datei endet hier"}}},
      {"an end mark in the header",
       Set("TEILN_02.dat", CrLfLines({"Name: A", "Verein: B", "Start-Nr: 3\x1A", "Modell: C"})),
       {{"TEILN_02.dat:3:12: Fehler: ", "ein Endezeichen (0x1A) beendet die Datei hier"}}},
      {"the last mark missing at the end",
       Line("TEILN_01.dat", 33, "Flugfigur 13:   7 7 8   8 7 7   6 7"),
       {{"TEILN_01.dat:34:1: Fehler: ",
         "Wertung von Punktrichter 3 im 3. Durchgang (Flugbewertung, Zeile 13, Flugfigur 13) "
         "fehlt: die Datei endet hier, q7r liest 0"}}},
      {"the name line ending at its colon",
       Line("TEILN_01.dat", 1, "Name:"),
       {{"TEILN_01.dat:1:6: Fehler: ",
         "q7r nimmt die nächste Zeile (\"Verein: MFV Musterstadt\") als Name, und alle "
         "folgenden Felder verrutschen; weitere Meldungen zu dieser Datei entfallen"}}},
      {"an LF alone in a participant file",
       [](Files& files) {
         files["TEILN_02.dat"].replace(files["TEILN_02.dat"].find("\r\nBaupunkt 3"), 2, "\n");
       },
       {{"TEILN_02.dat:10:50: Fehler: ", "diese Zeile endet nur mit LF"}}},
      {"an LF alone in the part never read",
       [](Files& files) { files["TEILN_02.dat"] += "Bemerkung\nnoch eine\r\n"; },
       {}},
      {"koeff.dat with LF line ends",
       [](Files& files) { files["koeff.dat"] = "Bau\n10 10 10 10 10 10 10 10\nFlug\n5\n"; },
       {{"koeff.dat: Fehler: ",
         "die Zeilen enden nur mit LF, nicht mit CR LF: q7r liest sie als eine einzige Zeile; "
         "jeder Koeffizient wird 0"}}},
      {"koeff.dat without line ends",
       Set("koeff.dat", "10 10 10"),
       {{"koeff.dat: Fehler: ", "die Datei hat keine Zeilenenden (CR LF)"}}},
      {"koeff.dat with a decimal comma",
       Set("koeff.dat", CrLfLines({"Bau", "10 10 10 1,5 10 10 10 10"})),
       {{"koeff.dat:2:10: Fehler: ",
         "Baukoeffizient 4 ist keine Zahl: \"1,5\" (ein Dezimalkomma"}}},
      {"koeff.dat with a comment behind the 7th number",
       Set("koeff.dat", CrLfLines({"Bau", "10 10 10 10 10 10 10 Kommentar"})),
       {{"koeff.dat:2:22: Fehler: ", "Baukoeffizient 8 ist keine Zahl: \"Kommentar\" (ein Wort"}}},
      {"koeff.dat ending before the flight factor",
       Set("koeff.dat", CrLfLines({"Bau", "1 1 1 1 1 1 1 1", "Flug", "1 1 1 1 1 1 1 1 1 1 1 1 1",
                                   "Baufaktor", "1"})),
       {{"koeff.dat:7:1: Fehler: ", "Flugfaktor fehlt: die Datei endet hier, q7r liest 0"}}},
      {"an empty koeff.dat",
       Set("koeff.dat", ""),
       {{"koeff.dat:1:1: Fehler: ", "Baukoeffizient 1 fehlt"}}},
      {"koeff.dat missing",
       [](Files& files) { files.erase("koeff.dat"); },
       {{"koeff.dat: Fehler: ",
         "kann nicht gelesen werden: Fehler 2; q7r meldet \"Koeffizientendatei "
         "existiert nicht !\""}}},
      {"the info file with LF line ends",
       Set("q7r_info.txt", "Titel\nOrt\nDatum \n"),
       {{"q7r_info.txt: Fehler: ",
         "die zweite Titelzeile und die Datumsbezeichnung bleiben leer"}}},
      {"the info file without line ends",
       Set("q7r_info.txt", "Titel"),
       {{"q7r_info.txt: Fehler: ", "keine Zeilenenden"}}},
      {"scores too large for the run",
       [](Files& files) { Line("koeff.dat", 2, "1e38 10 10 10 10 10 10 10")(files); },
       {{"TEILN_01.dat: Fehler: ", "die Punktzahl wird zu groß für q7r"},
        {"TEILN_02.dat: Fehler: ", "die Punktzahl wird zu groß für q7r"}}},
  };
  // Each case starts from its own copy of the small competition, so their order does not matter.
  for (const Case& test : cases) ExpectFindings(test);
}

// What is legal but likely not meant.
TEST(CheckerTest, Warnings) {
  // Each case is legal input for the run, so the status stays at 1. For 65538 the stored value is
  // 65538 - 65536 = 2, which lies within 1 to 2 for two pilots: the cut is reported, and no second
  // finding about the range follows. For "-1" the column is 15, because "Baupunkt 1: 7 " takes 14.
  const std::vector<Case> cases = {
      {"a UTF-8 name",
       Line("TEILN_01.dat", 1, "Name: Peter M\xC3\xBCller"),
       {{"TEILN_01.dat:1:6: Warnung: ",
         "Name enthält UTF-8-Zeichen (\" Peter Müller\"); die Berichte zeigen sie falsch"}}},
      {"UTF-8 labels, told once per table",
       [](Files& files) {
         // Two rows of the same table get UTF-8 labels, and only the first may be reported.
         Line("TEILN_01.dat", 9, "Bauausf\xC3\xBChrung: 7 7 7")(files);
         // The literal is split after \xA4 because a hex escape takes in all hex digits that
         // follow, and the "c" of "che" is one.
         Line("TEILN_01.dat", 10,
              "Oberfl\xC3\xA4"
              "che: 7 7 7")(files);
       },
       {{"TEILN_01.dat:9:1: Warnung: ",
         "die Bezeichnung enthält UTF-8-Zeichen (\"Bauausführung\")"}}},
      {"a UTF-8 title",
       Line("q7r_info.txt", 2, "Flugplatz M\xC3\xBChle"),
       {{"q7r_info.txt:2:1: Warnung: ", "Titelzeile 2 enthält UTF-8-Zeichen"}}},
      {"a file after a gap",
       Set("TEILN_04.dat", CrLfLines(ExampleParticipantLines("Vier", 4, 50))),
       {{"TEILN_04.dat: Warnung: ", "wird nie gelesen: TEILN_03.dat fehlt"}}},
      {"two pilots on one channel",
       Line("TEILN_02.dat", 5, "Kanal: 35"),
       {{"TEILN_02.dat:5:8: Warnung: ",
         "Kanal 35 hat auch TEILN_01.dat (Pilot Eins): ein Frequenzkonflikt am Platz"}}},
      {"a start number repeated",
       Line("TEILN_02.dat", 3, "Start-Nr: 1"),
       {{"TEILN_02.dat:3:11: Warnung: ", "Start-Nr 1 hat auch TEILN_01.dat"}}},
      {"a start number outside 1..count",
       Line("TEILN_02.dat", 3, "Start-Nr: 0"),
       {{"TEILN_02.dat:3:11: Warnung: ",
         "Start-Nr 0 liegt außerhalb von 1 bis 2: der Pilot fehlt in der Startliste"}}},
      {"a start number cut to 16 bits",
       Line("TEILN_02.dat", 3, "Start-Nr: 65538"),
       {{"TEILN_02.dat:3:11: Warnung: ", "passt nicht in 16 Bit: q7r speichert 2"}}},
      {"a mark outside 0..10",
       Line("TEILN_01.dat", 9, "Baupunkt 1: 7 -1 8"),
       {{"TEILN_01.dat:9:15: Warnung: ", "liegt außerhalb von 0 bis 10: \"-1\""}}},
      {"a tab after a colon",
       Line("TEILN_01.dat", 2, "Verein:\tMFV"),
       {{"TEILN_01.dat:2:8: Warnung: ", "ein Tabulator nach dem Doppelpunkt von Verein"}}},
      {"no blank after a colon",
       Line("TEILN_01.dat", 4, "Modell:Hochdecker"),
       {{"TEILN_01.dat:4:8: Warnung: ", "kein Leerzeichen nach dem Doppelpunkt von Modell"}}},
      {"an empty line between two build lines",
       Line("TEILN_01.dat", 10, "Baupunkt 2: 6 6 6\r\n"),
       {{"TEILN_01.dat:11:1: Warnung: ",
         "Baubewertung, Zeile 3: die Zeile hat keinen Doppelpunkt, q7r nimmt sie mit der nächsten "
         "Zeile als eine Bezeichnung (eine leere Zeile, dann \"Baupunkt 3\")"}}},
      {"a score sheet left from an earlier run",
       Set("TEILN_07.out", "alt"),
       {{"TEILN_07.out: Warnung: ", "ein Bericht eines früheren Laufs"}}},
  };
  for (const Case& test : cases) ExpectFindings(test);
}

// The small competition with a third pilot, so that most files agree.
Files ThreePilots() {
  Files files = SmallCompetition();
  // The start number and the channel must differ from those of the other two pilots, whose
  // channels are 35 and 40; a repeated one would add a warning to every case that starts from
  // here.
  files["TEILN_03.dat"] = CrLfLines(ExampleParticipantLines("Pilot Drei", 3, 45));
  return files;
}

// Puts the text in as line number and moves the old line and all behind it down by one. Unlike
// Line it leaves the remaining bytes untouched. The file needs at least number - 1 line ends of CR
// LF.
Edit Insert(const std::string& file, int number, const std::string& text) {
  return [=](Files& files) {
    std::string& content = files.at(file);
    std::size_t at = 0;
    // Each step goes just past one line end, so number 1 leaves the position at the start of the
    // file and number 3 moves it past two line ends.
    for (int line = 1; line < number; ++line) at = content.find("\r\n", at) + 2;
    content.insert(at, text + "\r\n");
  };
}

struct ExactCase {
  const char* what;
  Edit edit;
  // Left empty, the case states that the edit is legal and must bring no finding at all.
  std::vector<std::string> lines;  // every finding, in order
};

// For wordings that matter to the last character. The texts are compared as one joined string, so
// a missing, extra or reordered finding fails as well; the exit status is not looked at. Each case
// works on its own copy of the start.
void ExpectExactly(const Files& start, const std::vector<ExactCase>& cases) {
  for (const ExactCase& test : cases) {
    Files files = start;
    test.edit(files);
    EXPECT_EQ(Joined(Check(files).lines), Joined(test.lines)) << test.what;
  }
}

// Rows that are not the competition's: q7r takes the marks by the row's
// place, so they get another row's coefficient.
TEST(CheckerRowsTest, RowsThatDifferFromTheOtherFiles) {
  const std::string flight1 = "Flugfigur 1:    7 7 8   8 7 7   6 7 7";
  ExpectExactly(
      ThreePilots(),
      {
          {"a build row twice, in the first file",
           Insert("TEILN_01.dat", 11, "Baupunkt 3: 7 7 7"),
           {"TEILN_01.dat:12:1: Fehler: Baubewertung, Zeile 4: \"Baupunkt 3\" steht schon in Zeile "
            "3, in TEILN_02.dat steht hier \"Baupunkt 4\": die Wertungen ab hier bekommen die "
            "Koeffizienten der Zeile danach, und q7r liest \"Baupunkt 8\" (Zeile 8) nicht"}},
          {"a flight row twice",
           Insert("TEILN_02.dat", 22, flight1),
           {"TEILN_02.dat:22:1: Fehler: Flugbewertung, Zeile 2: \"Flugfigur 1\" steht schon in "
            "Zeile 1, in TEILN_01.dat steht hier \"Flugfigur 2\": die Wertungen ab hier bekommen "
            "die Koeffizienten der Zeile danach, und q7r liest \"Flugfigur 13\" (Zeile 13) nicht"}},
          {"two rows swapped",
           [](Files& files) {
             Line("TEILN_02.dat", 10, "Baupunkt 3: 7 7 7")(files);
             Line("TEILN_02.dat", 11, "Baupunkt 2: 7 7 7")(files);
           },
           {"TEILN_02.dat:10:1: Fehler: Baubewertung, Zeile 2 und 3 sind vertauscht (\"Baupunkt "
            "3\" vor \"Baupunkt 2\", in TEILN_01.dat umgekehrt): q7r wertet jede Zeile mit dem "
            "Koeffizienten ihrer Stelle, so bekommt jede der beiden den der anderen"}},
          {"an extra row",
           Insert("TEILN_03.dat", 12, "Rumpf: 7 7 7"),
           {"TEILN_03.dat:12:1: Fehler: Baubewertung, Zeile 4: \"Rumpf\" gibt es in TEILN_01.dat "
            "nicht (dort steht hier \"Baupunkt 4\"), eine Zeile zu viel: die Wertungen ab hier "
            "bekommen die Koeffizienten der Zeile danach, und q7r liest \"Baupunkt 8\" (Zeile 8) "
            "nicht"}},
          {"another label",
           Line("TEILN_02.dat", 13, "Rumpf: 7 7 7"),
           {"TEILN_02.dat:13:1: Warnung: Baubewertung, Zeile 5 heißt \"Rumpf\", in TEILN_01.dat "
            "steht hier \"Baupunkt 5\": q7r wertet sie mit dem Koeffizienten von \"Baupunkt 5\""}},
          {"a flight row deleted before a remark",
           [](Files& files) {
             Line("TEILN_02.dat", 27, "")(files);
             files["TEILN_02.dat"] += "Bemerkung: Punktrichter 3 fehlte\r\n";
           },
           {"TEILN_02.dat:33:12: Fehler: Wertung von Punktrichter 1 im 1. Durchgang "
            "(Flugbewertung, Zeile 13, Bemerkung) ist keine Zahl: \"Punktrichter\"; es fehlt wohl "
            "Zeile 7 (\"Flugfigur 7\" wie in TEILN_01.dat), die Wertungen verrutschen; q7r meldet "
            "\"Dateien fehlerhaft\""}},
          {"a flight row deleted before a remark with no text",
           [](Files& files) {
             // As above, but nothing follows the colon of the remark, so the search for the first
             // mark runs to the end of the file at 34:1. The message must still name the missing
             // row 7 as the cause.
             Line("TEILN_02.dat", 27, "")(files);
             files["TEILN_02.dat"] += "Bemerkung:\r\n";
           },
           {"TEILN_02.dat:34:1: Fehler: Wertung von Punktrichter 1 im 1. Durchgang (Flugbewertung, "
            "Zeile 13, Bemerkung) fehlt: die Datei endet hier, q7r liest 0, ebenso jede weitere "
            "Wertung dahinter; es fehlt wohl Zeile 7 (\"Flugfigur 7\" wie in TEILN_01.dat), die "
            "Wertungen verrutschen"}},
          {"the same odd rows in every file",
           [](Files& files) {
             // All three files repeat "Baupunkt 2" in row 3. Rows are judged by comparison between
             // the files, so labels on which all agree are the competition's own and bring no
             // finding.
             for (const char* name : {"TEILN_01.dat", "TEILN_02.dat", "TEILN_03.dat"})
               Line(name, 11, "Baupunkt 2: 7 7 7")(files);
           },
           {}},
      });
  // Two files that differ: neither can be told to be the odd one.
  ExpectExactly(
      SmallCompetition(),
      {{"two files, one with a row twice",
        Insert("TEILN_01.dat", 11, "Baupunkt 3: 7 7 7"),
        {"TEILN_01.dat:12:1: Fehler: Baubewertung, Zeile 4: \"Baupunkt 3\" steht schon in Zeile 3, "
         "in TEILN_02.dat steht hier \"Baupunkt 4\": die Wertungen ab hier bekommen die "
         "Koeffizienten der Zeile danach, und q7r liest \"Baupunkt 8\" (Zeile 8) nicht"}},
       {"two files, two labels", Line("TEILN_02.dat", 13, "Rumpf: 7 7 7"), {}},
       {"a flight row deleted, named from the numbers",
        [](Files& files) {
          // With the second file gone there is nothing to compare with. The missing row must be
          // told from the numbers in the labels alone, where 6 is followed by 8.
          Line("TEILN_01.dat", 27, "")(files);
          files.erase("TEILN_02.dat");
        },
        {"TEILN_01.dat:33:1: Fehler: die Datei endet in der Flugbewertung vor Zeile 13 "
         "von 13; es fehlt wohl die Zeile zwischen \"Flugfigur 6\" und \"Flugfigur 8\"; "
         "q7r wartet hier auf einen Tastendruck und wertet danach die fehlenden "
         "Flugfiguren mit 0, ohne Meldung; der Tastendruck gilt für den Rest des Laufs, "
         "und q7r meldet meist schon die nächste Datei als \"Dateien fehlerhaft\""}}});
}

TEST(CheckerRowsTest, AMarkReadFromALaterLine) {
  ExpectExactly(ThreePilots(),
                {
                    {"the last build row without judge 3",
                     Line("TEILN_01.dat", 16, "Baupunkt 8: 7 7.5"),
                     {"TEILN_01.dat:16:18: Fehler: Wertung von Punktrichter 3 (Baubewertung, Zeile "
                      "8, Baupunkt 8) fehlt in ihrer Zeile: q7r liest dafür \"2.\" aus Zeile 18 "
                      "(\"2. Flugbewertung\"), ohne Meldung"}},
                    {"marks going on on the next line",
                     [](Files& files) {
                       // The row is broken after six marks and goes on in the next line. All nine
                       // are still found in order, so a mark from a later line is no fault by
                       // itself.
                       Line("TEILN_01.dat", 21, "Flugfigur 1:    7 7 8   8 7 7\r\n   6 7 7")(files);
                     },
                     {}},
                });
}

// koeff.dat groups with more numbers than they hold: the reader takes the
// first ones and passes over the rest of the line.
TEST(CheckerCoefficientsTest, GroupsWithANumberTooMany) {
  ExpectExactly(
      SmallCompetition(),
      {
          {"a 9th build coefficient",
           Line("koeff.dat", 2, "10 10 10 10 10 10 10 10 10"),
           {"koeff.dat:2:25: Fehler: die Baukoeffizienten haben 9 Zahlen statt 8: q7r liest die "
            "ersten 8 und übergeht \"10\"; steht eine Zahl zu viel in der Mitte, verrutscht jeder "
            "Koeffizient dahinter um eine Stelle"}},
          {"8 numbers on a flight line",
           Line("koeff.dat", 4, "5 5 5 5 5 5 5 5"),
           {"koeff.dat:5:11: Fehler: die Flugkoeffizienten haben 14 Zahlen statt 13 (Zeile 4: 8 "
            "Zahlen, Zeile 5: 6 Zahlen): q7r liest die ersten 13 und übergeht \"5\"; steht eine "
            "Zahl zu viel in der Mitte, verrutscht jeder Koeffizient dahinter um eine Stelle"}},
          {"a factor written apart",
           Line("koeff.dat", 9, "0. 5"),
           {"koeff.dat:9:1: Warnung: Flugfaktor \"0.\" endet mit einem Punkt: q7r liest 0; fehlt "
            "die Ziffer dahinter?",
            "koeff.dat:9:4: Warnung: hinter dem Flugfaktor \"0.\" steht noch \"5\": q7r liest nur "
            "\"0.\" und übergeht den Rest der Zeile",
            "koeff.dat:9:1: Warnung: Flugfaktor ist 0: q7r rechnet jede Flugwertung zu 0"}},
          {"a build factor of 0 behind its comment's custom",
           Line("koeff.dat", 7, "0 und ein Kommentar"),
           {"koeff.dat:7:1: Warnung: Baufaktor ist 0: q7r rechnet die Baubewertung jedes "
            "Teilnehmers, dem Punktrichter 3 keine Baunoten gibt, zu 0"}},
          {"an empty first line",
           [](Files& files) { files["koeff.dat"].insert(0, "\r\n"); },
           {"koeff.dat:2:1: Fehler: Baukoeffizient 1 ist keine Zahl: \"Baukoeffizienten\" (die "
            "erste Zeile ist leer: q7r überspringt nur sie und liest die Überschrift als Zahl); "
            "q7r meldet \"Koeffizientendatei existiert nicht !\""}},
      });
}

// The participant file TEILN_02.dat under another name.
Edit Renamed(const std::string& name) {
  // The content is copied to the new name before the old entry goes. TEILN_02.dat is the last
  // number of the small competition, so taking it away leaves no gap, and the name itself is the
  // only thing to report. The new name must differ from the old one, or the erase would drop the
  // file altogether.
  return [=](Files& files) {
    files[name] = files.at("TEILN_02.dat");
    files.erase("TEILN_02.dat");
  };
}

// Names that q7r never reads, though they are almost an input file's.
TEST(CheckerNamesTest, NamesAlmostThoseOfAnInputFile) {
  // The suggestion to rename is given only where the proper file is missing. koeff.txt stands
  // beside an existing koeff.dat, so its message says which of the two is read instead.
  ExpectExactly(SmallCompetition(),
                {
                    {"one digit",
                     Renamed("TEILN_2.dat"),
                     {"TEILN_2.dat: Warnung: heißt fast wie TEILN_02.dat, aber q7r liest sie "
                      "nicht: benennen Sie sie in TEILN_02.dat um"}},
                    {"a hidden .txt",
                     Renamed("TEILN_02.dat.txt"),
                     {"TEILN_02.dat.txt: Warnung: heißt fast wie TEILN_02.dat, aber q7r liest sie "
                      "nicht: benennen Sie sie in TEILN_02.dat um (der Editor hat .txt angehängt, "
                      "und Windows blendet die Endung aus)"}},
                    {"a dash",
                     Renamed("TEILN-02.dat"),
                     {"TEILN-02.dat: Warnung: heißt fast wie TEILN_02.dat, aber q7r liest sie "
                      "nicht: benennen Sie sie in TEILN_02.dat um"}},
                    {"a blank",
                     Renamed("TEILN_02 .dat"),
                     {"TEILN_02 .dat: Warnung: heißt fast wie TEILN_02.dat, aber q7r liest sie "
                      "nicht: benennen Sie sie in TEILN_02.dat um"}},
                    {"another ending",
                     Renamed("TEILN_02.txt"),
                     {"TEILN_02.txt: Warnung: heißt fast wie TEILN_02.dat, aber q7r liest sie "
                      "nicht: benennen Sie sie in TEILN_02.dat um"}},
                    {"koeff.dat saved as text beside it",
                     Set("koeff.txt", "alt"),
                     {"koeff.txt: Warnung: heißt fast wie koeff.dat, aber q7r liest nur koeff.dat "
                      "und nicht diese Datei"}},
                    {"the info file with a dash",
                     [](Files& files) {
                       // Copied and then erased, so that q7r_info.txt is really absent and the
                       // message can propose its name.
                       files["q7r-info.txt"] = files.at("q7r_info.txt");
                       files.erase("q7r_info.txt");
                     },
                     {"q7r-info.txt: Warnung: heißt fast wie q7r_info.txt, aber q7r liest sie "
                      "nicht: benennen Sie sie in q7r_info.txt um"}},
                    {"two names differing in case",
                     [](Files& files) {
                       // Two spellings of one name are put in and the exact spelling is taken out,
                       // so neither matches to the letter. The expected finding settles which of
                       // them is read, TEILN_01.DAT, and which is passed over.
                       files["TEILN_01.DAT"] = files.at("TEILN_01.dat");
                       files["teiln_01.dat"] = files.at("TEILN_01.dat");
                       files.erase("TEILN_01.dat");
                     },
                     {"teiln_01.dat: Warnung: heißt bis auf Groß- und Kleinschreibung wie "
                      "TEILN_01.DAT: q7r liest nur TEILN_01.DAT und nicht diese Datei"}},
                    {"names of the run's and the fixer's own files",
                     [](Files& files) {
                       // Reports for participants 1 and 2, who are present, and backups of input
                       // files are no look-alikes and no leftovers. In the Warnings test
                       // TEILN_07.out is reported, where no participant 7 exists.
                       for (const char* name : {"TEILN_01.out", "TEILN_02.out", "TEILN_01.dat.bak",
                                                "koeff.dat.bak", "Ergebnis.txt", "TN_Liste.txt"})
                         files[name] = "x";
                       // The run finds the participant file in any letter case.
                       files["teiln_01.DAT"] = files.at("TEILN_01.dat");
                       // The file is now there only as teiln_01.DAT. A single spelling in other
                       // letter case counts as the file itself and brings no warning.
                       files.erase("TEILN_01.dat");
                     },
                     {}},
                });
}

// Judge 1's build marks all 0, judge 3's not.
Edit Judge1Absent(const std::string& file) {
  return [=](Files& files) {
    for (int item = 1; item <= 8; ++item) {
      Line(file, 8 + item, "Baupunkt " + std::to_string(item) + ": 0 7.5 8")(files);
    }
  };
}

// The build factor for an absent judge applies only when the build marks of judge 3 add up to 0.
// Zeros in the column of judge 1 therefore count as real marks, which is worth one warning for the
// table, placed at its first mark in 9:13. The same zeros in column 3 are the form the factor
// expects and stay without a finding.
TEST(CheckerMarksTest, TheAbsentJudgesZerosInTheWrongColumn) {
  ExpectExactly(SmallCompetition(),
                {
                    {"judge 1 absent",
                     Judge1Absent("TEILN_02.dat"),
                     {"TEILN_02.dat:9:13: Warnung: Punktrichter 1 gibt in der Baubewertung überall "
                      "0, Punktrichter 3 aber Wertungen: q7r rechnet mit dem Baufaktor für einen "
                      "fehlenden Punktrichter nur, wenn die Baunoten von Punktrichter 3 zusammen 0 "
                      "sind; so zählen die Nullen von Punktrichter 1 voll mit (fehlte ein "
                      "Punktrichter, gehören seine Nullen in die Spalte 3)"}},
                    {"judge 3 absent, as the factor wants it",
                     [](Files& files) {
                       // The mirror of Judge1Absent: judges 1 and 2 give marks and column 3 is 0
                       // in all eight rows.
                       for (int item = 1; item <= 8; ++item) {
                         Line("TEILN_02.dat", 8 + item,
                              "Baupunkt " + std::to_string(item) + ": 7 7.5 0")(files);
                       }
                     },
                     {}},
                });
}

// Numbers as a spreadsheet writes them, and a file cut inside its last one.
TEST(CheckerMarksTest, NumbersOfAnOddForm) {
  // Flight row 13 without its ninth mark. It is 36 characters long, so what a case appends starts
  // in column 37.
  const std::string last = "Flugfigur 13:   7 7 8   8 7 7   6 7 ";
  // These numbers can all be read, so they bring warnings that say which value q7r takes. Whether
  // 7.3 is odd depends on the other marks of the competition, not on the number alone, and the
  // last check of this test shows the opposite case.
  ExpectExactly(
      SmallCompetition(),
      {
          {"a leading zero",
           Line("TEILN_01.dat", 9, "Baupunkt 1: 07.05 7 7"),
           {"TEILN_01.dat:9:13: Warnung: Wertung von Punktrichter 1 (Baubewertung, Zeile 1, "
            "Baupunkt 1) \"07.05\" beginnt mit einer 0, wie eine Tabellenkalkulation Zahlen "
            "schreibt: q7r liest 7.05; gemeint war wohl eine andere Zahl"}},
          {"a dot at the end",
           Line("TEILN_01.dat", 9, "Baupunkt 1: 7 7. 7"),
           {"TEILN_01.dat:9:15: Warnung: Wertung von Punktrichter 2 (Baubewertung, Zeile 1, "
            "Baupunkt 1) \"7.\" endet mit einem Punkt: q7r liest 7; fehlt die Ziffer dahinter?"}},
          {"a mark that is no half point",
           Line("TEILN_02.dat", 10, "Baupunkt 2: 7 7.3 7"),
           {"TEILN_02.dat:10:15: Warnung: Wertung von Punktrichter 2 (Baubewertung, Zeile 2, "
            "Baupunkt 2) \"7.3\" ist weder ein ganzer noch ein halber Punkt, wie fast alle anderen "
            "Wertungen des Wettbewerbs: ein Tippfehler?"}},
          {"cut inside the last number",
           [&](Files& files) {
             // Line has to come first, since it ends the file with CR LF again.
             Line("TEILN_02.dat", 33, last + "6.")(files);
             // Drops that CR LF, so "6." is the very last thing in the file. The message about the
             // cut takes the place of the one about a dot at the end.
             files["TEILN_02.dat"].resize(files["TEILN_02.dat"].size() - 2);
           },
           {"TEILN_02.dat:33:37: Warnung: Wertung von Punktrichter 3 im 3. Durchgang "
            "(Flugbewertung, Zeile 13, Flugfigur 13) \"6.\" ist das Letzte in der Datei, ohne "
            "Zeilenende danach: die Datei ist wohl mitten in der Zahl abgeschnitten; q7r liest 6"}},
          {"no line end after the last number",
           [&](Files& files) {
             // "6.5" could be complete or the beginning of a longer number, so the expected
             // wording asks whether the file was cut and does not claim it.
             Line("TEILN_02.dat", 33, last + "6.5")(files);
             files["TEILN_02.dat"].resize(files["TEILN_02.dat"].size() - 2);
           },
           {"TEILN_02.dat:33:37: Warnung: Wertung von Punktrichter 3 im 3. Durchgang "
            "(Flugbewertung, Zeile 13, Flugfigur 13) \"6.5\" ist das Letzte in der Datei, ohne "
            "Zeilenende danach: ist die Datei abgeschnitten? q7r liest 6.5"}},
          {"koeff.dat cut inside its flight factor",
           [](Files& files) {
             // Takes off the final CR LF behind the flight factor 1; the dot added next makes it
             // "1." with nothing after it.
             files["koeff.dat"].resize(files["koeff.dat"].size() - 2);
             files["koeff.dat"] += ".";
           },
           {"koeff.dat:9:1: Warnung: Flugfaktor \"1.\" ist das Letzte in der Datei, ohne "
            "Zeilenende danach: die Datei ist wohl mitten in der Zahl abgeschnitten; q7r liest 1"}},
      });
  // A competition judged in tenths means them.
  Files tenths = SmallCompetition();
  // Gives all build rows of both files marks that are neither whole nor half points: 2 files with
  // 8 rows of 3 marks make 48, beside 234 flight marks. That share is enough for tenths to count
  // as the custom of the competition, so not one of the 48 may be reported.
  for (const char* file : {"TEILN_01.dat", "TEILN_02.dat"}) {
    for (int item = 1; item <= 8; ++item) {
      Line(file, 8 + item, "Baupunkt " + std::to_string(item) + ": 7.1 7.3 8.2")(tenths);
    }
  }
  EXPECT_EQ(Joined(Check(tenths).lines), "");
}

TEST(CheckerTest, StartNumbersBehindAGapAreNotCalledOutOfRange) {
  // Only files 01 and 02 are read, and start number 3 would be out of range for two pilots. With
  // TEILN_04.dat in the folder there are three participant files, so the number is probably right
  // and the gap is the real fault. Only the gap may be reported.
  Files files = SmallCompetition();
  files["TEILN_04.dat"] = CrLfLines(ExampleParticipantLines("Pilot Vier", 4, 50));
  Line("TEILN_02.dat", 3, "Start-Nr: 3")(files);
  EXPECT_EQ(Joined(Check(files).lines),
            "TEILN_04.dat: Warnung: wird nie gelesen: TEILN_03.dat fehlt, und q7r hört bei der "
            "ersten Lücke der Nummern auf\n");
}

// Messages that named the wrong cause before.
TEST(CheckerTest, TheCauseNotItsConsequence) {
  ExpectExactly(
      SmallCompetition(),
      {
          {"the flight separator typed with =",
           Line("TEILN_01.dat", 20, "======"),
           {"TEILN_01.dat:20:1: Fehler: diese Zeile soll wohl die Trennlinie vor der Flugbewertung "
            "sein, aber q7r erkennt nur eine Zeile, die mit \"-\" beginnt; es sucht bis zum "
            "Dateiende weiter und wartet dort auf einen Tastendruck, dann ist die Datei "
            "fehlerhaft"}},
          {"the build separator typed with =",
           Line("TEILN_01.dat", 8, "======"),
           {"TEILN_01.dat:8:1: Fehler: diese Zeile soll wohl die Trennlinie vor der Baubewertung "
            "sein, aber q7r erkennt nur eine Zeile, die mit \"-\" beginnt; es sucht bis zum "
            "Dateiende weiter und wartet dort auf einen Tastendruck, dann ist die Datei "
            "fehlerhaft"}},
          {"an empty line right above the build separator",
           Insert("TEILN_01.dat", 8, ""),
           {"TEILN_01.dat:9:1: Fehler: direkt über dieser Trennlinie steht eine leere Zeile: q7r "
            "überspringt die Trennlinie dann ungesehen und sucht weiter, meist bis zum Dateiende, "
            "wo es auf einen Tastendruck wartet; weitere Meldungen zu dieser Datei entfallen"}},
          {"an empty line right above the flight separator",
           Insert("TEILN_02.dat", 20, ""),
           {"TEILN_02.dat:21:1: Fehler: direkt über dieser Trennlinie steht eine leere Zeile: q7r "
            "überspringt die Trennlinie dann ungesehen und sucht weiter, meist bis zum Dateiende, "
            "wo es auf einen Tastendruck wartet; weitere Meldungen zu dieser Datei entfallen"}},
          {"a header line deleted",
           Line("TEILN_01.dat", 3, ""),
           {"TEILN_01.dat:3:1: Fehler: das Feld Start-Nr fehlt: q7r nimmt den Doppelpunkt von "
            "Modell in Zeile 3 als den von Start-Nr, und alle folgenden Felder verrutschen; "
            "weitere Meldungen zu dieser Datei entfallen"}},
          {"a semicolon for a colon",
           Line("TEILN_01.dat", 3, "Start-Nr; 1"),
           {"TEILN_01.dat:3:9: Fehler: nach Start-Nr steht kein Doppelpunkt (ein Semikolon statt "
            "des Doppelpunkts): q7r nimmt den Doppelpunkt von Modell in Zeile 4 als den von "
            "Start-Nr, und alle folgenden Felder verrutschen; weitere Meldungen zu dieser Datei "
            "entfallen"}},
          {"the noise line deleted",
           Line("TEILN_02.dat", 6, ""),
           {"TEILN_02.dat:8:1: Fehler: das Feld Geräusch fehlt: q7r nimmt den Doppelpunkt hinter "
            "der Trennlinie in Zeile 8 als den von Geräusch, und alle folgenden Felder "
            "verrutschen; weitere Meldungen zu dieser Datei entfallen"}},
          {"a line of dashes above the name stays legal",
           Insert("TEILN_01.dat", 1, "----------"),
           {}},
          {"the name line deleted",
           Line("TEILN_02.dat", 1, ""),
           {"TEILN_02.dat:1:1: Fehler: das Feld Name fehlt: q7r nimmt den Doppelpunkt von Verein "
            "in Zeile 1 als den von Name, und alle folgenden Felder verrutschen; weitere Meldungen "
            "zu dieser Datei entfallen"}},
      });
}

// What the run passes over or cuts without a word.
TEST(CheckerTest, WhatTheRunPassesOverOrCuts) {
  // 90 characters against the 80 that are read, so the finding stands at column 81, the first
  // character lost.
  const std::string longTitle(90, 'T');
  // Columns point to the first thing passed over or cut. The fourth build mark follows the 18
  // characters of "Baupunkt 2: 7 7 7 ", so it is at 19. The 60 characters of the date label are
  // reported from column 55, since 54 of them still leave 26 of the 80 for date and time. One
  // blank after a colon is normal, so three blanks shift the text by 2 and two blanks by 1. Words
  // behind the last mark are legal; only a further number is suspicious.
  ExpectExactly(
      SmallCompetition(),
      {
          {"a mark beyond the last judge",
           Line("TEILN_01.dat", 10, "Baupunkt 2: 7 7 7 7"),
           {"TEILN_01.dat:10:19: Warnung: Baubewertung, Zeile 2, Baupunkt 2: hinter der Wertung "
            "des letzten Punktrichters steht noch \"7\"; q7r übergeht den Rest der Zeile"}},
          {"a mark beyond the last flight judge",
           Line("TEILN_02.dat", 21, "Flugfigur 1: 7 7 8 8 7 7 6 7 7 9"),
           {"TEILN_02.dat:21:32: Warnung: Flugbewertung, Zeile 1, Flugfigur 1: hinter der Wertung "
            "des letzten Punktrichters steht noch \"9\"; q7r übergeht den Rest der Zeile"}},
          {"a remark behind the marks stays legal",
           Line("TEILN_01.dat", 10, "Baupunkt 2: 7 7 7 (nachgetragen)"),
           {}},
          {"a title longer than a line",
           Line("q7r_info.txt", 1, longTitle),
           {"q7r_info.txt:1:81: Warnung: Titelzeile 1 ist 90 Zeichen lang: q7r liest nur die "
            "ersten 80, die Berichte zeigen den Rest nicht"}},
          {"a date label that leaves no room for the date",
           Line("q7r_info.txt", 3, std::string(60, 'D')),
           {"q7r_info.txt:3:55: Warnung: Datumsbezeichnung ist 60 Zeichen lang: in den Berichten "
            "ist für sie mit Datum und Uhrzeit eine Zeile von 80 Zeichen, Datum oder Uhrzeit "
            "werden abgeschnitten"}},
          {"blanks before a name",
           Line("TEILN_01.dat", 1, "Name:   Pilot Eins"),
           {"TEILN_01.dat:1:6: Warnung: 3 Leerzeichen nach dem Doppelpunkt von Name: q7r übernimmt "
            "sie in den Text, der in den Berichten um 2 Stellen nach rechts rückt und hinten "
            "abgeschnitten wird"}},
          {"blanks before a model",
           Line("TEILN_02.dat", 4, "Modell:  Hochdecker A"),
           {"TEILN_02.dat:4:8: Warnung: 2 Leerzeichen nach dem Doppelpunkt von Modell: q7r "
            "übernimmt sie in den Text, der in den Berichten um 1 Stelle nach rechts rückt und "
            "hinten abgeschnitten wird"}},
      });
}

// The hints of the findings, at their edges.
TEST(CheckerTest, HintsAtTheirEdges) {
  // Byte 0x84 is "ä" in codepage 437, and the message has to show it as that letter. It stands in
  // a literal of its own because the "c" that follows would be taken into the hex escape.
  const std::string label40 =
      "Rumpf und Tragfl"
      "\x84"
      "che, von vorne gesehen.";
  // The cases below test the limit itself, so the label must have exactly 40 bytes. If it did not,
  // their failures would point to the checker instead of to this text.
  ASSERT_EQ(label40.size(), 40U);
  Files numbered = SmallCompetition();
  // Leaves a single participant file, so the hint about a missing row can only come from the
  // numbers in its labels.
  numbered.erase("TEILN_02.dat");
  for (int item = 1; item <= 13; ++item) {
    Line("TEILN_01.dat", 20 + item,
         "Figur " + std::to_string(99 + item) + ": 7 7 8 8 7 7 6 7 7")(numbered);
  }
  // A label of 40 characters is still named in the message, and one more character leaves it out.
  // The columns, 45 and 46, count the label with the colon, the first mark and the blanks. A
  // letter O is recognised in front of the dot as well as behind digits.
  ExpectExactly(
      SmallCompetition(),
      {
          {"a label of 40 characters",
           Line("TEILN_01.dat", 9, label40 + ": 7 7,5 8"),
           {"TEILN_01.dat:9:45: Fehler: Wertung von Punktrichter 2 (Baubewertung, Zeile 1, Rumpf "
            "und Tragfläche, von vorne gesehen.) ist keine Zahl: \"7,5\" (ein Dezimalkomma: in den "
            "Dateien steht ein Punkt, 7.5); q7r meldet \"Dateien fehlerhaft\""}},
          {"a label of 41 characters",
           Line("TEILN_01.dat", 9, label40 + "X: 7 7,5 8"),
           {"TEILN_01.dat:9:46: Fehler: Wertung von Punktrichter 2 (Baubewertung, Zeile 1) ist "
            "keine Zahl: \"7,5\" (ein Dezimalkomma: in den Dateien steht ein Punkt, 7.5); q7r "
            "meldet \"Dateien fehlerhaft\""}},
          {"the letter O before a dot",
           Line("TEILN_01.dat", 9, "Baupunkt 1: 7 O.5 8"),
           {"TEILN_01.dat:9:15: Fehler: Wertung von Punktrichter 2 (Baubewertung, Zeile 1, "
            "Baupunkt 1) ist keine Zahl: \"O.5\" (der Buchstabe O statt der Ziffer 0?); q7r meldet "
            "\"Dateien fehlerhaft\""}},
      });
  ExpectExactly(numbered,
                {{"labels with three-digit numbers",
                  Line("TEILN_01.dat", 27, ""),
                  {"TEILN_01.dat:33:1: Fehler: die Datei endet in der Flugbewertung vor Zeile 13 "
                   "von 13; es fehlt wohl die Zeile zwischen \"Figur 105\" und \"Figur 107\"; q7r "
                   "wartet hier auf einen Tastendruck und wertet danach die fehlenden Flugfiguren "
                   "mit 0, ohne Meldung; der Tastendruck gilt für den Rest des Laufs, und q7r "
                   "meldet meist schon die nächste Datei als \"Dateien fehlerhaft\""}}});
}

TEST(CheckerTest, TheSummaryInSingularAndPlural) {
  // Builds a report by hand with the wanted counts, which reaches combinations no competition
  // needs to be made up for. "Fehler" is the same in singular and plural, so only the words for
  // files and warnings change; 0 takes the plural.
  const auto summary = [](int files, int errors, int warnings) {
    CheckReport report;
    report.filesRead = files;
    for (int i = 0; i < errors; ++i) report.findings.push_back({"a", 0, 0, Severity::kError, "x"});
    for (int i = 0; i < warnings; ++i)
      report.findings.push_back({"a", 0, 0, Severity::kWarning, "x"});
    return report.Summary();
  };
  EXPECT_EQ(summary(1, 1, 1), "q7r-check: 1 Datei gelesen, 1 Fehler, 1 Warnung");
  EXPECT_EQ(summary(2, 2, 2), "q7r-check: 2 Dateien gelesen, 2 Fehler, 2 Warnungen");
  EXPECT_EQ(summary(0, 0, 0), "q7r-check: 0 Dateien gelesen, 0 Fehler, 0 Warnungen");
}

TEST(CheckerTest, AnUnreadableFileGivesItsReason) {
  FakePlatform platform;
  // Set before Check fills in the files, and bound to the first opening only; the later files can
  // be opened.
  platform.FailCall(1, FakePlatform::Step::kOpen);  // the first opening: koeff.dat
  // Check also verifies on this path that no file stays open after the failure.
  const Checked checked = Check(SmallCompetition(), &platform);
  // Stops the test before lines[0] is read from an empty list. Further findings may follow the
  // first and are not looked at.
  ASSERT_FALSE(checked.lines.empty());
  EXPECT_EQ(checked.lines[0],
            // The reason is the platform's ("Fehler 13" on the fake one).
            "koeff.dat: Fehler: kann nicht gelesen werden: Fehler 13; q7r meldet "
            "\"Koeffizientendatei existiert nicht !\" und bricht ab");
  EXPECT_EQ(checked.status, 2);
}

// Three edits give only two findings. A shared channel and a missing blank after a colon each
// bring a warning in the Warnings test, but beside the decimal comma in TEILN_01.dat only one
// warning is counted. All 4 files count as read, the faulty one included.
TEST(CheckerTest, TheSummaryCountsFilesErrorsAndWarnings) {
  Files files = SmallCompetition();
  Line("TEILN_01.dat", 9, "Baupunkt 1: 7 7,5 8")(files);
  Line("TEILN_02.dat", 5, "Kanal: 35")(files);
  Line("TEILN_02.dat", 2, "Verein:MFV")(files);
  const Checked checked = Check(files);
  EXPECT_EQ(checked.summary, "q7r-check: 4 Dateien gelesen, 1 Fehler, 1 Warnung");
  EXPECT_EQ(checked.status, 2);
}

// Opened in binary mode, because the line ends and the single bytes are what is being checked, and
// text mode on Windows would turn CR LF into LF. A file that cannot be opened gives an empty
// string without any report.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

TEST(CheckerTest, TheExampleCompetitionHasNoFinding) {
  Files files;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(Q7R_SOURCE_DIR) + "/examples")) {
    files[entry.path().filename().string()] = ReadFile(entry.path());
  }
  // Keeps the test from passing on a folder that has lost some of its files.
  ASSERT_GE(files.size(), 14U);
  const Checked checked = Check(files);
  EXPECT_EQ(Joined(checked.lines), "");
  EXPECT_EQ(checked.status, 0);
}

// A run of the program on the files: its console text.
std::string RunOn(const Files& files) {
  // A platform of its own for each run: what the run writes stays there and does not reach the
  // files that the caller checks or compares.
  FakePlatform platform;
  platform.files = files;
  RunControl({"g", "3"}, platform);
  return platform.console;
}

TEST(CheckerTest, GeneratedValidCompetitionsHaveNoFindingAndRunThrough) {
  // Tests both directions on valid input: the checker raises no false alarm, and the run accepts
  // what the checker passed. The seed in a failure message is enough to build the same competition
  // again.
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    const Files files = GeneratedCompetition(seed);
    const Checked checked = Check(files);
    // Leaves the test at the first competition with a finding.
    ASSERT_EQ(Joined(checked.lines), "") << "seed " << seed;
    EXPECT_EQ(checked.status, 0);
    const std::string console = RunOn(files);
    // The run says "fehlerhaft" of a participant file it cannot use and "existiert nicht" of
    // koeff.dat, so neither text may appear on the console.
    EXPECT_EQ(console.find("fehlerhaft"), std::string::npos) << "seed " << seed;
    EXPECT_EQ(console.find("existiert nicht"), std::string::npos) << "seed " << seed;
  }
}

// The checker must never pass a file the run finds faulty. Each input of
// the readers' fuzz corpus is put in as each kind of file, the rest of the
// competition being valid.
TEST(CheckerTest, AgreesWithTheRunOnTheFuzzCorpus) {
  const std::filesystem::path corpus = std::string(Q7R_SOURCE_DIR) + "/fuzz/corpus";
  int inputs = 0;
  // The corpus is read two levels deep, and an entry at the top that is not a folder would make
  // the inner iterator throw.
  for (const auto& folder : std::filesystem::directory_iterator(corpus)) {
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      const std::string content = ReadFile(entry.path());
      for (const char* name : {"koeff.dat", "TEILN_01.dat", "TEILN_02.dat", "q7r_info.txt"}) {
        Files files = SmallCompetition();
        files[name] = content;
        // The checker and the run get the same files, each on its own platform. The agreement is
        // tested one way only: findings on files that the run accepts are allowed, since a warning
        // is meant for just such cases.
        const Checked checked = Check(files);
        const std::string console = RunOn(files);
        const bool koeffFails = console.find("existiert nicht") != std::string::npos;
        const std::size_t faulty = console.find("Dateien fehlerhaft");
        const std::string where = entry.path().string() + " as " + name;
        const std::string text = Joined(checked.lines);
        // Asks only that some finding names koeff.dat; what it says is left to the tests above.
        if (koeffFails) {
          EXPECT_NE(text.find("koeff.dat"), std::string::npos) << where;
        }
        if (faulty != std::string::npos) {
          // A participant file name such as "TEILN_01.dat" has 12 characters, and the run prints
          // it directly before the message, so these 12 are cut out. TEILN_01.dat may explain a
          // complaint about TEILN_02.dat, because a key press awaited in one file holds for the
          // rest of the run and can make the next file look faulty.
          const std::string file = console.substr(faulty - 12, 12);
          // The first faulty file of the walk, or one before it, has a Fehler.
          const bool explained =
              text.find(file + ":") != std::string::npos ||
              (file == "TEILN_02.dat" && text.find("TEILN_01.dat:") != std::string::npos);
          EXPECT_TRUE(explained) << where << "\n" << console << "\n" << text;
          // A finding for the file is not enough. It could be a warning, and a run that fails must
          // give status 2.
          EXPECT_EQ(checked.status, 2) << where;
        }
        // Counts each input once for every one of the four names it is tried under.
        ++inputs;
      }
    }
  }
  // Guards against a corpus that is empty or was not found in its folders. At four per input, 26
  // inputs make 104 and are enough, while 25 make just 100 and are not.
  EXPECT_GT(inputs, 100);
}

}  // namespace
}  // namespace q7r
