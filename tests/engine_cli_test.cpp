// twinfind-cli as a program: arguments, exit status, the groups on standard output and
// what goes to standard error. It runs in the tree's root, so paths print relative.
// --trash moves files into a trash of the tree's own (HOME and XDG_DATA_HOME in it); the
// documented pipeline to gio runs as README shows it, from a folder holding a canary.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/engine_mounts.h"
#include "tests/engine_tree.h"

namespace {

constexpr std::uint64_t GiB = 1ull << 30;

const char kUsage[] = "usage: twinfind-cli [-01fjnrS] [OPTION]... [--] PATH...\n";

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
// p1/1k and p2/1k of 1,024 bytes, p1/2k and p2/2k of 2,048.
void SizedPairs(const CTempTree& t) {
    for (const char* folder : {"p1/", "p2/"}) {
        t.MakeFile(std::string(folder) + "1k", std::string(1024, '1'));
        t.MakeFile(std::string(folder) + "2k", std::string(2048, '2'));
    }
}
// An empty file in each of p1 and p2, and a pair.
void EmptyAndPair(const CTempTree& t) {
    t.MakeFile("p1/e", "");
    t.MakeFile("p2/e", "");
    t.MakeFile("p1/a", "pair");
    t.MakeFile("p2/b", "pair");
}
// p1/.a, hidden, and its copy p2/b.
void HiddenPair(const CTempTree& t) {
    t.MakeFile("p1/.a", "pair");
    t.MakeFile("p2/b", "pair");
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

// The pair, and a third copy in folder (another system's trash).
std::function<void(const CTempTree&)> WithCopyIn(const std::string& folder) {
    return [folder](const CTempTree& t) {
        OnePair(t);
        t.MakeFile(folder + "/c", "pair");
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
        // ---- the listing's choices and JSON (the engine's own table: engine_listing_test.cpp)
        CliRow{"RecurseChangesNothing", TwoGroups, "-r p1 p2 p3 p4 p5", 0, "p3/c\np4/d\n\np1/a\np2/b\n\n", ""},
        CliRow{"RecurseLong", OnePair, "--recurse p1 p2", 0, "p1/a\np2/b\n\n", ""},
        CliRow{"MinSizeBytes", TwoGroups, "--min-size 51 p1 p2 p3 p4 p5", 0, "p1/a\np2/b\n\n", ""},
        CliRow{"MaxSizeAfterEquals", TwoGroups, "--max-size=50 p1 p2 p3 p4 p5", 0, "p3/c\np4/d\n\n", ""},
        CliRow{"MinSizeSuffix", SizedPairs, "--min-size 2K p1 p2", 0, "p1/2k\np2/2k\n\n", ""},
        CliRow{"MaxSizeSuffixLowerCase", SizedPairs, "--max-size 1k p1 p2", 0, "p1/1k\np2/1k\n\n", ""},
        CliRow{"NoEmptyShort", EmptyAndPair, "-n p1 p2", 0, "p1/a\np2/b\n\n", ""},
        CliRow{"NoEmptyLong", EmptyAndPair, "--no-empty p1 p2", 0, "p1/a\np2/b\n\n", ""},
        CliRow{"EmptyListedByDefault", EmptyAndPair, "p1 p2", 0, "p1/a\np2/b\n\np1/e\np2/e\n\n", ""},
        CliRow{"HiddenIncluded", HiddenPair, "--hidden p1 p2", 0, "p1/.a\np2/b\n\n", ""},
        CliRow{"HiddenLeftOutByDefault", HiddenPair, "p1 p2", 0, "", ""},
        CliRow{"ExcludeRepeatedWithEquals", TwoGroups, "--exclude a --exclude='p4/*' p1 p2 p3 p4 p5", 0, "", ""},
        CliRow{"ExcludeOneName", TwoGroups, "--exclude c p1 p2 p3 p4 p5", 0, "p1/a\np2/b\n\n", ""},
        CliRow{"OneFileSystemShortCombined", OnePair, "-1f p1 p2", 0, "p2/b\n\n", ""},
        CliRow{"BadSizeSuffix", OnePair, "--min-size 12Q p1 p2", 2, "",
               "twinfind-cli: --min-size: not a size: \"12Q\" (bytes, or a number ending in K, M or G)\n"},
        CliRow{"SizeBeyond64Bits", OnePair, "--max-size 17179869184G p1 p2", 2, "",
               "twinfind-cli: --max-size: not a size: \"17179869184G\" (bytes, or a number ending in K, M or "
               "G)\n"},
        CliRow{"SizeWithoutDigits", OnePair, "--min-size K p1", 2, "",
               "twinfind-cli: --min-size: not a size: \"K\" (bytes, or a number ending in K, M or G)\n"},
        CliRow{"SizeMissing", OnePair, "p1 p2 --max-size", 2, "", "twinfind-cli: --max-size needs a value\n"},
        CliRow{"ExcludeMissing", OnePair, "p1 p2 --exclude", 2, "", "twinfind-cli: --exclude needs a value\n"},
        CliRow{"ExcludeEmpty", OnePair, "--exclude '' p1 p2", 2, "", "twinfind-cli: --exclude needs a pattern\n"},
        CliRow{"MinAboveMax", OnePair, "--min-size 2K --max-size 1K p1 p2", 2, "",
               "twinfind-cli: --min-size is above --max-size: no file can be found\n"},
        CliRow{"Json", TwoGroups, "-j p1 p2 p3 p4 p5", 0,
               "{\"groups\": [\n  {\"size\": 50, \"paths\": [\"p3/c\", \"p4/d\"]},\n"
               "  {\"size\": 100, \"paths\": [\"p1/a\", \"p2/b\"]}\n],\n \"files_found\": 5, \"same_size_sets\": 2, "
               "\"duplicate_sets\": 2, \"duplicate_files\": 2, \"bytes_freed\": 150}\n",
               ""},
        CliRow{"JsonOmitFirst", ThreeSame, "--json -f p1 p2 p3", 0,
               "{\"groups\": [\n  {\"size\": 10, \"paths\": [\"p3/C\", \"p2/B\"]}\n],\n \"files_found\": 3, "
               "\"same_size_sets\": 1, \"duplicate_sets\": 1, \"duplicate_files\": 2, \"bytes_freed\": 20}\n",
               ""},
        CliRow{"JsonNoGroups", [](const CTempTree& t) { t.MakeFile("p1/a", "alone"); }, "-j p1", 0,
               "{\"groups\": [],\n \"files_found\": 1, \"same_size_sets\": 0, \"duplicate_sets\": 0, "
               "\"duplicate_files\": 0, \"bytes_freed\": 0}\n",
               ""},
        CliRow{"JsonEscapes", [](const CTempTree& t) {
                   t.MakeFile("p1/q\"\\\x01\t\n", "pair");
                   t.MakeFile("p2/caf\xc3\xa9", "pair");
               },
               "-j p1 p2", 0,
               "{\"groups\": [\n  {\"size\": 4, \"paths\": [\"p1/q\\\"\\\\\\u0001\\t\\n\", \"p2/caf\xc3\xa9\"]}\n],\n"
               " \"files_found\": 2, \"same_size_sets\": 1, \"duplicate_sets\": 1, \"duplicate_files\": 1, "
               "\"bytes_freed\": 4}\n",
               ""},
        CliRow{"JsonToFullOutput", OnePair, "-j p1 p2", 1, "", "twinfind-cli: write error: No space left on device\n",
               ">/dev/full"},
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
        // Trash folders: the user's (XDG_DATA_HOME in the tree), a mount's, one of a trash's
        // shape and other systems'; named below a path and as a path. Only a given path's
        // own sets the exit status. A trash name that is no mount's top is searched.
        CliRow{"TrashBelowAPath", WithTrashedCopy("data/Trash"), "p1 p2 data", 0, "p1/a\np2/b\n\n",
               "twinfind-cli: data/Trash: Trash folder, not searched\n", "", ERunAs::kTester, kDataHome},
        CliRow{"TrashAsAPath", WithTrashedCopy("data/Trash"), "data/Trash p1 p2", 1, "p1/a\np2/b\n\n",
               "twinfind-cli: data/Trash: Trash folder, not searched\n", "", ERunAs::kTester, kDataHome},
        CliRow{"TrashBelowAPathThenAsAPath", WithTrashedCopy("data/Trash"), "p1 p2 data data/Trash", 1,
               "p1/a\np2/b\n\n", "twinfind-cli: data/Trash: Trash folder, not searched\n", "", ERunAs::kTester,
               kDataHome},
        CliRow{"ExcludedTrashIsNotNamed", WithTrashedCopy("data/Trash"), "--exclude Trash p1 p2 data", 0,
               "p1/a\np2/b\n\n", "", "", ERunAs::kTester, kDataHome},
        CliRow{"FolderInTheTrashAsAPath", WithTrashedCopy("data/Trash"), "p1 p2 data/Trash/files", 1,
               "p1/a\np2/b\n\n", "twinfind-cli: data/Trash/files: Trash folder, not searched\n", "",
               ERunAs::kTester, kDataHome},
        CliRow{"MountTrashBelowAPath", WithTrashedCopy("m/.Trash-0"), "p1 p2 m", 0, "p1/a\np2/b\n\n",
               "twinfind-cli: m/.Trash-0: Trash folder, not searched\n", "", ERunAs::kTester, kDataHome,
               {{"tmpfs", "m"}}},
        CliRow{"TrashShapeOffAMountTopBelowAPath", WithTrashedCopy("p3/.Trash-1000"), "p1 p2 p3", 0, "p1/a\np2/b\n\n",
               "twinfind-cli: p3/.Trash-1000: Trash folder, not searched\n", "", ERunAs::kTester, kDataHome},
        CliRow{"RecycleBinBelowAPath", WithCopyIn("p3/$RECYCLE.BIN/S-1-5-21"), "p1 p2 p3", 0, "p1/a\np2/b\n\n",
               "twinfind-cli: p3/$RECYCLE.BIN: Trash folder, not searched\n", "", ERunAs::kTester, kDataHome},
        CliRow{"TrashesDeepBelowAPath", WithCopyIn("p3/a/b/.Trashes/501"), "p1 p2 p3", 0, "p1/a\np2/b\n\n",
               "twinfind-cli: p3/a/b/.Trashes: Trash folder, not searched\n", "", ERunAs::kTester, kDataHome},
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
                               "    --trash", "-h, --help", "-v, --version", "    --  "}) {
        EXPECT_NE(help.find(std::string("\n  ") + option), std::string::npos) << option;
    }
    EXPECT_EQ(Slurp(err), "");
}

// -j: every name, valid UTF-8 or not, comes back byte for byte through Python's json
// module and the "surrogateescape" handler, as the manual page says. The names: stray
// continuation bytes, a truncated sequence, an overlong form, an encoded surrogate, a
// code point above U+10FFFF, and well-formed text of two, three and four bytes.
TEST(CliJsonTest, EveryNameSurvivesARoundTripThroughPython) {
    if (std::system("command -v python3 >/dev/null") != 0) GTEST_SKIP() << "python3 is not installed";
    const std::vector<std::string> names = {"\xff\xfe",
                                            "a\x80z",
                                            "\xc3",
                                            "\xe2\x82",
                                            "\xc0\xaf",
                                            "\xed\xa0\x80",
                                            "\xf4\x90\x80\x80",
                                            "caf\xc3\xa9",
                                            "\xe2\x82\xac",
                                            "\xf0\x9f\x98\x80",
                                            "\xe2\x82\xac\xff\xc3\xa9"};
    CTempTree tree, outputs;
    std::set<std::string> expected;
    for (const std::string& name : names) {
        tree.MakeFile("p/" + name, "same");
        expected.insert("p/" + name);
    }
    const std::string out = outputs.Path("paths");
    const std::string command = "cd '" + tree.Root() + "' && '" TWINFIND_CLI_PATH "' -j p | python3 -c '" +
                                "import json, sys\n"
                                "doc = json.load(sys.stdin)\n"
                                "out = open(sys.argv[1], \"wb\")\n"
                                "for group in doc[\"groups\"]:\n"
                                "    for path in group[\"paths\"]:\n"
                                "        out.write(path.encode(\"utf-8\", \"surrogateescape\") + b\"\\0\")\n"
                                "' '" +
                                out + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::set<std::string> got;
    std::istringstream paths(Slurp(out));
    for (std::string path; std::getline(paths, path, '\0');) got.insert(path);
    EXPECT_EQ(got, expected);
}

// ---- -f and views of the first file --------------------------------------------------

struct ViewRow {
    std::string name;
    std::string args;
    std::string out;
};
void PrintTo(const ViewRow& row, std::ostream* os) { *os << row.name; }

class CliViewTest : public ::testing::TestWithParam<ViewRow> {
protected:
    CTempTree m_tree;
    CTempTree m_outputs;
    CMount m_mirror;  // unmounted before the tree goes
};

// src/only has no copy but its view mirror/only; src/pair has a real copy copy/pair on
// the same device, and its view mirror/pair. -f marks no file that may be the first one
// seen through a view, in every form of the output; without -f every path is listed.
TEST_P(CliViewTest, OmitFirstMarksNoViewOfTheFirst) {
    const ViewRow& row = GetParam();
    m_tree.MakeFile("src/only", "only copy");
    m_tree.MakeFile("src/pair", "pair");
    m_tree.MakeFile("copy/pair", "pair");
    if (!m_mirror.MountMirror(m_tree.Path("src"), m_tree.Path("mirror"))) GTEST_SKIP() << m_mirror.Why();
    const std::string out = m_outputs.Path("out"), err = m_outputs.Path("err");
    const std::string command = "cd '" + m_tree.Root() + "' && '" TWINFIND_CLI_PATH "' " + row.args + " >'" + out +
                                "' 2>'" + err + "' </dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Slurp(out), row.out);
    EXPECT_EQ(Slurp(err), "");
}

const char kViewCounters[] =
    " \"files_found\": 5, \"same_size_sets\": 2, \"duplicate_sets\": 2, \"duplicate_files\": 3, "
    "\"bytes_freed\": 17}\n";

INSTANTIATE_TEST_SUITE_P(
    Cli, CliViewTest,
    ::testing::Values(
        ViewRow{"EveryPathWithoutOmitFirst", "src mirror copy",
                "src/only\nmirror/only\n\nsrc/pair\ncopy/pair\nmirror/pair\n\n"},
        // The only copy's group marks nothing and is left out; the real copy stays.
        ViewRow{"Lines", "-f src mirror copy", "copy/pair\n\n"},
        ViewRow{"NullSeparatedWithSizes", "-0fS src mirror copy", Bytes("4 bytes each:\0copy/pair\0\0")},
        ViewRow{"Json", "-fj src mirror copy",
                std::string("{\"groups\": [\n  {\"size\": 4, \"paths\": [\"copy/pair\"]}\n],\n") + kViewCounters},
        // The view first: every file on another device may be it.
        ViewRow{"ViewFirstMarksNothingElsewhere", "-f mirror src copy", ""},
        ViewRow{"ViewFirstJson", "-fj mirror src copy", std::string("{\"groups\": [],\n") + kViewCounters}),
    RowName<ViewRow>);

// ---- --trash ------------------------------------------------------------------------

// Every file below root that is no folder (links included), relative and sorted; the
// folders skipped (the scratch trash) left out.
std::vector<std::string> FilesBelow(const std::string& root, const std::set<std::string>& skipped) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string rel = it->path().string().substr(root.size() + 1);
        if (skipped.count(rel)) {
            it.disable_recursion_pending();
            continue;
        }
        if (!fs::is_directory(it->symlink_status())) files.push_back(rel);
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> Sorted(std::vector<std::string> list) {
    std::sort(list.begin(), list.end());
    return list;
}

// The contents of the regular files among them.
std::set<std::string> ContentsOf(const std::string& root, const std::vector<std::string>& files) {
    std::set<std::string> contents;
    struct stat st;
    for (const std::string& rel : files) {
        if (lstat((root + "/" + rel).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            contents.insert(Slurp(root + "/" + rel));
    }
    return contents;
}

std::string Unescaped(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// What the trash at trash holds: where each entry came from (its description's Path=,
// relative to root when below it), sorted. An entry of files/ without its description,
// or one the other way round, fails the test.
std::vector<std::string> TrashedFrom(const std::string& trash, const std::string& root) {
    namespace fs = std::filesystem;
    std::vector<std::string> from;
    if (!fs::exists(trash)) return from;
    const std::string prefix = std::filesystem::canonical(root).string() + "/";
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(trash + "/files")) names.insert(entry.path().filename().string());
    for (const auto& entry : fs::directory_iterator(trash + "/info")) {
        const std::string file = entry.path().filename().string();
        const std::string name = file.substr(0, file.size() - std::string(".trashinfo").size());
        EXPECT_EQ(file.substr(name.size()), ".trashinfo") << file;
        EXPECT_EQ(names.erase(name), 1u) << "no files/ entry for " << file;
        const std::string info = Slurp(entry.path().string());
        const size_t at = info.find("\nPath=");
        EXPECT_EQ(info.rfind("[Trash Info]\n", 0), 0u) << info;
        if (at == std::string::npos) continue;
        std::string path = Unescaped(info.substr(at + 6, info.find('\n', at + 6) - at - 6));
        if (path.rfind(prefix, 0) == 0) path.erase(0, prefix.size());
        from.push_back(path);
    }
    for (const std::string& name : names) ADD_FAILURE() << "files/" << name << " has no description";
    std::sort(from.begin(), from.end());
    return from;
}

// The search's last status line, with --progress.
const std::string kSearched = "Search Complete... \n";

struct CRunResult {
    int nStatus = -1;
    std::string out;
};

// Runs command under sh, standard output into a pipe read here, standard error into
// errPath. With atPause: the pipe is full before the program starts, so the program
// stops at its first write of the output, which it makes only after the search; once
// standard error shows the search's last status line (--progress), atPause runs, and
// only then is the pipe read: the program moves nothing before.
CRunResult RunCommand(const std::string& command, const std::string& errPath, const std::function<void()>& atPause) {
    CRunResult result;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return ADD_FAILURE() << "pipe", result;
    size_t nFiller = 0;
    if (atPause) {
        fcntl(fds[1], F_SETPIPE_SZ, 4096);
        fcntl(fds[1], F_SETFL, O_NONBLOCK);
        const char filler[512] = {};
        for (ssize_t n; (n = write(fds[1], filler, sizeof filler)) > 0 || (n < 0 && errno == EINTR);) {
            if (n > 0) nFiller += static_cast<size_t>(n);
        }
        for (ssize_t n; (n = write(fds[1], filler, 1)) > 0;) nFiller += 1;
        fcntl(fds[1], F_SETFL, 0);
    }
    const pid_t pid = fork();
    if (pid == 0) {
        const int nErr = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int nIn = open("/dev/null", O_RDONLY);
        if (nErr < 0 || nIn < 0 || dup2(fds[1], 1) < 0 || dup2(nErr, 2) < 0 || dup2(nIn, 0) < 0) _exit(126);
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (atPause) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool bPaused = false;
        while (!bPaused && std::chrono::steady_clock::now() < deadline) {
            bPaused = Slurp(errPath).find(kSearched) != std::string::npos;
            if (!bPaused) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(bPaused) << "the search did not end: " << Slurp(errPath);
        atPause();
    }
    std::string piped;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0) piped.append(buffer, static_cast<size_t>(n));
        if (n < 0 && errno != EINTR) break;
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.nStatus = WEXITSTATUS(status);
    result.out = piped.substr(std::min(nFiller, piped.size()));
    return result;
}

struct TrashRow {
    std::string name;
    std::function<void(const CTempTree&)> make;
    std::string args;
    int nExit;
    std::string out;
    std::string err;                   // with between: what follows the search's last status line
    std::vector<std::string> left;     // every file outside the trash afterwards
    std::vector<std::string> trashed;  // where the files in the user's trash came from
    // Changes the disk after the search, before anything is moved (args hold --progress).
    std::function<void(const CTempTree&)> between = nullptr;
    std::string stdoutTo = "";  // a redirection of standard output; none: the pipe
    // File systems of the kernel's own, as type and folder, and bindfs views of a folder
    // of the tree, as source and folder (root only: the row skips when it cannot mount).
    std::vector<std::pair<std::string, std::string>> mounts = {};
    std::vector<std::pair<std::string, std::string>> mirrors = {};
};
void PrintTo(const TrashRow& row, std::ostream* os) { *os << row.name; }

class CliTrashTest : public ::testing::TestWithParam<TrashRow> {
protected:
    CTempTree m_tree;
    CTempTree m_outputs;
    std::vector<std::unique_ptr<CMount>> m_mounts;  // unmounted before the tree goes
};

// The files that go are in the scratch trash with their descriptions, exactly those; every
// content the disk held as the moves began still has a file outside the trash.
TEST_P(CliTrashTest, MovesEachProvenExtraCopy) {
    const TrashRow& row = GetParam();
    for (const auto& [type, rel] : row.mounts) {
        m_tree.MakeDir(rel);
        m_mounts.push_back(std::make_unique<CMount>());
        if (!m_mounts.back()->MountKernel(type, m_tree.Path(rel))) GTEST_SKIP() << m_mounts.back()->Why();
    }
    if (row.make) row.make(m_tree);
    for (const auto& [source, rel] : row.mirrors) {
        m_tree.MakeDir(rel);
        m_mounts.push_back(std::make_unique<CMount>());
        if (!m_mounts.back()->MountMirror(m_tree.Path(source), m_tree.Path(rel))) {
            GTEST_SKIP() << m_mounts.back()->Why();
        }
    }
    m_tree.MakeDir("home");
    std::set<std::string> contents = ContentsOf(m_tree.Root(), FilesBelow(m_tree.Root(), {"home", "data"}));
    std::function<void()> atPause;
    if (row.between) {
        atPause = [&] {
            row.between(m_tree);
            contents = ContentsOf(m_tree.Root(), FilesBelow(m_tree.Root(), {"home", "data"}));
        };
    }
    const std::string err = m_outputs.Path("err");
    const std::string command = "cd '" + m_tree.Root() + "' && HOME=\"$PWD/home\" XDG_DATA_HOME=\"$PWD/data\" '" +
                                TWINFIND_CLI_PATH "' " + row.args + " " + row.stdoutTo;
    const CRunResult run = RunCommand(command, err, atPause);
    // The views show the tree's own files again.
    for (size_t i = row.mounts.size(); i < m_mounts.size(); ++i) m_mounts[i]->Unmount();

    EXPECT_EQ(run.nStatus, row.nExit);
    EXPECT_EQ(run.out, row.out);
    std::string said = Slurp(err);
    if (const size_t at = said.find(kSearched); row.between && at != std::string::npos) {
        said.erase(0, at + kSearched.size());
    }
    EXPECT_EQ(said, row.err);
    const std::vector<std::string> left = FilesBelow(m_tree.Root(), {"home", "data"});
    EXPECT_EQ(left, Sorted(row.left));
    EXPECT_EQ(TrashedFrom(m_tree.Path("data/Trash"), m_tree.Root()), Sorted(row.trashed));
    const std::set<std::string> kept = ContentsOf(m_tree.Root(), left);
    for (const std::string& content : contents) EXPECT_EQ(kept.count(content), 1u) << "lost: " << content;
}

void Replace(const CTempTree& t, const std::string& rel, const std::function<void()>& make) {
    t.Remove(rel);
    make();
}

// The same odd bytes twice: a name with a leading dash and a newline, and one that is no
// UTF-8.
void OddNames(const CTempTree& t) {
    t.MakeFile("-x/-a\nb", "odd pair");
    t.MakeFile("p2/\xff\xfe", "odd pair");
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliTrashTest,
    ::testing::Values(
        TrashRow{.name = "EveryFileButTheFirst",
                 .make = TwoGroups,
                 .args = "--trash p1 p2 p3 p4 p5",
                 .nExit = 0,
                 .out = "p3/c\np4/d\n\np1/a\np2/b\n\n",
                 .err = "",
                 .left = {"p1/a", "p3/c", "p5/e"},
                 .trashed = {"p2/b", "p4/d"}},
        TrashRow{.name = "ThreeCopiesKeepTheFirst",
                 .make = ThreeSame,
                 .args = "--trash p1 p2 p3",
                 .nExit = 0,
                 .out = "p1/A\np3/C\np2/B\n\n",
                 .err = "",
                 .left = {"p1/A"},
                 .trashed = {"p2/B", "p3/C"}},
        // The output as without --trash; the summary counts the moves.
        TrashRow{.name = "WithTheOutputOptions",
                 .make = TwoGroups,
                 .args = "-0fS --summary --trash p1 p2 p3 p4 p5",
                 .nExit = 0,
                 .out = Bytes("50 bytes each:\0p4/d\0\0"
                              "100 bytes each:\0p2/b\0\0"),
                 .err = std::string("files found: 5\nsame size sets: 2\nduplicate sets: 2\nduplicate files: 2\n"
                                    "bytes freed by deleting all but one file of each group: 150\n"
                                    "files moved to the trash: 2\nbytes moved to the trash: 150\n") +
                        kSearched,
                 .left = {"p1/a", "p3/c", "p5/e"},
                 .trashed = {"p2/b", "p4/d"}},
        TrashRow{.name = "KeptCopyGone",
                 .make = OnePair,
                 .args = "--progress --trash p1 p2",
                 .nExit = 1,
                 .out = "p1/a\np2/b\n\n",
                 .err = "twinfind-cli: kept back: p2/b: its kept copy is gone\n",
                 .left = {"p2/b"},
                 .trashed = {},
                 .between = [](const CTempTree& t) { t.Remove("p1/a"); }},
        // Someone else took it: nothing of it is lost by this run.
        TrashRow{.name = "SelectedGoneIsNoFailure",
                 .make = TwoGroups,
                 .args = "--progress --trash p1 p2 p3 p4 p5",
                 .nExit = 0,
                 .out = "p3/c\np4/d\n\np1/a\np2/b\n\n",
                 .err = "",
                 .left = {"p1/a", "p3/c", "p5/e"},
                 .trashed = {"p4/d"},
                 .between = [](const CTempTree& t) { t.Remove("p2/b"); }},
        // What went, beside what the search would have freed: p2/b went elsewhere.
        TrashRow{.name = "SummaryGivesTheBytesMoved",
                 .make = TwoGroups,
                 .args = "--progress --summary --trash p1 p2 p3 p4 p5",
                 .nExit = 0,
                 .out = "p3/c\np4/d\n\np1/a\np2/b\n\n",
                 .err = std::string("files found: 5\nsame size sets: 2\nduplicate sets: 2\nduplicate files: 2\n"
                                    "bytes freed by deleting all but one file of each group: 150\n"
                                    "files moved to the trash: 1\nbytes moved to the trash: 50\n") +
                        kSearched,
                 .left = {"p1/a", "p3/c", "p5/e"},
                 .trashed = {"p4/d"},
                 .between = [](const CTempTree& t) { t.Remove("p2/b"); }},
        TrashRow{.name = "KeptCopyChanged",
                 .make = OnePair,
                 .args = "--progress --trash p1 p2",
                 .nExit = 1,
                 .out = "p1/a\np2/b\n\n",
                 .err = "twinfind-cli: kept back: p2/b: its kept copy has changed\n",
                 .left = {"p1/a", "p2/b"},
                 .trashed = {},
                 .between = [](const CTempTree& t) { t.MakeFile("p1/a", "PAIR"); }},
        TrashRow{.name = "KeptCopyHardLinkOfSelected",
                 .make = OnePair,
                 .args = "--progress --trash p1 p2",
                 .nExit = 1,
                 .out = "p1/a\np2/b\n\n",
                 .err = "twinfind-cli: kept back: p2/b: its kept copy is the same file\n",
                 .left = {"p1/a", "p2/b"},
                 .trashed = {},
                 .between = [](const CTempTree& t) { Replace(t, "p1/a", [&] { t.MakeHardLink("p2/b", "p1/a"); }); }},
        TrashRow{.name = "KeptCopySymlinkToSelected",
                 .make = OnePair,
                 .args = "--progress --trash p1 p2",
                 .nExit = 1,
                 .out = "p1/a\np2/b\n\n",
                 .err = "twinfind-cli: kept back: p2/b: its kept copy is the same file\n",
                 .left = {"p1/a", "p2/b"},
                 .trashed = {},
                 .between = [](const CTempTree& t) { Replace(t, "p1/a", [&] { t.MakeSymlink("../p2/b", "p1/a"); }); }},
        TrashRow{.name = "SelectedSymlinkToKeptCopy",
                 .make = OnePair,
                 .args = "--progress --trash p1 p2",
                 .nExit = 1,
                 .out = "p1/a\np2/b\n\n",
                 .err = "twinfind-cli: kept back: p2/b: its kept copy is the same file\n",
                 .left = {"p1/a", "p2/b"},
                 .trashed = {},
                 .between = [](const CTempTree& t) { Replace(t, "p2/b", [&] { t.MakeSymlink("../p1/a", "p2/b"); }); }},
        // A tmpfs keeps no trash: the file stays, named.
        TrashRow{.name = "NotMovedWhereNoTrashIsKept",
                 .make =
                     [](const CTempTree& t) {
                         t.MakeFile("p1/a", "pair");
                         t.MakeFile("m/b", "pair");
                     },
                 .args = "--trash p1 m",
                 .nExit = 1,
                 .out = "p1/a\nm/b\n\n",
                 .err = "twinfind-cli: not moved: m/b: the trash refused it: "
                        "Trashing on system internal mounts is not supported\n",
                 .left = {"m/b", "p1/a"},
                 .trashed = {},
                 .mounts = {{"tmpfs", "m"}}},
        // A view of p1 searched after it: p1/a is listed with its own view m/a. The real
        // copy p2/b goes; m/a, on another device and a FUSE file system, may be p1/a itself.
        TrashRow{.name = "ViewOfAFolderSearchedAfterItIsKeptBack",
                 .make = OnePair,
                 .args = "--trash p1 p2 m",
                 .nExit = 1,
                 .out = "p1/a\nm/a\np2/b\n\n",
                 .err = "twinfind-cli: kept back: m/a: it lies on a FUSE file system and may be its kept copy seen "
                        "through it\n",
                 .left = {"p1/a"},
                 .trashed = {"p2/b"},
                 .mirrors = {{"p1", "m"}}},
        // The view first: it proves nothing for a file on another device, so the group stays.
        TrashRow{.name = "ViewOfAFolderSearchedBeforeItKeepsTheGroup",
                 .make = OnePair,
                 .args = "--trash m p1 p2",
                 .nExit = 1,
                 .out = "m/a\np2/b\np1/a\n\n",
                 .err = "twinfind-cli: kept back: p2/b: its kept copy lies on a FUSE file system and may be this "
                        "file seen through it\n"
                        "twinfind-cli: kept back: p1/a: its kept copy lies on a FUSE file system and may be this "
                        "file seen through it\n",
                 .left = {"p1/a", "p2/b"},
                 .trashed = {},
                 .mirrors = {{"p1", "m"}}},
        // A view of a folder not searched: nothing tells that what it shows is not p2/b.
        TrashRow{.name = "ViewOfAFolderNotSearchedIsKeptBack",
                 .make = OnePair,
                 .args = "--trash p2 m",
                 .nExit = 1,
                 .out = "p2/b\nm/a\n\n",
                 .err = "twinfind-cli: kept back: m/a: it lies on a FUSE file system and may be its kept copy seen "
                        "through it\n",
                 .left = {"p1/a", "p2/b"},
                 .trashed = {},
                 .mirrors = {{"p1", "m"}}},
        // The only copy and its view: it stays, and the view is named.
        TrashRow{.name = "OnlyCopyBesideItsViewStays",
                 .make = [](const CTempTree& t) { t.MakeFile("src/only", "only copy"); },
                 .args = "--trash src mirror",
                 .nExit = 1,
                 .out = "src/only\nmirror/only\n\n",
                 .err = "twinfind-cli: kept back: mirror/only: it lies on a FUSE file system and may be its kept "
                        "copy seen through it\n",
                 .left = {"src/only"},
                 .trashed = {},
                 .mirrors = {{"src", "mirror"}}},
        TrashRow{.name = "OddNames",
                 .make = OddNames,
                 .args = "--trash -0 -- -x p2",
                 .nExit = 0,
                 .out = Bytes("-x/-a\nb\0p2/\xff\xfe\0\0"),
                 .err = "",
                 .left = {"-x/-a\nb"},
                 .trashed = {"p2/\xff\xfe"}},
        // Named with the bytes of its name, as an unreadable file is.
        TrashRow{.name = "OddNameKeptBack",
                 .make = OddNames,
                 .args = "--progress --trash -0 -- p2 -x",
                 .nExit = 1,
                 .out = Bytes("p2/\xff\xfe\0-x/-a\nb\0\0"),
                 .err = "twinfind-cli: kept back: -x/-a\nb: its kept copy is gone\n",
                 .left = {"-x/-a\nb"},
                 .trashed = {},
                 .between = [](const CTempTree& t) { t.Remove("p2/\xff\xfe"); }},
        // The search stopped at the write error: nothing moves.
        TrashRow{.name = "OutputNotWrittenMovesNothing",
                 .make = OnePair,
                 .args = "--trash p1 p2",
                 .nExit = 1,
                 .out = "",
                 .err = "twinfind-cli: write error: No space left on device\n"
                        "twinfind-cli: nothing moved to the trash: the output could not be written\n",
                 .left = {"p1/a", "p2/b"},
                 .trashed = {},
                 .stdoutTo = ">/dev/full"}),
    RowName<TrashRow>);

// ---- --trash stopped by a signal ---------------------------------------------------

// When the signals are sent.
enum class EMoment {
    WhileAStatusLineWaits,    // mid-search: standard error full, --progress blocked
    WhileTheOutputWaits,      // the search over, its output blocked before the first move
    AfterDelay,               // the output taken, then nDelayMs later: the moves under way, or done
    WhileAKeptBackLineWaits,  // mid-way through the moves: the line for a file kept back blocked
};

struct StopRow {
    std::string name;
    EMoment moment;
    std::vector<int> signals;  // sent in turn, a millisecond apart
    int nDelayMs = 0;          // AfterDelay
};
void PrintTo(const StopRow& row, std::ostream* os) { *os << row.name; }

// Groups of two: a/fNNNN and its copy b/fNNNN, either first. The kept-back rows rewrite
// a/ of kChangedGroup (same size, other bytes) before the moves.
constexpr int kStopGroups = 600;
constexpr int kChangedGroup = 300;
std::string GroupFile(int n) {
    char sz[16];
    std::snprintf(sz, sizeof sz, "f%04d", n);
    return sz;
}
std::string GroupContent(int n) { return "content " + GroupFile(n) + "\n"; }

// Whether the main thread of pid is blocked in write(2) on descriptor fd.
bool BlockedWriting(pid_t pid, int fd) {
    const std::string call = Slurp("/proc/" + std::to_string(pid) + "/syscall");
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "%ld 0x%x ", static_cast<long>(SYS_write), fd);
    return call.rfind(prefix, 0) == 0;
}

bool WaitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Fills a pipe through its write end; the bytes written.
size_t FillPipe(int fd) {
    const int nFlags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, nFlags | O_NONBLOCK);
    size_t nFiller = 0;
    const char filler[512] = {};
    for (ssize_t n; (n = write(fd, filler, sizeof filler)) > 0 || (n < 0 && errno == EINTR);) {
        if (n > 0) nFiller += static_cast<size_t>(n);
    }
    for (ssize_t n; (n = write(fd, filler, 1)) > 0;) nFiller += 1;
    fcntl(fd, F_SETFL, nFlags);
    return nFiller;
}

// Appends what fd gives to *pText until text holds until, or to the end when until is "".
void ReadInto(int fd, std::string* pText, const std::string& until = "") {
    char buffer[4096];
    while (until.empty() || pText->find(until) == std::string::npos) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0) return;
        if (n > 0) pText->append(buffer, static_cast<size_t>(n));
        if (n < 0 && errno != EINTR) return;
    }
}

