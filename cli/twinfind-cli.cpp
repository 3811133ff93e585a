// twinfind-cli: the search engine with a console front (console_front.h). One search run
// over the paths given, in order, with the listing's choices of the options
// (command_line.h); the groups go to standard output in result-list order, one path a
// line and an empty line after each group (with -0, NUL bytes for both, so any name
// survives; with -j, one JSON document); status lines and notices go to stderr. With --trash, every file but the
// first of each group then goes to the trash by the one delete path, which proves the
// group's first file on disk before each move and after it (platform/core/provedtrash.h);
// each file that stays or comes back is named on stderr with its reason. SIGINT, SIGTERM
// or SIGHUP then stop the run between two files, never inside one file's proof and move:
// caught from before the search, they call the search off or end the moves before the
// next file, and what was done is reported as usual.
//
// Exit status: 0 when every path was searched and the output written; 1 when a path
// given could not be searched (missing, no folder, not listable or searchable, on a
// kernel pseudo file system, in a trash folder; each named on stderr, and so is a trash
// or pseudo-file-system path that an earlier path passed over), the output could not be
// written, or --trash left a file where it was or put one back; 2 for bad usage; 128 + the
// signal's number when one stopped --trash (or its search). Folders and
// files below the paths that cannot be read are named on stderr and leave the status
// alone, as the search itself went on; trash folders and pseudo file systems below
// them are passed over without a word.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "cli/command_line.h"
#include "cli/console_front.h"
#include "engine/search_run.h"
#include "engine/search_state.h"
#include "platform/core/findfile.h"
#include "platform/core/provedtrash.h"
#include "platform/core/stopsignals.h"
#include "twinfind_version.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitTrouble = 1;
constexpr int kExitUsage = 2;

// What --trash did.
struct CTrashCounts {
    std::size_t nMoved = 0;
    std::uint64_t nBytesMoved = 0;  // their sizes as they went
    std::size_t nStayed = 0;        // kept back, not moved, put back, or left in the trash unproven
    std::size_t nNotTried = 0;      // left alone once a stop signal came
};

// "twinfind-cli: kept back: PATH: REASON": the path's bytes as they are, as an
// unreadable path is named.
void NameOnStderr(const char* pszWhat, const CString& path, const CString& reason) {
    std::fprintf(stderr, "twinfind-cli: %s: ", pszWhat);
    std::fwrite(path.GetString(), 1, static_cast<std::size_t>(path.GetLength()), stderr);
    std::fputs(": ", stderr);
    WriteLine(stderr, reason);
}

// Every file but the first of each group into the trash, each proven against its
// group's first file, as the window's Delete proves a file against the files it keeps.
// A stop signal is heeded only between files: a proof is never called off midway.
CTrashCounts TrashExtraCopies(const CGroupFiles& groups) {
    CTrashCounts counts;
    CProvedTrash proved;
    for (std::size_t g = 0; g < groups.GetGroupCount(); ++g) {
        const std::size_t nFirst = groups.GroupBegin(g);
        const std::vector<CKeptCandidate> kept{{groups.PathOf(nFirst), groups.SeenOf(nFirst)}};
        for (std::size_t i = nFirst + 1; i < groups.GroupEnd(g); ++i) {
            if (CaughtStopSignal()) {
                ++counts.nNotTried;
                continue;
            }
            const CString path = groups.PathOf(i);
            const CProvedResult result = proved.Trash(path, groups.SeenOf(i), kept, {});
            const char* pszWhat = "kept back";
            switch (result.outcome) {
            case ProvedTrash::Trashed:
                ++counts.nMoved;
                counts.nBytesMoved += result.nBytes;
                continue;
            case ProvedTrash::Gone: continue;  // taken by someone else: nothing of it is lost here
            case ProvedTrash::TrashFailed: pszWhat = "not moved"; break;
            case ProvedTrash::PutBack: pszWhat = "put back"; break;
            case ProvedTrash::PutBackFailed: pszWhat = "left in the trash"; break;
            default: break;
            }
            ++counts.nStayed;
            NameOnStderr(pszWhat, path, ProvedTrashReason(result));
        }
    }
    return counts;
}

