// The result list: header rows (TAG_HEADER 0, image 0, no text) open groups of file rows
// (TAG_FILE 1, image 1, the full path); a header row directly followed by another opens
// an empty group, so the next group's first file still stays unmarked. Marking sets
// LVIS_SELECTED and LVIS_DROPHILITED together (mask 0x0A); deselection by the list view
// drops the highlight too.
//
// Notifications raised: every marking operation raises LVN_ITEMCHANGED per changed row
// (handled here, not passed to the parent); appending a row raises one when it sets a
// non-zero tag, as AppendFileRow does. RemoveMarked and RemoveSelectedTaken raise none.
// The drag-out (LVN_BEGINDRAG) runs the platform's drag loop, which dispatches pending
// messages.
#pragma once
#include <vector>

#include "platform/window/listctrl.h"

constexpr UINT LVIS_MARKED = LVIS_SELECTED | LVIS_DROPHILITED;

class CResultListCtrl : public CListCtrl {
public:
    // The tags (item data) of the two kinds of row.
    static constexpr DWORD_PTR TAG_HEADER = 0;
    static constexpr DWORD_PTR TAG_FILE = 1;

    CResultListCtrl() = default;
    ~CResultListCtrl() override;

    void ClearMarks();
    void AutoSelect();
    void SelectGroup(int nRow);
    void RemoveMarked();

    // Append at the current end: the insert, then the tag, with nothing pumped between.
    void AppendHeaderRow() { AppendRow("", 0, TAG_HEADER); }
    void AppendFileRow(LPCTSTR lpszPath) { AppendRow(lpszPath, 1, TAG_FILE); }
    // Any text, image and tag; the search appends only the two rows above.
    void AppendRow(LPCTSTR lpszText, int nImage, DWORD_PTR dwTag);

    // The selected file rows' paths, double-NUL-terminated, in a new 65,535-byte buffer
    // the caller frees with FreeSelectedFileList. pIncluded, when given, receives the
    // rows whose paths made it into the list.
    char* BuildSelectedFileList(std::vector<int>* pIncluded = nullptr);

    // Removes the selected header rows and the selected file rows whose paths are in
    // paths taken (moved or trashed); other selected rows stay, still selected.
    void RemoveSelectedTaken(const std::vector<CString>& takenPaths);

protected:
    void OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
    void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);

    DECLARE_MESSAGE_MAP()
};

constexpr int SELECTED_FILE_LIST_SIZE = 65535;
void FreeSelectedFileList(char* pList);
