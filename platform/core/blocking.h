// Calls of this layer that can wait on storage (open, read, stat and its kin, a listing's
// next entry) each end by calling the hook set here, so that whoever paces its work by
// time can look at the clock after every one of them: on a slow network or FUSE file
// system a single such call can take longer than a frame, and one function of this layer
// may make several. The hook runs on the calling thread, with errno kept for the caller.
// It may also cancel what is left of the work: a call asked after that is not made and
// fails at once with ECANCELED (a file is still closed, on a thread of its own), so that
// a run told to stop does not first wait for the rest of a listing's entry, an open or a
// close, each of which may take as long on such a file system.
// One hook for each thread: calls run on a thread see only the hook set on that thread.
// A search installs its own for its length on the window's thread (CBlockingCallHook);
// its reader thread installs another, which only cancels.
#pragma once
#include <cerrno>
#include <type_traits>

using BlockingCallHookFn = void (*)(void* pContext);
using BlockingCallCancelledFn = bool (*)(void* pContext);

struct CBlockingCallHook {
    BlockingCallHookFn pfn = nullptr;                // after each call
    BlockingCallCancelledFn pfnCancelled = nullptr;  // before each call: true to fail it
    void* pContext = nullptr;
};

// Installs hook for the calling thread and returns the one it replaces; {} removes it.
CBlockingCallHook SetBlockingCallHook(CBlockingCallHook hook);

// For its lifetime the hook neither runs nor cancels (the hook stays installed, and one
// set meanwhile stays too): a pump dispatches handlers (a Delete, a drop) whose calls
// are theirs, never the search's, so the search's pacing must not pump again inside
// them nor its abort fail them. Scopes nest.
class CBlockingCallsSuspended {
public:
    CBlockingCallsSuspended();
    ~CBlockingCallsSuspended();
    CBlockingCallsSuspended(const CBlockingCallsSuspended&) = delete;
    CBlockingCallsSuspended& operator=(const CBlockingCallsSuspended&) = delete;
};

// Test seam: while set, every examination or open of a path by this layer (identity,
// stamp, what a file is now, an open for reading) asks the hook first; a non-zero answer,
// an errno such as EIO, fails that call with it, as a flaky network or FUSE file system
// fails it. {} removes it.
using FileFaultHook = int (*)(const char* path, void* pContext);
void SetFileFaultHook(FileFaultHook pfn, void* pContext);
// For this layer: the error the seam makes the call on path fail with, or 0 (errno set).
int FileFault(const char* path);
// Whether the seam is set: a caller that would have to build the path for it asks first.
bool FileFaultHookSet();

// Called by this layer after each call that can block.
void AfterBlockingCall();
// Whether the hook cancels the calls still to be made.
bool BlockingCallsCancelled();

// For this layer: the result of call(), a system call that can block and fails with -1 or
// a null pointer, with the hook after it; when cancelled, that failure without the call.
template <class Call>
auto Blocking(Call call) {
    using Result = decltype(call());
    if (BlockingCallsCancelled()) {
        errno = ECANCELED;
        if constexpr (std::is_pointer_v<Result>) {
            return Result(nullptr);
        } else {
            return Result(-1);
        }
    }
    auto result = call();
    AfterBlockingCall();
    return result;
}
