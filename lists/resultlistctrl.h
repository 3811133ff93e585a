// The result list: header rows (tag 0, image 0, no text) open groups of file rows (tag 1,
// image 1, the full path); a header row directly followed by another opens an empty
// group, so the next group's first file still stays unmarked. Marking sets LVIS_SELECTED
// and LVIS_DROPHILITED together (mask 0x0A); deselection by the list view drops the
// highlight too.
//
// Notifications raised: every marking operation raises LVN_ITEMCHANGED per changed row
// (handled here, not passed to the parent); AppendRow raises one when it sets a non-zero
// tag. RemoveMarked and RemoveSelectedTaken raise none. The drag-out (LVN_BEGINDRAG)
// runs the platform's drag loop, which dispatches pending messages.
#pragma once
#include <vector>

#include "platform/window/listctrl.h"

constexpr UINT LVIS_MARKED = LVIS_SELECTED | LVIS_DROPHILITED;

class CResultListCtrl : public CListCtrl {
public:
    CResultListCtrl() = default;
    ~CResultListCtrl() override;

    void ClearMarks();
    void AutoSelect();
    void SelectGroup(int nRow);
    void RemoveMarked();

    // Appends at the current end: the insert, then the tag, with nothing pumped between.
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
