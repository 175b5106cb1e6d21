// q7r-web: the scorer's desk in the browser. Serves the competition in
// FOLDER (the current folder by default) on 127.0.0.1 and opens the page in
// the default browser; with --lan also the live results for the other
// devices of the local network; with --serie the season's series of that
// folder as a page to read. Usage:
// q7r-web [--port N] [--no-browser] [--lan] [--serie SERIES_FOLDER] [FOLDER]
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// glibc's allocator tuning, where the C library is glibc (its headers above
// define __GLIBC__).
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/companion.h"
#include "desk/desk.h"
#include "platform/serving.h"
#include "platform/system_platform.h"
#include "series/series_file.h"
#include "web/live.h"
#include "web/server.h"

namespace {

constexpr int kDefaultPort = 8437;
// How many ports after the default are tried when it is taken.
constexpr int kPortsTried = 20;

constexpr int kCleanEnd = 0;
constexpr int kFailure = 1;
constexpr int kUsage = 2;

struct Options {
  std::optional<int> port;
  bool browser = true;
  bool lan = false;
  std::string folder = ".";
  std::optional<std::string> series;  // the series folder, as given
};

q7r::Platform* messages = nullptr;  // where the program's lines go

constexpr std::string_view kHelp[] = {
    "Aufruf: q7r-web [--port N] [--no-browser] [--lan] [--serie SERIENORDNER] [ORDNER]",
    "  öffnet den Wettbewerb im ORDNER (Vorgabe: der aktuelle Ordner) zur Eingabe im",
    "  Browser, auf http://127.0.0.1:8437/ oder dem nächsten freien Port.",
    "  --port N      genau diesen Port",
    "  --no-browser  den Browser nicht selbst öffnen",
    "  --lan         die Ergebnisse auch anderen Geräten im lokalen Netz zeigen",
    "                (nur lesen; geändert wird nur auf diesem Rechner)",
    "  --serie SERIENORDNER  die Serienwertung nach serienwertung.txt dort als",
    "                Seite /serie zeigen, mit dem Stand dieses Wettbewerbs",
    "Ende: 0 nach Strg+C und nach --help oder --version, 1 wenn ein Ordner nicht",
    "      benutzbar oder kein Port frei ist, 2 bei falschem Aufruf.",
};

void Tell(const std::string& line) { messages->WriteErrorLine("q7r-web: " + line); }

int Usage(const std::string& why) {
  Tell(why);
  messages->WriteErrorLine(kHelp[0]);
  return kUsage;
}

// The options; or none, with the exit status in status, after a usage
// error or when --help or --version was answered.
std::optional<Options> ParseOptions(const std::vector<std::string>& arguments, int* status) {
  // Asked for, the usage goes where the user looks, and the request is met.
  if (const q7r::Asked asked = q7r::AskedFor(arguments); asked != q7r::Asked::kWork) {
    *status = q7r::Answer(*messages, "q7r-web", asked, kHelp);
    return std::nullopt;
  }
  Options options;
  bool folderGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--no-browser") {
      options.browser = false;
    } else if (argument == "--lan") {
      options.lan = true;
    } else if (argument == "--serie") {
      if (i + 1 >= arguments.size() || arguments[i + 1].empty() || options.series) {
        *status = Usage("--serie braucht genau einen Serienordner");
        return std::nullopt;
      }
      options.series = arguments[++i];
    } else if (argument == "--port") {
      if (i + 1 >= arguments.size()) {
        *status = Usage("--port braucht eine Portnummer");
        return std::nullopt;
      }
      const std::string& number = arguments[++i];
      int port = 0;
      bool digits = !number.empty() && number.size() <= 5;
      for (const char ch : number) {
        if (ch < '0' || ch > '9') digits = false;
        if (digits) port = port * 10 + (ch - '0');
      }
      if (!digits || port < 1 || port > 65535) {
        *status = Usage("die Portnummer muss zwischen 1 und 65535 liegen");
        return std::nullopt;
      }
      options.port = port;
    } else if (argument.starts_with("-") || folderGiven) {
      *status = Usage("unbekanntes Argument \"" + argument + "\"");
      return std::nullopt;
    } else {
      options.folder = argument;
      folderGiven = true;
    }
  }
  return options;
}

std::filesystem::path PathOf(const std::string& utf8) {
  return {std::u8string(utf8.begin(), utf8.end())};
}
std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

// The folder made absolute from the current one, or none.
std::optional<std::string> AbsoluteFolder(const std::string& folder) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(PathOf(folder), error);
  if (error) return std::nullopt;
  return Utf8Of(absolute.lexically_normal());
}

// Whether the series folder (absolute, none when it has no path) holds a
// series file that can be read; the working directory is the desk's folder again afterwards.
// Told when not.
bool HoldsSeries(q7r::Platform& platform, const std::string& given,
                 const std::optional<std::string>& folder, const std::string& deskFolder) {
  bool found = false;
  if (folder && platform.EnterFolder(*folder) == 0) {
    // Opened as the series' evaluation opens it.
    q7r::FileHandle handle = q7r::kNoFile;
    found = platform.OpenForReading(q7r::kSeriesFileName, &handle) == 0;
    if (found) platform.Close(handle);
  }
  if (const int code = platform.EnterFolder(deskFolder); code != 0) {
    Tell("der Ordner \"" + deskFolder + "\" kann nicht wieder ge\xC3\xB6" +
         "ffnet werden: " + platform.DescribeFailure(code));
    return false;
  }
  if (!found) {
    Tell("im Serienordner \"" + given + "\" gibt es keine " + std::string(q7r::kSeriesFileName));
  }
  return found;
}

