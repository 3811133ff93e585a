// CListCtrl: the item store of a list-view window and its ordinary behaviour.
// In: LVM_ calls from the program, mouse and key messages from the glue. Out: item
// states and LVN_ITEMCHANGED / LVN_BEGINDRAG / NM_RCLICK / NM_DBLCLK notifications.
// Dropped: range drags (a press and move drags the selection, never extends it).
#include "platform/window/listctrl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include <QApplication>
#include <QWidget>

#include "platform/window/imagelist.h"
#include "platform/window/listdata.h"
#include "platform/window/qt/qt_listview.h"
#include "platform/window/qt/qt_wndport.h"
#include "platform/window/qt/qtconv.h"

namespace {
// The halves are cast to short to keep their sign, since a point can lie left of or above the
// window: 0xFFFB0010 gives (16, -5), not (16, 65531).
CPoint PointFromLParam(LPARAM lParam) {
    return CPoint(short(LOWORD(DWORD_PTR(lParam))), short(HIWORD(DWORD_PTR(lParam))));
}
}  // namespace

BEGIN_MESSAGE_MAP(CListCtrl, CWnd)
END_MESSAGE_MAP()

CListCtrl::CListCtrl() = default;
CListCtrl::~CListCtrl() = default;

// The items live in the view widget, not in this object, so the result is null without a list
// window. Notifications run handlers that may delete rows or let go of the window; code that goes
// on after one fetches this pointer again.
CListData* CListCtrl::Data() const {
    CListViewWidget* v = View();
    return v ? &v->Data() : nullptr;
}

CListViewWidget* CListCtrl::View() const {
    CWndPort* p = CWndPort::FromHandle(m_hWnd);
    return p ? p->ListView() : nullptr;
}

BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID, DWORD dwExStyle) {
    // One object serves one window at a time; a second call fails and leaves the first window as
    // it is.
    if (m_hWnd) return FALSE;
    QWidget* pParent = pParentWnd ? pParentWnd->GetWidget() : nullptr;
    auto* view = new CListViewWidget(pParent);
    CWndGlue* g = view->Glue();
    g->SetID(int(nID));
    g->SetStyles(dwStyle, dwExStyle);
    // The list's own object, for when this one lets go of the window.
    g->AttachTemporary(std::make_unique<CListCtrl>());
    g->Attach(this);
    view->ApplyStyles(dwStyle, dwExStyle);
    // StrongFocus takes the focus by Tab and by click; without WS_TABSTOP a click still gives it,
    // which the key handling needs.
    view->setFocusPolicy((dwStyle & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    view->setGeometry(qtconv::toQRect(rect));
    view->setVisible((dwStyle & WS_VISIBLE) != 0);
    return TRUE;
}

int CListCtrl::GetItemCount() const {
    CListData* d = Data();
    return d ? int(d->items.size()) : 0;
}

void CListCtrl::NotifyItemChanged(int nItem, UINT uChanged, UINT uOldState, UINT uNewState) {
    CWndPort* g = CWndPort::FromHandle(m_hWnd);
    CListData* d = Data();
    if (!g || !d) return;
    NMLISTVIEW nm;
    nm.hdr.code = LVN_ITEMCHANGED;
    nm.iItem = nItem;
    nm.uChanged = uChanged;
    nm.uOldState = uOldState;
    nm.uNewState = uNewState;
    // The row's user data goes along so a handler can identify the item without asking the list;
    // an index out of range leaves the field as NMLISTVIEW set it up.
    if (nItem >= 0 && nItem < int(d->items.size())) nm.lParam = d->items[size_t(nItem)].lParam;
    g->Notify(&nm.hdr);
}

// All state changes end here, which keeps at most one row focused and, with LVS_SINGLESEL, one
// selected. The row losing a bit is changed and notified first, by a recursive call that only
// removes bits and so goes no deeper. If row 2 has the focus and row 5 gets it, the handler hears
// of row 2, then of row 5.
void CListCtrl::ChangeState(int nItem, UINT nNewState) {
    CListData* d = Data();
    if (!d || nItem < 0 || nItem >= int(d->items.size())) return;
    const UINT nOld = d->items[size_t(nItem)].nState;
    if (nOld == nNewState) return;
    // One focused item, and one selected item in a single-selection list.
    if ((nNewState & LVIS_FOCUSED) && !(nOld & LVIS_FOCUSED)) {
        for (int i = 0; i < int(d->items.size()); ++i) {
            if (i != nItem && (d->items[size_t(i)].nState & LVIS_FOCUSED)) {
                ChangeState(i, d->items[size_t(i)].nState & ~LVIS_FOCUSED);
                // With at most one focused row there is nothing further to find, and the handler
                // just run may have altered the items.
                break;
            }
        }
    }
    if ((GetStyle() & LVS_SINGLESEL) && (nNewState & LVIS_SELECTED) && !(nOld & LVIS_SELECTED)) {
        for (int i = 0; i < int(d->items.size()); ++i) {
            if (i != nItem && (d->items[size_t(i)].nState & LVIS_SELECTED)) {
                ChangeState(i, d->items[size_t(i)].nState & ~LVIS_SELECTED);
            }
        }
    }
    // The notifications above may have removed this row or the window, so both are checked again.
    d = Data();
    if (!d || nItem >= int(d->items.size())) return;
    // The state is read anew, so the notification reports what was really replaced, even if a
    // handler changed this row in between.
    const UINT nBefore = d->items[size_t(nItem)].nState;
    if (nBefore == nNewState) return;
    d->items[size_t(nItem)].nState = nNewState;
    if (CListViewWidget* v = View()) v->RepaintRows(nItem, nItem);
    NotifyItemChanged(nItem, LVIF_STATE, nBefore, nNewState);
}

// The index is clamped rather than refused: 99 in a list of 3 rows appends at 3, and a negative
// one inserts at 0. The position really used is returned, or -1 without a list or an item.
int CListCtrl::InsertItem(const LVITEM* pItem) {
    CListData* d = Data();
    if (!d || !pItem) return -1;
    const int n = std::clamp(pItem->iItem, 0, int(d->items.size()));
    CListItem item;
    if (pItem->mask & LVIF_TEXT) item.text = pItem->pszText ? pItem->pszText : "";
    if (pItem->mask & LVIF_IMAGE) item.nImage = pItem->iImage;
    if (pItem->mask & LVIF_PARAM) item.lParam = pItem->lParam;
    d->items.insert(d->items.begin() + n, item);
    // The anchor and the pressed row follow their items: an anchor of 4 becomes 5 after an
    // insertion at 2. An anchor of -1 (none) is below any n and stays.
    if (d->nAnchor >= n) ++d->nAnchor;
    if (d->nPressItem >= n) ++d->nPressItem;
    if (CListViewWidget* v = View()) v->ItemsChanged(n);
    if (pItem->mask & LVIF_STATE) {
        const UINT nState = pItem->state & pItem->stateMask;
        // The state is applied after the row is in place, through ChangeState, so it is notified
        // and takes focus or single selection from the other rows. A zero state raises nothing.
        if (nState) ChangeState(n, nState);
    }
    return n;
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem) {
    LVITEM item;
    item.mask = LVIF_TEXT;
    item.iItem = nItem;
    // LVITEM has one non-const text pointer for both reading and writing; the insertion only reads
    // it and copies the text.
    item.pszText = const_cast<LPSTR>(lpszItem);
    return InsertItem(&item);
}

int CListCtrl::InsertItem(int nItem, LPCTSTR lpszItem, int nImage) {
    LVITEM item;
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = nItem;
    item.pszText = const_cast<LPSTR>(lpszItem);
    item.iImage = nImage;
    return InsertItem(&item);
}

int CListCtrl::InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage,
                          LPARAM lParam) {
    LVITEM item;
    item.mask = nMask;
    item.iItem = nItem;
    item.pszText = const_cast<LPSTR>(lpszItem);
    item.state = nState;
    item.stateMask = nStateMask;
    item.iImage = nImage;
    item.lParam = lParam;
    return InsertItem(&item);
}

// Text, image and user data are compared first, and those that differ are reported together in one
// notification; storing equal values repaints and notifies nothing. State goes separately through
// ChangeState, with its own notification. Only column 0 exists, so other subitems are refused.
BOOL CListCtrl::SetItem(const LVITEM* pItem) {
    CListData* d = Data();
    if (!d || !pItem || pItem->iItem < 0 || pItem->iItem >= int(d->items.size()) || pItem->iSubItem != 0) return FALSE;
    const int n = pItem->iItem;
    CListItem& item = d->items[size_t(n)];
    UINT uChanged = 0;
    if ((pItem->mask & LVIF_TEXT) && item.text != CString(pItem->pszText ? pItem->pszText : "")) {
        item.text = pItem->pszText ? pItem->pszText : "";
        uChanged |= LVIF_TEXT;
    }
    if ((pItem->mask & LVIF_IMAGE) && item.nImage != pItem->iImage) {
        item.nImage = pItem->iImage;
        uChanged |= LVIF_IMAGE;
    }
    if ((pItem->mask & LVIF_PARAM) && item.lParam != pItem->lParam) {
        item.lParam = pItem->lParam;
        uChanged |= LVIF_PARAM;
    }
    if (uChanged) {
        if (CListViewWidget* v = View()) v->RepaintRows(n, n);
        NotifyItemChanged(n, uChanged, 0, 0);
    }
    if (pItem->mask & LVIF_STATE) {
        // The handler just notified may have deleted rows. The other fields are already stored, so
        // the result is still TRUE.
        d = Data();
        if (!d || n >= int(d->items.size())) return TRUE;
        const UINT nOld = d->items[size_t(n)].nState;
        // Bits outside stateMask are kept: on a focused and selected row, mask LVIS_SELECTED with
        // state 0 leaves the focus.
        ChangeState(n, (nOld & ~pItem->stateMask) | (pItem->state & pItem->stateMask));
    }
    return TRUE;
}

BOOL CListCtrl::GetItem(LVITEM* pItem) const {
    CListData* d = Data();
    if (!d || !pItem || pItem->iItem < 0 || pItem->iItem >= int(d->items.size())) return FALSE;
    const CListItem& item = d->items[size_t(pItem->iItem)];
    if ((pItem->mask & LVIF_TEXT) && pItem->pszText && pItem->cchTextMax > 0) {
        // cchTextMax counts the terminator, so a buffer of 8 receives at most 7 bytes of text.
        // Longer text is cut, and the result is still TRUE.
        const int n = std::min(item.text.GetLength(), pItem->cchTextMax - 1);
        std::memcpy(pItem->pszText, item.text.GetString(), size_t(n));
        pItem->pszText[n] = '\0';
    }
    if (pItem->mask & LVIF_IMAGE) pItem->iImage = item.nImage;
    if (pItem->mask & LVIF_PARAM) pItem->lParam = item.lParam;
    if (pItem->mask & LVIF_STATE) pItem->state = item.nState & pItem->stateMask;
    return TRUE;
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData) {
    LVITEM item;
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    item.lParam = LPARAM(dwData);
    // Going through SetItem means a new value raises LVN_ITEMCHANGED and an equal one does not.
    return SetItem(&item);
}

// A row out of range gives 0, which a caller cannot tell from a stored 0.
DWORD_PTR CListCtrl::GetItemData(int nItem) const {
    CListData* d = Data();
    if (!d || nItem < 0 || nItem >= int(d->items.size())) return 0;
    return DWORD_PTR(d->items[size_t(nItem)].lParam);
}

CString CListCtrl::GetItemText(int nItem, int nSubItem) const {
    CListData* d = Data();
    if (!d || nSubItem != 0 || nItem < 0 || nItem >= int(d->items.size())) return CString();
    return d->items[size_t(nItem)].text;
}

// Returns the bytes copied, without the terminator. A bad row or column leaves an empty string in
// the buffer and returns 0.
int CListCtrl::GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const {
    if (!lpszText || nLen <= 0) return 0;
    const CString s = GetItemText(nItem, nSubItem);
    const int n = std::min(s.GetLength(), nLen - 1);
    std::memcpy(lpszText, s.GetString(), size_t(n));
    lpszText[n] = '\0';
    return n;
}

// A null text clears the item's text; SetItem refuses columns other than 0.
BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCTSTR lpszText) {
    LVITEM item;
    item.mask = LVIF_TEXT;
    item.iItem = nItem;
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPSTR>(lpszText);
    return SetItem(&item);
}

