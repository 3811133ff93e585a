// Start-up of the application and its main window, and the About, Welcome and
// Instructions dialogs, driven from inside their modal loops.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include <string>
#include <vector>

#include "engine/search_state.h"
#include "platform/window/msgbox.h"
#include "platform/window/resources.h"
#include "platform/shell/shellapi.h"
#include "platform/window/winapp.h"
#include "res/maker.h"
#include "res/resource.h"
#include "tests/app_fixture.h"

using namespace apptest;

namespace {

// ---- start-up --------------------------------------------------------------------------

struct StartUpSeen {
    // Each flag starts at the opposite of the value the test expects, so a step inside the modal
    // loop that did not run shows up as a failure. The check state starts at -1, which is neither
    // checked nor unchecked.
    bool bMainWnd = false;
    int nOnTopCheck = -1;
    bool bTopMost = false;
    bool bVisible = false;
    CRect window;
    QRect workArea;
    bool bFocusOnHelp = false;
    HICON hBig = nullptr;
    HICON hSmall = nullptr;
    std::vector<CMenu::Item> sysMenu;
    std::vector<int> imageCounts;
    bool bTopMostAfterUncheck = true;
    bool bTopMostAfterCheck = false;
    CRect windowAfterToggles;
};

// Adds nothing to AppTest; the tests share its record of message boxes, m_boxes.
class StartUpTest : public AppTest {};

TEST_F(StartUpTest, InitInstanceShowsTheMainWindowAndEndsWithIt) {
    StartUpSeen seen;
    // Queued first, because InitInstance runs the main dialog's modal loop and does not return
    // until that dialog ends. The step runs inside that loop and may fill seen by reference, since
    // seen outlives the call.
    Later([&] {
        CWnd* pMain = AfxGetMainWnd();
        seen.bMainWnd = pMain != nullptr;
        if (pMain) {
            seen.nOnTopCheck = int(pMain->GetDlgItem(IDC_ON_TOP)->SendMessage(BM_GETCHECK));
            seen.bTopMost = pMain->IsTopMost();
            seen.bVisible = pMain->IsWindowVisible();
            pMain->GetWindowRect(&seen.window);
            seen.workArea = QGuiApplication::primaryScreen()->availableGeometry();
            // The window's own focus: which window the system activates is not ours to say.
            QWidget* pFocus = pMain->GetWidget()->focusWidget();
            // A null focus widget is ruled out first, so that "nothing has the focus" cannot count
            // as a match.
            seen.bFocusOnHelp = pFocus && pFocus == pMain->GetDlgItem(int(ID_HELP))->GetWidget();
            seen.hBig = pMain->GetIcon(TRUE);
            seen.hSmall = pMain->GetIcon(FALSE);
            // The items are copied while the window exists; the checks on them run after it has
            // gone.
            if (CMenu* pMenu = pMain->GetSystemMenu(FALSE)) seen.sysMenu = pMenu->m_items;
            // The check box toggles the stay-on-top state without moving the window.
            Button(*pMain, IDC_ON_TOP)->click();
            // The box starts checked, so the first click turns stay-on-top off and the second one
            // turns it on again.
            seen.bTopMostAfterUncheck = pMain->IsTopMost();
            Button(*pMain, IDC_ON_TOP)->click();
            seen.bTopMostAfterCheck = pMain->IsTopMost();
            pMain->GetWindowRect(&seen.windowAfterToggles);
        }
        // Sent even when no main window was found: a modal loop left open would keep InitInstance
        // from returning, and the test would hang instead of failing.
        PressKey(ActiveModal(), Qt::Key_Escape);
    });

    // FALSE tells the framework not to enter the application's message loop, as the program is
    // over once its dialog has ended.
    EXPECT_FALSE(AfxGetApp()->InitInstance());

    // The dialog has ended and with it the program: nothing refers to the window.
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    EXPECT_TRUE(m_boxes.empty());
    // Stops here if there was no window, since the checks below would then only report the
    // starting values of seen.
    ASSERT_TRUE(seen.bMainWnd);
    EXPECT_EQ(seen.nOnTopCheck, BST_CHECKED);
    EXPECT_TRUE(seen.bTopMost);
    EXPECT_TRUE(seen.bVisible);
    EXPECT_EQ(seen.window.Width(), 400);
    EXPECT_EQ(seen.window.Height(), 400);
    // The window is centred in the work area, not the whole screen, with integer division. A work
    // area at x 0 and 800 wide gives 0 + (800 - 400) / 2 = 200; a width of 801 also gives 200.
    EXPECT_EQ(seen.window.left, seen.workArea.x() + (seen.workArea.width() - 400) / 2);
    EXPECT_EQ(seen.window.top, seen.workArea.y() + (seen.workArea.height() - 400) / 2);
    EXPECT_TRUE(seen.bFocusOnHelp);
    EXPECT_NE(seen.hBig, nullptr);
    // Handles are compared, not pictures, so loading the same icon resource again has to yield the
    // same handle.
    EXPECT_EQ(seen.hBig, LoadIconResource(IDI_MAIN));
    EXPECT_EQ(seen.hSmall, seen.hBig);
    // Guards the index below: size() is unsigned, and taking 2 from a smaller size would wrap
    // round to a huge number.
    ASSERT_GE(seen.sysMenu.size(), 2u);
    const CMenu::Item& separator = seen.sysMenu[seen.sysMenu.size() - 2];
    const CMenu::Item& about = seen.sysMenu.back();
    EXPECT_EQ(separator.nFlags, MF_SEPARATOR);
    EXPECT_EQ(about.nFlags, MF_STRING);
    EXPECT_EQ(about.nID, UINT_PTR(IDM_ABOUT_SYS));
    EXPECT_STREQ(about.text.GetString(), "&About Twinfind...");
    EXPECT_FALSE(seen.bTopMostAfterUncheck);
    EXPECT_TRUE(seen.bTopMostAfterCheck);
    EXPECT_EQ(seen.windowAfterToggles, seen.window);
}

// The box that says OLE did not start shows only where drags cannot work, and the main
// window comes up after it all the same. tests/CMakeLists.txt runs this on the offscreen
// platform, which carries drags, and again on the minimal one, which does not.
TEST_F(StartUpTest, OleBoxOnlyWithoutDrags) {
    const QString platform = QGuiApplication::platformName();
    // Any other platform stops the test here; otherwise it would fall into the branch that expects
    // the box.
    ASSERT_TRUE(platform == "offscreen" || platform == "minimal") << platform.toStdString();
    const bool bDrags = platform == "offscreen";
    bool bMainWnd = false;
    // No expected run shows 99 boxes, so the comparison below fails if the queued step did not
    // run.
    size_t nBoxesBeforeMain = 99;
    Later([&] {
        bMainWnd = AfxGetMainWnd() != nullptr;
        nBoxesBeforeMain = m_boxes.size();
        PressKey(ActiveModal(), Qt::Key_Escape);
    });

    EXPECT_FALSE(AfxGetApp()->InitInstance());

    EXPECT_TRUE(bMainWnd);
    // Equal counts prove the order. Without drags both are 1; had the box come up after the main
    // window, the step would have seen 0 against 1 at the end.
    EXPECT_EQ(nBoxesBeforeMain, m_boxes.size());
    if (bDrags) {
        EXPECT_TRUE(m_boxes.empty());
    } else {
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].text, "Error initializing OLE");
        EXPECT_EQ(m_boxes[0].nType, UINT(MB_OK));
    }
}

