// The trash (platform/core/trash.h) where the shell's GIO can look into it: every path
// into the home trash with a matching .trashinfo, as GIO puts it there; every failure
// left in place with its reason; a file gone before its turn. The Delete's question,
// progress, Cancel and report are the lists' (lists_transfer_test.cpp). Runs on the
// run-wide XDG_DATA_HOME (see shell_fixture.h), rebuilt for each test.
#include <fcntl.h>
#include <gio/gio.h>
#include <glib.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <map>

#include "platform/core/findfile.h"
#include "platform/core/trash.h"
#include "platform/core/trashfolders.h"
#include "tests/as_user.h"
#include "tests/engine_mounts.h"
#include "tests/shell_fixture.h"

namespace {

class TrashTest : public ShellTempDirTest {
protected:
    void SetUp() override {
        ShellTempDirTest::SetUp();
        shelltest::RemoveTree(shelltest::BoxDir());
        shelltest::MakeDirs(shelltest::DataHome());
        // A current folder of our own: nothing may appear in it (no "./files" fallback).
        m_oldCwd = g_get_current_dir();
        m_cwd = Path("cwd");
        shelltest::MakeDirs(m_cwd);
        ASSERT_EQ(chdir(m_cwd.c_str()), 0);
    }
    void TearDown() override {
        if (chdir(m_oldCwd) != 0) ADD_FAILURE() << "cannot return to " << m_oldCwd;
        g_free(m_oldCwd);
        for (const std::string& d : m_extraDirs) shelltest::RemoveTree(d);
        shelltest::RemoveTree(shelltest::BoxDir());
        shelltest::MakeDirs(shelltest::DataHome());
        ShellTempDirTest::TearDown();
    }

    // A file whose content names it, so a moved file can be recognised.
    std::string MakeFile(const std::string& rel) {
        const std::string p = Path(rel);
        shelltest::MakeDirs(p.substr(0, p.rfind('/')));
        shelltest::WriteFile(p, "content of " + rel);
        return p;
    }

    // Each path in turn, as the Delete moves them: what became of each, and the errno of
    // each failure.
    std::vector<TrashMove> Trash(const std::vector<std::string>& paths) {
        std::vector<TrashMove> moves;
        m_errors.clear();
        for (const std::string& p : paths) {
            CTrashedFile trashed;
            DWORD dwError = 0;
            moves.push_back(MoveToTrash(p.c_str(), &trashed, &dwError));
            m_errors.push_back(dwError);
        }
        return moves;
    }

    // Original path -> name in Trash/files, from the .trashinfo files; every info file
    // must have its file and every file its info file.
    std::map<std::string, std::string> TrashedOriginals() {
        const std::string trash = shelltest::DataHome() + "/Trash";
        std::map<std::string, std::string> found;
        const std::vector<std::string> files = shelltest::ListDir(trash + "/files");
        const std::vector<std::string> infos = shelltest::ListDir(trash + "/info");
        EXPECT_EQ(files.size(), infos.size());
        for (const std::string& info : infos) {
            const std::string suffix = ".trashinfo";
            EXPECT_GT(info.size(), suffix.size());
            if (info.size() <= suffix.size()) continue;
            const std::string name = info.substr(0, info.size() - suffix.size());
            EXPECT_TRUE(shelltest::Exists(trash + "/files/" + name)) << name;
            const std::string text = shelltest::ReadFile(trash + "/info/" + info);
            EXPECT_EQ(text.rfind("[Trash Info]\n", 0), 0u) << text;
            EXPECT_NE(text.find("\nDeletionDate="), std::string::npos) << text;
            const std::size_t at = text.find("\nPath=");
            EXPECT_NE(at, std::string::npos) << text;
            if (at == std::string::npos) continue;
            const std::string escaped = text.substr(at + 6, text.find('\n', at + 6) - at - 6);
            char* original = g_uri_unescape_string(escaped.c_str(), nullptr);
            EXPECT_NE(original, nullptr) << escaped;
            if (original) found[original] = name;
            g_free(original);
        }
        return found;
    }

