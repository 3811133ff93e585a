// The result list: header rows (TAG_HEADER 0, image 0, no text) open groups of file rows
// (TAG_FILE 1, image 1, the full path); a header row directly followed by another opens
// an empty group, so the next group's first file still stays unmarked. Marking sets
// LVIS_SELECTED and LVIS_DROPHILITED together (mask 0x0A); deselection by the list view
// drops the highlight too.
//
// Removals never merge groups: a header row goes only with the last file row of its group,
// and then goes whether or not it was selected, so no group is left empty.
//
// Notifications raised: every marking operation raises LVN_ITEMCHANGED per changed row
// (handled here, not passed to the parent); appending a row raises one when it sets a
// non-zero tag, as AppendFileRow does. RemoveMarked, RemoveSelectedTaken and RemoveTakenRows
// raise none.
// The drag-out (LVN_BEGINDRAG) runs the platform's drag loop, which dispatches pending
// messages.
#pragma once
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/fileread.h"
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
    // Marks every file row of each group but the first, and but those that may be the
    // first's file seen through a view (storagetrust.h), judged by what the search saw.
    void AutoSelect();
    void SelectGroup(int nRow);
    // Removes every selected file row, and the header rows of the groups it empties.
    void RemoveMarked();

    // Append at the current end: the insert, then the tag, with nothing pumped between.
    // A file row whose group lost its header to a removal while the search still added
    // to it gets a new header row first.
    void AppendHeaderRow() { AppendRow("", 0, TAG_HEADER); }
    // seen: the file as the search saw it (fileread.h), for SeenOf.
    void AppendFileRow(LPCTSTR lpszPath, const CFileSeen& seen = {});
    // Any text, image and tag; the search appends only the two rows above.
    void AppendRow(LPCTSTR lpszText, int nImage, DWORD_PTR dwTag);

    // Every selected file row's path, double-NUL-terminated, in a new buffer just large
    // enough, which the caller frees with FreeSelectedFileList.
    char* BuildSelectedFileList();

    // Removes the selected file rows whose paths are in takenPaths (moved or trashed),
    // and the header rows of the groups that leaves empty; other selected rows stay,
    // still selected.
    void RemoveSelectedTaken(const std::vector<CString>& takenPaths);
    // The same for the selected file rows at these indexes (ascending, as the rows stood
    // when they were taken); other rows stay, still selected.
    void RemoveTakenRows(const std::vector<int>& takenRows);

    // Every row goes, and what the search saw with them.
    void DeleteAllRows();
    // What the search saw of the file at path when it listed it; unknown when nothing.
    CFileSeen SeenOf(const CString& path) const;

protected:
    void OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
    void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    void RemoveSelectedFileRows(const std::function<bool(int nRow)>& isTaken);
    // The last group's header went with its file rows; rows the search appends next
    // belong to that group, not to the one above.
    bool m_bLastHeaderRemoved = false;
    // By path: a file is listed once in a search.
    std::unordered_map<std::string, CFileSeen> m_seen;
};

void FreeSelectedFileList(char* pList);