// ---- the Welcome step ------------------------------------------------------------------

enum class WelcomeAction { None, JustRun, Enter, Visit, Esc, CloseBox };

// One case: whether the key is present, how the Welcome dialog is left, and what must follow. The
// action None goes with the case in which no Welcome is expected. The name becomes part of the
// test's name, so it must be unique and hold only letters, digits and underscores.
struct WelcomeRow {
    std::string name;
    bool bKeyPresent;
    WelcomeAction action;
    bool bWelcomeShown;
    bool bSiteOpened;
};
// GoogleTest finds this by the argument's type, so it must stay in the same namespace as the row.
// It makes failures print the case name instead of the raw bytes of the struct.
void PrintTo(const WelcomeRow& row, std::ostream* os) { *os << row.name; }

class WelcomeTest : public AppTest, public ::testing::WithParamInterface<WelcomeRow> {};

TEST_P(WelcomeTest, ShowsWelcomeOnlyWithoutTheKeyAndOpensTheSiteUnlessJustRun) {
    const WelcomeRow& row = GetParam();
    // Set before the dialog runs, because the key decides whether Welcome comes up at all.
    SetOtherProductInstalled(row.bKeyPresent);
    CObservedMainDlg dlg;
    std::string firstTitle;
    bool bMainVisibleDuringWelcome = true;
    std::string welcomeFocus;
    bool bMainShown = false;
    size_t nSitesWhenMainShown = 99;

    // The last step of either path: directly when the main window is the first dialog, or queued
    // when Welcome comes before it. Its Escape ends the run.
    auto mainStep = [&] {
        bMainShown = dlg.IsWindowVisible() != FALSE;
        nSitesWhenMainShown = m_sites.size();
        PressKey(ActiveModal(), Qt::Key_Escape);
    };
    RunMain(dlg, [&] {
        QWidget* pFirst = ActiveModal();
        firstTitle = Title(pFirst);
        // With the key present the first modal window is already the main one, so there is no
        // Welcome to act on.
        if (firstTitle != "Welcome") {
            mainStep();
            return;
        }
        bMainVisibleDuringWelcome = dlg.IsWindowVisible() != FALSE;
        welcomeFocus = FocusedButtonText(pFirst);
        // Queued before the action, because the action ends Welcome and the main window's own loop
        // then needs a step waiting to close it.
        Later(mainStep);
        switch (row.action) {
        case WelcomeAction::JustRun: ButtonByText(pFirst, "Just run Twinfind")->click(); break;
        case WelcomeAction::Enter: PressKey(pFirst, Qt::Key_Return); break;
        case WelcomeAction::Visit: ButtonByText(pFirst, "Visit our web site")->click(); break;
        case WelcomeAction::Esc: PressKey(pFirst, Qt::Key_Escape); break;
        case WelcomeAction::CloseBox: pFirst->close(); break;
        // Reached only if Welcome appeared when it should not have. The failure is recorded and
        // Escape is still pressed, so that the run can end.
        case WelcomeAction::None:
            ADD_FAILURE() << "no Welcome expected";
            PressKey(pFirst, Qt::Key_Escape);
            break;
        }
    });

    EXPECT_EQ(firstTitle == "Welcome", row.bWelcomeShown) << firstTitle;
    EXPECT_TRUE(bMainShown);
    if (row.bWelcomeShown) {
        EXPECT_FALSE(bMainVisibleDuringWelcome) << "the Welcome dialog stands alone";
        EXPECT_EQ(welcomeFocus, "Just run Twinfind");
    }
    ASSERT_EQ(m_sites.size(), row.bSiteOpened ? 1u : 0u);
    // The site opened before the main window went on.
    EXPECT_EQ(nSitesWhenMainShown, m_sites.size());
    if (row.bSiteOpened) {
        EXPECT_EQ(m_sites[0].verb, "open");
        EXPECT_EQ(m_sites[0].file, MAKER_SITE);
        EXPECT_EQ(m_sites[0].nShow, SW_SHOW);
    }
}

