// Trash folders: which paths name one (as the scanner asks of each subfolder it lists,
// CTrashFolders) or lie in one (IsInTrashFolder): the user's trash as the environment
// places it, by text and by identity, the trash folders at the top of a mount, which the
// test makes on a tmpfs of its own, and other systems' trash folders by name (in any case
// on a vfat the test mounts).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/findfile.h"
#include "platform/core/trashfolders.h"
#include "tests/engine_mounts.h"
#include "tests/engine_tree.h"

namespace {

// Whether the scanner, listing the folder path lies in, passes path over as a trash
// folder: CTrashFolders learns the trash from the environment as it is now and is asked
// with the identities and the link a listing gives (links followed, as the listing does).
bool ListedAsTrashFolder(const std::string& path) {
    std::string tidy = path;
    while (tidy.size() > 1 && tidy.back() == '/') tidy.pop_back();
    const std::size_t nSlash = tidy.rfind('/');
    const std::string folder = nSlash == 0 ? std::string("/") : tidy.substr(0, nSlash);
    const std::string name = tidy.substr(nSlash + 1);
    CTrashFolders trash;
    trash.Refresh();
    CFileId folderId, id;
    GetFileIdentity(folder.c_str(), &folderId);
    GetFileIdentity(tidy.c_str(), &id);
    struct stat st;
    const bool bLink = lstat(tidy.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    return trash.IsTrashSubfolder(folder.c_str(), folderId, name.c_str(), id, bLink);
}

struct TrashRow {
    std::string name;
    std::function<void(const CTempTree&)> make;
    std::string path;  // in the tree
    bool bTrashFolder;
    bool bInTrash;
    std::string dataHome = "data";  // XDG_DATA_HOME in the tree; "": unset; "=x": x as it is
    std::string mount = "";         // the type mounted on "mnt", if any
};
void PrintTo(const TrashRow& row, std::ostream* os) { *os << row.name; }

class TrashFolderTest : public ::testing::TestWithParam<TrashRow> {
protected:
    CTempTree m_tree;
    CMount m_mount;
    CScopedEnvironment m_env;
};

TEST_P(TrashFolderTest, IsToldByPathAndIdentity) {
    const TrashRow& row = GetParam();
    m_env.Set("HOME", m_tree.Path("home"));
    if (row.dataHome.empty()) {
        m_env.Set("XDG_DATA_HOME", std::nullopt);
    } else {
        m_env.Set("XDG_DATA_HOME", row.dataHome[0] == '=' ? row.dataHome.substr(1) : m_tree.Path(row.dataHome));
    }
    if (!row.mount.empty()) {
        m_tree.MakeDir("mnt");
        const bool bMounted = row.mount == "vfat" ? m_mount.MountVfat(m_tree.Path("vfat.img"), m_tree.Path("mnt"))
                                                  : m_mount.MountKernel(row.mount, m_tree.Path("mnt"));
        if (!bMounted) GTEST_SKIP() << m_mount.Why();
    }
    row.make(m_tree);
    const std::string path = m_tree.Path(row.path);
    EXPECT_EQ(ListedAsTrashFolder(path), row.bTrashFolder);
    EXPECT_EQ(IsInTrashFolder(path.c_str()), row.bInTrash);
}

// data/Trash with files/a and info/a.trashinfo; docs/d beside it.
void DataTrash(const CTempTree& t) {
    t.MakeFile("data/Trash/files/a", "thrown away");
    t.MakeFile("data/Trash/info/a.trashinfo", "[Trash Info]\n");
    t.MakeFile("docs/d", "kept");
}
void HomeTrash(const CTempTree& t) {
    t.MakeFile("home/.local/share/Trash/files/a", "thrown away");
    t.MakeDir("data/Trash");
}
auto With(std::function<void(const CTempTree&)> first, std::function<void(const CTempTree&)> then) {
    return [first, then](const CTempTree& t) {
        first(t);
        then(t);
    };
}
// Folders of a trash's shape: files/a and info/a.trashinfo in each.
auto Shaped(std::vector<std::string> rels) {
    return [rels](const CTempTree& t) {
        for (const std::string& rel : rels) {
            t.MakeFile(rel + "/files/a", "thrown away");
            t.MakeFile(rel + "/info/a.trashinfo", "[Trash Info]\n");
        }
    };
}
// A file at each path.
auto Files(std::vector<std::string> rels) {
    return [rels](const CTempTree& t) {
        for (const std::string& rel : rels) t.MakeFile(rel, "thrown away");
    };
}
auto Dirs(std::vector<std::string> rels) {
    return [rels](const CTempTree& t) {
        for (const std::string& rel : rels) t.MakeFile(rel + "/files/a", "thrown away");
    };
}

INSTANTIATE_TEST_SUITE_P(
    TrashFolders, TrashFolderTest,
    ::testing::Values(
        TrashRow{"DataHomeTrash", DataTrash, "data/Trash", true, true},
        TrashRow{"DataHomeTrashWithTrailingSeparator", DataTrash, "data/Trash/", true, true},
        TrashRow{"DataHomeTrashWithDoubledSeparator", DataTrash, "data//Trash", true, true},
        TrashRow{"FilesOfTheTrash", DataTrash, "data/Trash/files", false, true},
        TrashRow{"FileInTheTrash", DataTrash, "data/Trash/files/a", false, true},
        TrashRow{"FolderBesideTheTrash", DataTrash, "docs/d", false, false},
        TrashRow{"DataHomeItself", DataTrash, "data", false, false},
        TrashRow{"HomeTrashWithoutDataHome", HomeTrash, "home/.local/share/Trash/files/a", false, true, ""},
        TrashRow{"HomeTrashFolderWithoutDataHome", HomeTrash, "home/.local/share/Trash", true, true, ""},
        // As GLib takes it, a relative XDG_DATA_HOME is one from the working folder, which
        // is not the tree: the tree's data/Trash is an ordinary folder then.
        TrashRow{"RelativeDataHomeIsNotTheTrees", HomeTrash, "data/Trash", false, false, "=data"},
        TrashRow{"DataHomeWinsOverHome", HomeTrash, "home/.local/share/Trash", false, false},
        // The trash of the home as another environment places it still has a trash's shape.
        TrashRow{"HomeTrashOfAnotherEnvironment", Shaped({"home/.local/share/Trash"}),
                 "home/.local/share/Trash/files/a", false, true},
        // Off a mount's top, a trash is told by its shape: files and info side by side in a
        // folder of a trash's name (one made through a view of the folder lies there).
        TrashRow{"UserTrashShapeNotAtMountTop", Shaped({".Trash-1000"}), ".Trash-1000", true, true},
        TrashRow{"UserFolderOfAdminTrashShapeNotAtMountTop", Shaped({".Trash/1000"}), ".Trash/1000", true, true},
        TrashRow{"AdminTrashNotAtMountTopHoldsTheShape", Shaped({".Trash/1000"}), ".Trash", false, false},
        TrashRow{"TrashShapeAnywhere", Shaped({"x/y/Trash"}), "x/y/Trash/files/a", false, true},
        TrashRow{"ShapeUnderAnotherName", Shaped({"x/Bin", "x/1000"}), "x/Bin/files/a", false, false},
        TrashRow{"DigitsOutsideAnAdminTrash", Shaped({"x/1000"}), "x/1000", false, false},
        // A link to the trash is the trash (identity); a path through a link into it is
        // in it (the real path).
        TrashRow{"LinkToTheTrash", With(DataTrash, [](const CTempTree& t) { t.MakeSymlink("data/Trash", "link"); }),
                 "link", true, true},
        TrashRow{"PathThroughALinkIntoTheTrash",
                 With(DataTrash, [](const CTempTree& t) { t.MakeSymlink("../data/Trash/files", "docs/in"); }),
                 "docs/in/a", false, true},
        TrashRow{"DotsLeadOutOfTheTrash", DataTrash, "data/Trash/files/../../../docs", false, false},
        TrashRow{"DotsLeadIntoTheTrash", DataTrash, "docs/../data/Trash/files", false, true},
        // Named like a mount's trash, but not at a mount's top: an ordinary folder.
        TrashRow{"UserTrashNameNotAtMountTop", Dirs({".Trash-1000"}), ".Trash-1000", false, false},
        TrashRow{"AdminTrashNameNotAtMountTop", Dirs({".Trash/1000"}), ".Trash/1000/files/a", false, false},
        TrashRow{"UserTrashAtMountTop", Dirs({"mnt/.Trash-1000"}), "mnt/.Trash-1000", true, true, "data", "tmpfs"},
        TrashRow{"FileInUserTrashAtMountTop", Dirs({"mnt/.Trash-0"}), "mnt/.Trash-0/files/a", false, true, "data",
                 "tmpfs"},
        TrashRow{"AdminTrashAtMountTop", Dirs({"mnt/.Trash/1000"}), "mnt/.Trash", true, true, "data", "tmpfs"},
        TrashRow{"UserFolderOfAdminTrash", Dirs({"mnt/.Trash/1000"}), "mnt/.Trash/1000", false, true, "data", "tmpfs"},
        TrashRow{"NoDigitsAtMountTop", Dirs({"mnt/.Trash-"}), "mnt/.Trash-/files/a", false, false, "data", "tmpfs"},
        TrashRow{"NotOnlyDigitsAtMountTop", Dirs({"mnt/.Trash-10x"}), "mnt/.Trash-10x", false, false, "data", "tmpfs"},
        TrashRow{"OtherCaseAtMountTop", Dirs({"mnt/.trash-1000"}), "mnt/.trash-1000", false, false, "data", "tmpfs"},
        TrashRow{"BelowTheMountTop", Dirs({"mnt/sub/.Trash-1000"}), "mnt/sub/.Trash-1000", false, false, "data",
                 "tmpfs"},
        TrashRow{"MountTopItself", Dirs({"mnt/.Trash-1000"}), "mnt", false, false, "data", "tmpfs"},
        TrashRow{
            "PathThroughALinkIntoAMountTrash",
            With(Dirs({"mnt/.Trash-1000"}), [](const CTempTree& t) { t.MakeSymlink("../mnt/.Trash-1000", "docs/t"); }),
            "docs/t/files/a", false, true, "data", "tmpfs"},
        // Other systems' trash folders, by name alone, at any level.
        TrashRow{"RecycleBin", Files({"$RECYCLE.BIN/S-1-5-21/x"}), "$RECYCLE.BIN", true, true},
        TrashRow{"FileInARecycleBin", Files({"$RECYCLE.BIN/S-1-5-21/x"}), "$RECYCLE.BIN/S-1-5-21/x", false, true},
        TrashRow{"Recycler", Files({"RECYCLER/S-1-5-21/x"}), "RECYCLER", true, true},
        TrashRow{"DotsLeadOutOfARecycler", Files({"RECYCLER/S-1-5-21/x"}), "RECYCLER/..", false, false},
        TrashRow{"DotsStayInARecycler", Files({"RECYCLER/a/x", "RECYCLER/b/x"}), "RECYCLER/a/../b/x", false, true},
        TrashRow{"FileInARecycled", Files({"RECYCLED/x"}), "RECYCLED/x", false, true},
        TrashRow{"FileInTrashes", Files({".Trashes/501/x"}), ".Trashes/501/x", false, true},
        TrashRow{"TrashesDeep", Files({"a/b/.Trashes/501/x"}), "a/b/.Trashes", true, true},
        TrashRow{"FileInTrashesDeep", Files({"a/b/.Trashes/501/x"}), "a/b/.Trashes/501/x", false, true},
        TrashRow{"NearNamesAreNone", Files({"RECYCLE/x", "RECYCLER2/x", ".Trashes-501/x"}), "RECYCLER2", false, false},
        TrashRow{"LinkToARecycleBin",
                 With(Files({"$RECYCLE.BIN/S-1-5-21/x"}),
                      [](const CTempTree& t) { t.MakeSymlink("$RECYCLE.BIN/S-1-5-21", "link"); }),
                 "link", true, true},
        TrashRow{
            "PathThroughALinkIntoTrashes",
            With(Files({".Trashes/501/x"}), [](const CTempTree& t) { t.MakeSymlink("../.Trashes/501", "docs/in"); }),
            "docs/in/x", false, true},
        // In another case only where the file system finds a name in any case: not on
        // tmpfs, on vfat.
        TrashRow{"OtherCaseWhereCaseCounts", Files({"mnt/$recycle.bin/x"}), "mnt/$recycle.bin", false, false, "data",
                 "tmpfs"},
        TrashRow{"FileInOtherCaseWhereCaseCounts", Files({"mnt/sub/Recycler/x"}), "mnt/sub/Recycler/x", false, false,
                 "data", "tmpfs"},
        TrashRow{"OtherCaseWhereCaseIsIgnored", Files({"mnt/$Recycle.Bin/x"}), "mnt/$Recycle.Bin", true, true, "data",
                 "vfat"},
        TrashRow{"FileInOtherCaseWhereCaseIsIgnored", Files({"mnt/sub/recycler/x"}), "mnt/sub/recycler/x", false, true,
                 "data", "vfat"},
        TrashRow{"NearNameWhereCaseIsIgnored", Files({"mnt/recycle/x"}), "mnt/recycle/x", false, false, "data",
                 "vfat"}),
    RowName<TrashRow>);

// A relative XDG_DATA_HOME is taken from the working folder, as GLib takes it; an empty
// one is no data home at all.
TEST(TrashFolders, RelativeDataHomeFromTheWorkingFolder) {
    CTempTree tree;
    CScopedEnvironment env;
    tree.MakeDir("rel/Trash");
    tree.MakeDir("home/.local/share/Trash");
    char* pszOld = getcwd(nullptr, 0);
    ASSERT_NE(pszOld, nullptr);
    ASSERT_EQ(chdir(tree.Root().c_str()), 0);
    env.Set("HOME", tree.Path("home"));
    env.Set("XDG_DATA_HOME", "rel");
    EXPECT_EQ(UserTrashPath(), "rel/Trash");
    EXPECT_TRUE(ListedAsTrashFolder(tree.Path("rel/Trash")));
    env.Set("XDG_DATA_HOME", "");
    EXPECT_EQ(UserTrashPath(), tree.Path("home") + "/.local/share/Trash");
    EXPECT_TRUE(ListedAsTrashFolder(tree.Path("home/.local/share/Trash")));
    env.Set("XDG_DATA_HOME", std::nullopt);
    env.Set("HOME", "");
    EXPECT_EQ(UserTrashPath(), ".local/share/Trash");
    EXPECT_EQ(chdir(pszOld), 0);
    free(pszOld);
}

// The environment is read at every question: a test that moves the trash is believed.
TEST(TrashFolders, EnvironmentReadWhenAsked) {
    CTempTree tree;
    CScopedEnvironment env;
    tree.MakeDir("one/Trash");
    tree.MakeDir("two/Trash");
    env.Set("XDG_DATA_HOME", tree.Path("one"));
    EXPECT_TRUE(ListedAsTrashFolder(tree.Path("one/Trash")));
    EXPECT_FALSE(ListedAsTrashFolder(tree.Path("two/Trash")));
    env.Set("XDG_DATA_HOME", tree.Path("two"));
    EXPECT_FALSE(ListedAsTrashFolder(tree.Path("one/Trash")));
    EXPECT_TRUE(IsInTrashFolder(tree.Path("two/Trash").c_str()));
}

// The scanner's form: the user's trash learnt at Refresh, compared by the identity the
// listing gives; mount trash by name and the folder's device; links by their real path.
TEST(TrashFolders, SubfoldersAsAListingGivesThem) {
    CTempTree tree;
    CScopedEnvironment env;
    tree.MakeDir("data/Trash/files");
    tree.MakeDir("top/.Trash-1000");
    tree.MakeSymlink("../data/Trash/files", "top/in");
    env.Set("XDG_DATA_HOME", tree.Path("data"));
    CTrashFolders trash;
    trash.Refresh();
    CFileId top, home, ordinary, link;
    ASSERT_TRUE(GetFileIdentity(tree.Path("top").c_str(), &top));
    ASSERT_TRUE(GetFileIdentity(tree.Path("data/Trash").c_str(), &home));
    ASSERT_TRUE(GetFileIdentity(tree.Path("top/.Trash-1000").c_str(), &ordinary));
    ASSERT_TRUE(GetFileIdentity(tree.Path("top/in").c_str(), &link));
    const std::string folder = tree.Path("top");
    EXPECT_TRUE(trash.IsTrashSubfolder(folder.c_str(), top, "anything", home, false));
    EXPECT_FALSE(trash.IsTrashSubfolder(folder.c_str(), top, ".Trash-1000", ordinary, false));
    EXPECT_TRUE(trash.IsTrashSubfolder(folder.c_str(), top, "in", link, true));
    EXPECT_FALSE(trash.IsTrashSubfolder(folder.c_str(), top, "in", link, false));
    // Learnt once: a move of the trash counts from the next Refresh on.
    env.Set("XDG_DATA_HOME", tree.Path("elsewhere"));
    EXPECT_TRUE(trash.IsTrashSubfolder(folder.c_str(), top, "anything", home, false));
    trash.Refresh();
    EXPECT_FALSE(trash.IsTrashSubfolder(folder.c_str(), top, "anything", home, false));
}

// "/" is the top of its mount, its own parent: the names right below it are trash
// folders, whether they exist or not (nothing is made in the real root).
TEST(TrashFolders, RootIsAMountTop) {
    EXPECT_TRUE(ListedAsTrashFolder("/.Trash-4242"));
    EXPECT_TRUE(ListedAsTrashFolder("/.Trash"));
    EXPECT_TRUE(IsInTrashFolder("/.Trash-4242/files/a"));
    EXPECT_FALSE(ListedAsTrashFolder("/.Trash-"));
}

}  // namespace
