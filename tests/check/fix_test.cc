// --fix and the character conversion it rests on.
#include "check/fix.h"

#include <gtest/gtest.h>

#include <string>

#include "check/checker.h"
#include "check/legacy_text.h"
#include "support/competition_text.h"
#include "support/fake_platform.h"
#include "textio/console.h"

namespace q7r {
namespace {

using q7r::testing::AsUtf8WithLf;
using q7r::testing::Files;
using q7r::testing::GeneratedCompetition;
using q7r::testing::SmallCompetition;

TEST(LegacyTextTest, EveryUpperHalfCharacterGoesBackToItsByte) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string utf8(Cp437ToUtf8(static_cast<unsigned char>(byte)));
    const LegacyConversion back = ConvertToLegacy("x\xC3\xA4" + utf8);  // ä makes it UTF-8
    ASSERT_FALSE(back.unconvertibleAt) << byte;
    if (byte == '\r' || byte == '\n') continue;
    // The no-break space (0xFF) becomes a blank, as a no-break space always does.
    const char expected = byte == 0xFF ? ' ' : static_cast<char>(byte);
    EXPECT_EQ(back.bytes, std::string("x\x84") + expected) << byte;
  }
}

TEST(LegacyTextTest, Conversions) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"a\nb\n", "a\r\nb\r\n"},                      // LF
      {"a\rb\r", "a\r\nb\r\n"},                      // CR alone
      {"a\r\nb", "a\r\nb"},                          // already CR LF
      {"a\r\r\nb", "a\r\n\r\nb"},                    // a line end and an empty line
      {"M\xC3\xBCller\n", "M\x81ller\r\n"},          // UTF-8 ü
      {"\xEF\xBB\xBFName: \xC3\x9F", "Name: \xE1"},  // a byte order mark is dropped
      {"M\x81ller\r\n", "M\x81ller\r\n"},            // code page 437 stays as it is
      {"\x84\xC3\xBC", "\x84\xC3\xBC"},              // not UTF-8 throughout: left alone
      {"a\x1A\nb", "a\x1A\r\nb"},                    // the end mark stays
      // UTF-16 with and without a byte order mark, a character beyond 16 bits
      {std::string("\xFF\xFEM\0\xFC\0\n\0", 8), "M\x81\r\n"},
      {std::string("\xFE\xFF\0M\0\xFC\0\r\0\n", 10), "M\x81\r\n"},
      {std::string("N\0a\0m\0e\0:\0 \0\xDF\0", 14), "Name: \xE1"},
      {std::string("\0N\0a\0m\0e\0\r", 10), "Name\r\n"},
      // Windows-1252: umlauts, ß, a typographic quote
      {"Name: J\xFCrgen Wei\xDF\r\nModell: Caf\xE9 R\xE9gence\r\n",
       "Name: J\x81rgen Wei\xE1\r\nModell: Caf\x82 R\x82gence\r\n"},
      {"\xD6lfeld \xC4rger\n", "\x99lfeld \x8Erger\r\n"},
      // the no-break space, in code page 437, UTF-8 and Windows-1252
      {"7.5\xFF"
       "8\r\n",
       "7.5 8\r\n"},
      {"7.5\xC2\xA0"
       "8 \xC3\xA4\n",
       "7.5 8 \x84\r\n"},
      {"Peter\xA0M\xFCller\n", "Peter M\x81ller\r\n"},
  };
  for (const auto& test : cases) {
    const LegacyConversion conversion = ConvertToLegacy(test.in);
    EXPECT_FALSE(conversion.unconvertibleAt) << test.in;
    EXPECT_EQ(conversion.bytes, test.out) << test.in;
  }
}

