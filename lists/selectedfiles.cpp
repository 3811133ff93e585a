// The selected files of a Delete. In: the result list's rows as they stand. Out: the
// selected file rows in row order, each with the kept files of its group. Dropped: header
// rows, rows whose tag is not exactly 1, and groups with nothing selected.
#include "lists/selectedfiles.h"

CSelectedFiles::CSelectedFiles(const CResultListCtrl& list) {
    m_keptOfGroup.emplace_back();  // file rows above the first header, if any
    for (int r = list.GetNextItem(-1, LVNI_ALL); r != -1; r = list.GetNextItem(r, LVNI_ALL)) {
        const DWORD_PTR dwTag = list.GetItemData(r);
        if (dwTag == CResultListCtrl::TAG_HEADER) {
            m_keptOfGroup.emplace_back();
            continue;
        }
        if (dwTag != CResultListCtrl::TAG_FILE) continue;
        const CString path = list.GetItemText(r, 0);
        if (!(list.GetItemState(r, LVIS_SELECTED) & LVIS_SELECTED)) {
            m_keptOfGroup.back().push_back({path, list.SeenOf(path)});
            continue;
        }
        m_files.push_back({r, path, list.SeenOf(path), m_keptOfGroup.size() - 1});
    }
}

std::uint64_t CSelectedFiles::BytesToRead() const {
    std::uint64_t nBytes = 0;
    CStorageTrust trust;
    for (const CFile& file : m_files) {
        const std::vector<CKeptCandidate>& kept = KeptBeside(file);
        if (kept.empty()) continue;
        CFileSeen now;
        bool bRegular = false;
        if (!GetFileSeen(file.path, &now, &bRegular)) continue;
        bool bKnown = false;
        if (now.SameAs(file.seen) && StampTellsUnchanged(file.path, trust)) {
            for (const CKeptCandidate& candidate : kept) {
                CFileSeen keptNow;
                bKnown = bKnown || (GetFileSeen(candidate.path, &keptNow, &bRegular) &&
                                    keptNow.SameAs(candidate.seen) && StampTellsUnchanged(candidate.path, trust));
            }
        }
        if (!bKnown) nBytes += 2 * now.stamp.nSize;
    }
    return nBytes;
}
