// List-view windows: rows drawn from CListData, input turned into messages.
#include "platform/window/qt/qt_listview.h"

#include <algorithm>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include "platform/window/imagelist.h"
#include "platform/window/listview.h"
#include "platform/window/qt/qt_dropmime.h"
#include "platform/window/qt/qt_imagelist.h"
#include "platform/window/qt/qt_input.h"
#include "platform/window/qt/qt_repaint.h"
#include "platform/window/qt/qtconv.h"

namespace {
// Turns Qt events on a scroll area into window messages sent through the glue, and paints the rows
// from the CListData that the widget holds. Row geometry follows the scroll bars: the vertical one
// counts rows, the horizontal one pixels, so ItemsChanged must run after the item count or column
// width changes. A label edit goes from ScheduleEdit through a timer to BeginEdit and ends in
// FinishEdit, and the parent can refuse it at the start or turn down its text at the end.
// Notifications can run code that changes or destroys the list, so handle and index are checked
// again after them.
constexpr int kMargin = 2;
constexpr int kIconGap = 4;
constexpr int kImageSize = 16;

// A row selected while the list has no focus stays visible, in a colour apart from the
// drop-highlight, which marks use. Styles whose inactive highlight is the active one
// (Fusion's is) get a tint of it over the base instead, with the ordinary text colour.
void InactiveSelectionColours(const QPalette& pal, QColor* pFill, QColor* pText) {
    const QColor active = pal.color(QPalette::Active, QPalette::Highlight);
    const QColor inactive = pal.color(QPalette::Inactive, QPalette::Highlight);
    if (inactive != active) {
        *pFill = inactive;
        *pText = pal.color(QPalette::Inactive, QPalette::HighlightedText);
        return;
    }
    const QColor base = pal.color(QPalette::Active, QPalette::Base);
    // The weights are percentages: a highlight channel of 0 over a base channel of 255 gives (0 +
    // 16575) / 100 = 165.
    const auto tint = [](int h, int b) { return (h * 35 + b * 65) / 100; };
    *pFill =
        QColor(tint(active.red(), base.red()), tint(active.green(), base.green()), tint(active.blue(), base.blue()));
    *pText = pal.color(QPalette::Active, QPalette::Text);
}

// A list view's record: its client area is the viewport, and it is the list view of its
// window.
class CListViewGlue final : public CWndGlue {
public:
    explicit CListViewGlue(CListViewWidget* pView) : CWndGlue(pView), m_pView(pView) {}
    QWidget* Client() const override { return m_pView->viewport(); }
    CListViewWidget* ListView() const override { return m_pView; }

private:
    CListViewWidget* const m_pView;
};

// Qt's buttons() is the state after the event, so a left press carries MK_LBUTTON and the release
// of that button does not.
WPARAM MouseFlags(const QMouseEvent* e) {
    WPARAM w = 0;
    if (e->buttons() & Qt::LeftButton) w |= MK_LBUTTON;
    if (e->buttons() & Qt::RightButton) w |= MK_RBUTTON;
    if (e->modifiers() & Qt::ShiftModifier) w |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier) w |= MK_CONTROL;
    return w;
}

// The vertical bar: a search appends rows far faster than a screen shows them, so a
// change of range (always exact) is drawn at a bounded rate.
class CRangeThrottledScrollBar : public QScrollBar {
public:
    CRangeThrottledScrollBar() : QScrollBar(Qt::Vertical), m_repaint(this) {}

protected:
    // The new range is already stored when Qt calls this, so only the drawing is put off. Changes
    // of value, steps or orientation take the base path at once.
    void sliderChange(SliderChange change) override {  // -> none
        if (change != SliderRangeChange) {
            QScrollBar::sliderChange(change);
        } else {
            m_repaint.Request();
        }
    }

private:
    CThrottledRepaint m_repaint;
};

// Runs for each registered view whichever image list goes, hence the comparisons. With the small
// list cleared, painting draws no icons and LabelRect drops their indent.
void ForgetImageList(void* pUser, const CImageList* pList) {
    CListData& d = static_cast<CListViewWidget*>(pUser)->Data();
    if (d.pSmallImages == pList) d.pSmallImages = nullptr;
    if (d.pNormalImages == pList) d.pNormalImages = nullptr;
}
}  // namespace

