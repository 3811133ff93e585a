// Comparison and groups: which files form groups, the order of groups and of the files
// in them, the comparisons made, and files that cannot be read at comparison time.
// Each file sits in a folder of its own given as a search path, so the order in which
// files are found is the order of the paths, whatever the listing order.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/fileread.h"
#include "platform/core/findfile.h"
#include "tests/as_user.h"
#include "tests/engine_fixture.h"
#include "tests/engine_mounts.h"

namespace {

enum class EKind { kFile, kHardLink, kSymlink };

struct FileToMake {
    std::string path;     // "folder/name"
    std::string content;  // file: its bytes; link: the path it points at
    EKind kind = EKind::kFile;
};

FileToMake HardLink(const std::string& path, const std::string& target) { return {path, target, EKind::kHardLink}; }
FileToMake Symlink(const std::string& path, const std::string& target) { return {path, target, EKind::kSymlink}; }

std::string Bytes(size_t n, char fill, char last) {
    std::string s(n, fill);
    if (n) s[n - 1] = last;
    return s;
}

struct GroupRow {
    std::string name;
    std::vector<FileToMake> files;
    Groups groups;
    Strings compared;
    Strings folders = {};  // the search paths in order; none: in the order of first mention
};
void PrintTo(const GroupRow& row, std::ostream* os) { *os << row.name; }

class GroupTest : public EngineTest, public ::testing::WithParamInterface<GroupRow> {
protected:
    // Makes the files and searches the given folders, or theirs in the order of first
    // mention.
    void MakeAndSearch(const std::vector<FileToMake>& files, Strings folders) {
        const bool bOrderGiven = !folders.empty();
        for (const FileToMake& f : files) {
            if (f.kind == EKind::kFile) m_tree.MakeFile(f.path, f.content);
            if (f.kind == EKind::kHardLink) m_tree.MakeHardLink(f.content, f.path);
            if (f.kind == EKind::kSymlink) m_tree.MakeSymlink(f.content, f.path);
            std::string folder = f.path.substr(0, f.path.find('/'));
            if (bOrderGiven) continue;
            if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
        }
        Search(folders);
    }
};

TEST_P(GroupTest, ListsGroupsInIndexOrder) {
    const GroupRow& row = GetParam();
    MakeAndSearch(row.files, row.folders);
    Groups groups = RowGroups();
    EXPECT_EQ(groups, row.groups);
    EXPECT_EQ(Compared(), row.compared);

    int nSets = static_cast<int>(row.groups.size());
    int nFiles = 0;
    for (const auto& g : row.groups) nFiles += static_cast<int>(g.size()) - 1;
    EXPECT_EQ(g_search.nDuplicateSets, nSets);
    EXPECT_EQ(g_search.nDuplicateFiles, nFiles);
    EXPECT_EQ(g_search.nFilesFound, static_cast<int>(row.files.size()));
    EXPECT_EQ(Relative(m_front.GetStatus1()), "Search Complete... ");
    if (nSets) {
        CString counts;
        counts.Format("%i files, %i sets of duplicates, %i duplicate files", g_search.nFilesFound, nSets, nFiles);
        EXPECT_EQ(m_front.GetStatus2(), counts);
    }
}

const std::string k64K(65536, 'q');

INSTANTIATE_TEST_SUITE_P(
    Grouping, GroupTest,
    ::testing::Values(
        GroupRow{"EmptyFilesInTwoFolders", {{"p1/e", ""}, {"p2/e", ""}}, {{"p1/e", "p2/e"}}, {"Comparing e , e"}},
        GroupRow{"Identical65536Bytes", {{"p1/a", k64K}, {"p2/b", k64K}}, {{"p1/a", "p2/b"}}, {"Comparing a , b"}},
        GroupRow{"Identical65537Bytes",
                 {{"p1/a", Bytes(65537, 'z', 'z')}, {"p2/b", Bytes(65537, 'z', 'z')}},
                 {{"p1/a", "p2/b"}},
                 {"Comparing a , b"}},
        GroupRow{"LastOf65537BytesDiffers",
                 {{"p1/a", Bytes(65537, 'z', 'x')}, {"p2/b", Bytes(65537, 'z', 'y')}},
                 {},
                 {"Comparing a , b"}},
        GroupRow{"FirstByteDiffers", {{"p1/a", "xbc"}, {"p2/b", "abc"}}, {}, {"Comparing a , b"}},
        GroupRow{"ChainOrderACB",
                 {{"p1/A", "same"}, {"p2/B", "same"}, {"p3/C", "same"}},
                 {{"p1/A", "p3/C", "p2/B"}},
                 {"Comparing A , C", "Comparing A , B"}},
        GroupRow{"TwoPairsOfOneSize",
                 {{"p1/A", "1111"}, {"p2/B", "2222"}, {"p3/C", "1111"}, {"p4/D", "2222"}},
                 {{"p1/A", "p3/C"}, {"p4/D", "p2/B"}},
                 {"Comparing A , D", "Comparing A , C", "Comparing A , B", "Comparing D , B"}},
        GroupRow{"SizesFoundAs100Then50Then200",
                 {{"p1/a100", std::string(100, '1')},
                  {"p2/b100", std::string(100, '1')},
                  {"p3/a50", std::string(50, '5')},
                  {"p4/b50", std::string(50, '5')},
                  {"p5/a200", std::string(200, '2')},
                  {"p6/b200", std::string(200, '2')}},
                 {{"p3/a50", "p4/b50"}, {"p5/a200", "p6/b200"}, {"p1/a100", "p2/b100"}},
                 {"Comparing a50 , b50", "Comparing a200 , b200", "Comparing a100 , b100"}},
        // c and b were both read against a, so their pair is known to differ without
        // reading it again, and shows no update of its own.
        GroupRow{"AllDifferentKnownPairPassedOver",
                 {{"p1/a", "111"}, {"p2/b", "222"}, {"p3/c", "333"}},
                 {},
                 {"Comparing a , c", "Comparing a , b"}},
        GroupRow{"DifferentSizesNeverCompared", {{"p1/a", "same"}, {"p2/b", "same!"}}, {}, {}},
        // One file reached twice is never its own duplicate.
        GroupRow{"HardLinkIsNoDuplicate", {{"p1/a", "data"}, HardLink("p2/b", "p1/a")}, {}, {}},
        GroupRow{"SymlinkToFileIsNoDuplicate", {{"p1/a", "data"}, Symlink("p2/b", "../p1/a")}, {}, {}},
        GroupRow{"HardLinkBesideARealCopy",
                 {{"p1/a", "data"}, HardLink("p2/b", "p1/a"), {"p3/c", "data"}},
                 {{"p1/a", "p3/c"}},
                 {"Comparing a , c"}},
        // The copy found first is the reference: after one name of the other file has
        // joined its group, the other name is passed over without a comparison.
        GroupRow{"HardLinkBesideARealCopyFoundFirst",
                 {{"p1/a", "data"}, HardLink("p2/b", "p1/a"), {"p3/c", "data"}},
                 {{"p3/c", "p2/b"}},
                 {"Comparing c , b"},
                 {"p3", "p1", "p2"}},
        GroupRow{"HardLinkBesideARealCopyFoundFirstOtherOrder",
                 {{"p1/a", "data"}, HardLink("p2/b", "p1/a"), {"p3/c", "data"}},
                 {{"p3/c", "p1/a"}},
                 {"Comparing c , a"},
                 {"p3", "p2", "p1"}},
        // real.txt, copy.txt, and link.txt -> real.txt, searched in four orders.
        GroupRow{"SymlinkRealCopyLink",
                 {{"p1/real.txt", "data"}, {"p2/copy.txt", "data"}, Symlink("p3/link.txt", "../p1/real.txt")},
                 {{"p1/real.txt", "p2/copy.txt"}},
                 {"Comparing real.txt , copy.txt"},
                 {"p1", "p2", "p3"}},
        GroupRow{"SymlinkLinkCopyReal",
                 {{"p1/real.txt", "data"}, {"p2/copy.txt", "data"}, Symlink("p3/link.txt", "../p1/real.txt")},
                 {{"p3/link.txt", "p2/copy.txt"}},
                 {"Comparing link.txt , copy.txt"},
                 {"p3", "p2", "p1"}},
        GroupRow{"SymlinkCopyRealLink",
                 {{"p1/real.txt", "data"}, {"p2/copy.txt", "data"}, Symlink("p3/link.txt", "../p1/real.txt")},
                 {{"p2/copy.txt", "p3/link.txt"}},
                 {"Comparing copy.txt , link.txt"},
                 {"p2", "p1", "p3"}},
        GroupRow{"SymlinkCopyLinkReal",
                 {{"p1/real.txt", "data"}, {"p2/copy.txt", "data"}, Symlink("p3/link.txt", "../p1/real.txt")},
                 {{"p2/copy.txt", "p1/real.txt"}},
                 {"Comparing copy.txt , real.txt"},
                 {"p2", "p3", "p1"}},
        // A link to each of two copies: the two files are listed once, in one group.
        GroupRow{"SymlinkToEachOfTwoCopies",
                 {{"p1/real.txt", "data"},
                  {"p2/copy.txt", "data"},
                  Symlink("p3/link.txt", "../p1/real.txt"),
                  Symlink("p4/clink.txt", "../p2/copy.txt")},
                 {{"p3/link.txt", "p2/copy.txt"}},
                 {"Comparing link.txt , copy.txt"},
                 {"p3", "p4", "p1", "p2"}},
        // Two names of each of two files: each file is listed once.
        GroupRow{"TwoNamesOfEachOfTwoFiles",
                 {{"p1/a", "data"}, HardLink("p2/a2", "p1/a"), {"p3/b", "data"}, HardLink("p4/b2", "p3/b")},
                 {{"p4/b2", "p2/a2"}},
                 {"Comparing b2 , a2"},
                 {"p4", "p3", "p1", "p2"}}),
    RowName<GroupRow>);

// A file that cannot be read when its pair is compared matches nothing, and is
// reported each time it fails; the others of its size are still compared with each
// other. A, B, C hold the same bytes, so the chain reads A, C, B. The search paths end
// with the row's suffix.
// A file replaced at the first "Comparing" update by a FIFO, or by a link to the other
// file of the pair, is not the file listed under its name: it is unreadable, never
// grouped, and the run does not block.
enum class EUnreadable {
    kRemovedAtFirstCompare,
    kPermissionDenied,
    kFolderAtFirstCompare,
    kFifoAtFirstCompare,
    kLinkToTheOtherAtFirstCompare
};

struct UnreadableRow {
    std::string name;
    std::string victim;
    EUnreadable how;
    Groups groups;
    Strings compared;
    Reports reported;
    std::string suffix = "";
};
void PrintTo(const UnreadableRow& row, std::ostream* os) { *os << row.name; }

class UnreadableTest : public EngineTest, public ::testing::WithParamInterface<UnreadableRow> {};

TEST_P(UnreadableTest, IsNeverListed) {
    const UnreadableRow& row = GetParam();
    if (row.how == EUnreadable::kPermissionDenied) SKIP_IF_ROOT();
    m_tree.MakeFile("p1/A", "same bytes");
    m_tree.MakeFile("p2/B", "same bytes");
    m_tree.MakeFile("p3/C", "same bytes");
    if (row.how == EUnreadable::kPermissionDenied) {
        chmod(m_tree.Path(row.victim).c_str(), 0);
    } else {
        bool bDone = false;
        m_front.SetStatusHook([this, &row, bDone](int, const CString& text) mutable {
            if (bDone || std::string(text).rfind("Comparing ", 0) != 0) return;
            bDone = true;
            m_tree.Remove(row.victim);
            if (row.how == EUnreadable::kFolderAtFirstCompare) m_tree.MakeDir(row.victim);
            if (row.how == EUnreadable::kFifoAtFirstCompare) m_tree.MakeFifo(row.victim);
            if (row.how == EUnreadable::kLinkToTheOtherAtFirstCompare) {
                // The first pair is A and C.
                m_tree.MakeSymlink(row.victim == "p1/A" ? "../p3/C" : "../p1/A", row.victim);
            }
        });
    }
    Search({"p1" + row.suffix, "p2" + row.suffix, "p3" + row.suffix});
    EXPECT_EQ(RowGroups(), row.groups);
    EXPECT_EQ(Compared(), row.compared);
    EXPECT_EQ(Unreadable(), row.reported);
}

INSTANTIATE_TEST_SUITE_P(Grouping, UnreadableTest,
                         ::testing::Values(UnreadableRow{"CandidateRemoved",
                                                         "p3/C",
                                                         EUnreadable::kRemovedAtFirstCompare,
                                                         {{"p1/A", "p2/B"}},
                                                         {"Comparing A , C", "Comparing A , B"},
                                                         {{"p3/C", ENOENT}}},
                                           UnreadableRow{"ReferenceRemoved",
                                                         "p1/A",
                                                         EUnreadable::kRemovedAtFirstCompare,
                                                         {{"p3/C", "p2/B"}},
                                                         {"Comparing A , C", "Comparing A , B", "Comparing C , B"},
                                                         {{"p1/A", ENOENT}, {"p1/A", ENOENT}}},
                                           UnreadableRow{"CandidateUnreadableAsUser",
                                                         "p3/C",
                                                         EUnreadable::kPermissionDenied,
                                                         {{"p1/A", "p2/B"}},
                                                         {"Comparing A , C", "Comparing A , B"},
                                                         {{"p3/C", EACCES}}},
                                           UnreadableRow{"ReferenceUnreadableAsUser",
                                                         "p1/A",
                                                         EUnreadable::kPermissionDenied,
                                                         {{"p3/C", "p2/B"}},
                                                         {"Comparing A , C", "Comparing A , B", "Comparing C , B"},
                                                         {{"p1/A", EACCES}, {"p1/A", EACCES}}},
                                           UnreadableRow{"CandidateBecameAFolder",
                                                         "p3/C",
                                                         EUnreadable::kFolderAtFirstCompare,
                                                         {{"p1/A", "p2/B"}},
                                                         {"Comparing A , C", "Comparing A , B"},
                                                         {{"p3/C", EISDIR}}},
                                           UnreadableRow{"ReferenceBecameAFolder",
                                                         "p1/A",
                                                         EUnreadable::kFolderAtFirstCompare,
                                                         {{"p3/C", "p2/B"}},
                                                         {"Comparing A , C", "Comparing A , B", "Comparing C , B"},
                                                         {{"p1/A", EISDIR}, {"p1/A", EISDIR}}},
                                           UnreadableRow{"CandidateBecameAFifo",
                                                         "p3/C",
                                                         EUnreadable::kFifoAtFirstCompare,
                                                         {{"p1/A", "p2/B"}},
                                                         {"Comparing A , C", "Comparing A , B"},
                                                         {{"p3/C", ESTALE}}},
                                           UnreadableRow{"ReferenceBecameAFifo",
                                                         "p1/A",
                                                         EUnreadable::kFifoAtFirstCompare,
                                                         {{"p3/C", "p2/B"}},
                                                         {"Comparing A , C", "Comparing A , B", "Comparing C , B"},
                                                         {{"p1/A", ESTALE}, {"p1/A", ESTALE}}},
                                           UnreadableRow{"CandidateBecameALinkToTheReference",
                                                         "p3/C",
                                                         EUnreadable::kLinkToTheOtherAtFirstCompare,
                                                         {{"p1/A", "p2/B"}},
                                                         {"Comparing A , C", "Comparing A , B"},
                                                         {{"p3/C", ESTALE}}},
                                           UnreadableRow{"ReferenceBecameALinkToTheCandidate",
                                                         "p1/A",
                                                         EUnreadable::kLinkToTheOtherAtFirstCompare,
                                                         {{"p3/C", "p2/B"}},
                                                         {"Comparing A , C", "Comparing A , B", "Comparing C , B"},
                                                         {{"p1/A", ESTALE}, {"p1/A", ESTALE}}},
                                           // Rows and reports alike read "p1/A", not "p1//A".
                                           UnreadableRow{"CandidateRemovedUnderPathsWithSeparator",
                                                         "p3/C",
                                                         EUnreadable::kRemovedAtFirstCompare,
                                                         {{"p1/A", "p2/B"}},
                                                         {"Comparing A , C", "Comparing A , B"},
                                                         {{"p3/C", ENOENT}},
                                                         "/"},
                                           UnreadableRow{"ReferenceBecameAFolderUnderPathsWithSeparator",
                                                         "p1/A",
                                                         EUnreadable::kFolderAtFirstCompare,
                                                         {{"p3/C", "p2/B"}},
                                                         {"Comparing A , C", "Comparing A , B", "Comparing C , B"},
                                                         {{"p1/A", EISDIR}, {"p1/A", EISDIR}},
                                                         "/"}),
                         RowName<UnreadableRow>);

// A file that changed size after it was listed: the bytes read no longer match the
// listed size, so it is not identical even to a file with its new content.
TEST_F(EngineTest, FileGrownSinceListingIsNotIdentical) {
    m_tree.MakeFile("p1/a", "abcd");
    m_tree.MakeFile("p2/b", "abcd");
    m_front.SetStatusHook([this](int, const CString& text) {
        if (std::string(text).rfind("Comparing ", 0) == 0) {
            m_tree.MakeFile("p1/a", "abcdef");
            m_tree.MakeFile("p2/b", "abcdef");
        }
    });
    Search({"p1", "p2"});
    EXPECT_EQ(Compared(), Strings{"Comparing a , b"});
    EXPECT_TRUE(m_front.GetRows().empty());
}

// Two names of one file whose identities the listing did not give: the reader tells
// they are one file when it opens them, and they are not identical. The names are a
// hard link and a symbolic link of one file.
TEST_F(EngineTest, TwoNamesOfOneFileUnlistedIdentityAreNotIdentical) {
    m_tree.MakeFile("d/a", "data");
    m_tree.MakeHardLink("d/a", "d/hard");
    m_tree.MakeSymlink("a", "d/soft");
    m_tree.MakeFile("d/copy", "data");
    auto entry = [this](const char* name) {
        auto* p = new CFileEntry;
        p->m_strName = name;
        p->m_strDirectory = m_tree.Path("d").c_str();
        p->m_id.nSize = 4;
        return std::unique_ptr<CFileEntry>(p);
    };
    auto a = entry("a"), hard = entry("hard"), soft = entry("soft"), copy = entry("copy");
    CStages run(m_front);
    EXPECT_FALSE(run.comparer.CompareFiles(a.get(), hard.get()));
    EXPECT_FALSE(run.comparer.CompareFiles(soft.get(), a.get()));
    EXPECT_FALSE(run.comparer.CompareFiles(hard.get(), soft.get()));
    EXPECT_TRUE(run.comparer.CompareFiles(soft.get(), copy.get()));  // what the check leaves alone
    EXPECT_TRUE(Unreadable().empty());
}

// A FUSE mirror view of a folder (bindfs, on mir) shows each file of src under a device
// of its own: the system gives the view another identity, so the file and its view are
// compared and listed like two copies (a Delete proves on disk which copy stays), and a
// real copy groups with both. src/x/a and src/y/b hold the same bytes, copy/c too;
// src/z/d is of another size. Root only, with bindfs installed.
struct MirrorRow {
    std::string name;
    Strings paths;
    Groups groups;
    Strings compared;
    bool bCopy = false;  // copy/c is made
};
void PrintTo(const MirrorRow& row, std::ostream* os) { *os << row.name; }

class MirrorTest : public EngineTest, public ::testing::WithParamInterface<MirrorRow> {
protected:
    CMount m_mount;
};

TEST_P(MirrorTest, ViewIsListedLikeACopy) {
    const MirrorRow& row = GetParam();
    m_tree.MakeFile("src/x/a", "same bytes");
    m_tree.MakeFile("src/z/d", "of another size");
    if (row.bCopy) {
        m_tree.MakeFile("src/y/b", "same bytes");
        m_tree.MakeFile("copy/c", "same bytes");
    }
    m_tree.MakeDir("mir");
    if (!m_mount.MountMirror(m_tree.Path("src"), m_tree.Path("mir"))) GTEST_SKIP() << m_mount.Why();
    Search(row.paths);
    EXPECT_EQ(RowGroups(), row.groups);
    EXPECT_EQ(Compared(), row.compared);
    int nFiles = 0;
    for (const auto& g : row.groups) nFiles += static_cast<int>(g.size()) - 1;
    EXPECT_EQ(g_search.nDuplicateSets, static_cast<int>(row.groups.size()));
    EXPECT_EQ(g_search.nDuplicateFiles, nFiles);
    EXPECT_TRUE(Unreadable().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Grouping, MirrorTest,
    ::testing::Values(
        MirrorRow{"FolderAndItsMirror",
                  {"src", "mir"},
                  {{"src/z/d", "mir/z/d"}, {"src/x/a", "mir/x/a"}},
                  {"Comparing d , d", "Comparing a , a"}},
        MirrorRow{"MirrorFirst",
                  {"mir", "src"},
                  {{"mir/z/d", "src/z/d"}, {"mir/x/a", "src/x/a"}},
                  {"Comparing d , d", "Comparing a , a"}},
        MirrorRow{"FolderAndTheMirrorOfItsParent", {"src/x", "mir"}, {{"src/x/a", "mir/x/a"}}, {"Comparing a , a"}},
        // Found as a, view of b, view of a, b: one group of all four, a the reference.
        MirrorRow{"TwoCopiesAndTheirViews",
                  {"src/x", "mir/y", "mir/x", "src/y"},
                  {{"src/x/a", "src/y/b", "mir/x/a", "mir/y/b"}},
                  {"Comparing a , b", "Comparing a , a", "Comparing a , b"},
                  true},
        MirrorRow{"ViewsFirst",
                  {"mir/x", "src/y", "src/x", "mir/y"},
                  {{"mir/x/a", "mir/y/b", "src/x/a", "src/y/b"}},
                  {"Comparing a , b", "Comparing a , a", "Comparing a , b"},
                  true},
        // A copy outside the mirrored folder: found as a, view of a, c.
        MirrorRow{"CopyOutsideTheMirror",
                  {"src/x", "mir/x", "copy"},
                  {{"src/x/a", "copy/c", "mir/x/a"}},
                  {"Comparing a , c", "Comparing a , a"},
                  true},
        MirrorRow{"CopyOutsideTheMirrorViewFirst",
                  {"mir/x", "src/x", "copy"},
                  {{"mir/x/a", "copy/c", "src/x/a"}},
                  {"Comparing a , c", "Comparing a , a"},
                  true}),
    RowName<MirrorRow>);

// Each file row carries the file as the comparison that listed it saw it, so a Delete
// needs not read again two files of a group both still as seen. The reference is
// rewritten (same bytes, new times) before the group's second pair: rows seen against
// its older version are told apart from those seen against the newer.
struct SeenRow {
    std::string name;
    bool bRewriteReference;
    std::vector<bool> known;  // per row of the one group: seen as the file is now
};
void PrintTo(const SeenRow& row, std::ostream* os) { *os << row.name; }

class SeenTest : public EngineTest, public ::testing::WithParamInterface<SeenRow> {};

TEST_P(SeenTest, RowsCarryTheFileAsCompared) {
    const SeenRow& row = GetParam();
    m_tree.MakeFile("d/a", "same bytes");
    m_tree.MakeFile("d/b", "same bytes");
    m_tree.MakeFile("d/c", "same bytes");
    int nPairs = 0;
    m_front.SetStatusHook([&](int nLine, const CString& text) {
        const std::string t = Relative(text);
        if (nLine != 1 || t.rfind("Comparing ", 0) != 0 || ++nPairs != 2 || !row.bRewriteReference) return;
        usleep(10000);  // a time the coarse clock tells from the first write
        m_tree.MakeFile("d/" + t.substr(10, t.find(" , ") - 10), "same bytes");  // the reference
    });
    Search({"d"});
    Groups groups = RowGroups();
    ASSERT_EQ(groups.size(), 1u);
    std::sort(groups[0].begin(), groups[0].end());
    ASSERT_EQ(groups[0], (Strings{"d/a", "d/b", "d/c"}));
    std::vector<bool> known;
    for (const CHeadlessFront::CRow& r : m_front.GetRows()) {
        if (r.nTag != 1) continue;
        CFileSeen now;
        ASSERT_TRUE(GetFileIdentity(r.strText, &now.id));
        ASSERT_TRUE(GetFileStamp(r.strText, &now.stamp));
        known.push_back(r.seen.SameAs(now));
        if (!r.seen.Known()) continue;
        EXPECT_EQ(r.seen.stamp.nSize, 10u);
    }
    EXPECT_EQ(known, row.known);
}

INSTANTIATE_TEST_SUITE_P(Grouping, SeenTest,
                         ::testing::Values(SeenRow{"Untouched", false, {true, true, true}},
                                           // The reference is seen as first compared, the
                                           // second candidate against its newer version.
                                           SeenRow{"ReferenceRewrittenBetweenPairs", true, {false, true, false}}),
                         RowName<SeenRow>);

// Files of 4 GiB or more are compared like any other, with no box: two sparse 5 GiB
// files are grouped, a third that differs in its last byte is not.
TEST_F(EngineTest, FilesOverFourGiBAreComparedByTheirBytes) {
    constexpr std::uint64_t kSize = 5ull << 30;
    m_tree.MakeSparse("p1/a", kSize);
    m_tree.MakeSparse("p2/b", kSize);
    m_tree.MakeSparse("p3/c", kSize);
    {
        const int fd = open(m_tree.Path("p3/c").c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, "x", 1, static_cast<off_t>(kSize - 1)), 1);
        close(fd);
    }
    Search({"p1", "p2", "p3"});
    EXPECT_EQ(RowGroups(), (Groups{{"p1/a", "p2/b"}}));
    EXPECT_EQ(Compared(), (Strings{"Comparing a , c", "Comparing a , b"}));
    EXPECT_TRUE(Unreadable().empty());
}

}  // namespace

