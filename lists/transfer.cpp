// Selected files handed to the shell. In: the selected file rows of the result list.
// Out: a double-NUL-terminated path list of all their paths, its CF_HDROP block for a
// drag, or a delete into the trash that first checks, file by file, that a kept copy is
// still there (keptcopy.h); then the rows whose files were taken or gone are removed.
// Dropped: header rows and rows whose tag is not exactly 1.
#include "lists/transfer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "lists/keptcopy.h"
#include "platform/window/msgbox.h"
#include "platform/shell/oledrag.h"
#include "platform/shell/shellapi.h"

namespace {

// Offset of the first NUL byte that another NUL byte follows: the paths' length.
size_t PathBytes(const char* pList) {
    size_t n = 0;
    while (pList[n] != '\0' || pList[n + 1] != '\0') ++n;
    return n;
}

}  // namespace

char* CResultListCtrl::BuildSelectedFileList() {
    std::vector<CString> paths;
    size_t nBytes = 1;  // the final NUL byte
    for (int r = GetNextItem(-1, LVNI_SELECTED); r != -1; r = GetNextItem(r, LVNI_SELECTED)) {
        if (GetItemData(r) != TAG_FILE) continue;
        paths.push_back(GetItemText(r, 0));
        nBytes += size_t(paths.back().GetLength()) + 1;
    }
    // Sized to every path: a list cut short would leave confirmed files in place unsaid.
    char* pList = new char[std::max<size_t>(nBytes, 2)]();
    size_t w = 0;
    for (const CString& strPath : paths) {
        std::memcpy(pList + w, strPath.GetString(), size_t(strPath.GetLength()));
        w += size_t(strPath.GetLength()) + 1;
    }
    return pList;
}

HGLOBAL MakeDropFilesBlock(const char* pList) {
    const size_t n = PathBytes(pList);
    // The header, the paths and their two closing NUL bytes.
    HGLOBAL hBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, sizeof(DROPFILES) + n + 2);
    if (!hBlock) return nullptr;
    DROPFILES* pDropFiles = static_cast<DROPFILES*>(GlobalLock(hBlock));
    pDropFiles->pFiles = sizeof(DROPFILES);
    pDropFiles->fWide = FALSE;
    char* pPaths = reinterpret_cast<char*>(pDropFiles) + sizeof(DROPFILES);
    std::memcpy(pPaths, pList, n);
    pPaths[n] = '\0';
    pPaths[n + 1] = '\0';
    GlobalUnlock(hBlock);
    return hBlock;
}

void CResultListCtrl::OnBeginDrag(NMHDR* /*pNMHDR*/, LRESULT* pResult) {
    COleDataSource dataSource;
    char* pList = BuildSelectedFileList();
    HGLOBAL hBlock = MakeDropFilesBlock(pList);
    // What a move takes is what the list held; selected rows it left out stay.
    const std::vector<CString> listedPaths = SplitPathList(pList);
    FreeSelectedFileList(pList);
    // Without its block the data source would offer nothing: no drag then.
    if (hBlock) {
        dataSource.CacheGlobalData(CF_HDROP, hBlock);
        const DROPEFFECT dropEffect = dataSource.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
        if (dropEffect == DROPEFFECT_MOVE) RemoveSelectedTaken(listedPaths);
    }
    *pResult = 0;
}

void DeleteSelectedFiles(CWnd* pMainWnd, CResultListCtrl& list) {
    // Files, not rows: a selected header row names no file.
    int nSelected = 0;
    for (int r = list.GetNextItem(-1, LVNI_SELECTED); r != -1; r = list.GetNextItem(r, LVNI_SELECTED))
        if (list.GetItemData(r) == CResultListCtrl::TAG_FILE) ++nSelected;
    if (nSelected == 0) {
        AfxMessageBox("There are NO files selected!", MB_OK);
        return;
    }
    char szQuestion[128] = "Are you SURE you want to delete the selected file";
    if (nSelected != 1)
        std::snprintf(szQuestion, sizeof szQuestion,
                      "There are %i files selected\n\nAre you SURE you want to delete them all?", nSelected);
    if (AfxMessageBox(szQuestion, MB_YESNO) != IDYES) return;

    // Freed last, after the window is enabled again.
    const std::unique_ptr<char, void (*)(char*)> pList(list.BuildSelectedFileList(), &FreeSelectedFileList);
    // Taken from the same rows as the list, in the same order.
    CKeptCopyCheck keptCopies(list);
    const CWndDisabled disabled(pMainWnd);

    SHFILEOPSTRUCT op{};
    op.hwnd = pMainWnd->GetSafeHwnd();
    op.wFunc = FO_DELETE;
    op.pFrom = pList.get();
    op.pTo = nullptr;
    op.fFlags =
        WORD(nSelected <= 10 ? FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT : FOF_ALLOWUNDO | FOF_NOCONFIRMATION);
    op.fAnyOperationsAborted = FALSE;
    op.hNameMappings = nullptr;
    op.lpszProgressTitle = nullptr;
    const SHTrashReport report = SHTrashFileList(
        &op, [&keptCopies](std::size_t nIndex, CString& reason, const std::function<bool()>& cancelled) {
            return keptCopies.MayTrash(nIndex, reason, cancelled);
        });

    // Rows of files the trash took, or that were gone already, go; a file left in place
    // keeps its row, selected.
    std::vector<CString> takenPaths;
    for (const SHTrashResult& result : report.results) {
        if (result.outcome == TrashOutcome::Trashed || result.outcome == TrashOutcome::Gone)
            takenPaths.push_back(result.path);
    }
    list.RemoveSelectedTaken(takenPaths);
}
