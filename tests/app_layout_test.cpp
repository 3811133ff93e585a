// The main window's layout: the table for a client size, the live window after a size
// message, and the smallest window the user can make.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/layout.h"
#include "platform/window/listctrl.h"
#include "platform/window/wnd.h"
#include "res/resource.h"
#include "tests/app_fixture.h"

using namespace apptest;

namespace {

// One expected step. A Move uses the position and size, a ColumnWidth uses nColumnWidth, and the
// fields the action does not use stay 0 in the tables.
struct Placement {
    int nID;
    LayoutAction action;
    int x, y, cx, cy;
    unsigned int nColumnWidth;
};

// One client size and scroll-bar width with the steps expected for them. The name also becomes
// part of the test's name.
struct LayoutRow {
    std::string name;
    int cx, cy, nScrollBar;
    std::vector<Placement> steps;  // in the order they are applied
};
// GoogleTest finds this by argument-dependent lookup and prints the name in failure messages
// instead of the raw bytes of the row.
void PrintTo(const LayoutRow& row, std::ostream* os) { *os << row.name; }

constexpr LayoutAction M = LayoutAction::Move;
constexpr LayoutAction C = LayoutAction::ColumnWidth;

// Both lists are 390 wide, 10 less than the client, and their columns are 400 - 16 - 20 = 364. The
// results list, 140 high, is twice the paths list's 70. The four bottom buttons stand 97 apart,
// which is 390 / 4 rounded down.
const LayoutRow kClient400x360{"Client400x360",
                               400,
                               360,
                               16,
                               {
                                   {IDC_PATHS_LABEL, M, 5, 30, 100, 12, 0},
                                   {IDC_PATH_LIST, M, 5, 45, 390, 70, 0},
                                   {IDC_PATH_LIST, C, 0, 0, 0, 0, 364},
                                   {IDC_RESULTS_LABEL, M, 5, 125, 100, 12, 0},
                                   {IDC_RESULT_LIST, M, 5, 140, 390, 140, 0},
                                   {IDC_RESULT_LIST, C, 0, 0, 0, 0, 364},
                                   {IDC_ON_TOP, M, 170, 10, 60, 20, 0},
                                   {IDC_ABOUT, M, 70, 6, 80, 25, 0},
                                   {int(ID_HELP), M, 250, 6, 80, 25, 0},
                                   {IDC_STATUS1, M, 50, 290, 300, 12, 0},
                                   {IDC_STATUS2, M, 50, 310, 300, 12, 0},
                                   {IDC_CLEAR, M, 18, 330, 74, 25, 0},
                                   {IDC_AUTO_SELECT, M, 115, 330, 74, 25, 0},
                                   {IDC_SEARCH, M, 212, 330, 74, 25, 0},
                                   {IDC_DELETE_FILES, M, 309, 330, 74, 25, 0},
                               }};

// Minimised: h = -50, w = -10, q = -2 (truncated toward zero), b = -30; the column width
// is the low 16 bits of -36.
const LayoutRow kClient0x0{"Client0x0Minimized",
                           0,
                           0,
                           16,
                           {
                               {IDC_PATHS_LABEL, M, 5, 30, 100, 12, 0},
                               {IDC_PATH_LIST, M, 5, 45, -10, -50, 0},
                               {IDC_PATH_LIST, C, 0, 0, 0, 0, 65500},
                               {IDC_RESULTS_LABEL, M, 5, 5, 100, 12, 0},
                               {IDC_RESULT_LIST, M, 5, 20, -10, -100, 0},
                               {IDC_RESULT_LIST, C, 0, 0, 0, 0, 65500},
                               {IDC_ON_TOP, M, -30, 10, 60, 20, 0},
                               {IDC_ABOUT, M, 70, 6, 80, 25, 0},
                               {int(ID_HELP), M, -150, 6, 80, 25, 0},
                               {IDC_STATUS1, M, 0, -70, 0, 12, 0},
                               {IDC_STATUS2, M, 0, -50, 0, 12, 0},
                               {IDC_CLEAR, M, -31, -30, 74, 25, 0},
                               {IDC_AUTO_SELECT, M, -33, -30, 74, 25, 0},
                               {IDC_SEARCH, M, -35, -30, 74, 25, 0},
                               {IDC_DELETE_FILES, M, -37, -30, 74, 25, 0},
                           }};

// A different scroll-bar width moves only the two column widths.
LayoutRow WithScrollBar(const LayoutRow& row, const std::string& name, int nScrollBar, unsigned int nColumnWidth) {
    // Works on a copy, so the source table stays as it is. The new width is passed in rather than
    // computed, which keeps the expected number independent of the layout code.
    LayoutRow wide = row;
    wide.name = name;
    wide.nScrollBar = nScrollBar;
    for (Placement& p : wide.steps) {
        if (p.action == LayoutAction::ColumnWidth) p.nColumnWidth = nColumnWidth;
    }
    return wide;
}

// 400 - 21 - 20 = 359, five less than in the source table for a bar five wider. It must stay below
// kClient400x360, because objects in one source file are initialised in the order of their
// definitions.
const LayoutRow kWideScrollBar = WithScrollBar(kClient400x360, "Client400x360WideScrollBar", 21, 359);

class LayoutTableTest : public ::testing::TestWithParam<LayoutRow> {};

TEST_P(LayoutTableTest, EveryStepInOrder) {
    const LayoutRow& row = GetParam();
    const MainLayout layout = ComputeMainLayout(row.cx, row.cy, row.nScrollBar);
    // Fatal on a mismatch, since the loop indexes the layout by the expected row's length.
    ASSERT_EQ(layout.size(), row.steps.size());
    for (size_t i = 0; i < row.steps.size(); ++i) {
        const Placement& want = row.steps[i];
        const LayoutStep& got = layout[i];
        SCOPED_TRACE("step " + std::to_string(i + 1));
        EXPECT_EQ(got.nID, want.nID);
        EXPECT_EQ(got.action, want.action);
        // Only the fields that belong to the action are compared; what a step holds in the others
        // is left open.
        if (want.action == LayoutAction::Move) {
            EXPECT_EQ(got.x, want.x);
            EXPECT_EQ(got.y, want.y);
            EXPECT_EQ(got.cx, want.cx);
            EXPECT_EQ(got.cy, want.cy);
        } else {
            // The value is unsigned, so a client width of 0 gives 0 - 16 - 20 = -36, seen here as
            // 65536 - 36 = 65500.
            EXPECT_EQ(got.nColumnWidth, want.nColumnWidth);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, LayoutTableTest, ::testing::Values(kClient400x360, kClient0x0, kWideScrollBar),
                         [](const ::testing::TestParamInfo<LayoutRow>& info) { return info.param.name; });

// ---- the live window -------------------------------------------------------------------

class LiveLayoutTest : public AppTest {};

TEST_F(LiveLayoutTest, SizeMessagePlacesEveryControl) {
    CObservedMainDlg dlg;
    // Two maps because each list occurs twice in the table under one ID, once for its place and
    // once for its column. They are filled while the window exists and checked after it has
    // closed.
    std::map<int, CRect> placed;
    std::map<int, int> columns;
    const int nScrollBar = GetSystemMetrics(SM_CXVSCROLL);
    RunMain(dlg, [&] {
        // The client size travels in the message itself, width in the low word and height in the
        // high word.
        dlg.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(400, 360));
        for (const Placement& p : kClient400x360.steps) {
            CWnd* pControl = dlg.GetDlgItem(p.nID);
            // A failed assertion leaves just this lambda, so the Escape below is skipped and the
            // fixture's watchdog has to close the dialog.
            ASSERT_NE(pControl, nullptr) << p.nID;
            if (p.action == LayoutAction::ColumnWidth) {
                columns[p.nID] = static_cast<CListCtrl*>(pControl)->GetColumnWidth(0);
                continue;
            }
            CRect r;
            pControl->GetWindowRect(&r);
            CPoint topLeft(r.left, r.top);
            // GetWindowRect reports screen coordinates while the table holds client ones. Shifting
            // the top left corner is enough, as width and height do not depend on the origin.
            dlg.ScreenToClient(&topLeft);
            placed[p.nID] = CRect(topLeft.x, topLeft.y, topLeft.x + r.Width(), topLeft.y + r.Height());
        }
        PressKey(ActiveModal(), Qt::Key_Escape);
    });

    for (const Placement& p : kClient400x360.steps) {
        SCOPED_TRACE("control " + std::to_string(p.nID));
        if (p.action == LayoutAction::ColumnWidth) {
            // Uses the scroll-bar width of the running system, so the table's 364 applies just
            // where that width is 16.
            EXPECT_EQ(columns[p.nID], 400 - nScrollBar - 20);
        } else {
            // CRect takes edges, not sizes: the paths list at 5, 45 with 390 by 70 becomes 5, 45,
            // 395, 115. A control that was not measured yields an empty rectangle here and fails.
            EXPECT_EQ(placed[p.nID], CRect(p.x, p.y, p.x + p.cx, p.y + p.cy));
        }
    }
}

TEST_F(LiveLayoutTest, MinimumTrackingSizeIs400x400AndNothingElse) {
    CObservedMainDlg dlg;
    // The eight numbers all differ, so a handler that writes to a wrong field, or swaps two of
    // them, shows up in the checks below.
    MINMAXINFO info;
    info.ptMaxSize = {1111, 2222};
    info.ptMaxPosition = {-3, -4};
    info.ptMinTrackSize = {1, 2};
    info.ptMaxTrackSize = {3333, 4444};
    CRect afterDrag;
    RunMain(dlg, [&] {
        dlg.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        // What a drag of the frame asks for: a smaller window.
        dlg.GetWidget()->resize(250, 200);
        // Measured before Escape, while there is still a window to ask.
        dlg.GetWindowRect(&afterDrag);
        PressKey(ActiveModal(), Qt::Key_Escape);
    });

    EXPECT_EQ(info.ptMinTrackSize.x, 400);
    EXPECT_EQ(info.ptMinTrackSize.y, 400);
    EXPECT_EQ(info.ptMaxSize.x, 1111);
    EXPECT_EQ(info.ptMaxSize.y, 2222);
    EXPECT_EQ(info.ptMaxPosition.x, -3);
    EXPECT_EQ(info.ptMaxPosition.y, -4);
    EXPECT_EQ(info.ptMaxTrackSize.x, 3333);
    EXPECT_EQ(info.ptMaxTrackSize.y, 4444);
    // The system refuses a window smaller than that.
    EXPECT_EQ(afterDrag.Width(), 400);
    EXPECT_EQ(afterDrag.Height(), 400);
}

}  // namespace