// Only "Just run Twinfind" avoids the site: Escape and the close box count as a visit. Enter
// avoids it too, because that button has the focus when Welcome opens.
INSTANTIATE_TEST_SUITE_P(
    Rows, WelcomeTest,
    ::testing::Values(WelcomeRow{"KeyPresentShowsNothing", true, WelcomeAction::None, false, false},
                      WelcomeRow{"JustRunTwinfind", false, WelcomeAction::JustRun, true, false},
                      WelcomeRow{"EnterActsOnJustRun", false, WelcomeAction::Enter, true, false},
                      WelcomeRow{"VisitOurWebSite", false, WelcomeAction::Visit, true, true},
                      WelcomeRow{"EscOpensTheSite", false, WelcomeAction::Esc, true, true},
                      WelcomeRow{"CloseBoxOpensTheSite", false, WelcomeAction::CloseBox, true, true}),
    [](const ::testing::TestParamInfo<WelcomeRow>& info) { return info.param.name; });

// ---- About -----------------------------------------------------------------------------

enum class AboutFrom { Button, SystemMenu };
enum class AboutAction { Visit, Enter, Ok, Esc };

// The expected result depends on both columns: the same Visit button opens the site when About
// came from the main window's button, but not when it came from the system menu.
struct AboutRow {
    std::string name;
    AboutFrom from;
    AboutAction action;
    bool bSiteOpened;
};
void PrintTo(const AboutRow& row, std::ostream* os) { *os << row.name; }