// The search starts after nItem, so -1 starts at the top and feeding each result back walks all
// matches: with rows 1 and 4 selected it gives 1, 4, then -1. Given both flags, a row must have
// both bits; with neither flag every row matches.
int CListCtrl::GetNextItem(int nItem, int nFlags) const {
    CListData* d = Data();
    if (!d) return -1;
    const UINT nWant =
        (UINT(nFlags) & LVNI_SELECTED ? LVIS_SELECTED : 0u) | (UINT(nFlags) & LVNI_FOCUSED ? LVIS_FOCUSED : 0u);
    for (int i = std::max(0, nItem + 1); i < int(d->items.size()); ++i) {
        if ((d->items[size_t(i)].nState & nWant) == nWant) return i;
    }
    return -1;
}

UINT CListCtrl::GetSelectedCount() const {
    CListData* d = Data();
    if (!d) return 0;
    return UINT(std::count_if(d->items.begin(), d->items.end(),
                              [](const CListItem& i) { return (i.nState & LVIS_SELECTED) != 0; }));
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
    CListData* d = Data();
    if (!d) return FALSE;
    // Row -1 means all rows. Each is still changed one at a time, so asking for LVIS_FOCUSED on
    // all leaves it on the last row only.
    if (nItem == -1) {
        for (int i = 0; i < GetItemCount(); ++i) {
            // Each ChangeState may run a handler that deletes rows, so the count and the data are
            // read again on every turn.
            d = Data();
            if (!d) return FALSE;
            ChangeState(i, (d->items[size_t(i)].nState & ~nMask) | (nState & nMask));
        }
        return TRUE;
    }
    if (nItem < 0 || nItem >= int(d->items.size())) return FALSE;
    ChangeState(nItem, (d->items[size_t(nItem)].nState & ~nMask) | (nState & nMask));
    return TRUE;
}