TEST(LegacyTextTest, ACharacterWithoutCodePage437FormIsRefused) {
  const LegacyConversion euro = ConvertToLegacy("Preis: 5 \xE2\x82\xAC\n");
  ASSERT_TRUE(euro.unconvertibleAt);
  EXPECT_EQ(*euro.unconvertibleAt, 9U);
  EXPECT_EQ(euro.unconvertible, U'\u20AC');
  // Where it stands, counted in characters, also in UTF-16 and Windows-1252.
  const LegacyConversion dash =
      ConvertToLegacy(std::string("\xFF\xFE"
                                  "a\0\n\0\xE4\0\x13\x20",
                                  10));
  ASSERT_TRUE(dash.unconvertibleAt);
  EXPECT_EQ(*dash.unconvertibleAt, 8U);
  EXPECT_EQ(dash.line, 2);
  EXPECT_EQ(dash.column, 2);
  EXPECT_EQ(dash.unconvertible, U'\u2013');
  const LegacyConversion euro1252 = ConvertToLegacy(
      "M\xFCller\r\n5 \x80, \x84"
      "Adler\x93");
  ASSERT_TRUE(euro1252.unconvertibleAt);
  EXPECT_EQ(euro1252.line, 2);
  EXPECT_EQ(euro1252.column, 3);
  EXPECT_EQ(euro1252.unconvertible, U'\u20AC');
}

TEST(LegacyTextTest, TheEncodingFoundInAFile) {
  const struct {
    std::string bytes;
    TextEncoding encoding;
  } cases[] = {
      {"Name: Peter M\x81ller\r\n", TextEncoding::kCp437},
      {"Name: Peter M\xC3\xBCller\n", TextEncoding::kUtf8},
      {"Name: Peter M\xC3\xBCller, J\x81rgen\n", TextEncoding::kPartlyUtf8},
      {"\xFF\xFEN\0", TextEncoding::kUtf16Le},
      {"\xFE\xFF\0N", TextEncoding::kUtf16Be},
      {std::string("N\0a\0\r\0\n\0", 8), TextEncoding::kUtf16Le},
      {std::string("\0N\0a\0\r\0\n", 8), TextEncoding::kUtf16Be},
      {"Name: Peter M\xFCller\r\n", TextEncoding::kWindows1252},  // ü between letters
      {"Verein: \xDC"
       "bersee\r\n",
       TextEncoding::kWindows1252},                              // Ü before a small letter
      {"Name: Hans Strau\xDF\r\n", TextEncoding::kWindows1252},  // ß at a word's end
      // Signs of code page 437 where they make sense there
      {"Summe \xE4 = 5, 3 \xF6 4, \xC4\xC4\xC4\xC4\r\n", TextEncoding::kCp437},
      {"x\xFC 2\r\n", TextEncoding::kCp437},
      // Umlauts of both kinds: the code page 437 ones count
      {"M\x81ller, M\xFCller\r\n", TextEncoding::kCp437},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(DetectEncoding(test.bytes), test.encoding) << ShownText(test.bytes);
  }
}

// The files of the example competition and of the generated ones are code
// page 437: no false alarm on them.
TEST(LegacyTextTest, GeneratedCompetitionsAreCodePage437) {
  for (std::uint32_t seed = 0; seed < 300; ++seed) {
    for (const auto& [name, content] :
         seed == 0 ? SmallCompetition() : GeneratedCompetition(seed)) {
      ASSERT_EQ(DetectEncoding(content), TextEncoding::kCp437) << seed << " " << name;
      ASSERT_FALSE(FirstWindows1252Letter(content)) << seed << " " << name;
    }
  }
}

TEST(LegacyTextTest, ShownText) {
  EXPECT_EQ(ShownText("\r\n\tA\x1A"), "\\r\\n\\tA\\x1A");
  EXPECT_EQ(ShownText("A\x7F\x01\x1B\"\\"), "A\\x7F\\x01\\x1B\\\"\\\\");
  EXPECT_EQ(ShownText("7.5\xFF"), "7.5<geschütztes Leerzeichen>");
  EXPECT_EQ(ShownText("7.5\xC2\xA0\xC3\xA4"), "7.5<geschütztes Leerzeichen>\xC3\xA4");
  EXPECT_EQ(ShownText("M\x81ller"), "M\xC3\xBCller");  // code page 437 shown as UTF-8
  EXPECT_EQ(ShownText("M\xC3\xBCller"), "M\xC3\xBCller");
  EXPECT_EQ(ShownText("abcdef", 3), "abc...");
}

struct Fixed {
  FixOutcome outcome;
  FakePlatform platform;
};

void Fix(Fixed& fixed, const Files& files) {
  fixed.platform.files = files;
  fixed.outcome = FixCompetition(fixed.platform);
  EXPECT_EQ(fixed.platform.openFiles(), 0);
}

