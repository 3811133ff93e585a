// Dialogs from templates: where the controls stand, the modal loop, its keys, the help
// button and key, and where an owned dialog opens.
#include <QFontInfo>
#include <QFontMetrics>
#include <QtMath>
#include <QGuiApplication>
#include <QScreen>

#include <QWindow>

#include "platform/window/qt/qtconv.h"
#include "tests/window_fixture.h"

using namespace wt;

namespace {

// Ends a modal dialog that a failing test left open, so the suite goes on.
class CWatchdog {
public:
    // The timer keeps the raw dialog pointer, so the guard must die before the dialog does. Tests
    // declare it after the dialog, and C++ destroys locals in reverse order.
    explicit CWatchdog(CDialog* pDlg) {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [pDlg] {
            // The timer is armed before DoModal starts, so it can fire when no modal loop runs,
            // and then it must leave the dialog alone. No test here expects -99, so a test that
            // compares DoModal's result fails instead of hanging.
            if (pDlg->IsModalRunning()) pDlg->EndDialog(-99);
        });
        m_timer.start(10000);
    }

private:
    // Held as a member so that leaving the test stops the timer and drops its connection.
    QTimer m_timer;
};

// Gives nullptr for an id the dialog has no control for. A test that must tell a missing control
// from a wrong one has to check that first.
QWidget* Widget(CWnd* pDlg, int nID) {
    CWnd* p = pDlg->GetDlgItem(nID);
    return p ? p->GetWidget() : nullptr;
}

// The application object outlives every test, so its main window pointer is shared state. The
// fixture clears it on both sides of a test and keeps one test's main window from owning dialogs
// or taking help in the next.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This runs before each test in the same process, so registering the same templates again
        // has to be harmless.
        RegisterTestTemplates();
        AfxGetApp()->m_pMainWnd = nullptr;
    }
    void TearDown() override {
        // The main window is usually a local of the test body and is gone by now. This also runs
        // after a failed ASSERT has left the body early, past its DestroyWindow calls.
        AfxGetApp()->m_pMainWnd = nullptr;
        SetMessageBoxHook({});
    }
};

// ---- controls stand where the dialog units put them ----

struct PlacementRow {
    // Becomes the last part of the test's name, so it must be unique in its suite and hold only
    // letters, digits and underscores. The same goes for the other row types.
    const char* name;
    int nID;
    int x, y, cx, cy;  // dialog units, as in the template
    // An icon is looked for by its position, not its id, and its cx and cy are not checked.
    bool bIcon;
};
// GoogleTest finds this by argument type, so it has to stay in the row's namespace. Without it a
// failure would print the row's raw bytes.
void PrintTo(const PlacementRow& row, std::ostream* os) { *os << row.name; }

// DialogTest already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class TemplatePlacement : public DialogTest, public ::testing::WithParamInterface<PlacementRow> {};

