// The names under which the analysis server offers the shell protocol: the
// service (the channel's socket), the one topic, and the one advise item
// through which every reply line reaches the client.
#pragma once

constexpr const char *DDE_SERVICE = "VELMOR";
constexpr const char *DDE_TOPIC = "CHESS";
constexpr const char *DDE_ITEM = "ITEM_000";
