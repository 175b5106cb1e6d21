// --fix and the character conversion it rests on.
#include "check/fix.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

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
      {std::string("\xFF\xFEN\0", 4), TextEncoding::kUtf16Le},
      {std::string("\xFE\xFF\0N", 4), TextEncoding::kUtf16Be},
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
      {"Titel\xC4\xC4\xC4\xC4 Ort\xDC\xDC\r\n", TextEncoding::kCp437},  // lines drawn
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
                  " gibt es schon: --fix überschreibt keine Datei; bitte " + existing +
                  " verschieben oder löschen; --fix ändert nichts");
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
  // A disk that takes nothing more: the write comes back short, which is a
  // failure named as the full disk, never a conversion.
  for (int failing = 1; failing <= 2; ++failing) {
    Files files = SmallCompetition();
    files["koeff.dat"] = AsUtf8WithLf(files["koeff.dat"]);
    Fixed fixed;
    fixed.platform.FailCall(failing, FakePlatform::Step::kWrite, true);
    Fix(fixed, files);
    EXPECT_EQ(fixed.platform.files, files) << failing;
    EXPECT_EQ(fixed.outcome.report.ExitStatus(), 2) << failing;
    ASSERT_FALSE(fixed.outcome.report.findings.empty());
    EXPECT_NE(fixed.outcome.report.findings[0].text.find("Fehler " + std::to_string(kShortWrite)),
              std::string::npos)
        << fixed.outcome.report.findings[0].text;
  }
}

// Files from Notepad's "Unicode" and "ANSI", and a no-break space: each
// converted, the encoding named, and the check after it finds nothing.
TEST(FixTest, ConvertsUtf16AndWindows1252AndNoBreakSpaces) {
  const Files legacy = SmallCompetition();
  const std::string info = legacy.at("q7r_info.txt");
  std::string utf16le = "\xFF\xFE";
  std::string utf16be;  // without a byte order mark
  for (const char ch : info) {
    utf16le += ch;
    utf16le += '\0';
    utf16be += '\0';
    utf16be += ch;
  }
  const struct {
    std::string content;
    std::string converted;
    std::string line;
  } cases[] = {
      {utf16le, info, "q7r_info.txt: als UTF-16 LE gelesen und in Codepage 437 mit CR LF"},
      {utf16be, info, "q7r_info.txt: als UTF-16 BE gelesen und in Codepage 437 mit CR LF"},
      {"Meisterschaft M\xFCnchen\r\nStra\xDF"
       "e 1\r\nDatum \r\n",
       "Meisterschaft M\x81nchen\r\nStra\xE1"
       "e 1\r\nDatum \r\n",
       "q7r_info.txt: als Windows-1252 (ANSI) gelesen und in Codepage 437 mit CR LF"},
      {"Meisterschaft\xFF"
       "2026\r\nOrt\r\nDatum \r\n",
       "Meisterschaft 2026\r\nOrt\r\nDatum \r\n", "q7r_info.txt: in Codepage 437 mit CR LF"},
      {"Meisterschaft\xC2\xA0M\xC3\xBCnchen\nOrt\nDatum \n",
       "Meisterschaft M\x81nchen\r\nOrt\r\nDatum \r\n", "q7r_info.txt: in Codepage 437 mit CR LF"},
  };
  for (const auto& test : cases) {
    Files files = legacy;
    files["q7r_info.txt"] = test.content;
    Fixed fixed;
    Fix(fixed, files);
    EXPECT_TRUE(fixed.outcome.report.findings.empty()) << test.line;
    EXPECT_EQ(fixed.platform.files.at("q7r_info.txt"), test.converted) << test.line;
    EXPECT_EQ(fixed.platform.files.at("q7r_info.txt.bak"), test.content) << test.line;
    ASSERT_EQ(fixed.outcome.converted.size(), 1U) << test.line;
    EXPECT_EQ(fixed.outcome.converted[0],
              test.line + " umgewandelt, das Original steht in q7r_info.txt.bak");
    EXPECT_EQ(CheckCompetition(fixed.platform).ExitStatus(), 0) << test.line;
  }
}