UINT CListCtrl::GetItemState(int nItem, UINT nMask) const {
    CListData* d = Data();
    if (!d || nItem < 0 || nItem >= int(d->items.size())) return 0;
    return d->items[size_t(nItem)].nState & nMask;
}

BOOL CListCtrl::DeleteItem(int nItem) {
    CListData* d = Data();
    if (!d || nItem < 0 || nItem >= int(d->items.size())) return FALSE;
    d->items.erase(d->items.begin() + nItem);
    // Indexes behind the deleted row move up by one: an anchor of 5 becomes 4 when row 2 goes. A
    // deleted anchor becomes -1, and the next Shift action picks a new one.
    if (d->nAnchor == nItem)
        d->nAnchor = -1;
    else if (d->nAnchor > nItem)
        --d->nAnchor;
    // If the pressed row goes, tracking ends. nPressItem keeps its old value, but the release and
    // move handlers test bTracking before they use it.
    if (d->nPressItem == nItem)
        d->bTracking = false;
    else if (d->nPressItem > nItem)
        --d->nPressItem;
    if (CListViewWidget* v = View()) v->ItemsChanged();
    return TRUE;
}

BOOL CListCtrl::DeleteItems(const std::vector<int>& rows) {
    CListData* d = Data();
    if (!d) return FALSE;
    const int nCount = int(d->items.size());
    // All of rows is checked before anything moves, so a bad list leaves the items untouched. The
    // strict ascending order also rules out duplicates, and the compaction and the binary search
    // below depend on it.
    for (size_t k = 0; k < rows.size(); ++k) {
        if (rows[k] < 0 || rows[k] >= nCount || (k > 0 && rows[k] <= rows[k - 1])) return FALSE;
    }
    if (rows.empty()) return TRUE;
    // The rows that stay slide down over the gaps, each once.
    size_t nNext = 0;
    // r reads and w writes. For 6 items and rows 1 and 3, item 2 moves to 1, 4 to 2 and 5 to 3,
    // which leaves w = 4 as the new count. The first row read is a deleted one, so w stays behind
    // r and no item is moved onto itself.
    int w = rows.front();
    for (int r = rows.front(); r < nCount; ++r) {
        if (nNext < rows.size() && rows[nNext] == r) {
            ++nNext;
            continue;
        }
        d->items[size_t(w++)] = std::move(d->items[size_t(r)]);
    }
    d->items.resize(size_t(w));
    // An index that went becomes what DeleteItem makes of it; one after a gap moves up by
    // the rows deleted before it.
    const auto renumber = [&](int n) {
        const auto it = std::lower_bound(rows.begin(), rows.end(), n);
        if (it != rows.end() && *it == n) return -1;
        return n - int(it - rows.begin());
    };
    if (d->nAnchor >= 0) d->nAnchor = renumber(d->nAnchor);
    if (d->nPressItem >= 0) {
        const int n = renumber(d->nPressItem);
        if (n < 0)
            d->bTracking = false;
        else
            d->nPressItem = n;
    }
    if (CListViewWidget* v = View()) v->ItemsChanged(rows.front());
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
    CListData* d = Data();
    if (!d) return FALSE;
    d->items.clear();
    d->nAnchor = -1;
    // A button still held down must not act on a row that is gone, so its release and moves are
    // ignored.
    d->bTracking = false;
    if (CListViewWidget* v = View()) v->ItemsChanged();
    return TRUE;
}

BOOL CListCtrl::Update(int nItem) {
    CListViewWidget* v = View();
    if (!v || nItem < 0 || nItem >= GetItemCount()) return FALSE;
    v->RepaintRows(nItem, nItem);
    return TRUE;
}

BOOL CListCtrl::RedrawItems(int nFirst, int nLast) {
    CListViewWidget* v = View();
    if (!v) return FALSE;
    v->RepaintRows(nFirst, nLast);
    return TRUE;
}

int CListCtrl::HitTest(CPoint pt, UINT* pFlags) const {
    LVHITTESTINFO info;
    info.pt = pt;
    const int n = HitTest(&info);
    if (pFlags) *pFlags = info.flags;
    return n;
}