    std::string m_cwd;
    char* m_oldCwd = nullptr;
    std::vector<std::string> m_extraDirs;
    std::vector<DWORD> m_errors;  // of the last Trash, by path
};

// ---- Success ----------------------------------------------------------------------------

struct TrashRow {
    std::string name;
    std::vector<std::string> files;  // created
    std::vector<std::string> trash;  // handed over
};
void PrintTo(const TrashRow& row, std::ostream* os) { *os << row.name; }

class TrashSuccessTest : public TrashTest, public ::testing::WithParamInterface<TrashRow> {};

TEST_P(TrashSuccessTest, EveryPathGoesToTheHomeTrashWithItsInfo) {
    const TrashRow& row = GetParam();
    for (const std::string& f : row.files) MakeFile(f);
    std::vector<std::string> paths;
    for (const std::string& t : row.trash) paths.push_back(Path(t));

    EXPECT_EQ(Trash(paths), std::vector<TrashMove>(paths.size(), TrashMove::Moved));

    const std::map<std::string, std::string> trashed = TrashedOriginals();
    EXPECT_EQ(trashed.size(), paths.size());
    for (const std::string& p : paths) {
        EXPECT_FALSE(shelltest::Exists(p)) << p;
        ASSERT_TRUE(trashed.count(p)) << p;
    }
    for (const std::string& f : row.files) {
        // The file itself, or the folder it was in, lies in the trash with its content.
        for (const std::string& t : row.trash) {
            if (f.rfind(t, 0) != 0) continue;
            const std::string inTrash =
                shelltest::DataHome() + "/Trash/files/" + trashed.at(Path(t)) + f.substr(t.size());
            EXPECT_EQ(shelltest::ReadFile(inTrash), "content of " + f);
        }
    }
    EXPECT_TRUE(shelltest::ListDir(m_cwd).empty());
}

INSTANTIATE_TEST_SUITE_P(Paths, TrashSuccessTest,
                         ::testing::Values(TrashRow{"OneFile", {"x.txt"}, {"x.txt"}},
                                           TrashRow{"Space", {"my file.txt"}, {"my file.txt"}},
                                           TrashRow{"Percent", {"100%.txt"}, {"100%.txt"}},
                                           TrashRow{"NonUtf8", {"caf\xe9.txt"}, {"caf\xe9.txt"}},
                                           TrashRow{"Newline", {"two\nlines"}, {"two\nlines"}},
                                           TrashRow{"Folder", {"dir/inner.txt"}, {"dir"}},
                                           TrashRow{"SameNameTwice", {"a/x.txt", "b/x.txt"}, {"a/x.txt", "b/x.txt"}}),
                         shelltest::RowName());

TEST_F(TrashTest, MissingDataHomeIsMadeAndUsed) {
    shelltest::RemoveTree(shelltest::BoxDir());
    const std::string p = MakeFile("x.txt");
    EXPECT_EQ(Trash({p}), std::vector<TrashMove>{TrashMove::Moved});
    EXPECT_FALSE(shelltest::Exists(p));
    EXPECT_EQ(TrashedOriginals().count(p), 1u);
    EXPECT_TRUE(shelltest::ListDir(m_cwd).empty());
}

// The trash is the one the desktop's GIO takes: its folder found as GLib finds the
// user's data folder, each environment in a process of its own (GLib learns the folder
// once per process), and a file moved by either goes to the same trash folder.
TEST(TrashPlaceTest, UserTrashIsWhereGLibPutsIt) {
    struct CEnvironment {
        const char* pszName;
        const char* pszAssignments;  // for env(1): "-u NAME" unsets
    };
    const CEnvironment environments[] = {
        {"AbsoluteDataHome", "XDG_DATA_HOME=/abs/data HOME=/home/u"},
        {"RelativeDataHome", "XDG_DATA_HOME=rel/data HOME=/home/u"},
        {"EmptyDataHome", "XDG_DATA_HOME= HOME=/home/u"},
        {"NoDataHome", "-u XDG_DATA_HOME HOME=/home/u"},
        {"NoDataHomeEmptyHome", "-u XDG_DATA_HOME HOME="},
    };
    for (const CEnvironment& environment : environments) {
        const std::string command =
            std::string("env ") + environment.pszAssignments + " '" TWINFIND_TRASH_PLACE_PROBE "'";
        FILE* pOut = popen(command.c_str(), "r");
        ASSERT_NE(pOut, nullptr);
        std::string text;
        char buffer[512];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pOut)) > 0;) text.append(buffer, n);
        ASSERT_EQ(pclose(pOut), 0) << environment.pszName;
        const size_t nl = text.find('\n');
        ASSERT_NE(nl, std::string::npos) << environment.pszName;
        const std::string ours = text.substr(0, nl), glibs = text.substr(nl + 1, text.size() - nl - 2);
        EXPECT_EQ(ours, glibs) << environment.pszName;
        EXPECT_FALSE(ours.empty()) << environment.pszName;
    }
}

