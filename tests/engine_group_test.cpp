// Comparison and groups: which files form groups, the order of groups and of the files
// in them, the comparisons made, and files that cannot be read at comparison time.
// Each file sits in a folder of its own given as a search path, so the order in which
// files are found is the order of the paths, whatever the listing order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "tests/as_user.h"
#include "tests/engine_fixture.h"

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
};

class GroupTest : public EngineTest, public ::testing::WithParamInterface<GroupRow> {
protected:
    // Makes the files and searches their folders, in the order of first mention.
    void MakeAndSearch(const std::vector<FileToMake>& files) {
        Strings folders;
        for (const FileToMake& f : files) {
            if (f.kind == EKind::kFile) m_tree.MakeFile(f.path, f.content);
            if (f.kind == EKind::kHardLink) m_tree.MakeHardLink(f.content, f.path);
            if (f.kind == EKind::kSymlink) m_tree.MakeSymlink(f.content, f.path);
            std::string folder = f.path.substr(0, f.path.find('/'));
            if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
        }
        Search(folders);
    }
};

TEST_P(GroupTest, ListsGroupsInIndexOrder) {
    const GroupRow& row = GetParam();
    MakeAndSearch(row.files);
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
        GroupRow{"EmptyFilesInTwoFolders",
                 {{"p1/e", ""}, {"p2/e", ""}},
                 {{"p1/e", "p2/e"}},
                 {"Comparing e , e"}},
        GroupRow{"Identical65536Bytes",
                 {{"p1/a", k64K}, {"p2/b", k64K}},
                 {{"p1/a", "p2/b"}},
                 {"Comparing a , b"}},
        GroupRow{"Identical65537Bytes",
                 {{"p1/a", Bytes(65537, 'z', 'z')}, {"p2/b", Bytes(65537, 'z', 'z')}},
                 {{"p1/a", "p2/b"}},
                 {"Comparing a , b"}},
        GroupRow{"LastOf65537BytesDiffers",
                 {{"p1/a", Bytes(65537, 'z', 'x')}, {"p2/b", Bytes(65537, 'z', 'y')}},
                 {},
                 {"Comparing a , b"}},
        GroupRow{"FirstByteDiffers",
                 {{"p1/a", "xbc"}, {"p2/b", "abc"}},
                 {},
                 {"Comparing a , b"}},
        GroupRow{"ChainOrderACB",
                 {{"p1/A", "same"}, {"p2/B", "same"}, {"p3/C", "same"}},
                 {{"p1/A", "p3/C", "p2/B"}},
                 {"Comparing A , C", "Comparing A , B"}},
        GroupRow{"TwoPairsOfOneSize",
                 {{"p1/A", "1111"}, {"p2/B", "2222"}, {"p3/C", "1111"}, {"p4/D", "2222"}},
                 {{"p1/A", "p3/C"}, {"p4/D", "p2/B"}},
                 {"Comparing A , D", "Comparing A , C", "Comparing A , B", "Comparing D , B"}},
        GroupRow{"SizesFoundAs100Then50Then200",
                 {{"p1/a100", std::string(100, '1')}, {"p2/b100", std::string(100, '1')},
                  {"p3/a50", std::string(50, '5')}, {"p4/b50", std::string(50, '5')},
                  {"p5/a200", std::string(200, '2')}, {"p6/b200", std::string(200, '2')}},
                 {{"p3/a50", "p4/b50"}, {"p5/a200", "p6/b200"}, {"p1/a100", "p2/b100"}},
                 {"Comparing a50 , b50", "Comparing a200 , b200", "Comparing a100 , b100"}},
        // c and b were both read against a, so their pair is known to differ without
        // reading it again, and shows no update of its own.
        GroupRow{"AllDifferentKnownPairPassedOver",
                 {{"p1/a", "111"}, {"p2/b", "222"}, {"p3/c", "333"}},
                 {},
                 {"Comparing a , c", "Comparing a , b"}},
        GroupRow{"DifferentSizesNeverCompared",
                 {{"p1/a", "same"}, {"p2/b", "same!"}},
                 {},
                 {}},
        // One file reached twice is never its own duplicate.
        GroupRow{"HardLinkIsNoDuplicate",
                 {{"p1/a", "data"}, HardLink("p2/b", "p1/a")},
                 {},
                 {}},
        GroupRow{"SymlinkToFileIsNoDuplicate",
                 {{"p1/a", "data"}, Symlink("p2/b", "../p1/a")},
                 {},
                 {}},
        GroupRow{"HardLinkBesideARealCopy",
                 {{"p1/a", "data"}, HardLink("p2/b", "p1/a"), {"p3/c", "data"}},
                 {{"p1/a", "p3/c"}},
                 {"Comparing a , c"}}),
    RowName<GroupRow>);