// Works out the base units from Qt's own metrics first and compares them with GetDialogBaseUnits,
// so that a wrong unit can be told from a wrong conversion of a control's rectangle.
TEST_P(TemplatePlacement, ControlStandsAtItsDialogUnits) {
    const PlacementRow& row = GetParam();
    const QFont font(QString::fromLatin1(kKnownFont), 8);
    // QFontInfo reports the face really matched. With a substitute face the metrics below would
    // belong to another font, so the test stops here.
    ASSERT_EQ(QFontInfo(font).family(), QString::fromLatin1(kKnownFont)) << "test font missing";
    const QFontMetrics fm(font);
    // The average width of the 52 letters, rounded to nearest: dividing by 26 gives twice the
    // average, and adding 1 before halving rounds it. An advance of 338 gives 13, then 14 / 2 = 7,
    // for an average of 6.5.
    const int cx =
        (fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2;
    // Taken from the fractional metrics and rounded up, so a height of 14.2 counts as 15.
    const int cy = qCeil(QFontMetricsF(font).height());

    const DialogTemplate* t = FindDialogTemplate(IDD_SAMPLE);
    ASSERT_NE(t, nullptr);
    const SIZE base = GetDialogBaseUnits(*t);
    EXPECT_EQ(base.cx, cx);
    EXPECT_EQ(base.cy, cy);

    CRecordingDialog dlg(IDD_SAMPLE);
    ASSERT_TRUE(dlg.Create(IDD_SAMPLE));
    RECT client;
    dlg.GetClientRect(&client);
    // The sample template is 200 by 150 dialog units; a horizontal unit is a quarter of the base
    // width and a vertical one an eighth of the base height. A base of 6 by 15 gives 300 by 281,
    // the fraction being cut off.
    EXPECT_EQ(client.right, 200 * cx / 4);
    EXPECT_EQ(client.bottom, 150 * cy / 8);

    QWidget* w = nullptr;
    if (row.bIcon) {
        // The icon's id is -1 and cannot name it, so it is the direct child standing at the
        // expected point. If it stands elsewhere, w stays null and the ASSERT below reports it.
        for (QWidget* c : dlg.GetWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (c->pos() == QPoint(row.x * cx / 4, row.y * cy / 8)) w = c;
        }
    } else {
        w = Widget(&dlg, row.nID);
    }
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->x(), row.x * cx / 4);
    EXPECT_EQ(w->y(), row.y * cy / 8);
    if (row.bIcon) {
        // An icon keeps its 32 by 32 pixels whatever its template size of 20 by 20 units would
        // come to.
        EXPECT_EQ(w->size(), QSize(32, 32));
    } else {
        // A size is the distance between two converted edges, not the converted size, so
        // neighbouring controls still meet after rounding. With a base height of 15 the list, at y
        // 20 and 90 high, gets 206 - 37 = 169 pixels, while 90 * 15 / 8 alone would give 168.
        EXPECT_EQ(w->width(), (row.x + row.cx) * cx / 4 - row.x * cx / 4);
        EXPECT_EQ(w->height(), (row.y + row.cy) * cy / 8 - row.y * cy / 8);
    }
    dlg.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Sample, TemplatePlacement,
                         ::testing::Values(PlacementRow{"label", IDC_LABEL, 7, 7, 80, 8, false},
                                           PlacementRow{"help_button", int(ID_HELP), 140, 7, 50, 14, false},
                                           PlacementRow{"list", IDC_LIST, 7, 20, 120, 90, false},
                                           PlacementRow{"check_box", IDC_CHECK, 140, 30, 50, 10, false},
                                           PlacementRow{"centred_static", IDC_NOTE, 7, 114, 120, 16, false},
                                           PlacementRow{"icon", -1, 150, 50, 20, 20, true},
                                           PlacementRow{"default_button", IDOK, 80, 130, 50, 14, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Only the base units are compared and no window is made: positions and sizes are computed from
// them, so equal units mean an equal layout.
TEST_F(DialogTest, MissingFaceFallsBackToSansSerifAtTheSameSize) {
    const DialogTemplate* t = FindDialogTemplate(IDD_FALLBACK);
    ASSERT_NE(t, nullptr);
    QFont sans(QStringLiteral("sans-serif"), 8);
    // The hint steers font matching to a sans serif face where the family name alone finds none.
    sans.setStyleHint(QFont::SansSerif);
    const QFontMetrics fm(sans);
    const SIZE base = GetDialogBaseUnits(*t);
    EXPECT_EQ(base.cy, qCeil(QFontMetricsF(sans).height()));
    EXPECT_EQ(
        base.cx,
        (fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2);
}

TEST_F(DialogTest, ControlsKeepTemplateTextsStylesAndTabOrder) {
    CRecordingDialog dlg(IDD_SAMPLE);
    ASSERT_TRUE(dlg.Create(IDD_SAMPLE));
    CString text;
    dlg.GetDlgItem(IDC_NOTE)->GetWindowText(text);
    EXPECT_STREQ(text, "Centred\nsecond line");
    dlg.GetWindowText(text);
    EXPECT_STREQ(text, "Sample");
    EXPECT_EQ(dlg.GetDlgItem(IDC_LIST)->GetStyle() & LVS_EDITLABELS, LVS_EDITLABELS);
    EXPECT_EQ(dlg.GetDlgItem(IDC_CHECK)->GetDlgCtrlID(), IDC_CHECK);
    // Template order is tab order: list, check box, Go, OK, Cancel (the help button is hidden).
    QWidget* w = Widget(&dlg, IDC_LIST);
    std::vector<QWidget*> chain;
    for (int i = 0; i < 5; ++i) {
        // The step comes before the filter; otherwise the loop would stay on the widget it started
        // from. The chain also holds widgets that Tab does not stop at, and those are passed over
        // by their focus policy.
        w = w->nextInFocusChain();
        while (w && (w->focusPolicy() & Qt::TabFocus) == 0) w = w->nextInFocusChain();
        chain.push_back(w);
    }
    EXPECT_EQ(chain[0], Widget(&dlg, IDC_CHECK));
    EXPECT_EQ(chain[1], Widget(&dlg, IDC_GO));
    EXPECT_EQ(chain[2], Widget(&dlg, IDOK));
    EXPECT_EQ(chain[3], Widget(&dlg, IDCANCEL));
    dlg.DestroyWindow();
}

// ---- the modal loop ----

TEST_F(DialogTest, EndDialogFromAHandlerEndsTheLoopWithItsValue) {
    CRecordingDialog dlg(IDD_SAMPLE);
    dlg.m_bEndOnGo = true;
    CWatchdog guard(&dlg);
    // DoModal returns only after the dialog has ended, so whatever is to happen inside it has to
    // be queued before the call. The other modal tests follow the same order.
    WhenOpen([&dlg] { static_cast<QAbstractButton*>(Widget(&dlg, IDC_GO))->click(); });
    EXPECT_EQ(dlg.DoModal(), 42);
    // The whole log is compared, so a stray OK or Cancel command after Go would fail the test too.
    EXPECT_EQ(dlg.m_log, (std::vector<std::string>{"init", "go"}));
    // The window is gone once DoModal returns, though the C++ object lives on. Later tests
    // therefore read widgets and geometry inside the callback.
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
}

TEST_F(DialogTest, EndDialogInsideOnInitDialogNeverShowsTheDialog) {
    CRecordingDialog dlg(IDD_PLAIN);
    // Starts as true, so the test also fails if the init hook never runs.
    bool bShown = true;
    dlg.m_onInit = [&bShown](CRecordingDialog* p) {
        p->EndDialog(7);
        bShown = p->IsWindowVisible();
    };
    EXPECT_EQ(dlg.DoModal(), 7);
    EXPECT_FALSE(bShown);
}

// No template is registered under 4242. The empty log shows that the failure comes before
// OnInitDialog.
TEST_F(DialogTest, MissingTemplateFailsWithMinusOne) {
    CRecordingDialog dlg(4242);
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_TRUE(dlg.m_log.empty());
}

struct KeyRow {
    const char* name;
    UINT nTemplate;
    int nFocusID;  // control that has the focus when the key comes
    int nKey;
    Qt::KeyboardModifiers mods;
    INT_PTR nExpected;
    const char* pszLogged;  // what the dialog logged last
};
void PrintTo(const KeyRow& row, std::ostream* os) { *os << row.name; }

class DialogKeys : public DialogTest, public ::testing::WithParamInterface<KeyRow> {};

TEST_P(DialogKeys, KeyEndsTheDialogThroughTheRightCommand) {
    const KeyRow& row = GetParam();
    CRecordingDialog dlg(row.nTemplate);
    dlg.m_bEndOnGo = true;
    CWatchdog guard(&dlg);
    WhenOpen([&dlg, &row] {
        // Mnemonics work in the active window.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dlg.GetWidget()));
        QWidget* target = Widget(&dlg, row.nFocusID);
        // A failed ASSERT leaves only this lambda. The dialog then stays open until the watchdog
        // ends it with -99, which the check on DoModal reports.
        ASSERT_NE(target, nullptr);
        // The focused control decides what Enter does: a push button is clicked, while from a
        // check box or list the default button's command is sent.
        target->setFocus();
        QTest::keyClick(target, Qt::Key(row.nKey), row.mods);
    });
    EXPECT_EQ(dlg.DoModal(), row.nExpected);
    // Calling back() on an empty vector is undefined, so the test has to stop here if nothing was
    // logged.
    ASSERT_FALSE(dlg.m_log.empty());
    EXPECT_EQ(dlg.m_log.back(), row.pszLogged);
}

// Rows that reach Go expect 42, the value its handler ends with; the others expect the id of the
// command. The last row keeps the focus on the list, so Alt+G must find the button by its
// mnemonic.
INSTANTIATE_TEST_SUITE_P(
    Keys, DialogKeys,
    ::testing::Values(
        KeyRow{"enter_clicks_focused_push_button", IDD_SAMPLE, IDC_GO, Qt::Key_Return, Qt::NoModifier, 42, "go"},
        KeyRow{"keypad_enter_clicks_focused_push_button", IDD_SAMPLE, IDC_GO, Qt::Key_Enter, Qt::KeypadModifier, 42,
               "go"},
        KeyRow{"enter_on_check_box_is_ok", IDD_SAMPLE, IDC_CHECK, Qt::Key_Return, Qt::NoModifier, IDOK, "ok"},
        KeyRow{"enter_on_list_is_ok", IDD_SAMPLE, IDC_LIST, Qt::Key_Return, Qt::NoModifier, IDOK, "ok"},
        KeyRow{"esc_on_button_is_cancel", IDD_SAMPLE, IDC_GO, Qt::Key_Escape, Qt::NoModifier, IDCANCEL, "cancel"},
        KeyRow{"esc_on_list_is_cancel", IDD_SAMPLE, IDC_LIST, Qt::Key_Escape, Qt::NoModifier, IDCANCEL, "cancel"},
        KeyRow{"mnemonic_clicks_its_button", IDD_SAMPLE, IDC_LIST, Qt::Key_G, Qt::AltModifier, 42, "go"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogTest, EnterOnCheckBoxSendsTheDefaultButtonsCommand) {
    // The default push button of this template is not IDOK: its own command arrives.
    CRecordingDialog dlg(IDD_DEFBUTTON);
    CWatchdog guard(&dlg);
    WhenOpen([&dlg] {
        QWidget* check = Widget(&dlg, IDC_CHECK);
        check->setFocus();
        QTest::keyClick(check, Qt::Key_Return);
        // Nothing handles the default button's command, so the key does not end this dialog and
        // the test has to do it. The 5 differs from IDOK, so an OK from the key would show.
        dlg.EndDialog(5);
    });
    EXPECT_EQ(dlg.DoModal(), 5);
    // No IDOK: the command went to IDC_OTHER, which this dialog does not handle.
    EXPECT_EQ(dlg.m_log, (std::vector<std::string>{"init"}));
}

TEST_F(DialogTest, CloseBoxArrivesAsSysCommandCloseAndEndsAsCancel) {
    CRecordingDialog dlg(IDD_SAMPLE);
    CWatchdog guard(&dlg);
    WhenOpen([&dlg] { dlg.GetWidget()->close(); });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // Guards the index below: size() is unsigned, so subtracting 2 from a shorter log would wrap
    // round.
    ASSERT_GE(dlg.m_log.size(), 2u);
    EXPECT_EQ(dlg.m_log[dlg.m_log.size() - 2], "syscommand " + std::to_string(SC_CLOSE));
    EXPECT_EQ(dlg.m_log.back(), "cancel");
}

struct FocusRow {
    const char* name;
    bool bHelping;
    int nExpectedFocus;
};
void PrintTo(const FocusRow& row, std::ostream* os) { *os << row.name; }

class FirstTabStop : public DialogTest, public ::testing::WithParamInterface<FocusRow> {};

// Which control comes first depends on the help button, which precedes the list in tab order but
// counts only while it is shown.
TEST_P(FirstTabStop, FirstVisibleTabStopHasTheFocus) {
    const FocusRow& row = GetParam();
    CRecordingDialog plain(IDD_SAMPLE);
    CHelpingDialog helping(IDD_SAMPLE);
    // Both objects exist, but only the chosen one is opened; the other never gets a window.
    CRecordingDialog& dlg = row.bHelping ? helping : plain;
    CWatchdog guard(&dlg);
    QWidget* focused = nullptr;
    QWidget* expected = nullptr;
    WhenOpen([&] {
        // Qt reports no focus widget while none of the application's windows is active, so the
        // focus is read only after activation.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dlg.GetWidget()));
        focused = QApplication::focusWidget();
        expected = Widget(&dlg, row.nExpectedFocus);
        dlg.EndDialog(IDOK);
    });
    dlg.DoModal();
    // Two null pointers would compare equal and pass, so the expected control must be known to
    // exist. Its window is gone by now; the pointers are only compared, never followed.
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(focused, expected);
}

INSTANTIATE_TEST_SUITE_P(Focus, FirstTabStop,
                         ::testing::Values(FocusRow{"help_button_when_shown", true, int(ID_HELP)},
                                           FocusRow{"list_when_help_is_hidden", false, IDC_LIST}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the help button and the help key ----

struct HelpRow {
    const char* name;
    bool bDialogHandles;
    bool bMainHandles;
    bool bVisible;
};
void PrintTo(const HelpRow& row, std::ostream* os) { *os << row.name; }

class HelpButton : public DialogTest, public ::testing::WithParamInterface<HelpRow> {};

TEST_P(HelpButton, ShownOnlyWhileSomeWindowHandlesHelp) {
    const HelpRow& row = GetParam();
    CHelpingDialog helpingMain(IDD_PLAIN);
    CRecordingDialog plainMain(IDD_PLAIN);
    CRecordingDialog& main = row.bMainHandles ? static_cast<CRecordingDialog&>(helpingMain) : plainMain;
    ASSERT_TRUE(main.Create(IDD_PLAIN));
    // Set before the dialog is created, so that the main window's help handler can count when the
    // dialog decides whether to show its button.
    AfxGetApp()->m_pMainWnd = &main;

    CHelpingDialog helping(IDD_SAMPLE);
    CRecordingDialog plain(IDD_SAMPLE);
    CRecordingDialog& dlg = row.bDialogHandles ? static_cast<CRecordingDialog&>(helping) : plain;
    ASSERT_TRUE(dlg.Create(IDD_SAMPLE));
    // isHidden tells whether the button itself was hidden. isVisible would also be false merely
    // because the dialog around it is not on screen.
    EXPECT_EQ(!Widget(&dlg, int(ID_HELP))->isHidden(), row.bVisible);
    dlg.DestroyWindow();
    main.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Help, HelpButton,
                         ::testing::Values(HelpRow{"dialog_handles", true, false, true},
                                           HelpRow{"main_window_handles", false, true, true},
                                           HelpRow{"nobody_handles", false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct F1Row {
    const char* name;
    Qt::KeyboardModifiers mods;
    int nFocusID;
    int nExpectedHelp;
};
void PrintTo(const F1Row& row, std::ostream* os) { *os << row.name; }

class HelpKey : public DialogTest, public ::testing::WithParamInterface<F1Row> {};

// The help command goes past the open modal dialog to the main window, and only for F1 without a
// modifier: one command for a plain key, none with Shift, Ctrl or Alt.
TEST_P(HelpKey, PlainF1InAnyWindowReachesTheMainWindow) {
    const F1Row& row = GetParam();
    CHelpingDialog main(IDD_PLAIN);
    ASSERT_TRUE(main.Create(IDD_PLAIN));
    main.ShowWindow(SW_SHOW);
    AfxGetApp()->m_pMainWnd = &main;

    CRecordingDialog dlg(IDD_SAMPLE);
    CWatchdog guard(&dlg);
    WhenOpen([&] {
        QWidget* target = Widget(&dlg, row.nFocusID);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_F1, row.mods);
        // F1 does not end the dialog in any row, so the test does.
        dlg.EndDialog(IDOK);
    });
    dlg.DoModal();
    EXPECT_EQ(main.m_nHelp, row.nExpectedHelp);
    EXPECT_EQ(std::count(dlg.m_log.begin(), dlg.m_log.end(), "help"), 0) << "the dialog itself got help";
    main.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(F1, HelpKey,
                         ::testing::Values(F1Row{"plain_on_button", Qt::NoModifier, IDC_GO, 1},
                                           F1Row{"plain_on_list", Qt::NoModifier, IDC_LIST, 1},
                                           F1Row{"shift", Qt::ShiftModifier, IDC_GO, 0},
                                           F1Row{"ctrl", Qt::ControlModifier, IDC_GO, 0},
                                           F1Row{"alt", Qt::AltModifier, IDC_GO, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- window geometry: outer sizes and the minimum track size ----

// Refuses sizes below 300 x 250 (window size), as the main window refuses 400 x 400.
class CMinSizeDialog : public CRecordingDialog {
public:
    using CRecordingDialog::CRecordingDialog;
    // Counts the requests, so the test can tell that the limits were asked for at all.
    int m_nAsked = 0;

protected:
    // Both limits are outer sizes, frame included. The other fields keep what the caller put
    // there.
    void OnGetMinMaxInfo(MINMAXINFO* pMMI) {
        ++m_nAsked;
        pMMI->ptMinTrackSize.x = 300;
        pMMI->ptMinTrackSize.y = 250;
    }
    DECLARE_MESSAGE_MAP()
};

// The second name chains the maps: a message not listed here goes on to CRecordingDialog's
// handlers.
BEGIN_MESSAGE_MAP(CMinSizeDialog, CRecordingDialog)
    MapMessage<WM_GETMINMAXINFO>(&CMinSizeDialog::OnGetMinMaxInfo),
END_MESSAGE_MAP()

struct OuterRow {
    const char* name;
    UINT nTemplate;
    bool bShowFirst;  // shown before the move, so the frame is known
};
void PrintTo(const OuterRow& row, std::ostream* os) { *os << row.name; }

class OuterGeometry : public DialogTest, public ::testing::WithParamInterface<OuterRow> {};

TEST_P(OuterGeometry, MoveWindowSetsTheFramesRectangle) {
    const OuterRow& row = GetParam();
    CRecordingDialog dlg(row.nTemplate);
    ASSERT_TRUE(dlg.Create(row.nTemplate));
    if (row.bShowFirst) dlg.ShowWindow(SW_SHOW);
    dlg.MoveWindow(50, 60, 380, 300);
    // In the hidden rows the move came before the frame was known. Showing the dialog must still
    // give the outer rectangle asked for, not one grown by the frame.
    if (!row.bShowFirst) dlg.ShowWindow(SW_SHOW);
    RECT outer, client;
    dlg.GetWindowRect(&outer);
    dlg.GetClientRect(&client);
    // The native window handle carries the frame's margins, so this is read after the dialog has
    // been shown in either order.
    const QMargins m = dlg.GetWidget()->windowHandle()->frameMargins();
    // MoveWindow takes a width and a height, a RECT takes edges: 50 + 380 = 430 and 60 + 300 =
    // 360. The trip through QRect also checks that the two conversions undo each other.
    EXPECT_EQ(qtconv::fromQRect(qtconv::toQRect(outer)), CRect(50, 60, 430, 360));
    EXPECT_EQ(client.right, 380 - m.left() - m.right());
    EXPECT_EQ(client.bottom, 300 - m.top() - m.bottom());
    ASSERT_FALSE(dlg.m_sizes.empty());
    // The leading 0 is the WM_SIZE type for a normal, restored window; the client width and height
    // follow.
    EXPECT_EQ(dlg.m_sizes.back(), "0 " + std::to_string(client.right) + "x" + std::to_string(client.bottom))
        << "the last WM_SIZE carries the client size";
    dlg.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Geometry, OuterGeometry,
                         ::testing::Values(OuterRow{"fixed_frame_hidden", IDD_SAMPLE, false},
                                           OuterRow{"fixed_frame_shown", IDD_SAMPLE, true},
                                           OuterRow{"sizing_frame_hidden", IDD_SIZABLE, false},
                                           OuterRow{"sizing_frame_shown", IDD_SIZABLE, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogTest, MinimumTrackSizeIsAWindowSize) {
    CMinSizeDialog dlg(IDD_SIZABLE);
    ASSERT_TRUE(dlg.Create(IDD_SIZABLE));
    dlg.ShowWindow(SW_SHOW);
    EXPECT_GT(dlg.m_nAsked, 0);
    // Both sides are below the minimum, so 100 by 100 must come out as 300 by 250.
    dlg.MoveWindow(10, 10, 100, 100);
    RECT outer;
    dlg.GetWindowRect(&outer);
    EXPECT_EQ(outer.right - outer.left, 300);
    EXPECT_EQ(outer.bottom - outer.top, 250);
    const QMargins m = dlg.GetWidget()->windowHandle()->frameMargins();
    // Qt's minimum size leaves out the frame while the track size includes it, so the margins are
    // taken off.
    EXPECT_EQ(dlg.GetWidget()->minimumSize(), QSize(300 - m.left() - m.right(), 250 - m.top() - m.bottom()));
    // A size above the minimum must pass unchanged, which shows that the limit is a floor and not
    // a fixed size.
    dlg.MoveWindow(10, 10, 500, 400);
    dlg.GetWindowRect(&outer);
    EXPECT_EQ(outer.right - outer.left, 500);
    dlg.DestroyWindow();
}

TEST_F(DialogTest, MinimisingSendsSizeZeroAndRestoringTheSizeAgain) {
    CRecordingDialog dlg(IDD_SIZABLE);
    ASSERT_TRUE(dlg.Create(IDD_SIZABLE));
    dlg.ShowWindow(SW_SHOW);
    dlg.MoveWindow(10, 10, 420, 410);
    RECT client;
    dlg.GetClientRect(&client);
    // Drops the sizes logged by showing and moving, so that the exact comparison below sees only
    // minimise and restore.
    dlg.m_sizes.clear();
    dlg.ShowWindow(SW_MINIMIZE);
    EXPECT_TRUE(dlg.IsIconic());
    dlg.ShowWindow(SW_RESTORE);
    EXPECT_FALSE(dlg.IsIconic());
    const std::string restored = "0 " + std::to_string(client.right) + "x" + std::to_string(client.bottom);
    // Type 1 is a minimised window and carries no size. Each change sends exactly one message, and
    // restoring brings back the client size read before.
    EXPECT_EQ(dlg.m_sizes, (std::vector<std::string>{"1 0x0", restored}));
    dlg.DestroyWindow();
}

// ---- where a dialog opens ----

QPoint Centre(const QRect& r) { return QPoint(r.x() + r.width() / 2, r.y() + r.height() / 2); }

struct PlaceRow {
    const char* name;
    UINT nTemplate;
    bool bOwnerVisible;
    const char* pszExpected;  // "owner" or "work_area"
};
void PrintTo(const PlaceRow& row, std::ostream* os) { *os << row.name; }

class DialogPlacement : public DialogTest, public ::testing::WithParamInterface<PlaceRow> {};

TEST_P(DialogPlacement, OpensCentredAsItsTemplateAndOwnerSay) {
    const PlaceRow& row = GetParam();
    CRecordingDialog main(IDD_SAMPLE);
    ASSERT_TRUE(main.Create(IDD_SAMPLE));
    // This puts the owner's centre at (270, 205). It has to differ from the centre of the work
    // area, or the rows could not tell the two placements apart.
    main.MoveWindow(60, 40, 420, 330);
    if (row.bOwnerVisible) main.ShowWindow(SW_SHOW);
    AfxGetApp()->m_pMainWnd = &main;

    CRecordingDialog dlg(row.nTemplate);
    CWatchdog guard(&dlg);
    QRect got;
    QWidget* owner = nullptr;
    WhenOpen([&] {
        got = dlg.GetWidget()->frameGeometry();
        owner = dlg.GetWidget()->parentWidget();
        dlg.EndDialog(IDOK);
    });
    dlg.DoModal();
    EXPECT_EQ(owner, main.GetWidget()) << "a dialog without a parent is owned by the main window";
    // A hidden main window still owns the dialog but gives it no place to centre on. In the last
    // row the template's own centring wins over a visible owner.
    const QRect area = std::string(row.pszExpected) == "owner" ? main.GetWidget()->frameGeometry()
                                                               : QGuiApplication::primaryScreen()->availableGeometry();
    // Halving odd sizes cuts off half a pixel, so a small distance, summed over both axes, is
    // allowed.
    EXPECT_LE((Centre(got) - Centre(area)).manhattanLength(), 2)
        << "dialog " << got.x() << "," << got.y() << " " << got.width() << "x" << got.height();
    main.DestroyWindow();
}

// The first two rows differ only in the owner's visibility, the first and the last only in the
// template, so a failure points at one of the two causes.
INSTANTIATE_TEST_SUITE_P(Placement, DialogPlacement,
                         ::testing::Values(PlaceRow{"over_visible_owner", IDD_PLAIN, true, "owner"},
                                           PlaceRow{"work_area_when_owner_hidden", IDD_PLAIN, false, "work_area"},
                                           PlaceRow{"ds_center_on_screen", IDD_FALLBACK, true, "work_area"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogTest, DialogOpenedFromADialogIsOwnedByThePopupOverTheMainWindow) {
    CRecordingDialog main(IDD_SAMPLE);
    ASSERT_TRUE(main.Create(IDD_SAMPLE));
    main.MoveWindow(0, 0, 500, 400);
    main.ShowWindow(SW_SHOW);
    AfxGetApp()->m_pMainWnd = &main;

    CRecordingDialog outer(IDD_SAMPLE);
    CRecordingDialog inner(IDD_PLAIN);
    CWatchdog guardOuter(&outer);
    QWidget* innerOwner = nullptr;
    QWidget* outerWidget = nullptr;
    QRect innerGeo, outerGeo;
    WhenOpen([&] {
        outerWidget = outer.GetWidget();
        // Moves the outer dialog's centre to (500, 350), away from the main window's (250, 200),
        // so the inner dialog's place shows which of them it was centred on.
        outer.MoveWindow(300, 200, 400, 300);
        // Queued from inside the outer dialog's callback, just before the inner loop starts, so
        // that it meets the inner dialog. That DoModal blocks here, and the outer dialog is ended
        // only after it returns.
        WhenOpen([&] {
            innerOwner = inner.GetWidget()->parentWidget();
            innerGeo = inner.GetWidget()->frameGeometry();
            outerGeo = outer.GetWidget()->frameGeometry();
            inner.EndDialog(IDOK);
        });
        inner.DoModal();
        outer.EndDialog(IDOK);
    });
    outer.DoModal();
    EXPECT_EQ(innerOwner, outerWidget);
    EXPECT_LE((Centre(innerGeo) - Centre(outerGeo)).manhattanLength(), 2);
    main.DestroyWindow();
}

// The dialog under test is itself the main window here. The pointer must be cleared as its window
// goes, before TearDown would do it.
TEST_F(DialogTest, DestroyingTheMainWindowClearsItAndEndsWithPostNcDestroy) {
    struct CTracked : CRecordingDialog {
        using CRecordingDialog::CRecordingDialog;
        void PostNcDestroy() override { m_log.push_back("postncdestroy"); }
    } dlg(IDD_PLAIN);
    AfxGetApp()->m_pMainWnd = &dlg;
    CWatchdog guard(&dlg);
    WhenOpen([&dlg] { dlg.EndDialog(IDOK); });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(AfxGetApp()->m_pMainWnd, nullptr);
    // Being last in the log shows that no other logged handler runs after PostNcDestroy.
    EXPECT_EQ(dlg.m_log.back(), "postncdestroy");
}

}  // namespace
