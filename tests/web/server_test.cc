/*
 * Runs the desk's server on a loopback port in a second thread and talks to it as a browser would,
 * with a platform that keeps the competition files in a map. Requests go through the HTTP client,
 * and the tests then compare the answer, the state read back and the bytes in the map. The fixture
 * binds, serves and waits for a first answer before a test begins, and stops the server before
 * joining its thread. Posts need the server's own Host, Origin and token, which Proper() supplies.
 * Expected pages and reports come from calling the evaluation or export directly on a separate
 * copy of the example files.
 */
#include "web/server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "app/run_control.h"
#include "evaluation/evaluation.h"
#include "export/judge_sheets.h"
#include "support/fake_platform.h"
#include "support/folder_platform.h"

namespace q7r::web {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Reads the folder afresh at each call, so the result serves both as a starting state and as the
// untouched original to compare with later.
std::map<std::string, std::string> ExampleFiles() {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(std::string(Q7R_SOURCE_DIR) + "/examples")) {
    // Binary mode keeps CR LF and the code page bytes as they are on disk; the tests compare whole
    // files byte for byte.
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    files[entry.path().filename().string()] = bytes.str();
  }
  return files;
}

// A stop that comes at once after the start (a signal as the program
// begins) still ends the server: the library would forget a stop asked
// before its loop runs.
TEST(DeskServerStop, AStopAtOnceAfterTheStartEndsTheServer) {
  FakePlatform platform;
  platform.files = ExampleFiles();
  desk::Desk desk{platform};
  ASSERT_TRUE(desk.Load());
  // Which thread gets ahead varies from run to run, so the start and stop are repeated with a new
  // server each time.
  for (int i = 0; i < 50; ++i) {
    DeskServer server{desk, "0123456789abcdef0123456789abcdef"};
    ASSERT_GT(server.Bind(0), 0);
    std::thread serving([&server] { server.Serve(); });
    server.Stop();
    // A lost stop would show here as a join that never returns, not as a failed expectation.
    serving.join();
  }
}

// A second desk never listens on a port a first one serves: it goes on to
// another port, or fails where the port was asked for.
TEST(DeskServerStop, TwoDesksNeverShareAPort) {
  FakePlatform platform;
  platform.files = ExampleFiles();
  desk::Desk desk{platform};
  ASSERT_TRUE(desk.Load());
  DeskServer first{desk, "0123456789abcdef0123456789abcdef"};
  const int port = first.Bind(0);
  ASSERT_GT(port, 0);
  std::thread serving([&first] { first.Serve(); });
  DeskServer second{desk, "fedcba9876543210fedcba9876543210"};
  // A port asked for by number is not exchanged for another: -1 reports that it is taken, while 0
  // would have let the system choose.
  EXPECT_EQ(second.Bind(port), -1);
  first.Stop();
  serving.join();
}

