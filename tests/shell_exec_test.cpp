// ShellExecute through the recording seam: what would be opened, and what is refused
// before it could reach anything. WinHelp has no engine.
#include "platform/shell/shellapi.h"
#include "tests/shell_fixture.h"

namespace {

using shelltest::Str;

// One launch request as the hook received it, held as byte strings so that names which are not
// UTF-8 compare exactly.
struct Call {
    std::string verb;
    std::string file;
    int nShow;
};

// Puts a recording hook in the launcher's place, so the tests can tell a request that got through
// from one refused earlier. m_calls keeps the requests in order, and m_answer is what the launcher
// appears to return.
class ShellExecuteTest : public ShellTempDirTest {
protected:
    void SetUp() override {
        ShellTempDirTest::SetUp();
        // The lambda captures this, so the hook must not outlive the fixture; TearDown removes it.
        SetShellExecuteHook([this](const CString& verb, const CString& file, int nShow) {
            m_calls.push_back({Str(verb), Str(file), nShow});
            return m_answer;
        });
    }
    void TearDown() override {
        // Cleared before the folder is removed, so no later ShellExecute can write into a
        // destroyed fixture.
        SetShellExecuteHook({});
        ShellTempDirTest::TearDown();
    }

    std::vector<Call> m_calls;
    // Results above 32 mean success by ShellExecute's convention. An unusual value such as 42 also
    // shows that the launcher's own answer is returned. A test changes it before the call to play
    // a failure.
    INT_PTR m_answer = 42;
};

// ---- Recorded ---------------------------------------------------------------------------

struct OpenRow {
    std::string name;
    // May be null, which is expected to reach the hook as an empty string.
    const char* verb;
    std::string file;       // "@" stands for the fixture's folder
    const char* directory;  // likewise
    int nShow;
    std::string expectFile;
};
void PrintTo(const OpenRow& row, std::ostream* os) { *os << row.name; }

class ShellOpenTest : public ShellExecuteTest, public ::testing::WithParamInterface<OpenRow> {
protected:
    // Only an '@' in first place is replaced: with m_dir "/r/t.1", "@/doc 1.txt" becomes
    // "/r/t.1/doc 1.txt" and "@" becomes the folder itself. Web addresses pass through unchanged.
    std::string Expand(const std::string& s) const { return s.rfind('@', 0) == 0 ? m_dir + s.substr(1) : s; }
};

TEST_P(ShellOpenTest, RecordedInsteadOfLaunched) {
    const OpenRow& row = GetParam();
    // Both files are made for every row, because a path that does not exist is refused with
    // SE_ERR_FNF before the hook is called.
    shelltest::WriteFile(Path("doc 1.txt"), "x");
    shelltest::WriteFile(Path("caf\xe9.txt"), "x");
    const std::string file = Expand(row.file);
    // Named strings keep the c_str() pointers valid during the call. A null directory in the row
    // is still passed as null, not as "".
    const std::string dir = row.directory ? Expand(row.directory) : std::string();

    HINSTANCE h =
        ShellExecute(nullptr, row.verb, file.c_str(), nullptr, row.directory ? dir.c_str() : nullptr, row.nShow);
    EXPECT_TRUE(ShellExecuteSucceeded(h));
    EXPECT_EQ(reinterpret_cast<INT_PTR>(h), 42);
    ASSERT_EQ(m_calls.size(), 1u);
    // The verb is recorded as given: "OPEN" is accepted but not turned into lower case.
    EXPECT_EQ(m_calls[0].verb, row.verb ? row.verb : "");
    EXPECT_EQ(m_calls[0].file, Expand(row.expectFile));
    EXPECT_EQ(m_calls[0].nShow, row.nShow);
}

// RelativeToDirectory shows that the launcher gets the joined path, not the bare "doc 1.txt". Web
// addresses arrive byte for byte, with query, fragment and capitals kept.
INSTANTIATE_TEST_SUITE_P(
    Targets, ShellOpenTest,
    ::testing::Values(
        OpenRow{"ListedFile", "open", "@/doc 1.txt", nullptr, SW_SHOWNORMAL, "@/doc 1.txt"},
        OpenRow{"NonUtf8Name", "open", "@/caf\xe9.txt", nullptr, SW_SHOWNORMAL, "@/caf\xe9.txt"},
        OpenRow{"Folder", "open", "@", nullptr, SW_SHOWNORMAL, "@"},
        OpenRow{"RelativeToDirectory", "open", "doc 1.txt", "@", SW_SHOW, "@/doc 1.txt"},
        OpenRow{"NoVerb", nullptr, "@/doc 1.txt", nullptr, SW_SHOW, "@/doc 1.txt"},
        OpenRow{"VerbInCapitals", "OPEN", "@/doc 1.txt", nullptr, SW_SHOW, "@/doc 1.txt"},
        OpenRow{"WebSite", "open", "https://www.example.com/", nullptr, SW_SHOW, "https://www.example.com/"},
        OpenRow{"PlainHttp", "open", "http://example.com/a?b=c#d", nullptr, SW_SHOW, "http://example.com/a?b=c#d"},
        OpenRow{"SchemeInCapitals", "open", "HTTPS://example.com", nullptr, SW_SHOW, "HTTPS://example.com"}),
    shelltest::RowName());

TEST_F(ShellExecuteTest, FailureFromTheLauncherIsPassedOn) {
    // Refusals use this same code, so the count of one call at the end is what proves that the
    // failure came from the launcher.
    m_answer = SE_ERR_NOASSOC;
    shelltest::WriteFile(Path("x.unknown"), "x");
    HINSTANCE h = ShellExecute(nullptr, "open", Path("x.unknown").c_str(), nullptr, nullptr, SW_SHOW);
    EXPECT_FALSE(ShellExecuteSucceeded(h));
    EXPECT_EQ(reinterpret_cast<INT_PTR>(h), SE_ERR_NOASSOC);
    EXPECT_EQ(m_calls.size(), 1u);
}

// ---- Refused ----------------------------------------------------------------------------

struct RefusedRow {
    std::string name;
    const char* verb;
    const char* file;
    INT_PTR expect;
};
void PrintTo(const RefusedRow& row, std::ostream* os) { *os << row.name; }

class ShellRefusedTest : public ShellExecuteTest, public ::testing::WithParamInterface<RefusedRow> {};

TEST_P(ShellRefusedTest, NeverReachesTheLauncher) {
    const RefusedRow& row = GetParam();
    // Parameters are passed on every row; the hook has no argument that could show them.
    HINSTANCE h = ShellExecute(nullptr, row.verb, row.file, "--evil", nullptr, SW_SHOW);
    EXPECT_FALSE(ShellExecuteSucceeded(h));
    EXPECT_EQ(reinterpret_cast<INT_PTR>(h), row.expect);
    // The code alone could also be a launcher's answer; the empty list shows that the request was
    // stopped before it.
    EXPECT_TRUE(m_calls.empty());
}

// SE_ERR_NOASSOC answers a scheme, address form or verb that is not accepted, and SE_ERR_FNF a
// target that is empty, null or not there. "; rm -rf ~" is merely the name of a missing file.
// "/etc/passwd/x" gives SE_ERR_PNF because a file stands where a folder is needed.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ShellRefusedTest,
    ::testing::Values(RefusedRow{"JavascriptScheme", "open", "javascript:alert(1)", SE_ERR_NOASSOC},
                      RefusedRow{"FileScheme", "open", "file:///etc/passwd", SE_ERR_NOASSOC},
                      RefusedRow{"FtpScheme", "open", "ftp://example.com/", SE_ERR_NOASSOC},
                      RefusedRow{"MailtoScheme", "open", "mailto:a@example.com", SE_ERR_NOASSOC},
                      RefusedRow{"SmbScheme", "open", "smb://host/share", SE_ERR_NOASSOC},
                      RefusedRow{"HttpWithoutHost", "open", "http:relative", SE_ERR_NOASSOC},
                      RefusedRow{"HttpWithSpace", "open", "http://example.com/a b", SE_ERR_NOASSOC},
                      RefusedRow{"HttpWithNewline", "open", "http://example.com/\n--x", SE_ERR_NOASSOC},
                      RefusedRow{"OtherVerb", "print", "https://example.com/", SE_ERR_NOASSOC},
                      RefusedRow{"ShellCommand", "open", "; rm -rf ~", SE_ERR_FNF},
                      RefusedRow{"MissingFile", "open", "/no/such/file", SE_ERR_FNF},
                      RefusedRow{"ThroughAFile", "open", "/etc/passwd/x", SE_ERR_PNF},
                      RefusedRow{"EmptyTarget", "open", "", SE_ERR_FNF},
                      RefusedRow{"NullTarget", "open", nullptr, SE_ERR_FNF}),
    shelltest::RowName());

// HELP_QUIT has nothing to close, so it succeeds with or without a help file name.
TEST(WinHelpTest, QuitSucceedsAndDoesNothing) {
    EXPECT_EQ(WinHelp(nullptr, "twinfind.hlp", HELP_QUIT, 0), TRUE);
    EXPECT_EQ(WinHelp(nullptr, nullptr, HELP_QUIT, 0), TRUE);
}

}  // namespace
