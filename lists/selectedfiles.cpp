// The selected files of a Delete. In: the result list's rows as they stand. Out: the path
// list, and for each path the outcome of its proved move. Dropped: header rows, rows whose
// tag is not exactly 1, and groups with nothing selected.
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
        m_byPath.emplace(Key(path), m_files.size());
        m_files.push_back({path, list.SeenOf(path), m_keptOfGroup.size() - 1});
        m_pathList.append(path.GetString(), static_cast<std::size_t>(path.GetLength()));
        m_pathList += '\0';
    }
    m_pathList += '\0';
    if (m_files.empty()) m_pathList += '\0';
}

std::uint64_t CSelectedFiles::BytesToRead() const {
    std::uint64_t nBytes = 0;
    CStorageTrust trust;
    for (const CFile& file : m_files) {
        const std::vector<CKeptCandidate>& kept = m_keptOfGroup[file.nGroup];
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

TrashOutcome CSelectedFiles::Move(const CString& path, const std::function<bool()>& cancelled) {
    const auto it = m_byPath.find(Key(path));
    if (it == m_byPath.end()) return TrashOutcome::Kept;  // not a path of these rows
    const CFile& file = m_files[it->second];
    const CProvedResult& result = m_results[Key(path)] =
        m_prover.Trash(file.path, file.seen, m_keptOfGroup[file.nGroup], cancelled);
    switch (result.outcome) {
    case ProvedTrash::Trashed: return TrashOutcome::Trashed;
    case ProvedTrash::Gone: return TrashOutcome::Gone;
    case ProvedTrash::Cancelled: return TrashOutcome::NotTried;
    case ProvedTrash::TrashFailed: return TrashOutcome::Failed;
    case ProvedTrash::PutBack: return TrashOutcome::PutBack;
    case ProvedTrash::PutBackFailed: return TrashOutcome::Stranded;
    default: return TrashOutcome::Kept;
    }
}

const CProvedResult* CSelectedFiles::ResultOf(const CString& path) const {
    const auto it = m_results.find(Key(path));
    return it == m_results.end() ? nullptr : &it->second;
}
