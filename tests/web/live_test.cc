// The live results as the server hands them out: what they hold, when
// their version moves, and which peers count as this machine.
#include "web/live.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "support/fake_platform.h"
#include "web/server.h"

namespace q7r::web {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

TEST(LoopbackPeerTest, OnlyTheLoopbackNetworkIsThisMachine) {
  const struct {
    const char* address;
    bool loopback;
  } cases[] = {
      {"127.0.0.1", true},
      {"127.255.3.4", true},
      {"::1", true},
      {"::ffff:127.0.0.1", true},
      {"::FFFF:127.0.0.2", true},
      {"10.0.0.1", false},
      {"192.168.1.5", false},
      {"::ffff:192.168.1.5", false},
      {"fe80::1", false},
      {"::2", false},
      {"", false},
      {"1127.0.0.1", false},
      {"127.0.0", false},
      {"127.0.0.1.5", false},
      {"127.0.0.256", false},
      {"127..0.1", false},
      {"127.0.0.1 ", false},
      {"0127.0.0.1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(LoopbackPeer(c.address), c.loopback) << c.address;
}

std::map<std::string, std::string> ExampleFiles() {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(std::string(Q7R_SOURCE_DIR) + "/examples")) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    files[entry.path().filename().string()] = bytes.str();
  }
  return files;
}

// The example competition behind a server on 127.0.0.1; its third judge
// gave no build marks to Anja Kämmerer (TEILN_06.dat) alone.
class LiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform.files = ExampleFiles();
    ASSERT_TRUE(desk.Load());
    port = server.Bind(0);
    ASSERT_GT(port, 0);
    serving = std::thread([this] { server.Serve(); });
    client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_connection_timeout(5);
    for (int i = 0; i < 200 && !client->Get("/api/live/version"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  void TearDown() override {
    server.Stop();
    serving.join();
  }

  json Get(const std::string& path) {
    const httplib::Result result = client->Get(path);
    if (!result || result->status != 200) return json();
    return json::parse(result->body);
  }
  int Post(const std::string& path, const json& body) {
    const std::string own = "127.0.0.1:" + std::to_string(port);
    const httplib::Headers headers{
        {"Host", own}, {"Origin", "http://" + own}, {"X-Q7R-Token", kToken}};
    const httplib::Result result = client->Post(path, headers, body.dump(), "application/json");
    return result ? result->status : 0;
  }

  static constexpr const char* kToken = "0123456789abcdef0123456789abcdef";
  FakePlatform platform;
  desk::Desk desk{platform};
  DeskServer server{desk, kToken, &platform};
  int port = 0;
  std::thread serving;
  std::unique_ptr<httplib::Client> client;
};

// Both results tables, the desk's and the live one, mark the build score of
// exactly the pilots whose total took it times the factor.
TEST_F(LiveTest, TheFactorIsMarkedExactlyWhereItMadeTheTotal) {
  const json live = Get("/api/live");
  const json state = Get("/api/competition");
  ASSERT_EQ(live["rows"].size(), 12U);
  EXPECT_EQ(live["buildFactor"], "1.5");
  EXPECT_EQ(state["results"]["buildFactor"], "1.5");
  for (const json* rows : {&live["rows"], &state["results"]["rows"]}) {
    for (const json& row : *rows) {
      EXPECT_EQ(row["buildFactored"], row["number"] == 6) << row.dump();
    }
  }
  const json& anja = live["rows"][3];
  EXPECT_EQ(anja["name"], "Anja Kämmerer");
  // 789.5 x 1.5 + 938.3: the sum of the columns is not the total.
  EXPECT_EQ(anja["build"], "789.5");
  EXPECT_EQ(anja["flight"], "938.3");
  EXPECT_EQ(anja["total"], "2122.5");

  // Judge 3's first build mark given, the factor no longer applies.
  ASSERT_EQ(Post("/api/mark",
                 {{"pilot", 6}, {"table", "build"}, {"item", 1}, {"judge", 3}, {"value", "7"}}),
            200);
  const json after = Get("/api/live");
  ASSERT_EQ(after["rows"].size(), 12U);
  for (const json& row : after["rows"]) EXPECT_FALSE(row["buildFactored"]);
}

// A saved change moves the version and stamps its time; a refused one and
// a run of the evaluation do not. The answer names the version it was
// built for and shows the change.
TEST_F(LiveTest, TheVersionMovesWithEverySavedChange) {
  const json first = Get("/api/live");
  const auto version = Get("/api/live/version")["version"].get<std::uint64_t>();
  EXPECT_EQ(first["version"], version);
  EXPECT_EQ(first["changedAt"], "14:05:09");
  EXPECT_FALSE(first["provisional"]);

  const json refused = {
      {"pilot", 3}, {"table", "build"}, {"item", 1}, {"judge", 1}, {"value", "11"}};
  EXPECT_EQ(Post("/api/mark", refused), 422);
  EXPECT_EQ(Post("/api/run", {{"mode", "g"}, {"rounds", "3"}}), 200);
  EXPECT_EQ(Get("/api/live/version")["version"], version);

  platform.now = LocalTime{2000, 3, 5, 9, 7, 3};
  const json opened = {{"pilot", 3}, {"table", "build"}, {"item", 1}, {"judge", 1}, {"value", ""}};
  ASSERT_EQ(Post("/api/mark", opened), 200);
  const auto next = Get("/api/live/version")["version"].get<std::uint64_t>();
  EXPECT_GT(next, version);
  const json live = Get("/api/live");
  EXPECT_EQ(live["version"], next);
  EXPECT_EQ(live["changedAt"], "09:07:03");
  EXPECT_TRUE(live["provisional"]);
  EXPECT_EQ(live["openMarks"], 1);
  int shown = 0;
  for (const json& row : live["rows"]) {
    if (row["number"] != 3) continue;
    EXPECT_TRUE(row["buildMarks"][0][0].is_null());
    EXPECT_FALSE(row["buildMarks"][0][1].is_null());
    ++shown;
  }
  EXPECT_EQ(shown, 1);
}

// The live results show what the printed reports show and nothing more:
// no remark, no token, no notes of the desk. They answer under any Host
// name, the desk's routes beside them do not.
TEST_F(LiveTest, TheLiveResultsHoldOnlyWhatThePrintedReportsShow) {
  ASSERT_EQ(Post("/api/pilot", {{"pilot", 2}, {"field", "remark"}, {"value", "Zahlt noch nach"}}),
            200);
  const httplib::Headers foreign{{"Host", "evil.example"}};
  for (const char* path : {"/api/live", "/live", "/live.js"}) {
    const httplib::Result result = client->Get(path, foreign);
    ASSERT_TRUE(result) << path;
    EXPECT_EQ(result->status, 200) << path;
    EXPECT_EQ(result->body.find("Zahlt"), std::string::npos) << path;
    EXPECT_EQ(result->body.find(kToken), std::string::npos) << path;
  }
  const json live = Get("/api/live");
  EXPECT_FALSE(live["rows"][0].contains("remark"));
  EXPECT_FALSE(live.contains("notes"));
  EXPECT_FALSE(live.contains("pilots"));
  for (const char* path : {"/", "/api/competition", "/api/lan"}) {
    const httplib::Result result = client->Get(path, foreign);
    ASSERT_TRUE(result) << path;
    EXPECT_EQ(result->status, 403) << path;
  }
}

// Not open to the network, the desk offers no address to type.
TEST_F(LiveTest, WithoutTheNetworkTheDeskShowsNoAddress) {
  const httplib::Result result =
      client->Get("/api/lan", {{"Host", "127.0.0.1:" + std::to_string(port)}});
  ASSERT_TRUE(result);
  const json lan = json::parse(result->body);
  EXPECT_FALSE(lan["lan"]);
  EXPECT_TRUE(lan["addresses"].empty());
}

}  // namespace
}  // namespace q7r::web