// Standard output after --help or --version: 0, or 1 when it could not be written.
int FinishInfo() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return kExitOk;
    std::fprintf(stderr, "twinfind-cli: write error: %s\n", GetSystemErrorText(GetLastError()));
    return kExitTrouble;
}

// What the search run left for the rest of main.
struct CRunResult {
    bool bWritten = false;
    bool bGivenPathFailed = false;
    std::uint64_t nFreeable = 0;
    CString strStatus;
};

CRunResult Search(const CCommandLine& line, CGroupFiles* pGroups) {
    static char s_outBuffer[1 << 20];
    std::setvbuf(stdout, s_outBuffer, _IOFBF, sizeof s_outBuffer);
    // One write per status line, yet each line shows as soon as it is written.
    std::setvbuf(stderr, nullptr, _IOLBF, 0);
    // What the engine still holds goes with the front, before the trash's turn.
    CConsoleFront front(line.bProgress, line.style, pGroups);
    for (const char* path : line.paths) front.AddGivenPath(path);
    CSearchRun(front, line.run).OnSearch();
    CRunResult result;
    result.bWritten = front.EndOutput();
    result.bGivenPathFailed = front.GivenPathFailed();
    result.nFreeable = front.FreeableBytes();
    result.strStatus = front.GetStatus1();
    return result;
}

void WriteSummary(const CRunResult& run, bool bTrash, const CTrashCounts& trashed) {
    std::fprintf(stderr, "files found: %i\n", g_search.nFilesFound);
    std::fprintf(stderr, "same size sets: %i\n", g_search.nSameSizeSets);
    std::fprintf(stderr, "duplicate sets: %i\n", g_search.nDuplicateSets);
    std::fprintf(stderr, "duplicate files: %i\n", g_search.nDuplicateFiles);
    std::fprintf(stderr, "bytes freed by deleting all but one file of each group: %llu\n",
                 static_cast<unsigned long long>(run.nFreeable));
    if (bTrash) {
        std::fprintf(stderr, "files moved to the trash: %zu\n", trashed.nMoved);
        std::fprintf(stderr, "bytes moved to the trash: %llu\n", static_cast<unsigned long long>(trashed.nBytesMoved));
    }
    WriteLine(stderr, run.strStatus);
}

}  // namespace

int main(int argc, char** argv) {
    CCommandLine line;
    if (const CUsageError error = ParseCommandLine(argc, argv, line); !error.strReason.empty()) {
        std::fprintf(stderr, "twinfind-cli: %s\n%s", error.strReason.c_str(), error.bShowUsage ? kUsage : "");
        return kExitUsage;
    }
    if (line.bHelp) {
        std::fputs(kUsage, stdout);
        std::fputs("\n", stdout);
        std::fputs(kHelp, stdout);
        return FinishInfo();
    }
    if (line.bVersion) {
        std::fputs("twinfind-cli (Twinfind) " TWINFIND_VERSION "\n", stdout);
        return FinishInfo();
    }
    if (line.paths.empty()) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }

    // Caught before the search, so that no signal falls between its end and the first move.
    if (line.bTrash) CatchStopSignals();
    CGroupFiles groups;
    const CRunResult run = Search(line, line.bTrash ? &groups : nullptr);
    CTrashCounts trashed;
    if (line.bTrash && !run.bWritten) {
        // The search stopped at the write error: its groups are not all there.
        std::fputs("twinfind-cli: nothing moved to the trash: the output could not be written\n", stderr);
    } else if (const int nSignal = CaughtStopSignal(); line.bTrash && nSignal) {
        std::fprintf(stderr, "twinfind-cli: stopped by %s: nothing moved to the trash\n", StopSignalName(nSignal));
    } else if (line.bTrash) {
        trashed = TrashExtraCopies(groups);
        if (const int nLate = CaughtStopSignal()) {
            std::fprintf(stderr, "twinfind-cli: stopped by %s: %zu files not tried stay where they are\n",
                         StopSignalName(nLate), trashed.nNotTried);
        }
    }
    if (line.style.bSummary) WriteSummary(run, line.bTrash, trashed);
    // As a shell reports a program the signal ended.
    if (const int nSignal = CaughtStopSignal()) return 128 + nSignal;
    return run.bWritten && !run.bGivenPathFailed && trashed.nStayed == 0 ? kExitOk : kExitTrouble;
}
