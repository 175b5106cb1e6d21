#include "export/results_html.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "export/export_fixture.h"
#include "export/export_text.h"
#include "export/tag_parser.h"
#include "reports/results_list.h"
#include "reports/score_field.h"
#include "support/fake_platform.h"

namespace q7r {
namespace {

using testing::CellTexts;
using testing::Element;
using testing::TagParser;

std::string Number(Score value, int decimals) {
  std::string text = ScoreField(value, 0, decimals);
  if (text[0] == ' ') text.erase(0, 1);
  return text;
}

class ResultsHtmlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    html = ResultsHtml(*fixture.data, *fixture.marks);
    page = TagParser(html).Parse();
  }
  const Element* Section(const std::string& id) const {
    for (const Element* section : page->All("section")) {
      if (section->Attribute("id") == id) return section;
    }
    return nullptr;
  }

  ExportFixture fixture;
  std::string html;
  std::unique_ptr<Element> page;
};

TEST_F(ResultsHtmlTest, PageAndResultsTable) {
  const std::vector<const Element*> htmls = page->All("html");
  ASSERT_EQ(htmls.size(), 1U);
  EXPECT_EQ(htmls[0]->Attribute("lang"), "de");
  EXPECT_NE(html.find("<meta charset=\"utf-8\" />"), std::string::npos);
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(page->All("title")[0]->AllText(), "Gro\xC3\x9F\x65r Preis & <Pokal>");
  EXPECT_EQ(page->All("time")[0]->Attribute("datetime"), "2025-06-14T09:05:03");
  EXPECT_EQ(page->All("time")[0]->AllText(), "14.6.2025 09:05:03 Uhr");

  const std::vector<const Element*> tables = page->All("table");
  ASSERT_EQ(tables.size(), 1U + 2U * 3U);  // the results, then two tables per sheet
  const Element& results = *tables[0];
  EXPECT_EQ(results.All("caption")[0]->AllText(),
            "Ergebnisliste: Gesamtwertung nach 3 Flugdurchg\xC3\xA4ngen");
  for (const Element* head : results.All("th")) EXPECT_NE(head->Attribute("scope"), "");
  const std::vector<const Element*> rows = results.All("tbody")[0]->All("tr");
  ASSERT_EQ(rows.size(), 3U);
  const int order[] = {3, 1, 2};
  for (std::size_t row = 0; row < 3; ++row) {
    const int q = order[row];
    const ParticipantEntry& entry = fixture.data->participants[q];
    const std::vector<std::string> cells = CellTexts(*rows[row]);
    ASSERT_EQ(cells.size(), 8U);
    EXPECT_EQ(cells[0], std::to_string(row + 1));
    EXPECT_EQ(cells[1], std::to_string(entry.startNumber));
    // Pilot 1's build score was factored: its cell has the note's sign.
    EXPECT_EQ(cells[5], Number(entry.buildScoreUnscaled, 1) + (q == 1 ? "*" : ""));
    EXPECT_EQ(cells[6], Number(entry.flightScore, 1));
    EXPECT_EQ(cells[7], Number(entry.totalScore, 1));
    EXPECT_EQ(rows[row]->All("a")[0]->Attribute("href"), "#teiln-0" + std::to_string(q));
  }
  EXPECT_EQ(CellTexts(*rows[1])[2], "J\xC3\xB6rg \"Joe\" Gro\xC3\x9F");
  EXPECT_EQ(CellTexts(*rows[2])[2], "<Anna> & 'Bo'");
  EXPECT_EQ(CellTexts(*rows[2])[3], "\xC3\x84\xC3\x96\xC3\x9C");
  EXPECT_EQ(CellTexts(*rows[0])[7], "1.32922799578491587E+0036");
}

