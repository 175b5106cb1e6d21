#include "export/results_html.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "export/export_fixture.h"
#include "export/export_text.h"
#include "reports/results_list.h"
#include "reports/score_field.h"
#include "support/fake_platform.h"

namespace q7r {
namespace {

// A parsed element: its tag, attributes, children and the text directly
// inside it, with references resolved.
struct Element {
  std::string tag;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<std::unique_ptr<Element>> children;
  std::string text;

  std::string Attribute(const std::string& name) const {
    for (const auto& [key, value] : attributes) {
      if (key == name) return value;
    }
    return "";
  }
  // The text of the element and everything inside it.
  std::string AllText() const {
    std::string all = text;
    for (const auto& child : children) all += child->AllText();
    return all;
  }
  void Collect(const std::string& name, std::vector<const Element*>& found) const {
    for (const auto& child : children) {
      if (child->tag == name) found.push_back(child.get());
      child->Collect(name, found);
    }
  }
  std::vector<const Element*> All(const std::string& name) const {
    std::vector<const Element*> found;
    Collect(name, found);
    return found;
  }
};

// A tag parser as strict as XML: every element closed in order (an empty
// one as <x />), every attribute value quoted, and no "<" or "&" in text
// but as the start of a tag or of one of the five references. Failures are
// test failures.
class TagParser {
 public:
  explicit TagParser(const std::string& text) : text_(text) {}

  std::unique_ptr<Element> Parse() {
    auto root = std::make_unique<Element>();
    std::vector<Element*> open = {root.get()};
    const std::string doctype = "<!DOCTYPE html>";
    EXPECT_EQ(text_.compare(0, doctype.size(), doctype), 0);
    at_ = doctype.size();
    while (at_ < text_.size()) {
      if (text_[at_] != '<') {
        open.back()->text += Text();
        continue;
      }
      if (text_.compare(at_, 2, "</") == 0) {
        at_ += 2;
        const std::string name = Name();
        Expect('>');
        if (open.size() < 2 || open.back()->tag != name) {
          ADD_FAILURE() << "</" << name << "> closes <" << open.back()->tag << ">";
          return root;
        }
        open.pop_back();
        continue;
      }
      ++at_;
      auto element = std::make_unique<Element>();
      element->tag = Name();
      bool empty = false;
      for (;;) {
        Blanks();
        if (text_.compare(at_, 2, "/>") == 0) {
          at_ += 2;
          empty = true;
          break;
        }
        if (Peek() == '>') {
          ++at_;
          break;
        }
        const std::string key = Name();
        Expect('=');
        Expect('"');
        const std::size_t end = text_.find('"', at_);
        if (key.empty() || end == std::string::npos) {
          ADD_FAILURE() << "bad attribute in <" << element->tag << "> at " << at_;
          return root;
        }
        element->attributes.emplace_back(key, Resolve(text_.substr(at_, end - at_)));
        at_ = end + 1;
      }
      Element* added = element.get();
      open.back()->children.push_back(std::move(element));
      if (!empty) open.push_back(added);
    }
    EXPECT_EQ(open.size(), 1U) << "unclosed <" << open.back()->tag << ">";
    return root;
  }

 private:
  char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  void Blanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n')) ++at_;
  }
  void Expect(char ch) {
    if (Peek() != ch) ADD_FAILURE() << "expected '" << ch << "' at " << at_;
    ++at_;
  }
  std::string Name() {
    std::string name;
    while (at_ < text_.size() &&
           (std::isalnum(static_cast<unsigned char>(text_[at_])) != 0 || text_[at_] == '-')) {
      name += text_[at_++];
    }
    return name;
  }
  std::string Text() {
    const std::size_t end = text_.find('<', at_);
    std::string raw = text_.substr(at_, end - at_);
    at_ = end == std::string::npos ? text_.size() : end;
    return Resolve(raw);
  }
  static std::string Resolve(const std::string& raw) {
    static const std::pair<const char*, char> kReferences[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] != '&') {
        out += raw[i];
        continue;
      }
      bool known = false;
      for (const auto& [reference, ch] : kReferences) {
        if (raw.compare(i, std::string(reference).size(), reference) == 0) {
          out += ch;
          i += std::string(reference).size() - 1;
          known = true;
          break;
        }
      }
      EXPECT_TRUE(known) << "bare & in " << raw;
    }
    return out;
  }

  const std::string& text_;
  std::size_t at_ = 0;
};

std::vector<std::string> CellTexts(const Element& row) {
  std::vector<std::string> cells;
  for (const auto& cell : row.children) cells.push_back(cell->AllText());
  return cells;
}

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
    EXPECT_EQ(cells[5], Number(entry.buildScoreUnscaled, 1));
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