// Opens the page in the user's browser when there is a screen to show it.
void OpenBrowser(const std::string& url) {
  if (q7r::OpenInBrowser(url) == q7r::BrowserStart::kFailed) {
    Tell(
        "der Browser kann nicht ge\xC3\xB6"
        "ffnet werden; bitte " +
        url + " selbst \xC3\xB6" + "ffnen");
  }
}

// Serves the desk until the user ends it; the exit status.
int Run(q7r::Platform* platform, const std::vector<std::string>& arguments) {
  int status = kCleanEnd;
  const std::optional<Options> options = ParseOptions(arguments, &status);
  if (!options) return status;

  // A series folder is taken from where the program was started, and kept
  // by its absolute path.
  std::optional<std::string> seriesFolder;
  if (options->series) seriesFolder = AbsoluteFolder(*options->series);

  // The files are named relative to the competition folder, as for q7r.
  if (const int code = platform->EnterFolder(options->folder); code != 0) {
    Tell("der Ordner \"" + options->folder + "\" kann nicht ge\xC3\xB6" +
         "ffnet werden: " + platform->DescribeFailure(code));
    return kFailure;
  }
  // The series' evaluation walks through the competitions' folders; the
  // desk's own is entered again after it, by its absolute path.
  std::string deskFolder;
  if (options->series) {
    const std::optional<std::string> here = AbsoluteFolder(".");
    if (!here) {
      Tell("der Ordner \"" + options->folder + "\" hat keinen lesbaren Pfad");
      return kFailure;
    }
    deskFolder = *here;
    if (!HoldsSeries(*platform, *options->series, seriesFolder, deskFolder)) return kFailure;
  }
  if (const int code = platform->CreateFolder(q7r::desk::kHistoryFolder); code != 0) {
    Tell("der Ordner " + std::string(q7r::desk::kHistoryFolder) +
         " kann nicht angelegt werden: " + platform->DescribeFailure(code));
    return kFailure;
  }

#if defined(__GLIBC__)
  // The server's threads take turns at the one desk: one heap for all of
  // them, instead of one each that keeps the largest answer it ever built.
  mallopt(M_ARENA_MAX, 1);
#endif

  // Ctrl+C (and the console window closed, the terminal gone) from here
  // on ends the wait below rather than the process, before a thread starts.
  q7r::TakeEndRequests();

  q7r::desk::Desk desk(*platform);
  desk.Load();
  q7r::web::DeskServer server(desk, q7r::web::NewToken(), platform);
  if (options->lan) server.OpenToLan();
  if (seriesFolder) server.ShowSeries(*seriesFolder, deskFolder);
  int port = -1;
  if (options->port) {
    port = server.Bind(*options->port);
  } else {
    for (int candidate = kDefaultPort; port < 0 && candidate < kDefaultPort + kPortsTried;
         ++candidate) {
      port = server.Bind(candidate);
    }
  }
  if (port < 0) {
    Tell(std::string("kein freier Port") + (options->lan ? "" : " auf 127.0.0.1") +
         " (versucht: " + std::to_string(options->port ? *options->port : kDefaultPort) + ")");
    return kFailure;
  }
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
  std::string started = "q7r-web: " + url + " (Strg+C beendet)";
  if (options->lan) {
    // What the phones type; the desk's page shows it too, with a QR code.
    const std::vector<std::string> addresses = q7r::web::LanAddresses();
    if (addresses.empty()) {
      started += ", im lokalen Netz: noch keine Adresse (kein Netz verbunden)";
    } else {
      started += ", Ergebnisse im lokalen Netz: http://" + addresses.front() + ":" +
                 std::to_string(port) + "/";
    }
  }
  platform->WriteConsoleText(started + "\n");

  bool served = true;
  std::thread serving([&server, &served] {
    served = server.Serve();
    // A server that stopped on its own ends the wait below as the user would.
    if (!served) q7r::RequestEnd();
  });
  if (options->browser) OpenBrowser(url);
  q7r::WaitForEndRequest();
  server.Stop();
  serving.join();
  return served ? kCleanEnd : kFailure;
}

}  // namespace

int main(int argc, char** argv) {
  const std::unique_ptr<q7r::Platform> platform = q7r::MakeSystemPlatform();
  messages = platform.get();
  const int status = Run(platform.get(), q7r::ProgramArguments(argc, argv));
  // Started by a double-click, the window would close with the reason the
  // program could not start; it stays until a key is pressed.
  if (status == kFailure && q7r::ConsoleClosesWithProgram()) {
    platform->WaitForKey(
        "q7r-web: eine Taste schlie\xC3\x9F"
        "t das Fenster");
  }
  return status;
}