TEST_F(ResultsHtmlTest, ScoreSheets) {
  const Element* first = Section("teiln-01");
  ASSERT_NE(first, nullptr);
  const std::vector<const Element*> tables = first->All("table");
  ASSERT_EQ(tables.size(), 2U);
  const std::vector<const Element*> buildRows = tables[0]->All("tbody")[0]->All("tr");
  ASSERT_EQ(buildRows.size(), 8U);
  EXPECT_EQ(CellTexts(*buildRows[0]),
            (std::vector<std::string>{"Baupunkt \xC3\xA4 1", "1", "0.0", "7.5", "0.0", "7.5"}));
  // 0 × (-1 + 7.5 + 0) is a plain 0; the sheet shows it as 0.0 too. The
  // item points are the product worked out for the line, never stored.
  EXPECT_EQ(CellTexts(*buildRows[7]),
            (std::vector<std::string>{"Baupunkt \xC3\xA4 8", "0", "-1.0", "7.5", "0.0", "0.0"}));
  // The factor row, where the factor changed the build score.
  const std::vector<const Element*> sums = tables[0]->All("tfoot")[0]->All("tr");
  ASSERT_EQ(sums.size(), 2U);
  EXPECT_EQ(CellTexts(*sums[0]), (std::vector<std::string>{"Summe", "789.5"}));
  EXPECT_EQ(CellTexts(*sums[1])[0].find("Summe \xC3\x97 1.500"), 0U);
  EXPECT_EQ(CellTexts(*sums[1])[1], "1184.3");

  const std::vector<const Element*> flightRows = tables[1]->All("tbody")[0]->All("tr");
  ASSERT_EQ(flightRows.size(), 13U);
  EXPECT_EQ(CellTexts(*flightRows[12]),
            (std::vector<std::string>{"Figur 13", "1", "0.0", "0.0", "0.0", "0.0", "0.0", "6.3",
                                      "0.0", "0.0", "0.0"}));
  EXPECT_EQ(CellTexts(*tables[1]->All("tfoot")[0]->All("tr")[0]),
            (std::vector<std::string>{"Summe", "-6.5", "200.0", "0.0"}));
  std::vector<std::string> scores;
  for (const Element* p : first->All("p")) scores.push_back(p->AllText());
  ASSERT_EQ(scores.size(), 3U);
  EXPECT_EQ(scores[1], "Flugwertung aus 3 Durchg\xC3\xA4ngen \xC3\x97 0.5000: 48.4");
  EXPECT_EQ(scores[2], "Gesamtpunktzahl aus Bau- und Flugbewertung: 1232.6");

  // Judge 3 gave build marks: one sum, no factor row.
  const Element* second = Section("teiln-02");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->All("tfoot")[0]->All("tr").size(), 1U);
  EXPECT_EQ(second->All("h2")[0]->AllText(), "<Anna> & 'Bo'");
}

TEST_F(ResultsHtmlTest, NegativeZeroPointsAndOneRound) {
  // A 0 coefficient on marks that sum to a negative value: the sheet's
  // points are -0.0, and so are the page's.
  (*fixture.marks)[1].marks.buildMarks[2][8] = S(0);
  fixture.data->settings = {false, true, 1};
  page = TagParser(ResultsHtml(*fixture.data, *fixture.marks)).Parse();
  const Element* first = Section("teiln-01");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(CellTexts(*first->All("tbody")[0]->All("tr")[7])[5], "-0.0");
  EXPECT_EQ(first->All("p")[1]->AllText(), "Flugwertung aus einem Durchgang \xC3\x97 0.5000: 48.4");
  EXPECT_EQ(page->All("caption")[0]->AllText(),
            "Ergebnisliste: Nur Flugbewertung nach 1 Flugdurchgang");
}

// The factor note: under the table where the factor changed a pilot's
// build score, with the factor as koeff.dat gives it, and a sign at
// exactly that pilot's build score; nowhere else.
TEST_F(ResultsHtmlTest, FactorNoteExactlyWhereTheFactorChangedTheBuildScore) {
  const auto marked = [](const Element& shown) {
    std::vector<std::string> starts;
    for (const Element* row : shown.All("table")[0]->All("tbody")[0]->All("tr")) {
      const std::vector<const Element*> signs = row->All("sup");
      if (!signs.empty()) {
        EXPECT_EQ(signs[0]->AllText(), "*");
        EXPECT_EQ(signs[0]->All("a")[0]->Attribute("href"), "#faktor");
        starts.push_back(CellTexts(*row)[1]);
      }
    }
    return starts;
  };
  const auto note = [](const Element& shown) -> std::string {
    for (const Element* p : shown.All("p")) {
      if (p->Attribute("id") == "faktor") return p->AllText();
    }
    return "";
  };
  // Pilot 1 (start number 7) has the factor; pilot 3 has no judge 3 build
  // marks either, but a build score of 0, which the factor leaves as it is.
  EXPECT_EQ(marked(*page), std::vector<std::string>{"7"});
  EXPECT_NE(note(*page).find("Baubewertung \xC3\x97 1.5 (Faktor aus koeff.dat)"), std::string::npos)
      << note(*page);
  EXPECT_EQ(note(*page).find('*'), 0U);

  struct Case {
    const char* factor;
    const char* shown;
  };
  for (const Case& c :
       {Case{"1.25", "1.25"}, Case{"2", "2"}, Case{"1.3", "1.3"}, Case{"1.0625", "1.0625"}}) {
    fixture.data->coefficients.buildFactor = S(c.factor);
    const std::unique_ptr<Element> other =
        TagParser(ResultsHtml(*fixture.data, *fixture.marks)).Parse();
    EXPECT_NE(note(*other).find(std::string("\xC3\x97 ") + c.shown + " (Faktor"), std::string::npos)
        << c.factor << ": " << note(*other);
  }

  fixture.data->participants[1].buildScore = fixture.data->participants[1].buildScoreUnscaled;
  const std::unique_ptr<Element> none =
      TagParser(ResultsHtml(*fixture.data, *fixture.marks)).Parse();
  EXPECT_TRUE(marked(*none).empty());
  EXPECT_EQ(note(*none), "");
}

