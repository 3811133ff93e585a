// The coarse monotonic clock: vDSO-backed, no system call, tick-sized resolution.
#include "platform/core/tickcount.h"

#include <time.h>

namespace {

TickCountHook g_hook = nullptr;

}  // namespace

std::uint64_t GetTickCount64Coarse() {
    if (g_hook) return g_hook();
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000 + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000;
}

void SetTickCountHook(TickCountHook hook) { g_hook = hook; }
