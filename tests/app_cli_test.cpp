// twinfind's own command line, run as the built program: --help and --version answer on
// stdout without a window, "--" makes every later argument a folder, and without a display
// the program says so in one line instead of aborting. Beside it, the display check asked
// in this process, with the environment each row sets.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "platform/window/winapp.h"
#include "twinfind_version.h"

namespace {

// Reads in binary mode, so that the comparisons see the exact bytes. A file that cannot be opened
// gives an empty string, just as an empty file does.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The window-system variables every run starts without: a row adds what it needs.
const char kNoDisplay[] = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE";

// One run of the program and what it must answer. env and args go into the shell command unquoted,
// so the shell splits them: "-v /tmp" becomes two arguments.
struct ProgramRow {
    std::string name;
    std::string env;   // assignments after kNoDisplay's
    std::string args;  // shell words
    int nExit;
    std::string out;  // exact; or, with bOutStarts, its first line
    bool bOutStarts;
    std::string errHas;  // empty: nothing on stderr; else one line holding this
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name in its messages
// instead of the bytes of the struct.
void PrintTo(const ProgramRow& row, std::ostream* os) { *os << row.name; }

class ProgramTest : public ::testing::TestWithParam<ProgramRow> {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no command is ever built
    // around an invalid folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    std::string Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)).toStdString(); }
    QTemporaryDir m_dir;  // HOME of the run and its captured output
};

TEST_P(ProgramTest, AnswersWithoutAWindow) {
    const ProgramRow& row = GetParam();
    const std::string out = Path("out"), err = Path("err");
    // env wants its -u options first, then assignments, then the program. A row's DISPLAY=:987
    // thus comes after "-u DISPLAY" and takes effect. HOME points into the temporary folder, so
    // the run does not touch the user's settings there, and stdin is empty, so nothing can wait
    // for input.
    const std::string command = std::string(kNoDisplay) + " HOME='" + m_dir.path().toStdString() + "' " + row.env +
                                " '" TWINFIND_GUI_PATH "' " + row.args + " >'" + out + "' 2>'" + err + "' </dev/null";
    const int status = std::system(command.c_str());
    // The exit code has a meaning only once WIFEXITED holds. A shell that waits for a program
    // ended by a signal exits with 128 plus the signal's number itself, for example 134 after an
    // abort, and then the comparison below fails.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
    EXPECT_EQ(WEXITSTATUS(status), row.nExit);
    const std::string printed = Slurp(out);
    if (row.bOutStarts) {
        // Compares up to and including the first line break. Without one, find returns npos,
        // adding 1 wraps to 0, and the empty piece does not match the expected line.
        EXPECT_EQ(printed.substr(0, printed.find('\n') + 1), row.out);
    } else {
        EXPECT_EQ(printed, row.out);
    }
    const std::string said = Slurp(err);
    if (row.errHas.empty()) {
        EXPECT_EQ(said, "");
    } else {
        // The first line break must be the last character, so there is exactly one line and it is
        // finished. For empty output both sides are the largest size_t and agree; the prefix check
        // that follows is what fails then.
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
        // With start position 0, rfind can match nowhere but at the beginning, which makes this a
        // test for the prefix.
        EXPECT_EQ(said.rfind("twinfind: ", 0), 0u) << said;
        EXPECT_NE(said.find(row.errHas), std::string::npos) << said;
    }
}

const char kHelpFirstLine[] = "usage: twinfind [--] [FOLDER...]\n";
const char kVersionLine[] = "twinfind (Twinfind) " TWINFIND_VERSION "\n";
// Searched for inside the message, which is why it may stop in the middle of the bracket.
const char kNoDisplaySet[] = "DISPLAY is not set (set DISPLAY, or WAYLAND_DISPLAY";

// An argument taken as a folder is recognised indirectly: the program goes on to its window and
// fails for want of a display, with exit code 1 and the message. "-- -h" ends that way, while "-h"
// alone prints the help and exits with 0. The row names become test names, so they must be unique
// and without spaces or dashes.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProgramTest,
    ::testing::Values(
        ProgramRow{"Help", "", "--help", 0, kHelpFirstLine, true, ""},
        ProgramRow{"Version", "", "--version", 0, kVersionLine, false, ""},
        ProgramRow{"ShortHelp", "", "-h", 0, kHelpFirstLine, true, ""},
        ProgramRow{"ShortVersion", "", "-v /tmp", 0, kVersionLine, false, ""},
        ProgramRow{"ShortHelpAfterDoubleDashIsAFolder", "", "-- -h", 1, "", false, kNoDisplaySet},
        // Not Qt's and not ours: a folder of that name, as documented.
        ProgramRow{"OtherDashArgumentIsAFolder", "", "-x", 1, "", false, kNoDisplaySet},
        ProgramRow{"HelpAfterQtsOptionAndBeforeFolders", "", "-style fusion --help /tmp", 0, kHelpFirstLine, true, ""},
        ProgramRow{"FirstOfHelpAndVersionAnswers", "", "--version --help", 0, kVersionLine, false, ""},
        ProgramRow{"HelpBeforeDoubleDash", "", "--help -- /tmp", 0, kHelpFirstLine, true, ""},
        // After "--" they are folders: the program goes on to open its window.
        ProgramRow{"HelpAfterDoubleDashIsAFolder", "", "-- --help", 1, "", false, kNoDisplaySet},
        ProgramRow{"VersionAfterDoubleDashIsAFolder", "", "/tmp -- --version", 1, "", false, kNoDisplaySet},
        ProgramRow{"NoDisplay", "", "", 1, "", false, kNoDisplaySet},
        ProgramRow{"NoDisplayWithFolders", "", "/tmp /var", 1, "", false, kNoDisplaySet},
        ProgramRow{"NoXServerAtDisplay", "DISPLAY=:987", "/tmp", 1, "", false, "no X server answers at DISPLAY=:987"},
        ProgramRow{"NoCompositorForWayland", "QT_QPA_PLATFORM=wayland", "", 1, "", false, "WAYLAND_DISPLAY"}),
    [](const ::testing::TestParamInfo<ProgramRow>& info) { return info.param.name; });

// The spaces in the searched pieces count: "  -- " finds the line of the bare double dash and
// cannot match inside "--help". The output file lies in a folder that goes away with the test.
TEST(ProgramHelp, NamesEveryOptionAndWhoseTheOthersAre) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string out = dir.filePath(QStringLiteral("out")).toStdString();
    const std::string command = std::string(kNoDisplay) + " '" TWINFIND_GUI_PATH "' --help >'" + out + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string help = Slurp(out);
    for (const char* part : {"twinfind [--] [FOLDER...]", "  -h, --help ", "  -v, --version ", "  -- ",
                             "the window system (Qt) takes the options it knows", "Every other argument is a folder"}) {
        EXPECT_NE(help.find(part), std::string::npos) << part;
    }
}

