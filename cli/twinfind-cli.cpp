// twinfind-cli: the search engine with a console front. One search run over the paths
// given, in order; the groups go to standard output in result-list order, one path a
// line and an empty line after each group (with -0, NUL bytes for both, so any name
// survives); status lines and notices go to stderr. With --trash, every file but the
// first of each group then goes to the trash by the one delete path, which proves the
// group's first file on disk before each move and after it (platform/core/provedtrash.h);
// each file that stays or comes back is named on stderr with its reason.
//
// Exit status: 0 when every path was searched and the output written; 1 when a path
// could not be searched (missing, no folder, not listable or searchable, on a kernel
// pseudo file system, in a trash folder; each named on stderr, also when an earlier
// path took it in), the output could not be written, or --trash left a file where it
// was or put one back; 2 for bad usage. Folders and
// files below the paths that cannot be read are named on stderr and leave the status
// alone, as the search itself went on; trash folders and pseudo file systems below
// them are passed over without a word.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/headless_front.h"
#include "engine/search_run.h"
#include "engine/search_state.h"
#include "platform/core/fileread.h"
#include "platform/core/findfile.h"
#include "platform/core/provedtrash.h"
#include "twinfind_version.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitTrouble = 1;
constexpr int kExitUsage = 2;

const char kUsage[] = "usage: twinfind-cli [-0fS] [--summary] [--progress] [--trash] [--] PATH...\n";
// Every option, as --help lists it; the manual page lists the same set (a test checks).
const char kHelp[] =
    "Finds the files with identical content under the folders given and prints each\n"
    "group of them, one path a line, with an empty line after each group.\n"
    "\n"
    "  -0, --null        end each path with a NUL byte instead of a newline, and each\n"
    "                    group with one more NUL byte (for names holding newlines)\n"
    "  -f, --omit-first  leave out the first file of each group: what Auto Select marks\n"
    "  -S, --size        start each group with a line giving the size of each file:\n"
    "                    \"N bytes each:\"\n"
    "      --summary     write the four counters, the bytes that deleting all but one\n"
    "                    file of each group would free, and the final status to stderr\n"
    "      --progress    write the status lines to stderr as they change\n"
    "      --trash       then move every file but the first of each group to the\n"
    "                    trash, each only when the group's first file is shown on the\n"
    "                    disk, just then, to hold the same bytes (see below)\n"
    "  -h, --help        show this help and exit\n"
    "  -v, --version     show the version and exit\n"
    "      --            end of the options: every argument after it is a path\n"
    "\n"
    "Short options combine (-0f). Empty files are listed like any others. The first file\n"
    "of a group is the one found first, in the order of the paths given.\n"
    "Trash folders and the kernel's pseudo file systems (/proc, /sys) are not searched.\n"
    "\n"
    "--trash is the safe way for scripts to remove the extra copies: each file is proven\n"
    "again just before it goes (its group's first file still there, another file, the\n"
    "same bytes) and checked right after; a move that cost that copy is undone. Each\n"
    "file that stays or comes back is named on stderr with its reason: \"kept back\",\n"
    "\"not moved\", \"put back\" or \"left in the trash\". A file no longer there is\n"
    "passed over. When the output cannot be written, nothing is moved.\n"
    "\n"
    "Exit status: 0 when every path was searched and the output written, 1 when a path\n"
    "could not be searched (it does not exist, is no folder, cannot be read, lies on a\n"
    "pseudo file system or in a trash folder), the output could not be written or\n"
    "--trash left a file in place or put one back, 2 for bad usage.\n";

// How the groups are written.
struct COutputStyle {
    bool bNull = false;       // -0
    bool bOmitFirst = false;  // -f
    bool bSize = false;       // -S
    bool bSummary = false;    // --summary: the bytes a deletion would free
};

void WriteLine(std::FILE* pOut, const CString& text) {
    std::fwrite(text.GetString(), 1, static_cast<size_t>(text.GetLength()), pOut);
    std::fputc('\n', pOut);
}