class AboutTest : public AppTest, public ::testing::WithParamInterface<AboutRow> {};

// Chooses the About item of the main window's own window menu; the choice arrives later,
// as a queued WM_SYSCOMMAND.
void ChooseSystemMenuAbout(CWnd& dlg) {
    QWidget* pTop = dlg.GetWidget();
    QContextMenuEvent e(QContextMenuEvent::Keyboard, QPoint(0, 0), pTop->mapToGlobal(QPoint(0, 0)));
    // sendEvent delivers the event before it returns, so the menu can be looked up on the next
    // line.
    QApplication::sendEvent(pTop, &e);
    QMenu* pMenu = pTop->findChild<QMenu*>();
    // A failed ASSERT leaves only this function, which must return void for that reason; the
    // calling step carries on.
    ASSERT_NE(pMenu, nullptr);
    const QList<QAction*> actions = pMenu->actions();
    ASSERT_GE(actions.size(), 2);
    EXPECT_TRUE(actions[actions.size() - 2]->isSeparator());
    QAction* pAbout = actions.back();
    EXPECT_EQ(pAbout->text().toStdString(), "&About Twinfind...");
    pAbout->trigger();
    // Triggering an action from code does not close its menu, so it is closed by hand.
    pMenu->close();
}

TEST_P(AboutTest, VisitOpensTheSiteOnlyFromTheButton) {
    const AboutRow& row = GetParam();
    CObservedMainDlg dlg;
    std::string title;
    std::string focus;
    QWidget* pOwner = nullptr;
    QWidget* pMainWidget = nullptr;
    bool bMainStillOpen = false;
    // Runs with About open. It records title, owner and focus before acting, since the action
    // closes the dialog.
    auto inAbout = [&] {
        QWidget* pAbout = ActiveModal();
        title = Title(pAbout);
        pOwner = pAbout ? pAbout->parentWidget() : nullptr;
        focus = FocusedButtonText(pAbout);
        switch (row.action) {
        case AboutAction::Visit: ButtonByText(pAbout, "Visit our Web Site")->click(); break;
        case AboutAction::Enter: PressKey(pAbout, Qt::Key_Return); break;
        case AboutAction::Ok: ButtonByText(pAbout, "OK")->click(); break;
        case AboutAction::Esc: PressKey(pAbout, Qt::Key_Escape); break;
        }
    };
    // Checks that closing About left the main window as the active modal one, then ends the run
    // with Escape.
    auto backInMain = [&] {
        bMainStillOpen = ActiveModal() == dlg.GetWidget();
        PressKey(ActiveModal(), Qt::Key_Escape);
    };
    RunMain(dlg, [&] {
        pMainWidget = dlg.GetWidget();
        if (row.from == AboutFrom::Button) {
            // The click blocks until About has closed, so the step for About must be queued first.
            // For the same reason backInMain can simply follow the click.
            Later(inAbout);
            Button(dlg, IDC_ABOUT)->click();
            backInMain();
        } else {
            // The choice arrives as a queued WM_SYSCOMMAND, after this step.
            ChooseSystemMenuAbout(dlg);
            // Here nothing blocks: About opens only after this step has returned. The queued step
            // therefore finds About open, and queues backInMain before acting, so that it is
            // waiting when control returns to the main window.
            Later([&] {
                Later(backInMain);
                inAbout();
            });
        }
    });

    EXPECT_EQ(title, "About Twinfind");
    EXPECT_EQ(focus, "Visit our Web Site");
    // Constructed without a parent, it is owned by the main window.
    EXPECT_EQ(pOwner, pMainWidget);
    EXPECT_TRUE(bMainStillOpen);
    ASSERT_EQ(m_sites.size(), row.bSiteOpened ? 1u : 0u);
    if (row.bSiteOpened) {
        EXPECT_EQ(m_sites[0].verb, "open");
        EXPECT_EQ(m_sites[0].file, MAKER_SITE);
        EXPECT_EQ(m_sites[0].nShow, SW_SHOW);
    }
}

