// Files dropped on the program's windows, through the window layer's drop glue: the list
// that accepts files gets WM_DROPFILES with the exact bytes of every path; every other
// window refuses the drag, so the cursor shows the refusal.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include "platform/window/dialog.h"
#include "platform/window/dlgtemplate.h"
#include "platform/window/listctrl.h"
#include "platform/shell/shellapi.h"
#include "tests/drop_recording_list.h"
#include "tests/shell_fixture.h"

namespace {

constexpr UINT IDD_DROPTEST = 9501;
constexpr int IDC_ACCEPTING = 1201;
constexpr int IDC_REFUSING = 1202;
constexpr int IDC_BUTTON = 1203;
// Differs from the three control ids above, so a row's target can select the dialog where no
// GetDlgItem lookup applies.
constexpr int kBackground = 0;  // the dialog itself

// Each parameter row calls this, and rows can share one process, so the static flag keeps the
// template from being registered again. The two lists differ in WS_EX_ACCEPTFILES and position
// only, which ties a difference in drop behaviour to that style.
void RegisterDropTemplate() {
    static bool bDone = false;
    if (bDone) return;
    bDone = true;
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const DWORD list = child | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER;
    RegisterDialogTemplate(DialogTemplate{
        IDD_DROPTEST,
        "Drops",
        0,
        0,
        220,
        120,
        "DejaVu Sans",
        8,
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
        0,
        {
            {DialogControlKind::ListView, IDC_ACCEPTING, "", 5, 5, 100, 80, list, WS_EX_ACCEPTFILES | WS_EX_STATICEDGE},
            {DialogControlKind::ListView, IDC_REFUSING, "", 110, 5, 100, 80, list, WS_EX_STATICEDGE},
            {DialogControlKind::PushButton, IDC_BUTTON, "Button", 5, 95, 50, 14, child | WS_TABSTOP, 0},
        }});
}

// One drag: the raw text/uri-list bytes, the control id it goes to, and the outcome. A row with
// accepted false needs an empty dropped list, because the test then sends no drop at all.
struct WindowDropRow {
    std::string name;
    int target;
    std::string uriList;
    bool accepted;
    std::vector<std::string> dropped;
};
void PrintTo(const WindowDropRow& row, std::ostream* os) { *os << row.name; }

class WindowDropTest : public ::testing::TestWithParam<WindowDropRow> {};

// Percent escapes must come back as single bytes: %20 a space, %25 a percent sign, %0A a newline
// inside the name. %E9 alone is not valid UTF-8, so a path passed through a Unicode string on the
// way would lose that byte.
const char kFileList[] = "file:///d/a%20b\r\nfile:///d/100%25\r\nfile:///d/caf%E9\r\nfile:///d/two%0Alines\r\n";

TEST_P(WindowDropTest, OnlyTheAcceptingListTakesLocalFiles) {
    const WindowDropRow& row = GetParam();
    RegisterDropTemplate();
    CDialog dlg(IDD_DROPTEST);
    ASSERT_TRUE(dlg.Create(IDD_DROPTEST));
    dlg.ShowWindow(SW_SHOW);
    // Both lists record, so a drop that reached the wrong one shows up in its count.
    CDropRecordingList accepting, refusing;
    ASSERT_TRUE(accepting.SubclassDlgItem(IDC_ACCEPTING, &dlg));
    ASSERT_TRUE(refusing.SubclassDlgItem(IDC_REFUSING, &dlg));

    QWidget* target = row.target == kBackground ? dlg.GetWidget() : dlg.GetDlgItem(row.target)->GetWidget();
    if (auto* area = qobject_cast<QAbstractScrollArea*>(target)) target = area->viewport();  // drags arrive there
    ASSERT_NE(target, nullptr);

    // The events keep only a pointer to this object, so it has to outlive all three of them.
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), QByteArray(row.uriList.data(), qsizetype(row.uriList.size())));
    const QPoint p(10, 10);
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(p, offered, &data, Qt::LeftButton, Qt::NoModifier);
    // Cleared beforehand, so an accepted state afterwards comes from the handling and not from the
    // event's initial value.
    enter.setAccepted(false);
    QApplication::sendEvent(target, &enter);
    EXPECT_EQ(enter.isAccepted(), row.accepted);
    // Sent after the enter because Qt passes moves and drops on only to a widget that accepted the
    // enter.
    QDragMoveEvent move(p, offered, &data, Qt::LeftButton, Qt::NoModifier);
    move.setAccepted(false);
    QApplication::sendEvent(target, &move);
    EXPECT_EQ(move.isAccepted(), row.accepted);
    if (row.accepted) {
        QDropEvent drop(QPointF(p), offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        EXPECT_TRUE(drop.isAccepted());
        EXPECT_EQ(drop.dropAction(), Qt::CopyAction);  // a drop never takes the files away
    }
    EXPECT_EQ(accepting.m_dropped, row.dropped);
    // One message carries the whole drop: four paths in the first row still count as 1.
    EXPECT_EQ(accepting.m_nDrops, row.accepted ? 1 : 0);
    EXPECT_EQ(refusing.m_nDrops, 0);
    dlg.DestroyWindow();
}

// A web address among files is skipped without spoiling the drop, so the second row yields /d/a
// alone; with no local file left, the drag itself is refused.
INSTANTIATE_TEST_SUITE_P(
    Targets, WindowDropTest,
    ::testing::Values(
        WindowDropRow{"AcceptingListExactBytes",
                      IDC_ACCEPTING,
                      kFileList,
                      true,
                      {"/d/a b", "/d/100%", "/d/caf\xe9", "/d/two\nlines"}},
        WindowDropRow{"AcceptingListSkipsWebAddresses",
                      IDC_ACCEPTING,
                      "https://example.com/x\r\nfile:///d/a\r\n",
                      true,
                      {"/d/a"}},
        WindowDropRow{"AcceptingListRefusesOnlyWebAddresses", IDC_ACCEPTING, "https://example.com/x\r\n", false, {}},
        WindowDropRow{"ListWithoutAcceptFiles", IDC_REFUSING, kFileList, false, {}},
        WindowDropRow{"Button", IDC_BUTTON, kFileList, false, {}},
        WindowDropRow{"DialogBackground", kBackground, kFileList, false, {}}),
    shelltest::RowName());

}  // namespace
