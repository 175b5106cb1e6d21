// The judges' report never writes into one of the competition's input
// files, whatever link leads there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_process.h"

namespace q7r {
namespace {

namespace fs = std::filesystem;
using q7r::testing::ProcessResult;
using q7r::testing::RunProgramFile;
using q7r::testing::ScratchFolder;

TEST(JudgesOutputTest, ANameLinkedToAnInputIsRefused) {
  for (const char* name : {"Punktrichter.html", "Punktrichter.csv"}) {
    SCOPED_TRACE(name);
    // A fresh folder for each name, so the link made for the page is gone when the CSV is tried
    // and each refusal is tested alone.
    ScratchFolder folder;
    folder.CopyFrom(std::string(Q7R_SOURCE_DIR) + "/examples");
    const std::string pilot = folder.Read("TEILN_01.dat");
    // The relative target resolves beside the link, so a write that followed it would overwrite
    // the copied TEILN_01.dat, which is why its bytes are read beforehand.
    fs::create_symlink("TEILN_01.dat", fs::path(folder.path()) / name);
    const ProcessResult result =
        RunProgramFile(Q7R_EXPORT_BINARY, folder.path(), {"punktrichter", "g", "3"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.errors.find(std::string("q7r-export: ") + name + " nicht geschrieben: "),
              std::string::npos)
        << result.errors;
    EXPECT_EQ(folder.Read("TEILN_01.dat"), pilot);
  }
}

}  // namespace
}  // namespace q7r