CListViewWidget::CListViewWidget(QWidget* pParent)
    : QAbstractScrollArea(pParent), m_pGlue(std::make_unique<CListViewGlue>(this)) {
    RegisterImageListUser(this, &ForgetImageList);
    setVerticalScrollBar(new CRangeThrottledScrollBar);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // Without tracking, moves arrive only while a button is held.
    viewport()->setMouseTracking(false);
    m_editTimer.setSingleShot(true);
    connect(&m_editTimer, &QTimer::timeout, this, [this] {
        // The row is taken and cleared before BeginEdit, whose notification can run code that
        // schedules another edit; clearing afterwards would lose that one.
        const int n = m_nScheduledEdit;
        m_nScheduledEdit = -1;
        if (n >= 0) BeginEdit(n);
    });
    ItemsChanged();
}

CListViewWidget::~CListViewWidget() {
    // The list lets go of borrowed image lists before it goes.
    UnregisterImageListUser(this);
    // The editor is a child of the viewport and is deleted only by the base destructors. Its last
    // events must not reach the filter of a half-destroyed list.
    if (m_pEditor) m_pEditor->removeEventFilter(this);
}

int CListViewWidget::RowHeight() const {
    // Measured once per font: a marking pass repaints its rows one by one, a million of
    // them after a large search.
    if (m_nRowHeight < 0 || !(font() == m_rowHeightFont)) {
        m_rowHeightFont = font();
        // A font 15 high gives max(15, 16) + 2 = 18. The image size sets a floor of 18, so the
        // divisions by the row height never meet zero.
        m_nRowHeight = std::max(fontMetrics().height(), kImageSize) + 2;
    }
    return m_nRowHeight;
}

int CListViewWidget::TopRow() const { return verticalScrollBar()->value(); }

// A viewport 100 high with rows of 18 holds 5; the partly shown sixth is not counted. The result
// is 0 when not even one row fits, so callers that need a page take at least 1.
int CListViewWidget::VisibleRows() const { return std::max(0, viewport()->height() / RowHeight()); }

// The index is not checked, and a row above the top one gets a negative y. With top row 10 and a
// row height of 18, row 12 starts at y = 36.
QRect CListViewWidget::RowRect(int nItem) const {
    const CListData* d = &m_data;
    const int x = -horizontalScrollBar()->value();
    const int w = d->bHasColumn && d->nColumnWidth >= 0 ? d->nColumnWidth : viewport()->width();
    return QRect(x, (nItem - TopRow()) * RowHeight(), w, RowHeight());
}

QRect CListViewWidget::LabelRect(int nItem) const {
    const CListData* d = &m_data;
    QRect r = RowRect(nItem);
    // With a small image list the label starts 2 + 16 + 4 = 22 pixels in, even for a row that has
    // no picture of its own, so labels stay aligned.
    const int nIndent = d->pSmallImages ? kMargin + kImageSize + kIconGap : kMargin;
    r.setLeft(r.left() + nIndent);
    if (r.width() < 0) r.setWidth(0);
    return r;
}