// Enter opens the site from the button because Visit has the focus at the start. The OK and Escape
// rows show that leaving About in another way opens nothing.
INSTANTIATE_TEST_SUITE_P(
    Rows, AboutTest,
    ::testing::Values(AboutRow{"ButtonVisit", AboutFrom::Button, AboutAction::Visit, true},
                      AboutRow{"ButtonEnterActsOnVisit", AboutFrom::Button, AboutAction::Enter, true},
                      AboutRow{"ButtonOk", AboutFrom::Button, AboutAction::Ok, false},
                      AboutRow{"ButtonEsc", AboutFrom::Button, AboutAction::Esc, false},
                      AboutRow{"SystemMenuVisit", AboutFrom::SystemMenu, AboutAction::Visit, false},
                      AboutRow{"SystemMenuOk", AboutFrom::SystemMenu, AboutAction::Ok, false}),
    [](const ::testing::TestParamInfo<AboutRow>& info) { return info.param.name; });

// ---- Help ------------------------------------------------------------------------------

enum class HelpWhere { Main, About, Welcome, Instructions };
// EnterAtStart relies on the Help button having the focus when the main window opens.
enum class HelpHow { HelpButton, F1, EnterAtStart };

// There is no column for the result, because each row expects the same: one Instructions dialog,
// owned by the window that asked for it, and a return to that window.
struct HelpRow {
    std::string name;
    HelpWhere where;
    HelpHow how;
};
void PrintTo(const HelpRow& row, std::ostream* os) { *os << row.name; }

class HelpTest : public AppTest, public ::testing::WithParamInterface<HelpRow> {
protected:
    // Presses help in pWhere; the Instructions dialog that opens is recorded and closed
    // with Enter, which acts on its only button.
    void PressHelp(QWidget* pWhere, HelpHow how) {
        m_pWhere = pWhere;
        m_whereTitle = Title(pWhere);
        // Queued before help is pressed, because the Instructions dialog runs its own modal loop
        // inside the press. Title and owner are appended to lists, so a second opening would show
        // as an extra entry.
        Later([this] {
            QWidget* p = ActiveModal();
            m_opened.push_back(Title(p));
            m_owners.push_back(p ? p->parentWidget() : nullptr);
            PressKey(p, Qt::Key_Return);
        });
        switch (how) {
        case HelpHow::HelpButton: ButtonByText(pWhere, "&Help")->click(); break;
        case HelpHow::F1: PressKey(pWhere, Qt::Key_F1); break;
        case HelpHow::EnterAtStart: PressKey(pWhere, Qt::Key_Return); break;
        }
        // The press has returned, so Instructions is closed and the active modal window should
        // again be the one that asked for help.
        m_backTo = Title(ActiveModal());
    }