// The desk of the example competition behind a server on a free port.
class DeskServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform.files = ExampleFiles();
    ASSERT_TRUE(desk.Load());
    port = server.Bind(0);
    ASSERT_GT(port, 0);
    serving = std::thread([this] { server.Serve(); });
    client = std::make_unique<httplib::Client>("127.0.0.1", port);
    client->set_connection_timeout(5);
    // The thread may not be accepting yet when the client is made. The first answer of any status
    // ends the wait, and after 200 tries the test goes on regardless.
    for (int i = 0; i < 200 && !client->Get("/api/competition"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  void TearDown() override {
    server.Stop();
    serving.join();
  }

  // The Host the server accepts includes the port, so this is usable only after Bind() has set it.
  std::string Own() const { return "127.0.0.1:" + std::to_string(port); }
  // An empty origin or token leaves that header out altogether, which lets a test tell a missing
  // header from a wrong one.
  static httplib::Headers Headers(const std::string& host, const std::string& origin,
                                  const std::string& token) {
    httplib::Headers headers{{"Host", host}};
    if (!origin.empty()) headers.emplace("Origin", origin);
    if (!token.empty()) headers.emplace("X-Q7R-Token", token);
    return headers;
  }
  httplib::Headers Proper() const { return Headers(Own(), "http://" + Own(), kToken); }
  httplib::Result Post(const std::string& path, const json& body, const httplib::Headers& headers) {
    return client->Post(path, headers, body.dump(), "application/json");
  }

  // Has the form NewToken() gives, 32 hexadecimal digits, but is fixed so that the tests can send
  // it and search for it in the page.
  static constexpr const char* kToken = "0123456789abcdef0123456789abcdef";
  FolderPlatform platform;
  desk::Desk desk{platform};
  DeskServer server{desk, kToken};
  int port = 0;
  std::thread serving;
  std::unique_ptr<httplib::Client> client;
  // Pilot, item, round and judge count from 1, while the JSON state counts from 0: this mark is
  // read back at pilots[2], flight[1][2][0]. The value is typed with a comma and comes back as
  // 4.5.
  const json mark = {{"pilot", 3}, {"table", "flight"}, {"item", 2},
                     {"round", 3}, {"judge", 1},        {"value", "4,5"}};
};

// A saved mark is answered with its pilot, the count of open marks and the
// results, not the whole competition. The page takes that answer into the
// state it held; done so, it must give the state the desk now has: a
// changed value, a mark opened (the results turn provisional).
TEST_F(DeskServerTest, AMarkSavedLandsInTheFileAndItsAnswerCompletesTheState) {
  httplib::Result read = client->Get("/api/competition", Proper());
  ASSERT_TRUE(read);
  json state = json::parse(read->body);
  json opened = mark;
  // An empty value opens the mark again. Item 5 is a different mark from the first one, so both
  // changes can be checked at the end.
  opened["item"] = 5;
  opened["value"] = "";
  for (const json& typed : {mark, opened}) {
    const httplib::Result result = Post("/api/mark", typed, Proper());
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 200) << result->body;
    const json answer = json::parse(result->body);
    EXPECT_TRUE(answer["ok"]);
    EXPECT_FALSE(answer.contains("pilots"));
    // The answer names the change count it builds on. If that equals the count of the state held,
    // no other change lies between the two and the parts can be merged.
    EXPECT_EQ(answer["previousCount"], state["changeCount"]);
    state["pilots"][2] = answer["pilot"];
    for (const char* key : {"openMarks", "results", "changeCount"}) state[key] = answer[key];
    read = client->Get("/api/competition", Proper());
    ASSERT_TRUE(read);
    EXPECT_EQ(state, json::parse(read->body)) << typed;
  }
  // The line holds three judges for each of three rounds. Round 3, judge 1 is column (3 - 1) * 3 +
  // 1 = 7, where 4.5 now stands; the other eight marks must be unchanged.
  EXPECT_NE(platform.files["TEILN_03.dat"].find(
                "Steigflug:              8    8  8.5    8.5    9    8    4.5    8  9.5\r\n"),
            std::string::npos);
  EXPECT_EQ(state["pilots"][2]["flight"][1][2][0], "4.5");
  // An open mark is null in the state, which keeps it apart from a mark of zero.
  EXPECT_TRUE(state["pilots"][2]["flight"][4][2][0].is_null());
  EXPECT_EQ(state["openMarks"], 1);
  EXPECT_TRUE(state["results"]["provisional"]);
  EXPECT_EQ(state["results"]["rows"].size(), 12U);
}

TEST_F(DeskServerTest, ForeignRequestsAreRefusedAndChangeNothing) {
  const std::string own = Own();
  const std::string origin = "http://" + own;
  // Each case spoils one header and keeps the other two proper, so the 403 can only come from that
  // one.
  const struct {
    const char* what;
    httplib::Headers headers;
  } cases[] = {
      {"foreign Host", Headers("evil.example:" + std::to_string(port), origin, kToken)},
      {"Host without port", Headers("127.0.0.1", origin, kToken)},
      {"no token", Headers(own, origin, "")},
      {"wrong token", Headers(own, origin, "ffffffffffffffffffffffffffffffff")},
      {"foreign Origin", Headers(own, "http://evil.example", kToken)},
      {"no Origin", Headers(own, "", kToken)},
  };
  const auto before = platform.files;
  for (const auto& c : cases) {
    const httplib::Result result = Post("/api/mark", mark, c.headers);
    ASSERT_TRUE(result) << c.what;
    EXPECT_EQ(result->status, 403) << c.what;
    EXPECT_FALSE(json::parse(result->body)["error"].get<std::string>().empty()) << c.what;
  }
  EXPECT_EQ(platform.files, before);
  // Under a foreign name not even the competition is shown.
  const httplib::Result read =
      client->Get("/api/competition", Headers("evil.example:" + std::to_string(port), "", ""));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->status, 403);
  EXPECT_EQ(read->body.find("Peter"), std::string::npos);
}

