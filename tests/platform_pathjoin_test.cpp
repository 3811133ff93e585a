// Joining a folder and a name: one separator between them, whatever the folder ends with.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/pathjoin.h"

namespace {

struct PathJoinRow {
    // Becomes the suffix of the test's name, so it must be unique among the rows and hold only
    // letters, digits or underscores.
    std::string name;
    std::string folder;
    std::string entry;
    std::string joined;
};
// GoogleTest finds this by the row's namespace and prints the short name for a parameter instead
// of its raw bytes.
void PrintTo(const PathJoinRow& row, std::ostream* os) { *os << row.name; }

class PathJoinTest : public ::testing::TestWithParam<PathJoinRow> {};

TEST_P(PathJoinTest, OneSeparatorBetween) {
    const PathJoinRow& row = GetParam();
    // The temporary CString lives until the end of the full expression, so the pointer from
    // GetString() is still valid while compared.
    EXPECT_STREQ(JoinPath(CString(row.folder.c_str()), row.entry.c_str()).GetString(), row.joined.c_str());
    // The buffer form appends to what the buffer holds.
    std::string buffer = "<";
    // The "<" already there must survive and must not count as the folder's end: an empty folder
    // with "x" gives "</x".
    AppendJoinedPath(buffer, row.folder.data(), row.folder.size(), row.entry.data(), row.entry.size());
    EXPECT_EQ(buffer, "<" + row.joined);
    // The string form gives the same bytes.
    EXPECT_EQ(JoinPathString(row.folder, row.entry), row.joined);
}

// A separator is added unless the folder ends in one: "/a" gains it, "//" stays as it is.
INSTANTIATE_TEST_SUITE_P(Paths, PathJoinTest,
                         ::testing::Values(PathJoinRow{"Folder", "/home/u", "a b.txt", "/home/u/a b.txt"},
                                           PathJoinRow{"FolderEndingInSeparator", "/home/u/", "x", "/home/u/x"},
                                           PathJoinRow{"Root", "/", "etc", "/etc"},
                                           PathJoinRow{"RelativeFolder", "rel/dir", "x", "rel/dir/x"},
                                           PathJoinRow{"EmptyFolderIsTheRoot", "", "x", "/x"},
                                           PathJoinRow{"DoubleSeparatorKept", "//", "x", "//x"},
                                           PathJoinRow{"NameWithSeparatorAsGiven", "/a", "b/c", "/a/b/c"},
                                           PathJoinRow{"PatternName", "/a", "*", "/a/*"}),
                         [](const ::testing::TestParamInfo<PathJoinRow>& info) { return info.param.name; });

}  // namespace
