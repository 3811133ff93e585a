// Folders kept open during a search: a path below a kept folder opens the same object as
// the path itself, a name at a time and the last one found before it is opened (each
// step a call of its own, followed by the blocking-call hook), keeping the folders on the
// way; a path below none is opened by its path; and nothing stays open once the keeper
// is gone.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "platform/core/blocking.h"
#include "platform/core/remotefolders.h"
#include "tests/engine_tree.h"

namespace {

int OpenDescriptors() {
    int n = 0;
    if (DIR* p = opendir("/proc/self/fd")) {
        while (readdir(p)) ++n;
        closedir(p);
    }
    return n;
}

struct KeptRow {
    std::string name;
    std::string kept;    // the folder kept first (relative to the tree)
    std::string opened;  // the path opened (relative)
    int nResult;         // CRemoteFolders::kNoKeptFolder: left to the caller; -1: failed (with nError); 0: opened
    int nError;
    int nSteps;  // calls made (the hook's count)
    std::size_t nKeptAfter;
};
void PrintTo(const KeptRow& row, std::ostream* os) { *os << row.name; }

class RemoteFoldersTest : public ::testing::TestWithParam<KeptRow> {
protected:
    void SetUp() override {
        m_tree.MakeFile("m/a/b/c/file", "deep");
        m_tree.MakeFile("m/top", "top");
        m_tree.MakeSymlink("a/b", "m/link");
        m_previous = SetBlockingCallHook({&Count, nullptr, &m_nCalls});
    }
    void TearDown() override { SetBlockingCallHook(m_previous); }
    static void Count(void* p) { ++*static_cast<int*>(p); }

    CTempTree m_tree;
    int m_nCalls = 0;
    CBlockingCallHook m_previous;
};

TEST_P(RemoteFoldersTest, OpensTheObjectThePathNames) {
    const KeptRow& row = GetParam();
    CRemoteFolders folders;
    const std::string kept = m_tree.Path(row.kept);
    const int nKeptFd = open(kept.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(nKeptFd, 0);
    folders.Keep(kept, nKeptFd);
    close(nKeptFd);
    m_nCalls = 0;

    const std::string path = m_tree.Path(row.opened);
    const int nFd = OpenUnderKeptFolder(path.c_str(), O_RDONLY | O_CLOEXEC);
    const int nError = errno;
    EXPECT_EQ(m_nCalls, row.nSteps);
    EXPECT_EQ(folders.KeptCount(), row.nKeptAfter);
    if (row.nResult == -1) {
        EXPECT_EQ(nFd, -1);
        EXPECT_EQ(nError, row.nError);
        return;
    }
    ASSERT_GE(nFd, 0);
    struct stat viaKept, viaPath;
    ASSERT_EQ(fstat(nFd, &viaKept), 0);
    ASSERT_EQ(stat(path.c_str(), &viaPath), 0);
    EXPECT_EQ(viaKept.st_ino, viaPath.st_ino);
    EXPECT_EQ(viaKept.st_dev, viaPath.st_dev);
    close(nFd);
}

INSTANTIATE_TEST_SUITE_P(Kept, RemoteFoldersTest,
                         ::testing::Values(
                             // a, b, c kept on the way; five calls: a step to each folder, the file found, then
                             // opened.
                             KeptRow{"ThreeFoldersBelow", "m", "m/a/b/c/file", 0, 0, 5, 4},
                             KeptRow{"InTheKeptFolder", "m", "m/top", 0, 0, 2, 1},
                             KeptRow{"ThroughALinkedFolder", "m", "m/link/c/file", 0, 0, 4, 3},
                             KeptRow{"DoubledSeparators", "m", "m//a/./b/c/file", 0, 0, 5, 4},
                             KeptRow{"NoSuchName", "m", "m/a/none/file", -1, ENOENT, 2, 2},
                             KeptRow{"ANameThatIsNoFolder", "m", "m/top/file", -1, ENOTDIR, 1, 1},
                             // Not below the kept folder: opened by its path, in one call.
                             KeptRow{"BelowNoKeptFolder", "m/a/b", "m/top", 0, 0, 1, 1}),
                         RowName<KeptRow>);

TEST(RemoteFolders, KeepsTheNewestAndClosesAllAtTheEnd) {
    CTempTree tree;
    for (int i = 0; i < 5; ++i) tree.MakeFile("d" + std::to_string(i) + "/f", "x");
    const int nBefore = OpenDescriptors();
    {
        CRemoteFolders folders(3);
        EXPECT_EQ(CRemoteFolders::Current(), &folders);
        for (int i = 0; i < 5; ++i) {
            const std::string dir = tree.Path("d" + std::to_string(i));
            const int nFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_GE(nFd, 0);
            folders.Keep(dir + "/", nFd);  // the separator at the end is no other folder
            folders.Keep(dir, nFd);
            close(nFd);
        }
        EXPECT_EQ(folders.KeptCount(), 3u);
        EXPECT_EQ(folders.OpenBelow(tree.Path("d0/f").c_str(), O_RDONLY), CRemoteFolders::kNoKeptFolder);  // let go
        const int nFd = folders.OpenBelow(tree.Path("d4/f").c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(nFd, 0);
        close(nFd);
    }
    EXPECT_EQ(CRemoteFolders::Current(), nullptr);
    EXPECT_EQ(OpenDescriptors(), nBefore);
}

}  // namespace