// The number after "label: " on a line of text; -1 when none.
long long Figure(const std::string& text, const std::string& label) {
    const size_t at = text.find("\n" + label + ": ");
    return at == std::string::npos ? -1 : std::atoll(text.c_str() + at + label.size() + 3);
}

class CliStopTest : public ::testing::TestWithParam<StopRow> {
protected:
    CTempTree m_tree;
};

// Each signal stops the moves between two files: the exit status is 128 + the first
// signal's number (or 0 when the moves were done before it came); the files moved are the
// first extra copies in the output's order, exactly those the trash holds, each with its
// description; every content keeps a file outside the trash; the summary counts the moves.
TEST_P(CliStopTest, StopsBetweenTwoFiles) {
    const StopRow& row = GetParam();
    for (int n = 0; n < kStopGroups; ++n) {
        m_tree.MakeFile("a/" + GroupFile(n), GroupContent(n));
        m_tree.MakeFile("b/" + GroupFile(n), GroupContent(n));
    }
    m_tree.MakeDir("home");
    // Standard output full before the start: the program stops at the output's one write,
    // after the search and before any move, until it is read.
    int out[2], err[2];
    ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(err, O_CLOEXEC), 0);
    fcntl(out[1], F_SETPIPE_SZ, 4096);
    fcntl(err[1], F_SETPIPE_SZ, 4096);
    const size_t nOutFiller = FillPipe(out[1]);
    const pid_t pid = fork();
    if (pid == 0) {
        const int nIn = open("/dev/null", O_RDONLY);
        if (chdir(m_tree.Root().c_str()) != 0 || nIn < 0 || dup2(nIn, 0) < 0 || dup2(out[1], 1) < 0 ||
            dup2(err[1], 2) < 0)
            _exit(126);
        setenv("HOME", m_tree.Path("home").c_str(), 1);
        setenv("XDG_DATA_HOME", m_tree.Path("data").c_str(), 1);
        execl(TWINFIND_CLI_PATH, "twinfind-cli", "--progress", "--summary", "--trash", "a", "b",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    close(out[1]);
    auto signal = [&] {
        for (const int nSignal : row.signals) {
            kill(pid, nSignal);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    std::string said;
    size_t nErrFiller = 0;
    if (row.moment == EMoment::WhileAStatusLineWaits) {
        EXPECT_TRUE(WaitUntil([&] { return BlockedWriting(pid, 2); })) << "no status line waits";
        signal();
    } else {
        ReadInto(err[0], &said, kSearched);
        EXPECT_TRUE(WaitUntil([&] { return BlockedWriting(pid, 1); })) << "the output does not wait";
    }
    if (row.moment == EMoment::WhileAKeptBackLineWaits) {
        // The next line on standard error, the kept-back file's, waits until it is read.
        m_tree.MakeFile("a/" + GroupFile(kChangedGroup), "CONTENT " + GroupFile(kChangedGroup) + "\n");
        nErrFiller = FillPipe(err[1]);
    }
    close(err[1]);
    if (row.moment == EMoment::WhileTheOutputWaits) signal();
    std::string piped;
    std::thread reader([&] { ReadInto(out[0], &piped); });
    if (row.moment == EMoment::AfterDelay) {
        std::this_thread::sleep_for(std::chrono::milliseconds(row.nDelayMs));
        signal();
    }
    if (row.moment == EMoment::WhileAKeptBackLineWaits) {
        EXPECT_TRUE(WaitUntil([&] { return BlockedWriting(pid, 2); })) << "no kept-back line waits";
        signal();
    }
    const size_t nBefore = said.size();
    ReadInto(err[0], &said);
    said.erase(nBefore, std::min(nErrFiller, said.size() - nBefore));
    reader.join();
    close(out[0]);
    close(err[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << said;
    piped.erase(0, std::min(nOutFiller, piped.size()));

    // The extra copies (each group's second path) in the order of the output: the order of
    // the moves.
    std::vector<std::string> order;
    std::istringstream lines(piped);
    std::vector<std::string> group;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) group.push_back(line);
        if (!line.empty()) continue;
        EXPECT_EQ(group.size(), 2u) << piped;
        if (group.size() == 2) order.push_back(group[1]);
        group.clear();
    }
    const std::vector<std::string> trashed = TrashedFrom(m_tree.Path("data/Trash"), m_tree.Root());
    const std::vector<std::string> left = FilesBelow(m_tree.Root(), {"home", "data"});
    const size_t nMoved = trashed.size();
    const int nSignal = row.signals.front();
    const std::string stopped = std::string("twinfind-cli: stopped by ") +
                                (nSignal == SIGINT    ? "SIGINT"
                                 : nSignal == SIGTERM ? "SIGTERM"
                                                      : "SIGHUP") +
                                ": ";
    const bool bFinishedFirst = row.moment == EMoment::AfterDelay && WEXITSTATUS(status) == 0;
    if (bFinishedFirst) {
        EXPECT_EQ(nMoved, static_cast<size_t>(kStopGroups));
        EXPECT_EQ(said.find(stopped), std::string::npos) << said;
    } else {
        EXPECT_EQ(WEXITSTATUS(status), 128 + nSignal) << said;
    }
    switch (row.moment) {
    case EMoment::WhileAStatusLineWaits:
        EXPECT_NE(said.find("Search Aborted... \n" + stopped + "nothing moved to the trash\n"), std::string::npos)
            << said;
        EXPECT_EQ(nMoved, 0u);
        break;
    case EMoment::WhileTheOutputWaits:
        EXPECT_EQ(order.size(), static_cast<size_t>(kStopGroups));
        EXPECT_NE(said.find(kSearched + stopped + "nothing moved to the trash\n"), std::string::npos) << said;
        EXPECT_EQ(nMoved, 0u);
        break;
    case EMoment::AfterDelay:
        EXPECT_EQ(order.size(), static_cast<size_t>(kStopGroups));
        // A signal before the moves began says so instead.
        if (!bFinishedFirst && said.find(stopped + "nothing moved to the trash\n") == std::string::npos) {
            EXPECT_NE(
                said.find(stopped + std::to_string(kStopGroups - nMoved) + " files not tried stay where they are\n"),
                std::string::npos)
                << said;
        }
        break;
    case EMoment::WhileAKeptBackLineWaits: {
        // The rewritten a/ file is its group's first or its extra copy.
        const std::string changed = "a/" + GroupFile(kChangedGroup), copy = "b/" + GroupFile(kChangedGroup);
        const bool bFirstChanged = std::find(order.begin(), order.end(), copy) != order.end();
        const std::string kept = bFirstChanged ? copy : changed;
        const size_t nAt = static_cast<size_t>(std::find(order.begin(), order.end(), kept) - order.begin());
        ASSERT_LT(nAt, order.size());
        EXPECT_EQ(nMoved, nAt);
        const std::string why = bFirstChanged ? "its kept copy has changed" : "it has changed since the search";
        EXPECT_NE(said.find(kSearched + "twinfind-cli: kept back: " + kept + ": " + why + "\n" + stopped +
                            std::to_string(kStopGroups - nAt - 1) + " files not tried stay where they are\n"),
                  std::string::npos)
            << said;
        break;
    }
    }
    // The moves went in order and stopped: the first extra copies, no later one.
    ASSERT_LE(nMoved, order.size());
    EXPECT_EQ(trashed, Sorted(std::vector<std::string>(order.begin(), order.begin() + static_cast<long>(nMoved))));
    std::vector<std::string> expectedLeft;
    for (int n = 0; n < kStopGroups; ++n) {
        for (const char* folder : {"a/", "b/"}) {
            if (!std::binary_search(trashed.begin(), trashed.end(), folder + GroupFile(n)))
                expectedLeft.push_back(folder + GroupFile(n));
        }
    }
    EXPECT_EQ(left, Sorted(expectedLeft));
    const std::set<std::string> live = ContentsOf(m_tree.Root(), left);
    for (int n = 0; n < kStopGroups; ++n) EXPECT_EQ(live.count(GroupContent(n)), 1u) << "lost: " << GroupFile(n);
    if (row.moment != EMoment::WhileAStatusLineWaits && row.moment != EMoment::WhileTheOutputWaits) {
        EXPECT_EQ(Figure(said, "files moved to the trash"), static_cast<long long>(nMoved)) << said;
        EXPECT_EQ(Figure(said, "bytes moved to the trash"), static_cast<long long>(nMoved * GroupContent(0).size()))
            << said;
    } else {
        EXPECT_EQ(Figure(said, "files moved to the trash"), 0) << said;
        EXPECT_EQ(Figure(said, "bytes moved to the trash"), 0) << said;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliStopTest,
    ::testing::Values(StopRow{"IntDuringTheSearch", EMoment::WhileAStatusLineWaits, {SIGINT}},
                      StopRow{"TermBeforeTheFirstMove", EMoment::WhileTheOutputWaits, {SIGTERM}},
                      StopRow{"IntAtOnce", EMoment::AfterDelay, {SIGINT}, 0},
                      StopRow{"HupAfter3Ms", EMoment::AfterDelay, {SIGHUP}, 3},
                      StopRow{"IntAfter15Ms", EMoment::AfterDelay, {SIGINT}, 15},
                      StopRow{"TermAfter60Ms", EMoment::AfterDelay, {SIGTERM}, 60},
                      StopRow{"IntThenTermAfter8Ms", EMoment::AfterDelay, {SIGINT, SIGTERM}, 8},
                      StopRow{"IntWhileAKeptBackLineWaits", EMoment::WhileAKeptBackLineWaits, {SIGINT}},
                      StopRow{"HupThenIntWhileAKeptBackLineWaits", EMoment::WhileAKeptBackLineWaits, {SIGHUP, SIGINT}}),
    RowName<StopRow>);

// What lies to --trash: a view that holds files by their inodes, a view that serves stale
// bytes, a program writing through a dirty shared mapping. Each row searches, then (at
// the pause between the output and the moves) changes the disk; every content keeps a
// file outside the trash and stderr names the file kept back with its reason.
const std::string kKeptOnAView = "its kept copy lies on a FUSE file system and may be this file seen through it";

struct CliAttackRow {
    std::string name;
    enum class View { Inode, InodeCtimeFromMtime, BindfsKernelCache, None } view;
    std::string args;
    std::vector<std::string> err;                  // lines (as regular expressions), in any order
    std::function<void(CTempTree&)> between = {};  // at the pause
};
void PrintTo(const CliAttackRow& row, std::ostream* os) { *os << row.name; }

class CliAttackTest : public ::testing::TestWithParam<CliAttackRow> {
protected:
    void TearDown() override {
        if (m_pMapped) munmap(m_pMapped, 4096);
    }
    CTempTree m_tree;
    CTempTree m_outputs;
    CMount m_view;

public:
    static inline char* m_pMapped = nullptr;
};

TEST_P(CliAttackTest, EveryContentKeepsALiveCopy) {
    const CliAttackRow& row = GetParam();
    m_tree.MakeFile("src/only", "the only copy");
    m_tree.MakeFile("copy/only", "the only copy");
    m_tree.MakeFile("src/b", "written through a mapping");
    m_tree.MakeFile("copy/b", "written through a mapping");
    // A writer's page, dirty before the search: later writes through it change no time.
    const int nFd = open(m_tree.Path("src/b").c_str(), O_RDWR);
    ASSERT_GE(nFd, 0);
    void* p = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, nFd, 0);
    close(nFd);
    ASSERT_NE(p, MAP_FAILED);
    CliAttackTest::m_pMapped = static_cast<char*>(p);
    m_pMapped[0] = 'w';
    m_tree.MakeDir("view");
    m_tree.MakeDir("home");
    bool bMounted = true;
    switch (row.view) {
    case CliAttackRow::View::Inode: bMounted = m_view.MountInodeView(m_tree.Path("src"), m_tree.Path("view")); break;
    case CliAttackRow::View::InodeCtimeFromMtime:
        bMounted = m_view.MountInodeView(m_tree.Path("src"), m_tree.Path("view"), {"--ctime-from-mtime"});
        break;
    case CliAttackRow::View::BindfsKernelCache:
        bMounted = m_view.MountMirror(m_tree.Path("src"), m_tree.Path("view"), {"-o", "kernel_cache"});
        break;
    case CliAttackRow::View::None: break;
    }
    if (!bMounted) GTEST_SKIP() << m_view.Why();
    const std::set<std::string> contents = {"the only copy", "written through a mapping"};
    const std::string err = m_outputs.Path("err");
    const std::string command = "cd '" + m_tree.Root() + "' && HOME=\"$PWD/home\" XDG_DATA_HOME=\"$PWD/data\" '" +
                                TWINFIND_CLI_PATH "' --progress " + row.args;
    std::set<std::string> expected = contents;
    const CRunResult run = RunCommand(command, err, [&] {
        if (row.between) row.between(m_tree);
        expected.clear();
        for (const std::string& f : FilesBelow(m_tree.Path("src"), {})) expected.insert(Slurp(m_tree.Path("src/" + f)));
        for (const std::string& f : FilesBelow(m_tree.Path("copy"), {}))
            expected.insert(Slurp(m_tree.Path("copy/" + f)));
    });
    m_view.Unmount();
    std::string said = Slurp(err);
    if (const size_t at = said.find(kSearched); at != std::string::npos) said.erase(0, at + kSearched.size());
    std::istringstream lines(said);
    std::vector<std::string> saidLines;
    for (std::string line; std::getline(lines, line);) saidLines.push_back(line);
    EXPECT_EQ(saidLines.size(), row.err.size()) << said;
    for (const std::string& pattern : row.err) {
        const std::regex re(pattern);
        EXPECT_TRUE(std::any_of(saidLines.begin(), saidLines.end(),
                                [&](const std::string& line) { return std::regex_match(line, re); }))
            << pattern << "\n"
            << said;
    }
    EXPECT_EQ(run.nStatus, 1);
    TrashedFrom(m_tree.Path("data/Trash"), m_tree.Root());
    const std::set<std::string> live = ContentsOf(m_tree.Root(), FilesBelow(m_tree.Root(), {"home", "data", "view"}));
    for (const std::string& content : expected) EXPECT_EQ(live.count(content), 1u) << "lost: " << content;
}

INSTANTIATE_TEST_SUITE_P(
    Cli, CliAttackTest,
    ::testing::Values(
        // The view searched first: its names are the kept copies of the real files.
        CliAttackRow{.name = "InodeViewSearchedFirst",
                     .view = CliAttackRow::View::Inode,
                     .args = "--trash view src copy",
                     .err = {"twinfind-cli: kept back: (src|copy)/only: " + kKeptOnAView,
                             "twinfind-cli: kept back: (src|copy)/only: " + kKeptOnAView,
                             "twinfind-cli: kept back: (src|copy)/b: " + kKeptOnAView,
                             "twinfind-cli: kept back: (src|copy)/b: " + kKeptOnAView}},
        CliAttackRow{.name = "InodeViewWithCtimeFromMtime",
                     .view = CliAttackRow::View::InodeCtimeFromMtime,
                     .args = "--trash view src",
                     .err = {"twinfind-cli: kept back: src/only: " + kKeptOnAView,
                             "twinfind-cli: kept back: src/b: " + kKeptOnAView}},
        // The real file rewritten after the search; the view still shows the old bytes.
        CliAttackRow{.name = "StaleBytesOfAKernelCacheView",
                     .view = CliAttackRow::View::BindfsKernelCache,
                     .args = "--trash view copy",
                     .err = {"twinfind-cli: kept back: copy/only: " + kKeptOnAView,
                             "twinfind-cli: kept back: copy/b: " + kKeptOnAView},
                     .between = [](CTempTree& t) { t.MakeFile("src/only", "rewritten after the search"); }},
        // Bytes changed through the dirty page, its times as the search saw them.
        CliAttackRow{.name = "WriterThroughADirtySharedMapping",
                     .view = CliAttackRow::View::None,
                     .args = "--trash src copy",
                     .err = {"twinfind-cli: kept back: (copy/b: another program has its kept copy|src/b: another "
                             "program has it) open for writing"},
                     .between = [](CTempTree&) { CliAttackTest::m_pMapped[0] = 'W'; }}),
    RowName<CliAttackRow>);

// SIGINT at moments drawn at random while --trash works over a folder, its bindfs view
// and a copy (1,000 groups of three): whenever it lands, every content keeps a file
// outside the trash, each entry of the trash has its description and each description
// its file, and the view's names are kept back, never moved.
TEST(CliStopViewTest, RandomInterruptsKeepEveryContent) {
    constexpr int kGroups = 1000;
    std::mt19937 rng(20261218);
    // The first run goes uninterrupted: how long a whole run takes sets the moments of the
    // others.
    int nWholeMs = 0;
    for (int nRun = 0; nRun < 8; ++nRun) {
        SCOPED_TRACE("run " + std::to_string(nRun));
        CTempTree tree;
        for (int n = 0; n < kGroups; ++n) {
            tree.MakeFile("src/" + GroupFile(n), GroupContent(n));
            tree.MakeFile("copy/" + GroupFile(n), GroupContent(n));
        }
        tree.MakeDir("home");
        tree.MakeDir("view");
        CMount view;
        if (!view.MountMirror(tree.Path("src"), tree.Path("view"))) GTEST_SKIP() << view.Why();
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            const int nNull = open("/dev/null", O_RDWR);
            if (chdir(tree.Root().c_str()) != 0 || nNull < 0 || dup2(nNull, 0) < 0 || dup2(nNull, 1) < 0 ||
                dup2(nNull, 2) < 0)
                _exit(126);
            setenv("HOME", tree.Path("home").c_str(), 1);
            setenv("XDG_DATA_HOME", tree.Path("data").c_str(), 1);
            execl(TWINFIND_CLI_PATH, "twinfind-cli", "--trash", "src", "view", "copy", static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(pid, 0);
        if (nRun > 0) {
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::uniform_int_distribution<int>(0, nWholeMs)(rng)));
            kill(pid, SIGINT);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        if (nRun == 0) {
            nWholeMs = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                    .count());
        }
        // Before its handlers are set (the first milliseconds) the signal ends it, nothing
        // moved; then 130 when it stopped, 1 when it finished first (the view's names were
        // kept back).
        const bool bKilled = WIFSIGNALED(status) && WTERMSIG(status) == SIGINT;
        EXPECT_TRUE(bKilled || (WIFEXITED(status) && (WEXITSTATUS(status) == 128 + SIGINT || WEXITSTATUS(status) == 1)))
            << status;
        view.Unmount();
        const std::vector<std::string> trashed = TrashedFrom(tree.Path("data/Trash"), tree.Root());
        if (bKilled || nRun == 0) {
            EXPECT_EQ(trashed.empty(), bKilled) << trashed.size() << " moved";
        }
        for (const std::string& path : trashed) EXPECT_EQ(path.rfind("view/", 0), std::string::npos) << path;
        EXPECT_EQ(TrashedFrom(tree.Path("src/.Trash-0"), tree.Root()), std::vector<std::string>{});
        const std::set<std::string> live =
            ContentsOf(tree.Root(), FilesBelow(tree.Root(), {"home", "data", "view", "src/.Trash-0"}));
        for (int n = 0; n < kGroups; ++n) EXPECT_EQ(live.count(GroupContent(n)), 1u) << "lost: " << GroupFile(n);
    }
}

// ---- the pipeline README shows -------------------------------------------------------

const std::string kSource = TWINFIND_SOURCE_DIR;

// README's pipeline to gio trash: its one code line that runs twinfind-cli into gio.
std::string DocumentedPipeline() {
    std::istringstream readme(Slurp(kSource + "/README.md"));
    std::string found;
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("    twinfind-cli ", 0) != 0 || line.find("gio trash") == std::string::npos) continue;
        EXPECT_EQ(found, "") << "two pipelines in README";
        found = line.substr(4);
    }
    EXPECT_NE(found, "") << "README shows no pipeline to gio trash";
    return found;
}

