// Folder listing: which entries are listed, with which attributes, sizes, names and
// identities; failures; name patterns; identities of paths.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "platform/core/findfile.h"
#include "tests/as_user.h"
#include "tests/engine_tree.h"

namespace {

constexpr std::uint64_t GiB = 1ull << 30;

std::map<std::string, WIN32_FIND_DATA> List(const std::string& pattern) {
    std::map<std::string, WIN32_FIND_DATA> entries;
    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFile(pattern.c_str(), &fd);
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
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), true};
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

INSTANTIATE_TEST_SUITE_P(
    FindFile, FindFileEntryTest,
    ::testing::Values(
        EntryRow{"RegularFile", "e", File("12345"), true, 0, 5, "d/e"},
        EntryRow{"EmptyFile", "e", File(""), true, 0, 0, "d/e"},
        EntryRow{"HiddenFile", ".e", File("x"), true, kHidden, 1, "d/.e"},
        EntryRow{"DotsInsideName", "a.b.c", File("x"), true, 0, 1, "d/a.b.c"},
        EntryRow{"Folder", "e", Folder(), true, kDir, 0, "d/e"},
        EntryRow{"HiddenFolder", ".e", Folder(), true, kDir | kHidden, 0, "d/.e"},
        EntryRow{"LinkToFileHasTargetSizeAndIdentity", "e", LinkTo("../target.bin"), true, kLink, 7, "target.bin"},
        EntryRow{"LinkToFolderIsAFolder", "e", LinkTo("../folder"), true, kDir | kLink, 0, "folder"},
        EntryRow{"HiddenLinkToFolder", ".e", LinkTo("../folder"), true, kDir | kLink | kHidden, 0, "folder"},
        EntryRow{"SparseFiveGiB", "e",
                 [](const CTempTree& t, const std::string& rel) { t.MakeSparse(rel, 5 * GiB); },
                 true, 0, 5 * GiB, "d/e"},
        EntryRow{"NonUtf8NameKeptAsBytes", "\xff\xfe-\x80", File("x"), true, 0, 1, "d/\xff\xfe-\x80"},
        EntryRow{"LongestName", std::string(255, 'n'), File("x"), true, 0, 1, "d/" + std::string(255, 'n')},
        EntryRow{"DanglingLinkLeftOut", "e", LinkTo("../nowhere"), false, 0, 0, ""},
        EntryRow{"FifoLeftOut", "e",
                 [](const CTempTree& t, const std::string& rel) { t.MakeFifo(rel); }, false, 0, 0, ""},
        EntryRow{"LinkToFifoLeftOut", "e",
                 [](const CTempTree& t, const std::string& rel) {
                     t.MakeFifo("pipe");
                     t.MakeSymlink("../pipe", rel);
                 },
                 false, 0, 0, ""},
        EntryRow{"SocketLeftOut", "e",
                 [](const CTempTree& t, const std::string& rel) { MakeSocket(t.Path(rel)); }, false, 0, 0, ""},
        EntryRow{"DeviceLinkLeftOut", "e", LinkTo("/dev/null"), false, 0, 0, ""}),
    RowName<EntryRow>);

TEST(FindFile, ReadOnlyWhenTheUserCannotWriteAsUser) {
    SKIP_IF_ROOT();
    CTempTree tree;
    tree.MakeFile("d/ro", "r");
    tree.MakeFile("d/rw", "w");
    chmod(tree.Path("d/ro").c_str(), 0444);
    auto entries = List(tree.Path("d") + "/*.*");
    EXPECT_EQ(entries["ro"].dwFileAttributes, FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(entries["rw"].dwFileAttributes, 0u);
}

TEST(FindFile, DotEntriesAreFoldersNotHidden) {
    CTempTree tree;
    tree.MakeDir("d");
    auto entries = List(tree.Path("d") + "/*.*");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries["."].dwFileAttributes & ~FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(entries[".."].dwFileAttributes & ~FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(entries["."].id.SameAs(StatId(tree.Path("d"))));
    EXPECT_TRUE(entries[".."].id.SameAs(StatId(tree.Root())));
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

class FindFileFailTest : public ::testing::TestWithParam<FailRow> {};

TEST_P(FindFileFailTest, GivesInvalidHandle) {
    CTempTree tree;
    tree.MakeFile("file", "x");
    tree.MakeDir("empty");
    WIN32_FIND_DATA fd;
    EXPECT_EQ(FindFirstFile(GetParam().pattern(tree).c_str(), &fd), INVALID_HANDLE_VALUE);
}

INSTANTIATE_TEST_SUITE_P(
    FindFile, FindFileFailTest,
    ::testing::Values(
        FailRow{"MissingFolder", [](const CTempTree& t) { return t.Path("missing") + "/*.*"; }},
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
    auto root = List("/*.*");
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

TEST(FileIdentity, UnknownNeverMatches) {
    CTempTree tree;
    CFileId missing, other;
    EXPECT_FALSE(GetFileIdentity(tree.Path("missing").c_str(), &missing));
    EXPECT_FALSE(missing.bKnown);
    EXPECT_FALSE(missing.SameAs(missing));
    EXPECT_FALSE(missing.SameAs(other));
}

}  // namespace
