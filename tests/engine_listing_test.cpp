// The listing's choices of a run (twinfind-cli's filters): sizes, hidden files, excluded
// names and paths, one file system. One tree, searched with each choice alone and some
// together; the groups show what was taken in, the count of files found that what was
// left out was never counted. No choice set gives the window's search.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/engine_fixture.h"
#include "tests/engine_mounts.h"

namespace {

// Below "top": a pair of 8 bytes, a hidden pair, an empty pair, a pair of 5,000 bytes,
// a pair in and beside a folder "skip", a pair of ".tmp" files, and with a mount a
// third copy of the 8-byte pair on another file system.
void MakeTree(const CTempTree& t) {
    t.MakeFile("top/a", "pair-one");
    t.MakeFile("top/sub/a2", "pair-one");
    t.MakeFile("top/.h1", "hidden!");
    t.MakeFile("top/sub/h2", "hidden!");
    t.MakeFile("top/e1", "");
    t.MakeFile("top/sub/e2", "");
    t.MakeFile("top/big1", std::string(5000, 'x'));
    t.MakeFile("top/sub/big2", std::string(5000, 'x'));
    t.MakeFile("top/skip/s1", "skipped");
    t.MakeFile("top/sub/s2", "skipped");
    t.MakeFile("top/b.tmp", "tmpfile");
    t.MakeFile("top/sub/c.tmp", "tmpfile");
}

const Strings kPair = {"top/a", "top/sub/a2"};
const Strings kEmpty = {"top/e1", "top/sub/e2"};
const Strings kBig = {"top/big1", "top/sub/big2"};
const Strings kSkip = {"top/skip/s1", "top/sub/s2"};
const Strings kTmp = {"top/b.tmp", "top/sub/c.tmp"};
const Strings kHidden = {"top/.h1", "top/sub/h2"};

Groups Sorted(Groups groups) {
    for (Strings& group : groups) std::sort(group.begin(), group.end());
    std::sort(groups.begin(), groups.end());
    return groups;
}

struct ListingRow {
    std::string name;
    CListingChoices choices;
    Groups groups;  // each sorted, in sorted order: which files, not in which order
    int nFilesFound;
    bool bMount = false;  // top/mnt: a tmpfs holding a third copy of the 8-byte pair
};
void PrintTo(const ListingRow& row, std::ostream* os) { *os << row.name; }

class ListingChoicesTest : public EngineTest, public ::testing::WithParamInterface<ListingRow> {};

TEST_P(ListingChoicesTest, TakesInWhatTheChoicesAdmit) {
    const ListingRow& row = GetParam();
    MakeTree(m_tree);
    CMount mount;
    if (row.bMount) {
        m_tree.MakeDir("top/mnt");
        if (!mount.MountKernel("tmpfs", m_tree.Path("top/mnt"))) GTEST_SKIP() << mount.Why();
        m_tree.MakeFile("top/mnt/a3", "pair-one");
    }
    AddPath("top");
    CSearchRun(m_front, CRunOptions{.listing = row.choices}).OnSearch();
    EXPECT_EQ(Sorted(RowGroups()), Sorted(row.groups));
    EXPECT_EQ(g_search.nFilesFound, row.nFilesFound);
}

CListingChoices Exclude(std::vector<std::string> patterns) { return {.excludes = std::move(patterns)}; }

INSTANTIATE_TEST_SUITE_P(
    Engine, ListingChoicesTest,
    ::testing::Values(
        ListingRow{"NoChoices", {}, {kEmpty, kTmp, kSkip, kPair, kBig}, 11},
        ListingRow{"NoEmpty", {.nMinSize = 1, .excludes = {}}, {kTmp, kSkip, kPair, kBig}, 9},
        ListingRow{"MinSize", {.nMinSize = 8, .excludes = {}}, {kPair, kBig}, 4},
        ListingRow{"MaxSize", {.nMaxSize = 7, .excludes = {}}, {kEmpty, kTmp, kSkip}, 7},
        ListingRow{"SizeBothEndsIncluded", {.nMinSize = 8, .nMaxSize = 8, .excludes = {}}, {kPair}, 2},
        ListingRow{"MinAboveEverySize", {.nMinSize = 5001, .excludes = {}}, {}, 0},
        ListingRow{"Hidden", {.bHidden = true, .excludes = {}}, {kEmpty, kHidden, kTmp, kSkip, kPair, kBig}, 12},
        // A folder's name: its files are never seen; a file of that name elsewhere would be.
        ListingRow{"ExcludeFolderName", Exclude({"skip"}), {kEmpty, kTmp, kPair, kBig}, 10},
        ListingRow{"ExcludeNamePattern", Exclude({"*.tmp"}), {kEmpty, kSkip, kPair, kBig}, 9},
        // A path below the search path, with "*" for the rest of a name.
        ListingRow{"ExcludePathBelow", Exclude({"sub/*"}), {}, 5},
        ListingRow{"ExcludePathWithStar", Exclude({"*/s2"}), {kEmpty, kTmp, kPair, kBig}, 10},
        ListingRow{"ExcludeRepeated", Exclude({"*.tmp", "big?"}), {kEmpty, kSkip, kPair}, 7},
        ListingRow{"ExcludeMatchesNothing", Exclude({"nothing*"}), {kEmpty, kTmp, kSkip, kPair, kBig}, 11},
        ListingRow{"OneFileSystemWithoutMount",
                   {.bOneFileSystem = true, .excludes = {}},
                   {kEmpty, kTmp, kSkip, kPair, kBig},
                   11},
        ListingRow{
            "MountedFolderEntered", {}, {kEmpty, kTmp, kSkip, {"top/a", "top/mnt/a3", "top/sub/a2"}, kBig}, 12, true},
        ListingRow{
            "OneFileSystem", {.bOneFileSystem = true, .excludes = {}}, {kEmpty, kTmp, kSkip, kPair, kBig}, 11, true},
        ListingRow{"Combined",
                   {.nMinSize = 1, .nMaxSize = 8, .bHidden = true, .bOneFileSystem = true, .excludes = {"skip"}},
                   {kHidden, kTmp, kPair},
                   7,
                   true}),
    [](const auto& info) { return info.param.name; });

}  // namespace
