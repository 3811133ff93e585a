// The trash: every path into the home trash with a matching .trashinfo, every failure
// left in place and reported once, Cancel, the question, refused operations. Runs on the
// run-wide XDG_DATA_HOME (see shell_fixture.h), rebuilt for each test.
#include <fcntl.h>
#include <gio/gio.h>
#include <glib.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <functional>
#include <map>
#include <set>

#include "platform/core/trash.h"
#include "platform/core/trashfolders.h"
#include "platform/window/msgbox.h"
#include "platform/shell/shellapi.h"
#include "tests/as_user.h"
#include "tests/engine_mounts.h"
#include "tests/shell_fixture.h"

namespace {

using shelltest::Cs;
using shelltest::Str;

constexpr WORD kQuietTrash = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT;

struct Box {
    std::string text;
    UINT type;
};

QWidget* ProgressWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("TrashProgress") && w->isVisible()) return w;
    return nullptr;
}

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
        SetMessageBoxHook([this](const CString& text, UINT type, const CString&) {
            m_boxes.push_back({Str(text), type});
            return (type & 0xF) == MB_YESNO ? m_answer : IDOK;
        });
    }
    void TearDown() override {
        SetMessageBoxHook({});
        SetTrashProgressHook({});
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

    int Trash(const std::vector<std::string>& paths, WORD flags = kQuietTrash, const TrashMover& mover = {}) {
        std::string list;
        for (const std::string& p : paths) list += p + '\0';
        list += '\0';
        m_op = SHFILEOPSTRUCT{};
        m_op.wFunc = FO_DELETE;
        m_op.pFrom = list.c_str();
        m_op.fFlags = flags;
        m_op.fAnyOperationsAborted = 7;  // the call must set it either way
        m_report = SHTrashFileList(&m_op, mover);
        return m_report.nResult;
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
    std::vector<Box> m_boxes;
    int m_answer = IDYES;
    SHFILEOPSTRUCT m_op{};
    SHTrashReport m_report;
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

    EXPECT_EQ(Trash(paths), 0);
    EXPECT_EQ(m_op.fAnyOperationsAborted, FALSE);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_TRUE(m_report.Left().empty());
    ASSERT_EQ(m_report.results.size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        EXPECT_EQ(Str(m_report.results[i].path), paths[i]);
        EXPECT_EQ(m_report.results[i].outcome, TrashOutcome::Trashed);
    }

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
    EXPECT_EQ(Trash({p}), 0);
    EXPECT_FALSE(shelltest::Exists(p));
    EXPECT_EQ(TrashedOriginals().count(p), 1u);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_TRUE(shelltest::ListDir(m_cwd).empty());
}

TEST_F(TrashTest, EmptyListDoesNothing) {
    EXPECT_EQ(Trash({}), 0);
    EXPECT_EQ(m_op.fAnyOperationsAborted, FALSE);
    EXPECT_TRUE(m_report.results.empty());
    EXPECT_TRUE(m_boxes.empty());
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
    int expectReturn;
    std::string reasonPart;
};
void PrintTo(const FailRow& row, std::ostream* os) { *os << row.name; }

class TrashFailureTest : public TrashTest, public ::testing::WithParamInterface<FailRow> {
public:
    using TrashTest::m_extraDirs;
    using TrashTest::MakeFile;
    using TrashTest::Path;
};

TEST_P(TrashFailureTest, FileStaysAndTheReportNamesIt) {
    const FailRow& row = GetParam();
    std::string p;
    row.make(*this, p);
    if (IsSkipped() || HasFatalFailure()) return;
    const bool bExisted = shelltest::Exists(p);
    const std::string before = bExisted ? shelltest::ReadFile(p) : std::string();

    EXPECT_EQ(Trash({p}), row.expectReturn);
    EXPECT_EQ(m_op.fAnyOperationsAborted, FALSE);
    EXPECT_EQ(shelltest::Exists(p), bExisted);
    if (bExisted) {
        EXPECT_EQ(shelltest::ReadFile(p), before);
    }

    ASSERT_EQ(m_report.results.size(), 1u);
    EXPECT_EQ(m_report.results[0].outcome, TrashOutcome::Failed);
    EXPECT_NE(Str(m_report.results[0].reason).find(row.reasonPart), std::string::npos)
        << Str(m_report.results[0].reason);
    EXPECT_EQ(m_report.Left(), std::vector<CString>{Cs(p)});

    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].type, MB_OK);
    EXPECT_NE(m_boxes[0].text.find(p), std::string::npos) << m_boxes[0].text;
    EXPECT_NE(m_boxes[0].text.find(row.reasonPart), std::string::npos) << m_boxes[0].text;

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
     ERROR_ACCESS_DENIED, "Permission denied"},
    {"ImmutableFile",
     [](TrashFailureTest& t, std::string& p) {
         p = t.MakeFile("fixed.txt");
         if (!SetImmutable(p)) GTEST_SKIP() << "this file system or user cannot set the immutable flag";
     },
     ERROR_ACCESS_DENIED, "Operation not permitted"},
    {"DataHomeUnderAFile",
     [](TrashFailureTest& t, std::string& p) {
         shelltest::RemoveTree(shelltest::BoxDir());
         shelltest::WriteFile(shelltest::BoxDir(), "");
         p = t.MakeFile("x.txt");
     },
     ERROR_NOT_SUPPORTED, "Not a directory"},
    {"DataHomeUnwritableAsUser",
     [](TrashFailureTest& t, std::string& p) {
         SKIP_IF_ROOT();
         chmod(shelltest::DataHome().c_str(), 0500);
         p = t.MakeFile("x.txt");
     },
     ERROR_ACCESS_DENIED, "Permission denied"},
    {"TrashIsAFile",
     [](TrashFailureTest& t, std::string& p) {
         shelltest::WriteFile(shelltest::DataHome() + "/Trash", "");
         p = t.MakeFile("x.txt");
     },
     ERROR_NOT_SUPPORTED, "Not a directory"},
    {"TrashInfoIsAFile",
     [](TrashFailureTest& t, std::string& p) {
         shelltest::MakeDirs(shelltest::DataHome() + "/Trash/files");
         shelltest::WriteFile(shelltest::DataHome() + "/Trash/info", "");
         p = t.MakeFile("x.txt");
     },
     ERROR_NOT_SUPPORTED, "Not a directory"},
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
     ERROR_NOT_SUPPORTED, "system internal mounts"},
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
    EXPECT_EQ(Trash({a, gone, b}), ERROR_FILE_NOT_FOUND);

    const std::vector<SHTrashResult>& results = m_report.results;
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].outcome, TrashOutcome::Trashed);
    EXPECT_EQ(results[1].outcome, TrashOutcome::Gone);
    EXPECT_EQ(results[2].outcome, TrashOutcome::Trashed);
    EXPECT_TRUE(m_report.Left().empty());
    const std::map<std::string, std::string> trashed = TrashedOriginals();
    EXPECT_EQ(trashed.size(), 2u);
    EXPECT_EQ(trashed.count(a) + trashed.count(b), 2u);

    ASSERT_EQ(m_boxes.size(), 1u);
    const std::string& text = m_boxes[0].text;
    EXPECT_NE(text.find("These files were no longer there:\n\n" + gone), std::string::npos) << text;
    EXPECT_EQ(text.find("left where they are"), std::string::npos) << text;
    EXPECT_EQ(text.find(a), std::string::npos);
    EXPECT_EQ(text.find(b), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrashGoneTest,
                         ::testing::Values(GoneRow{"File", "gone.txt"}, GoneRow{"ItsFolderToo", "gone/x.txt"}),
                         shelltest::RowName());

