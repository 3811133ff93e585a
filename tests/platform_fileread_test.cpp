// Reading files for the comparison: what a reader gets block by block, where it stops,
// what it opens (only the regular file that was listed) and what it does with what
// cannot be read; file stamps; and the basic listing level, which leaves out only what
// the scanner never looks at.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/blocking.h"
#include "platform/core/fileread.h"
#include "platform/core/findfile.h"
#include "tests/engine_tree.h"

namespace {

constexpr std::size_t kBlock = 65536;

struct ReadRow {
    std::string name;
    std::size_t nBytes;                // the file's content: this many bytes
    std::uint64_t nExpected;           // the size the reader is told to expect
    std::vector<std::size_t> lengths;  // what each read of kBlock bytes returns, to the first 0
};
void PrintTo(const ReadRow& row, std::ostream* os) { *os << row.name; }

class ReadFileTest : public ::testing::TestWithParam<ReadRow> {
protected:
    CTempTree m_tree;
};

int OpenDescriptors() {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

std::string Content(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return s;
}

TEST_P(ReadFileTest, ReadsBlocksToTheEnd) {
    const ReadRow& row = GetParam();
    const std::string content = Content(row.nBytes);
    m_tree.MakeFile("f", content);

    CFileId id;
    ASSERT_TRUE(GetFileIdentity(m_tree.Path("f").c_str(), &id));
    CReadFile file;
    ASSERT_TRUE(file.Open(m_tree.Path("f").c_str(), row.nExpected, id));
    EXPECT_TRUE(file.IsOpen());
    EXPECT_TRUE(file.GetId().SameAs(id));
    CFileStamp stamp;
    EXPECT_TRUE(file.GetStamp(&stamp));
    EXPECT_TRUE(stamp.bKnown);
    EXPECT_EQ(stamp.nSize, row.nBytes);

    std::vector<char> buffer(kBlock);
    std::vector<std::size_t> lengths;
    std::string read;
    for (;;) {
        std::size_t n = file.Read(buffer.data(), kBlock);
        lengths.push_back(n);
        read.append(buffer.data(), n);
        if (n == 0 || lengths.size() > row.lengths.size()) break;
    }
    EXPECT_EQ(lengths, row.lengths);
    EXPECT_TRUE(read == content);
    EXPECT_FALSE(file.HadError());
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.GetId().bKnown);
    EXPECT_EQ(file.Read(buffer.data(), kBlock), 0u);
}

INSTANTIATE_TEST_SUITE_P(FileRead, ReadFileTest,
                         ::testing::Values(ReadRow{"Empty", 0, 0, {0}}, ReadRow{"SmallFile", 10, 10, {10, 0}},
                                           ReadRow{"OneBlockExactly", kBlock, kBlock, {kBlock, 0}},
                                           ReadRow{"OneByteMore", kBlock + 1, kBlock + 1, {kBlock, 1, 0}},
                                           // Large enough to be read ahead.
                                           ReadRow{"FiveBlocksAndSome",
                                                   5 * kBlock + 300,
                                                   5 * kBlock + 300,
                                                   {kBlock, kBlock, kBlock, kBlock, kBlock, 300, 0}},
                                           // What the file holds counts, not what was expected of it.
                                           ReadRow{"GrownBeyondTheExpectedSize", 10, 4, {10, 0}},
                                           ReadRow{"EmptyButExpectedLarger", 0, 10, {0}},
                                           ReadRow{"ShrunkBelowTheExpectedSize", 4, 10, {4, 0}},
                                           ReadRow{"GrownPastABlock", kBlock + 5, 3, {kBlock, 5, 0}}),
                         RowName<ReadRow>);

// What cannot be opened or read: nothing blocks, and a failed read is told apart from
// an end of file.
TEST(FileRead, MissingFileDoesNotOpen) {
    CTempTree tree;
    CReadFile file;
    EXPECT_FALSE(file.Open(tree.Path("missing").c_str(), 0, CFileId{}));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ENOENT));
    EXPECT_FALSE(file.IsOpen());
    CFileStamp stamp;
    EXPECT_FALSE(file.GetStamp(&stamp));
    EXPECT_FALSE(stamp.bKnown);
}

