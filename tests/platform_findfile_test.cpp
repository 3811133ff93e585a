// Folder listing: which entries are listed, with which attributes, sizes, names and
// identities; failures; name patterns; identities of paths.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/vfs.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/fileread.h"
#include "platform/core/findfile.h"
#include "tests/as_user.h"
#include "tests/engine_mounts.h"
#include "tests/engine_tree.h"

namespace {

constexpr std::uint64_t GiB = 1ull << 30;

using Strings = std::vector<std::string>;

// The scanner lists at the basic level; the standard level is asked for where a test
// looks at what only it tells (the read-only attribute, the identities of "." and "..").
std::map<std::string, WIN32_FIND_DATA> List(const std::string& pattern, FINDEX_INFO_LEVELS level = FindExInfoBasic) {
    std::map<std::string, WIN32_FIND_DATA> entries;
    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFileEx(pattern.c_str(), level, &fd);
    if (h == INVALID_HANDLE_VALUE) return entries;
    do {
        EXPECT_EQ(entries.count(fd.cFileName), 0u) << "listed twice: " << fd.cFileName;
        entries[fd.cFileName] = fd;
    } while (FindNextFile(h, &fd));
    EXPECT_FALSE(FindNextFile(h, &fd));  // stays at the end
    EXPECT_TRUE(FindClose(h));
    return entries;
}

CFileId StatId(const std::string& path) {
    struct stat st;
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    CFileId id;
    id.nDevice = static_cast<std::uint32_t>(st.st_dev);
    id.nInode = static_cast<std::uint64_t>(st.st_ino);
    id.bKnown = true;
    return id;
}

void MakeSocket(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    close(fd);
}

// One entry in folder "d" (beside whatever it points at, made outside "d").
struct EntryRow {
    std::string name;
    std::string entry;  // its name in "d"
    std::function<void(const CTempTree&, const std::string& rel)> make;
    bool bListed;
    DWORD dwAttributes;
    std::uint64_t nSize;
    std::string identityOf;  // relative path whose identity the entry carries
};
void PrintTo(const EntryRow& row, std::ostream* os) { *os << row.name; }

class FindFileEntryTest : public ::testing::TestWithParam<EntryRow> {
protected:
    CTempTree m_tree;
};

TEST_P(FindFileEntryTest, ListsOnlyFilesAndFolders) {
    const EntryRow& row = GetParam();
    m_tree.MakeDir("d");
    m_tree.MakeFile("target.bin", "target!");
    m_tree.MakeDir("folder");
    row.make(m_tree, "d/" + row.entry);

    auto entries = List(m_tree.Path("d") + "/*.*");
    ASSERT_EQ(entries.count("."), 1u);
    ASSERT_EQ(entries.count(".."), 1u);
    EXPECT_EQ(entries.size(), row.bListed ? 3u : 2u);
    if (!row.bListed) {
        EXPECT_EQ(entries.count(row.entry), 0u);
        return;
    }
    ASSERT_EQ(entries.count(row.entry), 1u);
    const WIN32_FIND_DATA& fd = entries[row.entry];
    EXPECT_EQ(fd.dwFileAttributes, row.dwAttributes);
    EXPECT_EQ(fd.nFileSizeHigh, static_cast<DWORD>(row.nSize >> 32));
    EXPECT_EQ(fd.nFileSizeLow, static_cast<DWORD>(row.nSize));
    EXPECT_TRUE(fd.id.SameAs(StatId(m_tree.Path(row.identityOf))));
}

const DWORD kDir = FILE_ATTRIBUTE_DIRECTORY;
const DWORD kHidden = FILE_ATTRIBUTE_HIDDEN;
const DWORD kLink = FILE_ATTRIBUTE_REPARSE_POINT;

auto File(const std::string& content) {
    return [content](const CTempTree& t, const std::string& rel) { t.MakeFile(rel, content); };
}
auto Folder() {
    return [](const CTempTree& t, const std::string& rel) { t.MakeDir(rel); };
}
auto LinkTo(const std::string& target) {
    return [target](const CTempTree& t, const std::string& rel) { t.MakeSymlink(target, rel); };
}

INSTANTIATE_TEST_SUITE_P(FindFile, FindFileEntryTest,
                         ::testing::Values(EntryRow{"RegularFile", "e", File("12345"), true, 0, 5, "d/e"},
                                           EntryRow{"EmptyFile", "e", File(""), true, 0, 0, "d/e"},
                                           EntryRow{"HiddenFile", ".e", File("x"), true, kHidden, 1, "d/.e"},
                                           EntryRow{"DotsInsideName", "a.b.c", File("x"), true, 0, 1, "d/a.b.c"},
                                           EntryRow{"Folder", "e", Folder(), true, kDir, 0, "d/e"},
                                           EntryRow{"HiddenFolder", ".e", Folder(), true, kDir | kHidden, 0, "d/.e"},
                                           EntryRow{"LinkToFileHasTargetSizeAndIdentity", "e", LinkTo("../target.bin"),
                                                    true, kLink, 7, "target.bin"},
                                           EntryRow{"LinkToFolderIsAFolder", "e", LinkTo("../folder"), true,
                                                    kDir | kLink, 0, "folder"},
                                           EntryRow{"HiddenLinkToFolder", ".e", LinkTo("../folder"), true,
                                                    kDir | kLink | kHidden, 0, "folder"},
                                           EntryRow{"SparseFiveGiB", "e",
                                                    [](const CTempTree& t, const std::string& rel) {
                                                        t.MakeSparse(rel, 5 * GiB);
                                                    },
                                                    true, 0, 5 * GiB, "d/e"},
                                           EntryRow{"NonUtf8NameKeptAsBytes", "\xff\xfe-\x80", File("x"), true, 0, 1,
                                                    "d/\xff\xfe-\x80"},
                                           EntryRow{"LongestName", std::string(255, 'n'), File("x"), true, 0, 1,
                                                    "d/" + std::string(255, 'n')},
                                           EntryRow{"DanglingLinkLeftOut", "e", LinkTo("../nowhere"), false, 0, 0, ""},
                                           EntryRow{"FifoLeftOut", "e",
                                                    [](const CTempTree& t, const std::string& rel) { t.MakeFifo(rel); },
                                                    false, 0, 0, ""},
                                           EntryRow{
                                               "LinkToFifoLeftOut", "e",
                                               [](const CTempTree& t, const std::string& rel) {
                                                   t.MakeFifo("pipe");
                                                   t.MakeSymlink("../pipe", rel);
                                               },
                                               false, 0, 0, ""},
                                           EntryRow{"SocketLeftOut", "e",
                                                    [](const CTempTree& t, const std::string& rel) {
                                                        MakeSocket(t.Path(rel));
                                                    },
                                                    false, 0, 0, ""},
                                           EntryRow{"DeviceLinkLeftOut", "e", LinkTo("/dev/null"), false, 0, 0, ""}),
                         RowName<EntryRow>);

TEST(FindFile, ReadOnlyWhenTheUserCannotWriteAsUser) {
    SKIP_IF_ROOT();
    CTempTree tree;
    tree.MakeFile("d/ro", "r");
    tree.MakeFile("d/rw", "w");
    chmod(tree.Path("d/ro").c_str(), 0444);
    auto entries = List(tree.Path("d") + "/*.*", FindExInfoStandard);
    EXPECT_EQ(entries["ro"].dwFileAttributes, FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(entries["rw"].dwFileAttributes, 0u);
}

// A folder that can be read but not searched: none of its entries can be examined or
// entered, so the listing fails as a whole at the first entry it examines, rather than
// leaving out every file without a word. At the standard level that is the first entry
// of all; at the basic one "." and ".." go unexamined.
struct UnsearchableRow {
    std::string name;
    FINDEX_INFO_LEVELS level;
    bool bFirstCallFails;
};
void PrintTo(const UnsearchableRow& row, std::ostream* os) { *os << row.name; }

class FindFileUnsearchableTest : public ::testing::TestWithParam<UnsearchableRow> {
protected:
    CTempTree m_tree;
};

TEST_P(FindFileUnsearchableTest, FailsWithAccessDenied) {
    const UnsearchableRow& row = GetParam();
    SKIP_IF_ROOT();
    m_tree.MakeFile("d/file", "x");
    m_tree.MakeDir("d/sub");
    chmod(m_tree.Path("d").c_str(), 0644);
    Strings listed;
    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFileEx((m_tree.Path("d") + "/*.*").c_str(), row.level, &fd);
    DWORD dwError = GetLastError();
    const bool bFirstCallFailed = h == INVALID_HANDLE_VALUE;
    if (!bFirstCallFailed) {
        do {
            listed.push_back(fd.cFileName);
        } while (FindNextFile(h, &fd));
        dwError = GetLastError();
        FindClose(h);
    }
    chmod(m_tree.Path("d").c_str(), 0755);
    EXPECT_EQ(dwError, static_cast<DWORD>(EACCES));
    if (row.bFirstCallFails) {
        EXPECT_TRUE(bFirstCallFailed);
    }
    for (const std::string& name : listed) EXPECT_TRUE(name == "." || name == "..") << name;
}

INSTANTIATE_TEST_SUITE_P(FindFile, FindFileUnsearchableTest,
                         ::testing::Values(UnsearchableRow{"StandardLevelAsUser", FindExInfoStandard, true},
                                           UnsearchableRow{"BasicLevelAsUser", FindExInfoBasic, false}),
                         RowName<UnsearchableRow>);

// The folder path must fit, not folder + "/*.*": a folder of MAX_PATH - 4 or - 3 bytes
// holds files with legal paths. Its names are made of components of at most 200 bytes.
class FindFileLongFolderTest : public ::testing::TestWithParam<int> {};

TEST_P(FindFileLongFolderTest, ListsAFolderWhosePatternIsLongerThanMaxPath) {
    CTempTree tree;
    const std::size_t nWanted = static_cast<std::size_t>(GetParam());
    std::string folder = tree.Root();
    ASSERT_LT(folder.size() + 2, nWanted);
    while (folder.size() < nWanted) {
        const std::size_t nLeft = nWanted - folder.size() - 1;  // after the separator
        // Leave no remainder too short to be a name after this one.
        std::size_t nName = nLeft <= 200 ? nLeft : std::min<std::size_t>(200, nLeft - 2);
        folder += "/" + std::string(nName, 'd');
    }
    ASSERT_EQ(folder.size(), nWanted);
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/f";
    ASSERT_LT(file.size(), static_cast<std::size_t>(MAX_PATH));
    tree.MakeFile(file.substr(tree.Root().size() + 1), "x");

    auto entries = List(folder + "/*.*");
    EXPECT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries.count("f"), 1u);
}

INSTANTIATE_TEST_SUITE_P(FindFile, FindFileLongFolderTest, ::testing::Values(MAX_PATH - 4, MAX_PATH - 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "FolderOf" + std::to_string(info.param) + "Bytes";
                         });

// The kernel's own file systems are not listed, with an error of their own.
struct PseudoRow {
    std::string name;
    std::string folder;
    unsigned long nMagic;  // what statfs says it is, when it is mounted there
};
void PrintTo(const PseudoRow& row, std::ostream* os) { *os << row.name; }

class FindFilePseudoTest : public ::testing::TestWithParam<PseudoRow> {};

TEST_P(FindFilePseudoTest, IsNotListed) {
    const PseudoRow& row = GetParam();
    struct statfs fs;
    if (statfs(row.folder.c_str(), &fs) != 0 || static_cast<unsigned long>(fs.f_type) != row.nMagic) {
        GTEST_SKIP() << row.folder << " is not mounted here";
    }
    WIN32_FIND_DATA fd;
    EXPECT_EQ(FindFirstFileEx((row.folder + "/*.*").c_str(), FindExInfoBasic, &fd), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PSEUDO_FILE_SYSTEM);
    EXPECT_EQ(std::string(GetSystemErrorText(ERROR_PSEUDO_FILE_SYSTEM)).find("Unknown"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(FindFile, FindFilePseudoTest,
                         ::testing::Values(PseudoRow{"Proc", "/proc", 0x9fa0},
                                           PseudoRow{"ProcOfThisProcess", "/proc/self/fd", 0x9fa0},
                                           PseudoRow{"Sysfs", "/sys", 0x62656572},
                                           PseudoRow{"SysfsBelowItsRoot", "/sys/kernel", 0x62656572}),
                         RowName<PseudoRow>);

// tmpfs holds the user's files (/tmp), and is listed.
TEST(FindFile, TmpfsIsListed) {
    struct statfs fs;
    if (statfs("/dev/shm", &fs) != 0 || static_cast<unsigned long>(fs.f_type) != 0x01021994) {
        GTEST_SKIP() << "no tmpfs at /dev/shm";
    }
    auto entries = List("/dev/shm/*.*");
    EXPECT_EQ(entries.count("."), 1u);
}

TEST(FindFile, DotEntriesAreFoldersNotHidden) {
    CTempTree tree;
    tree.MakeDir("d");
    auto entries = List(tree.Path("d") + "/*.*", FindExInfoStandard);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries["."].dwFileAttributes & ~FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(entries[".."].dwFileAttributes & ~FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(entries["."].id.SameAs(StatId(tree.Path("d"))));
    EXPECT_TRUE(entries[".."].id.SameAs(StatId(tree.Root())));
}

// Only the two entries for the folder and its parent; a name that merely starts with dots
// is a file like any other.
TEST(FindFile, DotOrDotDotIsOnlyTheTwoFolderEntries) {
    EXPECT_TRUE(IsDotOrDotDot("."));
    EXPECT_TRUE(IsDotOrDotDot(".."));
    EXPECT_FALSE(IsDotOrDotDot("..."));
    EXPECT_FALSE(IsDotOrDotDot(".a"));
    EXPECT_FALSE(IsDotOrDotDot("..a"));
    EXPECT_FALSE(IsDotOrDotDot("a"));
    EXPECT_FALSE(IsDotOrDotDot(""));
}

TEST(FindFile, HardLinksShareAnIdentity) {
    CTempTree tree;
    tree.MakeFile("d/a", "same inode");
    tree.MakeHardLink("d/a", "d/b");
    tree.MakeFile("d/c", "same inode");
    auto entries = List(tree.Path("d") + "/*.*");
    EXPECT_TRUE(entries["a"].id.SameAs(entries["b"].id));
    EXPECT_FALSE(entries["a"].id.SameAs(entries["c"].id));
}

struct FailRow {
    std::string name;
    std::function<std::string(const CTempTree&)> pattern;
};
void PrintTo(const FailRow& row, std::ostream* os) { *os << row.name; }

class FindFileFailTest : public ::testing::TestWithParam<FailRow> {};

TEST_P(FindFileFailTest, GivesInvalidHandle) {
    CTempTree tree;
    tree.MakeFile("file", "x");
    tree.MakeDir("empty");
    WIN32_FIND_DATA fd;
    EXPECT_EQ(FindFirstFileEx(GetParam().pattern(tree).c_str(), FindExInfoBasic, &fd), INVALID_HANDLE_VALUE);
}

INSTANTIATE_TEST_SUITE_P(
    FindFile, FindFileFailTest,
    ::testing::Values(FailRow{"MissingFolder", [](const CTempTree& t) { return t.Path("missing") + "/*.*"; }},
                      FailRow{"FileAsFolder", [](const CTempTree& t) { return t.Path("file") + "/*.*"; }},
                      FailRow{"NothingMatches", [](const CTempTree& t) { return t.Path("empty") + "/*.txt"; }},
                      FailRow{"LongerThanMaxPath",
                              [](const CTempTree& t) { return t.Path("empty") + std::string(MAX_PATH, '/') + "*.*"; }}),
    RowName<FailRow>);

TEST(FindFile, OtherPatternsMatchWholeNames) {
    CTempTree tree;
    tree.MakeFile("d/a.txt", "1");
    tree.MakeFile("d/b.dat", "2");
    tree.MakeFile("d/.c.txt", "3");
    auto txt = List(tree.Path("d") + "/*.txt");
    ASSERT_EQ(txt.size(), 1u);
    EXPECT_EQ(txt.begin()->first, "a.txt");
    auto b = List(tree.Path("d") + "/b*");
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b.begin()->first, "b.dat");
}

TEST(FindFile, DoubledSeparatorAndRootFolder) {
    CTempTree tree;
    tree.MakeFile("d/a", "1");
    auto doubled = List(tree.Path("d") + "//*.*");
    EXPECT_EQ(doubled.count("a"), 1u);
    auto root = List("/*.*", FindExInfoStandard);
    EXPECT_EQ(root.count("."), 1u);
    EXPECT_TRUE(root["."].id.SameAs(StatId("/")));
}

TEST(FindFile, BadHandlesAreRefused) {
    WIN32_FIND_DATA fd;
    EXPECT_FALSE(FindNextFile(INVALID_HANDLE_VALUE, &fd));
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
    EXPECT_FALSE(FindClose(nullptr));
}

TEST(FileIdentity, OneFolderUnderSeveralTexts) {
    CTempTree tree;
    tree.MakeDir("d/sub");
    tree.MakeSymlink("d/sub", "link");
    CFileId plain, slash, viaLink, dotted, parent;
    ASSERT_TRUE(GetFileIdentity(tree.Path("d/sub").c_str(), &plain));
    ASSERT_TRUE(GetFileIdentity((tree.Path("d/sub") + "/").c_str(), &slash));
    ASSERT_TRUE(GetFileIdentity(tree.Path("link").c_str(), &viaLink));
    ASSERT_TRUE(GetFileIdentity((tree.Path("d") + "//sub/.").c_str(), &dotted));
    ASSERT_TRUE(GetFileIdentity(tree.Path("d").c_str(), &parent));
    EXPECT_TRUE(plain.SameAs(slash));
    EXPECT_TRUE(plain.SameAs(viaLink));
    EXPECT_TRUE(plain.SameAs(dotted));
    EXPECT_FALSE(plain.SameAs(parent));
}

// The rule for one identity, on identities made by hand: one object, the same device
// and inode. A mirror view (the same inode and size on another device, remote) is not
// taken for the file: views number their files as they like.
CFileId Id(std::uint32_t nDevice, std::uint64_t nInode, bool bRemote, std::uint64_t nSize = 100) {
    CFileId id;
    id.nDevice = nDevice;
    id.nInode = nInode;
    id.nSize = nSize;
    id.bRemote = bRemote;
    id.bKnown = true;
    return id;
}

struct SameAsRow {
    std::string name;
    CFileId a;
    CFileId b;
    bool bSame;
};
void PrintTo(const SameAsRow& row, std::ostream* os) { *os << row.name; }

class SameAsTest : public ::testing::TestWithParam<SameAsRow> {};

TEST_P(SameAsTest, TellsOneFileFromTwo) {
    const SameAsRow& row = GetParam();
    EXPECT_EQ(row.a.SameAs(row.b), row.bSame);
    EXPECT_EQ(row.b.SameAs(row.a), row.bSame);
    // Sets keep identities by inode: whatever is one file shares a bucket.
    if (row.bSame) {
        EXPECT_EQ(CFileIdHash()(row.a), CFileIdHash()(row.b));
    }
}

INSTANTIATE_TEST_SUITE_P(
    FileIdentity, SameAsTest,
    ::testing::Values(SameAsRow{"SameDeviceAndInode", Id(2049, 77, false), Id(2049, 77, false), true},
                      // A file written since it was listed is still that file.
                      SameAsRow{"SameDeviceAndInodeOtherSize", Id(2049, 77, false), Id(2049, 77, false, 5), true},
                      SameAsRow{"OtherInode", Id(2049, 77, false), Id(2049, 78, false), false},
                      SameAsRow{"SameInodeAndSizeOnAMirror", Id(2049, 77, false), Id(52, 77, true), false},
                      SameAsRow{"MirrorOfAMirror", Id(52, 77, true), Id(53, 77, true), false},
                      SameAsRow{"SameValuesNeitherRemote", Id(2049, 77, false), Id(2050, 77, false), false},
                      SameAsRow{"OtherInodeOnFuse", Id(2049, 77, false), Id(52, 78, true), false},
                      SameAsRow{"UnknownSide", Id(2049, 77, false), CFileId{}, false},
                      SameAsRow{"UnknownBesideItsMirror", Id(2049, 77, false),
                                [] {
                                    CFileId id = Id(52, 77, true);
                                    id.bKnown = false;
                                    return id;
                                }(),
                                false}),
    RowName<SameAsRow>);

// A bindfs mirror of a folder shows each file under a device of its own: the view is
// another identity than the file, as the listing, GetFileIdentity and an open file see
// it, and the view's file system is known to be remote. Root only, with bindfs installed.
class MirrorIdentityTest : public ::testing::Test {
protected:
    CTempTree m_tree;
    CMount m_mount;
};

TEST_F(MirrorIdentityTest, ViewIsAnotherIdentity) {
    m_tree.MakeFile("src/a", "one content");
    m_tree.MakeDir("mir");
    if (!m_mount.MountMirror(m_tree.Path("src"), m_tree.Path("mir"))) GTEST_SKIP() << m_mount.Why();
    CFileId a, viewA, viewAgain;
    ASSERT_TRUE(GetFileIdentity(m_tree.Path("src/a").c_str(), &a));
    ASSERT_TRUE(GetFileIdentity(m_tree.Path("mir/a").c_str(), &viewA));
    ASSERT_TRUE(GetFileIdentity(m_tree.Path("mir/a").c_str(), &viewAgain));
    EXPECT_FALSE(a.bRemote);
    EXPECT_TRUE(viewA.bRemote);
    ASSERT_NE(a.nDevice, viewA.nDevice) << "bindfs showed the file under its own device";
    EXPECT_FALSE(a.SameAs(viewA));
    EXPECT_TRUE(viewA.SameAs(viewAgain));
    auto listed = List(m_tree.Path("mir") + "/*.*");
    EXPECT_TRUE(listed["a"].id.bRemote);
    EXPECT_TRUE(listed["a"].id.SameAs(viewA));
    EXPECT_FALSE(listed["a"].id.SameAs(a));
    EXPECT_EQ(listed["a"].id.nSize, 11u);
    // An open file, with no listing to say which device is remote, asks itself.
    CReadFile file;
    ASSERT_TRUE(file.Open(m_tree.Path("mir/a").c_str(), 11, CFileId{}));
    EXPECT_TRUE(file.GetId().bRemote);
    EXPECT_TRUE(file.GetId().SameAs(viewA));
}

// The tests' own FUSE view (CMount::MountInodeView) holds each file by its inode and lets
// the kernel cache names and stamps, as libfuse's passthrough file systems do. What later
// tests of the Delete count on it doing, each row on src/d/a ("same bytes") seen through
// the view on view/d/a. Root only, with /dev/fuse.
struct InodeViewRow {
    std::string name;
    std::vector<std::string> options;  // the view's own
    std::function<void(const CTempTree&)> check;
};
void PrintTo(const InodeViewRow& row, std::ostream* os) { *os << row.name; }

class InodeViewTest : public ::testing::TestWithParam<InodeViewRow> {
protected:
    CTempTree m_tree;
    CMount m_view;  // unmounted before the tree goes
};

TEST_P(InodeViewTest, HoldsFilesByInode) {
    const InodeViewRow& row = GetParam();
    m_tree.MakeFile("src/d/a", "same bytes");
    m_tree.MakeDir("away");
    if (!m_view.MountInodeView(m_tree.Path("src"), m_tree.Path("view"), row.options)) {
        GTEST_SKIP() << m_view.Why();
    }
    row.check(m_tree);
}

struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path << ": " << std::strerror(errno);
    return st;
}
bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }
std::string ReadAll(int fd) {
    std::string text;
    char buf[256];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    return text;
}

// Renamed away on the real disk (as into the trash), the file still shows at its old name
// in the view with the stamps it had, and opening that name opens the moved file. After a
// read, the kernel asks the view again for the attributes (the read made its atime stale):
// then the stamps stay only where ctime is reported as mtime.
auto RenamedAwayStillOpens(bool bCtimeFromMtime) {
    return [bCtimeFromMtime](const CTempTree& t) {
        const struct stat before = StatOf(t.Path("view/d/a"));
        usleep(10000);  // a time the coarse clock tells apart: the rename's new ctime
        ASSERT_EQ(rename(t.Path("src/d/a").c_str(), t.Path("away/a").c_str()), 0);
        const struct stat moved = StatOf(t.Path("away/a"));
        ASSERT_FALSE(SameTime(moved.st_ctim, before.st_ctim)) << "the real ctime moved on with the rename";
        auto expectAsBefore = [&](const struct stat& seen, const char* when) {
            EXPECT_EQ(seen.st_ino, moved.st_ino) << when << ": the view's file is the moved one";
            EXPECT_EQ(seen.st_size, before.st_size) << when;
            EXPECT_TRUE(SameTime(seen.st_mtim, before.st_mtim)) << when;
            EXPECT_TRUE(SameTime(seen.st_ctim, before.st_ctim)) << when << ": the stamp from before the rename";
        };
        expectAsBefore(StatOf(t.Path("view/d/a")), "the old name");

        const int fd = open(t.Path("view/d/a").c_str(), O_RDONLY);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        struct stat opened {};
        EXPECT_EQ(fstat(fd, &opened), 0);
        expectAsBefore(opened, "the open file");
        // Never read through the view before: the bytes come from what the view opened.
        EXPECT_EQ(ReadAll(fd), "same bytes");
        close(fd);
        if (bCtimeFromMtime) expectAsBefore(StatOf(t.Path("view/d/a")), "after the read");
    };
}

// The file's mtime is set back, so its real ctime differs from it.
auto CtimeShows(bool bFromMtime) {
    return [bFromMtime](const CTempTree& t) {
        const timespec old[2] = {{978307200, 123456789}, {978307200, 123456789}};
        ASSERT_EQ(utimensat(AT_FDCWD, t.Path("src/d/a").c_str(), old, 0), 0);
        const struct stat real = StatOf(t.Path("src/d/a"));
        ASSERT_FALSE(SameTime(real.st_ctim, real.st_mtim));
        const struct stat seen = StatOf(t.Path("view/d/a"));
        EXPECT_TRUE(SameTime(seen.st_mtim, old[1]));
        EXPECT_TRUE(SameTime(seen.st_ctim, bFromMtime ? old[1] : real.st_ctim));
    };
}

// renameat2's flags are refused, as by many FUSE file systems; a plain rename works.
void RenameNoReplaceRefused(const CTempTree& t) {
    errno = 0;
    EXPECT_EQ(renameat2(AT_FDCWD, t.Path("view/d/a").c_str(), AT_FDCWD, t.Path("view/d/b").c_str(), RENAME_NOREPLACE),
              -1);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_TRUE(t.Exists("src/d/a"));
    EXPECT_FALSE(t.Exists("src/d/b"));
    ASSERT_EQ(rename(t.Path("view/d/a").c_str(), t.Path("view/d/b").c_str()), 0) << std::strerror(errno);
    EXPECT_FALSE(t.Exists("src/d/a"));
    EXPECT_TRUE(t.Exists("src/d/b"));
}

// A second name, then the first one gone: a move by link and unlink works in the view.
void LinkThenUnlink(const CTempTree& t) {
    ASSERT_EQ(link(t.Path("view/d/a").c_str(), t.Path("view/d/b").c_str()), 0) << std::strerror(errno);
    const struct stat a = StatOf(t.Path("src/d/a"));
    const struct stat b = StatOf(t.Path("src/d/b"));
    EXPECT_EQ(a.st_ino, b.st_ino);
    EXPECT_EQ(b.st_nlink, 2u);
    ASSERT_EQ(unlink(t.Path("view/d/a").c_str()), 0) << std::strerror(errno);
    EXPECT_FALSE(t.Exists("src/d/a"));
    const int fd = open(t.Path("src/d/b").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(ReadAll(fd), "same bytes");
    close(fd);
}

INSTANTIATE_TEST_SUITE_P(
    InodeView, InodeViewTest,
    ::testing::Values(
        InodeViewRow{"RenamedAwayStillOpensAtItsOldName", {}, RenamedAwayStillOpens(false)},
        InodeViewRow{"RenamedAwayKeepsItsStampsCtimeFromMtime", {"--ctime-from-mtime"}, RenamedAwayStillOpens(true)},
        InodeViewRow{"CtimeFromMtime", {"--ctime-from-mtime"}, CtimeShows(true)},
        InodeViewRow{"CtimeAsOnDisk", {}, CtimeShows(false)},
        InodeViewRow{"RenameNoReplaceIsRefused", {}, RenameNoReplaceRefused},
        InodeViewRow{"LinkThenUnlink", {}, LinkThenUnlink}),
    RowName<InodeViewRow>);

TEST(FileIdentity, UnknownNeverMatches) {
    CTempTree tree;
    CFileId missing, other;
    EXPECT_FALSE(GetFileIdentity(tree.Path("missing").c_str(), &missing));
    EXPECT_FALSE(missing.bKnown);
    EXPECT_FALSE(missing.SameAs(missing));
    EXPECT_FALSE(missing.SameAs(other));
}

}  // namespace
