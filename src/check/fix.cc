#include "check/fix.h"

#include <cerrno>
#include <cstdio>
#include <optional>

#include "check/legacy_text.h"
#include "check/source_file.h"
#include "input/input_names.h"

namespace q7r {

namespace {

constexpr std::string_view kBackupSuffix = ".bak";
constexpr std::string_view kTemporarySuffix = ".q7r-fix";

struct PlannedFix {
  std::string name;
  std::string original;
  std::string converted;
};

std::string CodePoint(char32_t character) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(character));
  return text;
}

int WriteNewFile(Platform& platform, const std::string& name, std::string_view bytes) {
  FileHandle handle = kNoFile;
  if (const int code = platform.CreateNewForWriting(name, &handle); code != 0) return code;
  std::size_t done = 0;
  int code = 0;
  while (code == 0 && done < bytes.size()) {
    std::size_t written = 0;
    code = platform.WriteBlock(handle, bytes.data() + done, bytes.size() - done, &written);
    if (code == 0 && written == 0) code = ENOSPC;
    done += written;
  }
  const int closed = platform.Close(handle);
  if (code == 0) code = closed;
  if (code != 0) platform.RemoveFile(name);
  return code;
}

class Fixer {
 public:
  explicit Fixer(Platform& platform) : platform_(platform) {}

  FixOutcome Run() {
    for (const std::string& name : CompetitionInputNames()) Plan(name);
    if (outcome_.report.Count(Severity::kError) > 0) return std::move(outcome_);
    for (const PlannedFix& fix : planned_) {
      if (!Apply(fix)) break;
    }
    return std::move(outcome_);
  }

 private:
  void Plan(const std::string& wanted) {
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
    ++outcome_.report.filesRead;
    LegacyConversion conversion = ConvertToLegacy(bytes);
    if (conversion.unconvertibleAt) {
      const SourceFile source(platform_, name, bytes);
      const std::size_t at = *conversion.unconvertibleAt;
      Refuse(source.At(at, Severity::kError,
                       "das Zeichen \"" + bytes.substr(at, Utf8SequenceLength(bytes, at)) + "\" (" +
                           CodePoint(conversion.unconvertible) +
                           ") gibt es in Codepage 437 nicht: bitte ersetzen"));
      return;
    }
    if (conversion.bytes == bytes) return;
    for (const std::string_view suffix : {kBackupSuffix, kTemporarySuffix}) {
      const std::string other = name + std::string(suffix);
      if (!platform_.InputFileName(other).empty()) {
        Refuse(Finding{name, 0, 0, Severity::kError,
                       other + " gibt es schon: --fix überschreibt keine Datei"});
        return;
      }
    }
    planned_.push_back(PlannedFix{name, std::move(bytes), std::move(conversion.bytes)});
  }

  void Refuse(Finding finding) {
    finding.text += "; --fix ändert nichts";
    outcome_.report.findings.push_back(std::move(finding));
  }

  bool Apply(const PlannedFix& fix) {
    const std::string backup = fix.name + std::string(kBackupSuffix);
    const std::string temporary = fix.name + std::string(kTemporarySuffix);
    int code = WriteNewFile(platform_, temporary, fix.converted);
    if (code == 0) {
      code = WriteNewFile(platform_, backup, fix.original);
      if (code != 0) platform_.RemoveFile(temporary);
    }
    if (code == 0) {
      code = platform_.RenameFile(temporary, fix.name);
      if (code != 0) {
        platform_.RemoveFile(temporary);
        platform_.RemoveFile(backup);
      }
    }
    if (code != 0) {
      outcome_.report.findings.push_back(
          Finding{fix.name, 0, 0, Severity::kError,
                  "konnte nicht umgewandelt werden: " + platform_.DescribeFailure(code) +
                      "; die Datei ist unverändert, die weiteren Dateien auch"});
      return false;
    }
    outcome_.converted.push_back(
        fix.name + ": in Codepage 437 mit CR LF umgewandelt, das Original steht in " + backup);
    return true;
  }

  Platform& platform_;
  std::vector<PlannedFix> planned_;
  FixOutcome outcome_;
};

}  // namespace

FixOutcome FixCompetition(Platform& platform) { return Fixer(platform).Run(); }

}  // namespace q7r
