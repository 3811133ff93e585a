// Reader threads on storage that answers seconds late: the window's thread never waits
// for a reader inside a call, neither at an abort nor at the end of a run, and a reader
// that comes back from its call after the run is gone closes what it opened and breaks
// nothing. The storage is the tests' own FUSE view (tests/fuse_inode_view.c) with its
// opens and reads of some files answered late; it tells which late calls are pending.
#include <dirent.h>
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/file_entry.h"
#include "engine/read_ahead.h"
#include "tests/engine_entries.h"
#include "tests/engine_fixture.h"
#include "tests/engine_mounts.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How late the view answers an open or a read of a file named "late-…".
constexpr int kLateMs = 2000;
// The longest an abort or the end of a run may take once the window's thread is back.
constexpr milliseconds kPromptly{250};

// Now on the clock the view stamps its late calls with (CLOCK_MONOTONIC, ms).
std::int64_t MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The late calls the view has not answered yet, from its log: id -> arrival (ms).
std::map<std::string, std::int64_t> PendingLateCalls(const std::string& log) {
    std::map<std::string, std::int64_t> pending;
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() < 3) continue;
        const std::string id = line.substr(2);
        if (line[0] == '+') {
            pending[id] = std::stoll(id.substr(0, id.find('.')));
        } else {
            pending.erase(id);
        }
    }
    return pending;
}

// Descriptors of this process open on something below folder.
std::vector<std::string> OpenBelow(const std::string& folder) {
    std::vector<std::string> open;
    DIR* pDir = opendir("/proc/self/fd");
    if (!pDir) return open;
    while (const dirent* pEntry = readdir(pDir)) {
        char target[4096];
        const std::string link = std::string("/proc/self/fd/") + pEntry->d_name;
        const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        const std::string path(target, static_cast<std::size_t>(n));
        if (path.rfind(folder + "/", 0) == 0) open.push_back(path);
    }
    closedir(pDir);
    return open;
}

// Built before main, so destroyed after the statics made while tests run: when told to, it
// holds a process's exit there until the view has answered its late calls, so that a
// reader back from one meets those statics gone.
struct CExitAfterLateCalls {
    std::string log;
    ~CExitAfterLateCalls() {
        if (log.empty()) return;
        const auto deadline = Clock::now() + milliseconds(3 * kLateMs);
        while (!PendingLateCalls(log).empty() && Clock::now() < deadline) {
            std::this_thread::sleep_for(milliseconds(20));
        }
        if (!PendingLateCalls(log).empty()) return;
        // The readers' own steps after their calls.
        std::this_thread::sleep_for(milliseconds(200));
        std::fputs("late calls answered while exiting\n", stderr);
    }
};
CExitAfterLateCalls g_exitAfterLateCalls;

class SlowReadersTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Forty files of one size, each different in its first block: a long chain whose
        // every candidate a reader can tell apart by its first block alone.
        for (int i = 0; i < 40; ++i) {
            std::string content(300, 'c');
            content[0] = static_cast<char>('A' + i % 26);
            content[1] = static_cast<char>('A' + i / 26);
            m_tree.MakeFile("src/slow/late-" + std::to_string(1000 + i), content);
        }
        // Answered at once: twins among files that differ.
        m_tree.MakeFile("src/fast/a/x", std::string(5000, 't'));
        m_tree.MakeFile("src/fast/b/x", std::string(5000, 't'));
        for (int i = 0; i < 12; ++i) m_tree.MakeFile("src/fast/c/y" + std::to_string(i), std::string(5000, 'a' + i));
        m_log = m_tree.Path("late.log");
        if (!m_view.MountInodeView(
                m_tree.Path("src"), m_tree.Path("view"),
                {"--delay-ms", std::to_string(kLateMs), "--delay-name", "late-", "--delay-log", m_log})) {
            GTEST_SKIP() << m_view.Why();
        }
    }

    // Entries of the first n files of view/slow, as a listing makes them.
    std::vector<std::unique_ptr<CFileEntry>> LateEntries(int n) const {
        std::vector<std::unique_ptr<CFileEntry>> entries;
        for (int i = 0; i < n; ++i) {
            entries.emplace_back(NewFile("late-" + std::to_string(1000 + i), 300));
            entries.back()->m_strDirectory = m_tree.Path("view/slow").c_str();
        }
        return entries;
    }
    // A read-ahead of entries by two readers, once both are inside a late call; those
    // calls in *pStuck.
    static std::unique_ptr<CReadAhead> StuckReadAhead(CRunContext& ctx,
                                                      const std::vector<std::unique_ptr<CFileEntry>>& entries,
                                                      const std::string& log,
                                                      std::map<std::string, std::int64_t>* pStuck) {
        auto nNext = std::make_shared<std::size_t>(0);
        auto ahead = std::make_unique<CReadAhead>(
            ctx,
            [&entries, nNext]() -> CFileEntry* {
                return *nNext < entries.size() ? entries[(*nNext)++].get() : nullptr;
            },
            2, entries.size());
        // Asked for a file it never planned: it plans its files, and answers no.
        CFileEntry unplanned;
        CReadAhead::CResult result;
        EXPECT_FALSE(ahead->Take(&unplanned, &result));
        const auto deadline = Clock::now() + milliseconds(kLateMs);
        while (PendingLateCalls(log).size() < 2 && Clock::now() < deadline) {
            std::this_thread::sleep_for(milliseconds(5));
        }
        *pStuck = PendingLateCalls(log);
        return ahead;
    }

    // In a child process: exits once both readers of a read-ahead are inside late calls.
    [[noreturn]] void ExitWithReadersStuck() const {
        const std::vector<std::unique_ptr<CFileEntry>> entries = LateEntries(4);
        CHeadlessFront front;
        CRunContext ctx(front);
        std::map<std::string, std::int64_t> stuck;
        std::unique_ptr<CReadAhead> ahead = StuckReadAhead(ctx, entries, m_log, &stuck);
        if (stuck.size() != 2) std::_Exit(3);
        ahead.reset();
        g_exitAfterLateCalls.log = m_log;
        std::exit(0);
    }

    // Waits until the view has answered every late call, then until the readers have
    // closed what they opened (a close may go on a thread of its own).
    void ExpectLateCallsEndCleanly() {
        const auto deadline = Clock::now() + milliseconds(3 * kLateMs);
        while (!PendingLateCalls(m_log).empty() && Clock::now() < deadline)
            std::this_thread::sleep_for(milliseconds(20));
        EXPECT_TRUE(PendingLateCalls(m_log).empty()) << "the view still holds late calls";
        const std::string view = m_tree.Path("view");
        const auto closeDeadline = Clock::now() + milliseconds(2000);
        while (!OpenBelow(view).empty() && Clock::now() < closeDeadline) std::this_thread::sleep_for(milliseconds(20));
        const std::vector<std::string> open = OpenBelow(view);
        EXPECT_TRUE(open.empty()) << "still open: " << open.front();
    }

    std::string m_log;
    CMount m_view;  // after the tree: unmounted before it goes
};