// "e" was listed as a regular file, beside "other"; then something may take its place.
// Only the listed file opens: anything else fails at once, without blocking, with the
// row's error. Without a listed identity only the type can be checked.
struct OpenRow {
    std::string name;
    std::function<void(const CTempTree&)> replace;  // what happens to "e" after the listing
    bool bIdentityKnown;
    DWORD dwError;          // 0: opens
    std::string idOf = "";  // when it opens: whose identity the open file has
};
void PrintTo(const OpenRow& row, std::ostream* os) { *os << row.name; }

class OpenListedTest : public ::testing::TestWithParam<OpenRow> {};

TEST_P(OpenListedTest, OpensOnlyTheListedRegularFile) {
    const OpenRow& row = GetParam();
    CTempTree tree;
    tree.MakeFile("e", "listed");
    tree.MakeFile("other", "others");
    CFileId listed;
    ASSERT_TRUE(GetFileIdentity(tree.Path("e").c_str(), &listed));
    if (row.replace) row.replace(tree);

    CReadFile file;
    const BOOL bOpened = file.Open(tree.Path("e").c_str(), 6, row.bIdentityKnown ? listed : CFileId{});
    const DWORD dwError = GetLastError();
    if (row.dwError) {
        EXPECT_FALSE(bOpened);
        EXPECT_EQ(dwError, row.dwError) << GetSystemErrorText(dwError);
        EXPECT_FALSE(file.IsOpen());
        char buffer[16];
        EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
        return;
    }
    ASSERT_TRUE(bOpened);
    CFileId expected;
    ASSERT_TRUE(GetFileIdentity(tree.Path(row.idOf).c_str(), &expected));
    EXPECT_TRUE(file.GetId().SameAs(expected));
    char buffer[16];
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 6u);
}

void Replace(const CTempTree& t, const std::function<void()>& make) {
    t.Remove("e");
    make();
}

INSTANTIATE_TEST_SUITE_P(
    FileRead, OpenListedTest,
    ::testing::Values(
        OpenRow{"AsListed", nullptr, true, 0, "e"}, OpenRow{"AsListedIdentityUnknown", nullptr, false, 0, "e"},
        OpenRow{"ReplacedByFolder", [](const CTempTree& t) { Replace(t, [&t] { t.MakeDir("e"); }); }, true, EISDIR},
        OpenRow{"ReplacedByFifo", [](const CTempTree& t) { Replace(t, [&t] { t.MakeFifo("e"); }); }, true, ESTALE},
        OpenRow{"ReplacedByFifoIdentityUnknown", [](const CTempTree& t) { Replace(t, [&t] { t.MakeFifo("e"); }); },
                false, ESTALE},
        OpenRow{"ReplacedByLinkToADevice",
                [](const CTempTree& t) { Replace(t, [&t] { t.MakeSymlink("/dev/null", "e"); }); }, true, ESTALE},
        OpenRow{"ReplacedByLinkToAnotherFile",
                [](const CTempTree& t) { Replace(t, [&t] { t.MakeSymlink("other", "e"); }); }, true, ESTALE},
        OpenRow{"ReplacedByAnotherFile",
                [](const CTempTree& t) { std::rename(t.Path("other").c_str(), t.Path("e").c_str()); }, true, ESTALE},
        // Nothing to check the file against: it opens, and tells whose it is.
        OpenRow{"ReplacedByLinkIdentityUnknown",
                [](const CTempTree& t) { Replace(t, [&t] { t.MakeSymlink("other", "e"); }); }, false, 0, "other"}),
    RowName<OpenRow>);

