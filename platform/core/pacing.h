// How often the window hears from a running search, in one place, since the figures only
// make sense together. The engine offers a pump after kPumpEveryUnits units of work (a
// block pair, a pair looked at, a listed entry) or after kPumpIntervalMs, whichever comes
// first; the window layer then polls the window system at most once a kPollIntervalMs
// frame, so most offers cost nothing; what changes faster than a screen shows (status
// lines, the result list's scroll range) repaints once every kRepaintIntervalMs. Input
// thus waits at most about kPumpIntervalMs plus one frame, while a search on a warm cache
// spends next to nothing on the window.
#pragma once
#include <cstdint>

namespace pacing {
constexpr unsigned kPumpEveryUnits = 16;
constexpr std::uint64_t kPumpIntervalMs = 30;
constexpr int kPollIntervalMs = 16;     // one frame of a 60 Hz screen
constexpr int kRepaintIntervalMs = 40;  // no slower than the eye reads a changing line
}  // namespace pacing
