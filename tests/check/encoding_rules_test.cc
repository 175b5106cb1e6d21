// The checker's findings on how a file's characters and line ends are
// written, each with its exact line, and what --fix is said to do.
#include "check/encoding_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/checker.h"
#include "support/competition_text.h"
#include "support/fake_platform.h"

namespace q7r {
namespace {

using q7r::testing::CrLfLines;
using q7r::testing::ExampleParticipantLines;
using q7r::testing::Files;
using q7r::testing::SmallCompetition;

// Runs the checker over an in-memory competition and compares its findings, as formatted text,
// with whole expected lists, so an extra, missing or reordered finding fails a test. Each table
// case starts from the small competition, swaps in one file with a certain encoding or line-end
// fault, and goes through a fresh fake platform. The helpers build those files as raw bytes. The
// last test skips the platform and asks for the note on single texts, where the encoding is passed
// in instead of detected.
std::vector<std::string> Findings(const Files& files) {
  FakePlatform platform;
  platform.files = files;
  const CheckReport report = CheckCompetition(platform);
  std::vector<std::string> lines;
  // Findings stay in the order of the report; the expected lists rely on it.
  for (const Finding& finding : report.findings) lines.push_back(FormatFinding(finding));
  return lines;
}

// A participant file with its first lines replaced (line 1 is lines[0]).
std::string Participant(const std::vector<std::string>& first) {
  std::vector<std::string> lines = ExampleParticipantLines("Pilot Eins", 1, 35);
  for (std::size_t i = 0; i < first.size(); ++i) lines[i] = first[i];
  // CR LF line ends keep a case about characters from also raising a finding about line ends.
  return CrLfLines(lines);
}

// Widens each byte to a 16-bit unit, low byte first: "N" becomes 4E 00. This holds for ASCII only;
// a code page 437 byte such as 0x81 would turn into U+0081, not into ü.
std::string Utf16Le(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (const char ch : ascii) {
    out += ch;
    // Appended as a char, because the string literal "\0" would count as empty and add nothing.
    out += '\0';
  }
  return out;
}

TEST(EncodingRulesTest, Findings) {
  // The ending shared by the cases that --fix can convert, written out here so that a changed
  // wording fails the test. Cases it cannot convert spell out their own reason.
  const std::string kFixes = " (q7r-check --fix wandelt die Datei um)";
  const struct Case {
    const char* what;
    std::string file;
    // Content with zero bytes needs an explicit length: the big-endian case begins with one and
    // would otherwise be an empty string. Its 7 characters make 14 bytes. A literal is split after
    // a hex escape when the next letter is a hex digit, as in \xDC before "bersee", or the escape
    // would swallow that letter.
    std::string content;
    // The complete list in report order, which is not column order: the no-break space case
    // expects the warning at column 40 before the error at column 39.
    std::vector<std::string> findings;
  } cases[] = {
      {"UTF-16 from Notepad",
       "TEILN_02.dat",
       Utf16Le("Name: Pilot Zwei\r\nVerein: X\r\n"),
       {"TEILN_02.dat: Fehler: die Datei ist in UTF-16 LE gespeichert (im Editor \"Unicode\"): "
        "jedes Zeichen hat zwei Bytes, oft eines davon 0, und q7r liest nichts davon richtig" +
        kFixes + "; weitere Meldungen zu dieser Datei entfallen"}},
      {"UTF-16 big-endian without a byte order mark",
       "q7r_info.txt",
       std::string("\0T\0i\0t\0e\0l\0\r\0\n", 14),
       {"q7r_info.txt: Fehler: die Datei ist in UTF-16 BE gespeichert (im Editor \"Unicode\"): "
        "jedes Zeichen hat zwei Bytes, oft eines davon 0, und q7r liest nichts davon richtig" +
        kFixes + "; weitere Meldungen zu dieser Datei entfallen"}},
      {"Windows-1252 in a name",
       "TEILN_01.dat",
       Participant({"Name: J\xFCrgen M\xFCller", "Verein: MFV Musterstadt", "Start-Nr: 1",
                    "Modell: Hochdecker A", "Kanal: 35", "Ger\xE4usch: 82"}),
       {"TEILN_01.dat:1:6: Warnung: Name enthält Zeichen in Windows-1252 (ANSI) (\" J\xE2\x81\xBF"
        "rgen M\xE2\x81\xBFller\"): \"\xE2\x81\xBF\" steht dort für \"\xC3\xBC\"; die Berichte "
        "zeigen sie falsch" +
        kFixes}},
      {"Windows-1252 beside code page 437 umlauts",
       "TEILN_01.dat",
       Participant({"Name: Pilot Eins", std::string("Verein: \xDC") + "bersee"}),
       {"TEILN_01.dat:2:8: Warnung: Verein enthält Zeichen in Windows-1252 (ANSI) (\" "
        "\xE2\x96\x84"
        "bersee\"): \"\xE2\x96\x84\" steht dort für \"\xC3\x9C\"; die Berichte "
        "zeigen sie falsch (die Datei hat auch Umlaute in Codepage 437: q7r-check --fix wandelt "
        "diese Zeichen nicht um, bitte von Hand korrigieren)"}},
      {"Windows-1252 in labels: once per table",
       "TEILN_01.dat",
       Participant({"Name: Pilot Eins", "Verein: MFV Musterstadt", "Start-Nr: 1",
                    "Modell: Hochdecker A", "Kanal: 35", "Ger\xE4usch: 82",
                    "1. Baubewertung          Punktrichter 1    2    3",
                    "-------------------------------------------------",
                    std::string("Baupunkt R\xFC") + "cken:                      7    7.5  8",
                    std::string("Baupunkt Fl\xFC") + "gel:                      7    7.5  8"}),
       {"TEILN_01.dat:9:1: Warnung: die Bezeichnung enthält Zeichen in Windows-1252 (ANSI) "
        "(\"Baupunkt R\xE2\x81\xBF"
        "cken\"): \"\xE2\x81\xBF\" steht dort für \"\xC3\xBC\"; die "
        "Berichte zeigen sie falsch" +
        kFixes}},
      {"a no-break space in a mark",
       "TEILN_01.dat",
       Participant({"Name: Pilot Eins", "Verein: MFV Musterstadt", "Start-Nr: 1",
                    "Modell: Hochdecker A", "Kanal: 35", "Ger\x84usch: 82",
                    "1. Baubewertung          Punktrichter 1    2    3",
                    "-------------------------------------------------",
                    "Baupunkt 1:                           7\xFF    7.5  8"}),
       {"TEILN_01.dat:9:40: Warnung: ein geschütztes Leerzeichen (aus einer E-Mail oder "
        "Textverarbeitung): es sieht aus wie ein Leerzeichen, q7r nimmt es aber als ein Zeichen "
        "des Textes, und eine Zahl mit ihm ist keine Zahl (q7r-check --fix macht daraus ein "
        "Leerzeichen)",
        "TEILN_01.dat:9:39: Fehler: Wertung von Punktrichter 1 (Baubewertung, Zeile 1, Baupunkt "
        "1) ist keine Zahl: \"7<geschütztes Leerzeichen>\"; q7r meldet \"Dateien fehlerhaft\""}},
      {"a file only partly in UTF-8",
       "TEILN_01.dat",
       Participant({"Name: Peter M\xC3\xBCller"}),
       {"TEILN_01.dat:1:6: Warnung: Name enthält UTF-8-Zeichen (\" Peter M\xC3\xBCller\"); die "
        "Berichte zeigen sie falsch (die Datei ist nur zum Teil UTF-8: q7r-check --fix wandelt "
        "sie nicht um, bitte von Hand korrigieren)"}},
      {"umlauts an editor replaced by U+FFFD",
       "q7r_info.txt",
       "Vereinsmeisterschaft M\xEF\xBF\xBDnchen\r\nOrt\r\nDatum \r\n",
       {"q7r_info.txt:1:1: Warnung: Titelzeile 1 enthält das Ersatzzeichen \"\xEF\xBF\xBD\" "
        "(\"Vereinsmeisterschaft M\xEF\xBF\xBDnchen\"): ein Editor konnte hier ein Zeichen (meist "
        "einen Umlaut) nicht lesen und hat es ersetzt, das Zeichen ist verloren; bitte von Hand "
        "korrigieren"}},
      {"LF line ends where --fix cannot convert a character",
       "q7r_info.txt",
       "Preis: 5 \xE2\x82\xAC\nOrt\nDatum \n",
       {"q7r_info.txt: Fehler: die Zeilen enden nur mit LF, nicht mit CR LF: q7r liest sie als "
        "eine einzige Zeile; die zweite Titelzeile und die Datumsbezeichnung bleiben leer (q7r-"
        "check --fix wandelt sie nicht um: das Zeichen in Zeile 1, Spalte 10 gibt es in Codepage "
        "437 nicht); weitere Meldungen zu dieser Datei entfallen"}},
      {"a lone LF as the file's first byte",
       "TEILN_02.dat",
       "\n" + CrLfLines(ExampleParticipantLines("Pilot Zwei", 2, 40)),
       {"TEILN_02.dat:1:1: Fehler: diese Zeile endet nur mit LF, nicht mit CR LF: q7r sieht hier "
        "kein Zeilenende und liest die nächste Zeile als Teil dieser" +
        kFixes + "; weitere Meldungen zu dieser Datei entfallen"}},
  };
  for (const Case& test : cases) {
    // A new copy for each case, so no replaced file carries over into the next one.
    Files files = SmallCompetition();
    files[test.file] = test.content;
    // The other files must give no findings either, as the whole list is compared.
    EXPECT_EQ(Findings(files), test.findings) << test.what;
  }
}

// With a backup beside the file, the finding ends by naming it instead of asking for a correction
// by hand.
TEST(EncodingRulesTest, TheReplacementCharacterPointsToTheBackup) {
  Files files = SmallCompetition();
  files["q7r_info.txt"] = "M\xEF\xBF\xBDnchen\r\nOrt\r\nDatum \r\n";
  // 0x81 is ü in code page 437, the letter lost in the file above. The backup adds no finding of
  // its own.
  files["q7r_info.txt.bak"] = "M\x81nchen\r\nOrt\r\nDatum \r\n";
  EXPECT_EQ(Findings(files),
            std::vector<std::string>{
                "q7r_info.txt:1:1: Warnung: Titelzeile 1 enthält das Ersatzzeichen "
                "\"\xEF\xBF\xBD\" (\"M\xEF\xBF\xBDnchen\"): ein Editor konnte hier ein Zeichen "
                "(meist einen Umlaut) nicht lesen und hat es ersetzt, das Zeichen ist verloren; "
                "q7r_info.txt.bak enthält es vielleicht noch"});
}

// Each text is looked at: labels of both tables (once each), titles, and
// no warning for real code page 437 text.
TEST(EncodingRulesTest, CharactersNoteOnTexts) {
  // Plain ASCII has nothing that --fix could not convert, so this gives the ordinary hint.
  const std::string fix = FixHint("x");
  EXPECT_EQ(fix, " (q7r-check --fix wandelt die Datei um)");
  EXPECT_FALSE(CharactersNote("Name", " Peter M\x81ller", TextEncoding::kCp437, "", fix));
  // E4 is ä in Windows-1252 but a sigma in code page 437, so under the latter it is a proper sign.
  EXPECT_FALSE(CharactersNote("Name", " Summe \xE4 5", TextEncoding::kCp437, "", fix));
  // FC followed by "l" is not a UTF-8 sequence, so there is no UTF-8 character to report.
  EXPECT_FALSE(CharactersNote("Name", " M\xFCller", TextEncoding::kUtf8, "", fix));
  // The same bytes as above now give a note: the encoding passed in decides, not the text alone.
  EXPECT_TRUE(CharactersNote("Name", " M\xFCller", TextEncoding::kWindows1252, "", fix));
  EXPECT_TRUE(CharactersNote("Name", " M\xC3\xBCller", TextEncoding::kUtf8, "", fix));
}

}  // namespace
}  // namespace q7r
