// One search run's context, handed to every stage: the front that shows the run, the
// search state (the abort flag and the four counters), the pacer that pumps the front's
// messages between status updates, the run's options, and the two questions every stage
// asks of what the front's handlers did: whether the run was called off, and since which
// handler generation what was read may be stale (touchedfiles.h). Stages pass their data
// on as results; nothing here holds entries.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/pump_pacer.h"
#include "engine/search_front.h"
#include "engine/search_state.h"
#include "platform/core/pacing.h"
#include "platform/core/touchedfiles.h"

// Which files and folders the listing takes in (twinfind-cli's filters). The window sets
// none of them: it searches every file but hidden ones, below every folder.
struct CListingChoices {
    // Files of these sizes only, in bytes, both ends included.
    std::uint64_t nMinSize = 0;
    std::uint64_t nMaxSize = UINT64_MAX;
    bool bHidden = false;  // files whose names begin with a dot too
    // No folder on another file system than its search path's (by device number).
    bool bOneFileSystem = false;
    // Shell patterns (pathmatch.h): a file or folder below a search path whose name, path
    // below the search path or whole path matches one is left out; a folder is not entered.
    std::vector<std::string> excludes;
};

// How a run goes.
struct CRunOptions {
    CListingChoices listing;
    // Units of work between two pumps of the front (CPumpPacer); tests count pumps by work.
    unsigned nPumpEvery = pacing::kPumpEveryUnits;
    // Chains with at least this many entries left after the reference are grouped with
    // the chain index; below, pair by pair (for tests: the results must not differ).
    std::size_t nChainIndexFrom = 16;
    // Whether reader threads read the chains' first blocks ahead of the comparison
    // (read_ahead.h), and how many; 0: none.
    bool bReadAhead = true;
    // On local file systems, none: a first block comes from the page cache or the disk
    // about as fast as a reader can hand it over, and paired runs on two idle cores were
    // slower with one reader (warm: 100,000 distinct files of one size 1.34x, 20,000
    // 1.42x, realistic 0.96x; cold: realistic 1.09x, pairs 1.15x).
    unsigned nReaders = 0;
    // On a network or FUSE file system a reader mostly waits for answers, and the share
    // answers many calls at once: when any file found lies on one, this many (a share
    // that answers each call 2 ms late: 63 s with eight, 125 s with one, jdupes 347 s).
    unsigned nRemoteReaders = 8;
    // Readers started on a local disk once the comparison's own first-block reads miss the
    // page cache (24 of them, and half of those read): cold, reads in flight pay; warm,
    // no reader runs.
    unsigned nColdReaders = 2;
};

class CRunContext {
public:
    explicit CRunContext(CSearchFront& rFront, CSearchState& rState = g_search, CRunOptions runOptions = {})
        : front(rFront), state(rState), options(runOptions), pacer(rFront, rState, calledOff) {
        pacer.SetEvery(options.nPumpEvery);
    }
    CRunContext(const CRunContext&) = delete;
    CRunContext& operator=(const CRunContext&) = delete;

    // The run was called off (Abort, the close box): every stage stops at its next test.
    bool Aborted() {
        if (!state.bAbort) return false;
        calledOff = true;
        return true;
    }

    // Handlers run so far, and the last generation in which one touched files: what a
    // stage learnt at a generation not below LastTouch() still holds.
    static std::uint32_t Generation() { return GetHandlerGeneration(); }
    static std::uint32_t LastTouch() { return LastTouchGeneration(); }
    static bool HoldsSince(std::uint32_t nGeneration) { return nGeneration >= LastTouchGeneration(); }

    CSearchFront& front;
    CSearchState& state;
    const CRunOptions options;
    // Set on the window's thread once it has seen the abort flag; the run's other
    // threads read it (the flag itself is the window's).
    std::atomic<bool> calledOff{false};
    CPumpPacer pacer;

private:
    // Named paths are kept while a run lives.
    CTouchedFilesWatch m_watch;
};