TEST_F(TrashTest, MovedIntoTheTrashGioUses) {
    const std::string ours = MakeFile("ours.txt");
    const std::string gios = MakeFile("gios.txt");
    CTrashedFile trashed;
    DWORD dwError = 0;
    ASSERT_EQ(MoveToTrash(ours.c_str(), &trashed, &dwError), TrashMove::Moved) << dwError;
    GFile* pFile = g_file_new_for_path(gios.c_str());
    ASSERT_TRUE(g_file_trash(pFile, nullptr, nullptr));
    g_object_unref(pFile);
    const std::map<std::string, std::string> trashed2 = TrashedOriginals();
    EXPECT_EQ(trashed2.size(), 2u);
    EXPECT_EQ(trashed2.count(ours), 1u);
    EXPECT_EQ(trashed2.count(gios), 1u);
    EXPECT_EQ(trashed.strFiles, shelltest::DataHome() + "/Trash/files/ours.txt");
    EXPECT_EQ(trashed.strInfo, shelltest::DataHome() + "/Trash/info/ours.txt.trashinfo");
    // Back where it was, its description gone; never over a file that took its place.
    PutBackFailure why = PutBackFailure::Error;
    ASSERT_TRUE(PutBackFromTrash(trashed, &why, &dwError));
    EXPECT_EQ(why, PutBackFailure::None);
    EXPECT_EQ(shelltest::ReadFile(ours), "content of ours.txt");
    EXPECT_FALSE(shelltest::Exists(trashed.strInfo));
    ASSERT_EQ(MoveToTrash(ours.c_str(), &trashed, &dwError), TrashMove::Moved);
    shelltest::WriteFile(ours, "another file");
    EXPECT_FALSE(PutBackFromTrash(trashed, &why, &dwError));
    EXPECT_EQ(dwError, static_cast<DWORD>(EEXIST));
    EXPECT_EQ(why, PutBackFailure::NameTaken);
    EXPECT_EQ(shelltest::ReadFile(ours), "another file");
    EXPECT_EQ(shelltest::ReadFile(trashed.strFiles), "content of ours.txt");
}

// A name already in the trash gets a number, as GIO numbers it, and the second never
// takes the first one's place.
TEST_F(TrashTest, SameNameTwiceIsNumbered) {
    const std::string a = MakeFile("a/x.tar.gz");
    const std::string b = MakeFile("b/x.tar.gz");
    CTrashedFile first, second;
    DWORD dwError = 0;
    ASSERT_EQ(MoveToTrash(a.c_str(), &first, &dwError), TrashMove::Moved);
    ASSERT_EQ(MoveToTrash(b.c_str(), &second, &dwError), TrashMove::Moved);
    EXPECT_EQ(first.strFiles.substr(first.strFiles.rfind('/') + 1), "x.tar.gz");
    EXPECT_EQ(second.strFiles.substr(second.strFiles.rfind('/') + 1), "x.2.tar.gz");
    EXPECT_EQ(shelltest::ReadFile(first.strFiles), "content of a/x.tar.gz");
    EXPECT_EQ(shelltest::ReadFile(second.strFiles), "content of b/x.tar.gz");
}

// A view may still show a file from its cache after the file went (sshfs keeps what it
// learnt of a file for seconds): the rename then finds no such file, with the trash's
// folders in place, so the file is gone, not refused.
// A rename that answers "no such file" while the file still shows at its place is a
// failure to report, not a file gone: the answer is checked against both places.
TEST_F(TrashTest, FileAViewStillShowsIsNotCalledGone) {
    const std::string file = MakeFile("src/x.txt");
    CMount view;
    if (!view.MountSshfs(Path("src"), Path("view"))) GTEST_SKIP() << view.Why();
    const std::string shown = Path("view/x.txt");
    struct stat st;
    ASSERT_EQ(lstat(shown.c_str(), &st), 0);
    ASSERT_EQ(unlink(file.c_str()), 0);
    if (lstat(shown.c_str(), &st) != 0) GTEST_SKIP() << "the view did not keep the file in its cache";
    CTrashedFile trashed;
    DWORD dwError = 0;
    EXPECT_EQ(MoveToTrash(shown.c_str(), &trashed, &dwError), TrashMove::Failed);
    EXPECT_EQ(dwError, static_cast<DWORD>(ENOENT));
    EXPECT_EQ(trashed.strFiles, "");
    EXPECT_FALSE(shelltest::Exists(Path("src/.Trash-" + std::to_string(geteuid()) + "/info/x.txt.trashinfo")));
}

// ---- Failures ---------------------------------------------------------------------------

class TrashFailureTest;

struct FailRow {
    std::string name;
    // Makes the case and sets the path to trash; may skip the test.
    std::function<void(TrashFailureTest&, std::string& path)> make;
    bool bDenied;  // refused by permissions (EACCES, EPERM), not by the trash's place
    std::string reasonPart;
};
void PrintTo(const FailRow& row, std::ostream* os) { *os << row.name; }

class TrashFailureTest : public TrashTest, public ::testing::WithParamInterface<FailRow> {
public:
    using TrashTest::m_extraDirs;
    using TrashTest::MakeFile;
    using TrashTest::Path;
};