void CListViewWidget::ItemsChanged(int nFirstRow) {
    const CListData* d = &m_data;
    const int nCount = int(d->items.size());
    const int nPage = std::max(1, VisibleRows());
    QScrollBar* pBar = verticalScrollBar();
    // The maximum is the highest top row, not the last item: 100 items on a page of 20 give 80,
    // and a list that fits gives 0, which hides the bar.
    const int nMax = std::max(0, nCount - nPage);
    // A bar already shown that only grows stays shown: the scroll area need not hear of
    // it (its queued look at the bars costs more than a search's append of a row).
    const bool bQuiet = pBar->maximum() > 0 && nMax >= pBar->maximum();
    {
        // A blocker given null blocks nothing. Blocking holds back only signals: the bar's own
        // sliderChange is a virtual call and still asks for its repaint. A range that only grows
        // cannot clamp the value, so no change of value goes unheard.
        const QSignalBlocker quiet(bQuiet ? pBar : nullptr);
        pBar->setRange(0, nMax);
    }
    verticalScrollBar()->setPageStep(nPage);
    verticalScrollBar()->setSingleStep(1);
    // No column, or a negative width, counts as 0 and leaves nothing to scroll. A column of 300 in
    // a viewport of 200 gives a range of 0 to 100.
    const int nWidth = d->bHasColumn && d->nColumnWidth >= 0 ? d->nColumnWidth : 0;
    const int nViewWidth = viewport()->width();
    // A search appends thousands of rows and the font's metrics cost more than the row.
    if (nWidth != m_nBarColumnWidth || nViewWidth != m_nBarViewWidth || !(font() == m_barFont)) {
        m_nBarColumnWidth = nWidth;
        m_nBarViewWidth = nViewWidth;
        m_barFont = font();
        horizontalScrollBar()->setRange(0, std::max(0, nWidth - nViewWidth));
        horizontalScrollBar()->setPageStep(std::max(1, nViewWidth));
        horizontalScrollBar()->setSingleStep(std::max(1, fontMetrics().averageCharWidth()));
    }
    // The edited row is gone, so FinishEdit closes the editor and returns before it would notify
    // the parent.
    if (m_nEditItem >= nCount) FinishEdit(false);
    // Rows appended below the visible ones, as a search does thousands of times, leave
    // the picture as it is.
    if (nFirstRow <= TopRow() + VisibleRows()) viewport()->update();
}

// The rows may come in either order and are clipped to those in view, with a margin for a partly
// shown one. With top row 10 and 5 visible rows, 12 to 3 repaints rows 10 to 12.
void CListViewWidget::RepaintRows(int nFirst, int nLast) {
    if (nLast < nFirst) std::swap(nFirst, nLast);
    const int nTop = TopRow();
    const int first = std::max(nFirst, nTop);
    const int last = std::min(nLast, nTop + VisibleRows() + 1);
    if (first > last) return;
    viewport()->update(QRect(0, (first - nTop) * RowHeight(), viewport()->width(), (last - first + 1) * RowHeight()));
}

// Scrolls as little as it can: with top row 0 and 5 whole rows, item 7 makes the top row 3 and so
// becomes the last whole row. The bar clamps to its range, so ItemsChanged must come first for
// newly added rows.
void CListViewWidget::EnsureVisible(int nItem) {
    const int nTop = TopRow();
    const int nPage = std::max(1, VisibleRows());
    if (nItem < nTop)
        verticalScrollBar()->setValue(nItem);
    else if (nItem >= nTop + nPage)
        verticalScrollBar()->setValue(nItem - nPage + 1);
}

