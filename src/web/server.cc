#include "web/server.h"

#include <httplib.h>
#ifndef _WIN32
#include <sys/socket.h>
#endif

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

// glibc's allocator, asked to hand freed pages back (the C library headers
// above define __GLIBC__ where it is glibc).
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "evaluation/evaluation.h"
#include "export/export_text.h"
#include "judges/judges_html.h"
#include "series/series_report.h"
#include "series/series_run.h"
#include "web/api_json.h"
#include "web/live.h"
#include "web/page_assets.h"

namespace q7r::web {

namespace {

using nlohmann::json;

constexpr std::string_view kTokenHeader = "X-Q7R-Token";
constexpr std::size_t kServerThreads = 4;
#if defined(__GLIBC__)
// An answer at least this large (the whole competition, a report page)
// leaves that much freed behind it, which the allocator keeps unless told.
constexpr std::size_t kLargeAnswer = std::size_t{16} * 1024;
#endif
// How a refusal of a stale change begins.
constexpr std::string_view kStalePrefix = "Nicht gespeichert: ";

void Answer(httplib::Response& response, int status, const json& body) {
  response.status = status;
  response.set_content(JsonText(body), "application/json; charset=utf-8");
}

void Refuse(httplib::Response& response, int status, const std::string& text) {
  Answer(response, status, json{{"ok", false}, {"error", text}});
}

// The fields of a request body, each read only in the type it must have.
class Body {
 public:
  explicit Body(const std::string& text) : json_(json::parse(text, nullptr, false)) {}
  bool valid() const { return json_.is_object(); }
  std::optional<std::string> Text(const char* key) const {
    const auto found = json_.find(key);
    if (found == json_.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
  }
  std::optional<int> Number(const char* key) const {
    const auto found = json_.find(key);
    if (found == json_.end() || !found->is_number_integer()) return std::nullopt;
    const auto value = found->get<std::int64_t>();
    if (value < -1000000 || value > 1000000) return std::nullopt;
    return static_cast<int>(value);
  }
  // The version a page saw, when the request names one.
  std::optional<std::int64_t> Version() const {
    const auto found = json_.find("version");
    if (found == json_.end() || !found->is_number_unsigned()) return std::nullopt;
    return found->get<std::int64_t>();
  }

 private:
  json json_;
};

constexpr const char* kMalformed =
    "Die Anfrage ist unvollständig oder fehlerhaft; nichts wurde geändert.";

std::optional<desk::TextField> PilotTextField(const std::string& name) {
  if (name == "name") return desk::TextField::kName;
  if (name == "club") return desk::TextField::kClub;
  if (name == "model") return desk::TextField::kModel;
  if (name == "remark") return desk::TextField::kRemark;
  return std::nullopt;
}

// The read-only routes of the live results: open to every peer (another
// device sees them only when the desk is open to the network), under any
// Host name, since they show only what the printed results show.
bool LiveRoute(const std::string& path) {
  return path == "/live" || path == "/live.css" || path == "/live.js" || path == "/api/live" ||
         path == "/api/live/version" || path == "/favicon.ico";
}

}  // namespace

std::string NewToken() {
  std::random_device source;
  std::string token;
  constexpr std::string_view kDigits = "0123456789abcdef";
  for (int i = 0; i < 32; ++i) token += kDigits[source() % 16U];
  return token;
}

struct DeskServer::Impl {
  Impl(desk::Desk& d, std::string t, Clock* c) : desk(d), token(std::move(t)), clock(c) {
    changedAt = Now();
  }

  desk::Desk& desk;
  std::string token;
  Clock* clock;
  httplib::Server server;
  // Serve has returned (or failed to start listening).
  std::atomic<bool> served{false};
  std::mutex deskLock;
  int port = -1;
  bool lan = false;  // listening on every address, the live results for other devices
  // The live results: a count of the desk's changes, the time of the last,
  // and the answer built for the count it names. Guarded by deskLock.
  std::uint64_t changeCount = 1;
  std::string changedAt;
  std::uint64_t liveVersion = 0;
  std::string liveText;
  // The series shown at /serie (none when empty), and the desk's own folder
  // to return to; both absolute, fixed before the server starts.
  std::string seriesFolder;
  std::string deskFolder;

