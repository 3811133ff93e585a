// twinfind-cli as a program: arguments, exit status, the groups on standard output and
// what goes to standard error. It runs in the tree's root, so paths print relative.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine_mounts.h"
#include "tests/engine_tree.h"

namespace {

constexpr std::uint64_t GiB = 1ull << 30;

const char kUsage[] = "usage: twinfind-cli [-0fS] [--summary] [--progress] [--] PATH...\n";

// Who runs the program. Root reads every file, so rows about permissions run it as the
// unprivileged user "nobody" when the tests run as root.
enum class ERunAs { kTester, kUnprivileged };

struct CliRow {
    std::string name;
    std::function<void(const CTempTree&)> make;
    std::string args;
    int nExit;
    std::string out;
    std::string err;
    std::string stdoutTo = "";  // a redirection of standard output; none: into a file
    ERunAs runAs = ERunAs::kTester;
    std::string env = "";  // assignments for the program's environment, in the tree's root
    // File systems of the kernel's own mounted in the tree before make, as type and
    // folder (root only: the row skips when it cannot mount).
    std::vector<std::pair<std::string, std::string>> mounts = {};
};
void PrintTo(const CliRow& row, std::ostream* os) { *os << row.name; }

// The bytes of a literal, NUL bytes included.
template <std::size_t N>
std::string Bytes(const char (&text)[N]) {
    return std::string(text, N - 1);
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class CliTest : public ::testing::TestWithParam<CliRow> {
protected:
    CTempTree m_tree;
    CTempTree m_outputs;                            // kept apart, so the program never sees its own output files
    std::vector<std::unique_ptr<CMount>> m_mounts;  // unmounted before the tree goes
};

TEST_P(CliTest, PrintsGroupsAndStatus) {
    const CliRow& row = GetParam();
    std::string prefix;
    if (row.runAs == ERunAs::kUnprivileged && RunningAsRoot()) {
        if (std::system("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "root reads every file; no setpriv";
        prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        chmod(m_tree.Root().c_str(), 0755);
        chmod(m_outputs.Root().c_str(), 0777);
    }
    for (const auto& [type, rel] : row.mounts) {
        m_tree.MakeDir(rel);
        m_mounts.push_back(std::make_unique<CMount>());
        if (!m_mounts.back()->MountKernel(type, m_tree.Path(rel))) GTEST_SKIP() << m_mounts.back()->Why();
    }
    if (row.make) row.make(m_tree);
    const std::string out = m_outputs.Path("out"), err = m_outputs.Path("err");
    const std::string redirect = row.stdoutTo.empty() ? ">'" + out + "'" : row.stdoutTo;
    const std::string command = "cd '" + m_tree.Root() + "' && " + row.env + " " + prefix + "'" TWINFIND_CLI_PATH "' " +
                                row.args + " " + redirect + " 2>'" + err + "' </dev/null";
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

// Two groups whose names hold newlines: "a\nb" with "c", "d\ne" with "f"; the larger
// size comes first, as the size index gives it.
void NewlineNames(const CTempTree& t) {
    t.MakeFile("p1/a\nb", "first pair");
    t.MakeFile("p2/c", "first pair");
    t.MakeFile("p3/d\ne", "second pair!");
    t.MakeFile("p4/f", "second pair!");
}
void OnePair(const CTempTree& t) {
    t.MakeFile("p1/a", "pair");
    t.MakeFile("p2/b", "pair");
}

// p1/A, p2/B and p3/C hold the same bytes; the chain compares A with C, then with B.
void ThreeSame(const CTempTree& t) {
    t.MakeFile("p1/A", "same bytes");
    t.MakeFile("p2/B", "same bytes");
    t.MakeFile("p3/C", "same bytes");
}

void Lock(const CTempTree& t, const std::string& rel) { chmod(t.Path(rel).c_str(), 0); }

// The user's trash in the tree: data/Trash.
const char kDataHome[] = "XDG_DATA_HOME=\"$PWD/data\"";

// The pair, and a third copy thrown into the trash folder trash (files/c, as the trash
// keeps it).
std::function<void(const CTempTree&)> WithTrashedCopy(const std::string& trash) {
    return [trash](const CTempTree& t) {
        OnePair(t);
        t.MakeFile(trash + "/files/c", "pair");
        t.MakeFile(trash + "/info/c.trashinfo", "[Trash Info]\n");
    };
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
        CliRow{"MissingPath", nullptr, "nothing-here", 1, "", "twinfind-cli: nothing-here: No such file or directory\n"},
        CliRow{"MissingPathBetweenFolders", OnePair, "p1 nothing-here p2", 1, "p1/a\np2/b\n\n",
               "twinfind-cli: nothing-here: No such file or directory\n"},
        CliRow{"FileAsPath", OnePair, "p1/a p2 p1", 1, "p2/b\np1/a\n\n", "twinfind-cli: p1/a: Not a directory\n"},
        CliRow{"Version", nullptr, "--version", 0, "twinfind-cli (Twinfind) 2.0.0.1\n", ""},
        CliRow{"DoubleDashEndsTheOptions",
               [](const CTempTree& t) {
                   t.MakeFile("-x/a", "pair");
                   t.MakeFile("--summary/b", "pair");
               },
               "-- -x --summary", 0, "-x/a\n--summary/b\n\n", ""},
        CliRow{"DashFolderWithoutDoubleDash", OnePair, "-x p1", 2, "",
               std::string("twinfind-cli: unknown option -x\n") + kUsage},
        CliRow{"LoneDashIsAPath", [](const CTempTree& t) { t.MakeFile("-/a", "alone"); }, "-", 0, "", ""},
        CliRow{"EmptyPathIsBadUsage", OnePair, "p1 '' p2", 2, "",
               std::string("twinfind-cli: an empty path names no folder\n") + kUsage},
        CliRow{"EmptyPathAfterDoubleDash", OnePair, "-- ''", 2, "",
               std::string("twinfind-cli: an empty path names no folder\n") + kUsage},
        CliRow{"TrailingSeparators", OnePair, "p1/ p2//", 0, "p1/a\np2//b\n\n", ""},
        CliRow{"FullOutput", OnePair, "p1 p2", 1, "", "twinfind-cli: write error: No space left on device\n",
               ">/dev/full"},
        CliRow{"ClosedOutput", OnePair, "p1 p2", 1, "", "twinfind-cli: write error: Bad file descriptor\n", ">&-"},
        // As cat and ls do: with nothing to write, a closed output is no error.
        CliRow{"ClosedOutputNothingToWrite", [](const CTempTree& t) { t.MakeFile("p1/a", "alone"); }, "p1", 0, "", "",
               ">&-"},
        CliRow{"HelpToFullOutput", nullptr, "--help", 1, "", "twinfind-cli: write error: No space left on device\n",
               ">/dev/full"},
        CliRow{"UnlistableFolderBelowAPath",
               [](const CTempTree& t) {
                   OnePair(t);
                   t.MakeFile("p3/locked/x", "pair");
                   Lock(t, "p3/locked");
               },
               "p1 p2 p3", 0, "p1/a\np2/b\n\n", "twinfind-cli: p3/locked: Permission denied\n", "",
               ERunAs::kUnprivileged},
        CliRow{"UnlistableSearchPath",
               [](const CTempTree& t) {
                   OnePair(t);
                   t.MakeDir("p3");
                   Lock(t, "p3");
               },
               "p3 p1 p2", 1, "p1/a\np2/b\n\n", "twinfind-cli: p3: Permission denied\n", "", ERunAs::kUnprivileged},
        // The engine tries A once with C and once with B; it is named once.
        CliRow{"UnreadableFileNamedOnce",
               [](const CTempTree& t) {
                   ThreeSame(t);
                   Lock(t, "p1/A");
               },
               "p1 p2 p3", 0, "p3/C\np2/B\n\n", "twinfind-cli: p1/A: Permission denied\n", "",
               ERunAs::kUnprivileged},
        CliRow{"Summary", TwoGroups, "--summary p1 p2 p3 p4 p5", 0, "p3/c\np4/d\n\np1/a\np2/b\n\n",
               "files found: 5\nsame size sets: 2\nduplicate sets: 2\nduplicate files: 2\n"
               "bytes freed by deleting all but one file of each group: 150\nSearch Complete... \n"},
        // Three copies of 100 bytes, two of 50: 200 + 50 bytes would be freed. After the
        // first file found, a size's later files come newest first.
        CliRow{"SummaryCountsEveryExtraCopy",
               [](const CTempTree& t) {
                   TwoGroups(t);
                   t.MakeFile("p5/f", std::string(100, 'a'));
               },
               "--summary -f p1 p2 p3 p4 p5", 0, "p4/d\n\np5/f\np2/b\n\n",
               "files found: 6\nsame size sets: 2\nduplicate sets: 2\nduplicate files: 3\n"
               "bytes freed by deleting all but one file of each group: 250\nSearch Complete... \n"},
        // A name with a newline stays one path: NUL ends each path, one more each group.
        CliRow{"NullSeparated", NewlineNames, "-0 p1 p2 p3 p4", 0, Bytes("p3/d\ne\0p4/f\0\0p1/a\nb\0p2/c\0\0"), ""},
        CliRow{"NullSeparatedLong", NewlineNames, "--null p1 p2 p3 p4", 0,
               Bytes("p3/d\ne\0p4/f\0\0p1/a\nb\0p2/c\0\0"), ""},
        CliRow{"OmitFirst", TwoGroups, "-f p1 p2 p3 p4 p5", 0, "p4/d\n\np2/b\n\n", ""},
        CliRow{"OmitFirstLong", TwoGroups, "--omit-first p1 p2 p3 p4 p5", 0, "p4/d\n\np2/b\n\n", ""},
        CliRow{"Sizes", TwoGroups, "-S p1 p2 p3 p4 p5", 0,
               "50 bytes each:\np3/c\np4/d\n\n100 bytes each:\np1/a\np2/b\n\n", ""},
        CliRow{"SizesLong", TwoGroups, "--size p1 p2 p3 p4 p5", 0,
               "50 bytes each:\np3/c\np4/d\n\n100 bytes each:\np1/a\np2/b\n\n", ""},
        CliRow{"ShortOptionsCombine", TwoGroups, "-0fS p1 p2 p3 p4 p5", 0,
               Bytes("50 bytes each:\0p4/d\0\0" "100 bytes each:\0p2/b\0\0"), ""},
        CliRow{"ShortOptionsApart", TwoGroups, "-S -f -0 p1 p2 p3 p4 p5", 0,
               Bytes("50 bytes each:\0p4/d\0\0" "100 bytes each:\0p2/b\0\0"), ""},
        CliRow{"EmptyFilesAreListed",
               [](const CTempTree& t) {
                   t.MakeFile("p1/a", "");
                   t.MakeFile("p2/b", "");
               },
               "-S p1 p2", 0, "0 bytes each:\np1/a\np2/b\n\n", ""},
        CliRow{"UnknownShortOptionAmongKnown", OnePair, "-0q p1 p2", 2, "",
               std::string("twinfind-cli: unknown option -q\n") + kUsage},
        CliRow{"ShortVersion", nullptr, "-v", 0, "twinfind-cli (Twinfind) 2.0.0.1\n", ""},
        CliRow{"Progress", OnePair, "--progress p1 p2", 0, "p1/a\np2/b\n\n",
               "Scanning p1\n0 files found, 0 same size sets found\n"
               "Scanning p2\n1 files found, 0 same size sets found\n"
               "Comparing a , b\n2 files, 1 sets of duplicates, 1 duplicate files\n"
               "Search Complete... \n"},
        // No notice: such files are compared like any other (engine_group_test.cpp).
        CliRow{"FiveGiBFileNoNotice",
               [](const CTempTree& t) {
                   t.MakeSparse("p0/huge", 5 * GiB);
                   OnePair(t);
               },
               "p0 p1 p2", 0, "p1/a\np2/b\n\n", ""},
        // A folder that can be read but not searched (no x bit) is named as such once,
        // not its files or folders.
        CliRow{"UnsearchableSearchPath",
               [](const CTempTree& t) {
                   OnePair(t);
                   t.MakeFile("p3/x", "pair");
                   t.MakeFile("p3/sub/x", "pair");
                   chmod(t.Path("p3").c_str(), 0644);
               },
               "p1 p2 p3", 1, "p1/a\np2/b\n\n", "twinfind-cli: p3: Permission denied\n", "",
               ERunAs::kUnprivileged},
        CliRow{"UnsearchableFolderBelowAPath",
               [](const CTempTree& t) {
                   OnePair(t);
                   t.MakeFile("p3/sub/x", "pair");
                   chmod(t.Path("p3/sub").c_str(), 0644);
               },
               "p1 p2 p3", 0, "p1/a\np2/b\n\n", "twinfind-cli: p3/sub: Permission denied\n", "",
               ERunAs::kUnprivileged},
        // A search path that an earlier one took in, and that could not be searched there,
        // fails the run all the same, under the same text or another.
        CliRow{"UnsearchableSearchPathTakenInBefore",
               [](const CTempTree& t) {
                   OnePair(t);
                   t.MakeFile("p3/sub/x", "pair");
                   chmod(t.Path("p3/sub").c_str(), 0644);
               },
               "p1 p2 p3 p3/sub", 1, "p1/a\np2/b\n\n", "twinfind-cli: p3/sub: Permission denied\n", "",
               ERunAs::kUnprivileged},
        CliRow{"UnlistableSearchPathTakenInBeforeUnderAnotherText",
               [](const CTempTree& t) {
                   OnePair(t);
                   t.MakeFile("p3/locked/x", "pair");
                   Lock(t, "p3/locked");
               },
               "p1 p2 p3 p3/locked/", 1, "p1/a\np2/b\n\n",
               "twinfind-cli: p3/locked: Permission denied\ntwinfind-cli: p3/locked/: Permission denied\n", "",
               ERunAs::kUnprivileged},
        // The kernel's pseudo file systems: not entered; named as search paths, not below.
        CliRow{"ProcAndSysNotSearched", nullptr, "/proc /sys", 1, "",
               "twinfind-cli: /proc: Kernel pseudo file system, not searched\n"
               "twinfind-cli: /sys: Kernel pseudo file system, not searched\n"},
        CliRow{"PseudoFileSystemBelowAPath", OnePair, "p1 p2 p3", 0, "p1/a\np2/b\n\n", "", "", ERunAs::kTester, "",
               {{"proc", "p3/proc"}}},
        CliRow{"PseudoFileSystemTakenInBefore", OnePair, "p1 p2 p3 p3/proc", 1, "p1/a\np2/b\n\n",
               "twinfind-cli: p3/proc: Kernel pseudo file system, not searched\n", "", ERunAs::kTester, "",
               {{"proc", "p3/proc"}}},
        // Trash folders: the user's (XDG_DATA_HOME in the tree) and a mount's; passed over
        // below a path, named as a path. A trash name that is no mount's top is searched.
        CliRow{"TrashBelowAPath", WithTrashedCopy("data/Trash"), "p1 p2 data", 0, "p1/a\np2/b\n\n", "", "",
               ERunAs::kTester, kDataHome},
        CliRow{"TrashAsAPath", WithTrashedCopy("data/Trash"), "data/Trash p1 p2", 1, "p1/a\np2/b\n\n",
               "twinfind-cli: data/Trash: Trash folder, not searched\n", "", ERunAs::kTester, kDataHome},
        CliRow{"FolderInTheTrashAsAPath", WithTrashedCopy("data/Trash"), "p1 p2 data/Trash/files", 1,
               "p1/a\np2/b\n\n", "twinfind-cli: data/Trash/files: Trash folder, not searched\n", "",
               ERunAs::kTester, kDataHome},
        CliRow{"MountTrashBelowAPath", WithTrashedCopy("m/.Trash-0"), "p1 p2 m", 0, "p1/a\np2/b\n\n", "", "",
               ERunAs::kTester, kDataHome, {{"tmpfs", "m"}}},
        CliRow{"TrashShapeOffAMountTopBelowAPath", WithTrashedCopy("p3/.Trash-1000"), "p1 p2 p3", 0, "p1/a\np2/b\n\n",
               "", "", ERunAs::kTester, kDataHome},
        CliRow{"SamePathTwiceListsNothingTwice", OnePair, "p1 p1/ p2 p2", 0, "p1/a\np2/b\n\n", ""}),
    RowName<CliRow>);

// ---- two sshfs mounts of a folder and of its copy ----------------------------------------

// The groups of the output: paths, one a line, a blank line after each group.
std::set<std::set<std::string>> GroupsOfOutput(const std::string& text) {
    std::set<std::set<std::string>> groups;
    std::set<std::string> group;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) {
            group.insert(line);
            continue;
        }
        if (!group.empty()) groups.insert(group);
        group.clear();
    }
    if (!group.empty()) groups.insert(group);
    return groups;
}

// The second folder is a copy of the first (cp -a): the two mounts number their files
// alike and show the same times, yet every file is a file of its own, so each groups with
// its copy, as jdupes groups them.
TEST(CliSshfsTest, GroupsEachFileWithItsCopyOnTheOtherMount) {
    CTempTree tree;
    CTempTree outputs;
    // Six contents, one of them twice in the folder; alpha and gamma of one size.
    const std::vector<std::pair<std::string, std::string>> files = {{"a.txt", "alpha"},
                                                                    {"sub/a again.txt", "alpha"},
                                                                    {"b.txt", "gamma"},
                                                                    {"sub/deeper/c.bin", std::string(4096, 'c')},
                                                                    {"d.txt", "delta delta"},
                                                                    {"e.txt", std::string(100, 'e')},
                                                                    {"f.txt", "f"}};
    for (const auto& [rel, content] : files) tree.MakeFile("one/" + rel, content);
    ASSERT_EQ(std::system(("cp -a '" + tree.Path("one") + "' '" + tree.Path("two") + "'").c_str()), 0);
    CMount first, second;  // unmounted before the trees go
    if (!first.MountSshfs(tree.Path("one"), tree.Path("m1"))) GTEST_SKIP() << first.Why();
    if (!second.MountSshfs(tree.Path("two"), tree.Path("m2"))) GTEST_SKIP() << second.Why();

    // Expected: the files of each content, through both mounts.
    std::map<std::string, std::set<std::string>> byContent;
    for (const auto& [rel, content] : files) {
        byContent[content].insert("m1/" + rel);
        byContent[content].insert("m2/" + rel);
    }
    std::set<std::set<std::string>> expected;
    for (const auto& [content, paths] : byContent) expected.insert(paths);
    ASSERT_EQ(expected.size(), 6u);

    const std::string out = outputs.Path("out");
    const std::string command =
        "cd '" + tree.Root() + "' && '" TWINFIND_CLI_PATH "' m1 m2 >'" + out + "' 2>&1 </dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << Slurp(out);
    const std::set<std::set<std::string>> groups = GroupsOfOutput(Slurp(out));
    EXPECT_EQ(groups, expected) << Slurp(out);

    if (std::system("command -v jdupes >/dev/null") != 0) return;
    const std::string jdupesOut = outputs.Path("jdupes");
    ASSERT_EQ(std::system(("cd '" + tree.Root() + "' && jdupes -q -r m1 m2 >'" + jdupesOut + "' 2>/dev/null").c_str()),
              0);
    EXPECT_EQ(GroupsOfOutput(Slurp(jdupesOut)), groups) << Slurp(jdupesOut);
}

// --help goes to standard output and names every option; --help wins over the rest.
TEST(CliHelpTest, PrintsUsageAndEveryOption) {
    CTempTree outputs;
    const std::string out = outputs.Path("out"), err = outputs.Path("err");
    const std::string command =
        "'" TWINFIND_CLI_PATH "' --summary --help nothing-here >'" + out + "' 2>'" + err + "' </dev/null";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string help = Slurp(out);
    EXPECT_EQ(help.rfind(kUsage, 0), 0u) << help;
    // Each option begins a line of the list (the manual page names the same set:
    // install_files_test.cpp).
    for (const char* option : {"-0, --null", "-f, --omit-first", "-S, --size", "    --summary", "    --progress",
                               "-h, --help", "-v, --version", "    --  "}) {
        EXPECT_NE(help.find(std::string("\n  ") + option), std::string::npos) << option;
    }
    EXPECT_EQ(Slurp(err), "");
}

}  // namespace
