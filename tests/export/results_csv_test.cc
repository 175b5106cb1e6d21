#include "export/results_csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/export_fixture.h"
#include "reports/score_field.h"

namespace q7r {
namespace {

using Records = std::vector<std::vector<std::string>>;

// RFC 4180 read strictly: records end with CR LF, fields are separated by
// the separator, a quoted field may hold anything with its quotes doubled.
// Anything else (a quote inside an unquoted field, a bare CR or LF, text
// after a closing quote) fails the test.
Records ParseCsv(const std::string& text, char separator) {
  Records records;
  std::vector<std::string> record;
  std::string field;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == '"') {
      for (++at;; ++at) {
        if (at >= text.size()) {
          ADD_FAILURE() << "unterminated quote";
          return records;
        }
        if (text[at] == '"') {
          if (at + 1 < text.size() && text[at + 1] == '"') {
            field += '"';
            ++at;
          } else {
            ++at;
            break;
          }
        } else {
          field += text[at];
        }
      }
    } else {
      while (at < text.size() && text[at] != separator && text[at] != '\r') {
        EXPECT_NE(text[at], '"') << "quote in an unquoted field at " << at;
        EXPECT_NE(text[at], '\n') << "bare LF at " << at;
        field += text[at++];
      }
    }
    record.push_back(field);
    field.clear();
    if (at < text.size() && text[at] == separator) {
      ++at;
    } else if (text.compare(at, 2, "\r\n") == 0) {
      at += 2;
      records.push_back(record);
      record.clear();
    } else {
      ADD_FAILURE() << "field not ended by a separator or CR LF at " << at;
      return records;
    }
  }
  EXPECT_TRUE(record.empty()) << "last record without CR LF";
  return records;
}

std::string WithDecimalComma(std::string text) {
  for (char& ch : text) {
    if (ch == '.') ch = ',';
  }
  return text;
}

TEST(ResultsCsvTest, RowsInPlaceOrderWithTheReportsNumbers) {
  const ExportFixture fixture;
  const CompetitionData& data = *fixture.data;
  for (const CsvStyle style : {CsvStyle::kSpreadsheet, CsvStyle::kRfc4180}) {
    const bool spreadsheet = style == CsvStyle::kSpreadsheet;
    SCOPED_TRACE(spreadsheet ? "spreadsheet" : "rfc4180");
    const std::string csv = ResultsCsv(data, style);
    ASSERT_EQ(csv.compare(0, 3, "\xEF\xBB\xBF"), 0);
    const Records records = ParseCsv(csv.substr(3), spreadsheet ? ';' : ',');
    ASSERT_EQ(records.size(), 4U);
    EXPECT_EQ(records[0],
              (std::vector<std::string>{"Platz", "Start-Nr.", "Name", "Verein", "Modell", "Kanal",
                                        "Bau", "Bau mit Faktor", "Flug", "Gesamt", "1. Durchgang",
                                        "2. Durchgang", "3. Durchgang"}));
    const int order[] = {3, 1, 2};
    for (int row = 1; row <= 3; ++row) {
      const ParticipantEntry& entry = data.participants[order[row - 1]];
      const std::vector<std::string>& record = records[static_cast<std::size_t>(row)];
      ASSERT_EQ(record.size(), 13U);
      EXPECT_EQ(record[0], std::to_string(row));
      EXPECT_EQ(record[1], std::to_string(entry.startNumber));
      EXPECT_EQ(record[5], std::to_string(entry.channel));
      const Score scores[] = {entry.buildScoreUnscaled,  entry.buildScore,
                              entry.flightScore,         entry.totalScore,
                              entry.flightRoundScore[1], entry.flightRoundScore[2],
                              entry.flightRoundScore[3]};
      for (std::size_t k = 0; k < 7; ++k) {
        std::string expected = ScoreField(scores[k], 0, 1);
        if (expected[0] == ' ') expected.erase(0, 1);  // the exponent form's sign place
        EXPECT_EQ(record[6 + k], spreadsheet ? WithDecimalComma(expected) : expected) << k;
      }
    }
    // Texts in UTF-8 without the blanks around them; a tab is a blank.
    EXPECT_EQ(records[2][2], "J\xC3\xB6rg \"Joe\" Gro\xC3\x9F");
    EXPECT_EQ(records[2][3], "MFC Nord; S\xC3\xBC\x64");
    EXPECT_EQ(records[2][4], "Ka, 8");
    EXPECT_EQ(records[3][2], "<Anna> & 'Bo'");
    EXPECT_EQ(records[3][3], "\xC3\x84\xC3\x96\xC3\x9C");
    EXPECT_EQ(records[3][4], "");
  }
}