// Stamps tell a file that changed from one that did not.
TEST(FileRead, StampFollowsTheFile) {
    CTempTree tree;
    tree.MakeFile("f", "1234");
    CFileStamp listed, opened, missing;
    ASSERT_TRUE(GetFileStamp(tree.Path("f").c_str(), &listed));
    {
        CReadFile file;
        ASSERT_TRUE(file.Open(tree.Path("f").c_str(), 4, CFileId{}));
        ASSERT_TRUE(file.GetStamp(&opened));
    }
    EXPECT_TRUE(listed.SameAs(opened));
    EXPECT_EQ(listed.nSize, 4u);

    // A later write: file times are coarse, so the test moves the time on itself.
    tree.MakeFile("f", "5678");
    struct stat st;
    ASSERT_EQ(stat(tree.Path("f").c_str(), &st), 0);
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    times[1].tv_sec += 10;
    ASSERT_EQ(utimensat(AT_FDCWD, tree.Path("f").c_str(), times, 0), 0);
    CFileStamp rewritten;
    ASSERT_TRUE(GetFileStamp(tree.Path("f").c_str(), &rewritten));
    EXPECT_FALSE(rewritten.SameAs(listed));

    tree.MakeFile("f", "12345");
    CFileStamp grown;
    ASSERT_TRUE(GetFileStamp(tree.Path("f").c_str(), &grown));
    EXPECT_FALSE(grown.SameAs(rewritten));

    EXPECT_FALSE(GetFileStamp(tree.Path("missing").c_str(), &missing));
    EXPECT_FALSE(missing.bKnown);
    EXPECT_FALSE(missing.SameAs(missing));
}

std::map<std::string, WIN32_FIND_DATA> ListAt(const std::string& pattern, FINDEX_INFO_LEVELS level);

// An open file is examined once: its identity is the listing's (and a hard link's is
// its target's), and a later change shows only after the file is opened again.
TEST(FileRead, OpenFileIsExaminedOnce) {
    CTempTree tree;
    tree.MakeFile("d/f", "1234");
    tree.MakeFile("d/g", "1234");
    ASSERT_EQ(link(tree.Path("d/f").c_str(), tree.Path("d/h").c_str()), 0);
    const auto listed = ListAt(tree.Path("d/*"), FindExInfoBasic);
    ASSERT_EQ(listed.count("f") + listed.count("g") + listed.count("h"), 3u);

    CReadFile file;
    ASSERT_TRUE(file.Open(tree.Path("d/h").c_str(), 4, CFileId{}));
    CFileId id = file.GetId();
    ASSERT_TRUE(id.bKnown);
    EXPECT_TRUE(id.SameAs(listed.at("f").id));
    EXPECT_TRUE(id.SameAs(listed.at("h").id));
    EXPECT_FALSE(id.SameAs(listed.at("g").id));
    CFileStamp first;
    ASSERT_TRUE(file.GetStamp(&first));
    CFileStamp byPath;
    ASSERT_TRUE(GetFileStamp(tree.Path("d/f").c_str(), &byPath));
    EXPECT_TRUE(first.SameAs(byPath));

    // Grown while open: the open file keeps the stamp it was examined with.
    tree.MakeFile("d/f", "12345");
    CFileStamp again;
    ASSERT_TRUE(file.GetStamp(&again));
    EXPECT_TRUE(again.SameAs(first));
    EXPECT_EQ(again.nSize, 4u);

    ASSERT_TRUE(file.Open(tree.Path("d/h").c_str(), 5, CFileId{}));
    CFileStamp reopened;
    ASSERT_TRUE(file.GetStamp(&reopened));
    EXPECT_EQ(reopened.nSize, 5u);
    EXPECT_FALSE(reopened.SameAs(first));
    file.Close();
    EXPECT_FALSE(file.GetId().bKnown);
}

