// TextOutput: the report files and the console, written through the same
// few write steps. A report file is code page 437 with CR LF line ends,
// collected and handed to the file in blocks; the console shows the same
// text as UTF-8 lines. While a failure is pending every write does nothing.
#ifndef Q7R_TEXTIO_TEXT_OUTPUT_H_
#define Q7R_TEXTIO_TEXT_OUTPUT_H_

#include <string>
#include <string_view>

#include "platform/files.h"
#include "textio/console.h"
#include "textio/io_status.h"

namespace q7r {

class TextWriter {
 public:
  explicit TextWriter(IoStatus& status) : status_(status) {}
  virtual ~TextWriter() = default;
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;

  void WriteText(std::string_view text);
  void WriteLineEnd();

 protected:
  IoStatus& status() { return status_; }

 private:
  // Whether the target can take text; records the failure when it cannot.
  virtual bool Writable() = 0;
  virtual void Put(std::string_view bytes) = 0;
  virtual void PutLineEnd() = 0;
  bool Ready() { return !status_.Pending() && Writable(); }

  IoStatus& status_;
};

// What kept the report last created from being written completely.
struct ReportFailure {
  enum class Kind {
    kNone,            // created, written whole and closed
    kCreate,          // the file could not be created
    kWrite,           // a block could not be written
    kDiskFull,        // a block was written only in part
    kClose,           // closing failed
    kEarlierFailure,  // a failure still pending from an earlier step kept
                      // every write from happening
  };
  Kind kind = Kind::kNone;
  int code = 0;  // the platform's failure code for kCreate, kWrite and kClose
};

class OutputTextFile : public TextWriter {
 public:
  OutputTextFile(Files& files, IoStatus& status) : TextWriter(status), files_(files) {}
  ~OutputTextFile() override;

  // Creates the file, or empties an existing one. Carried out even while a
  // failure is pending; its own failure replaces that one.
  void CreateForWriting(std::string_view name);
  // Writes what is still collected, then closes; 103 when not open.
  void CloseTextFile();
  // The first thing that went wrong with the report last created, from its
  // creation to its close; kNone while it has been written completely.
  const ReportFailure& reportFailure() const { return reportFailure_; }

 private:
  bool Writable() override;
  void Put(std::string_view bytes) override;
  void PutLineEnd() override { Put("\r\n"); }
  void WriteCollected();
  void NoteFailure(ReportFailure::Kind kind, int code = 0) {
    if (reportFailure_.kind == ReportFailure::Kind::kNone) reportFailure_ = {kind, code};
  }

  Files& files_;
  ReportFailure reportFailure_;
  FileHandle handle_ = kNoFile;
  std::string collected_;
};

// ConsoleLog: the run's messages on the console. A failing console loses
// its text without touching IoStatus; a failure pending from a file step
// still silences it.
class ConsoleLog : public TextWriter {
 public:
  ConsoleLog(Console& console, IoStatus& status) : TextWriter(status), console_(console) {}

 private:
  bool Writable() override { return true; }
  void Put(std::string_view bytes) override { console_.Write(bytes); }
  void PutLineEnd() override { console_.LineEnd(); }

  Console& console_;
};

}  // namespace q7r

#endif  // Q7R_TEXTIO_TEXT_OUTPUT_H_