TEST_P(TrashFailureTest, FileStaysWithItsReason) {
    const FailRow& row = GetParam();
    std::string p;
    row.make(*this, p);
    if (IsSkipped() || HasFatalFailure()) return;
    const bool bExisted = shelltest::Exists(p);
    const std::string before = bExisted ? shelltest::ReadFile(p) : std::string();

    EXPECT_EQ(Trash({p}), std::vector<TrashMove>{TrashMove::Failed});
    EXPECT_EQ(shelltest::Exists(p), bExisted);
    if (bExisted) {
        EXPECT_EQ(shelltest::ReadFile(p), before);
    }
    const DWORD dwError = m_errors[0];
    EXPECT_EQ(dwError == EACCES || dwError == EPERM, row.bDenied) << dwError;
    const std::string reason = GetSystemErrorText(dwError);
    EXPECT_NE(reason.find(row.reasonPart), std::string::npos) << reason;

    EXPECT_TRUE(shelltest::ListDir(shelltest::DataHome() + "/Trash/files").empty());
    EXPECT_TRUE(shelltest::ListDir(m_cwd).empty());
}

bool SetImmutable(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    const bool bOk =
        ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags |= FS_IMMUTABLE_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    close(fd);
    return bOk;
}

const FailRow kFailures[] = {
    {"NoPermissionAsUser",
     [](TrashFailureTest& t, std::string& p) {
         SKIP_IF_ROOT();
         p = t.MakeFile("locked/x.txt");
         chmod(t.Path("locked").c_str(), 0500);
     },
     true, "Permission denied"},
    {"ImmutableFile",
     [](TrashFailureTest& t, std::string& p) {
         p = t.MakeFile("fixed.txt");
         if (!SetImmutable(p)) GTEST_SKIP() << "this file system or user cannot set the immutable flag";
     },
     true, "Operation not permitted"},
    {"DataHomeUnderAFile",
     [](TrashFailureTest& t, std::string& p) {
         shelltest::RemoveTree(shelltest::BoxDir());
         shelltest::WriteFile(shelltest::BoxDir(), "");
         p = t.MakeFile("x.txt");
     },
     false, "Not a directory"},
    {"DataHomeUnwritableAsUser",
     [](TrashFailureTest& t, std::string& p) {
         SKIP_IF_ROOT();
         chmod(shelltest::DataHome().c_str(), 0500);
         p = t.MakeFile("x.txt");
     },
     true, "Permission denied"},
    {"TrashIsAFile",
     [](TrashFailureTest& t, std::string& p) {
         shelltest::WriteFile(shelltest::DataHome() + "/Trash", "");
         p = t.MakeFile("x.txt");
     },
     false, "Not a directory"},
    {"TrashInfoIsAFile",
     [](TrashFailureTest& t, std::string& p) {
         shelltest::MakeDirs(shelltest::DataHome() + "/Trash/files");
         shelltest::WriteFile(shelltest::DataHome() + "/Trash/info", "");
         p = t.MakeFile("x.txt");
     },
     false, "Not a directory"},
    {"SystemMountWithoutTrash",
     [](TrashFailureTest& t, std::string& p) {
         struct stat shm, here;
         if (stat("/dev/shm", &shm) != 0 || stat(t.Path("").c_str(), &here) != 0 || shm.st_dev == here.st_dev)
             GTEST_SKIP() << "/dev/shm is no file system of its own here";
         const std::string dir = shelltest::MakeTempDir("/dev/shm");
         t.m_extraDirs.push_back(dir);
         p = dir + "/x.txt";
         shelltest::WriteFile(p, "on tmpfs");
     },
     false, "system internal mounts"},
};

INSTANTIATE_TEST_SUITE_P(Cases, TrashFailureTest, ::testing::ValuesIn(kFailures), shelltest::RowName());

// A path that is not there when its turn comes is gone: nothing of it is left in place.
struct GoneRow {
    std::string name;
    std::string gone;  // relative to the test's folder
};
void PrintTo(const GoneRow& row, std::ostream* os) { *os << row.name; }

class TrashGoneTest : public TrashTest, public ::testing::WithParamInterface<GoneRow> {};

TEST_P(TrashGoneTest, GoneIsNotLeftInPlace) {
    const std::string a = MakeFile("a.txt");
    const std::string gone = Path(GetParam().gone);
    const std::string b = MakeFile("b.txt");
    EXPECT_EQ(Trash({a, gone, b}), (std::vector<TrashMove>{TrashMove::Moved, TrashMove::Gone, TrashMove::Moved}));
    const std::map<std::string, std::string> trashed = TrashedOriginals();
    EXPECT_EQ(trashed.size(), 2u);
    EXPECT_EQ(trashed.count(a) + trashed.count(b), 2u);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrashGoneTest,
                         ::testing::Values(GoneRow{"File", "gone.txt"}, GoneRow{"ItsFolderToo", "gone/x.txt"}),
                         shelltest::RowName());

}  // namespace
