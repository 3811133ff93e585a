// Folders kept open during a search: a path below a kept folder opens the same object as
// the path itself, a name at a time and the last one found before it is opened (each
// step a call of its own, followed by the blocking-call hook), keeping the folders on the
// way; a path below none is opened by its path; and nothing stays open once the keeper
// is gone. A file opened in its folder opens that folder once, whatever its spelling.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>

#include "platform/core/blocking.h"
#include "platform/core/keptfolders.h"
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
    int nResult;         // CKeptFolders::kNoKeptFolder: left to the caller; -1: failed (with nError); 0: opened
    int nError;
    int nSteps;  // calls made (the hook's count)
    std::size_t nKeptAfter;
};
void PrintTo(const KeptRow& row, std::ostream* os) { *os << row.name; }

// A small tree (a deep file, a file at the top, a link to a folder) and a count of the
// calls made, by the blocking-call hook.
class KeptTreeTest : public ::testing::Test {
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

class KeptFoldersTest : public KeptTreeTest, public ::testing::WithParamInterface<KeptRow> {};

TEST_P(KeptFoldersTest, OpensTheObjectThePathNames) {
    const KeptRow& row = GetParam();
    CKeptFolders folders;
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

INSTANTIATE_TEST_SUITE_P(Kept, KeptFoldersTest,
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

// A file opened in its folder: the folder is opened once and kept, every later file of it
// is one call; the object opened is the one the joined path names.
struct InFolderRow {
    std::string name;
    std::string folder;  // relative to the tree; "/" alone: the root
    std::string file;
    bool bRemote;
    int nError;        // 0: opened
    int nFirstCalls;   // the hook's count for the first file of the folder
    int nSecondCalls;  // for the next one
    std::size_t nKeptAfter;
};

class InFolderTest : public KeptTreeTest {};

TEST_F(InFolderTest, EachFolderOpensOnceWhateverItsSpelling) {
    const InFolderRow rows[] = {
        {"Local", "m", "top", false, 0, 2, 1, 1},
        {"LocalDeep", "m/a/b/c", "file", false, 0, 2, 1, 1},
        {"TrailingSeparator", "m/a/b/c/", "file", false, 0, 2, 1, 1},
        {"ThroughALink", "m/link/c", "file", false, 0, 2, 1, 1},
        // Remote: the folder as before, the file in two steps (found, then opened).
        {"Remote", "m", "top", true, 0, 3, 2, 1},
        {"NoSuchFile", "m", "none", false, ENOENT, 2, 1, 1},
        {"NoSuchFolder", "m/none", "file", false, ENOENT, 1, 1, 0},
        {"FolderIsAFile", "m/top", "file", false, ENOTDIR, 1, 1, 0},
        {"Root", "/", "proc", false, 0, 2, 1, 1},
    };
    for (const InFolderRow& row : rows) {
        SCOPED_TRACE(row.name);
        CKeptFolders folders;
        const std::string folder =
            row.folder == "/" ? "/" : m_tree.Path(row.folder) + (row.folder.back() == '/' ? "/" : "");
        const std::string path = (folder.back() == '/' ? folder : folder + "/") + row.file;
        for (const int nCalls : {row.nFirstCalls, row.nSecondCalls}) {
            m_nCalls = 0;
            const int nFd = OpenInFolder(folder, row.file.c_str(), O_RDONLY | O_CLOEXEC, row.bRemote);
            const int nError = errno;
            EXPECT_EQ(m_nCalls, nCalls);
            if (row.nError) {
                EXPECT_EQ(nFd, -1);
                EXPECT_EQ(nError, row.nError);
                continue;
            }
            ASSERT_GE(nFd, 0);
            struct stat viaFolder, viaPath;
            ASSERT_EQ(fstat(nFd, &viaFolder), 0);
            ASSERT_EQ(stat(path.c_str(), &viaPath), 0);
            EXPECT_EQ(viaFolder.st_ino, viaPath.st_ino);
            EXPECT_EQ(viaFolder.st_dev, viaPath.st_dev);
            close(nFd);
        }
        EXPECT_EQ(folders.KeptCount(), row.nKeptAfter);
    }
}

TEST_F(InFolderTest, WithoutAKeeperOpensByThePath) {
    ASSERT_EQ(CKeptFolders::Current(), nullptr);
    const int nFd = OpenInFolder(m_tree.Path("m/a/b/c"), "file", O_RDONLY | O_CLOEXEC, false);
    ASSERT_GE(nFd, 0);
    EXPECT_EQ(m_nCalls, 1);
    close(nFd);
}

TEST(KeptFoldersLimit, TheDefaultLeavesMostDescriptorsFree) {
    const std::size_t nKeep = CKeptFolders::DefaultKeep();
    struct rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    EXPECT_GE(nKeep, 16u);
    if (limit.rlim_cur != RLIM_INFINITY) {
        EXPECT_LE(nKeep * 4, std::max<rlim_t>(limit.rlim_cur, 64));
    }
}

TEST(RemoteFolders, KeepsTheNewestAndClosesAllAtTheEnd) {
    CTempTree tree;
    for (int i = 0; i < 5; ++i) tree.MakeFile("d" + std::to_string(i) + "/f", "x");
    const int nBefore = OpenDescriptors();
    {
        CKeptFolders folders(3);
        EXPECT_EQ(CKeptFolders::Current(), &folders);
        for (int i = 0; i < 5; ++i) {
            const std::string dir = tree.Path("d" + std::to_string(i));
            const int nFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_GE(nFd, 0);
            folders.Keep(dir + "/", nFd);  // the separator at the end is no other folder
            folders.Keep(dir, nFd);
            close(nFd);
        }
        EXPECT_EQ(folders.KeptCount(), 3u);
        EXPECT_EQ(folders.OpenBelow(tree.Path("d0/f").c_str(), O_RDONLY), CKeptFolders::kNoKeptFolder);  // let go
        const int nFd = folders.OpenBelow(tree.Path("d4/f").c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(nFd, 0);
        close(nFd);
    }
    EXPECT_EQ(CKeptFolders::Current(), nullptr);
    EXPECT_EQ(OpenDescriptors(), nBefore);
}

}  // namespace
