// Duplicate groups. In: the size index. Out: a header row and the file rows of each
// group of identical files, in post-order (smaller subtree, larger, the node's chain).
// Dropped: every entry of the index as its node is done; after an abort, without rows.
//
// Within a chain every entry in turn is the reference and is compared with each later
// entry not yet grouped; a match is listed and leaves the chain at once, so it is never
// compared again. One file is listed once, under the first of its names met (a name is
// a hard link or a symbolic link): else deleting all but one row of a group could delete
// every copy. So a candidate of the identity of a file already in the group is passed
// over, and once the group is complete the other names of its files leave the chain,
// lest they form a group of the same files again. A pair whose earlier reads prove it
// different (CComparer::KnownToDiffer) is passed over without opening the files. The
// walk keeps its path in a vector rather than on the call stack: a tree built from sizes
// in rising order is a list as tall as the number of files.
#include <unordered_set>
#include <vector>

#include "engine/file_entry.h"
#include "engine/search_run.h"
#include "engine/search_state.h"

namespace {

using CIdentities = std::unordered_set<CFileId, CFileIdHash, CFileIdEqual>;

// Releases the entries after pFirst whose identity is among ids.
void DropOtherNames(CFileEntry* pFirst, const CIdentities& ids) {
    CFileEntry* pPrev = pFirst;
    while (CFileEntry* pEntry = pPrev->m_pNext) {
        if (!ids.count(pEntry->m_id)) {
            pPrev = pEntry;
            continue;
        }
        pPrev->m_pNext = pEntry->m_pNext;
        pEntry->m_pNext = nullptr;
        delete pEntry;
    }
}

}  // namespace

void CSearchRun::EmitGroups(CFileEntry* pNode) {
    std::vector<CFileEntry*> path;
    auto enter = [&path](CFileEntry* pEntry) {
        if (!pEntry) return;
        if (g_search.bAbort) {
            delete pEntry;  // with its chain and both subtrees
            return;
        }
        path.push_back(pEntry);
    };

    enter(pNode);
    while (!path.empty()) {
        CFileEntry* pTop = path.back();
        if (CFileEntry* pChild = pTop->m_pSmaller) {
            pTop->m_pSmaller = nullptr;
            enter(pChild);
            continue;
        }
        if (CFileEntry* pChild = pTop->m_pLarger) {
            pTop->m_pLarger = nullptr;
            enter(pChild);
            continue;
        }
        path.pop_back();
        EmitChainGroups(pTop);
        delete pTop;  // with what is left of its chain
    }
}

void CSearchRun::EmitChainGroups(CFileEntry* pNode) {
    CIdentities members;  // of the files in the group being formed
    for (CFileEntry* pRef = pNode; pRef; pRef = pRef->m_pNext) {
        bool bFirst = true;
        if (!members.empty()) members.clear();  // clear() walks every bucket
        CFileEntry* pPrev = pRef;
        CFileEntry* pCand = pRef->m_pNext;
        while (pCand) {
            // A pair that earlier reads prove different is passed over without its
            // "Comparing" update; every pair whose files are opened still shows one.
            const bool bInGroup = !bFirst && members.count(pCand->m_id);
            const bool bKnownDifferent = !bInGroup && !g_search.bAbort && m_comparer.KnownToDiffer(pRef, pCand);
            if (bInGroup || bKnownDifferent || !CompareFiles(pRef, pCand)) {
                pPrev = pCand;
                pCand = pCand->m_pNext;
                continue;
            }
            if (bFirst) {
                ++g_search.nDuplicateSets;
                m_front.AppendHeaderRow();
                m_front.AppendFileRow(pRef->GetFullPath());
                if (pRef->m_id.bKnown) members.insert(pRef->m_id);
                bFirst = false;
            }
            ++g_search.nDuplicateFiles;
            m_front.AppendFileRow(pCand->GetFullPath());
            if (pCand->m_id.bKnown) members.insert(pCand->m_id);

            CString counts;
            counts.Format("%i files, %i sets of duplicates, %i duplicate files", g_search.nFilesFound,
                          g_search.nDuplicateSets, g_search.nDuplicateFiles);
            m_comparer.AfterStatusUpdate(m_front.SetStatus2(counts));

            pPrev->m_pNext = pCand->m_pNext;
            pCand->m_pNext = nullptr;
            delete pCand;
            pCand = pPrev->m_pNext;
        }
        if (!bFirst) DropOtherNames(pRef, members);
    }
}