int CListCtrl::HitTest(LVHITTESTINFO* pInfo) const {
    if (!pInfo) return -1;
    // The miss result is set first, so each early return below leaves a consistent -1 and
    // LVHT_NOWHERE.
    pInfo->iItem = -1;
    pInfo->flags = LVHT_NOWHERE;
    CListViewWidget* v = View();
    // Negative points need their own test: division truncates towards zero, so y = -5 would
    // otherwise land on the top row.
    if (!v || pInfo->pt.y < 0 || pInfo->pt.x < 0) return -1;
    // With row 10 on top and rows 18 pixels high, y = 40 gives row 12.
    const int nRow = v->TopRow() + pInfo->pt.y / v->RowHeight();
    if (nRow >= GetItemCount()) return -1;
    const QRect label = v->LabelRect(nRow);
    pInfo->iItem = nRow;
    // Everything from the label's left edge rightwards counts as the label, even past the end of
    // the text.
    pInfo->flags = pInfo->pt.x < label.left() ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
    return nRow;
}

int CListCtrl::InsertColumn(int nCol, const LVCOLUMN* pColumn) {
    CListData* d = Data();
    // Column 0 is the only one. Inserting it again just replaces the width, and without LVCF_WIDTH
    // the current width stays.
    if (!d || !pColumn || nCol != 0) return -1;
    d->bHasColumn = true;
    if (pColumn->mask & LVCF_WIDTH) d->nColumnWidth = pColumn->cx;
    if (CListViewWidget* v = View()) v->ItemsChanged();
    return 0;
}

BOOL CListCtrl::SetColumnWidth(int nCol, int cx) {
    CListData* d = Data();
    if (!d || nCol != 0) return FALSE;
    d->nColumnWidth = cx;
    if (CListViewWidget* v = View()) v->ItemsChanged();
    return TRUE;
}

int CListCtrl::GetColumnWidth(int nCol) const {
    CListData* d = Data();
    // The width reads as 0 until InsertColumn has run, even if SetColumnWidth has already stored
    // one.
    if (!d || nCol != 0 || !d->bHasColumn) return 0;
    return d->nColumnWidth;
}

CImageList* CListCtrl::SetImageList(CImageList* pImageList, int nImageListType) {
    CListData* d = Data();
    if (!d) return nullptr;
    // Any type other than LVSIL_SMALL uses the normal slot, here and in GetImageList. Only the
    // pointer changes hands: the previous list is returned, not destroyed.
    CImageList*& slot = nImageListType == LVSIL_SMALL ? d->pSmallImages : d->pNormalImages;
    CImageList* pOld = slot;
    slot = pImageList;
    if (CListViewWidget* v = View()) v->ItemsChanged();
    return pOld;
}

CImageList* CListCtrl::GetImageList(int nImageListType) const {
    CListData* d = Data();
    if (!d) return nullptr;
    return nImageListType == LVSIL_SMALL ? d->pSmallImages : d->pNormalImages;
}

BOOL CListCtrl::GetItemRect(int nItem, RECT* lpRect, UINT nCode) const {
    CListViewWidget* v = View();
    if (!v || !lpRect || nItem < 0 || nItem >= GetItemCount()) return FALSE;
    QRect r = nCode == LVIR_LABEL ? v->LabelRect(nItem) : v->RowRect(nItem);
    // The icon area runs from the row's left edge to the label: a row at 0 with its label at 20
    // gives a width of 20. Codes other than label and icon give the whole row.
    if (nCode == LVIR_ICON) r.setWidth(v->LabelRect(nItem).left() - r.left());
    *lpRect = qtconv::fromQRect(r);
    return TRUE;
}

BOOL CListCtrl::EditLabel(int nItem) {
    CListViewWidget* v = View();
    if (!v || !(GetStyle() & LVS_EDITLABELS) || nItem < 0 || nItem >= GetItemCount()) return FALSE;
    v->BeginEdit(nItem);
    // Success is read back from the view: TRUE only if it is now editing this very row.
    return v->EditItem() == nItem;
}

// ---- the list view's own selection behaviour ----

