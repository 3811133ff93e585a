// twinfind-cli: the search engine with a console front. One search run over the paths
// given, in order; the groups go to standard output in result-list order, one path a
// line and an empty line after each group; status lines and notices go to stderr.
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/headless_front.h"
#include "engine/search_run.h"
#include "engine/search_state.h"
#include "platform/core/mbcodes.h"

namespace {

const char kUsage[] = "usage: twinfind-cli [--summary] [--progress] PATH...\n";

void WriteLine(std::FILE* pOut, const CString& text) {
    std::fwrite(text.GetString(), 1, static_cast<size_t>(text.GetLength()), pOut);
    std::fputc('\n', pOut);
}

// Streams rows instead of keeping them: a run can list millions of files.
class CConsoleFront : public CHeadlessFront {
public:
    explicit CConsoleFront(bool bProgress) : m_bProgress(bProgress) { SetKeepStatusHistory(false); }

    void SetStatus1(const CString& text) override {
        CHeadlessFront::SetStatus1(text);
        if (m_bProgress) WriteLine(stderr, text);
    }
    void SetStatus2(const CString& text) override {
        CHeadlessFront::SetStatus2(text);
        if (m_bProgress) WriteLine(stderr, text);
    }
    void AppendHeaderRow() override {
        if (m_bGroupOpen) std::fputc('\n', stdout);
        m_bGroupOpen = true;
    }
    void AppendFileRow(const CString& path) override { WriteLine(stdout, path); }
    int MessageBox(const CString& text, UINT) override {
        WriteLine(stderr, text);
        return IDOK;
    }

    void EndOutput() {
        if (m_bGroupOpen) std::fputc('\n', stdout);
        m_bGroupOpen = false;
        std::fflush(stdout);
    }

private:
    bool m_bProgress;
    bool m_bGroupOpen = false;
};

}  // namespace

int main(int argc, char** argv) {
    bool bSummary = false;
    bool bProgress = false;
    std::vector<const char*> paths;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--summary") == 0) {
            bSummary = true;
        } else if (std::strcmp(arg, "--progress") == 0) {
            bProgress = true;
        } else if (arg[0] == '-') {
            std::fprintf(stderr, "twinfind-cli: unknown option %s\n%s", arg, kUsage);
            return 2;
        } else {
            paths.push_back(arg);
        }
    }
    if (paths.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    static char s_outBuffer[1 << 20];
    std::setvbuf(stdout, s_outBuffer, _IOFBF, sizeof s_outBuffer);
    // One write per status line, yet each line shows as soon as it is written.
    std::setvbuf(stderr, nullptr, _IOLBF, 0);

    CConsoleFront front(bProgress);
    for (const char* path : paths) front.AddSearchPath(path);
    CSearchRun(front).OnSearch();
    front.EndOutput();

    if (bSummary) {
        std::fprintf(stderr, "files found: %i\n", g_search.nFilesFound);
        std::fprintf(stderr, "same size sets: %i\n", g_search.nSameSizeSets);
        std::fprintf(stderr, "duplicate sets: %i\n", g_search.nDuplicateSets);
        std::fprintf(stderr, "duplicate files: %i\n", g_search.nDuplicateFiles);
        WriteLine(stderr, front.GetStatus1());
    }
    return 0;
}
