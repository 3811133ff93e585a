// Message routing: reflected notifications stay with the control, unhandled messages and
// handlers that call the base get the ordinary behaviour; plus the calls the main
// window makes on itself (check box, stay-on-top, window menu, texts).
#include <QMenu>
#include <QStyle>

#include "tests/window_fixture.h"

using namespace wt;

namespace {

// A list that keeps item changes and drags to itself, as the result list does.
class CKeepingList : public CListCtrl {
public:
    std::vector<UINT> m_kept;

protected:
    // There is no call on to the parent and no flag to set: being named by a reflect entry is
    // enough to stop the notification at the control.
    void OnKept(NMHDR* pHdr, LRESULT* pResult) {
        m_kept.push_back(pHdr->code);
        *pResult = 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CKeepingList, CListCtrl)
    MapNotifyReflect(LVN_ITEMCHANGED, &CKeepingList::OnKept), MapNotifyReflect(LVN_BEGINDRAG, &CKeepingList::OnKept),
END_MESSAGE_MAP()

// A list whose map has no entries: everything goes on to the parent.
class CPassingList : public CListCtrl {
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPassingList, CListCtrl)
END_MESSAGE_MAP()

// A list that looks at button presses first and may skip the default.
class CPressList : public CListCtrl {
public:
    // Set by the test before the click; false leaves the press without its ordinary effect, so the
    // row is not selected.
    bool m_bCallDefault = true;
    int m_nPresses = 0;

protected:
    // Counts before deciding on the default, so a press whose default is skipped is still
    // recorded.
    void OnLButtonDown(UINT nFlags, CPoint point) {
        ++m_nPresses;
        if (m_bCallDefault) CListCtrl::OnLButtonDown(nFlags, point);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPressList, CListCtrl)
    MapMessage<WM_LBUTTONDOWN>(&CPressList::OnLButtonDown),
END_MESSAGE_MAP()

// A dialog that takes system commands and does not pass them on.
class CSwallowingDialog : public CRecordingDialog {
public:
    using CRecordingDialog::CRecordingDialog;

protected:
    // The different word keeps these entries apart from the "syscommand ..." of the base class.
    // With no call to CDialog, SC_CLOSE does not reach OnCancel and the dialog stays open.
    void OnSysCommand(UINT nID, LPARAM) { m_log.push_back("swallowed " + std::to_string(nID)); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSwallowingDialog, CRecordingDialog)
    MapMessage<WM_SYSCOMMAND>(&CSwallowingDialog::OnSysCommand),
END_MESSAGE_MAP()

// Paints its icon itself, as a minimised main window does.
class CIconPaintDialog : public CRecordingDialog {
public:
    using CRecordingDialog::CRecordingDialog;
    int m_nPaints = 0;
    BOOL m_bDrawn = FALSE;

protected:
    // Runs inside Qt's paint event, the one time a CPaintDC has something to draw on. The result
    // of DrawIcon is kept because the test can look at it only after the paint is over.
    void OnPaint() {
        ++m_nPaints;
        CPaintDC dc(this);
        // The background is erased through the same device context before the icon is drawn; the
        // other way round it would wipe the icon out.
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
        m_bDrawn = dc.DrawIcon(10, 12, LoadIconResource(IDI_TEST));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CIconPaintDialog, CRecordingDialog)
    MapMessage<WM_PAINT>(&CIconPaintDialog::OnPaint),
END_MESSAGE_MAP()

class RoutingTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestTemplates();
        // The application object is shared by the whole program, so a main window left by an
        // earlier test is dropped here.
        AfxGetApp()->m_pMainWnd = nullptr;
    }
};

// Only the height is centred: x is 30 pixels in from the left edge. A row from top 20 to bottom 38
// gives y = 29. The row must exist, as the result of GetItemRect is not looked at.
QPoint RowCentre(CListCtrl* pList, int nRow) {
    RECT r;
    pList->GetItemRect(nRow, &r);
    return QPoint(r.left + 30, (r.top + r.bottom) / 2);
}

// Qt item views take mouse events on their viewport, a child of the scroll area, so the tests aim
// there. The cast is unchecked and needs a list that is already attached to its window.
QWidget* ViewportOf(CListCtrl* pList) { return static_cast<QAbstractScrollArea*>(pList->GetWidget())->viewport(); }

// ---- reflection ----

struct ReflectRow {
    const char* name;
    bool bKeeping;   // subclass with reflect entries, else one without
    bool bDrag;      // a drag, else a program-made state change
    size_t nKept;    // notifications the control kept
    size_t nParent;  // notifications the parent saw
};
// The row's name, not its bytes, in test names and failures.
void PrintTo(const ReflectRow& row, std::ostream* os) { *os << row.name; }

class Reflection : public RoutingTest, public ::testing::WithParamInterface<ReflectRow> {};

// In each row exactly one side sees the notification: the control when its map has a reflect
// entry, otherwise the dialog.
TEST_P(Reflection, ControlThatHandlesANotificationKeepsItFromItsParent) {
    const ReflectRow& row = GetParam();
    CRecordingDialog dlg(IDD_SAMPLE);
    ASSERT_TRUE(dlg.Create(IDD_SAMPLE));
    dlg.ShowWindow(SW_SHOW);
    CKeepingList keeping;
    CPassingList passing;
    // Both lists are built but one is attached. In the passing rows keeping has no window, so its
    // m_kept stays empty and nKept is 0.
    CListCtrl& list = row.bKeeping ? static_cast<CListCtrl&>(keeping) : passing;
    ASSERT_TRUE(list.SubclassDlgItem(IDC_LIST, &dlg));
    EXPECT_EQ(dlg.GetDlgItem(IDC_LIST), &list) << "the control now answers as the program's object";
    list.InsertItem(0, "a");
    list.InsertItem(1, "b");
    if (row.bDrag) {
        // Selecting the row sends an item change of its own. Clearing both records afterwards
        // leaves just what the mouse steps below cause.
        list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        keeping.m_kept.clear();
        dlg.m_notes.clear();
        const QPoint from = RowCentre(&list, 0);
        SendMouse(ViewportOf(&list), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        // A move has no button of its own, hence NoButton with left still held. The 30 pixels of
        // travel turn the press into a drag.
        SendMouse(ViewportOf(&list), QEvent::MouseMove, from + QPoint(0, 30), Qt::NoButton, Qt::LeftButton);
        SendMouse(ViewportOf(&list), QEvent::MouseButtonRelease, from + QPoint(0, 30), Qt::LeftButton, Qt::NoButton);
    } else {
        // A change made by the program notifies as well: this one call has to arrive as a single
        // item change.
        list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    }
    EXPECT_EQ(keeping.m_kept.size(), row.nKept);
    EXPECT_EQ(dlg.m_notes.size(), row.nParent) << ToString(dlg.m_notes);
    // The lists are declared after the dialog and so would be destroyed before it. Destroying the
    // window here does it while all of them are still alive.
    dlg.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Notify, Reflection,
                         ::testing::Values(ReflectRow{"item_change_kept", true, false, 1, 0},
                                           ReflectRow{"item_change_passed_on", false, false, 0, 1},
                                           ReflectRow{"begin_drag_kept", true, true, 1, 0},
                                           ReflectRow{"begin_drag_passed_on", false, true, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutingTest, SubclassedControlGoesBackToTheLayerWhenItsObjectGoes) {
    CRecordingDialog dlg(IDD_SAMPLE);
    ASSERT_TRUE(dlg.Create(IDD_SAMPLE));
    {
        // The inner block ends the life of the list object while the dialog and its control live
        // on.
        CKeepingList keeping;
        ASSERT_TRUE(keeping.SubclassDlgItem(IDC_LIST, &dlg));
        keeping.InsertItem(0, "kept row");
    }
    // After the block this must be an object of the layer and not a pointer to the destroyed one.
    CWnd* p = dlg.GetDlgItem(IDC_LIST);
    ASSERT_NE(p, nullptr);
    auto* list = static_cast<CListCtrl*>(p);
    EXPECT_STREQ(list->GetItemText(0, 0), "kept row") << "the items belong to the window";
    list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    // The reflect entry went away with keeping, so the same kind of change now reaches the dialog.
    // The count of one also shows that nothing leaked through while the object was attached.
    EXPECT_EQ(dlg.m_notes.size(), 1u);
    CListCtrl again;
    // FALSE is the direction from the program to the controls, as when a dialog starts up.
    CDataExchange dx(&dlg, FALSE);
    DDX_Control(&dx, IDC_LIST, again);
    EXPECT_EQ(dlg.GetDlgItem(IDC_LIST), &again);
    DDX_Control(&dx, IDC_LIST, again);  // attached already: stays as it is
    EXPECT_EQ(dlg.GetDlgItem(IDC_LIST), &again);
    dlg.DestroyWindow();
    // The object outlives the window, so its handle has to be cleared and not left pointing at
    // something gone.
    EXPECT_EQ(again.GetSafeHwnd(), nullptr);
}

// ---- the default for what no handler takes ----

struct PressRow {
    const char* name;
    bool bMapped;
    // Has an effect only where bMapped is true; otherwise the list that reads it is not attached.
    bool bCallDefault;
    UINT nExpectedState;
    int nExpectedPresses;
};
void PrintTo(const PressRow& row, std::ostream* os) { *os << row.name; }

class ButtonDownDefault : public RoutingTest, public ::testing::WithParamInterface<PressRow> {};

// Three cases: no map entry, an entry that calls the base, and one that does not. The first two
// must leave the clicked row selected and focused, the third must leave it untouched.
TEST_P(ButtonDownDefault, ControlsMapSeesThePressBeforeTheDefault) {
    const PressRow& row = GetParam();
    CRecordingDialog dlg(IDD_SAMPLE);
    ASSERT_TRUE(dlg.Create(IDD_SAMPLE));
    dlg.ShowWindow(SW_SHOW);
    CPressList pressing;
    CPassingList plain;
    CListCtrl& list = row.bMapped ? static_cast<CListCtrl&>(pressing) : plain;
    pressing.m_bCallDefault = row.bCallDefault;
    ASSERT_TRUE(list.SubclassDlgItem(IDC_LIST, &dlg));
    list.InsertItem(0, "a");
    list.InsertItem(1, "b");
    Click(ViewportOf(&list), RowCentre(&list, 1));
    // The mask asks for both bits at once, so 0 means the row is neither selected nor focused.
    EXPECT_EQ(list.GetItemState(1, LVIS_SELECTED | LVIS_FOCUSED), row.nExpectedState);
    EXPECT_EQ(pressing.m_nPresses, row.nExpectedPresses);
    dlg.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(
    Default, ButtonDownDefault,
    ::testing::Values(PressRow{"unmapped_gets_default", false, true, LVIS_SELECTED | LVIS_FOCUSED, 0},
                      PressRow{"handler_calling_base_gets_default", true, true, LVIS_SELECTED | LVIS_FOCUSED, 1},
                      PressRow{"handler_skipping_base_skips_it", true, false, 0u, 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct SysRow {
    const char* name;
    bool bSwallow;
    UINT nCommand;
    bool bMinimized;
    // True when the command by itself made DoModal return IDCANCEL.
    bool bEnded;
};
void PrintTo(const SysRow& row, std::ostream* os) { *os << row.name; }

class SysCommandDefault : public RoutingTest, public ::testing::WithParamInterface<SysRow> {};

TEST_P(SysCommandDefault, UnhandledSystemCommandDoesWhatTheWindowWould) {
    const SysRow& row = GetParam();
    CRecordingDialog passing(IDD_PLAIN);
    CSwallowingDialog swallowing(IDD_PLAIN);
    CRecordingDialog& dlg = row.bSwallow ? static_cast<CRecordingDialog&>(swallowing) : passing;
    bool bMinimized = false;
    // Has to be set up before DoModal, which blocks until the dialog ends; the command is sent
    // from inside that wait.
    WhenOpen([&] {
        dlg.SendMessage(WM_SYSCOMMAND, row.nCommand, 0);
        // Read before EndDialog, while the window is still there to ask.
        bMinimized = dlg.IsIconic() != FALSE;
        // If the command did not cancel the dialog, it is ended here, or DoModal would not return.
        // 99 merely has to differ from IDCANCEL. The log cannot be empty, since either
        // OnSysCommand has just written to it.
        if (dlg.m_log.back() != "cancel") dlg.EndDialog(99);
    });
    const INT_PTR result = dlg.DoModal();
    EXPECT_EQ(bMinimized, row.bMinimized);
    // For close_ends_as_cancel the base turns SC_CLOSE into OnCancel, "cancel" is logged and the
    // result is IDCANCEL. The other rows end with 99, so the comparison is false.
    EXPECT_EQ(result == IDCANCEL, row.bEnded);
}

INSTANTIATE_TEST_SUITE_P(SysCommand, SysCommandDefault,
                         ::testing::Values(SysRow{"close_ends_as_cancel", false, SC_CLOSE, false, true},
                                           SysRow{"minimize_minimizes", false, SC_MINIMIZE, true, false},
                                           SysRow{"swallowed_close_keeps_dialog", true, SC_CLOSE, false, false},
                                           SysRow{"swallowed_minimize_does_nothing", true, SC_MINIMIZE, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- what the main window does with its own controls ----

TEST_F(RoutingTest, CheckBoxTogglesBeforeItsCommandArrives) {
    struct CCheckDialog : CRecordingDialog {
        using CRecordingDialog::CRecordingDialog;
        BOOL OnInitDialog() override {
            // The button is attached first, so it is in place when the base class runs its
            // m_onInit callback.
            m_check.SubclassDlgItem(IDC_CHECK, this);
            return CRecordingDialog::OnInitDialog();
        }
        CButton m_check;
    } dlg(IDD_SAMPLE);
    ASSERT_TRUE(dlg.Create(IDD_SAMPLE));
    dlg.ShowWindow(SW_SHOW);
    dlg.m_check.SendMessage(BM_SETCHECK, BST_CHECKED);
    EXPECT_EQ(dlg.m_check.SendMessage(BM_GETCHECK), BST_CHECKED);
    // The log may hold "init" by now, so the last entry is checked and not just whether the log is
    // empty.
    EXPECT_TRUE(dlg.m_log.empty() || dlg.m_log.back() != "check") << "setting the check sends no command";
    QTest::mouseClick(dlg.m_check.GetWidget(), Qt::LeftButton);
    EXPECT_EQ(dlg.m_log.back(), "check");
    // The box was checked by BM_SETCHECK, so the first click clears it and the second sets it
    // again. OnCheck only writes to the log, so the toggling is done by the control.
    EXPECT_EQ(dlg.m_check.GetCheck(), BST_UNCHECKED);
    QTest::mouseClick(dlg.m_check.GetWidget(), Qt::LeftButton);
    EXPECT_EQ(dlg.m_check.GetCheck(), BST_CHECKED);
    dlg.DestroyWindow();
}

struct TopRow {
    const char* name;
    bool bVisible;
};
void PrintTo(const TopRow& row, std::ostream* os) { *os << row.name; }

class StayOnTop : public RoutingTest, public ::testing::WithParamInterface<TopRow> {};

// Changing the window flags of a shown Qt widget hides it and may move it. Geometry and visibility
// are therefore compared after switching on and again after switching off.
TEST_P(StayOnTop, OnAndOffWithoutMovingOrResizing) {
    CRecordingDialog dlg(IDD_SAMPLE);
    ASSERT_TRUE(dlg.Create(IDD_SAMPLE));
    dlg.MoveWindow(40, 30, 400, 320);
    if (GetParam().bVisible) dlg.ShowWindow(SW_SHOW);
    // Taken after the window is shown, so a shift caused by showing it is not blamed on
    // SetWindowPos.
    const QRect before = dlg.GetWidget()->geometry();
    // SWP_NOMOVE and SWP_NOSIZE make the four zeros in the calls below meaningless; without them
    // they would ask for an empty window in the corner.
    const UINT flags = SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE;
    EXPECT_FALSE(dlg.IsTopMost());
    dlg.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, flags);
    EXPECT_TRUE(dlg.IsTopMost());
    // The extended style must agree with IsTopMost, as program code may ask either way.
    EXPECT_EQ(dlg.GetExStyle() & WS_EX_TOPMOST, WS_EX_TOPMOST);
    EXPECT_EQ(dlg.GetWidget()->geometry(), before);
    EXPECT_EQ(dlg.IsWindowVisible() != FALSE, GetParam().bVisible);
    dlg.SetWindowPos(&CWnd::wndNoTopMost, 0, 0, 0, 0, flags);
    EXPECT_FALSE(dlg.IsTopMost());
    EXPECT_EQ(dlg.GetWidget()->geometry(), before);
    EXPECT_EQ(dlg.IsWindowVisible() != FALSE, GetParam().bVisible);
    dlg.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Topmost, StayOnTop, ::testing::Values(TopRow{"shown", true}, TopRow{"hidden", false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MenuRow {
    const char* name;
    QContextMenuEvent::Reason reason;
};
void PrintTo(const MenuRow& row, std::ostream* os) { *os << row.name; }

class WindowMenu : public RoutingTest, public ::testing::WithParamInterface<MenuRow> {};

TEST_P(WindowMenu, OpensWithItsItemsAndSendsTheChoice) {
    CRecordingDialog dlg(IDD_SAMPLE);
    ASSERT_TRUE(dlg.Create(IDD_SAMPLE));
    dlg.ShowWindow(SW_SHOW);
    CMenu* pMenu = dlg.GetSystemMenu(FALSE);
    ASSERT_NE(pMenu, nullptr);
    pMenu->AppendMenu(MF_SEPARATOR);
    pMenu->AppendMenu(MF_STRING, 0x0010, "&About Sample...");
    // Counts just the two appended entries. The standard ones, Restore to Close, are put in front
    // when the menu opens and do not show up here.
    EXPECT_EQ(pMenu->GetMenuItemCount(), 2);
    EXPECT_EQ(pMenu->GetMenuItemID(1), 0x0010u);

    if (GetParam().reason == QContextMenuEvent::Mouse) {
        // A right click on a control is no click on the background.
        QWidget* button = dlg.GetDlgItem(IDC_GO)->GetWidget();
        // Sent to the dialog with a point over the button, as happens when a control leaves the
        // event to its parent. The dialog must notice the control there and open nothing.
        QContextMenuEvent onButton(QContextMenuEvent::Mouse, button->geometry().center(),
                                   dlg.GetWidget()->mapToGlobal(button->geometry().center()));
        QApplication::sendEvent(dlg.GetWidget(), &onButton);
        EXPECT_EQ(dlg.GetWidget()->findChild<QMenu*>(), nullptr);
    }
    // Two pixels in from the lower left corner, a spot of the sample dialog that no control
    // covers.
    const QPoint background(2, dlg.GetWidget()->height() - 2);
    QContextMenuEvent e(GetParam().reason, background, dlg.GetWidget()->mapToGlobal(background));
    // The call returns with the menu still open, so the menu can be found as a child of the
    // dialog's widget and examined.
    QApplication::sendEvent(dlg.GetWidget(), &e);
    auto* menu = dlg.GetWidget()->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    QAction* about = nullptr;
    for (QAction* a : menu->actions()) {
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        if (a->text().contains(QStringLiteral("About"))) about = a;
    }
    // The five standard entries come first, then the separator and the item appended above. The
    // tab in the Close entry sets off its shortcut, and an & marks the letter to press.
    EXPECT_EQ(texts.join(QLatin1Char('|')).toStdString(),
              "&Restore|Mi&nimize|Ma&ximize|-|&Close\tAlt+F4|-|&About Sample...");
    ASSERT_NE(about, nullptr);
    // Triggering the action stands for choosing it. Closing the menu and running the queue
    // afterwards lets a command that was posted, not sent, arrive before the log is read.
    about->trigger();
    menu->close();
    QCoreApplication::processEvents();
    ASSERT_FALSE(dlg.m_log.empty());
    // 0x0010, the id given to AppendMenu, is 16 in the decimal form that OnSysCommand logs.
    EXPECT_EQ(dlg.m_log.back(), "syscommand 16");
    dlg.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(SystemMenu, WindowMenu,
                         ::testing::Values(MenuRow{"right_click_on_background", QContextMenuEvent::Mouse},
                                           MenuRow{"menu_key", QContextMenuEvent::Keyboard}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutingTest, PaintMessageDrawsThroughThePaintDeviceContext) {
    CIconPaintDialog dlg(IDD_PLAIN);
    ASSERT_TRUE(dlg.Create(IDD_PLAIN));
    dlg.ShowWindow(SW_SHOW);
    // Grabbing forces a paint, so OnPaint has run by the time its counters are read.
    const QImage shot = dlg.GetWidget()->grab().toImage();
    EXPECT_GT(dlg.m_nPaints, 0);
    EXPECT_TRUE(dlg.m_bDrawn);
    // The test icon's red border, scaled to 32 x 32 at (10, 12); its middle is transparent.
    EXPECT_EQ(shot.pixelColor(11, 13), QColor(255, 0, 0));
    // (26, 28) lies 16 pixels right of and below (10, 12), the centre of the 32 x 32 icon. The
    // window colour there shows that the background was erased and the icon's transparency
    // respected.
    EXPECT_EQ(shot.pixelColor(26, 28), dlg.GetWidget()->palette().color(QPalette::Window));
    // Outside a paint event there is nothing to paint on.
    CPaintDC outside(&dlg);
    // With no paint event running the device context has no handle, and DrawIcon must report
    // failure instead of drawing.
    EXPECT_EQ(outside.GetSafeHdc(), nullptr);
    EXPECT_FALSE(outside.DrawIcon(0, 0, LoadIconResource(IDI_TEST)));
    dlg.DestroyWindow();
}

TEST_F(RoutingTest, SystemMetricsAndColoursComeFromTheStyle) {
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
    EXPECT_EQ(GetSystemMetrics(SM_CYICON), 32);
    const QColor base = QApplication::palette().color(QPalette::Base);
    // The colour is rebuilt channel by channel because RGB keeps red in the lowest byte, while
    // Qt's own packed colour keeps blue there.
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(BYTE(base.red()), BYTE(base.green()), BYTE(base.blue())));
}

TEST_F(RoutingTest, WindowTextIsStoredAtOnce) {
    CRecordingDialog dlg(IDD_SAMPLE);
    ASSERT_TRUE(dlg.Create(IDD_SAMPLE));
    CWnd* pLabel = dlg.GetDlgItem(IDC_LABEL);
    // No events are processed between the calls, so a later repaint must not hold back the stored
    // text: reading it gives the last of the thousand.
    for (int i = 0; i < 1000; ++i) pLabel->SetWindowText(("status " + std::to_string(i)).c_str());
    CString text;
    pLabel->GetWindowText(text);
    EXPECT_STREQ(text, "status 999");
    char buf[5];
    // Five bytes hold four characters and the closing null. "status 999" is cut to "stat", and the
    // returned count leaves the null out.
    EXPECT_EQ(pLabel->GetWindowText(buf, sizeof buf), 4);
    EXPECT_STREQ(buf, "stat");
    EXPECT_EQ(pLabel->GetWindowTextLength(), 10);
    CWnd* pGo = dlg.GetDlgItem(IDC_GO);
    pGo->SetWindowText("Abort");
    EXPECT_EQ(static_cast<QAbstractButton*>(pGo->GetWidget())->text(), QStringLiteral("Abort"));
    // EnableWindow tells whether the window was disabled before the call, not whether it
    // succeeded: FALSE here for the enabled button, nonzero when it is enabled again below.
    EXPECT_TRUE(pGo->EnableWindow(FALSE) == FALSE);
    EXPECT_FALSE(pGo->IsWindowEnabled());
    EXPECT_TRUE(pGo->EnableWindow(TRUE) != FALSE) << "it was disabled";
    dlg.DestroyWindow();
}

}  // namespace
