// CListCtrl: a report-view list with one column and no header. Each item has a text, an
// image index, 32-bit user data and state bits (LVIS_FOCUSED, LVIS_SELECTED,
// LVIS_DROPHILITED).
//
// Notifications (WM_NOTIFY; reflected to the control's own map first, then its parent):
//   LVN_ITEMCHANGED  every change of an item's state, by the user or the program
//                    (SetItemState, SetItem with LVIF_STATE, InsertItem with a state,
//                    clicks, keys), and every change of its user data (SetItemData,
//                    SetItem with LVIF_PARAM). For a state change uOldState/uNewState
//                    hold the whole state before and after; otherwise both are 0.
//                    DeleteItem/DeleteItems/DeleteAllItems raise none.
//   LVN_BEGINDRAG    a press on a row, then a move past the drag distance; the
//                    selection stays as it stood.
//   NM_RCLICK        a right click, to the parent.
//   LVN_ENDLABELEDIT the label editor closed; the edit stays only if the result is TRUE.
// WM_LBUTTONDOWN and WM_LBUTTONDBLCLK go through the control's map before the default
// mouse handling, so a handler can hit-test and skip it.
//
// Mouse defaults: a press on an unselected row selects it alone at once (focus + anchor);
// a press on a selected row changes nothing until the button is released without a drag,
// which then selects it alone. Ctrl+click toggles one row; Shift+click selects the range
// from the anchor; a click below the last row deselects every row.
// Keys: Up, Down, Home, End, PageUp, PageDown move focus and selection; Shift extends,
// Ctrl moves the focus alone, Ctrl+Space toggles; F2 edits the label (LVS_EDITLABELS).
// Drawing: highlighted when LVIS_DROPHILITED, or LVIS_SELECTED while the list has focus;
// LVIS_SELECTED in an unfocused list in the inactive selection colour, with or without
// LVS_SHOWSELALWAYS, so the rows a command will act on are always on screen.
#pragma once
#include <vector>

#include "platform/window/listview.h"
#include "platform/window/wnd.h"

class CImageList;
struct CListData;
class CListViewWidget;

class CListCtrl : public CWnd {
public:
    CListCtrl();
    ~CListCtrl() override;

    // A list window of its own (outside a dialog template): a child of pParentWnd at
    // rect (client coordinates), or a top-level window when pParentWnd is null.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID, DWORD dwExStyle = 0);

    int GetItemCount() const;
    int InsertItem(const LVITEM* pItem);
    int InsertItem(int nItem, LPCTSTR lpszItem);
    int InsertItem(int nItem, LPCTSTR lpszItem, int nImage);
    int InsertItem(UINT nMask, int nItem, LPCTSTR lpszItem, UINT nState, UINT nStateMask, int nImage, LPARAM lParam);
    BOOL SetItem(const LVITEM* pItem);
    BOOL GetItem(LVITEM* pItem) const;
    BOOL SetItemData(int nItem, DWORD_PTR dwData);
    DWORD_PTR GetItemData(int nItem) const;
    CString GetItemText(int nItem, int nSubItem) const;
    int GetItemText(int nItem, int nSubItem, LPTSTR lpszText, int nLen) const;
    BOOL SetItemText(int nItem, int nSubItem, LPCTSTR lpszText);
    int GetNextItem(int nItem, int nFlags) const;
    UINT GetSelectedCount() const;
    BOOL SetItemState(int nItem, UINT nState, UINT nMask);
    UINT GetItemState(int nItem, UINT nMask) const;
    BOOL DeleteItem(int nItem);
    // Deletes many rows in one pass (DeleteItem row by row moves every later row each
    // time). rows: ascending, each once, all in range; otherwise nothing changes and the
    // result is FALSE.
    BOOL DeleteItems(const std::vector<int>& rows);
    BOOL DeleteAllItems();
    BOOL Update(int nItem);
    BOOL RedrawItems(int nFirst, int nLast);
    int HitTest(CPoint pt, UINT* pFlags = nullptr) const;
    int HitTest(LVHITTESTINFO* pHitTestInfo) const;
    int InsertColumn(int nCol, const LVCOLUMN* pColumn);
    BOOL SetColumnWidth(int nCol, int cx);
    int GetColumnWidth(int nCol) const;
    // Borrows the image list; a list never destroys an image list a program object owns.
    CImageList* SetImageList(CImageList* pImageList, int nImageListType);
    CImageList* GetImageList(int nImageListType) const;
    // The client rectangle of row nItem (for tests and hit-testing).
    BOOL GetItemRect(int nItem, RECT* lpRect, UINT nCode = 0) const;
    // Opens the label editor on nItem (LVS_EDITLABELS), as F2 does.
    BOOL EditLabel(int nItem);

protected:
    // The list view's ordinary behaviour: LVM_ messages, mouse, keys.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CListData* Data() const;
    CListViewWidget* View() const;
    // Sets the whole state of one item and raises LVN_ITEMCHANGED if it changed.
    void ChangeState(int nItem, UINT nNewState);
    void NotifyItemChanged(int nItem, UINT uChanged, UINT uOldState, UINT uNewState);
    void SelectOnly(int nItem);
    void SelectRange(int nFrom, int nTo, bool bClearOthers);
    void SetFocusItem(int nItem);
    void OnButtonDown(WPARAM wParam, LPARAM lParam, bool bDouble);
    void OnButtonUp();
    void OnMouseMove(WPARAM wParam, LPARAM lParam);
    void OnRightDown(WPARAM wParam, LPARAM lParam);
    void OnRightUp(LPARAM lParam);
    void OnKeyDown(UINT nVirtKey);
    void SendSimpleNotify(UINT nCode, int nItem, POINT pt);

    DECLARE_MESSAGE_MAP()
};