std::map<std::string, WIN32_FIND_DATA> ListAt(const std::string& pattern, FINDEX_INFO_LEVELS level) {
    std::map<std::string, WIN32_FIND_DATA> entries;
    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFileEx(pattern.c_str(), level, &fd);
    if (h == INVALID_HANDLE_VALUE) return entries;
    do {
        entries[fd.cFileName] = fd;
    } while (FindNextFile(h, &fd));
    FindClose(h);
    return entries;
}

// The basic level lists the same entries as the standard one, with the same sizes,
// identities and attributes, but for the read-only attribute and the identities of
// "." and "..".
TEST(FindFile, BasicLevelLeavesOutOnlyWhatItSays) {
    CTempTree tree;
    tree.MakeFile("d/plain", "12345");
    tree.MakeFile("d/.hidden", "1");
    tree.MakeFile("d/ro", "read only");
    chmod(tree.Path("d/ro").c_str(), 0444);
    tree.MakeDir("d/sub");
    tree.MakeSymlink("plain", "d/link");
    tree.MakeSymlink("sub", "d/folderlink");
    tree.MakeFifo("d/pipe");

    auto standard = ListAt(tree.Path("d") + "/*.*", FindExInfoStandard);
    auto basic = ListAt(tree.Path("d") + "/*.*", FindExInfoBasic);
    std::vector<std::string> namesStandard, namesBasic;
    for (const auto& [name, fd] : standard) namesStandard.push_back(name);
    for (const auto& [name, fd] : basic) namesBasic.push_back(name);
    EXPECT_EQ(namesBasic, namesStandard);
    EXPECT_EQ(namesBasic, (std::vector<std::string>{".", "..", ".hidden", "folderlink", "link", "plain", "ro", "sub"}));

    for (const auto& [name, fd] : basic) {
        const WIN32_FIND_DATA& full = standard[name];
        if (name == "." || name == "..") {
            EXPECT_EQ(fd.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY) << name;
            EXPECT_FALSE(fd.id.bKnown) << name;
            continue;
        }
        EXPECT_EQ(fd.dwFileAttributes, full.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY) << name;
        EXPECT_EQ(fd.nFileSizeLow, full.nFileSizeLow) << name;
        EXPECT_EQ(fd.nFileSizeHigh, full.nFileSizeHigh) << name;
        EXPECT_TRUE(fd.id.SameAs(full.id)) << name;
    }
    if (!RunningAsRoot()) {
        EXPECT_EQ(standard["ro"].dwFileAttributes, FILE_ATTRIBUTE_READONLY);
    }
}

// Every call that can wait on storage ends with the blocking-call hook, so a search can
// look at its clock after each one; the hook may clobber errno (a pump would), and the
// caller still reads the error of its own call.
struct HookRow {
    std::string name;
    std::function<BOOL(const CTempTree&)> run;  // the calls; TRUE when they succeeded
    int nMinCalls;                              // the hook ran at least this often
    DWORD dwError;                              // GetLastError() after a failure; 0: success
};
void PrintTo(const HookRow& row, std::ostream* os) { *os << row.name; }

class BlockingHookTest : public ::testing::TestWithParam<HookRow> {
protected:
    void SetUp() override {
        m_tree.MakeFile("d/a", "one");
        m_tree.MakeFile("d/b", Content(3 * kBlock));
        m_tree.MakeFile("d/c", "three");
        m_previous = SetBlockingCallHook({&Count, nullptr, &m_nCalls});
    }
    void TearDown() override { SetBlockingCallHook(m_previous); }
    static void Count(void* pCalls) {
        ++*static_cast<int*>(pCalls);
        errno = EBUSY;
    }
    CTempTree m_tree;
    int m_nCalls = 0;
    CBlockingCallHook m_previous;
};