// The numbers as the printed list shows them, spelt out: one decimal,
// rounded half away from zero on the stored value's digits, the build
// score before and after the factor, the exponent form for 10^36 and more
// (here 2^120).
TEST(ResultsCsvTest, NumbersAndQuotingSpeltOut) {
  const ExportFixture fixture;
  const std::string spreadsheet = ResultsCsv(*fixture.data, CsvStyle::kSpreadsheet);
  EXPECT_NE(spreadsheet.find("\r\n1;0;Zoe;;;0;0,0;0,0;1,32922799578491587E+0036;"
                             "1,32922799578491587E+0036;0,0;0,0;1,32922799578491587E+0036\r\n"),
            std::string::npos);
  EXPECT_NE(spreadsheet.find(
                "\r\n2;7;\"J\xC3\xB6rg \"\"Joe\"\" Gro\xC3\x9F\";"
                "\"MFC Nord; S\xC3\xBC\x64\";Ka, 8;35;789,5;1184,3;48,4;1232,6;-3,3;100,0;0,0"
                "\r\n"),
            std::string::npos);
  EXPECT_NE(spreadsheet.find("\r\n3;-1;<Anna> & 'Bo';"), std::string::npos);
  const std::string rfc = ResultsCsv(*fixture.data, CsvStyle::kRfc4180);
  EXPECT_NE(rfc.find("\r\n2,7,\"J\xC3\xB6rg \"\"Joe\"\" Gro\xC3\x9F\",MFC Nord; S\xC3\xBC\x64,"
                     "\"Ka, 8\",35,789.5,1184.3,48.4,1232.6,-3.3,100.0,0.0\r\n"),
            std::string::npos);
}

// A text that a spreadsheet would take for a formula gets a leading
// apostrophe, in every text column and also where the text must be quoted;
// a text with such a character further on, and the numbers, stay as they are.
TEST(ResultsCsvTest, TextsThatLookLikeFormulasGetAnApostrophe) {
  struct Case {
    const char* cp437;
    const char* field;  // as written into the spreadsheet style's row
  };
  const Case cases[] = {
      {"=1+1", "'=1+1"},
      {"+49 40", "'+49 40"},
      {"-Team-", "'-Team-"},
      {"@SUMME(A1)", "'@SUMME(A1)"},
      {"=\"A\";1", "\"'=\"\"A\"\";1\""},
      {"A=1-2", "A=1-2"},
      {"'Bo'", "'Bo'"},
      {"\x84=", "\xC3\xA4="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cp437);
    CompetitionData data;
    data.participantCount = 1;
    ParticipantEntry& entry = data.participants[1];
    entry.place = 1;
    entry.startNumber = -4;
    entry.name.Assign(c.cp437);
    entry.club.Assign(c.cp437);
    entry.model.Assign(c.cp437);
    entry.flightRoundScore[1] = S("-2.5");
    const std::string csv = ResultsCsv(data, CsvStyle::kSpreadsheet);
    const std::string field = c.field;
    EXPECT_NE(csv.find("\r\n1;-4;" + field + ";" + field + ";" + field +
                       ";0;0,0;0,0;0,0;0,0;-2,5;0,0;0,0\r\n"),
              std::string::npos)
        << csv;
  }
}

// A control character inside a text, DEL included, becomes a blank; one at
// either end goes with the blanks there, so it can neither start a formula
// nor break a row.
TEST(ResultsCsvTest, ControlCharactersBecomeBlanks) {
  CompetitionData data;
  data.participantCount = 1;
  data.participants[1].place = 1;
  data.participants[1].name.Assign(
      "\x7F"
      "Anna\x7F"
      "Bo\r\n"
      "C\x1B");
  data.participants[1].club.Assign("\t=1");
  data.participants[1].model.Assign("\r-1\x7F");
  const std::string csv = ResultsCsv(data, CsvStyle::kRfc4180);
  EXPECT_NE(csv.find("\r\n1,0,Anna Bo  C,'=1,'-1,0,"), std::string::npos) << csv;
}

TEST(ResultsCsvTest, NoParticipantGivesTheHeadRowOnly) {
  CompetitionData data;
  EXPECT_EQ(ResultsCsv(data, CsvStyle::kRfc4180),
            "\xEF\xBB\xBFPlatz,Start-Nr.,Name,Verein,Modell,Kanal,Bau,Bau mit Faktor,Flug,Gesamt,"
            "1. Durchgang,2. Durchgang,3. Durchgang\r\n");
}

}  // namespace
}  // namespace q7r
