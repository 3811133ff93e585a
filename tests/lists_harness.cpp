/*
 * Hosts the path list and the result list in one dialog, and lets tests drive and read both. The
 * fixture registers the template and creates the dialog, whose OnInitDialog ties the two list
 * objects to the template's controls. Rows go in as short words and come back as words or state
 * letters, so tests compare plain strings. The mouse helpers send Qt events straight to a list's
 * viewport, and the notifications that follow collect in vectors that nothing here clears while
 * the dialog lives.
 */
#include "tests/lists_harness.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QScrollBar>

#include <sstream>

namespace liststest {

void RegisterHostTemplate() {
    // SetUp calls this before each test, so every call after the first finds the template and
    // stops here.
    if (FindDialogTemplate(IDD_LISTS_HOST)) return;
    DialogTemplate t{
        IDD_LISTS_HOST,
        "Lists",
        0,
        0,
        260,
        220,
        "MS Sans Serif",
        8,
        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
        0,
        {
            {DialogControlKind::ListView, IDC_PATHS, "", 7, 7, 246, 50, PATH_LIST_STYLE, PATH_LIST_EXSTYLE},
            {DialogControlKind::ListView, IDC_RESULTS, "", 7, 64, 246, 150, RESULT_LIST_STYLE, RESULT_LIST_EXSTYLE},
        }};
    RegisterDialogTemplate(t);
}

BEGIN_MESSAGE_MAP(CRecordingResultList, CResultListCtrl)
    MapNotifyReflect(LVN_ITEMCHANGED, &CRecordingResultList::OnItemChangedRecorded),
END_MESSAGE_MAP()

void CRecordingResultList::OnItemChangedRecorded(NMHDR* pNMHDR, LRESULT* pResult) {
    const auto* p = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    // Recorded before the list's own handler runs, so any change that handler makes in turn is
    // listed after the one that led to it.
    m_changes.push_back({p->iItem, p->uOldState, p->uNewState});
    OnItemChanged(pNMHDR, pResult);
}

// A row going from highlighted only to neither bit counts. Losing only the selection, or both bits
// in one change, does not, because the old state still has LVIS_SELECTED.
int CRecordingResultList::HighlightsDropped() const {
    int n = 0;
    for (const ItemChange& c : m_changes) {
        const bool bWasHighlighted = (c.uOld & LVIS_DROPHILITED) != 0;
        const bool bIsHighlighted = (c.uNew & LVIS_DROPHILITED) != 0;
        // The rule's own step: the selection was gone already, the highlight goes now.
        if (bWasHighlighted && !bIsHighlighted && !(c.uOld & LVIS_SELECTED) && !(c.uNew & LVIS_SELECTED)) ++n;
    }
    return n;
}

BEGIN_MESSAGE_MAP(CListsHostDlg, CDialog)
    MapNotify(NM_RCLICK, IDC_PATHS, &CListsHostDlg::OnPathRightClick),
        MapNotify(LVN_BEGINDRAG, IDC_PATHS, &CListsHostDlg::OnAnyNotify),
        MapNotify(LVN_BEGINDRAG, IDC_RESULTS, &CListsHostDlg::OnAnyNotify),
        MapNotify(LVN_ITEMCHANGED, IDC_RESULTS, &CListsHostDlg::OnAnyNotify),
END_MESSAGE_MAP()

BOOL CListsHostDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_paths.SubclassDlgItem(IDC_PATHS, this);
    m_results.SubclassDlgItem(IDC_RESULTS, this);
    // A report view shows its rows under a column, and the template defines none. The mask names
    // the width alone, so no other field of col has to be filled.
    for (CListCtrl* pList : {static_cast<CListCtrl*>(&m_paths), static_cast<CListCtrl*>(&m_results)}) {
        LVCOLUMN col;
        col.mask = LVCF_WIDTH;
        col.cx = 400;
        pList->InsertColumn(0, &col);
    }
    return TRUE;
}

void CListsHostDlg::OnPathRightClick(NMHDR* pNMHDR, LRESULT* pResult) {
    ++m_nRightClicks;
    *pResult = -1;
    // The result is preset to -1, so m_lastRightClickResult tells whether NoOpNotify wrote an
    // answer or left it alone.
    CPathListCtrl::NoOpNotify(pNMHDR, pResult);
    m_lastRightClickResult = *pResult;
}

void CListsHostDlg::OnAnyNotify(NMHDR* pNMHDR, LRESULT* pResult) {
    m_parentNotifications.push_back(pNMHDR->code);
    *pResult = 0;
}

