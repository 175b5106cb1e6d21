// The common part of the checker's rules for one file: where its findings
// go, the stop after a fault that makes the rest of the file meaningless,
// its line ends, and the words for numbers that are no numbers.
#ifndef Q7R_CHECK_FILE_RULES_H_
#define Q7R_CHECK_FILE_RULES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "check/finding.h"
#include "check/legacy_text.h"
#include "check/source_file.h"
#include "input/reader_observer.h"

namespace q7r {

inline constexpr std::string_view kCascadeNote = "; weitere Meldungen zu dieser Datei entfallen";

// A text from a file in quotes, with its control bytes shown.
std::string Quoted(std::string_view bytes);

std::string_view FieldName(HeaderField field);
std::string_view TableName(ItemTable table);
int TableRows(ItemTable table);

// Why a token is no number of the expected form, as a hint for the scorer
// (empty when there is nothing more to say than the token itself).
std::string TokenHint(std::string_view token, bool integer);

// The text without blanks and tabs at either end.
std::string_view Trimmed(std::string_view text);

// A label as a name in a message: the label without its blanks, when it is
// one line of text; otherwise the table's row.
std::string RowName(ItemTable table, int item, std::string_view label);

// The number at the end of a label ("Flugfigur 12" gives 12), if any.
std::optional<int> TrailingNumber(std::string_view label);

// The offset of the line after the one at offset (the end when none).
std::uint64_t NextLine(std::string_view bytes, std::uint64_t offset);

// A text of one or more lines as a scorer reads it: each line in quotes,
// an empty one named as such ("eine leere Zeile, dann "Baupunkt 3"").
std::string LinesInWords(std::string_view text);

// The common part of the rules of one file: its bytes, where the findings
// go, and the stop after a fault that makes the rest of the file meaningless.
class FileRules : public ReaderObserver {
 public:
  FileRules(const SourceFile& source, CheckReport& report) : source_(source), report_(report) {}

  bool stopped() const { return stopped_; }
  bool hadError() const { return errors_ > 0; }

  // The file's characters and line ends, before the reader starts (in
  // encoding_rules.cc): UTF-16, line ends that the run does not know, a
  // no-break space. consequence: what a file read as one line does to the
  // run; backup: the name of NAME.bak when there is one, else empty.
  void CheckCharacters(std::string_view consequence, std::string backup);

  // Where the reader has got to, told by every event before its rules.
  void Reached(std::uint64_t offset);

 protected:
  // What a finding means for the rest of the file.
  enum class Then {
    kGoOn,
    // The run stops or waits here, or reads nothing more from the file.
    kStop,
    // The fault shifts what the reader sees after it, so whatever it finds
    // later in the file says nothing: the finding says so, once.
    kStopAndSay,
  };
  void Add(std::uint64_t offset, Severity severity, std::string text, Then then = Then::kGoOn) {
    Push(source_.At(offset, severity, std::move(text)), then);
  }
  // A finding about the file as a whole.
  void AddWhole(Severity severity, std::string text, Then then) {
    Push(source_.Whole(severity, std::move(text)), then);
  }

  // A warning when a text of the file (what: "Name", "die Bezeichnung")
  // holds characters that the reports show wrongly; whether there was one.
  bool NoteCharacters(std::uint64_t offset, std::string_view what, std::string_view text);

  bool AtEndMark(std::uint64_t offset) const;
  std::string WhereFileEnds(std::uint64_t offset) const;

  // A number read for what; gives true when it is a valid number (for the
  // caller's further rules), and reports it otherwise.
  bool Explain(const NumberRead& read, const std::string& what, bool integer,
               std::string_view missingConsequence, std::string_view slideHint = {});

  // A number that is the file's last bytes, with no line end after it: the
  // file may have been cut inside it. Gives true when it said so.
  bool CutAtEnd(const NumberRead& read, const std::string& what);

  const SourceFile& source_;
  CheckReport& report_;
  // What the run shows on the console when it stops at this file.
  std::string runSays_;

 private:
  void Push(Finding finding, Then then);

  bool stopped_ = false;
  int errors_ = 0;
  std::optional<std::size_t> loneLf_;
  TextEncoding encoding_ = TextEncoding::kCp437;
  std::string backup_;
  // What --fix does with the file, for the end of a finding.
  std::string fixHint_;
};

}  // namespace q7r

#endif  // Q7R_CHECK_FILE_RULES_H_