// The groups --trash acts on, and no more of them: each file's path (its bytes, in one
// buffer) and what the comparison saw of it, so that a file still as seen is not read
// again.
class CGroupFiles {
public:
    void BeginGroup() { m_groupStarts.push_back(m_files.size()); }
    void Add(const CString& path, const CFileSeen& seen) {
        m_files.push_back({m_paths.size(), seen});
        m_paths.append(path.GetString(), static_cast<size_t>(path.GetLength()));
        m_paths += '\0';  // a name holds no NUL byte
    }

    size_t GetGroupCount() const { return m_groupStarts.size(); }
    // The files of group g: [first, end).
    size_t GroupBegin(size_t g) const { return m_groupStarts[g]; }
    size_t GroupEnd(size_t g) const { return g + 1 < m_groupStarts.size() ? m_groupStarts[g + 1] : m_files.size(); }
    CString PathOf(size_t i) const { return CString(m_paths.c_str() + m_files[i].nOffset); }
    const CFileSeen& SeenOf(size_t i) const { return m_files[i].seen; }

private:
    struct CFile {
        size_t nOffset;  // into m_paths
        CFileSeen seen;
    };
    std::string m_paths;
    std::vector<CFile> m_files;
    std::vector<size_t> m_groupStarts;
};

// Streams rows instead of keeping them: a run can list millions of files. Only --trash
// keeps the groups, and of them no more than it needs.
class CConsoleFront : public CHeadlessFront {
public:
    // pGroups: where the groups are kept for --trash; nullptr keeps nothing.
    CConsoleFront(bool bProgress, const COutputStyle& style, CGroupFiles* pGroups)
        : m_bProgress(bProgress), m_style(style), m_pGroups(pGroups) {
        SetKeepStatusHistory(false);
    }

    void AddPath(const char* path) {
        AddSearchPath(path);
        m_searchPaths.insert(path);
    }

    void SetStatus1(const CString& text) override {
        if (m_bProgress) WriteLine(stderr, text);
        CHeadlessFront::SetStatus1(text);
    }
    void SetStatus2(const CString& text) override {
        if (m_bProgress) WriteLine(stderr, text);
        CHeadlessFront::SetStatus2(text);
    }
    void AppendHeaderRow() override {
        if (m_bGroupOpen) Put(&m_cEnd, 1);
        m_bGroupOpen = true;
        m_bFirstOfGroup = true;
        if (m_pGroups) m_pGroups->BeginGroup();
    }
    void AppendFileRow(const CString& path, const CFileSeen& seen) override {
        if (m_pGroups) m_pGroups->Add(path, seen);
        if (m_bFirstOfGroup) {
            m_bFirstOfGroup = false;
            BeginGroup(path);
            if (m_style.bOmitFirst) return;
        } else {
            m_nFreeable += m_nGroupSize;
        }
        Put(path.GetString(), static_cast<size_t>(path.GetLength()));
        Put(&m_cEnd, 1);
    }
    // One line for each path, though a file is reported at every comparison that fails.
    void ReportUnreadable(const CString& path, DWORD dwError) override {
        std::string key(path.GetString(), static_cast<size_t>(path.GetLength()));
        if (!m_reported.insert(key).second) return;
        if (m_searchPaths.count(key)) m_bSearchPathFailed = true;
        std::fputs("twinfind-cli: ", stderr);
        std::fwrite(key.data(), 1, key.size(), stderr);
        std::fprintf(stderr, ": %s\n", GetSystemErrorText(dwError));
    }

    // Ends the last group and flushes; false when any of the output could not be written.
    bool EndOutput() {
        if (m_bGroupOpen) Put(&m_cEnd, 1);
        m_bGroupOpen = false;
        if (std::fflush(stdout) != 0) NoteWriteError();
        if (std::ferror(stdout) && !m_dwWriteError) NoteWriteError();
        if (m_dwWriteError) std::fprintf(stderr, "twinfind-cli: write error: %s\n", GetSystemErrorText(m_dwWriteError));
        return m_dwWriteError == 0;
    }

