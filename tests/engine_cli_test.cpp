// twinfind-cli as a program: arguments, exit status, the groups on standard output and
// what goes to standard error. It runs in the tree's root, so paths print relative.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "tests/engine_tree.h"

namespace {

constexpr std::uint64_t GiB = 1ull << 30;

const char kUsage[] = "usage: twinfind-cli [--summary] [--progress] PATH...\n";

struct CliRow {
    std::string name;
    std::function<void(const CTempTree&)> make;
    std::string args;
    int nExit;
    std::string out;
    std::string err;
};

class CliTest : public ::testing::TestWithParam<CliRow> {
protected:
    std::string Slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    CTempTree m_tree;
    CTempTree m_outputs;  // kept apart, so the program never sees its own output files
};

TEST_P(CliTest, PrintsGroupsAndStatus) {
    const CliRow& row = GetParam();
    if (row.make) row.make(m_tree);
    const std::string out = m_outputs.Path("out"), err = m_outputs.Path("err");
    const std::string command = "cd '" + m_tree.Root() + "' && '" TWINFIND_CLI_PATH "' " + row.args + " >'" + out +
                                "' 2>'" + err + "' </dev/null";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), row.nExit);
    EXPECT_EQ(Slurp(out), row.out);
    EXPECT_EQ(Slurp(err), row.err);
}

// p1/a and p2/b hold 100 equal bytes, p3/c and p4/d 50 equal bytes, p5/e is unique.
void TwoGroups(const CTempTree& t) {
    t.MakeFile("p1/a", std::string(100, 'a'));
    t.MakeFile("p2/b", std::string(100, 'a'));
    t.MakeFile("p3/c", std::string(50, 'c'));
    t.MakeFile("p4/d", std::string(50, 'c'));
    t.MakeFile("p5/e", std::string(70, 'e'));
}

void OnePair(const CTempTree& t) {
    t.MakeFile("p1/a", "pair");
    t.MakeFile("p2/b", "pair");
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliTest,
    ::testing::Values(
        CliRow{"NoArguments", nullptr, "", 2, "", kUsage},
        CliRow{"OptionsButNoPath", nullptr, "--summary --progress", 2, "", kUsage},
        CliRow{"UnknownOption", OnePair, "--fast p1 p2", 2, "",
               std::string("twinfind-cli: unknown option --fast\n") + kUsage},
        CliRow{"GroupsInResultListOrder", TwoGroups, "p1 p2 p3 p4 p5", 0,
               "p3/c\np4/d\n\np1/a\np2/b\n\n", ""},
        CliRow{"NoGroups", [](const CTempTree& t) { t.MakeFile("p1/a", "alone"); }, "p1", 0, "", ""},
        CliRow{"MissingPath", nullptr, "nothing-here", 0, "", ""},
        CliRow{"Summary", TwoGroups, "--summary p1 p2 p3 p4 p5", 0, "p3/c\np4/d\n\np1/a\np2/b\n\n",
               "files found: 5\nsame size sets: 2\nduplicate sets: 2\nduplicate files: 2\nSearch Complete... \n"},
        CliRow{"Progress", OnePair, "--progress p1 p2", 0, "p1/a\np2/b\n\n",
               "Scanning p1\n0 files found, 0 same size sets found\n"
               "Scanning p2\n1 files found, 0 same size sets found\n"
               "Comparing a , b\n2 files, 1 sets of duplicates, 1 duplicate files\n"
               "Search Complete... \n"},
        CliRow{"FiveGiBNoticeAndRunGoesOn",
               [](const CTempTree& t) {
                   t.MakeSparse("p0/huge", 5 * GiB);
                   OnePair(t);
               },
               "p0 p1 p2", 0, "p1/a\np2/b\n\n", "Files bigger than 2^31 cant be compared...\n"},
        CliRow{"SamePathTwiceListsNothingTwice", OnePair, "p1 p1/ p2 p2", 0, "p1/a\np2/b\n\n", ""}),
    RowName<CliRow>);

}  // namespace
