// The program's start-up: the folders on its command line wait on the search-paths
// list, as if dropped there, and nothing is searched until "Search" is pressed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QProcess>

#include "engine/search_state.h"
#include "platform/window/winapp.h"
#include "res/resource.h"
#include "tests/app_fixture.h"

using namespace apptest;

namespace {

std::vector<CString> Arguments(const std::vector<std::string>& args) {
    std::vector<CString> v;
    for (const std::string& a : args) v.emplace_back(a.data(), int(a.size()));
    return v;
}

class StartupTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        g_search.Reset();
    }
    void TearDown() override {
        AfxGetApp()->m_arguments.clear();
        AppTest::TearDown();
    }

    // Starts the application as the process start does, with these arguments; steps run
    // inside the main window's modal loop, which they must end.
    BOOL Start(const std::vector<std::string>& args, std::function<void(CWnd&)> steps) {
        CWinApp* pApp = AfxGetApp();
        pApp->m_arguments = Arguments(args);
        Later([steps = std::move(steps)] {
            CWnd* pMain = AfxGetMainWnd();
            if (!pMain) {
                ADD_FAILURE() << "no main window";
                PressKey(ActiveModal(), Qt::Key_Escape);
                return;
            }
            steps(*pMain);
        });
        return pApp->InitInstance();
    }
};

struct StartRow {
    std::string name;
    std::vector<std::string> args;
    std::vector<std::string> pathRows;
};
void PrintTo(const StartRow& row, std::ostream* os) { *os << row.name; }

class StartWithFoldersTest : public StartupTest, public ::testing::WithParamInterface<StartRow> {};

TEST_P(StartWithFoldersTest, FoldersWaitOnTheSearchPaths) {
    const StartRow& row = GetParam();
    WindowState atStart;
    bool bSeen = false;
    const BOOL bRunOn = Start(row.args, [&](CWnd& main) {
        atStart = ReadWindowState(main);
        bSeen = true;
        PressKey(ActiveModal(), Qt::Key_Escape);
    });
    EXPECT_FALSE(bRunOn);  // the program ends with its window
    ASSERT_TRUE(bSeen);
    EXPECT_EQ(atStart.pathRows, row.pathRows);
    // Nothing searched: no rows, the status lines as the template has them, no counts.
    EXPECT_TRUE(atStart.resultRows.empty());
    EXPECT_EQ(atStart.status1, "Reset");
    EXPECT_EQ(atStart.status2, "Reset");
    EXPECT_EQ(g_search.nFilesFound, 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, StartWithFoldersTest,
                         ::testing::Values(StartRow{"NoArguments", {}, {}},
                                           StartRow{"FoldersInTheOrderGiven",
                                                    {"/srv/b", "/srv/a", "relative/c"},
                                                    {"/srv/b", "/srv/a", "relative/c"}},
                                           StartRow{"SameFolderTwice", {"/srv/a", "/srv/a"}, {"/srv/a", "/srv/a"}},
                                           // Bytes as given: no decoding, no trailing separator taken off.
                                           StartRow{"BytesKept",
                                                    {"/home/u/caf\xe9 dir/", "/tmp/new\nline", "-x", "/"},
                                                    {"/home/u/caf\xe9 dir/", "/tmp/new\nline", "-x", "/"}},
                                           // An empty one would be searched as the root folder.
                                           StartRow{"EmptyArgumentsLeftOut", {"", "/srv/a", ""}, {"/srv/a"}}),
                         [](const ::testing::TestParamInfo<StartRow>& info) { return info.param.name; });

// The folders given are searched as dropped ones are, and a folder given with a
// separator at its end gives rows without a second one.
TEST_F(StartupTest, SearchFindsTheGivenFoldersDuplicates) {
    const std::string a = MakeFile("start/one/a.txt", "same content");
    const std::string b = MakeFile("start/two/b.txt", "same content");
    MakeFile("start/two/c.txt", "other");
    WindowState afterSearch;
    Start({Path("start/one") + "/", Path("start/two")}, [&](CWnd& main) {
        Button(main, IDC_SEARCH)->click();
        afterSearch = ReadWindowState(main);
        PressKey(ActiveModal(), Qt::Key_Escape);
    });
    EXPECT_EQ(afterSearch.pathRows, (std::vector<std::string>{Path("start/one") + "/", Path("start/two")}));
    EXPECT_EQ(afterSearch.resultRows, (std::vector<std::string>{"H", a, b}));
    EXPECT_EQ(afterSearch.status1, "Search Complete... ");
}

// The command line's split between the window system and the program: Qt reads only
// what stands before a "--", and takes its own options out of that in place.
struct SplitRow {
    std::string name;
    std::vector<std::string> argv;
    int nWindowSystem;                   // WindowSystemArgCount
    std::vector<std::string> arguments;  // the application object's m_arguments
};
void PrintTo(const SplitRow& row, std::ostream* os) { *os << row.name; }

// The arguments the program's start-up hands its application object, Qt itself taking its
// share on the offscreen platform: tests/command_line_probe.cpp run on argv[1...].
std::vector<std::string> ArgumentsThroughStartUp(const std::vector<std::string>& argv) {
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    probe.setProcessEnvironment(env);
    QStringList args;
    for (size_t i = 1; i < argv.size(); ++i) args << QString::fromStdString(argv[i]);
    probe.start(QStringLiteral(TWINFIND_COMMAND_LINE_PROBE), args);
    const bool bEnded = probe.waitForFinished(60000);
    EXPECT_TRUE(bEnded && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
        << "the probe failed: " << probe.readAllStandardError().toStdString();
    const QByteArray out = probe.readAllStandardOutput();
    std::vector<std::string> arguments;
    for (qsizetype start = 0; start < out.size();) {
        const qsizetype end = out.indexOf('\0', start);
        EXPECT_GE(end, 0) << "an argument without its NUL";
        if (end < 0) break;
        arguments.emplace_back(out.constData() + start, size_t(end - start));
        start = end + 1;
    }
    return arguments;
}

class CommandLineSplitTest : public ::testing::TestWithParam<SplitRow> {};

TEST_P(CommandLineSplitTest, WindowSystemSeesOnlyWhatPrecedesDoubleDash) {
    const SplitRow& row = GetParam();
    std::vector<std::string> storage = row.argv;
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    const int argc = int(storage.size());
    EXPECT_EQ(WindowSystemArgCount(argc, argv.data()), row.nWindowSystem);
    EXPECT_EQ(ArgumentsThroughStartUp(row.argv), row.arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CommandLineSplitTest,
    ::testing::Values(SplitRow{"NoArguments", {"twinfind"}, 1, {}},
                      SplitRow{"FoldersOnly", {"twinfind", "/a", "/b"}, 3, {"/a", "/b"}},
                      SplitRow{"DoubleDashEndsTheWindowSystemsShare",
                               {"twinfind", "/a", "--", "-style", "--reverse"},
                               2,
                               {"/a", "-style", "--reverse"}},
                      SplitRow{"OnlyTheFirstDoubleDashSplits", {"twinfind", "--", "--", "/a"}, 1, {"--", "/a"}},
                      // Qt takes "-reverse", the last of its share, as its own.
                      SplitRow{"WhatQtLeftThenTheRest", {"twinfind", "/b", "-reverse", "--", "-c"}, 3, {"/b", "-c"}}),
    [](const ::testing::TestParamInfo<SplitRow>& info) { return info.param.name; });

}  // namespace