std::vector<std::string> Words(const std::string& rows) {
    std::vector<std::string> words;
    std::istringstream in(rows);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Device and known flags are the same for every call; only nInode tells two such files apart.
CFileSeen SeenOnOneDevice(std::uint64_t nInode) {
    CFileSeen seen;
    seen.id.nInode = nInode;
    seen.id.nDevice = 1;
    seen.id.bKnown = true;
    seen.stamp.bKnown = true;
    return seen;
}

CFileSeen SeenNow(const std::string& path) {
    CFileSeen seen;
    bool bRegular = false;
    GetFileSeen(path.c_str(), &seen, &bRegular);
    return seen;
}

// Appends to what the list holds. Only file rows take a number: "H a b H c" gives a, b and c the
// inodes 1, 2 and 3. Each call starts again at 1, so rows from two calls can share an identity.
void FillResults(CResultListCtrl& list, const std::string& rows) {
    std::uint64_t nInode = 0;
    for (const std::string& w : Words(rows)) {
        if (w == "H")
            list.AppendHeaderRow();
        else
            list.AppendFileRow(w.c_str(), SeenOnOneDevice(++nInode));
    }
}

std::vector<std::string> Texts(const CListCtrl& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        const CString text = list.GetItemText(i, 0);
        out.emplace_back(text.GetString(), size_t(text.GetLength()));
    }
    return out;
}

// The item's tag decides what is a header, not its text, though a file row whose text is "H" reads
// the same in the outcome.
std::vector<std::string> ResultRowList(const CListCtrl& list) {
    std::vector<std::string> out = Texts(list);
    for (int i = 0; i < int(out.size()); ++i)
        if (list.GetItemData(i) == CResultListCtrl::TAG_HEADER) out[size_t(i)] = "H";
    return out;
}

std::string ResultRows(const CListCtrl& list) {
    std::string out;
    for (const std::string& row : ResultRowList(list)) out += (out.empty() ? "" : " ") + row;
    return out;
}

std::string MarkStates(const CListCtrl& list) {
    std::string out;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        // The mask drops other state bits such as focus, so each case can compare the whole value.
        switch (list.GetItemState(i, LVIS_MARKED)) {
        case LVIS_MARKED: out += 'M'; break;
        case LVIS_SELECTED: out += 'S'; break;
        case LVIS_DROPHILITED: out += 'D'; break;
        default: out += '.'; break;
        }
    }
    return out;
}

// Stops at the shorter of string and list. "M.S" on four rows marks row 0, clears row 1, selects
// row 2 and leaves row 3 as it was.
void SetMarkStates(CListCtrl& list, const std::string& states) {
    for (int i = 0; i < int(states.size()) && i < list.GetItemCount(); ++i) {
        UINT n = 0;
        if (states[size_t(i)] == 'M') n = LVIS_MARKED;
        if (states[size_t(i)] == 'S') n = LVIS_SELECTED;
        if (states[size_t(i)] == 'D') n = LVIS_DROPHILITED;
        list.SetItemState(i, n, LVIS_MARKED);
    }
}

// A scroll area takes mouse input on its viewport, and item positions are relative to it, not to
// the outer frame.
QWidget* Viewport(const CListCtrl& list) {
    auto* area = qobject_cast<QAbstractScrollArea*>(list.GetWidget());
    return area ? area->viewport() : list.GetWidget();
}

// The point is halfway down the row: top 20 and bottom 36 give y = 28. A row scrolled out of view
// gives a point outside the viewport, so call ScrollIntoView first.
QPoint RowPoint(const CListCtrl& list, int nRow, bool bOnImage) {
    RECT r;
    EXPECT_TRUE(list.GetItemRect(nRow, &r));
    const int y = (r.top + r.bottom) / 2;
    // The image sits at the row's left; the label follows it.
    return QPoint(bOnImage ? r.left + 4 : r.left + 40, y);
}

// Half a row's height under the last row: one spanning 40 to 56 gives y = 64. An empty list has no
// row to measure, so a fixed point serves.
QPoint BelowLastRow(const CListCtrl& list) {
    const int n = list.GetItemCount();
    RECT r;
    if (n == 0 || !list.GetItemRect(n - 1, &r)) return QPoint(20, 5);
    return QPoint(20, r.bottom + (r.bottom - r.top) / 2);
}

