// Files dropped in: only a list with WS_EX_ACCEPTFILES takes a drag of local files, and
// it gets WM_DROPFILES with the paths in order; every other drag is refused.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "platform/window/dropfiles.h"
#include "tests/drop_recording_list.h"
#include "tests/window_fixture.h"

using namespace wt;

namespace {

struct DropRow {
    const char* name;
    bool bAcceptFiles;
    bool bSubclassed;  // a program object with a WM_DROPFILES handler
    std::vector<QUrl> urls;
    bool bEnterAccepted;
    std::vector<std::string> dropped;
};
// The row's name, not its bytes, in test names and failures.
void PrintTo(const DropRow& row, std::ostream* os) { *os << row.name; }

class FileDrop : public ::testing::TestWithParam<DropRow> {
protected:
    void SetUp() override { RegisterTestTemplates(); }
};

TEST_P(FileDrop, OnlyAListThatAcceptsFilesTakesLocalFiles) {
    const DropRow& row = GetParam();
    CRecordingDialog dlg(IDD_SAMPLE);
    ASSERT_TRUE(dlg.Create(IDD_SAMPLE));
    dlg.ShowWindow(SW_SHOW);
    CDropRecordingList list;
    const DWORD exStyle = row.bAcceptFiles ? WS_EX_ACCEPTFILES : 0;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT, RECT{0, 0, 120, 80}, &dlg, 4321, exStyle));
    if (!row.bSubclassed) list.UnsubclassWindow();  // messages go to nobody's handler
    QWidget* target = static_cast<QAbstractScrollArea*>(dlg.GetDlgItem(4321)->GetWidget())->viewport();
    EXPECT_EQ(target->acceptDrops(), row.bAcceptFiles);

    QMimeData data;
    data.setUrls(QList<QUrl>(row.urls.begin(), row.urls.end()));
    const QPoint p(10, 10);
    QDragEnterEvent enter(p, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_EQ(enter.isAccepted(), row.bEnterAccepted);
    if (enter.isAccepted()) {
        QDropEvent drop(QPointF(p), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    }
    EXPECT_EQ(list.m_dropped, row.dropped);
    // The dialog itself takes no drops.
    EXPECT_FALSE(dlg.GetWidget()->acceptDrops());
    dlg.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(
    Drop, FileDrop,
    ::testing::Values(
        DropRow{"local_folders_in_order",
                true,
                true,
                {QUrl::fromLocalFile(QStringLiteral("/srv/b")), QUrl::fromLocalFile(QStringLiteral("/srv/a"))},
                true,
                {"/srv/b", "/srv/a"}},
        DropRow{
            "refused_without_accept_files", false, true, {QUrl::fromLocalFile(QStringLiteral("/srv/a"))}, false, {}},
        DropRow{"web_address_refused", true, true, {QUrl(QStringLiteral("https://example.org/x"))}, false, {}},
        DropRow{"unhandled_drop_is_freed_by_default",
                true,
                false,
                {QUrl::fromLocalFile(QStringLiteral("/srv/a"))},
                true,
                {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
