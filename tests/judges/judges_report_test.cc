// The judges' report as CSV and as a web page, from a comparison made by
// hand: one pilot whose judge 3 gave no build marks, one far-off flight
// mark, and texts that a spreadsheet or a browser would otherwise take for
// a formula or markup.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "judges/judge_comparison.h"
#include "judges/judges_csv.h"
#include "judges/judges_html.h"
#include "support/scores.h"

namespace q7r {
namespace {

using q7r::testing::S;
using Records = std::vector<std::vector<std::string>>;

struct ReportFixture {
  std::unique_ptr<CompetitionData> data = std::make_unique<CompetitionData>();
  std::unique_ptr<MarksTable> marks = std::make_unique<MarksTable>();
  JudgeComparison comparison;

  ReportFixture() {
    data->settings = {true, true, 1};
    data->participantCount = 1;
    data->info.titleLines[1].Assign(" Pokal & <Preis>");
    ParticipantEntry& pilot = data->participants[1];
    pilot.name.Assign(" =1+1 <b>, J\x94rg");
    pilot.startNumber = 7;
    ParticipantMarks& sheet = (*marks)[1];
    sheet.labels.buildItemLabels[1].Assign(" -Rumpf-");
    sheet.labels.flightItemLabels[1].Assign(" Start");
    for (int judge = 1; judge <= kJudges; ++judge) {
      for (int item = 1; item <= kBuildItems; ++item) {
        sheet.marks.buildMarks[judge][item] = S(judge == 3 ? 0 : 7);
      }
      for (int item = 1; item <= kFlightItems; ++item) {
        sheet.marks.flightMarks[1][judge][item] = S(7);
      }
    }
    sheet.marks.flightMarks[1][2][1] = S("9.5");
    sheet.marks.flightMarks[1][1][2] = S("6.5");
    std::string fault;
    EXPECT_TRUE(CompareJudges(*data, *marks, comparison, fault)) << fault;
  }
};

// RFC 4180 read strictly: records end with CR LF; a quoted field may hold
// anything with its quotes doubled; a quote in an unquoted field, a bare
// line end or text after a closing quote fails the test.
Records ParseCsv(const std::string& text, char separator) {
  Records records(1);
  std::string field;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == '"') {
      for (++at; at < text.size() && (text[at] != '"' || text.compare(at, 2, "\"\"") == 0); ++at) {
        field += text[at];
        if (text[at] == '"') ++at;
      }
      EXPECT_LT(at, text.size()) << "unterminated quote";
      ++at;
    }
    while (at < text.size() && text[at] != separator && text[at] != '\r') {
      EXPECT_TRUE(text[at] != '"' && text[at] != '\n') << "stray character at " << at;
      field += text[at++];
    }
    records.back().push_back(field);
    field.clear();
    if (at < text.size() && text[at] == separator) {
      ++at;
    } else if (text.compare(at, 2, "\r\n") == 0) {
      at += 2;
      if (at < text.size()) records.emplace_back();
    } else {
      ADD_FAILURE() << "field not ended by a separator or CR LF at " << at;
      break;
    }
  }
  return records;
}

TEST(JudgesCsvTest, OneRowPerMarkWithTheGuardedTexts) {
  const ReportFixture fixture;
  struct Style {
    CsvStyle style;
    char separator;
    const char* farOff;
    const char* below;
    const char* mark;
  };
  for (const Style& s : {Style{CsvStyle::kSpreadsheet, ';', "2,5", "-0,5", "7,0"},
                         Style{CsvStyle::kRfc4180, ',', "2.5", "-0.5", "7.0"}}) {
    SCOPED_TRACE(s.separator);
    const std::string csv = JudgesCsv(*fixture.data, fixture.comparison, s.style);
    ASSERT_EQ(csv.compare(0, 3, "\xEF\xBB\xBF"), 0);
    const Records rows = ParseCsv(csv.substr(3), s.separator);
    ASSERT_EQ(rows.size(), 1U + (kBuildItems + kFlightItems) * kJudges);
    const std::string name = "'=1+1 <b>, Jörg";
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Start-Nr.", "Name", "Bewertung", "Durchgang",
                                                 "Punkt", "Punktrichter", "Note", "Median",
                                                 "Abweichung", "Hinweis"}));
    // Build, judge 3 without marks: shown, not compared.
    EXPECT_EQ(rows[1],
              (std::vector<std::string>{"7", name, "Bau", "", "'-Rumpf-", "1", s.mark, "", "",
                                        "nicht verglichen: Punktrichter 3 gab keine Baunoten"}));
    EXPECT_EQ(rows[3], (std::vector<std::string>{"7", name, "Bau", "", "'-Rumpf-", "3",
                                                 std::string(s.mark).replace(0, 1, "0"), "", "",
                                                 "keine Baunoten"}));
    // Flight round 1: Start, then item 2.
    const std::size_t flight = 1 + kBuildItems * kJudges;
    EXPECT_EQ(rows[flight],
              (std::vector<std::string>{"7", name, "Flug", "1", "Start", "1", s.mark, s.mark,
                                        std::string(s.mark).replace(0, 1, "0"), ""}));
    EXPECT_EQ(rows[flight + 1],
              (std::vector<std::string>{"7", name, "Flug", "1", "Start", "2",
                                        std::string(s.farOff).replace(0, 1, "9"), s.mark, s.farOff,
                                        "mehr als 2 Punkte vom Median"}));
    // A negative deviation is a number, never guarded as a text.
    EXPECT_EQ(rows[flight + 3][8], s.below);
    EXPECT_EQ(rows[flight + 3][4], "");
  }
}