void CListViewWidget::paintEvent(QPaintEvent* e) {
    const CListData* d = &m_data;
    QPainter p(viewport());
    p.setClipRect(e->rect());
    const QPalette& pal = palette();
    const bool bFocus = hasFocus();
    QColor inactiveFill, inactiveText;
    InactiveSelectionColours(pal, &inactiveFill, &inactiveText);
    const int nRowH = RowHeight();
    const int nTop = TopRow();
    const int nCount = int(d->items.size());
    // Starts at the top row and stops below the dirty rectangle, so the cost depends on the rows
    // in view and not on the length of the list.
    for (int i = nTop; i < nCount; ++i) {
        const QRect row = RowRect(i);
        if (row.top() > e->rect().bottom()) break;
        if (row.bottom() < e->rect().top()) continue;
        const CListItem& item = d->items[size_t(i)];
        if (d->pSmallImages) {
            if (const QPixmap* px =
                    ImageListPixmap(d->pSmallImages->GetSafeHandle(), item.nImage, devicePixelRatioF())) {
                // The picture is scaled into a 16-pixel square, centred in height: a row of 18
                // leaves 1 pixel above it.
                p.drawPixmap(QRect(row.left() + kMargin, row.top() + (nRowH - kImageSize) / 2, kImageSize, kImageSize),
                             *px);
            }
        }
        const QRect label = LabelRect(i);
        const bool bSelected = (item.nState & LVIS_SELECTED) != 0;
        // A drop-highlighted row keeps the full colour with or without focus; a selected one has
        // it only with focus and otherwise gets the inactive colours.
        const bool bHighlight = (item.nState & LVIS_DROPHILITED) || (bSelected && bFocus);
        const bool bDim = !bHighlight && bSelected;
        const QString text = qtconv::toVisibleText(item.text);
        // The 4 pixels are the inset of 2 on each side used when the text is drawn. The band then
        // shrinks to the text: one 50 wide in a label of 200 gets a band of 54.
        const QString shown = fontMetrics().elidedText(text, Qt::ElideRight, std::max(0, label.width() - 4));
        const int nTextW = std::min(label.width(), fontMetrics().horizontalAdvance(shown) + 4);
        const QRect band(label.left(), label.top(), std::max(nTextW, 0), label.height());
        if (bHighlight) {
            p.fillRect(band, pal.brush(QPalette::Active, QPalette::Highlight));
            p.setPen(pal.color(QPalette::Active, QPalette::HighlightedText));
        } else if (bDim) {
            p.fillRect(band, inactiveFill);
            p.setPen(inactiveText);
        } else {
            p.setPen(pal.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
        }
        if (m_nEditItem != i)
            p.drawText(band.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        if (bFocus && (item.nState & LVIS_FOCUSED)) {
            QStyleOptionFocusRect o;
            o.initFrom(this);
            o.rect = band;
            o.backgroundColor = pal.color(bHighlight ? QPalette::Highlight : QPalette::Base);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &o, &p, this);
        }
    }
}

// The modifier scope lasts for the whole dispatch, so GetKeyState in a handler agrees with the
// MK_SHIFT and MK_CONTROL flags of the message.
LRESULT CListViewWidget::MouseMessage(UINT message, QMouseEvent* e) {
    const CInputModifiers mods(e->modifiers());
    const QPoint pos = e->position().toPoint();
    return m_pGlue->Dispatch(message, MouseFlags(e), MAKELPARAM(pos.x(), pos.y()));
}

void CListViewWidget::mousePressEvent(QMouseEvent* e) {
    // The edit is settled before the click goes out, so the click's handler does not run with an
    // editor still open.
    if (m_pEditor) FinishEdit(true);
    e->accept();
    if (e->button() == Qt::LeftButton)
        MouseMessage(WM_LBUTTONDOWN, e);
    else if (e->button() == Qt::RightButton)
        MouseMessage(WM_RBUTTONDOWN, e);
}

void CListViewWidget::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    if (e->button() == Qt::LeftButton)
        MouseMessage(WM_LBUTTONUP, e);
    else if (e->button() == Qt::RightButton)
        MouseMessage(WM_RBUTTONUP, e);
}

void CListViewWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    if (m_pEditor) FinishEdit(true);
    // An edit scheduled by the first click must not open after the double click.
    CancelScheduledEdit();
    e->accept();
    if (e->button() == Qt::LeftButton)
        MouseMessage(WM_LBUTTONDBLCLK, e);
    else if (e->button() == Qt::RightButton)
        MouseMessage(WM_RBUTTONDOWN, e);
}

void CListViewWidget::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    MouseMessage(WM_MOUSEMOVE, e);
}

void CListViewWidget::keyPressEvent(QKeyEvent* e) {
    UINT vk = 0;
    switch (e->key()) {
    case Qt::Key_Up: vk = VK_UP; break;
    case Qt::Key_Down: vk = VK_DOWN; break;
    case Qt::Key_Home: vk = VK_HOME; break;
    case Qt::Key_End: vk = VK_END; break;
    case Qt::Key_PageUp: vk = VK_PRIOR; break;
    case Qt::Key_PageDown: vk = VK_NEXT; break;
    case Qt::Key_Space: vk = VK_SPACE; break;
    case Qt::Key_F2: vk = VK_F2; break;
    default:
        // Enter, Esc and Tab belong to the dialog.
        e->ignore();
        return;
    }
    e->accept();
    const CInputModifiers mods(e->modifiers());
    // The 1 is the repeat count; each key event that Qt auto-repeats becomes a message of its own.
    m_pGlue->Dispatch(WM_KEYDOWN, vk, 1);
}

void CListViewWidget::focusInEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusInEvent(e);
    m_pGlue->Dispatch(WM_SETFOCUS, 0, 0);
}

