// The series' reports are never written through a link into an input of
// the series or of one of its competitions.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_process.h"

namespace q7r {
namespace {

namespace fs = std::filesystem;

// The three cases link one report name each to a different input: two files of the competition
// folder and the series file itself. The series is otherwise complete, so the refusal comes from
// the link.
TEST(SeriesOutputTest, AReportNameThatLeadsToAnInputIsRefused) {
  struct Case {
    const char* report;
    const char* target;
  };
  for (const Case c : {Case{"Serie.txt", "lauf1/koeff.dat"}, Case{"Serie.csv", "serienwertung.txt"},
                       Case{"Serie.html", "lauf1/TEILN_03.dat"}}) {
    SCOPED_TRACE(c.report);
    const testing::ScratchFolder folder;
    const fs::path root(folder.path());
    fs::create_directory(root / "lauf1");
    fs::copy(fs::path(Q7R_SOURCE_DIR) / "examples", root / "lauf1");
    folder.Write("serienwertung.txt", "Titel: Pokal\nWettbewerb: lauf1 g 3\nPunkte: Promille\n");
    const std::string before = folder.Read(c.target);
    // A relative link target is resolved from the folder that holds the link, so the same string
    // serves both here and for the reads through the scratch folder.
    fs::create_symlink(c.target, root / c.report);
    const testing::ProcessResult result =
        testing::RunProgramFile(Q7R_EXPORT_BINARY, folder.path(), {"serie"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.errors.find(std::string("q7r-export: ") + c.report + " nicht geschrieben: "),
              std::string::npos)
        << result.errors;
    // Opening the report for writing would follow the link and change this input, so its bytes
    // must match those read before the run.
    EXPECT_EQ(folder.Read(c.target), before);
  }
}

}  // namespace
}  // namespace q7r