namespace {
void SendMouse(QWidget* w, QEvent::Type type, QPoint pt, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods) {
    // button is the one that changed and buttons are those still held, so a release passes
    // Qt::NoButton for the latter and a move passes it for the former. sendEvent returns only
    // after the handlers have run.
    QMouseEvent e(type, QPointF(pt), QPointF(w->mapToGlobal(pt)), button, buttons, mods,
                  QPointingDevice::primaryPointingDevice());
    QApplication::sendEvent(w, &e);
}
}  // namespace

void Click(CListCtrl& list, QPoint pt, Qt::KeyboardModifiers mods) {
    QWidget* w = Viewport(list);
    SendMouse(w, QEvent::MouseButtonPress, pt, Qt::LeftButton, Qt::LeftButton, mods);
    SendMouse(w, QEvent::MouseButtonRelease, pt, Qt::LeftButton, Qt::NoButton, mods);
}

// Qt's own order for a double click: the second press arrives as MouseButtonDblClick, after a
// complete first click.
void DoubleClick(CListCtrl& list, QPoint pt) {
    QWidget* w = Viewport(list);
    SendMouse(w, QEvent::MouseButtonPress, pt, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    SendMouse(w, QEvent::MouseButtonRelease, pt, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    SendMouse(w, QEvent::MouseButtonDblClick, pt, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    SendMouse(w, QEvent::MouseButtonRelease, pt, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
}

void RightClick(CListCtrl& list, QPoint pt) {
    QWidget* w = Viewport(list);
    SendMouse(w, QEvent::MouseButtonPress, pt, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    SendMouse(w, QEvent::MouseButtonRelease, pt, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
}

void PressAndDrag(CListCtrl& list, QPoint pt) {
    QWidget* w = Viewport(list);
    // With a drag distance of 10 this lies 33 pixels below pt. The one-pixel move comes first and
    // stays under the distance; the second move passes it with the button still held.
    const QPoint far = pt + QPoint(0, 3 * QApplication::startDragDistance() + 3);
    SendMouse(w, QEvent::MouseButtonPress, pt, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    SendMouse(w, QEvent::MouseMove, pt + QPoint(0, 1), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    SendMouse(w, QEvent::MouseMove, far, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    SendMouse(w, QEvent::MouseButtonRelease, far, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
}

void ScrollIntoView(CListCtrl& list, int nRow) {
    auto* area = qobject_cast<QAbstractScrollArea*>(list.GetWidget());
    if (!area) return;
    QScrollBar* bar = area->verticalScrollBar();
    const int nHeight = area->viewport()->height();
    // The rectangle is read anew after each step because scrolling moves it. The bound ends the
    // loop for a row taller than the viewport, which would otherwise step up and down for ever.
    for (int i = 0; i <= list.GetItemCount(); ++i) {
        RECT r;
        if (!list.GetItemRect(nRow, &r)) return;
        if (r.top < 0)
            bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        else if (r.bottom > nHeight)
            bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        else
            return;
    }
}

namespace {
// The progress widget may be a top-level window or sit anywhere inside one. Hidden ones are found
// too, hence the isVisible test in TrashProgressShowing.
std::vector<QWidget*> TrashProgressWindows() {
    std::vector<QWidget*> found;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        QWidget* p = w->objectName() == "TrashProgress" ? w : w->findChild<QWidget*>("TrashProgress");
        if (p) found.push_back(p);
    }
    return found;
}
}  // namespace

bool TrashProgressShowing() {
    for (QWidget* p : TrashProgressWindows())
        if (p->isVisible()) return true;
    return false;
}

// Clicks every button in the progress window, without looking for one by name; with no such window
// it does nothing.
void PressTrashCancel() {
    for (QWidget* p : TrashProgressWindows())
        for (QAbstractButton* b : p->findChildren<QAbstractButton*>()) b->click();
}

void ListsHostTest::SetUp() {
    RegisterHostTemplate();
    // A failed ASSERT leaves SetUp and the test body is skipped, but TearDown still runs.
    ASSERT_TRUE(m_dlg.Create(IDD_LISTS_HOST));
    ASSERT_NE(m_dlg.m_paths.GetSafeHwnd(), nullptr);
    ASSERT_NE(m_dlg.m_results.GetSafeHwnd(), nullptr);
}

void ListsHostTest::TearDown() {
    // The window may be gone already, if creation failed or the test destroyed it.
    if (m_dlg.GetSafeHwnd()) m_dlg.DestroyWindow();
}

}  // namespace liststest
