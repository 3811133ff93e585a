// A cheap clock for pacing: milliseconds since an arbitrary start, never going back.
// Coarse (a few milliseconds) and read without a system call, so asking after every
// call that can block costs nothing to speak of.
#pragma once
#include <cstdint>

std::uint64_t GetTickCount64Coarse();

// For tests: the clock answers with hook() instead; nullptr restores the system's.
using TickCountHook = std::uint64_t (*)();
void SetTickCountHook(TickCountHook hook);