    bool SearchPathFailed() const { return m_bSearchPathFailed; }
    // What deleting all but one file of each group would free, at the sizes the files
    // had as their groups were written.
    std::uint64_t FreeableBytes() const { return m_nFreeable; }

private:
    // The files of a group are of one size, compared just now: the first one's size
    // is the group's.
    void BeginGroup(const CString& firstPath) {
        m_nGroupSize = 0;
        if (!m_style.bSize && !m_style.bSummary) return;
        CFileStamp stamp;
        if (GetFileStamp(firstPath, &stamp)) m_nGroupSize = stamp.nSize;
        if (!m_style.bSize) return;
        char szLine[48];
        const int n =
            std::snprintf(szLine, sizeof szLine, "%llu bytes each:", static_cast<unsigned long long>(m_nGroupSize));
        Put(szLine, static_cast<size_t>(n));
        Put(&m_cEnd, 1);
    }

    void Put(const char* p, size_t n) {
        if (m_dwWriteError) return;
        if (std::fwrite(p, 1, n, stdout) != n) NoteWriteError();
    }
    void NoteWriteError() {
        if (m_dwWriteError) return;
        const DWORD dwError = GetLastError();
        m_dwWriteError = dwError ? dwError : DWORD(EIO);
        // What is left could not be written either.
        g_search.bAbort = 1;
    }

    bool m_bProgress;
    COutputStyle m_style;
    CGroupFiles* m_pGroups;
    char m_cEnd = m_style.bNull ? '\0' : '\n';
    bool m_bGroupOpen = false;
    bool m_bFirstOfGroup = false;
    std::uint64_t m_nGroupSize = 0;
    std::uint64_t m_nFreeable = 0;
    bool m_bSearchPathFailed = false;
    DWORD m_dwWriteError = 0;
    std::unordered_set<std::string> m_searchPaths;
    std::unordered_set<std::string> m_reported;
};

// What --trash did.
struct CTrashCounts {
    size_t nMoved = 0;
    size_t nStayed = 0;  // kept back, not moved, put back, or left in the trash unproven
};

// "twinfind-cli: kept back: PATH: REASON": the path's bytes as they are, as an
// unreadable path is named.
void NameOnStderr(const char* pszWhat, const CString& path, const CString& reason) {
    std::fprintf(stderr, "twinfind-cli: %s: ", pszWhat);
    std::fwrite(path.GetString(), 1, static_cast<size_t>(path.GetLength()), stderr);
    std::fputs(": ", stderr);
    WriteLine(stderr, reason);
}

