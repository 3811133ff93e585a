// What a search opens and reads: each file at most once per pass of its size (a reference
// stays open for its pass, a file a reader opened is handed over open), an empty file
// never read, and a reference that cannot be opened is tried once for its whole pass. The
// files lie on the tests' own FUSE view, which logs every open and read it is asked for.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/search_run.h"
#include "platform/core/blocking.h"
#include "tests/engine_fixture.h"
#include "tests/engine_mounts.h"

namespace {

struct OpensRow {
    std::string name;
    std::vector<std::pair<std::string, std::string>> files;  // path below the view, content
    unsigned nReaders;                                       // reader threads on the view
    int nMostOpens;                                          // opens of any one file, at most
    std::size_t nGroups;
    bool bNoReads;  // no file is read at all
};
void PrintTo(const OpensRow& row, std::ostream* os) { *os << row.name; }

// Files of one size that differ in their first byte, each with a twin in another folder.
std::vector<std::pair<std::string, std::string>> Pairs(int nPairs) {
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < nPairs; ++i) {
        std::string content(200, 'p');
        content[0] = static_cast<char>('A' + i);
        files.emplace_back("d" + std::to_string(i % 3) + "/p" + std::to_string(i), content);
        files.emplace_back("e" + std::to_string(i % 2) + "/q" + std::to_string(i), content);
    }
    return files;
}

// Groups of three copies; every file of one size, larger than a block.
std::vector<std::pair<std::string, std::string>> Copies(int nGroups) {
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < nGroups; ++i) {
        std::string content(70000, 'c');
        content[69999] = static_cast<char>('A' + i);  // the same first block everywhere
        for (int k = 0; k < 3; ++k) files.emplace_back("g" + std::to_string(k) + "/c" + std::to_string(i), content);
    }
    return files;
}

std::vector<std::pair<std::string, std::string>> Empties(int n) {
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < n; ++i) files.emplace_back("z" + std::to_string(i % 3) + "/empty" + std::to_string(i), "");
    return files;
}

class OpensTest : public EngineTest, public ::testing::WithParamInterface<OpensRow> {
protected:
    // Opens and reads the view was asked for, by the source file's inode.
    void CountCalls(std::map<ino_t, int>* pOpens, std::map<ino_t, int>* pReads) const {
        std::ifstream in(m_log);
        std::string what;
        unsigned long long nInode = 0;
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            words >> what >> nInode;
            if (what == "open") ++(*pOpens)[static_cast<ino_t>(nInode)];
            if (what == "read") ++(*pReads)[static_cast<ino_t>(nInode)];
        }
    }

    std::string m_log;
    CMount m_view;  // after the tree: unmounted before it goes
};

TEST_P(OpensTest, EachFileOpensOncePerPass) {
    const OpensRow& row = GetParam();
    std::map<ino_t, std::string> names;
    for (const auto& [path, content] : row.files) {
        m_tree.MakeFile("src/" + path, content);
        struct stat st;
        ASSERT_EQ(stat(m_tree.Path("src/" + path).c_str(), &st), 0);
        names[st.st_ino] = path;
    }
    m_log = m_tree.Path("calls.log");
    if (!m_view.MountInodeView(m_tree.Path("src"), m_tree.Path("view"), {"--call-log", m_log})) {
        GTEST_SKIP() << m_view.Why();
    }
    CRunOptions options;
    options.nRemoteReaders = row.nReaders;
    m_front.AddSearchPath(m_tree.Path("view").c_str());
    CSearchRun(m_front, options).OnSearch();

    EXPECT_EQ(RowGroups().size(), row.nGroups);
    EXPECT_TRUE(m_front.GetUnreadable().empty());
    std::map<ino_t, int> opens, reads;
    CountCalls(&opens, &reads);
    EXPECT_FALSE(opens.empty()) << "the view logged no open";
    for (const auto& [nInode, nOpens] : opens) {
        EXPECT_LE(nOpens, row.nMostOpens) << names[nInode];
    }
    if (row.bNoReads) {
        for (const auto& [nInode, nReads] : reads) ADD_FAILURE() << names[nInode] << " read " << nReads << " times";
    }
}

// Before: a reference was opened again for every candidate, the first of a chain of n as
// often as n - 1 times, and every file again in its own pass; empty files were each read.
INSTANTIATE_TEST_SUITE_P(Search, OpensTest,
                         ::testing::Values(
                             // Opened as a candidate of the first pass, kept open for the pass that finds its twin.
                             OpensRow{"PairsOnOneThread", Pairs(10), 0, 1, 10, false},
                             OpensRow{"PairsWithReaders", Pairs(10), 4, 1, 10, false},
                             OpensRow{"CopiesOnOneThread", Copies(4), 0, 1, 4, false},
                             OpensRow{"CopiesWithReaders", Copies(4), 4, 1, 4, false},
                             // One group of every empty file, none of them read.
                             OpensRow{"EmptyFilesOnOneThread", Empties(7), 0, 1, 1, true},
                             OpensRow{"EmptyFilesWithReaders", Empties(7), 4, 1, 1, true}),
                         RowName<OpensRow>);

// Files kept open from an earlier pass are what was opened: before a pair of them forms a
// row, each must still be there under its name, else it is reported as an open that
// failed would have been. The files go behind the memos' back (the handler declares
// nothing), so nothing is opened again.
struct KeptGoneRow {
    std::string name;
    std::string taken;  // removed at "Comparing y , z"; empty: nothing
    Groups groups;
    Strings unreadable;
};
void PrintTo(const KeptGoneRow& row, std::ostream* os) { *os << row.name; }

