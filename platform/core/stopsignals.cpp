// Stop signals turned into a flag. In: SIGINT, SIGTERM and SIGHUP, once the handlers are
// installed. Out: the first one's number. Dropped: any later one, which stops nothing more.
#include "platform/core/stopsignals.h"

#include <signal.h>

namespace {

volatile sig_atomic_t g_nCaught = 0;
bool g_bInstalled = false;

const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

void OnStopSignal(int nSignal) {
    // The first one decides the exit status; a later one must not change it.
    if (g_nCaught == 0) g_nCaught = nSignal;
}

}  // namespace

void CatchStopSignals() {
    if (g_bInstalled) return;
    g_bInstalled = true;
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    action.sa_flags = SA_RESTART;
    // One handler at a time: the test of the flag and its setting are one step.
    sigemptyset(&action.sa_mask);
    for (const int nSignal : kStopSignals) sigaddset(&action.sa_mask, nSignal);
    for (const int nSignal : kStopSignals) sigaction(nSignal, &action, nullptr);
}

int CaughtStopSignal() { return g_nCaught; }

const char* StopSignalName(int nSignal) {
    switch (nSignal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
    }
}