  std::string Now() const {
    if (clock == nullptr) return {};
    const LocalTime now = clock->Now();
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "%02d:%02d:%02d", now.hour % 100, now.minute % 100,
                  now.second % 100);
    return text.data();
  }
  // A change was saved: the live page's answer is built anew when next asked.
  void Touch() {
    ++changeCount;
    changedAt = Now();
  }

  bool OwnHost(const httplib::Request& request) const {
    const std::string host = request.get_header_value("Host");
    const std::string suffix = ":" + std::to_string(port);
    return host == "127.0.0.1" + suffix || host == "localhost" + suffix;
  }
  bool OwnOrigin(const httplib::Request& request) const {
    const std::string origin = request.get_header_value("Origin");
    const std::string suffix = ":" + std::to_string(port);
    return origin == "http://127.0.0.1" + suffix || origin == "http://localhost" + suffix;
  }

  // Every request passes here first. A peer other than this machine gets
  // the live results and nothing else, whatever its headers say. From this
  // machine, the live results are open to all; for the desk a foreign Host
  // is refused whatever it asks for, and a changing request needs the
  // page's token and its Origin.
  httplib::Server::HandlerResponse Screen(const httplib::Request& request,
                                          httplib::Response& response) {
    response.set_header("Cache-Control", "no-store");
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_header("X-Frame-Options", "DENY");
    response.set_header("Content-Security-Policy",
                        "default-src 'self'; frame-ancestors 'none'; form-action 'none'");
    const bool reading = request.method == "GET";
    if (!LoopbackPeer(request.remote_addr)) {
      if (!lan || !reading || !(LiveRoute(request.path) || request.path == "/")) {
        Refuse(response, 403,
               "Von anderen Geräten aus sind nur die Ergebnisse zu sehen; eingegeben und "
               "geändert wird nur am Rechner der Auswertung.");
        return httplib::Server::HandlerResponse::Handled;
      }
      return httplib::Server::HandlerResponse::Unhandled;
    }
    if (reading && LiveRoute(request.path)) return httplib::Server::HandlerResponse::Unhandled;
    if (!OwnHost(request)) {
      Refuse(response, 403,
             "Diese Anfrage ist nicht an die Eingabe auf diesem Rechner gerichtet und wird "
             "abgewiesen.");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (request.method != "GET") {
      if (request.get_header_value(std::string(kTokenHeader)) != token || !OwnOrigin(request)) {
        Refuse(response, 403,
               "Änderungen nimmt die Eingabe nur von ihrer eigenen Seite an; bitte die Seite neu "
               "laden.");
        return httplib::Server::HandlerResponse::Handled;
      }
    }
    return httplib::Server::HandlerResponse::Unhandled;
  }

  // A change of the desk: the refusal, or the new state. A change asked
  // from an older state than the desk's gets 409 and the state as it is.
  void Changed(httplib::Response& response, const std::string& refusal) {
    if (refusal.empty()) Touch();
    json state = State();
    state["ok"] = refusal.empty();
    if (!refusal.empty()) state["error"] = refusal;
    const bool stale = refusal.starts_with(kStalePrefix);
    state["stale"] = stale;
    Answer(response, refusal.empty() ? 200 : stale ? 409 : 422, state);
  }

  // The whole state, with the count of changes it includes: a page that
  // holds it can take a mark's answer into it when no other change came in
  // between (see Marked).
  json State() {
    json state = CompetitionJson(desk);
    state["changeCount"] = changeCount;
    return state;
  }

  // A saved mark changes one pilot, the count of open marks and the
  // results, and that is all its answer carries, with the count of changes
  // before and after it: with 99 pilots the whole state is some hundred
  // kilobytes, built and sent for every mark typed. A refused mark gets the
  // whole state, as every other change does.
  void Marked(const Body& body, httplib::Response& response) {
    const std::string refusal = ChangeMark(body);
    if (!refusal.empty()) {
      Changed(response, refusal);
      return;
    }
    const std::uint64_t previous = changeCount;
    Touch();
    json answer = MarkedJson(desk, body.Number("pilot").value_or(0));
    answer["ok"] = true;
    answer["stale"] = false;
    answer["previousCount"] = previous;
    answer["changeCount"] = changeCount;
    Answer(response, 200, answer);
  }

  // A change names the version of the pilot (or of the competition data)
  // that its page showed; one made since in another window makes it stale.
  // A request without a version (a script) is taken as it is.
  static std::string Stale(const Body& body, std::uint64_t current, const std::string& what) {
    const std::optional<std::int64_t> seen = body.Version();
    if (!seen || static_cast<std::uint64_t>(*seen) == current) return {};
    return std::string(kStalePrefix) + what +
           " wurde inzwischen in einem anderen Fenster (oder von Hand) geändert; diese Eingabe "
           "ist nicht gespeichert, damit jene Änderung nicht verloren geht. Die Seite zeigt jetzt "
           "den neuen Stand: bitte die Eingabe wiederholen.";
  }
  std::string StalePilot(const Body& body, int pilot) {
    return Stale(body, desk.PilotVersion(pilot), "Pilot " + std::to_string(pilot));
  }
  std::string StaleCompetition(const Body& body) {
    return Stale(body, desk.CompetitionVersion(), "Der Wettbewerb");
  }

  std::string ChangePilot(const Body& body) {
    const std::optional<int> pilot = body.Number("pilot");
    const std::optional<std::string> field = body.Text("field");
    const std::optional<std::string> value = body.Text("value");
    if (!pilot || !field || !value) return kMalformed;
    if (std::string stale = StalePilot(body, *pilot); !stale.empty()) return stale;
    if (const std::optional<desk::TextField> text = PilotTextField(*field)) {
      return desk.SetPilotText(*pilot, *text, *value);
    }
    if (*field == "startNumber" || *field == "channel" || *field == "noise") {
      return desk.SetPilotNumber(*pilot, *field, *value);
    }
    return kMalformed;
  }

  std::string ChangeMark(const Body& body) {
    const std::optional<int> pilot = body.Number("pilot");
    const std::optional<std::string> table = body.Text("table");
    const std::optional<int> item = body.Number("item");
    const std::optional<int> judge = body.Number("judge");
    const std::optional<std::string> value = body.Text("value");
    if (!pilot || !table || !item || !judge || !value ||
        (*table != "build" && *table != "flight")) {
      return kMalformed;
    }
    desk::MarkPlace place{*pilot, *table == "flight", *item, 0, *judge};
    if (place.flight) {
      const std::optional<int> round = body.Number("round");
      if (!round) return kMalformed;
      place.round = *round;
    }
    if (std::string stale = StalePilot(body, *pilot); !stale.empty()) return stale;
    return desk.SetMark(place, *value);
  }

  std::string ChangeTitle(const Body& body) {
    const std::optional<std::string> field = body.Text("field");
    const std::optional<std::string> value = body.Text("value");
    if (!field || !value) return kMalformed;
    if (std::string stale = StaleCompetition(body); !stale.empty()) return stale;
    if (*field == "title1") return desk.SetTitle(desk::TextField::kTitle, 1, *value);
    if (*field == "title2") return desk.SetTitle(desk::TextField::kTitle, 2, *value);
    if (*field == "dateLabel") return desk.SetTitle(desk::TextField::kDateLabel, 0, *value);
    return kMalformed;
  }

  std::string ChangeWeight(const Body& body) {
    const std::optional<std::string> which = body.Text("which");
    const std::optional<std::string> value = body.Text("value");
    if (!which || !value) return kMalformed;
    if (std::string stale = StaleCompetition(body); !stale.empty()) return stale;
    return desk.SetWeight(*which, body.Number("item").value_or(0), *value);
  }

  void JudgesPage(const httplib::Request& request, httplib::Response& response) {
    const std::string mode = request.has_param("mode") ? request.get_param_value("mode") : "g";
    const std::string rounds =
        request.has_param("rounds") ? request.get_param_value("rounds") : "3";
    RunSettings settings;
    if ((mode != "b" && mode != "f" && mode != "g") ||
        (rounds != "1" && rounds != "2" && rounds != "3") ||
        !TakeRunSettings(mode, rounds, settings)) {
      Refuse(response, 400, kMalformed);
      return;
    }
    std::string page;
    std::string fault;
    const std::lock_guard<std::mutex> hold(deskLock);
    if (!JudgesHtmlOfFiles(desk.platform(), desk.platform(), settings, page, fault)) {
      Refuse(response, 422, "Kein Punktrichterbericht: " + fault);
      return;
    }
    // The page carries its own styles and nothing else.
    response.headers.erase("Content-Security-Policy");
    response.set_header("Content-Security-Policy",
                        "default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'none'");
    response.set_content(page, "text/html; charset=utf-8");
  }

  // The series as q7r-export serie would write its page, evaluated from the
  // files as they stand (the desk's own competition with its latest marks),
  // nothing written. The evaluation enters every competition's folder; the
  // desk's own is entered again before the lock is released, whatever the
  // series came to, for the desk names its files relative to it.
  void SeriesPage(httplib::Response& response) {
    if (seriesFolder.empty()) {
      response.status = 404;
      return;
    }
    const std::lock_guard<std::mutex> hold(deskLock);
    const SeriesOutcome outcome = EvaluateSeries(desk.platform(), seriesFolder);
    if (const int code = desk.platform().EnterFolder(deskFolder); code != 0) {
      Refuse(response, 500,
             "Der Ordner des Wettbewerbs " + deskFolder + " kann nach der Serienwertung nicht " +
                 "wieder geöffnet werden: " + desk.platform().DescribeFailure(code) +
                 "; bitte die Eingabe neu starten.");
      return;
    }
    std::string page;
    if (outcome.refused) {
      response.status = 422;
      page =
          "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n"
          "<title>Serienwertung nicht möglich</title>\n</head>\n<body>\n"
          "<h1>Serienwertung nicht möglich</h1>\n<p>Die Serie hat Fehler; erst wenn sie "
          "behoben sind, zeigt diese Seite die Wertung.</p>\n<ul>\n";
      for (const std::string& line : outcome.lines) page += "<li>" + HtmlEscaped(line) + "</li>\n";
      page += "</ul>\n</body>\n</html>\n";
    } else {
      page = SeriesHtml(outcome.series);
    }
    response.headers.erase("Content-Security-Policy");
    response.set_header("Content-Security-Policy",
                        "default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'none'; "
                        "form-action 'none'");
    response.set_content(page, "text/html; charset=utf-8");
  }

  std::string ChangeLabel(const Body& body) {
    const std::optional<std::string> table = body.Text("table");
    const std::optional<int> item = body.Number("item");
    const std::optional<std::string> value = body.Text("value");
    if (!table || !item || !value || (*table != "build" && *table != "flight")) return kMalformed;
    if (std::string stale = StaleCompetition(body); !stale.empty()) return stale;
    return desk.SetLabel(*table == "flight", *item, *value);
  }

  std::string Restore(const Body& body) {
    if (const std::optional<std::string> change = body.Text("change")) {
      return desk.RestoreCompetition(*change);
    }
    const std::optional<int> pilot = body.Number("pilot");
    const std::optional<std::string> version = body.Text("version");
    if (!pilot || !version) return kMalformed;
    return desk.RestorePilot(*pilot, *version);
  }

  // A changing route: the body parsed, the change made under the lock.
  template <typename Change>
  void Route(const char* path, Change change) {
    server.Post(path, [this, change](const httplib::Request& request, httplib::Response& response) {
      const Body body(request.body);
      if (!body.valid()) {
        Refuse(response, 400, kMalformed);
        return;
      }
      const std::lock_guard<std::mutex> hold(deskLock);
      Changed(response, change(body));
    });
  }

  void LiveRoutes() {
    server.Get("/live", [](const httplib::Request& /*request*/, httplib::Response& response) {
      response.set_content(std::string(kLiveHtml), "text/html; charset=utf-8");
    });
    server.Get("/live.css", [](const httplib::Request& /*request*/, httplib::Response& response) {
      response.set_content(std::string(kLiveCss), "text/css; charset=utf-8");
    });
    server.Get("/live.js", [](const httplib::Request& /*request*/, httplib::Response& response) {
      response.set_content(std::string(kLiveJs), "text/javascript; charset=utf-8");
    });
    // What the live page polls: the count of changes, cheap to ask for.
    server.Get("/api/live/version",
               [this](const httplib::Request& /*request*/, httplib::Response& response) {
                 const std::lock_guard<std::mutex> hold(deskLock);
                 Answer(response, 200, json{{"version", changeCount}});
               });
    // The results and sheets for the count it names, from one evaluation
    // made under the desk's lock; built once per change.
    server.Get("/api/live",
               [this](const httplib::Request& /*request*/, httplib::Response& response) {
                 const std::lock_guard<std::mutex> hold(deskLock);
                 if (liveVersion != changeCount || liveText.empty()) {
                   json live = LiveJson(desk);
                   live["version"] = changeCount;
                   live["changedAt"] = changedAt;
                   liveText = JsonText(live);
                   liveVersion = changeCount;
                 }
                 response.status = 200;
                 response.set_content(liveText, "application/json; charset=utf-8");
               });
    // The addresses another device can type, for the desk to show.
    server.Get("/api/lan",
               [this](const httplib::Request& /*request*/, httplib::Response& response) {
                 json addresses = json::array();
                 if (lan) {
                   for (const std::string& address : LanAddresses()) {
                     addresses.push_back("http://" + address + ":" + std::to_string(port) + "/");
                   }
                 }
                 Answer(response, 200, json{{"lan", lan}, {"addresses", addresses}});
               });
  }

  void Routes() {
    server.set_payload_max_length(kMaxRequestBody);
    server.set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response& response) {
          return Screen(request, response);
        });
    server.set_error_handler([](const httplib::Request& /*request*/, httplib::Response& response) {
      if (response.status == 413) {
        Refuse(response, 413, "Die Anfrage ist zu groß und wird abgewiesen.");
      } else if (response.body.empty()) {
        Refuse(response, response.status, "Diese Anfrage kennt die Eingabe nicht.");
      }
    });
    // Another device (let through only when open to the network) finds the
    // live results at the address it was given; this machine the desk.
    server.Get("/", [this](const httplib::Request& request, httplib::Response& response) {
      if (!LoopbackPeer(request.remote_addr)) {
        response.set_content(std::string(kLiveHtml), "text/html; charset=utf-8");
        return;
      }
      response.set_content(PageHtml(token, !seriesFolder.empty()), "text/html; charset=utf-8");
    });
    server.Get("/qr.js", [](const httplib::Request& /*request*/, httplib::Response& response) {
      response.set_content(std::string(kQrJs), "text/javascript; charset=utf-8");
    });
    LiveRoutes();
    server.Get("/desk.css", [](const httplib::Request& /*request*/, httplib::Response& response) {
      response.set_content(std::string(kPageCss), "text/css; charset=utf-8");
    });
    server.Get("/desk.js", [](const httplib::Request& /*request*/, httplib::Response& response) {
      response.set_content(std::string(kPageJs), "text/javascript; charset=utf-8");
    });
    // The judges' sheets to print, read-only: every pilot's, each judge's
    // (?je-punktrichter) or blank ones (?leer=N). Its style is inline and it
    // has no script.
    server.Get("/bogen", [this](const httplib::Request& request, httplib::Response& response) {
      JudgeSheetOptions options;
      options.perJudge = request.has_param("je-punktrichter");
      if (request.has_param("leer")) {
        const std::optional<int> count = BlankSheetCount(request.get_param_value("leer"));
        if (!count) {
          Refuse(response, 400, "Die Zahl der leeren Bögen ist 1 bis 99.");
          return;
        }
        options.blankSheets = *count;
      }
      const std::lock_guard<std::mutex> hold(deskLock);
      const std::optional<std::string> page = desk.JudgeSheets(options);
      if (!page) {
        Refuse(response, 409, "Ohne lesbare koeff.dat gibt es keine Bewertungsbögen.");
        return;
      }
      response.headers.erase("Content-Security-Policy");
      response.set_header("Content-Security-Policy",
                          "default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'none'; "
                          "form-action 'none'");
      response.set_content(*page, "text/html; charset=utf-8");
    });
    // The page has no icon; the browser's request for one gets an empty answer.
    server.Get("/favicon.ico", [](const httplib::Request& /*request*/,
                                  httplib::Response& response) { response.status = 204; });
    server.Get("/api/competition",
               [this](const httplib::Request& /*request*/, httplib::Response& response) {
                 const std::lock_guard<std::mutex> hold(deskLock);
                 json state = State();
                 state["ok"] = true;
                 Answer(response, 200, state);
               });
    // The judges' report of the files as they stand, to read only; the
    // judging and the round count as for a run (Gesamtwertung, 3 when not
    // given).
    server.Get("/punktrichter",
               [this](const httplib::Request& request, httplib::Response& response) {
                 JudgesPage(request, response);
               });
    // The season's series, to read only; 404 when none was given at start.
    server.Get("/serie", [this](const httplib::Request& /*request*/, httplib::Response& response) {
      SeriesPage(response);
    });
    Route("/api/reload", [this](const Body& /*body*/) -> std::string {
      desk.Load();
      return {};
    });
    Route("/api/pilot", [this](const Body& body) { return ChangePilot(body); });
    server.Post("/api/mark", [this](const httplib::Request& request, httplib::Response& response) {
      const Body body(request.body);
      if (!body.valid()) {
        Refuse(response, 400, kMalformed);
        return;
      }
      const std::lock_guard<std::mutex> hold(deskLock);
      Marked(body, response);
    });
    Route("/api/title", [this](const Body& body) { return ChangeTitle(body); });
    Route("/api/weight", [this](const Body& body) { return ChangeWeight(body); });
    Route("/api/pilots/add", [this](const Body& /*body*/) { return desk.AddPilot(); });
    Route("/api/pilots/remove", [this](const Body& body) -> std::string {
      const std::optional<int> pilot = body.Number("pilot");
      if (!pilot) return kMalformed;
      if (std::string stale = StalePilot(body, *pilot); !stale.empty()) return stale;
      return desk.RemovePilot(*pilot);
    });
    Route("/api/label", [this](const Body& body) { return ChangeLabel(body); });
    Route("/api/restore", [this](const Body& body) { return Restore(body); });
    // What the page asks every few seconds: which files were changed by
    // hand since the desk read them. Only the files are compared, nothing
    // is evaluated.
    server.Get("/api/changes",
               [this](const httplib::Request& /*request*/, httplib::Response& response) {
                 const std::lock_guard<std::mutex> hold(deskLock);
                 Answer(response, 200, json{{"ok", true}, {"changed", desk.ChangedOnDisk()}});
               });
    server.Get("/api/history",
               [this](const httplib::Request& /*request*/, httplib::Response& response) {
                 const std::lock_guard<std::mutex> hold(deskLock);
                 std::string failure;
                 const std::vector<desk::Version> versions = desk.History(&failure);
                 json list = json::array();
                 for (const desk::Version& version : versions) {
                   list.push_back({{"name", version.name},
                                   {"change", version.change},
                                   {"time", version.time},
                                   {"file", version.file}});
                 }
                 json answer{{"ok", failure.empty()}, {"versions", list}};
                 if (!failure.empty()) answer["error"] = failure;
                 Answer(response, 200, answer);
               });
    server.Post("/api/run", [this](const httplib::Request& request, httplib::Response& response) {
      const Body body(request.body);
      const std::optional<std::string> mode = body.Text("mode");
      const std::optional<std::string> rounds = body.Text("rounds");
      // Only the choices the page offers.
      if (!body.valid() || !mode || !rounds || (*mode != "b" && *mode != "f" && *mode != "g") ||
          (*rounds != "1" && *rounds != "2" && *rounds != "3")) {
        Refuse(response, 400, kMalformed);
        return;
      }
      const std::lock_guard<std::mutex> hold(deskLock);
      const desk::RunOutcome outcome = desk.Run(*mode, *rounds);
      json state = State();
      state["ok"] = true;
      state["run"] = RunJson(outcome);
      Answer(response, 200, state);
    });
  }
};