void CListViewWidget::focusOutEvent(QFocusEvent* e) {
    QAbstractScrollArea::focusOutEvent(e);
    m_pGlue->Dispatch(WM_KILLFOCUS, 0, 0);
}

void CListViewWidget::contextMenuEvent(QContextMenuEvent* e) {
    // A right click was NM_RCLICK already; the Menu key goes to the dialog.
    if (e->reason() == QContextMenuEvent::Mouse)
        e->accept();
    else
        e->ignore();
}

void CListViewWidget::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    // The page size and the horizontal range both depend on the viewport. The default first row of
    // 0 also makes sure of a repaint.
    ItemsChanged();
}

void CListViewWidget::scrollContentsBy(int, int) {
    // The editor is a child widget at a fixed place, so it has to be moved along with its row. The
    // rows are redrawn rather than shifted, as a step of the vertical bar is a row and not a
    // pixel.
    if (m_pEditor && m_nEditItem >= 0) m_pEditor->setGeometry(LabelRect(m_nEditItem));
    viewport()->update();
}

void CListViewWidget::ApplyStyles(DWORD dwStyle, DWORD dwExStyle) {
    const bool bEdge = (dwStyle & WS_BORDER) || (dwExStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
    setFrameStyle(bEdge ? (QFrame::StyledPanel | QFrame::Sunken) : QFrame::NoFrame);
    // Drags arrive at the viewport; the scroll area itself drops them.
    const bool bAccept = (dwExStyle & WS_EX_ACCEPTFILES) != 0;
    setAcceptDrops(bAccept);
    viewport()->setAcceptDrops(bAccept);
}

bool CListViewWidget::AcceptsFileDrag(const QMimeData* pData) const {
    return (m_pGlue->ExStyle() & WS_EX_ACCEPTFILES) && MimeDataHasLocalFiles(pData);
}

void CListViewWidget::AnswerFileDrag(QDragMoveEvent* e) {
    if (!AcceptsFileDrag(e->mimeData())) {
        e->ignore();  // the cursor shows the refusal
        return;
    }
    // Copy is set whatever the source proposed, so a source that offered a move is not told to
    // remove its files.
    e->setDropAction(Qt::CopyAction);
    e->accept();
}

void CListViewWidget::dragEnterEvent(QDragEnterEvent* e) { AnswerFileDrag(e); }

void CListViewWidget::dragMoveEvent(QDragMoveEvent* e) { AnswerFileDrag(e); }

void CListViewWidget::dropEvent(QDropEvent* e) {
    if (!AcceptsFileDrag(e->mimeData())) {
        e->ignore();
        return;
    }
    HDROP hDrop = HDropFromMimeData(e->mimeData());
    if (!hDrop) {
        e->ignore();
        return;
    }
    // The event is answered before the dispatch, and neither it nor the widget is touched once the
    // handler has run.
    e->setDropAction(Qt::CopyAction);
    e->accept();
    // The handler owns the drop from here and frees it with DragFinish.
    m_pGlue->Dispatch(WM_DROPFILES, reinterpret_cast<WPARAM>(hDrop), 0);
}

void CListViewWidget::ScheduleEdit(int nItem) {
    m_nScheduledEdit = nItem;
    // Starting a running timer restarts it, so a later call replaces both the row and the wait.
    m_editTimer.start(QApplication::doubleClickInterval());
}

void CListViewWidget::CancelScheduledEdit() {
    m_nScheduledEdit = -1;
    m_editTimer.stop();
}

void CListViewWidget::BeginEdit(int nItem) {
    CListData* d = &m_data;
    // Finishing the open edit can change the items, so the index is checked only afterwards.
    if (m_pEditor) FinishEdit(true);
    if (nItem < 0 || nItem >= int(d->items.size()) || !(m_pGlue->Style() & LVS_EDITLABELS)) return;
    // Kept as a handle so that the check after the notification does not need this object to be
    // still alive.
    const HWND hSelf = m_pGlue->Handle();
    // A local copy keeps pszText valid throughout the notification, even if the parent changes the
    // items meanwhile.
    CString text = d->items[size_t(nItem)].text;
    NMLVDISPINFO begin;
    begin.hdr.code = LVN_BEGINLABELEDIT;
    begin.item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
    begin.item.iItem = nItem;
    begin.item.pszText = const_cast<LPSTR>(text.GetString());
    begin.item.lParam = d->items[size_t(nItem)].lParam;
    begin.item.state = d->items[size_t(nItem)].nState;
    // A non-zero answer forbids the edit.
    if (m_pGlue->Notify(&begin.hdr) != 0 || !IsHandleValid(hSelf)) return;
    d = &m_data;
    // The parent may have removed rows while it answered.
    if (nItem >= int(d->items.size())) return;
    // Must come before LabelRect, whose result depends on the top row.
    EnsureVisible(nItem);
    m_nEditItem = nItem;
    m_pEditor = new QLineEdit(viewport());
    m_pEditor->setFrame(true);
    m_pEditor->setText(qtconv::toQString(d->items[size_t(nItem)].text));
    QRect r = LabelRect(nItem);
    // A narrow column still gets an editor at least 40 pixels wide.
    r.setWidth(std::max(r.width(), 40));
    m_pEditor->setGeometry(r);
    m_pEditor->selectAll();
    m_pEditor->installEventFilter(this);
    m_pEditor->show();
    m_pEditor->setFocus(Qt::OtherFocusReason);
    viewport()->update();
}

void CListViewWidget::FinishEdit(bool bKeep) {
    if (!m_pEditor) return;
    QLineEdit* pEditor = m_pEditor;
    // Cleared before anything that can run other code: a nested or queued FinishEdit then finds no
    // editor and returns, so an edit is reported once.
    m_pEditor = nullptr;
    const int nItem = m_nEditItem;
    m_nEditItem = -1;
    pEditor->removeEventFilter(this);
    const CString text = qtconv::fromQString(pEditor->text());
    const bool bHadFocus = pEditor->hasFocus();
    pEditor->hide();
    // The call may come from the filter while the editor's own key event is being delivered, so
    // the editor cannot be deleted on the spot.
    pEditor->deleteLater();
    // Focus comes back to the list only if the editor still had it; when the user has moved
    // elsewhere it stays there.
    if (bHadFocus) setFocus(Qt::OtherFocusReason);
    viewport()->update();
    CListData* d = &m_data;
    if (nItem < 0 || nItem >= int(d->items.size())) return;
    NMLVDISPINFO end;
    end.hdr.code = LVN_ENDLABELEDIT;
    end.item.mask = LVIF_TEXT | LVIF_PARAM;
    end.item.iItem = nItem;
    end.item.lParam = d->items[size_t(nItem)].lParam;
    // A cancelled edit reports no text.
    end.item.pszText = bKeep ? const_cast<LPSTR>(text.GetString()) : nullptr;
    const HWND hSelf = m_pGlue->Handle();
    const LRESULT result = m_pGlue->Notify(&end.hdr);
    // A cancelled edit is notified too, but its answer is ignored. The handle check must pass
    // before the glue is used again.
    if (!bKeep || !result || !IsHandleValid(hSelf)) return;
    // The edit stays only when the parent said TRUE; the list sets the text as any other.
    LVITEM item;
    item.pszText = const_cast<LPSTR>(text.GetString());
    // Sent as a message rather than written to the items, so the list's own message handling sees
    // the change.
    if (CWnd* pList = m_pGlue->Object())
        pList->SendMessage(LVM_SETITEMTEXT, WPARAM(nItem), reinterpret_cast<LPARAM>(&item));
}

bool CListViewWidget::eventFilter(QObject* pObject, QEvent* e) {
    if (pObject != m_pEditor) return QAbstractScrollArea::eventFilter(pObject, e);
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            FinishEdit(true);
            // Returning true keeps the key from the line edit and from the dialog, which would
            // otherwise get Enter or Esc as its own.
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            FinishEdit(false);
            return true;
        }
    } else if (e->type() == QEvent::FocusOut) {
        // Focus elsewhere ends the edit as Enter would.
        QMetaObject::invokeMethod(
            this, [this] { FinishEdit(true); }, Qt::QueuedConnection);
    }
    // Other events, the loss of focus among them, go on to the editor. The queued FinishEdit runs
    // later from the event loop and does nothing if the edit has ended by then.
    return false;
}
