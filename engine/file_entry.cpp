// Release of entries. In: an entry and whatever its next, smaller and larger links
// reach. Out: nothing. Dropped: every entry reached, each with its content memo.
//
// The order of deletion is free, so the entries still to go are threaded through their
// own next links instead of a call stack: no recursion, no allocation.
#include "engine/file_entry.h"

#include "engine/compare.h"

// One heap block of 96 bytes an entry, on a 64-bit system: a million files cost 96 MB here.
static_assert(sizeof(void*) != 8 || sizeof(CFileEntry) <= 88, "a file entry outgrows its heap block");

namespace {

// Puts the chain that starts at pFirst in front of the pending list.
void PushChain(CFileEntry*& rPending, CFileEntry* pFirst) {
    if (!pFirst) return;
    CFileEntry* pTail = pFirst;
    while (pTail->m_pNext) pTail = pTail->m_pNext;
    pTail->m_pNext = rPending;
    rPending = pFirst;
}

}  // namespace

CFileEntry::~CFileEntry() {
    CFileEntry* pPending = nullptr;
    PushChain(pPending, m_pNext);
    PushChain(pPending, m_pSmaller);
    PushChain(pPending, m_pLarger);
    m_pNext = m_pSmaller = m_pLarger = nullptr;
    while (pPending) {
        CFileEntry* pEntry = pPending;
        pPending = pEntry->m_pNext;
        pEntry->m_pNext = nullptr;
        PushChain(pPending, pEntry->m_pSmaller);
        PushChain(pPending, pEntry->m_pLarger);
        pEntry->m_pSmaller = pEntry->m_pLarger = nullptr;
        delete pEntry;  // has no links left, so this does not recurse
    }
    delete m_pMemo;
}

CString CFileEntry::GetFullPath() const {
    CString path;
    path.GetBuffer(m_strDirectory.GetLength() + 1 + m_strName.GetLength());
    path.ReleaseBuffer(0);
    path += m_strDirectory;
    if (NeedsSeparator(m_strDirectory)) path += PATH_SEPARATOR;
    path += m_strName;
    return path;
}

void ReleaseEntries(CFileEntry*& rRoot) {
    delete rRoot;
    rRoot = nullptr;
}
