// The desk's read-only view of the judges' report: the page q7r-export
// writes, for the files as they stand, and nothing written.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "desk/desk.h"
#include "judges/judges_html.h"
#include "support/fake_platform.h"
#include "web/server.h"

namespace q7r::web {
namespace {

namespace fs = std::filesystem;

// Runs the real server over HTTP on a second thread while the competition files stay in memory.
// The members are declared in the order they depend on each other: the desk works on the platform
// and the server on the desk, so they are also destroyed in the reverse order.
class JudgesViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& entry : fs::directory_iterator(std::string(Q7R_SOURCE_DIR) + "/examples")) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      platform.files[entry.path().filename().string()] = bytes.str();
    }
    ASSERT_TRUE(desk.Load());
    // Port 0 asks for any free port. It is bound before the thread starts, because the client
    // needs the number.
    port = server.Bind(0);
    ASSERT_GT(port, 0);
    serving = std::thread([this] { server.Serve(); });
    client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_connection_timeout(5);
    // Any HTTP answer ends the wait, whatever its status. Without one it gives up after 200 tries,
    // about two seconds of sleep.
    for (int i = 0; i < 200 && !client->Get("/favicon.ico"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  void TearDown() override {
    // Serve() returns only once stopped, so a join placed first would hang.
    server.Stop();
    serving.join();
  }

  // Works on a copy of the files as they are at the call, so nothing the export does there can
  // show up in the platform the test compares.
  std::string Expected(bool build, bool flight, std::int16_t rounds) {
    FakePlatform elsewhere;
    elsewhere.files = platform.files;
    std::string page;
    std::string fault;
    EXPECT_TRUE(JudgesHtmlOfFiles(elsewhere, elsewhere, {build, flight, rounds}, page, fault))
        << fault;
    return page;
  }

  FakePlatform platform;
  desk::Desk desk{platform};
  DeskServer server{desk, "0123456789abcdef0123456789abcdef"};
  int port = 0;
  std::thread serving;
  std::unique_ptr<httplib::Client> client;
};

TEST_F(JudgesViewTest, ServesTheExportsPageAndWritesNothing) {
  // The count of creations is kept as well, since a file rewritten with the same bytes would leave
  // the map equal.
  const auto files = platform.files;
  const std::size_t created = platform.created.size();
  const httplib::Result page = client->Get("/punktrichter");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
  EXPECT_EQ(page->body, Expected(true, true, 3));
  EXPECT_NE(page->body.find(kChangesNoScore), std::string::npos);
  // One policy, which lets the page's own styles through and nothing else.
  EXPECT_EQ(page->get_header_value_count("Content-Security-Policy"), 1U);
  EXPECT_EQ(page->get_header_value("Content-Security-Policy"),
            "default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'none'");

  // Mode f leaves the build part out, and one round replaces the three taken without a query.
  const httplib::Result flight = client->Get("/punktrichter?mode=f&rounds=1");
  ASSERT_TRUE(flight);
  EXPECT_EQ(flight->body, Expected(false, true, 1));
  EXPECT_TRUE(platform.files == files);
  EXPECT_EQ(platform.created.size(), created);

  const httplib::Result deskPage = client->Get("/");
  ASSERT_TRUE(deskPage);
  EXPECT_NE(deskPage->body.find("href=\"/punktrichter?mode=g&amp;rounds=3\""), std::string::npos);
}

TEST_F(JudgesViewTest, WhatARunWouldNotTakeIsRefused) {
  for (const char* query : {"?mode=x", "?rounds=0", "?mode=g&rounds=33"}) {
    const httplib::Result result = client->Get(std::string("/punktrichter") + query);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 400) << query;
  }
  // Removed after the desk has loaded, so the 422 shows that the page is made from the files at
  // each request.
  platform.files.erase("koeff.dat");
  const httplib::Result result = client->Get("/punktrichter");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 422);
  EXPECT_NE(result->body.find("koeff.dat fehlt"), std::string::npos) << result->body;
}

}  // namespace
}  // namespace q7r::web
