// The desk's read-only view of the season's series: the page q7r-export
// serie writes, from the files as they stand, nothing written, and the
// desk's own folder entered again after the walk through the competitions.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "desk/desk.h"
#include "platform/system_platform.h"
#include "series/series_report.h"
#include "series/series_run.h"
#include "support/fake_platform.h"
#include "support/run_process.h"
#include "web/server.h"

namespace q7r::web {
namespace {

namespace fs = std::filesystem;

constexpr const char* kToken = "0123456789abcdef0123456789abcdef";
constexpr const char* kSeriesFile =
    "Titel: Pokal\nWettbewerb: lauf1 g 3\nWettbewerb: lauf2 g 3\nPunkte: Promille\n";

// A series of two competitions on disk, the desk on the first of them.
class SeriesViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    started = fs::current_path();
    for (const char* lauf : {"lauf1", "lauf2"}) {
      fs::create_directory(root / lauf);
      fs::copy(fs::path(Q7R_SOURCE_DIR) / "examples", root / lauf);
    }
    // The second competition without its last pilot, so that the two differ.
    fs::remove(root / "lauf2" / "TEILN_12.dat");
    folder.Write("serienwertung.txt", kSeriesFile);
    ASSERT_EQ(platform->EnterFolder(Own()), 0);
    ASSERT_EQ(platform->CreateFolder(desk::kHistoryFolder), 0);
    ASSERT_TRUE(desk.Load());
    server.ShowSeries(root.string(), Own());
    port = server.Bind(0);
    ASSERT_GT(port, 0);
    serving = std::thread([this] { server.Serve(); });
    client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_connection_timeout(5);
    for (int i = 0; i < 200 && !client->Get("/favicon.ico"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  void TearDown() override {
    server.Stop();
    serving.join();
    fs::current_path(started);
  }

  std::string Own() const { return (root / "lauf1").string(); }

  // The page q7r-export serie writes for the series as it stands now.
  std::string Expected() {
    const std::unique_ptr<Platform> elsewhere = MakeSystemPlatform();
    const SeriesOutcome outcome = EvaluateSeries(*elsewhere, root.string());
    EXPECT_FALSE(outcome.refused);
    EXPECT_EQ(platform->EnterFolder(Own()), 0);
    return SeriesHtml(outcome.series);
  }
  // The page, checked against the series evaluated just before and just
  // after it (the page shows the minute it was made).
  void ExpectSeriesPage() {
    const std::string before = Expected();
    const httplib::Result page = client->Get("/serie");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200) << page->body;
    EXPECT_TRUE(page->body == before || page->body == Expected());
  }

  httplib::Result SaveMark(const std::string& value) {
    const std::string own = "127.0.0.1:" + std::to_string(port);
    const httplib::Headers headers{
        {"Host", own}, {"Origin", "http://" + own}, {"X-Q7R-Token", kToken}};
    return client->Post(
        "/api/mark", headers,
        R"({"pilot":3,"table":"flight","item":2,"round":3,"judge":1,"value":")" + value + R"("})",
        "application/json");
  }

  fs::path started;
  const testing::ScratchFolder folder;
  const fs::path root{folder.path()};
  const std::unique_ptr<Platform> platform = MakeSystemPlatform();
  desk::Desk desk{*platform};
  DeskServer server{desk, kToken};
  int port = 0;
  std::thread serving;
  std::unique_ptr<httplib::Client> client;
};

TEST_F(SeriesViewTest, ServesTheExportsPageWithTheDesksLatestMarks) {
  const auto names = folder.Names();
  ExpectSeriesPage();
  const httplib::Result page = client->Get("/serie");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(page->get_header_value_count("Content-Security-Policy"), 1U);
  EXPECT_EQ(page->get_header_value("Content-Security-Policy"),
            "default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'none'; "
            "form-action 'none'");
  // Nothing written beside the series file.
  EXPECT_EQ(folder.Names(), names);

  // A mark saved through the desk shows in the series at once.
  const httplib::Result saved = SaveMark("1");
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->status, 200) << saved->body;
  const httplib::Result changed = client->Get("/serie");
  ASSERT_TRUE(changed);
  EXPECT_NE(changed->body, page->body);
  ExpectSeriesPage();

  const httplib::Result deskPage = client->Get("/");
  ASSERT_TRUE(deskPage);
  EXPECT_NE(deskPage->body.find("data-series=\"ja\""), std::string::npos);
  EXPECT_NE(deskPage->body.find("href=\"/serie\""), std::string::npos);
}

// After the series, good or refused, the desk's own folder is the working
// directory again: a mark saved next lands in the desk's file, not in the
// series folder or the last competition's.
TEST_F(SeriesViewTest, AMarkSavedAfterTheSeriesLandsInTheDesksFolder) {
  struct Case {
    const char* what;
    const char* seriesFile;
    int status;
    const char* shown;  // in the page
  };
  const Case cases[] = {
      {"good", kSeriesFile, 200, "Serienwertung"},
      {"Fehler in a competition",
       "Titel: Pokal\nWettbewerb: lauf1 g 3\nWettbewerb: lauf3 g 3\nPunkte: Promille\n", 422,
       "koeff.dat"},
      {"Fehler in the series file", "Titel: Pokal\nWettbewerb: lauf1 x 3\nPunkte: Promille\n", 422,
       "serienwertung.txt:2:"},
  };
  const std::string values[] = {"4,5", "6", "7,5"};
  // A competition whose coefficient file is missing.
  fs::create_directory(root / "lauf3");
  fs::copy_file(root / "lauf1" / "TEILN_01.dat", root / "lauf3" / "TEILN_01.dat");
  const std::string lauf2 = folder.Read("lauf2/TEILN_03.dat");
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    folder.Write("serienwertung.txt", c.seriesFile);
    const httplib::Result page = client->Get("/serie");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, c.status) << page->body;
    EXPECT_NE(page->body.find(c.shown), std::string::npos) << page->body;
    if (c.status == 422) {
      EXPECT_NE(page->body.find("Serienwertung nicht möglich"), std::string::npos);
      EXPECT_NE(page->body.find("Fehler"), std::string::npos);
    }

    const httplib::Result saved = SaveMark(values[i]);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->status, 200) << saved->body;
    std::string steigflug = values[i];
    if (steigflug.size() > 1) steigflug.replace(1, 1, ".");
    const std::string file = folder.Read("lauf1/TEILN_03.dat");
    EXPECT_NE(file.find("Steigflug:              8    8  8.5    8.5    9    8" +
                        std::string(7 - steigflug.size(), ' ') + steigflug),
              std::string::npos)
        << file;
    EXPECT_FALSE(folder.Exists("TEILN_03.dat"));
    EXPECT_EQ(folder.Read("lauf2/TEILN_03.dat"), lauf2);
    EXPECT_EQ(fs::current_path(), fs::path(Own()));
  }
}

TEST(SeriesViewWithoutSeriesTest, NoPageAndNoLink) {
  FakePlatform platform;
  desk::Desk desk{platform};
  DeskServer server{desk, kToken};
  const int port = server.Bind(0);
  ASSERT_GT(port, 0);
  std::thread serving([&server] { server.Serve(); });
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(5);
  for (int i = 0; i < 200 && !client.Get("/favicon.ico"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const httplib::Result page = client.Get("/serie");
  const httplib::Result deskPage = client.Get("/");
  server.Stop();
  serving.join();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 404);
  ASSERT_TRUE(deskPage);
  EXPECT_NE(deskPage->body.find("data-series=\"nein\""), std::string::npos);
}

}  // namespace
}  // namespace q7r::web
