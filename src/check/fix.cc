/*
 * Converts the competition's input files to code page 437 in two passes. The first reads and
 * converts every file in memory and collects the reasons against it; a single error there ends the
 * run before anything is written. The second writes each changed file through a temporary file, a
 * backup and a rename, and ends at the first failure. Files finished before that failure stay
 * converted, and the outcome lists them beside the findings.
 */
#include "check/fix.h"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "check/legacy_text.h"
#include "check/source_file.h"
#include "input/input_names.h"
#include "platform/new_file.h"

namespace q7r {

namespace {

// Both suffixes are appended to the full name, so TEILN_03.dat gets TEILN_03.dat.bak as its
// backup.
constexpr std::string_view kBackupSuffix = ".bak";
constexpr std::string_view kTemporarySuffix = ".q7r-fix";

// Both forms stay in memory between the passes: the backup is written from the bytes that were
// read for the conversion, not from a second reading.
struct PlannedFix {
  std::string name;
  std::string original;
  std::string converted;
  TextEncoding encoding = TextEncoding::kCp437;
};

std::string CodePoint(char32_t character) {
  // The text needs at most 11 bytes: "U+", eight hexadecimal digits and the closing zero. Short
  // values are padded to four digits, so 0xE9 gives U+00E9.
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(character));
  return text;
}

// Good for a single Run, which moves the outcome out of the object.
class Fixer {
 public:
  explicit Fixer(Platform& platform) : platform_(platform) {}

  FixOutcome Run() {
    // Planning goes on after a refusal, so one run names the obstacles of all files.
    for (const std::string& name : CompetitionInputNames()) Plan(name);
    if (outcome_.report.Count(Severity::kError) > 0) return std::move(outcome_);
    for (const PlannedFix& fix : planned_) {
      if (!Apply(fix)) break;
    }
    return std::move(outcome_);
  }

 private:
  void Plan(const std::string& wanted) {
    // From here on the name as the folder spells it is used, for messages and for new files alike.
    // An input that is absent is no error.
    const std::string name = platform_.InputFileName(wanted);
    if (name.empty()) return;
    std::string bytes;
    std::uint64_t tooLarge = 0;
    if (const int code = ReadWholeFile(platform_, name, &bytes, &tooLarge); code != 0) {
      Refuse(Finding{name, 0, 0, Severity::kError,
                     "kann nicht gelesen werden: " + platform_.DescribeFailure(code)});
      return;
    }
    if (tooLarge != 0) {
      Refuse(Finding{name, 0, 0, Severity::kError, TooLargeText(tooLarge)});
      return;
    }
    // Only files read in full are counted, including those that turn out to need no change.
    ++outcome_.report.filesRead;
    LegacyConversion conversion = ConvertToLegacy(bytes);
    const SourceFile source(platform_, name, bytes);
    const std::string backup = name + std::string(kBackupSuffix);
    // This comes before the test for single characters, because in a mixed file it is not certain
    // which character a byte stands for.
    if (conversion.encoding == TextEncoding::kPartlyUtf8) {
      // Which of the other bytes are meant as what cannot be told.
      Refuse(source.At(FirstNonUtf8Byte(bytes).value_or(0), Severity::kError,
                       "die Datei ist nur zum Teil UTF-8: dieses Byte ist kein UTF-8, anderswo "
                       "stehen UTF-8-Zeichen, und welche Zeichen gemeint sind, lässt sich nicht "
                       "sicher sagen; bitte im Editor von Hand korrigieren"));
      return;
    }
    if (conversion.unconvertibleAt) {
      Finding finding{name, conversion.line, conversion.column, Severity::kError, ""};
      // A lost letter cannot be replaced by rule, so the user is sent to the backup if there is
      // one.
      if (conversion.unconvertible == kReplacementCharacter) {
        finding.text =
            "das Ersatzzeichen \"" + Utf8Of(kReplacementCharacter) +
            "\" (U+FFFD): ein Editor konnte hier ein Zeichen (meist einen Umlaut) nicht lesen "
            "und hat es ersetzt, das Zeichen ist verloren; bitte von Hand korrigieren" +
            (platform_.InputFileName(backup).empty()
                 ? std::string()
                 : "; " + backup + " enthält es vielleicht noch");
      } else {
        finding.text = "das Zeichen \"" + Utf8Of(conversion.unconvertible) + "\" (" +
                       CodePoint(conversion.unconvertible) +
                       ") gibt es in Codepage 437 nicht: bitte ersetzen";
      }
      Refuse(std::move(finding));
      return;
    }
    // This must stay ahead of the tests below. A file converted earlier has its .bak beside it,
    // and would otherwise make every later --fix refuse.
    if (conversion.bytes == bytes) return;
    // The rename in Apply would put a regular file in place of the link and leave the file it
    // points to unconverted.
    if (platform_.IsSymbolicLink(name)) {
      Refuse(Finding{name, 0, 0, Severity::kError,
                     "ist ein symbolischer Verweis: --fix setzte an seine Stelle eine gewöhnliche "
                     "Datei; bitte die Datei, auf die er zeigt, selbst umwandeln (q7r-check --fix "
                     "in ihrem Ordner) oder den Verweis durch eine Kopie ersetzen"});
      return;
    }
    // Apply removes both names when it fails, so neither may exist beforehand: it would delete a
    // file that this run did not create.
    for (const std::string_view suffix : {kBackupSuffix, kTemporarySuffix}) {
      const std::string other = name + std::string(suffix);
      if (!platform_.InputFileName(other).empty()) {
        Refuse(Finding{name, 0, 0, Severity::kError,
                       other + " gibt es schon: --fix überschreibt keine Datei; bitte " + other +
                           " verschieben oder löschen"});
        return;
      }
    }
    planned_.push_back(
        PlannedFix{name, std::move(bytes), std::move(conversion.bytes), conversion.encoding});
  }