namespace {

// ---- Long chains of one size, grouped through the chain index ------------------------------

// The shapes that cost n^2 pair by pair, small: the index (filing by every block read so
// far) and the pass over the other names (by inode) must give exactly the status texts,
// rows, counters and reports of the plain pair-by-pair grouping.
struct ShapeRow {
    std::string name;
    std::function<void(const CTempTree&)> make;
    int nSets;
    int nFiles;
};
void PrintTo(const ShapeRow& row, std::ostream* os) { *os << row.name; }

class ShapeTest : public EngineTest, public ::testing::WithParamInterface<ShapeRow> {
protected:
    struct CResult {
        Strings texts;  // every status text, relative
        Groups groups;
        std::vector<int> counters;
        Reports unreadable;
    };
    CResult Run(std::size_t nIndexFrom) {
        g_search.Reset();
        CHeadlessFront front;
        front.AddSearchPath(m_tree.Path("t").c_str());
        CRunOptions options;
        options.nChainIndexFrom = nIndexFrom;
        CSearchRun(front, options).OnSearch();
        CResult r;
        for (const CHeadlessFront::CStatus& s : front.GetStatusHistory()) {
            r.texts.push_back(std::to_string(s.nLine) + ":" + Relative(s.strText));
        }
        for (const CHeadlessFront::CRow& row : front.GetRows()) {
            if (row.nTag == 0) {
                r.groups.emplace_back();
            } else if (!r.groups.empty()) {
                r.groups.back().push_back(Relative(row.strText));
            }
        }
        r.counters = {g_search.nFilesFound, g_search.nSameSizeSets, g_search.nDuplicateSets, g_search.nDuplicateFiles};
        for (const CHeadlessFront::CUnreadable& u : front.GetUnreadable()) {
            r.unreadable.emplace_back(Relative(u.strPath), u.dwError);
        }
        return r;
    }
};

TEST_P(ShapeTest, IndexedAsPairByPair) {
    const ShapeRow& row = GetParam();
    row.make(m_tree);
    const CResult plain = Run(SIZE_MAX);
    const CResult indexed = Run(0);
    EXPECT_EQ(plain.counters[2], row.nSets);
    EXPECT_EQ(plain.counters[3], row.nFiles);
    EXPECT_EQ(indexed.texts, plain.texts);
    EXPECT_EQ(indexed.groups, plain.groups);
    EXPECT_EQ(indexed.counters, plain.counters);
    EXPECT_EQ(indexed.unreadable, plain.unreadable);
}

constexpr std::size_t kBlock64K = 65536;

// A name of n, the same length for every n.
std::string Num(int n) { return std::to_string(1000 + n); }

INSTANTIATE_TEST_SUITE_P(Grouping, ShapeTest,
                         ::testing::Values(
                             // Records beside their backups: many groups of two in one chain, far apart.
                             ShapeRow{"PairsBesideBackups",
                                      [](const CTempTree& tree) {
                                          for (int i = 0; i < 40; ++i) {
                                              const std::string content = "record " + Num(i) + std::string(90, 'r');
                                              tree.MakeFile("t/a/r" + Num(i), content);
                                              tree.MakeFile("t/b/r" + Num(i), content);
                                          }
                                      },
                                      40, 40},
                             // Files that agree on their first three blocks; every fifth a copy of the one before.
                             ShapeRow{"SharedThreeBlockPrefix",
                                      [](const CTempTree& tree) {
                                          const std::string head(3 * kBlock64K, 'h');
                                          std::string content;
                                          for (int i = 0; i < 30; ++i) {
                                              if (i % 5 != 4) content = head + "tail " + Num(i);
                                              tree.MakeFile("t/p" + Num(i), content);
                                          }
                                      },
                                      6, 6},
                             // A block of one byte, then four bytes of their own; every eighth a copy.
                             ShapeRow{"OneByteBlockThenFourBytes",
                                      [](const CTempTree& tree) {
                                          const std::string head(kBlock64K, 'x');
                                          std::string content;
                                          for (int i = 0; i < 40; ++i) {
                                              if (i % 8 != 7) content = head + Num(i);
                                              tree.MakeFile("t/o" + Num(i), content);
                                          }
                                      },
                                      5, 5},
                             // Prefixes of every length shared with one head: entries sit at every depth of
                             // the filing, above and below the reference.
                             ShapeRow{"PrefixesOfEveryLength",
                                      [](const CTempTree& tree) {
                                          const std::string head(4 * kBlock64K, 'k');
                                          for (int i = 0; i < 48; ++i) {
                                              std::string content = head;
                                              const std::size_t nShared = static_cast<std::size_t>(i % 4);
                                              content[nShared * kBlock64K + static_cast<std::size_t>(i / 4)] = 'z';
                                              tree.MakeFile("t/k" + Num(i), content);
                                              if (i % 5 == 0 && i < 20) tree.MakeFile("t/kc" + Num(i), content);
                                          }
                                      },
                                      4, 4},
                             // Other names of grouped files in a chain long enough for the pass by inode:
                             // each grouped file has a hard link that must not form a second group.
                             ShapeRow{"HardLinksInALongChain",
                                      [](const CTempTree& tree) {
                                          for (int i = 0; i < 80; ++i)
                                              tree.MakeFile("t/d/f" + Num(i), "distinct " + Num(i) + "....");
                                          for (int i = 0; i < 10; ++i) {
                                              tree.MakeFile("t/c/f" + Num(i), "distinct " + Num(i) + "....");
                                              tree.MakeHardLink("t/d/f" + Num(i), "t/l/f" + Num(i));
                                          }
                                      },
                                      10, 10}),
                         RowName<ShapeRow>);

}  // namespace
