// q7r-check --fix on a real file system: permissions, symbolic links, files
// from Notepad, and a file far too large for a competition.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/competition_text.h"
#include "support/run_process.h"

namespace q7r {
namespace {

namespace fs = std::filesystem;
using q7r::testing::AsUtf8WithLf;
using q7r::testing::ProcessResult;
using q7r::testing::RunProgramFile;
using q7r::testing::ScratchFolder;
using q7r::testing::SmallCompetition;

ProcessResult Fix(const ScratchFolder& folder) {
  return RunProgramFile(Q7R_CHECK_BINARY, folder.path(), {"--fix"});
}

fs::perms PermissionsOf(const ScratchFolder& folder, const std::string& name) {
  // symlink_status describes the name itself and does not follow a link, so a link standing in
  // place of a file would report its own permissions here, not those of its target.
  return fs::symlink_status(fs::path(folder.path()) / name).permissions();
}

TEST(FixProgramTest, TheConvertedFileKeepsThePermissionsOfTheOriginal) {
  ScratchFolder folder;
  for (const auto& [name, content] : SmallCompetition()) folder.Write(name, content);
  // UTF-8 with bare LF gives --fix something to convert. With the untouched file there would be
  // nothing to rewrite, and so no .bak whose mode could be compared.
  folder.Write("koeff.dat", AsUtf8WithLf(SmallCompetition().at("koeff.dat")));
  // This is mode 0640. Under the common umask 022 a newly created file gets 0644, so a conversion
  // that forgot to carry the mode over would show.
  const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(fs::path(folder.path()) / "koeff.dat", mode);
  const ProcessResult result = Fix(folder);
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_EQ(folder.Read("koeff.dat"), SmallCompetition().at("koeff.dat"));
  EXPECT_EQ(PermissionsOf(folder, "koeff.dat"), mode);
  EXPECT_EQ(PermissionsOf(folder, "koeff.dat.bak"), mode);
}

TEST(FixProgramTest, ASymbolicLinkIsRefusedAndStaysALink) {
  ScratchFolder folder;
  ScratchFolder elsewhere;
  for (const auto& [name, content] : SmallCompetition()) folder.Write(name, content);
  // The target needs converting too: had the program followed the link, pilot.dat would have
  // changed, which the comparison at the end would notice.
  const std::string edited = AsUtf8WithLf(SmallCompetition().at("TEILN_02.dat"));
  elsewhere.Write("pilot.dat", edited);
  // create_symlink fails when the name already exists, so the regular file has to go first.
  fs::remove(fs::path(folder.path()) / "TEILN_02.dat");
  fs::create_symlink(fs::path(elsewhere.path()) / "pilot.dat",
                     fs::path(folder.path()) / "TEILN_02.dat");
  const ProcessResult result = Fix(folder);
  EXPECT_EQ(result.exitStatus, 2);
  EXPECT_NE(result.output.find("TEILN_02.dat: Fehler: ist ein symbolischer Verweis"),
            std::string::npos)
      << result.output;
  EXPECT_TRUE(fs::is_symlink(fs::path(folder.path()) / "TEILN_02.dat"));
  EXPECT_EQ(elsewhere.Read("pilot.dat"), edited);
  EXPECT_FALSE(folder.Exists("TEILN_02.dat.bak"));
}

// Notepad's "Unicode": converted, and the check after it reads it as the
// run does, with no NUL left.
TEST(FixProgramTest, Utf16FromNotepad) {
  ScratchFolder folder;
  for (const auto& [name, content] : SmallCompetition()) folder.Write(name, content);
  const std::string pilot = SmallCompetition().at("TEILN_01.dat");
  std::string utf16 = "\xFF\xFE";
  for (const char ch : pilot) {
    // The pilot file is in code page 437, where ä is 0x84; in UTF-16 it is 0x00E4, written low
    // byte first as the mark FF FE announces. Other bytes are passed on unchanged, which is right
    // only while they are ASCII.
    utf16 += ch == '\x84' ? '\xE4' : ch;  // ä of "Geräusch"
    utf16 += '\0';
  }
  folder.Write("TEILN_01.dat", utf16);
  // The plain check has to reject the file first; otherwise the exit status 0 after --fix would
  // prove nothing.
  const ProcessResult before = RunProgramFile(Q7R_CHECK_BINARY, folder.path(), {});
  EXPECT_EQ(before.exitStatus, 2);
  const ProcessResult result = Fix(folder);
  EXPECT_EQ(result.exitStatus, 0) << result.output;
  EXPECT_EQ(folder.Read("TEILN_01.dat"), pilot);
}

TEST(FixProgramTest, AFileFarTooLargeIsAFehler) {
  ScratchFolder folder;
  for (const auto& [name, content] : SmallCompetition()) folder.Write(name, content);
  // 64 shifted left by 20 is 67108864, the byte count the message below must name.
  folder.Write("TEILN_02.dat", std::string(std::size_t{64} << 20, '7'));
  for (const bool fix : {false, true}) {
    const ProcessResult result =
        RunProgramFile(Q7R_CHECK_BINARY, folder.path(),
                       fix ? std::vector<std::string>{"--fix"} : std::vector<std::string>{});
    EXPECT_EQ(result.exitStatus, 2) << fix;
    EXPECT_NE(result.output.find("TEILN_02.dat: Fehler: die Datei ist mit 67108864 Bytes viel "
                                 "zu groß"),
              std::string::npos)
        << result.output;
  }
}

}  // namespace
}  // namespace q7r
