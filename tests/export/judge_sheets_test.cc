/*
 * Checks the web page of judges' score sheets by reading it back as a tree of elements instead of
 * comparing it as one long string. Each test sets up its own fixture, changes it where needed and
 * passes it with the options to Render, which makes the page, parses it and flattens each section
 * into a Sheet of plain strings. The expectations then compare those strings, so they see the text
 * as a reader would, with references resolved. Markup that never reaches a Sheet, such as the page
 * style, is looked up in the raw HTML. Since the parser reports malformed markup as a test
 * failure, each rendering also checks that the page is well formed.
 */
#include "export/judge_sheets.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "export/export_fixture.h"
#include "export/tag_parser.h"

namespace q7r {
namespace {

using testing::CellTexts;
using testing::Element;
using testing::TagParser;

// The sheets of a page, each with its heading and the rows of its three
// tables (pilot, build, flight) as cell texts.
struct Sheet {
  std::string heading;
  std::string title;
  // Label and value cells alternate in these rows, so [0][1] is the start number and [0][3] the
  // name.
  std::vector<std::vector<std::string>> pilot;
  std::vector<std::vector<std::string>> build;
  std::vector<std::vector<std::string>> flight;
  // The texts of all head rows run together: for three judges 2 + 3 rounds + 9 judge columns = 14
  // entries.
  std::vector<std::string> flightHeads;
  std::vector<std::string> signatures;
};

// The table needs a tbody, since the first one is taken without a check.
std::vector<std::vector<std::string>> BodyRows(const Element& table) {
  std::vector<std::vector<std::string>> rows;
  for (const Element* row : table.All("tbody")[0]->All("tr")) rows.push_back(CellTexts(*row));
  return rows;
}

std::vector<Sheet> SheetsOf(const Element& page) {
  std::vector<Sheet> sheets;
  for (const Element* section : page.All("section")) {
    Sheet sheet;
    sheet.heading = section->All("h2")[0]->AllText();
    sheet.title = section->All("h1")[0]->AllText();
    const std::vector<const Element*> tables = section->All("table");
    // The tables are told apart by position alone, so a section with another number of them is
    // reported and left out. The caller's check on the number of sheets then fails as well, before
    // it indexes into a missing table.
    EXPECT_EQ(tables.size(), 3U);
    if (tables.size() != 3) continue;
    sheet.pilot = BodyRows(*tables[0]);
    sheet.build = BodyRows(*tables[1]);
    sheet.flight = BodyRows(*tables[2]);
    for (const Element* row : tables[2]->All("thead")[0]->All("tr")) {
      for (const std::string& head : CellTexts(*row)) sheet.flightHeads.push_back(head);
    }
    for (const Element* p : section->All("p")) {
      if (p->Attribute("class") == "signature") sheet.signatures.push_back(p->AllText());
    }
    sheets.push_back(sheet);
  }
  return sheets;
}

// The element tree lives only until SheetsOf returns; that is enough because a Sheet holds copies
// of the texts. A caller that also wants to search the raw page passes html.
std::vector<Sheet> Render(const ExportFixture& fixture, const JudgeSheetOptions& options,
                          std::string* html = nullptr) {
  const std::string page = JudgeSheetsHtml(*fixture.data, *fixture.marks, options);
  if (html != nullptr) *html = page;
  return SheetsOf(*TagParser(page).Parse());
}

// Label, coefficient, then the boxes, which must all be empty.
void ExpectItemRows(const std::vector<std::vector<std::string>>& rows, std::size_t boxes,
                    const std::vector<std::string>& labels,
                    const std::vector<std::string>& coefficients) {
  // A failed ASSERT leaves only this helper, and the calling test goes on. The labels set the
  // expected row count; coefficients must be at least as long, as it is indexed unchecked.
  ASSERT_EQ(rows.size(), labels.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // With 3 judges a build row has 2 + 3 = 5 cells, and a flight row 2 + 3 rounds × 3 judges =
    // 11.
    ASSERT_EQ(rows[i].size(), 2 + boxes) << "row " << i;
    EXPECT_EQ(rows[i][0], labels[i]);
    EXPECT_EQ(rows[i][1], coefficients[i]);
    for (std::size_t box = 2; box < rows[i].size(); ++box) EXPECT_EQ(rows[i][box], "");
  }
}

// Counts from 1: Numbered("Figur ", 2) gives "Figur 1" and "Figur 2", and an empty stem gives the
// bare numbers.
std::vector<std::string> Numbered(const std::string& stem, int count) {
  std::vector<std::string> texts;
  for (int i = 1; i <= count; ++i) texts.push_back(stem + std::to_string(i));
  return texts;
}

TEST(JudgeSheetsTest, OneSheetPerPilotWithEveryJudgesColumns) {
  ExportFixture fixture;
  std::string html;
  const std::vector<Sheet> sheets = Render(fixture, {}, &html);
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_NE(html.find("@page { size: A4"), std::string::npos);
  // The sibling selector breaks the page between sheets but not before the first, which would
  // print an empty page.
  EXPECT_NE(html.find(".sheet + .sheet { break-before: page; }"), std::string::npos);
  ASSERT_EQ(sheets.size(), 3U);

  // Pilot 1 in number order, not place order; texts escaped and in UTF-8.
  const Sheet& first = sheets[0];
  // The e is written as \x65 because a hex escape takes in every hex digit that follows: "\x9Fe"
  // would be read as one escape. The d of "Süd" below is \x64 for the same reason.
  EXPECT_EQ(first.title, "Gro\xC3\x9F\x65r Preis & <Pokal>");
  EXPECT_EQ(first.heading, "Bewertungsbogen");
  EXPECT_EQ(first.pilot, (std::vector<std::vector<std::string>>{
                             {"Start-Nr.", "7", "Name", "J\xC3\xB6rg \"Joe\" Gro\xC3\x9F"},
                             {"Kanal", "35", "Verein", "MFC Nord; S\xC3\xBC\x64"},
                             {"", "", "Modell", "Ka, 8"}}));
  // The coefficients run from 1 to 7 and end with 0, so an item that counts nothing must still
  // have its row.
  std::vector<std::string> buildCoefficients = Numbered("", 7);
  buildCoefficients.emplace_back("0");
  ExpectItemRows(first.build, 3, Numbered("Baupunkt \xC3\xA4 ", 8), buildCoefficients);
  ExpectItemRows(first.flight, 9, Numbered("Figur ", 13), std::vector<std::string>(13, "1"));
  EXPECT_EQ(first.flightHeads,
            (std::vector<std::string>{"Flugfigur", "Koeff.", "1. Durchgang", "2. Durchgang",
                                      "3. Durchgang", "PR 1", "PR 2", "PR 3", "PR 1", "PR 2",
                                      "PR 3", "PR 1", "PR 2", "PR 3"}));
  EXPECT_EQ(first.signatures,
            (std::vector<std::string>{"Unterschrift Punktrichter 1", "Unterschrift Punktrichter 2",
                                      "Unterschrift Punktrichter 3"}));
  EXPECT_EQ(sheets[1].pilot[0][3], "<Anna> & 'Bo'");
  EXPECT_EQ(sheets[1].pilot[0][1], "-1");
  EXPECT_EQ(sheets[2].pilot[0][3], "Zoe");
}

TEST(JudgeSheetsTest, PerJudgeEachPilotsThreeSheetsInTurn) {
  ExportFixture fixture;
  const std::vector<Sheet> sheets = Render(fixture, {.perJudge = true});
  ASSERT_EQ(sheets.size(), 9U);
  for (std::size_t s = 0; s < sheets.size(); ++s) {
    // The judge changes fastest: sheet 4 has judge 4 % 3 + 1 = 2 and participant 4 / 3 + 1 = 2, as
    // participants are indexed from 1.
    const std::string judge = std::to_string(s % 3 + 1);
    const Sheet& sheet = sheets[s];
    EXPECT_EQ(sheet.heading, "Bewertungsbogen Punktrichter " + judge);
    EXPECT_EQ(sheet.pilot[0][1],
              std::to_string(fixture.data->participants[int(s / 3) + 1].startNumber));
    EXPECT_EQ(sheet.flightHeads, (std::vector<std::string>{
                                     "Flugfigur", "Koeff.", "1. Durchgang", "2. Durchgang",
                                     "3. Durchgang", "PR " + judge, "PR " + judge, "PR " + judge}));
    EXPECT_EQ(sheet.signatures, std::vector<std::string>{"Unterschrift Punktrichter " + judge});
    // One judge leaves one box per build item, 2 + 1 = 3 cells, and one per round for a flight
    // figure, 2 + 3 = 5.
    for (const auto& row : sheet.build) EXPECT_EQ(row.size(), 3U);
    for (const auto& row : sheet.flight) EXPECT_EQ(row.size(), 5U);
  }
}

TEST(JudgeSheetsTest, BlankSheetsNumberedWithTheLabelsAtHand) {
  // With a participant file the blank sheets take its labels, without one
  // the labels a new competition starts with.
  ExportFixture withPilots;
  ExportFixture withoutPilots;
  // The two fixtures differ in this count alone, so it is the count that decides which labels are
  // used.
  withoutPilots.data->participantCount = 0;
  const std::vector<std::string> usualBuild = {"Seitenansicht", "Vorderansicht", "Draufsicht",
                                               "Farbgebung",    "Kennzeichen",   "Oberfläche",
                                               "Bauausführung", "Äußere Details"};
  struct Case {
    // Only a reference, so both fixtures must outlive the loop over the cases.
    const ExportFixture& fixture;
    std::vector<std::string> buildLabels;
    std::string lastFlightLabel;
  };
  for (const Case& c : {Case{withPilots, Numbered("Baupunkt \xC3\xA4 ", 8), "Figur 13"},
                        Case{withoutPilots, usualBuild, "Gesamteindruck"}}) {
    SCOPED_TRACE(c.lastFlightLabel);
    // Four sheets are expected even where the fixture has three pilots: blank sheets take the
    // place of the pilots' sheets and are not added to them.
    const std::vector<Sheet> sheets = Render(c.fixture, {.blankSheets = 4});
    ASSERT_EQ(sheets.size(), 4U);
    for (std::size_t s = 0; s < sheets.size(); ++s) {
      EXPECT_EQ(sheets[s].pilot, (std::vector<std::vector<std::string>>{
                                     {"Start-Nr.", std::to_string(s + 1), "Name", ""},
                                     {"Kanal", "", "Verein", ""},
                                     {"", "", "Modell", ""}}));
      ASSERT_EQ(sheets[s].build.size(), 8U);
      for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(sheets[s].build[i][0], c.buildLabels[i]);
      ASSERT_EQ(sheets[s].flight.size(), 13U);
      EXPECT_EQ(sheets[s].flight[12][0], c.lastFlightLabel);
      const std::string ninth = c.fixture.data->participantCount > 0 ? "Figur 9" : "Überflug";
      EXPECT_EQ(sheets[s].flight[8][0], ninth);
    }
  }
  // Per judge: each number three times.
  const std::vector<Sheet> perJudge = Render(withoutPilots, {.perJudge = true, .blankSheets = 2});
  ASSERT_EQ(perJudge.size(), 6U);
  // Index 3 is the first sheet of the second number: 3 / 3 + 1 = 2, for judge 3 % 3 + 1 = 1.
  EXPECT_EQ(perJudge[3].pilot[0][1], "2");
  EXPECT_EQ(perJudge[3].heading, "Bewertungsbogen Punktrichter 1");
}

TEST(JudgeSheetsTest, NoPilotAndNoBlankSheetsSaysHowToGetThem) {
  ExportFixture fixture;
  fixture.data->participantCount = 0;
  std::string html;
  // No section at all is expected, yet the page must still parse and name the command that gives
  // blank sheets.
  EXPECT_TRUE(Render(fixture, {}, &html).empty());
  EXPECT_NE(html.find("q7r-export bogen --leer N"), std::string::npos);
}

}  // namespace
}  // namespace q7r
