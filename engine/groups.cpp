// Duplicate groups. In: the size index. Out: a header row and the file rows of each
// group of identical files, in post-order (smaller subtree, larger, the node's chain).
// Dropped: every entry of the index as its node is done; after an abort, without rows.
//
// Within a chain every entry in turn is the reference and is compared with each later
// entry not yet grouped; a match is listed and leaves the chain at once, so it is never
// compared again. One file is listed once, under the first of its names met (a name is
// a hard link, a symbolic link, or the file seen through a mirror view: CFileId::SameAs):
// else deleting all but one row of a group could delete every copy. So a candidate of
// the identity of a file already in the group is passed over, and once the group is
// complete the other names of its files leave the chain, lest they form a group of the
// same files again. A pair whose earlier reads prove it
// different (CComparer::KnownToDiffer) is passed over without opening the files. In a
// long chain the reference goes straight to the later entries whose first block is not
// known to differ from its own (the chain index), so a chain of n different files costs
// n log n, not n^2; the pairs it passes over are exactly those KnownToDiffer would answer
// from the digests alone, so the pairs compared, their order and the rows are the same.
// Every pair, pass and block read is a unit of work for the pump (CPumpPacer). The walk
// keeps its path in a vector rather than on the call stack: a tree built from sizes in
// rising order is a list as tall as the number of files.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/file_entry.h"
#include "engine/search_run.h"
#include "engine/search_state.h"

namespace {

// The identities of the files of the group being formed. SameAs is no equivalence, so
// they are kept by inode, and a candidate is tried against each member of its inode.
class CGroupMembers {
public:
    void Add(const CFileId& id) {
        if (id.bKnown) m_byInode.emplace(id.nInode, id);
    }
    bool Holds(const CFileId& id) const {
        if (!id.bKnown) return false;
        const auto [first, last] = m_byInode.equal_range(id.nInode);
        for (auto it = first; it != last; ++it) {
            if (it->second.SameAs(id)) return true;
        }
        return false;
    }
    // clear() walks every bucket, so an empty set is left alone.
    void Clear() {
        if (!m_byInode.empty()) m_byInode.clear();
    }

private:
    std::unordered_multimap<std::uint64_t, CFileId> m_byInode;
};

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
    // The chain as a vector, unlinked: an entry is released when it is done with.
    m_chain.clear();
    for (CFileEntry* p = pNode; p; p = p->m_pNext) m_chain.push_back(p);
    for (CFileEntry* p : m_chain) p->m_pNext = nullptr;
    m_chainIndex.Clear();
    const std::size_t nCount = m_chain.size();
    std::size_t nLive = nCount;
    CGroupMembers members;  // of the files in the group being formed

    for (std::size_t r = 0; r < nCount && !g_search.bAbort; ++r) {
        CFileEntry* pRef = m_chain[r];
        if (!pRef) continue;
        --nLive;
        m_comparer.Tick();
        if (g_search.bAbort) break;
        // With the index, only the later entries it cannot rule out are looked at, while
        // its filing and the reference's digest hold; else every later entry in turn.
        std::uint64_t nRefDigest = 0;
        bool bIndexed = nLive >= m_nChainIndexFrom && m_comparer.CurrentFirstDigest(pRef, &nRefDigest);
        if (bIndexed && !m_chainIndex.HoldsFor(m_comparer.UpdateCount(), nLive)) {
            m_chainIndex.Build(m_chain, r, m_comparer);
        }
        const std::uint32_t nUpdates = m_comparer.UpdateCount();

        bool bFirst = true;
        members.Clear();
        for (std::size_t c = r;;) {
            if (bIndexed) {
                std::uint64_t nNow = 0;
                if (m_comparer.UpdateCount() != nUpdates || !m_comparer.CurrentFirstDigest(pRef, &nNow) ||
                    nNow != nRefDigest) {
                    bIndexed = false;  // the rest of this pass entry by entry
                }
            }
            c = bIndexed ? m_chainIndex.Next(c, nRefDigest) : c + 1;
            if (c >= nCount || g_search.bAbort) break;
            CFileEntry* pCand = m_chain[c];
            if (!pCand) continue;
            m_comparer.Tick();  // one pair looked at
            if (g_search.bAbort) break;
            std::uint64_t nCandDigest = 0;
            const bool bReachedUnfiled =
                bIndexed && m_comparer.CurrentFirstDigest(pCand, &nCandDigest) && nCandDigest != nRefDigest;

            // A pair that earlier reads prove different is passed over without its
            // "Comparing" update; every pair whose files are opened still shows one.
            const bool bInGroup = !bFirst && members.Holds(pCand->m_id);
            const bool bKnownDifferent = !bInGroup && m_comparer.KnownToDiffer(pRef, pCand);
            const bool bSame = !bInGroup && !bKnownDifferent && CompareFiles(pRef, pCand);
            if (!bSame) {
                m_chainIndex.Note(c, pCand, m_comparer, bReachedUnfiled);
                continue;
            }
            if (bFirst) {
                ++g_search.nDuplicateSets;
                m_front.AppendHeaderRow();
                m_front.AppendFileRow(pRef->GetFullPath());
                members.Add(pRef->m_id);
                bFirst = false;
            }
            ++g_search.nDuplicateFiles;
            m_front.AppendFileRow(pCand->GetFullPath());
            members.Add(pCand->m_id);

            CString counts;
            counts.Format("%i files, %i sets of duplicates, %i duplicate files", g_search.nFilesFound,
                          g_search.nDuplicateSets, g_search.nDuplicateFiles);
            m_comparer.AfterStatusUpdate(m_front.SetStatus2(counts));

            m_chain[c] = nullptr;
            --nLive;
            delete pCand;
        }
        // The other names of the group's files leave the chain.
        for (std::size_t i = r + 1; !bFirst && i < nCount; ++i) {
            if (!m_chain[i] || !members.Holds(m_chain[i]->m_id)) continue;
            delete m_chain[i];
            m_chain[i] = nullptr;
            --nLive;
        }
        if (r != 0) {
            m_chain[r] = nullptr;
            delete pRef;
        }
    }
    // After an abort: what is left, but the node, which the caller releases.
    for (std::size_t i = 1; i < nCount; ++i) delete m_chain[i];
    m_chain.clear();
}