TEST_F(TrashTest, ReportGivesEachKindItsOwnSection) {
    const std::string gone = Path("gone.txt");
    shelltest::WriteFile(shelltest::DataHome() + "/Trash", "");  // the trash refuses every file
    const std::string refused = MakeFile("refused.txt");
    EXPECT_EQ(Trash({gone, refused}), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(m_report.results.size(), 2u);
    EXPECT_EQ(m_report.results[0].outcome, TrashOutcome::Gone);
    EXPECT_EQ(m_report.results[1].outcome, TrashOutcome::Failed);
    EXPECT_EQ(m_report.Left(), (std::vector<CString>{Cs(refused)}));
    ASSERT_EQ(m_boxes.size(), 1u);
    const std::string& text = m_boxes[0].text;
    const size_t nFailed = text.find("left where they are:\n\n" + refused + "\n    Not a directory");
    const size_t nGone = text.find("no longer there:\n\n" + gone);
    EXPECT_NE(nFailed, std::string::npos) << text;
    EXPECT_NE(nGone, std::string::npos) << text;
    EXPECT_LT(nFailed, nGone);
    EXPECT_TRUE(shelltest::Exists(refused));
}

TEST_F(TrashTest, LongReportNamesTwentyAndCountsTheRest) {
    std::vector<std::string> gone;
    for (int i = 0; i < 25; ++i) gone.push_back(Path("gone" + std::to_string(100 + i)));
    EXPECT_EQ(Trash(gone), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(m_report.Left().empty());
    ASSERT_EQ(m_boxes.size(), 1u);
    for (int i = 0; i < 25; ++i) EXPECT_EQ(m_boxes[0].text.find(gone[i]) != std::string::npos, i < 20) << i;
    EXPECT_NE(m_boxes[0].text.find("and 5 more"), std::string::npos) << m_boxes[0].text;
}

TEST_F(TrashTest, NoErrorUiFlagKeepsTheReportQuiet) {
    const std::string gone = Path("gone.txt");
    EXPECT_EQ(Trash({gone}, kQuietTrash | FOF_NOERRORUI), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(m_report.results[0].outcome, TrashOutcome::Gone);
}

// ---- The caller's mover -------------------------------------------------------------------

// The mover gets each path once, by path, in list order, with the file still in place;
// what it says became of each is the outcome, and no box speaks for it.
TEST_F(TrashTest, MoverDecidesEachPathInOrder) {
    const std::vector<std::string> paths{MakeFile("a"), MakeFile("b"), MakeFile("c")};
    std::vector<std::string> asked;
    std::vector<bool> existedWhenAsked;
    EXPECT_EQ(Trash(paths, kQuietTrash,
                    [&](const CString& path, const std::function<bool()>& cancelled) {
                        asked.push_back(Str(path));
                        existedWhenAsked.push_back(shelltest::Exists(Str(path)));
                        EXPECT_FALSE(cancelled());
                        if (Str(path) == paths[1]) return TrashOutcome::Kept;
                        CTrashedFile trashed;
                        DWORD dwError = 0;
                        return MoveToTrash(path, &trashed, &dwError) == TrashMove::Moved ? TrashOutcome::Trashed
                                                                                         : TrashOutcome::Failed;
                    }),
              ERROR_REQUEST_REFUSED);
    EXPECT_EQ(asked, paths);
    EXPECT_EQ(existedWhenAsked, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(m_report.results[1].outcome, TrashOutcome::Kept);
    EXPECT_EQ(m_report.Left(), std::vector<CString>{Cs(paths[1])});
    EXPECT_TRUE(shelltest::Exists(paths[1]));
    EXPECT_EQ(TrashedOriginals().size(), 2u);
    EXPECT_TRUE(m_boxes.empty());
}

// Cancel pressed while the mover works is seen by its cancelled() at the window's next
// pump; the mover then changes nothing and the operation stops before that path.
TEST_F(TrashTest, CancelDuringTheMoverStopsAtThatPath) {
    std::vector<std::string> paths;
    for (int i = 0; i < 4; ++i) paths.push_back(MakeFile("f" + std::to_string(i)));
    EXPECT_EQ(Trash(paths, FOF_ALLOWUNDO | FOF_NOCONFIRMATION,
                    [&](const CString& path, const std::function<bool()>& cancelled) {
                        if (Str(path) == paths[2]) {
                            QWidget* w = ProgressWindow();
                            EXPECT_NE(w, nullptr);
                            if (auto* cancel = w ? w->findChild<QPushButton*>() : nullptr) cancel->click();
                            bool bSeen = false;
                            for (int i = 0; i < 100 && !bSeen; ++i) {
                                bSeen = cancelled();
                                if (!bSeen) usleep(5000);
                            }
                            EXPECT_TRUE(bSeen);
                            return TrashOutcome::NotTried;
                        }
                        CTrashedFile trashed;
                        DWORD dwError = 0;
                        return MoveToTrash(path, &trashed, &dwError) == TrashMove::Moved ? TrashOutcome::Trashed
                                                                                         : TrashOutcome::Failed;
                    }),
              ERROR_CANCELLED);
    EXPECT_EQ(m_op.fAnyOperationsAborted, TRUE);
    const std::vector<SHTrashResult>& results = m_report.results;
    EXPECT_EQ(results[1].outcome, TrashOutcome::Trashed);
    EXPECT_EQ(results[2].outcome, TrashOutcome::NotTried);
    EXPECT_EQ(results[3].outcome, TrashOutcome::NotTried);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(TrashedOriginals().size(), 2u);
}

// ---- Progress window and Cancel ---------------------------------------------------------

struct ProgressRow {
    std::string name;
    WORD flags;
    bool windowShown;
};
void PrintTo(const ProgressRow& row, std::ostream* os) { *os << row.name; }

class TrashProgressTest : public TrashTest, public ::testing::WithParamInterface<ProgressRow> {};

TEST_P(TrashProgressTest, WindowShowsOnlyWithoutSilent) {
    const ProgressRow& row = GetParam();
    const std::vector<std::string> paths{MakeFile("a"), MakeFile("b"), MakeFile("c")};
    std::vector<std::pair<UINT, UINT>> calls;
    SetTrashProgressHook([&](UINT nDone, UINT nTotal) {
        calls.emplace_back(nDone, nTotal);
        QWidget* w = ProgressWindow();
        EXPECT_EQ(w != nullptr, row.windowShown);
        if (!w) return;
        const auto* bar = w->findChild<QProgressBar*>();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->maximum(), 3);
        EXPECT_EQ(bar->value(), int(nDone));
        const auto* cancel = w->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
        EXPECT_TRUE(cancel->isEnabled());
    });
    EXPECT_EQ(Trash(paths, row.flags), 0);
    EXPECT_EQ(calls, (std::vector<std::pair<UINT, UINT>>{{1, 3}, {2, 3}, {3, 3}}));
    EXPECT_EQ(ProgressWindow(), nullptr);  // gone once the call returns
    EXPECT_EQ(TrashedOriginals().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Flags, TrashProgressTest,
                         ::testing::Values(ProgressRow{"Silent", kQuietTrash, false},
                                           ProgressRow{"WithProgress", FOF_ALLOWUNDO | FOF_NOCONFIRMATION, true}),
                         shelltest::RowName());

// Names with characters that would break, hide or garble the line they are shown on: the
// file goes to the trash by its exact bytes, and the progress window, the question and
// the report show each such character as a visible symbol.
struct ShownNameRow {
    std::string name;
    std::string bytes;    // the file's name
    std::string visible;  // UTF-8, as shown
};
void PrintTo(const ShownNameRow& row, std::ostream* os) { *os << row.name; }

class TrashShownNameTest : public TrashTest, public ::testing::WithParamInterface<ShownNameRow> {};

TEST_P(TrashShownNameTest, ProgressWindowShowsSymbolsAndTheBytesGoExactly) {
    const ShownNameRow& row = GetParam();
    const std::string path = MakeFile(row.bytes);
    QString label;
    Qt::TextFormat format = Qt::AutoText;
    SetTrashProgressHook([&](UINT, UINT) {
        QWidget* w = ProgressWindow();
        ASSERT_NE(w, nullptr);
        const auto* pLabel = w->findChild<QLabel*>();
        ASSERT_NE(pLabel, nullptr);
        label = pLabel->text();
        format = pLabel->textFormat();
    });
    EXPECT_EQ(Trash({path}, FOF_ALLOWUNDO | FOF_NOCONFIRMATION), 0);
    EXPECT_EQ(label.toStdString(), "Moving \"" + row.visible + "\" to the trash");
    EXPECT_EQ(format, Qt::PlainText) << "a name that looks like markup is not read as markup";
    EXPECT_FALSE(shelltest::Exists(path));
    const std::map<std::string, std::string> trashed = TrashedOriginals();
    ASSERT_EQ(trashed.size(), 1u);
    EXPECT_EQ(trashed.begin()->first, path) << "the exact bytes went to the trash";
}

TEST_P(TrashShownNameTest, QuestionShowsSymbols) {
    const ShownNameRow& row = GetParam();
    const std::string path = MakeFile(row.bytes);
    m_answer = IDNO;
    EXPECT_EQ(Trash({path}, FOF_ALLOWUNDO | FOF_SILENT), ERROR_CANCELLED);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "Are you sure you want to move \"" + row.visible + "\" to the trash?");
    EXPECT_TRUE(shelltest::Exists(path));
}

TEST_P(TrashShownNameTest, ReportKeepsItsLinesAndShowsTheNamesSymbols) {
    const ShownNameRow& row = GetParam();
    const std::string refused = MakeFile(row.bytes);
    shelltest::WriteFile(shelltest::DataHome() + "/Trash", "");  // the trash refuses every file
    // A second path, not there at all, is reported gone.
    const std::string gone = Path(row.bytes + " gone");
    Trash({refused, gone});
    ASSERT_EQ(m_boxes.size(), 1u);
    const std::string dir = refused.substr(0, refused.rfind('/') + 1);
    EXPECT_EQ(m_boxes[0].text,
              "These files could not be moved to the trash and were left where they are:\n"
              "\n" +
                  dir + row.visible +
                  "\n    Not a directory"
                  "\n\n"
                  "These files were no longer there:\n"
                  "\n" +
                  dir + row.visible + " gone");
    EXPECT_TRUE(shelltest::Exists(refused));
}

INSTANTIATE_TEST_SUITE_P(Names, TrashShownNameTest,
                         ::testing::Values(ShownNameRow{"Newline", "two\nlines", "two\u21B5lines"},
                                           ShownNameRow{"TabAndDelete", "a\tb\x7F", "a\u2409b\u2421"},
                                           ShownNameRow{"EscapeSequence", "\x1B[31mred", "\u241B[31mred"},
                                           ShownNameRow{"NextLine",
                                                        "a\xC2\x85"
                                                        "b",
                                                        "a\u21B5b"},
                                           ShownNameRow{"LineAndParagraphSeparators",
                                                        "a\xE2\x80\xA8"
                                                        "b\xE2\x80\xA9"
                                                        "c",
                                                        "a\u21B5b\u21B5c"},
                                           ShownNameRow{"C1Control",
                                                        "a\xC2\x9B"
                                                        "b",
                                                        "a\u2426b"},
                                           ShownNameRow{"Markup", "<b>bold &amp; <i>", "<b>bold &amp; <i>"}),
                         shelltest::RowName());

struct CancelRow {
    std::string name;
    int nFiles;
    UINT cancelAfter;
};
void PrintTo(const CancelRow& row, std::ostream* os) { *os << row.name; }

class TrashCancelTest : public TrashTest, public ::testing::WithParamInterface<CancelRow> {};

TEST_P(TrashCancelTest, CancelStopsBeforeTheNextFile) {
    const CancelRow& row = GetParam();
    std::vector<std::string> paths;
    for (int i = 0; i < row.nFiles; ++i) paths.push_back(MakeFile("f" + std::to_string(i)));
    SetTrashProgressHook([&](UINT nDone, UINT) {
        if (nDone != row.cancelAfter) return;
        QWidget* w = ProgressWindow();
        ASSERT_NE(w, nullptr);
        auto* cancel = w->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        cancel->click();
    });
    const bool bAborted = int(row.cancelAfter) < row.nFiles;
    EXPECT_EQ(Trash(paths, FOF_ALLOWUNDO | FOF_NOCONFIRMATION), bAborted ? ERROR_CANCELLED : 0);
    EXPECT_EQ(m_op.fAnyOperationsAborted, bAborted ? TRUE : FALSE);

    const std::vector<SHTrashResult>& results = m_report.results;
    ASSERT_EQ(results.size(), paths.size());
    std::vector<CString> left;
    for (int i = 0; i < row.nFiles; ++i) {
        const bool bTaken = UINT(i) < row.cancelAfter;
        EXPECT_EQ(results[i].outcome, bTaken ? TrashOutcome::Trashed : TrashOutcome::NotTried) << i;
        EXPECT_EQ(shelltest::Exists(paths[i]), !bTaken) << i;
        if (!bTaken) left.push_back(Cs(paths[i]));
    }
    EXPECT_EQ(m_report.Left(), left);
    EXPECT_EQ(TrashedOriginals().size(), row.cancelAfter);
    EXPECT_TRUE(m_boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Points, TrashCancelTest,
                         ::testing::Values(CancelRow{"AfterFirstOfThree", 3, 1}, CancelRow{"AfterSecondOfFour", 4, 2},
                                           CancelRow{"AfterLastOfTwo", 2, 2}),
                         shelltest::RowName());

// ---- The question -----------------------------------------------------------------------

struct ConfirmRow {
    std::string name;
    int answer;
    bool trashed;
};
void PrintTo(const ConfirmRow& row, std::ostream* os) { *os << row.name; }

class TrashConfirmTest : public TrashTest, public ::testing::WithParamInterface<ConfirmRow> {};

TEST_P(TrashConfirmTest, WithoutNoConfirmationTheUserIsAsked) {
    const ConfirmRow& row = GetParam();
    m_answer = row.answer;
    const std::string p = MakeFile("asked.txt");
    EXPECT_EQ(Trash({p}, FOF_ALLOWUNDO | FOF_SILENT), row.trashed ? 0 : ERROR_CANCELLED);
    EXPECT_EQ(m_op.fAnyOperationsAborted, row.trashed ? FALSE : TRUE);
    EXPECT_EQ(shelltest::Exists(p), !row.trashed);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].type, MB_YESNO);
    EXPECT_NE(m_boxes[0].text.find("asked.txt"), std::string::npos) << m_boxes[0].text;
    EXPECT_EQ(m_report.results[0].outcome, row.trashed ? TrashOutcome::Trashed : TrashOutcome::NotTried);
}

INSTANTIATE_TEST_SUITE_P(Answers, TrashConfirmTest,
                         ::testing::Values(ConfirmRow{"Yes", IDYES, true}, ConfirmRow{"No", IDNO, false}),
                         shelltest::RowName());

// ---- Refused operations -----------------------------------------------------------------

struct RefusedRow {
    std::string name;
    UINT func;
    WORD flags;
    bool nullList;
};
void PrintTo(const RefusedRow& row, std::ostream* os) { *os << row.name; }

class TrashRefusedTest : public TrashTest, public ::testing::WithParamInterface<RefusedRow> {};

TEST_P(TrashRefusedTest, NothingIsTouched) {
    const RefusedRow& row = GetParam();
    const std::string p = MakeFile("kept.txt");
    const std::string list = p + std::string(2, '\0');
    SHFILEOPSTRUCT op{};
    op.wFunc = row.func;
    op.pFrom = row.nullList ? nullptr : list.c_str();
    op.pTo = "/elsewhere";
    op.fFlags = row.flags;
    EXPECT_EQ(SHFileOperation(&op), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(shelltest::ReadFile(p), "content of kept.txt");
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_TRUE(shelltest::ListDir(shelltest::DataHome()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Operations, TrashRefusedTest,
    ::testing::Values(RefusedRow{"DeleteForGood", FO_DELETE, FOF_NOCONFIRMATION | FOF_SILENT, false},
                      RefusedRow{"Move", FO_MOVE, kQuietTrash, false}, RefusedRow{"Copy", FO_COPY, kQuietTrash, false},
                      RefusedRow{"Rename", FO_RENAME, kQuietTrash, false},
                      RefusedRow{"NullList", FO_DELETE, kQuietTrash, true}),
    shelltest::RowName());

TEST(TrashNullTest, NullOperationIsRefused) { EXPECT_EQ(SHFileOperation(nullptr), ERROR_INVALID_PARAMETER); }

}  // namespace
