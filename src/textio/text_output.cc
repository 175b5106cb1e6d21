#include "textio/text_output.h"

namespace q7r {

void TextWriter::WriteText(std::string_view text) {
  if (!Ready()) return;
  Put(text);
}

void TextWriter::WriteLineEnd() {
  if (!Ready()) return;
  PutLineEnd();
}

OutputTextFile::~OutputTextFile() {
  if (handle_ != kNoFile) CloseTextFile();
}

void OutputTextFile::CreateForWriting(std::string_view name) {
  if (handle_ != kNoFile) CloseTextFile();
  collected_.clear();
  reportFailure_ = {};
  FileHandle handle = kNoFile;
  const int code = files_.CreateForWriting(name, &handle);
  if (code != 0) {
    NoteFailure(ReportFailure::Kind::kCreate, code);
    status().Fail(code);
    return;
  }
  handle_ = handle;
  // Nothing tests the status while a report is written, so a failure that
  // is pending now silences every write of this report.
  if (status().Pending()) NoteFailure(ReportFailure::Kind::kEarlierFailure);
}

void OutputTextFile::CloseTextFile() {
  if (handle_ == kNoFile) {
    status().Fail(io_code::kNotOpen);
    return;
  }
  WriteCollected();
  const int code = files_.Close(handle_);
  handle_ = kNoFile;
  if (code != 0) {
    NoteFailure(ReportFailure::Kind::kClose, code);
    status().Fail(code);
  }
}

bool OutputTextFile::Writable() {
  if (handle_ != kNoFile) return true;
  status().Fail(io_code::kNotOpenForOutput);
  return false;
}

void OutputTextFile::Put(std::string_view bytes) {
  collected_.append(bytes);
  if (collected_.size() >= kFileBlockSize) WriteCollected();
}

// Hands the collected text to the file. Text collected in the same write
// step as a failure is dropped with it: nothing is written while a failure
// is pending.
void OutputTextFile::WriteCollected() {
  if (collected_.empty() || status().Pending()) {
    collected_.clear();
    return;
  }
  std::size_t written = 0;
  const int code = files_.WriteBlock(handle_, collected_.data(), collected_.size(), &written);
  if (code != 0) {
    NoteFailure(ReportFailure::Kind::kWrite, code);
    status().Fail(code);
  } else if (written < collected_.size()) {
    NoteFailure(ReportFailure::Kind::kDiskFull);
    status().Fail(io_code::kDiskFull);
  }
  collected_.clear();
}

}  // namespace q7r