TEST_F(DeskServerTest, OversizedAndMalformedRequestsChangeNothing) {
  const auto before = platform.files;
  json huge = mark;
  // The value alone is as long as the limit, so the JSON around it takes the body past it.
  huge["value"] = std::string(kMaxRequestBody, '7');
  httplib::Result result = Post("/api/mark", huge, Proper());
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 413);
  // The search text stops before the sharp s, so it does not depend on how that letter is encoded
  // in the body.
  EXPECT_NE(result->body.find("zu gro"), std::string::npos) << result->body;

  // Each body fails for a different reason: no JSON, an array instead of an object, a pilot given
  // as text, an unknown table, an item out of range and a mark above the scale.
  const std::string bodies[] = {
      "{nicht json",
      "[]",
      R"({"pilot":"3","table":"build","item":1,"judge":1,"value":"5"})",
      R"({"pilot":3,"table":"../koeff.dat","item":1,"judge":1,"value":"5"})",
      R"({"pilot":3,"table":"build","item":99,"judge":1,"value":"5"})",
      R"({"pilot":3,"table":"build","item":1,"judge":1,"value":"11"})"};
  for (const std::string& body : bodies) {
    result = client->Post("/api/mark", Proper(), body, "application/json");
    ASSERT_TRUE(result) << body;
    EXPECT_GE(result->status, 400) << body;
    // The conversion to a string throws if the field is missing or not text, so this also checks
    // that each refusal carries a message.
    const std::string error = json::parse(result->body)["error"];
    EXPECT_FALSE(error.empty()) << body;
  }
  result = Post("/api/run", {{"mode", "x"}, {"rounds", "3"}}, Proper());
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 400);
  EXPECT_EQ(platform.files, before);
}

TEST_F(DeskServerTest, AuswertenWritesTheBytesOfARun) {
  // The reference run starts from the same files and gets the same mode and rounds as program
  // arguments. The maps are compared whole, so a report that is missing, extra or different by one
  // byte fails the test.
  FakePlatform direct;
  direct.files = ExampleFiles();
  ASSERT_EQ(RunControl({"f", "2"}, direct), kRunComplete);
  const httplib::Result result = Post("/api/run", {{"mode", "f"}, {"rounds", "2"}}, Proper());
  ASSERT_TRUE(result);
  ASSERT_EQ(result->status, 200) << result->body;
  EXPECT_EQ(platform.files, direct.files);
  const json state = json::parse(result->body);
  EXPECT_EQ(state["run"]["exitStatus"], 0);
  EXPECT_EQ(state["run"]["console"], direct.console);
}

TEST_F(DeskServerTest, ThePageCarriesTheTokenAndANewPilotHasOpenMarks) {
  const httplib::Result page = client->Get("/");
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find(std::string("content=\"") + kToken + "\""), std::string::npos);
  EXPECT_NE(page->get_header_value("Content-Security-Policy").find("default-src 'self'"),
            std::string::npos);
  const httplib::Result added = Post("/api/pilots/add", json::object(), Proper());
  ASSERT_TRUE(added);
  const json state = json::parse(added->body);
  // The twelve example pilots fill indexes 0 to 11, so the new one is at 12.
  EXPECT_TRUE(state["pilots"][12]["build"][0][0].is_null());
  // The examples have no open marks, so all of these are the new pilot's: 8 build items by 3
  // judges and 13 flight items by 3 rounds and 3 judges, 24 + 117 = 141.
  EXPECT_EQ(state["openMarks"], 8 * 3 + 13 * 9);
  EXPECT_TRUE(state["results"]["provisional"]);
}

TEST_F(DeskServerTest, AnUnknownPathGetsAGermanAnswer) {
  // The path points at a data file, but it is answered like any other unknown path, with a JSON
  // error and not with the file.
  const httplib::Result result = client->Get("/../koeff.dat");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 404);
  EXPECT_EQ(json::parse(result->body)["error"], "Diese Anfrage kennt die Eingabe nicht.");
}

// The print view: the page q7r-export bogen writes from the same files,
// allowed its inline style and nothing else; it changes no file.
TEST_F(DeskServerTest, TheJudgeSheetsAreThoseOfTheExport) {
  // Evaluated on its own platform, so whatever the evaluation writes cannot disturb the later
  // check that the server's files are unchanged.
  FakePlatform direct;
  direct.files = ExampleFiles();
  const std::unique_ptr<Evaluation> evaluation =
      EvaluateCompetition(direct, direct, RunSettings{true, true, kRounds});
  ReadCompetitionInfo(direct, evaluation->data.info);
  struct Case {
    const char* path;
    JudgeSheetOptions options;
    int status;
  };
  // The first field of the options follows je-punktrichter, the second the number after leer. Zero
  // is refused just like text that is no number; the options of those two cases are not used.
  for (const Case& c : {Case{"/bogen", {}, 200}, Case{"/bogen?je-punktrichter", {true, 0}, 200},
                        Case{"/bogen?leer=3", {false, 3}, 200}, Case{"/bogen?leer=0", {}, 400},
                        Case{"/bogen?leer=x", {}, 400}}) {
    SCOPED_TRACE(c.path);
    const httplib::Result result = client->Get(c.path);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, c.status);
    if (c.status != 200) continue;
    EXPECT_EQ(result->body, JudgeSheetsHtml(evaluation->data, evaluation->marks, c.options));
    // A browser enforces every policy it receives, so the policy of the desk's own page must not
    // be sent along with this one.
    EXPECT_EQ(result->get_header_value_count("Content-Security-Policy"), 1U);
    EXPECT_EQ(result->get_header_value("Content-Security-Policy"),
              "default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'none'; "
              "form-action 'none'");
  }
  EXPECT_EQ(platform.files, ExampleFiles());
  const httplib::Result page = client->Get("/");
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("<a href=\"/bogen\""), std::string::npos);
}