  // The added words hold because an error in the report makes Run return before the first Apply. A
  // finding passed in here must therefore have severity kError.
  void Refuse(Finding finding) {
    finding.text += "; --fix ändert nichts";
    outcome_.report.findings.push_back(std::move(finding));
  }

  bool Apply(const PlannedFix& fix) {
    const std::string backup = fix.name + std::string(kBackupSuffix);
    const std::string temporary = fix.name + std::string(kTemporarySuffix);
    // The first failure stays in code and skips the steps after it. Until the rename, the original
    // is untouched under its own name.
    int code = WriteNewFile(platform_, platform_, temporary, fix.converted);
    if (code == 0) {
      code = WriteNewFile(platform_, platform_, backup, fix.original);
      if (code != 0) platform_.RemoveFile(temporary);
    }
    // Both new files get the original's permissions: a file only its owner
    // may read stays so, in either form.
    if (code == 0) code = platform_.CopyPermissions(fix.name, temporary);
    if (code == 0) code = platform_.CopyPermissions(fix.name, backup);
    // The rename comes last, when the backup is complete and both files have their permissions.
    // Done earlier, a failure after it could leave the converted file without its original.
    if (code == 0) code = platform_.RenameFile(temporary, fix.name);
    if (code != 0) {
      // No rename has succeeded here, so removing both new files leaves the folder with the
      // original alone.
      platform_.RemoveFile(temporary);
      platform_.RemoveFile(backup);
      outcome_.report.findings.push_back(
          Finding{fix.name, 0, 0, Severity::kError,
                  "konnte nicht umgewandelt werden: " + platform_.DescribeFailure(code) +
                      "; die Datei ist unverändert, die weiteren Dateien auch"});
      return false;
    }
    // From this point the file is converted. The failures below therefore keep the backup and name
    // it, instead of cleaning up.
    const std::string done = "; das Original steht in " + backup;
    // The rename is on the disk only with the folder.
    if (const int flushed = platform_.FlushFolder(); flushed != 0) {
      outcome_.report.findings.push_back(
          Finding{fix.name, 0, 0, Severity::kError,
                  "ist umgewandelt, aber der Ordner ließ sich nicht auf den Datenträger "
                  "schreiben: " +
                      platform_.DescribeFailure(flushed) +
                      "; nach einem Stromausfall kann die Umwandlung fehlen" + done +
                      ", die weiteren Dateien sind unverändert"});
      // The remaining files are left alone, and this one is not listed as converted although its
      // new form is in place.
      return false;
    }
    // What the run will read is what was meant to be written.
    std::string written;
    std::uint64_t tooLarge = 0;
    // The file is read again under its final name and compared byte for byte with the planned
    // form.
    code = ReadWholeFile(platform_, fix.name, &written, &tooLarge);
    if (code != 0 || tooLarge != 0 || written != fix.converted) {
      outcome_.report.findings.push_back(Finding{
          fix.name, 0, 0, Severity::kError,
          "ist umgewandelt, liest sich danach aber nicht so, wie --fix sie geschrieben hat" +
              (code != 0 ? " (" + platform_.DescribeFailure(code) + ")" : std::string()) + done +
              ", die weiteren Dateien sind unverändert"});
      return false;
    }
    // The source encoding is named only for Windows-1252 and UTF-16. A UTF-8 file, or one already
    // in code page 437 that needed only its line ends changed, gets the shorter sentence.
    const bool named = fix.encoding == TextEncoding::kWindows1252 ||
                       fix.encoding == TextEncoding::kUtf16Le ||
                       fix.encoding == TextEncoding::kUtf16Be;
    outcome_.converted.push_back(
        fix.name + ": " +
        (named ? "als " + std::string(EncodingName(fix.encoding)) + " gelesen und " : "") +
        "in Codepage 437 mit CR LF umgewandelt, das Original steht in " + backup);
    return true;
  }

  Platform& platform_;
  std::vector<PlannedFix> planned_;
  FixOutcome outcome_;
};

}  // namespace

FixOutcome FixCompetition(Platform& platform) { return Fixer(platform).Run(); }

}  // namespace q7r