// The pipeline's stages after its first (what takes twinfind-cli's output).
std::string AfterFirstStage(const std::string& pipeline) { return pipeline.substr(pipeline.find(" | ")); }

struct PipelineRow {
    std::string name;
    std::function<void(const CTempTree&)> make;              // the files, under home/, work/ or beside them
    std::function<std::string(const std::string&)> command;  // from the documented pipeline
    std::vector<std::string> left;                           // every file outside the trash afterwards
    std::vector<std::string> trashed;                        // where the trash's entries came from ({root}: the tree's)
};
void PrintTo(const PipelineRow& row, std::ostream* os) { *os << row.name; }

class PipelineTest : public ::testing::TestWithParam<PipelineRow> {
protected:
    CTempTree m_tree;
    CTempTree m_outputs;
};

// Run from work/, which holds a canary, with the tree's home and trash: exactly the extra
// copies go, and the working folder and its canary stay.
TEST_P(PipelineTest, TrashesOnlyTheExtraCopies) {
    const PipelineRow& row = GetParam();
    if (std::system("command -v gio >/dev/null") != 0) GTEST_SKIP() << "gio is not installed (libglib2.0-bin)";
    m_tree.MakeDir("home");
    m_tree.MakeFile("work/canary", "sing");
    row.make(m_tree);
    const std::string cli = TWINFIND_CLI_PATH;
    const std::string folder = cli.substr(0, cli.rfind('/'));
    const std::string err = m_outputs.Path("err");
    const std::string command = "cd '" + m_tree.Path("work") + "' && export HOME='" + m_tree.Path("home") +
                                "' XDG_DATA_HOME='" + m_tree.Path("data") + "' PATH='" + folder + "':\"$PATH\" && " +
                                row.command(DocumentedPipeline());
    const CRunResult run = RunCommand(command, err, nullptr);
    EXPECT_EQ(run.nStatus, 0) << Slurp(err);
    EXPECT_EQ(FilesBelow(m_tree.Root(), {"data"}), Sorted(row.left));
    std::vector<std::string> trashed = row.trashed;
    for (std::string& path : trashed) {
        if (const size_t at = path.find("{root}"); at != std::string::npos) path.replace(at, 6, m_tree.Root());
    }
    EXPECT_EQ(TrashedFrom(m_tree.Path("data/Trash"), m_tree.Root()), Sorted(trashed));
}

