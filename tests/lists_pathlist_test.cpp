// The search-paths list: dropped folders become rows; drags, right clicks and label
// edits change nothing.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

#include <string>
#include <vector>

#include "platform/window/fileuri.h"
#include "platform/shell/oledrag.h"
#include "platform/window/qt/qtconv.h"
#include "platform/shell/shellapi.h"
#include "platform/window/qt/qt_dropmime.h"
#include "tests/lists_harness.h"

using namespace liststest;

namespace {

// Each row goes in at the current item count, that is, at the end, so the rows keep the order of
// the vector. Image, state and item data are all 0, the same values DropFilesTest expects of every
// row after a drop.
void AddExistingRows(CPathListCtrl& list, const std::vector<std::string>& rows) {
    for (const std::string& r : rows)
        list.InsertItem(LVIF_TEXT | LVIF_IMAGE, list.GetItemCount(), r.c_str(), 0, 0, 0, 0);
}

// The length is passed along with the pointer, so each path is taken by its byte count and not by
// a search for its end. The handle belongs to the caller until the list finishes it.
HDROP DropOf(const std::vector<std::string>& paths) {
    std::vector<CString> v;
    for (const std::string& p : paths) v.emplace_back(p.c_str(), int(p.size()));
    return HDropFromPaths(v);
}

// ---- drops handed to the list as WM_DROPFILES ------------------------------------------

const std::string kLong(5000, 'x');

// One case: `existing` is inserted first, `dropped` is then sent, and `after` is the whole list
// expected, existing rows included.
struct DropRow {
    std::string name;
    std::vector<std::string> existing;
    std::vector<std::string> dropped;
    std::vector<std::string> after;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const DropRow& row, std::ostream* os) { *os << row.name; }

class DropFilesTest : public ListsHostTest, public ::testing::WithParamInterface<DropRow> {};

TEST_P(DropFilesTest, AppendsEveryDroppedPathInOrder) {
    const DropRow& row = GetParam();
    CPathListCtrl& list = m_dlg.m_paths;
    AddExistingRows(list, row.existing);

    HDROP hDrop = DropOf(row.dropped);
    // Index 0xFFFFFFFF asks for the number of files. Checking it before the message gives meaning
    // to the 0 expected afterwards: the handle was known until the list handled it.
    ASSERT_EQ(DragQueryFile(hDrop, 0xFFFFFFFF, nullptr, 0), UINT(row.dropped.size()));

    // SendMessage returns only after the list has handled the drop, so the results can be checked
    // at once. The list finishes the handle; the test must not do so again.
    list.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(hDrop));

    // The list finished the handle: the shell layer no longer knows it.
    EXPECT_EQ(DragQueryFile(hDrop, 0xFFFFFFFF, nullptr, 0), 0u);

    EXPECT_EQ(Texts(list), row.after);
    for (int i = 0; i < list.GetItemCount(); ++i) {
        LVITEM item;
        item.mask = LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
        item.iItem = i;
        // GetItem reports only the state bits asked for, so the full mask makes a stray selection
        // or focus bit show up too.
        item.stateMask = ~0u;
        ASSERT_TRUE(list.GetItem(&item));
        EXPECT_EQ(item.iImage, 0) << i;
        EXPECT_EQ(item.lParam, 0) << i;
        EXPECT_EQ(item.state, 0u) << i;
    }
}

