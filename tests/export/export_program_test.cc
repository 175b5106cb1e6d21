// q7r-export as a process: a folder or an output that cannot be used, and
// the bytes on standard output.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/run_process.h"

namespace q7r {
namespace {

using q7r::testing::ProcessResult;
using q7r::testing::RedirectedConsole;
using q7r::testing::RunProgramFile;
using q7r::testing::ScratchFolder;

std::string Examples() { return std::string(Q7R_SOURCE_DIR) + "/examples"; }

ProcessResult Export(const std::string& folder, const std::vector<std::string>& arguments) {
  return RunProgramFile(Q7R_EXPORT_BINARY, folder, arguments);
}

// What cannot be used is named with the platform's reason in German: a
// folder that is not there, an output in a folder that is not there, an
// output that would be an input file.
TEST(ExportProgramTest, FailuresNamedInGerman) {
  ScratchFolder folder;
  folder.CopyFrom(Examples());
  const std::string missing = folder.path() + "/nicht-da";
  ProcessResult result = Export(folder.path(), {"csv", "g", "3", missing});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.errors, RedirectedConsole("q7r-export: Ordner " + missing +
                                             " nicht lesbar: Pfad nicht gefunden\n"));
  result = Export(folder.path(), {"html", "-o", "nicht-da/x.html", "g", "3"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(
      result.errors,
      RedirectedConsole("q7r-export: nicht-da/x.html nicht geschrieben: Pfad nicht gefunden\n"));
  result = Export(folder.path(), {"csv", "-o", "koeff.dat", "g", "3"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.errors,
            RedirectedConsole("q7r-export: koeff.dat nicht geschrieben: der Name f\xC3\xBChrt auf "
                              "eine Eingabedatei, die unver\xC3\xA4ndert bleibt\n"));
}

// The bytes without the line that tells when they were made: two exports
// a second apart differ only there.
std::string Timeless(const std::string& bytes) {
  std::string kept;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = std::min(bytes.find('\n', start), bytes.size() - 1) + 1;
    const std::string line = bytes.substr(start, end - start);
    if (line.find(" Uhr") == std::string::npos) kept += line;
    start = end;
  }
  return kept;
}

// The export on standard output is the file's bytes, CR LF unchanged (on
// Windows too, where a text stream would double the CR); the name of a
// written file is shown on the console.
TEST(ExportProgramTest, StandardOutputCarriesTheFilesBytes) {
  ScratchFolder folder;
  folder.CopyFrom(Examples());
  for (const char* format : {"csv", "html"}) {
    SCOPED_TRACE(format);
    const ProcessResult piped = Export(folder.path(), {format, "-o", "-", "g", "3"});
    EXPECT_EQ(piped.exitStatus, 0);
    EXPECT_EQ(piped.errors, "");
    const std::string name = std::string("Ergebnis.") + format;
    const ProcessResult written = Export(folder.path(), {format, "g", "3"});
    EXPECT_EQ(written.exitStatus, 0);
    EXPECT_EQ(written.output, RedirectedConsole(name + "\n"));
    EXPECT_EQ(Timeless(piped.output), Timeless(folder.Read(name)));
  }
  EXPECT_NE(folder.Read("Ergebnis.csv").find("\r\n"), std::string::npos);
  EXPECT_EQ(folder.Read("Ergebnis.csv").find("\r\r"), std::string::npos);
}

}  // namespace
}  // namespace q7r