// ---- the display check, in this process ----

struct DisplayRow {
    std::string name;
    std::map<std::string, std::string> env;  // set; the window-system variables not named are unset
    std::vector<std::string> args;           // after the program's name
    bool bOpens;
    std::string messageHas;
};
void PrintTo(const DisplayRow& row, std::ostream* os) { *os << row.name; }

// These rows change the environment of the test process itself, so each test has to put it back
// for the ones that follow.
class DisplayCheckTest : public ::testing::TestWithParam<DisplayRow> {
protected:
    // A row may set just these variables. TearDown restores what SetUp saved, so a variable
    // missing from this list would keep the row's value in later tests.
    static constexpr const char* kVariables[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"};
    void SetUp() override {
        for (const char* name : kVariables) {
            const char* v = std::getenv(name);
            // The value is copied before unsetenv, which may invalidate the pointer from getenv.
            // nullopt stands for a variable that was not set, so that TearDown can tell it from
            // one set to an empty string.
            m_saved[name] = v ? std::optional<std::string>(v) : std::nullopt;
            unsetenv(name);
        }
    }
    void TearDown() override {
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    std::map<std::string, std::optional<std::string>> m_saved;
};

TEST_P(DisplayCheckTest, TellsWhetherQtWillFindADisplay) {
    const DisplayRow& row = GetParam();
    for (const auto& [name, value] : row.env) setenv(name.c_str(), value.c_str(), 1);
    std::vector<std::string> storage{"twinfind"};
    storage.insert(storage.end(), row.args.begin(), row.args.end());
    std::vector<char*> argv;
    // The pointers are taken after storage has its final size; adding a string later could move
    // the others and leave dangling pointers in argv.
    for (std::string& s : storage) argv.push_back(s.data());
    // As in main, argv ends with a null pointer that the count leaves out: for "-platform
    // offscreen /tmp" the count is 4 and argv has 5 entries.
    argv.push_back(nullptr);
    CString message;
    // BOOL is an integer, so it is compared with FALSE first to get a bool that can be matched
    // against the row.
    EXPECT_EQ(AfxCanOpenDisplay(int(storage.size()), argv.data(), message) != FALSE, row.bOpens);
    if (row.bOpens) {
        EXPECT_STREQ(message, "");
    } else {
        EXPECT_NE(std::string(message.GetString()).find(row.messageHas), std::string::npos) << message.GetString();
        EXPECT_EQ(std::string(message.GetString()).find('\n'), std::string::npos) << "one line";
    }
}

// The rows are set up so that the winner shows. With xcb in the variable and no DISPLAY the check
// would fail, so success proves that the -platform option comes first. The display option uses
// :987 against :986 in the variable, and the message must name :987. The rows rely on no X server
// running under that number.
INSTANTIATE_TEST_SUITE_P(
    Rows, DisplayCheckTest,
    ::testing::Values(
        DisplayRow{"OffscreenByVariable", {{"QT_QPA_PLATFORM", "offscreen"}}, {}, true, ""},
        DisplayRow{"MinimalByVariable", {{"QT_QPA_PLATFORM", "minimal"}}, {}, true, ""},
        DisplayRow{"OffscreenWithPlatformOptions", {{"QT_QPA_PLATFORM", "offscreen:size=800x600"}}, {}, true, ""},
        DisplayRow{"OffscreenByOption", {}, {"-platform", "offscreen", "/tmp"}, true, ""},
        DisplayRow{"OptionSpeltWithTwoDashes", {}, {"--platform", "offscreen"}, true, ""},
        DisplayRow{"OptionBeforeVariable", {{"QT_QPA_PLATFORM", "xcb"}}, {"-platform", "offscreen"}, true, ""},
        DisplayRow{
            "FallbackAfterAnUnreachableX", {{"QT_QPA_PLATFORM", "xcb;offscreen"}, {"DISPLAY", ":987"}}, {}, true, ""},
        DisplayRow{"NothingSet", {}, {}, false, "DISPLAY is not set"},
        DisplayRow{
            "PlatformAfterDoubleDashIsAFolder", {}, {"--", "-platform", "offscreen"}, false, "DISPLAY is not set"},
        DisplayRow{"NoXServer", {{"DISPLAY", ":987"}}, {}, false, "DISPLAY=:987"},
        DisplayRow{"DisplayOptionNamesTheServer", {{"DISPLAY", ":986"}}, {"-display", ":987"}, false, "DISPLAY=:987"},
        DisplayRow{"WaylandWithoutCompositor", {{"QT_QPA_PLATFORM", "wayland"}}, {}, false, "WAYLAND_DISPLAY"}),
    [](const ::testing::TestParamInfo<DisplayRow>& info) { return info.param.name; });

}  // namespace
