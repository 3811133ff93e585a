// Duplicate groups. In: the size index. Out: a header row and the file rows of each
// group of identical files, in post-order (smaller subtree, larger, the node's chain).
// Dropped: every entry of the index as its node is done; after an abort, without rows.
//
// Within a chain every entry in turn is the reference and is compared with each later
// entry not yet grouped; a match is listed and leaves the chain at once, so it is never
// compared again. A pair whose earlier reads prove it different (CComparer::KnownToDiffer)
// is passed over without opening the files. The walk keeps its path in a vector rather
// than on the call stack: a tree built from sizes in rising order is a list as tall as
// the number of files.
#include <vector>

#include "engine/file_entry.h"
#include "engine/search_run.h"
#include "engine/search_state.h"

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
    for (CFileEntry* pRef = pNode; pRef; pRef = pRef->m_pNext) {
        bool bFirst = true;
        CFileEntry* pPrev = pRef;
        CFileEntry* pCand = pRef->m_pNext;
        while (pCand) {
            // A pair that earlier reads prove different is passed over without its
            // "Comparing" update; every pair whose files are opened still shows one.
            const bool bKnownDifferent = !g_search.bAbort && m_comparer.KnownToDiffer(pRef, pCand);
            if (bKnownDifferent || !CompareFiles(pRef, pCand)) {
                pPrev = pCand;
                pCand = pCand->m_pNext;
                continue;
            }
            if (bFirst) {
                ++g_search.nDuplicateSets;
                m_front.AppendHeaderRow();
                m_front.AppendFileRow(pRef->GetFullPath());
                bFirst = false;
            }
            ++g_search.nDuplicateFiles;
            m_front.AppendFileRow(pCand->GetFullPath());

            CString counts;
            counts.Format("%i files, %i sets of duplicates, %i duplicate files", g_search.nFilesFound,
                          g_search.nDuplicateSets, g_search.nDuplicateFiles);
            m_comparer.AfterStatusUpdate(m_front.SetStatus2(counts));

            pPrev->m_pNext = pCand->m_pNext;
            pCand->m_pNext = nullptr;
            delete pCand;
            pCand = pPrev->m_pNext;
        }
    }
}