TEST_P(BlockingHookTest, RunsAfterEachCallAndKeepsTheError) {
    const HookRow& row = GetParam();
    const BOOL bOk = row.run(m_tree);
    const DWORD dwError = GetLastError();
    EXPECT_GE(m_nCalls, row.nMinCalls);
    EXPECT_EQ(bOk, row.dwError == 0);
    if (row.dwError) {
        EXPECT_EQ(dwError, row.dwError);
    }
}

BOOL ListAll(const CTempTree& tree, const std::string& rel) {
    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFileEx((tree.Path(rel) + "/*.*").c_str(), FindExInfoBasic, &fd);
    if (h == INVALID_HANDLE_VALUE) return FALSE;
    while (FindNextFile(h, &fd)) {
    }
    FindClose(h);
    return TRUE;
}

BOOL ReadAll(const CTempTree& tree, const std::string& rel, std::uint64_t nSize) {
    CReadFile file;
    if (!file.Open(tree.Path(rel).c_str(), nSize, CFileId{})) return FALSE;
    static char buffer[kBlock];
    while (file.Read(buffer, kBlock) == kBlock) {
    }
    return TRUE;
}

INSTANTIATE_TEST_SUITE_P(
    Blocking, BlockingHookTest,
    ::testing::Values(
        // The folder opened, then each of five entries read and examined.
        HookRow{"ListingOfFiveEntries", [](const CTempTree& t) { return ListAll(t, "d"); }, 1 + 2 * 5, 0},
        HookRow{"ListingOfNoFolder", [](const CTempTree& t) { return ListAll(t, "none"); }, 1, ENOENT},
        // Opened and examined, then four reads (the last one empty).
        HookRow{"ReadingThreeBlocks", [](const CTempTree& t) { return ReadAll(t, "d/b", 3 * kBlock); }, 2 + 4, 0},
        HookRow{"OpeningNoFile", [](const CTempTree& t) { return ReadAll(t, "d/none", 1); }, 1, ENOENT},
        HookRow{"IdentityOfNoFile",
                [](const CTempTree& t) {
                    CFileId id;
                    return GetFileIdentity(t.Path("d/none").c_str(), &id);
                },
                1, ENOENT},
        HookRow{"StampOfAFile",
                [](const CTempTree& t) {
                    CFileStamp stamp;
                    return GetFileStamp(t.Path("d/a").c_str(), &stamp);
                },
                1, 0}),
    RowName<HookRow>);

// A hook that cancels: the calls asked after it said so are not made and fail with
// ECANCELED, while a file is still closed (on a thread of its own: nobody waits for it).
TEST(BlockingHook, CancelledCallsAreNotMade) {
    CTempTree tree;
    tree.MakeFile("f", Content(3 * kBlock));
    struct CState {
        int nCalls = 0;
        int nCancelAfter = 2;
    } state;
    const CBlockingCallHook previous = SetBlockingCallHook({[](void* p) { ++static_cast<CState*>(p)->nCalls; },
                                                            [](void* p) {
                                                                auto* s = static_cast<CState*>(p);
                                                                return s->nCalls >= s->nCancelAfter;
                                                            },
                                                            &state});
    const int nBefore = OpenDescriptors();
    {
        CReadFile file;
        ASSERT_TRUE(file.Open(tree.Path("f").c_str(), 3 * kBlock, CFileId{}));  // open, examine
        static char buffer[kBlock];
        EXPECT_EQ(file.Read(buffer, kBlock), 0u);
        EXPECT_TRUE(file.HadError());
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ECANCELED));
        EXPECT_EQ(state.nCalls, 2);
    }
    for (int i = 0; i < 500 && OpenDescriptors() != nBefore; ++i) usleep(10000);
    EXPECT_EQ(OpenDescriptors(), nBefore);

    WIN32_FIND_DATA fd;
    EXPECT_EQ(FindFirstFileEx((tree.Root() + "/*.*").c_str(), FindExInfoBasic, &fd), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ECANCELED));
    EXPECT_EQ(state.nCalls, 2);
    SetBlockingCallHook(previous);
}