// What --fix cannot convert safely it leaves alone, every file, and says why.
TEST(FixTest, Refusals) {
  const struct {
    const char* what;
    std::string content;
    std::string backup;  // NAME.bak when not empty
    bool link = false;
    std::string finding;
  } cases[] = {
      {"partly UTF-8", "Name: M\xC3\xBCller, J\x81rgen\n", "", false,
       "TEILN_02.dat:1:16: Fehler: die Datei ist nur zum Teil UTF-8: dieses Byte ist kein UTF-8, "
       "anderswo stehen UTF-8-Zeichen, und welche Zeichen gemeint sind, lässt sich nicht sicher "
       "sagen; bitte im Editor von Hand korrigieren; --fix ändert nichts"},
      {"U+FFFD", "Name: M\xEF\xBF\xBDller\n", "", false,
       "TEILN_02.dat:1:8: Fehler: das Ersatzzeichen \"\xEF\xBF\xBD\" (U+FFFD): ein Editor konnte "
       "hier ein Zeichen (meist einen Umlaut) nicht lesen und hat es ersetzt, das Zeichen ist "
       "verloren; bitte von Hand korrigieren; --fix ändert nichts"},
      {"U+FFFD with a backup", "Name: M\xEF\xBF\xBDller\n", "Name: M\x81ller\r\n", false,
       "TEILN_02.dat:1:8: Fehler: das Ersatzzeichen \"\xEF\xBF\xBD\" (U+FFFD): ein Editor konnte "
       "hier ein Zeichen (meist einen Umlaut) nicht lesen und hat es ersetzt, das Zeichen ist "
       "verloren; bitte von Hand korrigieren; TEILN_02.dat.bak enthält es vielleicht noch; --fix "
       "ändert nichts"},
      {"a dash in UTF-16", std::string("\xFF\xFEN\0\n\0\x13\x20", 8), "", false,
       "TEILN_02.dat:2:1: Fehler: das Zeichen \"\xE2\x80\x93\" (U+2013) gibt es in Codepage 437 "
       "nicht: bitte ersetzen; --fix ändert nichts"},
      {"a symbolic link", "Name: Pilot\n", "", true,
       "TEILN_02.dat: Fehler: ist ein symbolischer Verweis: --fix setzte an seine Stelle eine "
       "gewöhnliche Datei; bitte die Datei, auf die er zeigt, selbst umwandeln (q7r-check --fix "
       "in ihrem Ordner) oder den Verweis durch eine Kopie ersetzen; --fix ändert nichts"},
  };
  for (const auto& test : cases) {
    Files files = SmallCompetition();
    files["koeff.dat"] = AsUtf8WithLf(files["koeff.dat"]);  // would be converted
    files["TEILN_02.dat"] = test.content;
    if (!test.backup.empty()) files["TEILN_02.dat.bak"] = test.backup;
    Fixed fixed;
    if (test.link) fixed.platform.symbolicLinks.insert("TEILN_02.dat");
    Fix(fixed, files);
    EXPECT_EQ(fixed.platform.files, files) << test.what;
    EXPECT_TRUE(fixed.platform.created.empty()) << test.what;
    ASSERT_EQ(fixed.outcome.report.findings.size(), 1U) << test.what;
    EXPECT_EQ(FormatFinding(fixed.outcome.report.findings[0]), test.finding) << test.what;
    EXPECT_EQ(fixed.outcome.report.ExitStatus(), 2) << test.what;
  }
  // A link to a file in the legacy form needs nothing and is no error.
  Fixed fixed;
  fixed.platform.symbolicLinks.insert("TEILN_02.dat");
  Fix(fixed, SmallCompetition());
  EXPECT_EQ(fixed.outcome.report.ExitStatus(), 0);
}

// A platform on which one step of the replacement goes wrong.
class Troubled : public FakePlatform {
 public:
  std::string failClose;  // the file whose closing fails
  bool failRename = false;
  bool failFolder = false;
  bool changeOnRename = false;  // the disk gives back other bytes
  std::vector<std::string> flushedAtRename;

  int CreateNewForWriting(std::string_view name, FileHandle* handle) override {
    const int code = FakePlatform::CreateNewForWriting(name, handle);
    if (code == 0 && name == failClose) closing_ = *handle;
    return code;
  }
  int Close(FileHandle handle) override {
    const int code = FakePlatform::Close(handle);
    return handle == closing_ ? EIO : code;
  }
  int RenameFile(std::string_view from, std::string_view to) override {
    flushedAtRename = flushed;
    if (failRename) return EACCES;
    const int code = FakePlatform::RenameFile(from, to);
    if (changeOnRename) files[std::string(to)] += '\0';
    return code;
  }
  int FlushFolder() override {
    FakePlatform::FlushFolder();
    return failFolder ? EIO : 0;
  }