// Two windows showed pilot 3 at the same version: the later save is refused
// with the state as it is now, and nothing of the first is lost.
TEST_F(DeskServerTest, TheLaterOfTwoWindowsIsRefused) {
  const json seen = json::parse(client->Get("/api/competition")->body);
  // Both windows work from this one read, so both send the same version of pilot 3.
  const std::uint64_t three = seen["pilots"][2]["version"];
  json first = mark;
  first["version"] = three;
  httplib::Result result = Post("/api/mark", first, Proper());
  ASSERT_TRUE(result);
  ASSERT_EQ(result->status, 200) << result->body;
  const std::string saved = platform.files["TEILN_03.dat"];

  // It changes the name, not the mark the first window saved, and is refused all the same: the
  // version belongs to the pilot as a whole, not to a single field.
  json second = {{"pilot", 3}, {"field", "name"}, {"value", "Zweites Fenster"}, {"version", three}};
  result = Post("/api/pilot", second, Proper());
  ASSERT_TRUE(result);
  // The refusal carries the full current state beside the error, so the window can show the
  // other's change and take the new version from it.
  EXPECT_EQ(result->status, 409);
  json state = json::parse(result->body);
  EXPECT_TRUE(state["stale"]);
  EXPECT_NE(state["error"].get<std::string>().find("Pilot 3 wurde inzwischen"), std::string::npos);
  EXPECT_EQ(state["pilots"][2]["flight"][1][2][0], "4.5");  // the first window's mark
  EXPECT_EQ(platform.files["TEILN_03.dat"], saved);

  // With the version the refusal brought, the change goes through; another
  // pilot's version was not touched by either.
  second["version"] = state["pilots"][2]["version"];
  result = Post("/api/pilot", second, Proper());
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200) << result->body;
  const json other = {{"pilot", 4},
                      {"field", "name"},
                      {"value", "Vier"},
                      {"version", seen["pilots"][3]["version"]}};
  EXPECT_EQ(Post("/api/pilot", other, Proper())->status, 200);
  // A weight belongs to no pilot, so the version of the whole competition is sent. This one is
  // ahead of the current version and still gets 409: being no older is not enough.
  const json weight = {{"which", "build"},
                       {"item", 1},
                       {"value", "12"},
                       {"version", seen["version"].get<std::uint64_t>() + 1000}};
  EXPECT_EQ(Post("/api/weight", weight, Proper())->status, 409);
}

TEST_F(DeskServerTest, HistoryRestoreAndHandEditsOverTheInterface) {
  const auto examples = ExampleFiles();
  ASSERT_EQ(Post("/api/mark", mark, Proper())->status, 200);
  json history = json::parse(client->Get("/api/history")->body);
  // One save leaves one entry, which names the file it changed and the platform's time.
  ASSERT_EQ(history["versions"].size(), 1U) << history;
  EXPECT_EQ(history["versions"][0]["file"], "TEILN_03.dat");
  EXPECT_EQ(history["versions"][0]["time"], "05.03.2000 14:05:09");

  httplib::Result result =
      Post("/api/restore", {{"pilot", 3}, {"version", "../koeff.dat"}}, Proper());
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 422);
  // Undoing the change by its identifier brings back the bytes from before the save, so the file
  // equals the example again and the mark reads 9 as it did there.
  result = Post("/api/restore", {{"change", history["versions"][0]["change"]}}, Proper());
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200) << result->body;
  EXPECT_EQ(platform.files["TEILN_03.dat"], examples.at("TEILN_03.dat"));
  EXPECT_EQ(json::parse(result->body)["pilots"][2]["flight"][1][2][0], "9");

  json changes = json::parse(client->Get("/api/changes")->body);
  // The desk's own save and restore do not count as changes made by hand.
  EXPECT_EQ(changes["changed"], json::array());
  // Edits the file behind the desk's back, as a text editor would. The next request must notice it
  // and name this file alone.
  platform.files["TEILN_05.dat"] += "\r\n";
  changes = json::parse(client->Get("/api/changes")->body);
  EXPECT_EQ(changes["changed"], json::array({"TEILN_05.dat"}));
}

TEST(DeskServerToken, EachServerGetsItsOwn) {
  const std::string token = NewToken();
  EXPECT_EQ(token.size(), 32U);
  // No character outside the lower-case hexadecimal digits may occur.
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(token, NewToken());
}

}  // namespace
}  // namespace q7r::web