// A pump's handlers make calls of their own: inside a suspension the hook neither runs
// nor cancels, the nesting counts, and a hook set meanwhile stays once it ends.
TEST(BlockingHook, SuspendedScopesNeitherRunNorCancel) {
    CTempTree tree;
    tree.MakeFile("f", "bytes");
    struct CState {
        int nCalls = 0;
        bool bCancel = true;
    } state, other;
    const CBlockingCallHook hook{[](void* p) { ++static_cast<CState*>(p)->nCalls; },
                                 [](void* p) { return static_cast<CState*>(p)->bCancel; }, &state};
    const CBlockingCallHook previous = SetBlockingCallHook(hook);
    CFileStamp stamp;
    EXPECT_FALSE(GetFileStamp(tree.Path("f").c_str(), &stamp));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ECANCELED));
    {
        const CBlockingCallsSuspended outer;
        {
            const CBlockingCallsSuspended inner;
            EXPECT_TRUE(GetFileStamp(tree.Path("f").c_str(), &stamp));
        }
        EXPECT_TRUE(GetFileStamp(tree.Path("f").c_str(), &stamp));
        EXPECT_EQ(state.nCalls, 0);
        other.bCancel = false;
        SetBlockingCallHook({hook.pfn, hook.pfnCancelled, &other});
        EXPECT_TRUE(GetFileStamp(tree.Path("f").c_str(), &stamp));
        EXPECT_EQ(other.nCalls, 0);
    }
    EXPECT_TRUE(GetFileStamp(tree.Path("f").c_str(), &stamp));
    EXPECT_EQ(other.nCalls, 1);
    SetBlockingCallHook(previous);
}

// Each thread has its own hook: the window's pacing never runs on a search's reader
// thread, and a reader's cancellation never fails the window's calls, nor a suspension
// on one thread the other's. Calls on each thread see only the hook set there.
TEST(BlockingHook, EachThreadHasItsOwn) {
    CTempTree tree;
    tree.MakeFile("f", "bytes");
    struct CState {
        std::atomic<int> nCalls{0};
        bool bCancel = false;
    } window, reader;
    auto hookOf = [](CState& state) {
        return CBlockingCallHook{[](void* p) { ++static_cast<CState*>(p)->nCalls; },
                                 [](void* p) { return static_cast<CState*>(p)->bCancel; }, &state};
    };
    const CBlockingCallHook previous = SetBlockingCallHook(hookOf(window));
    CFileStamp stamp;
    bool bReaderOk = false;
    bool bReaderCancelled = false;
    std::thread([&] {
        EXPECT_EQ(SetBlockingCallHook(hookOf(reader)).pfn, nullptr);  // none set on this thread yet
        bReaderOk = GetFileStamp(tree.Path("f").c_str(), &stamp) != FALSE;
        reader.bCancel = true;
        CFileStamp other;
        bReaderCancelled = !GetFileStamp(tree.Path("f").c_str(), &other) && GetLastError() == ECANCELED;
        SetBlockingCallHook({});
    }).join();
    EXPECT_TRUE(bReaderOk);
    EXPECT_TRUE(bReaderCancelled);
    EXPECT_EQ(reader.nCalls, 1);
    EXPECT_EQ(window.nCalls, 0);
    const CBlockingCallsSuspended suspended;
    std::thread([&] {
        // A suspension on the window's thread leaves this thread's hook alone.
        SetBlockingCallHook(hookOf(reader));
        reader.bCancel = false;
        GetFileStamp(tree.Path("f").c_str(), &stamp);
        SetBlockingCallHook({});
    }).join();
    EXPECT_EQ(reader.nCalls, 2);
    EXPECT_TRUE(GetFileStamp(tree.Path("f").c_str(), &stamp));  // after the reader cancelled its own
    EXPECT_EQ(window.nCalls, 0);                                // suspended here
    SetBlockingCallHook(previous);
}

}  // namespace
