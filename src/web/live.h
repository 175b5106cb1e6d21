// The live results for the field: what the pilots' phones on the scorer's
// network see. Only what the printed reports show (the results list and
// each pilot's score sheet), built from one evaluation of the files, so a
// phone never sees a state half-way through a change. Here too: which
// peers count as this machine, and the addresses other devices can reach
// this machine by.
#ifndef Q7R_WEB_LIVE_H_
#define Q7R_WEB_LIVE_H_

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "desk/desk.h"

namespace q7r::web {

// The results list and every pilot's sheet as the live page shows them. An
// open mark is null; the remark and the desk's notes are left out, as the
// printed reports leave them out.
nlohmann::json LiveJson(desk::Desk& desk);

// A peer address of the loopback network (127.0.0.0/8, ::1, and 127.x
// written as an IPv6-mapped address): a connection from this machine.
bool LoopbackPeer(std::string_view address);

// The IPv4 addresses of this machine's interfaces that are up, outside
// 127.0.0.0/8, in the system's order: what a phone on the same network can
// type. Empty when the machine is on no network.
std::vector<std::string> LanAddresses();

}  // namespace q7r::web

#endif  // Q7R_WEB_LIVE_H_