void CListCtrl::SelectOnly(int nItem) {
    // The other rows are deselected first, each with its own notification, then nItem gets
    // selection, focus and anchor and is scrolled into view. With -1 the selection is cleared,
    // while focus and anchor stay where they were.
    for (int i = 0; i < GetItemCount(); ++i) {
        if (i != nItem && GetItemState(i, LVIS_SELECTED)) SetItemState(i, 0, LVIS_SELECTED);
    }
    if (nItem >= 0 && nItem < GetItemCount()) {
        SetItemState(nItem, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        if (CListData* d = Data()) d->nAnchor = nItem;
        if (CListViewWidget* v = View()) v->EnsureVisible(nItem);
    }
}

void CListCtrl::SelectRange(int nFrom, int nTo, bool bClearOthers) {
    // The ends may come in either order: from 7 to 3 covers rows 3 to 7. Rows already in the
    // wanted state are skipped and raise nothing. Focus and anchor are left to the caller.
    const int lo = std::min(nFrom, nTo);
    const int hi = std::max(nFrom, nTo);
    if (bClearOthers) {
        for (int i = 0; i < GetItemCount(); ++i) {
            if ((i < lo || i > hi) && GetItemState(i, LVIS_SELECTED)) SetItemState(i, 0, LVIS_SELECTED);
        }
    }
    for (int i = lo; i <= hi && i < GetItemCount(); ++i) {
        if (!GetItemState(i, LVIS_SELECTED)) SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
    }
}

void CListCtrl::SetFocusItem(int nItem) {
    // Only the focus bit is set, so the selection stays; ChangeState takes the focus from the row
    // that had it.
    if (nItem < 0 || nItem >= GetItemCount()) return;
    SetItemState(nItem, LVIS_FOCUSED, LVIS_FOCUSED);
    if (CListViewWidget* v = View()) v->EnsureVisible(nItem);
}

void CListCtrl::SendSimpleNotify(UINT nCode, int nItem, POINT pt) {
    CWndPort* g = CWndPort::FromHandle(m_hWnd);
    if (!g) return;
    NMLISTVIEW nm;
    nm.hdr.code = nCode;
    nm.iItem = nItem;
    nm.ptAction = pt;
    // nItem may be -1, as for a right click on empty space; the notification is then sent without
    // any item's data.
    if (CListData* d = Data(); d && nItem >= 0 && nItem < int(d->items.size()))
        nm.lParam = d->items[size_t(nItem)].lParam;
    g->Notify(&nm.hdr);
}

void CListCtrl::OnButtonDown(WPARAM wParam, LPARAM lParam, bool bDouble) {
    CListData* d = Data();
    CListViewWidget* v = View();
    if (!d || !v) return;
    // A label edit scheduled by an earlier click must not open under a new press, such as the
    // second one of a double click.
    v->CancelScheduledEdit();
    if (!v->hasFocus() && v->focusPolicy() != Qt::NoFocus) v->setFocus(Qt::MouseFocusReason);
    // Moving the focus can run handlers that take the window away.
    d = Data();
    if (!d) return;
    const CPoint pt = PointFromLParam(lParam);
    const bool bCtrl = (wParam & MK_CONTROL) != 0;
    const bool bShift = (wParam & MK_SHIFT) != 0;
    UINT nHit = 0;
    const int nItem = HitTest(pt, &nHit);
    // A double click is not tracked, so the release after it neither selects nor toggles, and a
    // move does not start a drag.
    d->bTracking = !bDouble;
    d->nPressItem = nItem;
    d->ptPress = pt;
    d->bSelectOnRelease = d->bToggleOnRelease = d->bEditOnRelease = false;
    if (nItem < 0) {
        // A press on empty space clears the selection unless Ctrl or Shift is held. Tracking may
        // stay on with a pressed row of -1, which the release and move handlers check for.
        if (!bCtrl && !bShift) SelectOnly(-1);
        return;
    }
    const UINT nState = GetItemState(nItem, LVIS_SELECTED | LVIS_FOCUSED);
    const bool bSelected = (nState & LVIS_SELECTED) != 0;
    if (bShift) {
        const int nFocus = GetNextItem(-1, LVNI_FOCUSED);
        // A valid anchor is kept, so repeated Shift+clicks turn around one row: with anchor 3, a
        // click on 7 selects 3 to 7, and a following one on 1 selects 1 to 3. Otherwise the
        // focused row, or else the clicked one, becomes the anchor. Ctrl+Shift adds the range to
        // the selection.
        if (d->nAnchor < 0 || d->nAnchor >= GetItemCount()) d->nAnchor = nFocus >= 0 ? nFocus : nItem;
        SelectRange(d->nAnchor, nItem, !bCtrl);
        SetFocusItem(nItem);
    } else if (bCtrl) {
        if (bSelected) {
            d->bToggleOnRelease = true;  // a Ctrl-drag of the selection keeps it
        } else {
            SetItemState(nItem, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        }
        if ((d = Data())) d->nAnchor = nItem;
        SetFocusItem(nItem);
    } else if (bSelected && !bDouble) {
        // Nothing changes until the button comes up without a drag, so the whole
        // selection can be dragged.
        d->bSelectOnRelease = true;
        // The label is edited only on a click on the text of a row that already was focused and
        // the sole selection. The click that first selects a row therefore never opens the editor.
        d->bEditOnRelease = (GetStyle() & LVS_EDITLABELS) && (nState & LVIS_FOCUSED) && (nHit & LVHT_ONITEMLABEL) &&
                            GetSelectedCount() == 1;
    } else {
        SelectOnly(nItem);
    }
}

void CListCtrl::OnButtonUp() {
    CListData* d = Data();
    // Tracking is off after a double click, once a drag has begun, or when the pressed row was
    // deleted; the release then does nothing.
    if (!d || !d->bTracking) return;
    d->bTracking = false;
    const int nItem = d->nPressItem;
    if (nItem < 0 || nItem >= GetItemCount()) return;
    if (d->bToggleOnRelease) {
        SetItemState(nItem, GetItemState(nItem, LVIS_SELECTED) ^ LVIS_SELECTED, LVIS_SELECTED);
        return;
    }
    // Copied before SelectOnly, whose notifications may take the list data away.
    const bool bEdit = d->bEditOnRelease;
    if (d->bSelectOnRelease) SelectOnly(nItem);
    if (bEdit) {
        if (CListViewWidget* v = View()) v->ScheduleEdit(nItem);
    }
}

void CListCtrl::OnMouseMove(WPARAM wParam, LPARAM lParam) {
    CListData* d = Data();
    if (!d || !d->bTracking || !(wParam & MK_LBUTTON)) return;
    const int dx = short(LOWORD(DWORD_PTR(lParam))) - d->ptPress.x;
    const int dy = short(HIWORD(DWORD_PTR(lParam))) - d->ptPress.y;
    // The distance is the sum of both offsets: with a drag distance of 10, a move of 6 right and 4
    // up starts the drag.
    if (std::abs(dx) + std::abs(dy) < QApplication::startDragDistance()) return;
    // Tracking ends before the notification, so one press gives at most one LVN_BEGINDRAG and the
    // later release leaves the dragged selection alone.
    d->bTracking = false;
    if (d->nPressItem < 0) return;
    // The drag takes the selection as it stands.
    SendSimpleNotify(LVN_BEGINDRAG, d->nPressItem, d->ptPress);
}

void CListCtrl::OnRightDown(WPARAM wParam, LPARAM lParam) {
    CListViewWidget* v = View();
    if (!v) return;
    v->CancelScheduledEdit();
    if (!v->hasFocus() && v->focusPolicy() != Qt::NoFocus) v->setFocus(Qt::MouseFocusReason);
    const CPoint pt = PointFromLParam(lParam);
    const int nItem = HitTest(pt);
    if (nItem < 0) {
        if (!(wParam & (MK_CONTROL | MK_SHIFT))) SelectOnly(-1);
    } else if (!GetItemState(nItem, LVIS_SELECTED)) {
        SelectOnly(nItem);
    } else {
        // A right press on a selected row moves only the focus, so a command chosen afterwards
        // still finds the whole selection.
        SetFocusItem(nItem);
    }
}

void CListCtrl::OnRightUp(LPARAM lParam) {
    const CPoint pt = PointFromLParam(lParam);
    // The row is looked up where the button comes up, which may differ from the pressed row; on
    // empty space it is -1.
    SendSimpleNotify(NM_RCLICK, HitTest(pt), pt);
}

void CListCtrl::OnKeyDown(UINT nVirtKey) {
    CListViewWidget* v = View();
    CListData* d = Data();
    if (!v || !d) return;
    const int nCount = GetItemCount();
    // GetKeyState sets the high bit while a key is down, which makes the short negative.
    const bool bShift = GetKeyState(int(VK_SHIFT)) < 0;
    const bool bCtrl = GetKeyState(int(VK_CONTROL)) < 0;
    const int nFocus = GetNextItem(-1, LVNI_FOCUSED);
    if (nVirtKey == VK_F2) {
        if (nFocus >= 0) EditLabel(nFocus);
        return;
    }
    if (nVirtKey == VK_SPACE) {
        if (nFocus < 0) return;
        if (bCtrl) {
            SetItemState(nFocus, GetItemState(nFocus, LVIS_SELECTED) ^ LVIS_SELECTED, LVIS_SELECTED);
            // The state change has notified, so the data is fetched again before the anchor is
            // set.
            if ((d = Data())) d->nAnchor = nFocus;
        } else if (bShift) {
            SelectRange(d->nAnchor >= 0 ? d->nAnchor : nFocus, nFocus, true);
        } else {
            SelectOnly(nFocus);
        }
        return;
    }
    // The clamp below needs at least one row, since its upper bound would be -1 in an empty list.
    if (nCount == 0) return;
    const int nPage = std::max(1, v->VisibleRows());
    int nTarget = nFocus;
    switch (nVirtKey) {
    case VK_UP: nTarget = nFocus < 0 ? 0 : nFocus - 1; break;
    case VK_DOWN: nTarget = nFocus < 0 ? 0 : nFocus + 1; break;
    case VK_HOME: nTarget = 0; break;
    case VK_END: nTarget = nCount - 1; break;
    // A page moves one row less than is visible, so a row of the old page stays in view: with 10
    // visible rows, from 20 to 11. It moves at least one row. With no focused row the arrow and
    // page keys go to row 0.
    case VK_PRIOR: nTarget = nFocus < 0 ? 0 : nFocus - (nPage > 1 ? nPage - 1 : 1); break;
    case VK_NEXT: nTarget = nFocus < 0 ? 0 : nFocus + (nPage > 1 ? nPage - 1 : 1); break;
    default: return;
    }
    nTarget = std::clamp(nTarget, 0, nCount - 1);
    if (bCtrl && !bShift) {
        SetFocusItem(nTarget);  // the focus moves alone
    } else if (bShift) {
        // The anchor stays put while Shift is held, so the range grows and shrinks around it.
        // Plain moves below set it anew through SelectOnly.
        if (d->nAnchor < 0 || d->nAnchor >= nCount) d->nAnchor = nFocus >= 0 ? nFocus : nTarget;
        SelectRange(d->nAnchor, nTarget, !bCtrl);
        SetFocusItem(nTarget);
    } else {
        SelectOnly(nTarget);
    }
}

LRESULT CListCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN: OnButtonDown(wParam, lParam, false); return 0;
    case WM_LBUTTONDBLCLK: {
        // The press is handled first, so without Ctrl or Shift the row is already selected when
        // the NM_DBLCLK handler runs. The point is tested again afterwards because the press may
        // have changed the rows.
        OnButtonDown(wParam, lParam, true);
        const CPoint pt = PointFromLParam(lParam);
        SendSimpleNotify(NM_DBLCLK, HitTest(pt), pt);
        return 0;
    }
    case WM_LBUTTONUP: OnButtonUp(); return 0;
    case WM_MOUSEMOVE: OnMouseMove(wParam, lParam); return 0;
    case WM_RBUTTONDOWN: OnRightDown(wParam, lParam); return 0;
    case WM_RBUTTONUP: OnRightUp(lParam); return 0;
    case WM_KEYDOWN: OnKeyDown(UINT(wParam)); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // Selected rows are drawn differently with and without the focus, so gaining or losing it
        // needs a repaint.
        if (CListViewWidget* v = View()) v->viewport()->update();
        return 0;
    case LVM_GETITEMCOUNT: return GetItemCount();
    case LVM_GETITEM: return GetItem(reinterpret_cast<LVITEM*>(lParam));
    case LVM_SETITEM: return SetItem(reinterpret_cast<const LVITEM*>(lParam));
    case LVM_INSERTITEM: return InsertItem(reinterpret_cast<const LVITEM*>(lParam));
    case LVM_DELETEITEM: return DeleteItem(int(wParam));
    case LVM_DELETEALLITEMS: return DeleteAllItems();
    // The cast through INT_PTR keeps the sign, so a start of -1 arrives as -1 and the search
    // covers row 0.
    case LVM_GETNEXTITEM: return GetNextItem(int(INT_PTR(wParam)), int(LOWORD(DWORD_PTR(lParam))));
    case LVM_HITTEST: return HitTest(reinterpret_cast<LVHITTESTINFO*>(lParam));
    case LVM_REDRAWITEMS: return RedrawItems(int(INT_PTR(wParam)), int(lParam));
    case LVM_INSERTCOLUMN: return InsertColumn(int(wParam), reinterpret_cast<const LVCOLUMN*>(lParam));
    case LVM_SETCOLUMNWIDTH: return SetColumnWidth(int(wParam), int(LOWORD(DWORD_PTR(lParam))));
    case LVM_GETCOLUMNWIDTH: return GetColumnWidth(int(wParam));
    case LVM_UPDATE: return Update(int(wParam));
    case LVM_SETITEMSTATE: {
        const auto* p = reinterpret_cast<const LVITEM*>(lParam);
        // Here too -1 is kept and addresses all rows; a null item gives FALSE.
        return p ? SetItemState(int(INT_PTR(wParam)), p->state, p->stateMask) : FALSE;
    }
    case LVM_GETITEMSTATE: return LRESULT(GetItemState(int(wParam), UINT(lParam)));
    case LVM_GETITEMTEXT: {
        auto* p = reinterpret_cast<LVITEM*>(lParam);
        return p ? GetItemText(int(wParam), p->iSubItem, p->pszText, p->cchTextMax) : 0;
    }
    case LVM_SETITEMTEXT: {
        const auto* p = reinterpret_cast<const LVITEM*>(lParam);
        return p ? SetItemText(int(wParam), p->iSubItem, p->pszText) : FALSE;
    }
    case LVM_GETSELECTEDCOUNT: return LRESULT(GetSelectedCount());
    case LVM_SETIMAGELIST:
        // The image list travels as a CImageList pointer, not as a handle, and the previous one
        // comes back the same way.
        return reinterpret_cast<LRESULT>(SetImageList(reinterpret_cast<CImageList*>(lParam), int(wParam)));
    case LVM_GETIMAGELIST: return reinterpret_cast<LRESULT>(GetImageList(int(wParam)));
    default: return CWnd::DefWindowProc(message, wParam, lParam);
    }
}
