/*
 * Builds the live page's answer, and sorts out loopback peers and the machine's own IPv4
 * addresses. LiveJson evaluates the desk once and joins each result row with its pilot's sheet; it
 * reads the desk, so the server calls it under the desk's lock. LoopbackPeer serves both the
 * server's screening of requests and LanAddresses, which drops loopback addresses with it.
 */
#include "web/live.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#endif

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <optional>

#include "web/api_json.h"

namespace q7r::web {

namespace {

// One row of the results list with the pilot's sheet: the fields the score
// sheet prints (the remark is not among them).
nlohmann::json LiveRow(const desk::PilotResult& row, const desk::Pilot& pilot) {
  const nlohmann::json build = BuildMarksJson(pilot);
  const nlohmann::json flight = FlightMarksJson(pilot);
  // The scores come from the evaluated row, the names and marks from the pilot. Here build and
  // flight are scores, so the marks go under buildMarks and flightMarks.
  return {{"number", row.number},
          {"place", row.place},
          {"startNumber", pilot.startNumber},
          {"name", pilot.name},
          {"club", pilot.club},
          {"model", pilot.model},
          {"channel", pilot.channel},
          {"noise", pilot.noise},
          {"build", row.build},
          {"buildFactored", row.buildFactored},
          {"flight", row.flight},
          {"total", row.total},
          {"buildRows", row.buildRows},
          {"rounds", row.rounds},
          {"buildMarks", build},
          {"flightMarks", flight}};
}

// A dotted IPv4 address of four decimal parts; the parts, or nothing.
std::optional<std::array<int, 4>> DottedQuad(std::string_view text) {
  std::array<int, 4> parts{};
  std::size_t part = 0;
  int digits = 0;
  for (const char ch : text) {
    if (ch == '.') {
      // A dot needs a digit before it, and the part it opens must exist: the fourth dot of
      // "1.2.3.4.5" makes part 4 and is refused before parts is indexed with it.
      if (digits == 0 || ++part >= parts.size()) return std::nullopt;
      digits = 0;
    } else if (ch >= '0' && ch <= '9' && digits < 3) {
      // 255 grows as 2, 25, 255, while 256 is refused below. At most three digits are taken, so
      // the value cannot overflow.
      parts[part] = parts[part] * 10 + (ch - '0');
      ++digits;
      if (parts[part] > 255) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  // Refuses text that ends early: "127.0.0." has no digit in its last part, and "127.0.1" stops at
  // part 2. Empty text fails as well.
  if (digits == 0 || part != parts.size() - 1) return std::nullopt;
  return parts;
}

}  // namespace

nlohmann::json LiveJson(desk::Desk& desk) {
  nlohmann::json live = {{"loaded", desk.loaded()}};
  if (!desk.loaded()) return live;
  const desk::Competition& competition = desk.competition();
  const desk::Results results = desk.Evaluate();
  nlohmann::json rows = nlohmann::json::array();
  for (const desk::PilotResult& row : results.pilots) {
    const std::size_t index = static_cast<std::size_t>(row.number) - 1;
    // A row whose number names no pilot is left out here, while ResultsJson keeps it with an empty
    // name.
    if (index < competition.pilots.size()) rows.push_back(LiveRow(row, competition.pilots[index]));
  }
  live["titles"] = competition.titles;
  live["buildLabels"] = competition.buildLabels;
  live["flightLabels"] = competition.flightLabels;
  live["buildCoefficients"] = competition.buildCoefficients;
  live["flightCoefficients"] = competition.flightCoefficients;
  live["evaluated"] = results.evaluated;
  live["provisional"] = results.provisional;
  live["openMarks"] = competition.OpenMarks();
  live["stopFile"] = results.stopFile;
  live["buildFactor"] = results.buildFactor;
  live["rows"] = rows;
  return live;
}

bool LoopbackPeer(std::string_view address) {
  if (address == "::1") return true;
  constexpr std::string_view kMapped = "::ffff:";
  if (address.size() > kMapped.size()) {
    std::string prefix(address.substr(0, kMapped.size()));
    // tolower is undefined for most negative values, so each char goes in as unsigned char.
    std::transform(prefix.begin(), prefix.end(), prefix.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    if (prefix == kMapped) address.remove_prefix(kMapped.size());
  }
  const std::optional<std::array<int, 4>> parts = DottedQuad(address);
  // Text that is no IPv4 address gives false, so the server treats such a peer as another device.
  return parts && (*parts)[0] == 127;
}

std::vector<std::string> LanAddresses() {
  std::vector<std::string> found;
  const auto take = [&found](const in_addr& address) {
    std::array<char, INET_ADDRSTRLEN> text{};
    if (inet_ntop(AF_INET, &address, text.data(), text.size()) == nullptr) return;
    const std::string name(text.data());
    if (LoopbackPeer(name) || name == "0.0.0.0") return;
    // The same address can be listed more than once; searching the vector drops repeats and keeps
    // the system's order.
    if (std::find(found.begin(), found.end(), name) == found.end()) found.push_back(name);
  };
#ifdef _WIN32
  // The addresses the machine's own name resolves to are those of its
  // interfaces that are up.
  std::array<char, 256> host{};
  if (gethostname(host.data(), static_cast<int>(host.size())) != 0) return found;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* list = nullptr;
  if (getaddrinfo(host.data(), nullptr, &hints, &list) != 0) return found;
  for (const addrinfo* at = list; at != nullptr; at = at->ai_next) {
    if (at->ai_family == AF_INET) {
      take(reinterpret_cast<const sockaddr_in*>(at->ai_addr)->sin_addr);  // NOLINT
    }
  }
  // found holds its own copies of the text, so nothing points into the list once it is freed.
  freeaddrinfo(list);
#else
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return found;
  for (const ifaddrs* at = list; at != nullptr; at = at->ifa_next) {
    // An interface can come without an address, so the null test must precede reading the family.
    if (at->ifa_addr == nullptr || at->ifa_addr->sa_family != AF_INET) continue;
    if ((at->ifa_flags & IFF_UP) == 0) continue;
    // The system hands an IPv4 interface address as a sockaddr_in.
    take(reinterpret_cast<const sockaddr_in*>(at->ifa_addr)->sin_addr);  // NOLINT
  }
  freeifaddrs(list);
#endif
  return found;
}

}  // namespace q7r::web