// An abort in a pump while readers wait for calls the view answers seconds late: the run
// ends at once, before the view answers the call a reader began last. Once the view has
// answered, the late readers have closed what they opened, and a new search over the same
// view, with its own readers, finds its twins.
TEST_F(SlowReadersTest, AbortDoesNotWaitForAReaderInsideACall) {
    CHeadlessFront front;
    front.AddSearchPath(m_tree.Path("view/slow").c_str());
    std::string stuck;  // the late call a reader was in at the abort
    Clock::time_point abortedAt;
    front.SetPumpHook(
        [&] {
            if (g_search.bAbort) return;
            // A call begun a moment ago: most of its lateness is still to come.
            for (const auto& [id, nArrivedMs] : PendingLateCalls(m_log)) {
                if (MonotonicMs() - nArrivedMs > kLateMs / 4) continue;
                stuck = id;
                g_search.bAbort = 1;
                abortedAt = Clock::now();
                return;
            }
        },
        CHeadlessFront::Touches::Declared);
    CSearchRun(front).OnSearch();
    const auto took = Clock::now() - abortedAt;

    ASSERT_FALSE(stuck.empty()) << "no pump came while a reader waited for a late answer";
    EXPECT_EQ(PendingLateCalls(m_log).count(stuck), 1u) << "the run waited for the reader's call";
    EXPECT_LT(took, kPromptly) << std::chrono::duration_cast<milliseconds>(took).count() << " ms";
    EXPECT_EQ(std::string(front.GetStatus1().GetString()), "Search Aborted... ");
    std::cout << "[ measured ] abort to return: " << std::chrono::duration_cast<std::chrono::microseconds>(took).count()
              << " us\n";

    ExpectLateCallsEndCleanly();
    Search({"view/fast/a", "view/fast/b", "view/fast/c"});
    EXPECT_EQ(RowGroups(), (Groups{{"view/fast/a/x", "view/fast/b/x"}}));
    EXPECT_TRUE(Unreadable().empty());
    EXPECT_EQ(std::string(m_front.GetStatus1().GetString()), "Search Complete... ");
}

// The read-ahead ends (its run done, no abort) while both readers wait for late answers:
// it is gone at once, and the readers, once answered, close their files on their own.
TEST_F(SlowReadersTest, EndDoesNotWaitForAReaderInsideACall) {
    const std::vector<std::unique_ptr<CFileEntry>> entries = LateEntries(4);
    CHeadlessFront front;
    CRunContext ctx(front);
    std::map<std::string, std::int64_t> stuck;
    std::unique_ptr<CReadAhead> ahead = StuckReadAhead(ctx, entries, m_log, &stuck);
    ASSERT_EQ(stuck.size(), 2u) << "the readers did not both reach a late call";

    const auto endedAt = Clock::now();
    ahead.reset();
    const auto took = Clock::now() - endedAt;
    EXPECT_LT(took, kPromptly) << std::chrono::duration_cast<milliseconds>(took).count() << " ms";
    for (const auto& [id, nArrivedMs] : stuck) {
        EXPECT_EQ(PendingLateCalls(m_log).count(id), 1u) << "the end waited for call " << id;
    }
    EXPECT_EQ(g_search.bAbort, 0);
    ExpectLateCallsEndCleanly();
}

// The process exits while both readers are inside late calls, and they come back from
// them while it exits, after the statics made during the run are gone: it exits as
// asked, and LeakSanitizer, which looks last, finds nothing lost.
TEST_F(SlowReadersTest, ExitWhileAReaderIsInsideACallIsClean) {
    EXPECT_EXIT(ExitWithReadersStuck(), ::testing::ExitedWithCode(0), "late calls answered while exiting");
    ExpectLateCallsEndCleanly();
}

}  // namespace
