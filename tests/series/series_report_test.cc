/*
 * Pins the exact output of SeriesText, SeriesCsv and SeriesHtml against one small result filled in
 * by hand. No points or places are calculated here: each test takes a fresh series from
 * SmallSeries, changes a rule or a name where it needs to, and compares the written lines or
 * fragments. Points are held in tenths, so 9295 stands for 929.5. The series holds its texts in
 * code page 437 apart from the competition folders, which are UTF-8; the table is printed in code
 * page 437 and the CSV in UTF-8.
 */
#include "series/series_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/lines.h"

namespace q7r {
namespace {

// Two competitions, per mille, the best one counting: a pilot with a
// dropped result, two who share place 2 after every rule, one who flew
// only once, and a name matched though written otherwise.
Series SmallSeries() {
  Series series;
  SeriesDefinition& d = series.definition;
  // The d is written \x64 because a hex escape takes in every hex digit after it: \x81d would be
  // read as one number. The b and e of the pilot's name are escaped for the same reason.
  d.title = "Pokal S\x81\x64";
  d.rule = PointsRule::kPerMille;
  d.counted = 1;
  d.competitions.resize(2);
  series.competitions = {{"fr\xC3\xBChjahr", "g 3", "Fr\x81hjahrspokal", 3},
                         {"herbst", "f 2", "", 2}};
  series.clock = {2026, 9, 20, 18, 4, 7};
  SeriesTable& t = series.table;
  t.pilots = {
      {"Klaus \x9a\x62\x65lh\x94r",
       "FSC F\x81rn",
       {{true, 10000, false}, {true, 9295, true}},
       10000,
       1,
       false},
      {"Bernhard von Lindenau-Wiese",
       "=MFC",
       {{true, 9000, false}, {false, 0, false}},
       9000,
       2,
       true},
      {"Eva Roth", "", {{true, 8500, true}, {true, 9000, false}}, 9000, 2, true},
  };
  t.ties = {{1, 2, TieStep::kShared}};
  t.matches = {{1, "KLAUS  \x9a\x42\x45LH\x99R", "Klaus \x9a\x62\x65lh\x94r", false}};
  return series;
}

TEST(SeriesTextTest, LaysOutTheTableInFixedColumns) {
  const std::string text = SeriesText(SmallSeries());
  const std::vector<std::string> lines = testing::Lines(text);
  // Every line ends in CR LF, the file in code page 437.
  EXPECT_TRUE(text.ends_with("\r\n"));
  EXPECT_EQ(text.find("\r\n\r\n\r\n"), std::string::npos);
  // Title and subtitle are centred, so the 9 characters of one start two columns right of the 13
  // of the other. The name column cuts the second pilot after 18 characters, while the note on the
  // shared place gives the name whole.
  const std::vector<std::string> expected = {
      "",
      "                                 Pokal S\x81\x64",
      "                               Serienwertung",
      "",
      " Ausgewertet am 20. 9.2026  18: 4: 7 Uhr",
      "",
      " Punkte: Promille der Gesamtpunkte des Siegers, Sieger 1000.0",
      " Es z\x84hlen die besten 1 von 2 Ergebnissen.",
      "",
      // Pl(3) mark(1) blank, name 18, blank, club 12, cells of 9, total 9.
      " Pl  Name               Verein            W1       W2     Summe",
      "---------------------------------------------------------------",
      "  1. Klaus \x9a\x62\x65lh\x94r      FSC F\x81rn      1000.0   (929.5)   1000.0",
      "  2= Bernhard von Linde =MFC           900.0        -     900.0",
      "  2= Eva Roth                         (850.0)   900.0     900.0",
      "",
      " W1 = fr\x81hjahr (g 3, 3 Teilnehmer): Fr\x81hjahrspokal",
      " W2 = herbst (f 2, 2 Teilnehmer)",
      " (Punkte) Streichergebnis, z\x84hlt nicht zur Summe; - nicht teilgenommen",
      "",
      " Gleichstand: Bei gleicher Summe steht vorn, wer das bessere Streichergebnis",
      " hat, dann, wer das beste Einzelergebnis hat. Ist auch das gleich, teilen sich",
      " die Piloten den Platz.",
      " Platz 2 geteilt: Bernhard von Lindenau-Wiese und Eva Roth sind nach allen",
      "   Regeln gleichauf",
  };
  ASSERT_GE(lines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
  }
}

TEST(SeriesTextTest, ColumnsOfEveryRowLineUpWithTheHead) {
  const std::vector<std::string> lines = testing::Lines(SeriesText(SmallSeries()));
  const std::string& head = lines[9];
  // The last character of W1, W2 and Summe sits over each row's last digit.
  const std::size_t w1 = head.find("W1") + 1;
  const std::size_t w2 = head.find("W2") + 1;
  const std::size_t sum = head.find("Summe") + 4;
  for (std::size_t row = 11; row <= 13; ++row) {
    const std::string& line = lines[row];
    SCOPED_TRACE(line);
    for (const std::size_t column : {w1, w2, sum}) {
      ASSERT_LT(column, line.size());
      EXPECT_TRUE(line[column] == '0' || line[column] == '5' || line[column] == '-')
          << "column " << column;
    }
    EXPECT_EQ(line.size(), head.size());
    // The club starts at 3 + 1 + 1 + 18 + 1 = 24: either text stands there at once or, as for Eva
    // Roth, all 12 columns are blank.
    EXPECT_EQ(line.substr(24, 12).find_first_not_of(' '), line[24] == ' ' ? std::string::npos : 0U);
  }
}

TEST(SeriesTextTest, ListsEveryMatchedName) {
  const std::string text = SeriesText(SmallSeries());
  EXPECT_NE(
      text.find("\r\n Zugeordnete Namen:\r\n W2: \"KLAUS  \x9a\x42\x45LH\x99R\" als \"Klaus "
                "\x9a\x62\x65lh\x94r\" (Gro\xE1-/Kleinschreibung oder\r\n   Leerzeichen)\r\n"),
      std::string::npos);
}

TEST(SeriesTextTest, PlaceTablePointsAreWholePoints) {
  Series series = SmallSeries();
  series.definition.rule = PointsRule::kPlaceTable;
  series.definition.placePoints = {20, 17};
  const std::vector<std::string> lines = testing::Lines(SeriesText(series));
  EXPECT_EQ(lines[6], " Punkte nach Platz: 20, 17, dahinter 0");
  // The cells, from column 36 on, still hold the fixture's tenths: 9295 prints as 929, the tenth
  // cut off and not rounded.
  EXPECT_EQ(lines[11].substr(36), "    1000     (929)     1000");
}

TEST(SeriesCsvTest, RowsAsTheResultsCsvWithTheFormulaGuard) {
  const std::string csv = SeriesCsv(SmallSeries(), CsvStyle::kSpreadsheet);
  const std::vector<std::string> lines = testing::Lines(csv.substr(3));
  EXPECT_TRUE(csv.starts_with("\xEF\xBB\xBF"));
  ASSERT_EQ(lines.size(), 4U);
  EXPECT_EQ(lines[0],
            "Platz;geteilt;Name;Verein;W1 fr\xC3\xBChjahr;W1 fr\xC3\xBChjahr gestrichen;W2 "
            "herbst;W2 herbst gestrichen;Summe");
  EXPECT_EQ(lines[1],
            "1;;Klaus \xC3\x9c\x62\x65lh\xC3\xB6r;FSC F\xC3\xBCrn;1000,0;;929,5;ja;1000,0");
  // A competition not flown leaves both its fields empty, and the club that begins with = gets an
  // apostrophe in front.
  EXPECT_EQ(lines[2], "2;ja;Bernhard von Lindenau-Wiese;'=MFC;900,0;;;;900,0");
  // Equal offsets mean equal byte lengths up to there: the styles swap separator and decimal sign
  // one for one.
  EXPECT_EQ(SeriesCsv(SmallSeries(), CsvStyle::kRfc4180).find("929.5,ja"), csv.find("929,5;ja"));
}

TEST(SeriesHtmlTest, EscapesTextsAndMarksDroppedResults) {
  Series series = SmallSeries();
  series.table.pilots[2].name = "<Eva> & 'Bo'";
  series.definition.title = "A \"B\"";
  const std::string html = SeriesHtml(series);
  // The raw name must be gone altogether, not merely appear escaped as well.
  EXPECT_EQ(html.find("<Eva>"), std::string::npos);
  EXPECT_NE(html.find("<th scope=\"row\">&lt;Eva&gt; &amp; &#39;Bo&#39;</th>"), std::string::npos);
  EXPECT_NE(html.find("<h1>A &quot;B&quot;</h1>"), std::string::npos);
  EXPECT_NE(html.find("<td class=\"p gestrichen\">(929.5)</td>"), std::string::npos);
  EXPECT_NE(html.find("<td>2=</td>"), std::string::npos);
  EXPECT_NE(html.find("sind nach allen Regeln gleichauf"), std::string::npos);
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("<link"), std::string::npos);
}

}  // namespace
}  // namespace q7r