// The page's tags nest and close as XML's do.
void ExpectWellFormed(const std::string& page) {
  static const std::regex tag(R"(<(/?)([a-z0-9]+)[^>]*?(/?)>)");
  std::vector<std::string> open;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), tag); it != std::sregex_iterator();
       ++it) {
    const std::smatch& m = *it;
    if (m[3] == "/") continue;
    if (m[1] == "/") {
      ASSERT_FALSE(open.empty()) << m[0];
      ASSERT_EQ(open.back(), m[2].str()) << "closed by " << m[0];
      open.pop_back();
    } else {
      open.push_back(m[2]);
    }
  }
  EXPECT_TRUE(open.empty());
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++n;
  }
  return n;
}

TEST(JudgesHtmlTest, SummaryMarksAndTheSentenceThatNoScoreChanges) {
  const ReportFixture fixture;
  std::string page = JudgesHtml(*fixture.data, fixture.comparison);
  // Everything but the doctype line is markup to check.
  ExpectWellFormed(page.substr(page.find('\n')));
  EXPECT_NE(page.find(kChangesNoScore), std::string::npos);
  EXPECT_NE(page.find("width=device-width"), std::string::npos);
  EXPECT_NE(page.find("Pokal &amp; &lt;Preis&gt;"), std::string::npos);
  EXPECT_NE(page.find("=1+1 &lt;b&gt;, Jörg"), std::string::npos);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  // Judge 3 gave no build marks at all: said in its build cells, and the
  // pilot's build is shown without medians.
  EXPECT_NE(page.find("<td class=\"num\" colspan=\"3\">keine Baunoten</td>"), std::string::npos);
  EXPECT_EQ(Count(page, "colspan=\"3\">keine Baunoten"), 1U);
  EXPECT_NE(page.find("<p>Punktrichter 3: keine Baunoten bei Start-Nr. 7 =1+1 &lt;b&gt;, Jörg "
                      "(TEILN_01).</p>"),
            std::string::npos);
  EXPECT_NE(page.find("<p>Punktrichter 3: keine Baunoten. Der Bau dieses Teilnehmers"),
            std::string::npos);
  // Judge 2's 9.5 against 7, 7 is the one far-off mark; judge 1's 6.5
  // shows its deviation.
  EXPECT_EQ(Count(page, "class=\"num far\""), 1U);
  EXPECT_NE(page.find("<td class=\"num far\">9.5 <span class=\"dev\">(+2.5)</span> !</td>"),
            std::string::npos);
  EXPECT_NE(page.find("6.5 <span class=\"dev\">(-0.5)</span>"), std::string::npos);
  // Judge 2 over 13 flight marks: +2.5 points, +0.19; judge 1 and 2 have
  // no build marks compared.
  const std::size_t judge2 = page.find("<th scope=\"row\">Punktrichter 2</th>");
  ASSERT_NE(judge2, std::string::npos);
  const std::string judge2Row =
      "<th scope=\"row\">Punktrichter 2</th><td class=\"num\">–</td><td "
      "class=\"num\">0</td><td class=\"num\">0</td><td class=\"num\">+0.2</td><td "
      "class=\"num\">13</td><td class=\"num\">1</td></tr>";
  EXPECT_EQ(page.substr(judge2, judge2Row.size()), judge2Row);
}

}  // namespace
}  // namespace q7r