// Every file but the first of each group into the trash, each proven against its
// group's first file, as the window's Delete proves a file against the files it keeps.
CTrashCounts TrashExtraCopies(const CGroupFiles& groups) {
    CTrashCounts counts;
    CProvedTrash proved;
    for (size_t g = 0; g < groups.GetGroupCount(); ++g) {
        const size_t nFirst = groups.GroupBegin(g);
        const std::vector<CKeptCandidate> kept{{groups.PathOf(nFirst), groups.SeenOf(nFirst)}};
        for (size_t i = nFirst + 1; i < groups.GroupEnd(g); ++i) {
            const CString path = groups.PathOf(i);
            const CProvedResult result = proved.Trash(path, groups.SeenOf(i), kept, {});
            const char* pszWhat = "kept back";
            switch (result.outcome) {
            case ProvedTrash::Trashed: ++counts.nMoved; continue;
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

int UsageError(const char* pszWhat, const char* pszArg) {
    std::fprintf(stderr, "twinfind-cli: %s%s\n%s", pszWhat, pszArg, kUsage);
    return kExitUsage;
}

// Standard output after --help or --version: 0, or 1 when it could not be written.
int FinishInfo() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return kExitOk;
    std::fprintf(stderr, "twinfind-cli: write error: %s\n", GetSystemErrorText(GetLastError()));
    return kExitTrouble;
}

}  // namespace

int main(int argc, char** argv) {
    COutputStyle style;
    bool bProgress = false;
    bool bTrash = false;
    bool bHelp = false;
    bool bVersion = false;
    bool bOptionsEnded = false;
    std::vector<const char*> paths;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // A lone "-" is a path, as it is to most tools; it names a folder "-" here.
        if (!bOptionsEnded && arg[0] == '-' && arg[1] != '\0') {
            if (std::strcmp(arg, "--") == 0) {
                bOptionsEnded = true;
            } else if (std::strcmp(arg, "--null") == 0) {
                style.bNull = true;
            } else if (std::strcmp(arg, "--omit-first") == 0) {
                style.bOmitFirst = true;
            } else if (std::strcmp(arg, "--size") == 0) {
                style.bSize = true;
            } else if (std::strcmp(arg, "--summary") == 0) {
                style.bSummary = true;
            } else if (std::strcmp(arg, "--progress") == 0) {
                bProgress = true;
            } else if (std::strcmp(arg, "--trash") == 0) {
                bTrash = true;
            } else if (std::strcmp(arg, "--help") == 0) {
                bHelp = true;
            } else if (std::strcmp(arg, "--version") == 0) {
                bVersion = true;
            } else if (arg[1] == '-') {
                return UsageError("unknown option ", arg);
            } else {
                // Short options, alone or combined: -0f is -0 -f.
                for (const char* p = arg + 1; *p; ++p) {
                    switch (*p) {
                    case '0': style.bNull = true; break;
                    case 'f': style.bOmitFirst = true; break;
                    case 'S': style.bSize = true; break;
                    case 'h': bHelp = true; break;
                    case 'v': bVersion = true; break;
                    default: {
                        const char szOption[3] = {'-', *p, '\0'};
                        return UsageError("unknown option ", szOption);
                    }
                    }
                }
            }
        } else if (arg[0] == '\0') {
            // The engine would read "" as the root folder and search the whole system.
            return UsageError("an empty path names no folder", "");
        } else {
            paths.push_back(arg);
        }
    }
    if (bHelp) {
        std::fputs(kUsage, stdout);
        std::fputs("\n", stdout);
        std::fputs(kHelp, stdout);
        return FinishInfo();
    }
    if (bVersion) {
        std::fputs("twinfind-cli (Twinfind) " TWINFIND_VERSION "\n", stdout);
        return FinishInfo();
    }
    if (paths.empty()) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }

    static char s_outBuffer[1 << 20];
    std::setvbuf(stdout, s_outBuffer, _IOFBF, sizeof s_outBuffer);
    // One write per status line, yet each line shows as soon as it is written.
    std::setvbuf(stderr, nullptr, _IOLBF, 0);

    CGroupFiles groups;
    bool bWritten = false, bSearchPathFailed = false;
    std::uint64_t nFreeable = 0;
    CString strStatus;
    {
        CConsoleFront front(bProgress, style, bTrash ? &groups : nullptr);
        for (const char* path : paths) front.AddPath(path);
        CSearchRun(front).OnSearch();
        bWritten = front.EndOutput();
        bSearchPathFailed = front.SearchPathFailed();
        nFreeable = front.FreeableBytes();
        strStatus = front.GetStatus1();
    }  // what the engine still holds goes before the trash's turn

    CTrashCounts trashed;
    if (bTrash && !bWritten) {
        // The search stopped at the write error: its groups are not all there.
        std::fputs("twinfind-cli: nothing moved to the trash: the output could not be written\n", stderr);
    } else if (bTrash) {
        trashed = TrashExtraCopies(groups);
    }

    if (style.bSummary) {
        std::fprintf(stderr, "files found: %i\n", g_search.nFilesFound);
        std::fprintf(stderr, "same size sets: %i\n", g_search.nSameSizeSets);
        std::fprintf(stderr, "duplicate sets: %i\n", g_search.nDuplicateSets);
        std::fprintf(stderr, "duplicate files: %i\n", g_search.nDuplicateFiles);
        std::fprintf(stderr, "bytes freed by deleting all but one file of each group: %llu\n",
                     static_cast<unsigned long long>(nFreeable));
        if (bTrash) std::fprintf(stderr, "files moved to the trash: %zu\n", trashed.nMoved);
        WriteLine(stderr, strStatus);
    }
    return bWritten && !bSearchPathFailed && trashed.nStayed == 0 ? kExitOk : kExitTrouble;
}