// The path of the last row is "/" and 5,000 letters, 5,001 bytes, of which the first MAX_PATH - 1
// are expected. The byte \xe9 followed by a space is not valid UTF-8, so a round trip through
// Unicode text would change it. The names become part of the test names, so they must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, DropFilesTest,
    ::testing::Values(
        DropRow{"ThreeFoldersAfterExistingRows",
                {"/srv/old"},
                {"/home/u/b", "/home/u/a", "/mnt/c"},
                {"/srv/old", "/home/u/b", "/home/u/a", "/mnt/c"}},
        DropRow{"FolderAlreadyListed", {"/home/u/a"}, {"/home/u/a"}, {"/home/u/a", "/home/u/a"}},
        DropRow{"AFile", {}, {"/home/u/notes.txt"}, {"/home/u/notes.txt"}},
        DropRow{"NothingDropped", {"/srv/old"}, {}, {"/srv/old"}},
        DropRow{
            "ExactBytesKept", {}, {"/home/u/caf\xe9 dir", "/home/u/100% x"}, {"/home/u/caf\xe9 dir", "/home/u/100% x"}},
        // This platform's limit: 4,095 bytes and the NUL.
        DropRow{"PathLongerThanTheLimitIsCut", {}, {"/" + kLong}, {("/" + kLong).substr(0, MAX_PATH - 1)}}),
    [](const ::testing::TestParamInfo<DropRow>& info) { return info.param.name; });

// ---- drops from the window system ------------------------------------------------------

