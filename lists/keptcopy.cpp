// The check of a delete. In: the result list's groups as they stand, then one question
// per selected file, in row order. Out: whether it may go, else the reason it stays.
// Dropped: header rows; file rows of groups with nothing selected.
//
// A group is checked once, at its first selected file, just before that file would go:
// each unselected file of the group is a candidate to keep, and stays one while it is
// still a regular file outside every trash folder and is another file than every
// selected file of the group (by identity, so a hard link, a symbolic link or a mirror
// view of a selected file keeps nothing). A selected file may go when some candidate has
// its bytes now. One that can no longer be examined may go too: the trash then finds it
// gone, and nothing of it is lost.
#include "lists/keptcopy.h"

#include <cstring>
#include <memory>

#include "platform/core/fileid.h"
#include "platform/core/fileread.h"
#include "platform/core/findfile.h"
#include "platform/core/trashfolders.h"

namespace {

constexpr std::size_t kBlock = 256 * 1024;

const char kGone[] = "its kept copy is gone";
const char kChanged[] = "its kept copy has changed";
const char kSameFile[] = "its kept copy is the same file";
const char kUnreadable[] = "it could not be read to compare with its kept copy";
const char kKeptUnreadable[] = "its kept copy could not be read";

enum class Compared { Same, Differ, SelectedUnreadable, KeptUnreadable, Cancelled };

// Byte for byte, as the files are now; cancelled() is asked between blocks.
Compared CompareNow(const CString& selected, const CString& kept, const std::function<bool()>& cancelled) {
    CReadFile a, b;
    CFileStamp stampA, stampB;
    if (!a.Open(selected, 0, CFileId{}) || !a.GetStamp(&stampA)) return Compared::SelectedUnreadable;
    if (!b.Open(kept, 0, CFileId{}) || !b.GetStamp(&stampB)) return Compared::KeptUnreadable;
    if (stampA.nSize != stampB.nSize) return Compared::Differ;
    static std::unique_ptr<unsigned char[]> s_bufA(new unsigned char[kBlock]);
    static std::unique_ptr<unsigned char[]> s_bufB(new unsigned char[kBlock]);
    for (;;) {
        const std::size_t nA = a.Read(s_bufA.get(), kBlock);
        const std::size_t nB = b.Read(s_bufB.get(), kBlock);
        if (a.HadError()) return Compared::SelectedUnreadable;
        if (b.HadError()) return Compared::KeptUnreadable;
        if (nA != nB || std::memcmp(s_bufA.get(), s_bufB.get(), nA) != 0) return Compared::Differ;
        if (nA < kBlock) return Compared::Same;
        if (cancelled()) return Compared::Cancelled;
    }
}

}  // namespace

CKeptCopyCheck::CKeptCopyCheck(const CResultListCtrl& list) {
    m_groups.emplace_back();  // file rows above the first header, if any
    for (int r = list.GetNextItem(-1, LVNI_ALL); r != -1; r = list.GetNextItem(r, LVNI_ALL)) {
        const DWORD_PTR dwTag = list.GetItemData(r);
        if (dwTag == CResultListCtrl::TAG_HEADER) {
            m_groups.emplace_back();
            continue;
        }
        if (dwTag != CResultListCtrl::TAG_FILE) continue;
        CGroup& group = m_groups.back();
        if (list.GetItemState(r, LVIS_SELECTED) & LVIS_SELECTED) {
            group.selected.push_back(m_paths.size());
            m_groupOf.push_back(m_groups.size() - 1);
            m_paths.push_back(list.GetItemText(r, 0));
        } else {
            group.kept.push_back(list.GetItemText(r, 0));
        }
    }
    m_mayGo.assign(m_paths.size(), true);
    m_reasons.assign(m_paths.size(), CString());
}

BOOL CKeptCopyCheck::MayTrash(std::size_t nIndex, CString& reason, const std::function<bool()>& cancelled) {
    if (nIndex >= m_groupOf.size()) return FALSE;  // not a file this check was made for
    CGroup& group = m_groups[m_groupOf[nIndex]];
    if (!group.bChecked) {
        CheckGroup(group, cancelled);
        // A check cut short decides nothing; asked again, it starts over.
        group.bChecked = !cancelled();
        if (!group.bChecked) return FALSE;
    }
    if (m_mayGo[nIndex]) return TRUE;
    reason = m_reasons[nIndex];
    return FALSE;
}

void CKeptCopyCheck::CheckGroup(CGroup& group, const std::function<bool()>& cancelled) {
    if (group.kept.empty()) return;  // every file selected: nothing was meant to stay

    std::vector<CFileId> selectedIds(group.selected.size());
    for (std::size_t i = 0; i < group.selected.size(); ++i)
        GetFileIdentity(m_paths[group.selected[i]], &selectedIds[i]);

    // The candidates, and why those that are none fell out.
    std::vector<const CString*> candidates;
    bool bSameFile = false;
    for (const CString& kept : group.kept) {
        CFileId id;
        CFileStamp stamp;
        if (!GetFileIdentity(kept, &id) || !GetFileStamp(kept, &stamp) || IsInTrashFolder(kept)) continue;
        bool bSame = false;
        for (const CFileId& selectedId : selectedIds) bSame = bSame || id.SameAs(selectedId);
        if (bSame) {
            bSameFile = true;
            continue;
        }
        candidates.push_back(&kept);
    }

    for (std::size_t i = 0; i < group.selected.size(); ++i) {
        const std::size_t nPath = group.selected[i];
        m_mayGo[nPath] = false;
        if (!selectedIds[i].bKnown) {
            // Gone already, or beyond examining: the trash tells which.
            m_mayGo[nPath] = true;
            continue;
        }
        const char* pszReason = bSameFile ? kSameFile : kGone;
        for (const CString* pKept : candidates) {
            const Compared result = CompareNow(m_paths[nPath], *pKept, cancelled);
            if (result == Compared::Cancelled) return;
            if (result == Compared::Same) {
                m_mayGo[nPath] = true;
                break;
            }
            if (result == Compared::SelectedUnreadable) {
                pszReason = kUnreadable;
                break;
            }
            if (result == Compared::Differ)
                pszReason = kChanged;
            else if (pszReason != kChanged)
                pszReason = kKeptUnreadable;
        }
        if (!m_mayGo[nPath]) m_reasons[nPath] = pszReason;
        if (cancelled()) return;
    }
}