 private:
  FileHandle closing_ = kNoFile;
};

Files OneToConvert() {
  Files files = SmallCompetition();
  files["koeff.dat"] = AsUtf8WithLf(files["koeff.dat"]);
  return files;
}

TEST(FixTest, BothFilesAreOnTheDiskBeforeTheRenameAndTheFolderAfterIt) {
  Troubled platform;
  platform.files = OneToConvert();
  const FixOutcome outcome = FixCompetition(platform);
  EXPECT_EQ(outcome.report.ExitStatus(), 0);
  EXPECT_EQ(platform.flushedAtRename,
            (std::vector<std::string>{"koeff.dat.q7r-fix", "koeff.dat.bak"}));
  EXPECT_EQ(platform.flushed,
            (std::vector<std::string>{"koeff.dat.q7r-fix", "koeff.dat.bak", "."}));
  // The original's permissions on both new files.
  EXPECT_EQ(platform.permissionCopies,
            (std::vector<std::pair<std::string, std::string>>{{"koeff.dat", "koeff.dat.q7r-fix"},
                                                              {"koeff.dat", "koeff.dat.bak"}}));
}

// A failed close or rename is rolled back; a failed folder flush or a file
// that reads back otherwise is never reported as a success.
TEST(FixTest, AFailureNeverEndsAsSuccess) {
  const struct {
    const char* what;
    std::string failClose;
    bool failRename;
    bool failFolder;
    bool changeOnRename;
    bool rolledBack;
    std::string finding;
  } cases[] = {
      {"close of the conversion", "koeff.dat.q7r-fix", false, false, false, true,
       "koeff.dat: Fehler: konnte nicht umgewandelt werden: Fehler 5; die Datei ist unverändert, "
       "die weiteren Dateien auch"},
      {"close of the backup", "koeff.dat.bak", false, false, false, true,
       "koeff.dat: Fehler: konnte nicht umgewandelt werden: Fehler 5; die Datei ist unverändert, "
       "die weiteren Dateien auch"},
      {"rename", "", true, false, false, true,
       "koeff.dat: Fehler: konnte nicht umgewandelt werden: Fehler 13; die Datei ist "
       "unverändert, die weiteren Dateien auch"},
      {"folder flush", "", false, true, false, false,
       "koeff.dat: Fehler: ist umgewandelt, aber der Ordner ließ sich nicht auf den Datenträger "
       "schreiben: Fehler 5; nach einem Stromausfall kann die Umwandlung fehlen; das Original "
       "steht in koeff.dat.bak, die weiteren Dateien sind unverändert"},
      {"bytes read back", "", false, false, true, false,
       "koeff.dat: Fehler: ist umgewandelt, liest sich danach aber nicht so, wie --fix sie "
       "geschrieben hat; das Original steht in koeff.dat.bak, die weiteren Dateien sind "
       "unverändert"},
  };
  for (const auto& test : cases) {
    Troubled platform;
    Files files = OneToConvert();
    files["TEILN_01.dat"] = AsUtf8WithLf(files["TEILN_01.dat"]);  // the next file stays
    platform.files = files;
    platform.failClose = test.failClose;
    platform.failRename = test.failRename;
    platform.failFolder = test.failFolder;
    platform.changeOnRename = test.changeOnRename;
    const FixOutcome outcome = FixCompetition(platform);
    EXPECT_TRUE(outcome.converted.empty()) << test.what;
    ASSERT_EQ(outcome.report.findings.size(), 1U) << test.what;
    EXPECT_EQ(FormatFinding(outcome.report.findings[0]), test.finding) << test.what;
    EXPECT_EQ(outcome.report.ExitStatus(), 2) << test.what;
    EXPECT_EQ(platform.files.at("TEILN_01.dat"), files.at("TEILN_01.dat")) << test.what;
    if (test.rolledBack) {
      EXPECT_EQ(platform.files, files) << test.what;
    }
    EXPECT_EQ(platform.openFiles(), 0) << test.what;
  }
}

}  // namespace
}  // namespace q7r