// Files written by a present-day editor come back byte for byte.
TEST(FixTest, RoundTrip) {
  for (std::uint32_t seed : {0U, 7U, 11U}) {
    Files original = seed == 0 ? SmallCompetition() : GeneratedCompetition(seed);
    Files edited;
    for (auto& [name, content] : original) {
      // A lone CR (a generated file may end with one) would come back as CR LF.
      if (content.back() == '\r') content += '\n';
      edited[name] = AsUtf8WithLf(content);
    }
    Fixed fixed;
    Fix(fixed, edited);
    EXPECT_EQ(fixed.outcome.report.findings.size(), 0U);
    for (const auto& [name, content] : edited) {
      EXPECT_EQ(fixed.platform.files.at(name), original.at(name)) << name;
      EXPECT_EQ(fixed.platform.files.at(name + ".bak"), content) << name;
      EXPECT_EQ(fixed.platform.files.count(name + ".q7r-fix"), 0U);
    }
    EXPECT_EQ(fixed.outcome.converted.size(), edited.size());
    EXPECT_EQ(CheckCompetition(fixed.platform).ExitStatus(), 0);
  }
}

TEST(FixTest, FilesInTheFormatAreNotTouched) {
  Fixed fixed;
  Fix(fixed, SmallCompetition());
  EXPECT_TRUE(fixed.platform.created.empty());
  EXPECT_EQ(fixed.platform.files, SmallCompetition());
  EXPECT_TRUE(fixed.outcome.converted.empty());
  EXPECT_EQ(fixed.outcome.report.ExitStatus(), 0);
}

TEST(FixTest, RefusesACharacterWithoutCodePage437FormAndChangesNothing) {
  Files files = SmallCompetition();
  files["koeff.dat"] = AsUtf8WithLf(files["koeff.dat"]);  // would be converted
  files["TEILN_02.dat"] = "Name: Pilot \xE2\x82\xAC\nVerein: X\n";
  Fixed fixed;
  Fix(fixed, files);
  EXPECT_EQ(fixed.platform.files, files);
  EXPECT_TRUE(fixed.platform.created.empty());
  ASSERT_EQ(fixed.outcome.report.findings.size(), 1U);
  EXPECT_EQ(FormatFinding(fixed.outcome.report.findings[0]),
            "TEILN_02.dat:1:13: Fehler: das Zeichen \"\xE2\x82\xAC\" (U+20AC) gibt es in "
            "Codepage 437 nicht: bitte ersetzen; --fix ändert nichts");
  EXPECT_EQ(fixed.outcome.report.ExitStatus(), 2);
}

TEST(FixTest, NeverOverwritesAnExistingFile) {
  for (const char* existing : {"koeff.dat.bak", "koeff.dat.q7r-fix"}) {
    Files files = SmallCompetition();
    files["koeff.dat"] = AsUtf8WithLf(files["koeff.dat"]);
    files[existing] = "aus einem früheren Lauf";
    Fixed fixed;
    Fix(fixed, files);
    EXPECT_EQ(fixed.platform.files, files) << existing;
    ASSERT_EQ(fixed.outcome.report.findings.size(), 1U);
    EXPECT_EQ(FormatFinding(fixed.outcome.report.findings[0]),
              "koeff.dat: Fehler: " + std::string(existing) +
                  " gibt es schon: --fix überschreibt keine Datei; --fix ändert nichts");
  }
}

// A failing write leaves the file as it was and no stray file behind.
TEST(FixTest, AFailedWriteLeavesTheFileAsItWas) {
  // The temporary file's creation and write, then the backup's.
  for (const auto step : {FakePlatform::Step::kCreate, FakePlatform::Step::kWrite})
    for (int failing = 1; failing <= 2; ++failing) {
      Files files = SmallCompetition();
      files["koeff.dat"] = AsUtf8WithLf(files["koeff.dat"]);
      Fixed fixed;
      fixed.platform.FailCall(failing, step);
      Fix(fixed, files);
      EXPECT_EQ(fixed.platform.files, files) << failing;
      EXPECT_EQ(fixed.outcome.report.ExitStatus(), 2) << failing;
    }
}

}  // namespace
}  // namespace q7r
