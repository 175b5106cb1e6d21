// q7r-web: the scorer's desk in the browser. Serves the competition in
// FOLDER (the current folder by default) on 127.0.0.1 and opens the page in
// the default browser. Usage: q7r-web [--port N] [--no-browser] [FOLDER]
#include <fcntl.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desk/desk.h"
#include "platform/system_platform.h"
#include "web/server.h"

extern char** environ;  // NOLINT: the process's environment, for the browser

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
  std::string folder = ".";
};

q7r::Platform* messages = nullptr;  // where the program's lines go

void Tell(const std::string& line) { messages->WriteErrorLine("q7r-web: " + line); }

int Usage(const std::string& why) {
  Tell(why);
  messages->WriteErrorLine("Aufruf: q7r-web [--port N] [--no-browser] [ORDNER]");
  return kUsage;
}

// The options, or the exit status of a usage error in status.
std::optional<Options> ParseOptions(const std::vector<std::string>& arguments, int* status) {
  Options options;
  bool folderGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") {
      // Asked for, the usage goes where the user looks, with the status of
      // the other programs' usage.
      messages->WriteConsoleText(
          "Aufruf: q7r-web [--port N] [--no-browser] [ORDNER]\n"
          "  \xC3\xB6"
          "ffnet den Wettbewerb im ORDNER (Vorgabe: der aktuelle Ordner) zur Eingabe im\n"
          "  Browser, auf http://127.0.0.1:8437/ oder dem n\xC3\xA4"
          "chsten freien Port.\n"
          "  --port N      genau diesen Port\n"
          "  --no-browser  den Browser nicht selbst \xC3\xB6"
          "ffnen\n"
          "Ende: 0 nach Strg+C, 1 wenn der Ordner nicht benutzbar oder kein Port frei ist,\n"
          "      2 bei falschem Aufruf und --help.\n");
      *status = kUsage;
      return std::nullopt;
    }
    if (argument == "--no-browser") {
      options.browser = false;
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

// Opens the page in the user's browser when there is a screen to show it.
void OpenBrowser(const std::string& url) {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0')) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string program = "xdg-open";
  std::string target = url;
  char* argv[] = {program.data(), target.data(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, "xdg-open", &actions, nullptr, argv, environ) != 0) {
    Tell(
        "der Browser kann nicht ge\xC3\xB6"
        "ffnet werden; bitte " +
        url + " selbst \xC3\xB6" + "ffnen");
  }
  posix_spawn_file_actions_destroy(&actions);
  // The opener is waited for in the background, so that it leaves no zombie.
  if (child > 0) {
    std::thread([child] {
      int ignored = 0;
      waitpid(child, &ignored, 0);
    }).detach();
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::unique_ptr<q7r::Platform> platform = q7r::MakeSystemPlatform();
  messages = platform.get();
  const std::vector<std::string> arguments = q7r::ProgramArguments(argc, argv);
  int status = kCleanEnd;
  const std::optional<Options> options = ParseOptions(arguments, &status);
  if (!options) return status;

  // The files are named relative to the competition folder, as for q7r.
  if (const int code = platform->EnterFolder(options->folder); code != 0) {
    Tell("der Ordner \"" + options->folder + "\" kann nicht ge\xC3\xB6" +
         "ffnet werden: " + platform->DescribeFailure(code));
    return kFailure;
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

  // The ending signals are taken by sigwait below, never by a handler, so
  // the server threads (which inherit the mask) are never interrupted.
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGINT);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);

  q7r::desk::Desk desk(*platform);
  desk.Load();
  q7r::web::DeskServer server(desk, q7r::web::NewToken());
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
    Tell("kein freier Port auf 127.0.0.1 (versucht: " +
         std::to_string(options->port ? *options->port : kDefaultPort) + ")");
    return kFailure;
  }
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
  platform->WriteConsoleText("q7r-web: " + url + " (Strg+C beendet)\n");

  bool served = true;
  std::thread serving([&server, &served] {
    served = server.Serve();
    // A server that stopped on its own ends the wait below as a signal would.
    if (!served) kill(getpid(), SIGTERM);
  });
  if (options->browser) OpenBrowser(url);
  int signal = 0;
  sigwait(&ending, &signal);
  server.Stop();
  serving.join();
  return served ? kCleanEnd : kFailure;
}
