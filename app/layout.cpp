// The main window's layout table. In: a client size and the scroll-bar width. Out: the
// fifteen steps: thirteen moves and the two column widths. Dropped: nothing, not even
// negative sizes from a minimized window; the window layer takes them as they come.
#include "app/layout.h"

#include "platform/window/winmsg.h"
#include "res/resource.h"

namespace {

LayoutStep Move(int nID, int x, int y, int cx, int cy) { return {LayoutAction::Move, nID, x, y, cx, cy, 0}; }

// Column 0's width for client width cx: the low 16 bits of cx - scroll bar - 20.
unsigned int LayoutColumnWidth(int cx, int nScrollBarWidth) {
    return static_cast<unsigned int>(cx - nScrollBarWidth - 20) & 0xFFFFu;
}

LayoutStep Column(int nID, int cx, int nScrollBarWidth) {
    return {LayoutAction::ColumnWidth, nID, 0, 0, 0, 0, LayoutColumnWidth(cx, nScrollBarWidth)};
}

}  // namespace

MainLayout ComputeMainLayout(int cx, int cy, int nScrollBarWidth) {
    const int h = (cy - 150) / 3;
    const int w = cx - 10;
    const int q = w / 4;
    const int b = cy - 30;
    return {{
        Move(IDC_PATHS_LABEL, 5, 30, 100, 12),
        Move(IDC_PATH_LIST, 5, 45, w, h),
        Column(IDC_PATH_LIST, cx, nScrollBarWidth),
        Move(IDC_RESULTS_LABEL, 5, h + 55, 100, 12),
        Move(IDC_RESULT_LIST, 5, h + 70, w, 2 * h),
        Column(IDC_RESULT_LIST, cx, nScrollBarWidth),
        Move(IDC_ON_TOP, cx / 2 - 30, 10, 60, 20),
        Move(IDC_ABOUT, 70, 6, 80, 25),
        Move(int(ID_HELP), cx - 150, 6, 80, 25),
        Move(IDC_STATUS1, cx / 8, cy - 70, (3 * cx) / 4, 12),
        Move(IDC_STATUS2, cx / 8, cy - 50, (3 * cx) / 4, 12),
        Move(IDC_CLEAR, q / 2 - 30, b, 74, 25),
        Move(IDC_AUTO_SELECT, (3 * q) / 2 - 30, b, 74, 25),
        Move(IDC_SEARCH, (5 * q) / 2 - 30, b, 74, 25),
        Move(IDC_DELETE_FILES, (7 * q) / 2 - 30, b, 74, 25),
    }};
}