// A file that cannot be read when its pair is compared matches nothing, and is
// reported each time it fails; the others of its size are still compared with each
// other. A, B, C hold the same bytes, so the chain reads A, C, B. The search paths end
// with the row's suffix.
enum class EUnreadable { kRemovedAtFirstCompare, kPermissionDenied, kFolderAtFirstCompare };

struct UnreadableRow {
    std::string name;
    std::string victim;
    EUnreadable how;
    Groups groups;
    Strings compared;
    Reports reported;
    std::string suffix = "";
};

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
            // Opening a folder for reading works; reading it does not.
            if (row.how == EUnreadable::kFolderAtFirstCompare) m_tree.MakeDir(row.victim);
        });
    }
    Search({"p1" + row.suffix, "p2" + row.suffix, "p3" + row.suffix});
    EXPECT_EQ(RowGroups(), row.groups);
    EXPECT_EQ(Compared(), row.compared);
    EXPECT_EQ(Unreadable(), row.reported);
}

INSTANTIATE_TEST_SUITE_P(
    Grouping, UnreadableTest,
    ::testing::Values(
        UnreadableRow{"CandidateRemoved", "p3/C", EUnreadable::kRemovedAtFirstCompare,
                      {{"p1/A", "p2/B"}}, {"Comparing A , C", "Comparing A , B"}, {{"p3/C", ENOENT}}},
        UnreadableRow{"ReferenceRemoved", "p1/A", EUnreadable::kRemovedAtFirstCompare,
                      {{"p3/C", "p2/B"}}, {"Comparing A , C", "Comparing A , B", "Comparing C , B"},
                      {{"p1/A", ENOENT}, {"p1/A", ENOENT}}},
        UnreadableRow{"CandidateUnreadableAsUser", "p3/C", EUnreadable::kPermissionDenied,
                      {{"p1/A", "p2/B"}}, {"Comparing A , C", "Comparing A , B"}, {{"p3/C", EACCES}}},
        UnreadableRow{"ReferenceUnreadableAsUser", "p1/A", EUnreadable::kPermissionDenied,
                      {{"p3/C", "p2/B"}}, {"Comparing A , C", "Comparing A , B", "Comparing C , B"},
                      {{"p1/A", EACCES}, {"p1/A", EACCES}}},
        UnreadableRow{"CandidateBecameAFolder", "p3/C", EUnreadable::kFolderAtFirstCompare,
                      {{"p1/A", "p2/B"}}, {"Comparing A , C", "Comparing A , B"}, {{"p3/C", EISDIR}}},
        UnreadableRow{"ReferenceBecameAFolder", "p1/A", EUnreadable::kFolderAtFirstCompare,
                      {{"p3/C", "p2/B"}}, {"Comparing A , C", "Comparing A , B", "Comparing C , B"},
                      {{"p1/A", EISDIR}, {"p1/A", EISDIR}}},
        // Rows and reports alike read "p1/A", not "p1//A".
        UnreadableRow{"CandidateRemovedUnderPathsWithSeparator", "p3/C", EUnreadable::kRemovedAtFirstCompare,
                      {{"p1/A", "p2/B"}}, {"Comparing A , C", "Comparing A , B"}, {{"p3/C", ENOENT}}, "/"},
        UnreadableRow{"ReferenceBecameAFolderUnderPathsWithSeparator", "p1/A", EUnreadable::kFolderAtFirstCompare,
                      {{"p3/C", "p2/B"}}, {"Comparing A , C", "Comparing A , B", "Comparing C , B"},
                      {{"p1/A", EISDIR}, {"p1/A", EISDIR}}, "/"}),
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

}  // namespace