    // Kept only to be compared with the recorded owner; the window may be gone by then, so it must
    // not be dereferenced after the run.
    QWidget* m_pWhere = nullptr;
    std::string m_whereTitle;
    std::vector<std::string> m_opened;
    std::vector<QWidget*> m_owners;
    std::string m_backTo;
};

TEST_P(HelpTest, OpensTheInstructionsOverTheWindowItCameFrom) {
    const HelpRow& row = GetParam();
    // Welcome must come up only in its own row; in the others the first modal window has to be the
    // main one.
    SetOtherProductInstalled(row.where != HelpWhere::Welcome);
    CObservedMainDlg dlg;
    std::string expectedWhere;
    RunMain(dlg, [&] {
        switch (row.where) {
        case HelpWhere::Main:
            expectedWhere = "Twinfind";
            PressHelp(ActiveModal(), row.how);
            PressKey(ActiveModal(), Qt::Key_Escape);
            break;
        case HelpWhere::About:
            expectedWhere = "About Twinfind";
            // Two loops are nested here. The queued step works inside About and closes it with
            // Escape, which lets the click below return; the Escape after the click then closes
            // the main window.
            Later([&] {
                PressHelp(ActiveModal(), row.how);
                PressKey(ActiveModal(), Qt::Key_Escape);
            });
            Button(dlg, IDC_ABOUT)->click();
            PressKey(ActiveModal(), Qt::Key_Escape);
            break;
        case HelpWhere::Welcome:
            expectedWhere = "Welcome";
            PressHelp(ActiveModal(), row.how);
            // Waits for the main window, which comes up once the button below has ended Welcome,
            // and closes it.
            Later([] { PressKey(ActiveModal(), Qt::Key_Escape); });
            ButtonByText(ActiveModal(), "Just run Twinfind")->click();
            break;
        case HelpWhere::Instructions:
            expectedWhere = "Instructions";
            // F1 in Instructions opens a second Instructions over the first. PressHelp closes the
            // second with Enter, the Enter here closes the first, and the Escape after the click
            // closes the main window.
            Later([&] {
                PressHelp(ActiveModal(), row.how);
                PressKey(ActiveModal(), Qt::Key_Return);
            });
            Button(dlg, int(ID_HELP))->click();
            PressKey(ActiveModal(), Qt::Key_Escape);
            break;
        }
    });

    EXPECT_EQ(m_whereTitle, expectedWhere);
    ASSERT_EQ(m_opened, std::vector<std::string>{"Instructions"});
    // In the Instructions row both dialogs have the same title, so only the owner shows that the
    // new one belongs to the first and not to the main window.
    EXPECT_EQ(m_owners[0], m_pWhere);
    EXPECT_EQ(m_backTo, expectedWhere);
    EXPECT_TRUE(dlg.m_bDestroyed);
}

INSTANTIATE_TEST_SUITE_P(Rows, HelpTest,
                         ::testing::Values(HelpRow{"MainHelpButton", HelpWhere::Main, HelpHow::HelpButton},
                                           HelpRow{"MainF1", HelpWhere::Main, HelpHow::F1},
                                           HelpRow{"MainEnterAtStart", HelpWhere::Main, HelpHow::EnterAtStart},
                                           HelpRow{"AboutF1", HelpWhere::About, HelpHow::F1},
                                           HelpRow{"WelcomeF1", HelpWhere::Welcome, HelpHow::F1},
                                           HelpRow{"InstructionsF1", HelpWhere::Instructions, HelpHow::F1}),
                         [](const ::testing::TestParamInfo<HelpRow>& info) { return info.param.name; });

}  // namespace