// Delivers a drag of paths at pt of window w the way the window system does: to the
// widget under the point that accepts drops, or to none. Returns whether it was taken.
bool DragAndDrop(QWidget* pTop, QPoint ptInTop, const std::vector<std::string>& paths) {
    // childAt gives the innermost visible child, or null over bare window. From there the search
    // climbs to the first widget that accepts drops and ends at the window, so a list's inner
    // widget need not accept drops itself.
    QWidget* target = pTop->childAt(ptInTop);
    if (!target) target = pTop;
    while (target && !target->acceptDrops()) target = target->isWindow() ? nullptr : target->parentWidget();
    if (!target) return false;
    QMimeData mime;
    QList<QUrl> urls;
    // fromEncoded reads the URI as already percent-encoded, so escapes in it are not escaped a
    // second time.
    for (const std::string& p : paths)
        urls.push_back(QUrl::fromEncoded(qtconv::toBytes(FileUriFromPath(CString(p.c_str())))));
    mime.setUrls(urls);
    // Drag events carry positions in the receiver's own coordinates. mapFrom needs pTop to be the
    // target or one of its ancestors, which the climb above ensures.
    const QPoint pt = target->mapFrom(pTop, ptInTop);
    QDragEnterEvent enter(pt, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A widget that refuses the enter event gets no drop, as in a real drag.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(pt), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &mime, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

enum class Target { PathList, ResultList, Background };

// `pathRows` is the path list's whole content afterwards, as the test adds no rows beforehand.
struct WindowDropRow {
    std::string name;
    Target target;
    bool bTaken;
    std::vector<std::string> pathRows;
};
void PrintTo(const WindowDropRow& row, std::ostream* os) { *os << row.name; }

class WindowDropTest : public ListsHostTest, public ::testing::WithParamInterface<WindowDropRow> {};

TEST_P(WindowDropTest, OnlyThePathListTakesFiles) {
    const WindowDropRow& row = GetParam();
    QWidget* pTop = m_dlg.GetWidget();
    QPoint pt;
    // geometry() is relative to the parent widget, so the centres are valid points of pTop only
    // while both lists are its direct children. The background point, 2 pixels from the left and
    // bottom edges, must stay clear of controls.
    switch (row.target) {
    case Target::PathList: pt = m_dlg.m_paths.GetWidget()->geometry().center(); break;
    case Target::ResultList: pt = m_dlg.m_results.GetWidget()->geometry().center(); break;
    case Target::Background: pt = QPoint(2, pTop->height() - 2); break;
    }

    EXPECT_EQ(DragAndDrop(pTop, pt, {"/home/u/a", "/home/u/b c"}), row.bTaken);

    EXPECT_EQ(Texts(m_dlg.m_paths), row.pathRows);
    EXPECT_EQ(m_dlg.m_results.GetItemCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WindowDropTest,
    ::testing::Values(WindowDropRow{"OnThePathList", Target::PathList, true, {"/home/u/a", "/home/u/b c"}},
                      WindowDropRow{"OnTheResultList", Target::ResultList, false, {}},
                      WindowDropRow{"OnTheBackground", Target::Background, false, {}}),
    [](const ::testing::TestParamInfo<WindowDropRow>& info) { return info.param.name; });

// ---- what the list does not do ---------------------------------------------------------

class PathListInertTest : public ListsHostTest {
protected:
    void SetUp() override {
        ListsHostTest::SetUp();
        AddExistingRows(m_dlg.m_paths, {"/home/u/a", "/home/u/b"});
        // The hook stands in for the drag itself: it counts the call and reports that nothing was
        // done with the files.
        SetDragDropHook([this](const std::vector<CString>&, const CString&, DWORD) {
            ++m_nDrags;
            return DROPEFFECT_NONE;
        });
    }
    void TearDown() override {
        // The hook captures this fixture, so it must be gone before the fixture is.
        SetDragDropHook({});
        ListsHostTest::TearDown();
    }
    int m_nDrags = 0;
};

// The gesture that drags a file out of the result list, here beside it, starts nothing on
// the path list: no drag, and the list keeps the notification, so no parent can act on it.
TEST_F(PathListInertTest, RowDragStartsNothing) {
    // Row 0 is the header, row 1 /g/a and row 2 /g/b, so the press lands on a file row.
    FillResults(m_dlg.m_results, "H /g/a /g/b");
    PressAndDrag(m_dlg.m_results, RowPoint(m_dlg.m_results, 2));
    // This is the control: if the gesture started no drag here, an unchanged count after the same
    // gesture on the path list would prove nothing.
    ASSERT_EQ(m_nDrags, 1) << "the gesture is no drag in this host";
    // Drops what the result list's drag left behind, so that anything found below comes from the
    // path list.
    m_dlg.m_parentNotifications.clear();

    PressAndDrag(m_dlg.m_paths, RowPoint(m_dlg.m_paths, 0));

    EXPECT_EQ(m_nDrags, 1);
    EXPECT_TRUE(m_dlg.m_parentNotifications.empty());
    EXPECT_EQ(Texts(m_dlg.m_paths), (std::vector<std::string>{"/home/u/a", "/home/u/b"}));
}

TEST_F(PathListInertTest, RightClickDoesNothing) {
    RightClick(m_dlg.m_paths, RowPoint(m_dlg.m_paths, 1));

    // Without this count, unchanged rows could also mean that the click never arrived.
    EXPECT_EQ(m_dlg.m_nRightClicks, 1);
    EXPECT_EQ(m_dlg.m_lastRightClickResult, 0);
    EXPECT_EQ(Texts(m_dlg.m_paths), (std::vector<std::string>{"/home/u/a", "/home/u/b"}));
}

TEST_F(PathListInertTest, EditedLabelReverts) {
    CPathListCtrl& list = m_dlg.m_paths;
    Click(list, RowPoint(list, 1));
    ASSERT_TRUE(list.EditLabel(1));
    // findChild searches all descendants, so the editor is found even when it sits inside an inner
    // widget of the list.
    QLineEdit* pEditor = list.GetWidget()->findChild<QLineEdit*>();
    ASSERT_NE(pEditor, nullptr);
    pEditor->setText("/somewhere/else");
    // Setting the text does not end the edit; the Return key does, as when a user confirms the new
    // label.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(pEditor, &enter);
    // Lets queued events run, so a change applied late would still be seen by the check below.
    QApplication::processEvents();

    EXPECT_EQ(Texts(list), (std::vector<std::string>{"/home/u/a", "/home/u/b"}));
}

TEST_F(PathListInertTest, SeveralRowsSelectedChangeNothingElse) {
    CPathListCtrl& list = m_dlg.m_paths;
    Click(list, RowPoint(list, 0));
    // Ctrl adds row 1 to the selection; a plain click would replace row 0 and leave a count of 1.
    Click(list, RowPoint(list, 1), Qt::ControlModifier);

    EXPECT_EQ(list.GetSelectedCount(), 2u);
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"/home/u/a", "/home/u/b"}));
}

}  // namespace