class KeptGoneTest : public EngineTest, public ::testing::WithParamInterface<KeptGoneRow> {};

TEST_P(KeptGoneTest, IsCheckedUnderItsNameBeforeItsRow) {
    const KeptGoneRow& row = GetParam();
    // A later file goes right after the first of its size: x, then y, then z. The first
    // pass opens y and z as candidates of x and keeps them for the second.
    m_tree.MakeFile("a/x", "X" + std::string(299, 't'));
    m_tree.MakeFile("b/y", std::string(300, 't'));
    m_tree.MakeFile("c/z", std::string(300, 't'));
    for (const char* rel : {"a", "c", "b"}) AddPath(rel);
    m_front.SetStatusHook(
        [&](int, const CString& text) {
            if (!row.taken.empty() && std::string(text.GetString()) == "Comparing y , z") {
                ASSERT_EQ(unlink(m_tree.Path(row.taken).c_str()), 0);
            }
        },
        CHeadlessFront::Touches::Declared);
    Search();
    EXPECT_EQ(RowGroups(), row.groups);
    Strings unreadable;
    for (const CHeadlessFront::CUnreadable& report : m_front.GetUnreadable()) {
        unreadable.push_back(Relative(report.strPath));
    }
    EXPECT_EQ(unreadable, row.unreadable);
}

INSTANTIATE_TEST_SUITE_P(Search, KeptGoneTest,
                         ::testing::Values(KeptGoneRow{"BothThere", "", {{"b/y", "c/z"}}, {}},
                                           KeptGoneRow{"ReferenceGone", "b/y", {}, {"b/y"}},
                                           KeptGoneRow{"CandidateGone", "c/z", {}, {"c/z"}}),
                         RowName<KeptGoneRow>);

// Readers on a local disk: none while the files are in the page cache; started once the
// comparison's own first-block reads miss it, and the groups are the same either way.
int ThreadsNow() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    }
    return 0;
}

struct ColdRow {
    std::string name;
    bool bCold;  // the files are dropped from the page cache before the search
};
void PrintTo(const ColdRow& row, std::ostream* os) { *os << row.name; }

class ColdDiskTest : public EngineTest, public ::testing::WithParamInterface<ColdRow> {};

TEST_P(ColdDiskTest, ReadersStartOnlyWhenReadsMissTheCache) {
    const ColdRow& row = GetParam();
    Groups expected;
    for (int i = 0; i < 30; ++i) {
        std::string content(6000, 'c');
        content[0] = static_cast<char>('A' + i % 26);
        content[1] = static_cast<char>('A' + i / 26);
        const std::string a = "a" + std::to_string(i % 3) + "/f" + std::to_string(i);
        const std::string b = "b" + std::to_string(i % 2) + "/g" + std::to_string(i);
        m_tree.MakeFile(a, content);
        m_tree.MakeFile(b, content);
        for (const std::string& rel : {a, b}) {
            if (!row.bCold) continue;
            const int fd = open(m_tree.Path(rel).c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(fdatasync(fd), 0);
            ASSERT_EQ(posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED), 0);
            close(fd);
        }
    }
    const int nBefore = ThreadsNow();
    int nMost = nBefore;
    m_front.SetStatusHook([&](int, const CString&) { nMost = std::max(nMost, ThreadsNow()); },
                          CHeadlessFront::Touches::Declared);
    AddPath("");
    Search();
    EXPECT_EQ(RowGroups().size(), 30u);
    EXPECT_TRUE(m_front.GetUnreadable().empty());
    if (row.bCold) {
        EXPECT_GE(nMost, nBefore + 2) << "no reader started on a cold disk";
    } else {
        EXPECT_EQ(nMost, nBefore) << "a reader started on a warm disk";
    }
}

INSTANTIATE_TEST_SUITE_P(Search, ColdDiskTest, ::testing::Values(ColdRow{"Warm", false}, ColdRow{"Cold", true}),
                         RowName<ColdRow>);

// A reference that cannot be opened: tried once, and each of its pairs still reports it.
class UnopenableReferenceTest : public EngineTest {
protected:
    static int Fault(const char* path, void* pContext) {
        auto* pSelf = static_cast<UnopenableReferenceTest*>(pContext);
        if (pSelf->m_refPath != path) return 0;
        ++pSelf->m_nRefTries;
        return EACCES;
    }
    void TearDown() override {
        SetFileFaultHook(nullptr, nullptr);
        EngineTest::TearDown();
    }

    std::string m_refPath;
    int m_nRefTries = 0;
};

TEST_F(UnopenableReferenceTest, IsTriedOnceForItsPass) {
    // The first file found of a size is the first reference of its chain.
    m_tree.MakeFile("a/ref", std::string(100, 'r'));
    for (int i = 0; i < 5; ++i)
        m_tree.MakeFile("b/c" + std::to_string(i), std::string(100, static_cast<char>('0' + i)));
    m_refPath = m_tree.Path("a/ref");
    SetFileFaultHook(&Fault, this);
    Search({"a", "b"});
    EXPECT_EQ(m_nRefTries, 1);
    EXPECT_TRUE(RowGroups().empty());
    ASSERT_EQ(m_front.GetUnreadable().size(), 5u);
    for (const CHeadlessFront::CUnreadable& report : m_front.GetUnreadable()) {
        EXPECT_EQ(Relative(report.strPath), "a/ref");
        EXPECT_EQ(report.dwError, static_cast<DWORD>(EACCES));
    }
}

}  // namespace