DeskServer::DeskServer(desk::Desk& desk, std::string token, Clock* clock)
    : impl_(std::make_unique<Impl>(desk, std::move(token), clock)) {
  // The library's own choice lets a second desk listen on the same port
  // (SO_REUSEPORT), and the system then hands each request to either: the
  // page would alternate between two competitions. Only a port left from an
  // ended desk may be taken again at once. On Windows SO_REUSEADDR would let
  // a second desk take the port over; there a port is the desk's alone, and
  // one left from an ended desk is free anyway.
  impl_->server.set_socket_options([](socket_t sock) {
    int yes = 1;
#ifdef _WIN32
    setsockopt(sock, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
               sizeof(yes));
#else
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
#endif
  });
  // Every request of the desk waits for the one desk lock: more threads
  // than the page's few connections (a change, the poll of the files, a
  // second window) would only each keep a heap of their own.
  // An answer is written as its head, then its body: with Nagle's
  // algorithm the body would wait for the peer's delayed acknowledgement of
  // the head, some 40 ms on every answer.
  impl_->server.set_tcp_nodelay(true);
  impl_->server.new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
  impl_->Routes();
#if defined(__GLIBC__)
  // Called once an answer is written: after a change or a large answer the
  // freed pages go back to the system. Without this the resident size keeps
  // the largest state ever built, among the blocks still in use.
  impl_->server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
    if (request.method != "GET" || response.body.size() >= kLargeAnswer) malloc_trim(0);
  });
#endif
}

DeskServer::~DeskServer() = default;

void DeskServer::OpenToLan() { impl_->lan = true; }

void DeskServer::ShowSeries(std::string seriesFolder, std::string deskFolder) {
  impl_->seriesFolder = std::move(seriesFolder);
  impl_->deskFolder = std::move(deskFolder);
}

int DeskServer::Bind(int port) {
  const char* host = impl_->lan ? "0.0.0.0" : "127.0.0.1";
  if (port == 0) {
    impl_->port = impl_->server.bind_to_any_port(host);
  } else {
    impl_->port = impl_->server.bind_to_port(host, port) ? port : -1;
  }
  return impl_->port;
}

bool DeskServer::Serve() {
  const bool listened = impl_->server.listen_after_bind();
  impl_->served = true;
  return listened;
}

void DeskServer::Stop() {
  // The library forgets a stop asked before its loop runs, and the loop
  // would then serve for ever: a stop that comes that early (a signal at
  // once after the start) waits until the loop runs, or has ended.
  while (!impl_->server.is_running() && !impl_->served) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  impl_->server.stop();
}

}  // namespace q7r::web
