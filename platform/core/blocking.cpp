// The hook after calls that can block: one pointer pair for each thread, read on every call.
#include "platform/core/blocking.h"

#include <cerrno>
#include <utility>

namespace {

// A thread's own: the window's pacing must never run on a search's reader thread, and
// a reader's cancellation never fail the window's calls.
thread_local CBlockingCallHook g_hook;
thread_local int g_nSuspended = 0;
// A test's seam, the same for every thread: a fault it plants must meet a reader too.
FileFaultHook g_pfnFault = nullptr;
void* g_pFaultContext = nullptr;

}  // namespace

CBlockingCallHook SetBlockingCallHook(CBlockingCallHook hook) { return std::exchange(g_hook, hook); }

CBlockingCallsSuspended::CBlockingCallsSuspended() { ++g_nSuspended; }

CBlockingCallsSuspended::~CBlockingCallsSuspended() { --g_nSuspended; }

void SetFileFaultHook(FileFaultHook pfn, void* pContext) {
    g_pfnFault = pfn;
    g_pFaultContext = pContext;
}

bool FileFaultHookSet() { return g_pfnFault != nullptr; }

int FileFault(const char* path) {
    if (!g_pfnFault) return 0;
    const int nError = g_pfnFault(path, g_pFaultContext);
    if (nError) errno = nError;
    return nError;
}

void AfterBlockingCall() {
    if (!g_hook.pfn || g_nSuspended) return;
    // The caller reads errno after the call that set it; a pump in the hook may not change it.
    const int nSaved = errno;
    g_hook.pfn(g_hook.pContext);
    errno = nSaved;
}

bool BlockingCallsCancelled() { return g_hook.pfnCancelled && !g_nSuspended && g_hook.pfnCancelled(g_hook.pContext); }
