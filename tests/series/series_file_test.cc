/*
 * Feeds small series files to the reader as strings and compares the definition and findings it
 * returns with exact values. Input is UTF-8, while titles and names come out in code page 437, so
 * expected bytes differ from input bytes. The fault cases append one line to a three-line file
 * that has no findings of its own and expect exactly one finding, with its position, severity and
 * German text. Further tests cover point tables, absent keywords and, without reading a file, the
 * folding that decides whether two names are the same.
 */
#include "series/series_file.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace q7r {
namespace {

// One file combines the tolerated variations: a byte order mark, CRLF line ends, a comment, a
// blank line, keywords in other letter case, an indented line and repeated blanks. The e after the
// sharp s is written \x65 because a hex escape would otherwise take in the letter e as another
// digit.
TEST(SeriesFileTest, ReadsEveryKeywordWithUmlautsAsCodePage437) {
  const SeriesFileReading reading = ReadSeriesFile(
      "\xEF\xBB\xBF# Pokal der Saison\r\n"
      "Titel:  Gro\xC3\x9f\x65r Preis 2026 \r\n"
      "\r\n"
      "Wettbewerb: Fr\xC3\xBChjahr am See g 3\r\n"
      "  WETTBEWERB : herbst F 2\r\n"
      "Punkte: Platz 20 17  15\r\n"
      "es zaehlen: 1\r\n"
      "Schreibweise: J\xC3\xB6rg Gross = J\xC3\xB6rg Gro\xC3\x9f\r\n");
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(reading.findings.empty()) << FormatFinding(reading.findings.front());
  const SeriesDefinition& d = reading.definition;
  EXPECT_EQ(d.title, "Gro\xE1\x65r Preis 2026");
  ASSERT_EQ(d.competitions.size(), 2U);
  // The folder keeps its UTF-8 bytes, unlike the title and the spellings, and may contain blanks:
  // the last two words of the line are the mode and the round count, and what stands before them
  // is the folder.
  EXPECT_EQ(d.competitions[0].folder, "Fr\xC3\xBChjahr am See");
  EXPECT_TRUE(d.competitions[0].settings.judgeBuild);
  EXPECT_TRUE(d.competitions[0].settings.judgeFlight);
  EXPECT_EQ(d.competitions[0].settings.roundCount, 3);
  EXPECT_EQ(d.competitions[1].folder, "herbst");
  EXPECT_FALSE(d.competitions[1].settings.judgeBuild);
  EXPECT_EQ(d.competitions[1].settings.roundCount, 2);
  EXPECT_EQ(d.competitions[1].line, 5);
  EXPECT_EQ(d.rule, PointsRule::kPlaceTable);
  EXPECT_EQ(d.placePoints, (std::vector<int>{20, 17, 15}));
  EXPECT_EQ(d.CountedResults(), 1);
  ASSERT_EQ(d.spellings.size(), 1U);
  EXPECT_EQ(d.spellings[0].from, "J\x94rg Gross");
  EXPECT_EQ(d.spellings[0].to, "J\x94rg Gro\xE1");
}

// Without a count, the number of competitions is used, here 2. The last line has no line end and
// must still be read.
TEST(SeriesFileTest, AllResultsCountWhenNoCountIsGiven) {
  const SeriesFileReading reading =
      ReadSeriesFile("Titel: T\nWettbewerb: a g 3\nWettbewerb: b g 3\nPunkte: Promille");
  EXPECT_FALSE(reading.HasError());
  EXPECT_EQ(reading.definition.rule, PointsRule::kPerMille);
  EXPECT_EQ(reading.definition.CountedResults(), 2);
}

// Each case: one line added to a file that is right without it, and the
// finding it gives.
struct FaultCase {
  std::string line;
  int column;
  Severity severity;
  std::string text;
};

// GoogleTest finds this overload through the namespace of FaultCase and uses it to print a
// parameter, so a failing case shows its input line.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.line; }

class SeriesFileFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(SeriesFileFaultTest, NamesTheLineAndColumn) {
  const FaultCase& c = GetParam();
  const SeriesFileReading reading =
      ReadSeriesFile("Titel: T\nWettbewerb: a g 3\nPunkte: Promille\n" + c.line + "\n");
  // Exactly one finding also means that a faulty line sets off no follow-up findings. The check
  // must stop the test on failure because the first finding is read next.
  ASSERT_EQ(reading.findings.size(), 1U) << ::testing::PrintToString(c.line);
  const Finding& f = reading.findings[0];
  EXPECT_EQ(f.file, "serienwertung.txt");
  EXPECT_EQ(f.line, 4);
  EXPECT_EQ(f.column, c.column);
  EXPECT_EQ(f.severity, c.severity);
  EXPECT_EQ(f.text, c.text);
  // A warning alone must not make the file count as wrong.
  EXPECT_EQ(reading.HasError(), c.severity == Severity::kError);
}

// Columns start at 1 and count characters, not bytes: in the line with the euro sign, the two-byte
// ö before it counts once, which gives column 20 where bytes would give 21. A finding about a
// value points at that value, as with x in "Wettbewerb: b x 3" at column 15, while an unknown or
// repeated keyword is reported at column 1.
INSTANTIATE_TEST_SUITE_P(
    Lines, SeriesFileFaultTest,
    ::testing::Values(
        FaultCase{"Wettbewerb a g 3", 1, Severity::kError,
                  "Zeile ohne Doppelpunkt; erwartet ist Titel:, Wettbewerb:, Punkte:, Es "
                  "zählen: oder Schreibweise:"},
        FaultCase{"Ordner: b g 3", 1, Severity::kError,
                  "unbekanntes Stichwort \"Ordner\"; erwartet ist Titel, Wettbewerb, Punkte, "
                  "Es zählen oder Schreibweise"},
        FaultCase{"Wettbewerb: b x 3", 15, Severity::kError,
                  "Wettbewerb: die Wertung ist b, f oder g wie bei q7r, nicht \"x\""},
        FaultCase{"Wettbewerb: b g 4", 17, Severity::kError,
                  "Wettbewerb: die Anzahl Flugdurchgänge ist 0 bis 3 wie bei q7r, nicht \"4\""},
        FaultCase{"Wettbewerb: g 3", 13, Severity::kError,
                  "Wettbewerb: erwartet ist ORDNER WERTUNG DURCHGÄNGE, zum Beispiel "
                  "\"Wettbewerb: pokal g 3\""},
        FaultCase{"Wettbewerb: a f 2", 13, Severity::kError,
                  "Wettbewerb: der Ordner a steht schon in Zeile 2"},
        FaultCase{"Titel: Noch einer", 1, Severity::kError,
                  "Titel: steht zum zweiten Mal in der Datei"},
        FaultCase{"Es zählen: 2", 12, Severity::kError,
                  "Es zählen: 2 Ergebnisse, aber die Serie hat nur 1 Wettbewerbe"},
        FaultCase{"Es zählen: zwei", 12, Severity::kError,
                  "Es zählen: \"zwei\" ist keine ganze Zahl von 0 bis 9999"},
        FaultCase{"Es zählen: 0", 12, Severity::kError,
                  "Es zählen: mindestens ein Ergebnis muss zählen"},
        FaultCase{"Schreibweise: Jörg Gross", 15, Severity::kError,
                  "Schreibweise: erwartet ist \"Alte Schreibweise = Name\""},
        FaultCase{"Schreibweise: = Jörg", 15, Severity::kError,
                  "Schreibweise: vor und nach \"=\" steht je ein Name"},
        FaultCase{"Schreibweise: Jörg € Gross = Jörg", 20, Severity::kError,
                  "das Zeichen \"€\" gibt es in den Wettbewerbsdateien nicht (Codepage 437)"},
        FaultCase{"Schreibweise: JÖRG  gross = Jörg Gross", 15, Severity::kWarning,
                  "Schreibweise: beide Namen sind gleich, bis auf Groß- und Kleinschreibung "
                  "und Leerzeichen; solche Namen ordnet die Serie ohnehin zu"},
        FaultCase{"Titel\xE4: x", 6, Severity::kError,
                  "Zeichen, das kein UTF-8 ist; die Datei muss in UTF-8 gespeichert sein"}));

TEST(SeriesFileTest, PointsTablesAreCheckedNumberByNumber) {
  // The lambda returns the findings by value, so they outlive the temporary reading they come
  // from.
  const auto findings = [](const std::string& points) {
    return ReadSeriesFile("Titel: T\nWettbewerb: a g 3\n" + points + "\n").findings;
  };
  ASSERT_EQ(findings("Punkte: Platz 20 x 15").size(), 1U);
  // "Punkte: " takes 8 columns, "Platz " 6 and "20 " 3, so x stands at 18.
  EXPECT_EQ(findings("Punkte: Platz 20 x 15")[0].column, 18);
  EXPECT_EQ(findings("Punkte: Platz 20 x 15")[0].text,
            "Punkte: \"x\" ist keine ganze Zahl von 0 bis 9999");
  // Points that rise from one place to the next, here 10 to 12, are only a warning.
  EXPECT_EQ(findings("Punkte: Platz 10 12")[0].severity, Severity::kWarning);
  EXPECT_EQ(findings("Punkte: Platz 10 12")[0].text,
            "Punkte: Platz 2 bekommt mehr Punkte als der Platz davor");
  EXPECT_EQ(findings("Punkte: Platz")[0].text, "Punkte: nach \"Platz\" fehlen die Punkte je Platz");
  EXPECT_EQ(findings("Punkte: Promille 3").size(), 1U);
}

TEST(SeriesFileTest, AFileWithoutItsKeywordsSaysWhatIsMissing) {
  const SeriesFileReading reading = ReadSeriesFile("# leer\n");
  ASSERT_EQ(reading.findings.size(), 3U);
  for (const Finding& f : reading.findings) {
    EXPECT_EQ(f.line, 0);
    EXPECT_EQ(f.severity, Severity::kError);
  }
  EXPECT_EQ(FormatFinding(reading.findings[1]),
            "serienwertung.txt: Fehler: Wettbewerb: kein Wettbewerb genannt, zum Beispiel "
            "\"Wettbewerb: pokal g 3\"");
}

// Folding ignores letter case, outer blanks and the length of a run of blanks or tabs, but not
// whether there is a blank at all: "Anna Berg" and "AnnaBerg" stay different. Umlauts are not
// reduced to their base letters, so \x94 (ö) does not match o. The third case pairs the capitals Ä
// Ö Ü Ç É Å Æ Ñ with their small letters, whose codes lie at no fixed distance, as \x8E and \x84
// or \x99 and \x94 show.
TEST(FoldedNameTest, FoldsLetterCaseAndBlanksOfCodePage437Names) {
  struct Case {
    std::string a, b;
    bool same;
  };
  const Case cases[] = {
      {"J\x94rg", "Jorg", false},
      {"J\x94rg Gro\xE1", "  J\x99RG\t  GRO\xE1 ", true},
      {"\x8E\x99\x9A \x80\x90\x8F\x92\xA5", "\x84\x94\x81 \x87\x82\x86\x91\xA4", true},
      {"Anna Berg", "Anna  Bergmann", false},
      {"Anna Berg", "AnnaBerg", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FoldedName(c.a) == FoldedName(c.b), c.same) << c.a << " / " << c.b;
  }
}

}  // namespace
}  // namespace q7r
