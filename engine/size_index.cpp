// Size index insertion. In: one file entry with its sizes set. Out: the entry hangs in
// the tree at the front's size root, as a new node or right behind the node of its size.
// Nothing is dropped. The tree is not balanced; insertion walks it without recursion.
#include "engine/file_entry.h"
#include "engine/search_run.h"
#include "engine/search_state.h"

void CSearchRun::InsertBySize(CFileEntry* pEntry) {
    CFileEntry*& rRoot = m_front.SizeRoot();
    if (!rRoot) {
        rRoot = pEntry;
        return;
    }
    const CFileSize size = pEntry->GetSize();
    CFileEntry* pNode = rRoot;
    for (;;) {
        const CFileSize nodeSize = pNode->GetSize();
        if (nodeSize == size) {
            // The newest file goes right behind the node, ahead of older chain entries.
            if (!pNode->m_pNext) ++g_nSameSizeSets;
            pEntry->m_pNext = pNode->m_pNext;
            pNode->m_pNext = pEntry;
            return;
        }
        CFileEntry*& rChild = nodeSize.OrdersAbove(size) ? pNode->m_pSmaller : pNode->m_pLarger;
        if (!rChild) {
            rChild = pEntry;
            return;
        }
        pNode = rChild;
    }
}