// Two groups, each with extra copies in ~/Backup/Pictures under names that hold a
// newline, a leading dash and bytes that are no UTF-8, and one named like an option.
void PicturesAndBackup(const CTempTree& t) {
    t.MakeFile("home/Pictures/one", "first content");
    t.MakeFile("home/Pictures/two", "second content, longer");
    t.MakeFile("home/Backup/Pictures/-one\n\xff", "first content");
    t.MakeFile("home/Backup/Pictures/--help", "first content");
    t.MakeFile("home/Backup/Pictures/\xfe two\n", "second content, longer");
}

INSTANTIATE_TEST_SUITE_P(
    Docs, PipelineTest,
    ::testing::Values(PipelineRow{.name = "AsDocumented",
                                  .make = PicturesAndBackup,
                                  .command = [](const std::string& pipeline) { return pipeline; },
                                  .left = {"home/Pictures/one", "home/Pictures/two", "work/canary"},
                                  .trashed = {"home/Backup/Pictures/\xfe two\n", "home/Backup/Pictures/--help",
                                              "home/Backup/Pictures/-one\n\xff"}},
                      // Relative paths that gio would read as an option or as an address: "file:" +
                      // the tree's root + "/decoy/-y" would be root/decoy/-y, another file.
                      PipelineRow{.name = "RelativePathsLikeOptionsAndAddresses",
                                  .make =
                                      [](const CTempTree& t) {
                                          t.MakeFile("work/-a/x", "pair");
                                          t.MakeFile("work/file:" + t.Root() + "/decoy/-y\n", "pair");
                                          t.MakeFile("decoy/-y\n", "decoy");
                                      },
                                  .command =
                                      [](const std::string& pipeline) {
                                          return "twinfind-cli -0 -f -- -a file:" + AfterFirstStage(pipeline);
                                      },
                                  .left = {"decoy/-y\n", "work/-a/x", "work/canary"},
                                  .trashed = {"work/file:{root}/decoy/-y\n"}},
                      // Why the empty records must go: to gio an empty argument is the working folder.
                      PipelineRow{.name = "WithoutTheFilterTheWorkingFolderGoes",
                                  .make =
                                      [](const CTempTree& t) {
                                          t.MakeFile("home/Pictures/one", "first content");
                                          t.MakeFile("home/Backup/Pictures/one", "first content");
                                      },
                                  .command =
                                      [](const std::string& pipeline) {
                                          const size_t at = pipeline.find(" | ");
                                          return pipeline.substr(0, at) + pipeline.substr(pipeline.find(" | ", at + 3));
                                      },
                                  .left = {"home/Pictures/one"},
                                  .trashed = {"home/Backup/Pictures/one", "work"}}),
    RowName<PipelineRow>);

}  // namespace
