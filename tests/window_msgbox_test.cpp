// Message boxes: answered through the seam, and, shown for real, with the exclamation
// icon, the application title and no Cancel on a Yes/No box.
#include <QMessageBox>
#include <QPushButton>

#include "tests/window_fixture.h"

using namespace wt;

namespace {

// nAnswer is used twice: the hook returns it, and AfxMessageBox must hand the same number back to
// its caller.
struct SeamRow {
    const char* name;
    UINT nType;
    int nAnswer;
};
// The row's name, not its bytes, in test names and failures.
void PrintTo(const SeamRow& row, std::ostream* os) { *os << row.name; }

class MessageBoxSeam : public ::testing::TestWithParam<SeamRow> {
protected:
    // The hook outlives the test that set it. Its lambda captures locals by reference, so it has
    // to be gone before another test opens a box, also when an assertion ended the test early.
    void TearDown() override { SetMessageBoxHook({}); }
};

TEST_P(MessageBoxSeam, HookAnswersAndSeesTextTypeAndTitle) {
    const SeamRow& row = GetParam();
    std::vector<std::string> seen;
    // Joining text, type and caption with bars lets one string comparison below check the three
    // arguments together.
    SetMessageBoxHook([&](const CString& text, UINT nType, const CString& caption) {
        seen.push_back(std::string(text.GetString()) + "|" + std::to_string(nType) + "|" + caption.GetString());
        return row.nAnswer;
    });
    EXPECT_EQ(AfxMessageBox("Delete 3 files?", row.nType), row.nAnswer);
    // An assertion, not an expectation, because seen[0] would read past an empty vector if the
    // hook had not been called.
    ASSERT_EQ(seen.size(), 1u);
    // The call passes no caption, so the title seen here is the one main() set through
    // AfxSetAppTitle.
    EXPECT_EQ(seen[0], "Delete 3 files?|" + std::to_string(row.nType) + "|window_tests");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a hooked box shows nothing";
}

INSTANTIATE_TEST_SUITE_P(Seam, MessageBoxSeam,
                         ::testing::Values(SeamRow{"ok", MB_OK, IDOK}, SeamRow{"yes", MB_YESNO, IDYES},
                                           SeamRow{"no", MB_YESNO, IDNO}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TitleRow {
    const char* name;
    const char* pszPath;
    const char* pszTitle;
};
void PrintTo(const TitleRow& row, std::ostream* os) { *os << row.name; }

class AppTitle : public ::testing::TestWithParam<TitleRow> {};

// For "/opt/a.b.c" the directory goes first, leaving "a.b.c", and the cut at the last dot gives
// "a.b". A dot that begins the name, as in ".hidden", starts no extension.
TEST_P(AppTitle, FileNameWithoutItsExtension) {
    EXPECT_STREQ(AppTitleFromPath(GetParam().pszPath), GetParam().pszTitle);
}

INSTANTIATE_TEST_SUITE_P(Title, AppTitle,
                         ::testing::Values(TitleRow{"installed", "/usr/bin/twinfind", "twinfind"},
                                           TitleRow{"relative_with_extension", "./build/TWINFIND.EXE", "TWINFIND"},
                                           TitleRow{"last_dot_only", "/opt/a.b.c", "a.b"},
                                           TitleRow{"dot_file_keeps_its_name", "/home/user/.hidden", ".hidden"},
                                           TitleRow{"bare_name", "twinfind", "twinfind"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ShownRow {
    const char* name;
    UINT nType;
    bool bPressEscFirst;
    // Pressed if the box is still open after the Escape step. In ok_box_esc_answers_ok Escape has
    // closed it by then, so the button goes unused.
    QMessageBox::StandardButton click;
    int nExpected;
};
void PrintTo(const ShownRow& row, std::ostream* os) { *os << row.name; }

class ShownMessageBox : public ::testing::TestWithParam<ShownRow> {};

TEST_P(ShownMessageBox, ExclamationIconTitleAndButtons) {
    const ShownRow& row = GetParam();
    SetMessageBoxHook({});
    QString title;
    // The starting values of title, icon and bHasCancel are the opposite of what is expected, so
    // the checks fail if the lambda does not run.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool bStillOpenAfterEsc = false;
    bool bHasCancel = true;
    // Set up before the call below, because AfxMessageBox does not return until the box is
    // answered. The lambda runs while the box is up and has to bring it to an end.
    WhenOpen([&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // This leaves the lambda and not the test; the expectations after AfxMessageBox still run.
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        icon = box->icon();
        bHasCancel = box->button(QMessageBox::Cancel) != nullptr;
        if (row.bPressEscFirst) {
            QTest::keyClick(box, Qt::Key_Escape);
            bStillOpenAfterEsc = box->isVisible();
            box->close();
            // Stays true if the box survived both Escape and close().
            bStillOpenAfterEsc = bStillOpenAfterEsc && box->isVisible();
        }
        // A Yes/No box is still up after the Escape step and needs a real answer here, or
        // AfxMessageBox would go on waiting.
        if (box->isVisible()) box->button(row.click)->click();
    });
    EXPECT_EQ(AfxMessageBox("Text", row.nType), row.nExpected);
    EXPECT_EQ(title, QStringLiteral("window_tests"));
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_FALSE(bHasCancel);
    if (row.bPressEscFirst) {
        // The low four bits of the type choose the buttons, so the mask keeps icon or
        // default-button flags out of the comparison.
        EXPECT_EQ(bStillOpenAfterEsc, (row.nType & 0xF) == MB_YESNO);
    }
}

INSTANTIATE_TEST_SUITE_P(Shown, ShownMessageBox,
                         ::testing::Values(ShownRow{"ok_box", MB_OK, false, QMessageBox::Ok, IDOK},
                                           ShownRow{"ok_box_esc_answers_ok", MB_OK, true, QMessageBox::Ok, IDOK},
                                           ShownRow{"yes_no_yes", MB_YESNO, false, QMessageBox::Yes, IDYES},
                                           ShownRow{"yes_no_esc_and_close_do_nothing", MB_YESNO, true, QMessageBox::No,
                                                    IDNO}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