TEST(ResultsHtmlEmptyTest, NoParticipant) {
  CompetitionData data;
  MarksTable marks;
  const std::unique_ptr<Element> page = TagParser(ResultsHtml(data, marks)).Parse();
  EXPECT_EQ(page->All("table").size(), 1U);
  EXPECT_EQ(page->All("section").size(), 1U);
  EXPECT_EQ(page->All("h1")[0]->AllText(), "Ergebnis");
  EXPECT_EQ(page->All("caption")[0]->AllText(), "Ergebnisliste");
  const std::vector<const Element*> rows = page->All("tbody")[0]->All("tr");
  ASSERT_EQ(rows.size(), 1U);
  // The one row spans exactly the table's columns.
  const std::size_t columns = page->All("thead")[0]->All("th").size();
  EXPECT_EQ(columns, 8U);
  ASSERT_EQ(rows[0]->children.size(), 1U);
  EXPECT_EQ(rows[0]->children[0]->Attribute("colspan"), std::to_string(columns));
  EXPECT_EQ(rows[0]->AllText(), "Kein Teilnehmer ausgewertet.");
}

// The caption names the judging in the words of the results list's mode
// line, for every mode and round count, 0 included.
TEST(ResultsHtmlModeTest, CaptionAsTheResultsListsModeLine) {
  struct Mode {
    bool judgeBuild, judgeFlight;
  };
  for (const Mode mode :
       {Mode{true, true}, Mode{true, false}, Mode{false, true}, Mode{false, false}}) {
    for (const std::int16_t rounds :
         {std::int16_t{0}, std::int16_t{1}, std::int16_t{2}, std::int16_t{3}}) {
      SCOPED_TRACE(::testing::Message() << mode.judgeBuild << mode.judgeFlight << rounds);
      CompetitionData data;
      data.settings = {mode.judgeBuild, mode.judgeFlight, rounds};
      FakePlatform platform;
      IoStatus status;
      OutputTextFile file(platform, status);
      WriteResultsList(file, data, 0);
      // The list's seventh line, without its blank in front and its " !".
      const std::string list = platform.files.at("Ergebnis.txt");
      std::size_t at = 0;
      for (int line = 1; line < 7; ++line) at = list.find("\r\n", at) + 2;
      std::string modeLine = ExportText(list.substr(at, list.find("\r\n", at) - at));
      if (modeLine.size() >= 2 && modeLine.compare(modeLine.size() - 2, 2, " !") == 0) {
        modeLine.erase(modeLine.size() - 2);
      }
      EXPECT_EQ(mode.judgeBuild || mode.judgeFlight, !modeLine.empty());
      MarksTable marks;
      const std::unique_ptr<Element> page = TagParser(ResultsHtml(data, marks)).Parse();
      EXPECT_EQ(page->All("caption")[0]->AllText(),
                modeLine.empty() ? "Ergebnisliste" : "Ergebnisliste: " + modeLine);
    }
  }
}

// A control character inside a text, DEL included, is shown as a blank, as
// q7r's lists leave such a character out of sight; one at either end goes
// with the blanks there.
TEST(ResultsHtmlTextTest, ControlCharactersBecomeBlanks) {
  CompetitionData data;
  data.participantCount = 1;
  data.participants[1].place = 1;
  data.participants[1].name.Assign(
      "\x7F"
      "Anna\x7F"
      "Bo\x01"
      "C\x1B");
  data.participants[1].club.Assign(
      "A\tB\x1F"
      "C");
  MarksTable marks;
  const std::string html = ResultsHtml(data, marks);
  const std::unique_ptr<Element> page = TagParser(html).Parse();
  const std::vector<std::string> cells = CellTexts(*page->All("tbody")[0]->All("tr")[0]);
  ASSERT_EQ(cells.size(), 8U);
  EXPECT_EQ(cells[2], "Anna Bo C");
  EXPECT_EQ(cells[3], "A B C");
  EXPECT_EQ(page->All("h2")[0]->AllText(), "Anna Bo C");
  for (const char ch : html) {
    const auto byte = static_cast<unsigned char>(ch);
    EXPECT_TRUE(byte >= 0x20 ? byte != 0x7F : ch == '\n') << static_cast<int>(byte);
  }
}

}  // namespace
}  // namespace q7r
