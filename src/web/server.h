// The desk's HTTP server: the page and a small JSON interface on the
// loopback address, for the scorer's own browser, and on request the live
// results for the other devices of the local network. It answers only requests
// addressed to its own name (a page elsewhere cannot reach it through a
// name that resolves to 127.0.0.1), and a changing request only with the
// token its page was given and an Origin of its own. Every request becomes a
// call of the desk; nothing about scoring happens here. Open to the network,
// it still takes the desk's page and every change only from this machine,
// told by the connection's peer address: another device gets the read-only
// live results and nothing else.
#ifndef Q7R_WEB_SERVER_H_
#define Q7R_WEB_SERVER_H_

#include <cstddef>
#include <memory>
#include <string>

#include "desk/desk.h"
#include "platform/clock.h"

namespace q7r::web {

// The largest request body taken; larger ones are refused unread.
constexpr std::size_t kMaxRequestBody = std::size_t{64} * 1024;

// 32 hexadecimal digits from the system's random source.
std::string NewToken();

class DeskServer {
 public:
  // The clock stamps the live page's time of the last change (none without).
  DeskServer(desk::Desk& desk, std::string token, Clock* clock = nullptr);
  ~DeskServer();
  DeskServer(const DeskServer&) = delete;
  DeskServer& operator=(const DeskServer&) = delete;

  // Before Bind: listen on every IPv4 address of the machine, and serve
  // the live results to devices other than this one.
  void OpenToLan();
  // Before Serve: GET /serie shows the season's series whose file is in
  // seriesFolder. Its evaluation walks through the competitions' folders;
  // deskFolder, the desk's own, is entered again after each. Both absolute.
  void ShowSeries(std::string seriesFolder, std::string deskFolder);
  // Binds to 127.0.0.1 (every address after OpenToLan) on the port, or on
  // any free port for 0. The port bound, or -1 when it is taken or cannot
  // be bound.
  int Bind(int port);
  // Answers requests until Stop; false when it could not listen.
  bool Serve();
  // Ends Serve from another thread.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace q7r::web

#endif  // Q7R_WEB_SERVER_H_
