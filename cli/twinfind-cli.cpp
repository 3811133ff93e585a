// twinfind-cli: the search engine with a console front. One search run over the paths
// given, in order; the groups go to standard output in result-list order, one path a
// line and an empty line after each group; status lines and notices go to stderr.
//
// Exit status: 0 when every path was searched and the output written; 1 when a path
// could not be searched (missing, no folder, not listable or searchable, on a kernel
// pseudo file system, in a trash folder; each named on stderr, also when an earlier
// path took it in) or the output could not be written; 2 for bad usage. Folders and
// files below the paths that cannot be read are named on stderr and leave the status
// alone, as the search itself went on; trash folders and pseudo file systems below
// them are passed over without a word.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/headless_front.h"
#include "engine/search_run.h"
#include "engine/search_state.h"
#include "platform/core/findfile.h"
#include "platform/core/mbcodes.h"
#include "twinfind_version.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitTrouble = 1;
constexpr int kExitUsage = 2;

const char kUsage[] = "usage: twinfind-cli [--summary] [--progress] [--] PATH...\n";
const char kHelp[] =
    "Finds the files with identical content under the folders given and prints each\n"
    "group of them, one path a line, with an empty line after each group.\n"
    "\n"
    "  --summary   write the four counters and the final status to stderr\n"
    "  --progress  write the status lines to stderr as they change\n"
    "  --help      show this help and exit\n"
    "  --version   show the version and exit\n"
    "  --          end of the options: every argument after it is a path\n"
    "\n"
    "Trash folders and the kernel's pseudo file systems (/proc, /sys) are not searched.\n"
    "\n"
    "Exit status: 0 when every path was searched and the output written, 1 when a path\n"
    "could not be searched (it does not exist, is no folder, cannot be read, lies on a\n"
    "pseudo file system or in a trash folder) or the output could not be written, 2 for\n"
    "bad usage.\n";

void WriteLine(std::FILE* pOut, const CString& text) {
    std::fwrite(text.GetString(), 1, static_cast<size_t>(text.GetLength()), pOut);
    std::fputc('\n', pOut);
}

// Streams rows instead of keeping them: a run can list millions of files.
class CConsoleFront : public CHeadlessFront {
public:
    explicit CConsoleFront(bool bProgress) : m_bProgress(bProgress) { SetKeepStatusHistory(false); }

    void AddPath(const char* path) {
        AddSearchPath(path);
        m_searchPaths.insert(path);
    }

    BOOL SetStatus1(const CString& text) override {
        if (m_bProgress) WriteLine(stderr, text);
        return CHeadlessFront::SetStatus1(text);
    }
    BOOL SetStatus2(const CString& text) override {
        if (m_bProgress) WriteLine(stderr, text);
        return CHeadlessFront::SetStatus2(text);
    }
    void AppendHeaderRow() override {
        if (m_bGroupOpen) Put("\n", 1);
        m_bGroupOpen = true;
    }
    void AppendFileRow(const CString& path) override {
        Put(path.GetString(), static_cast<size_t>(path.GetLength()));
        Put("\n", 1);
    }
    int MessageBox(const CString& text, UINT) override {
        WriteLine(stderr, text);
        return IDOK;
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
        if (m_bGroupOpen) Put("\n", 1);
        m_bGroupOpen = false;
        if (std::fflush(stdout) != 0) NoteWriteError();
        if (std::ferror(stdout) && !m_dwWriteError) NoteWriteError();
        if (m_dwWriteError) std::fprintf(stderr, "twinfind-cli: write error: %s\n", GetSystemErrorText(m_dwWriteError));
        return m_dwWriteError == 0;
    }

    bool SearchPathFailed() const { return m_bSearchPathFailed; }

private:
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
    bool m_bGroupOpen = false;
    bool m_bSearchPathFailed = false;
    DWORD m_dwWriteError = 0;
    std::unordered_set<std::string> m_searchPaths;
    std::unordered_set<std::string> m_reported;
};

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
    bool bSummary = false;
    bool bProgress = false;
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
            } else if (std::strcmp(arg, "--summary") == 0) {
                bSummary = true;
            } else if (std::strcmp(arg, "--progress") == 0) {
                bProgress = true;
            } else if (std::strcmp(arg, "--help") == 0) {
                bHelp = true;
            } else if (std::strcmp(arg, "--version") == 0) {
                bVersion = true;
            } else {
                return UsageError("unknown option ", arg);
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

    CConsoleFront front(bProgress);
    for (const char* path : paths) front.AddPath(path);
    CSearchRun(front).OnSearch();
    const bool bWritten = front.EndOutput();

    if (bSummary) {
        std::fprintf(stderr, "files found: %i\n", g_search.nFilesFound);
        std::fprintf(stderr, "same size sets: %i\n", g_search.nSameSizeSets);
        std::fprintf(stderr, "duplicate sets: %i\n", g_search.nDuplicateSets);
        std::fprintf(stderr, "duplicate files: %i\n", g_search.nDuplicateFiles);
        WriteLine(stderr, front.GetStatus1());
    }
    return bWritten && !front.SearchPathFailed() ? kExitOk : kExitTrouble;
}
