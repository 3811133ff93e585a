// Duplicate groups. In: the size tree. Out: a header row and the file rows of each
// group of identical files, in post-order (smaller subtree, larger, the node's chain).
// Dropped: every entry of the index as its node is done; after an abort, without rows.
//
// Within a chain every entry in turn is the reference and is compared with each later
// entry not yet grouped; a match is listed and leaves the chain at once, so it is never
// compared again. One file is listed once, under the first of its names met (a name is
// a hard link or a symbolic link: CFileId::SameAs): else deleting all but one row of a
// group could delete every copy. So a candidate of
// the identity of a file already in the group is passed over, and once the group is
// complete the other names of its files leave the chain, lest they form a group of the
// same files again; in a long chain they are found through the chain's inodes, so that
// a chain of many pairs costs n log n, not n^2.
//
// A pair whose earlier reads prove it different (CComparer::KnownToDiffer: their block
// digests differ at a block both know) is passed over without opening the files. In a
// long chain the reference goes straight to the later entries whose known digests agree
// with its own (the chain index, a partition refinement of the chain by the digests of
// all blocks read so far: reading a block splits a class), so a chain of different
// files costs n log n, not n^2, whether they differ in their first block or only after
// a long shared prefix. The pairs it passes over are exactly those KnownToDiffer would
// answer from the digests alone, so the pairs compared, their order and the rows are
// the same. Digests are used only while no handler touched files since they were
// checked (touchedfiles.h); after one, the index is built anew, each memo looked at once.
//
// Every pair looked at, pass and block read is a unit of work for the pump (CPumpPacer).
// The walk keeps its path in a vector rather than on the call stack: a tree built from
// sizes in rising order is a list as tall as the number of files.
#include "engine/groups.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/file_entry.h"

namespace {

// Below this many entries after the reference, the other names of a group's files are
// looked for entry by entry: sorting the chain's inodes would cost more.
constexpr std::size_t kInodeIndexFrom = 64;

}  // namespace

bool CGroupMembers::Holds(const CFileId& id) const {
    if (!id.bKnown) return false;
    const auto [first, last] = m_byInode.equal_range(id.nInode);
    for (auto it = first; it != last; ++it) {
        if (it->second.SameAs(id)) return true;
    }
    return false;
}

void CGrouper::EmitGroups(CFileEntry* pNode) {
    if (m_bPlanReads) {
        // The chains in the order the walk below groups them: smaller subtree, larger,
        // the node.
        m_chainsAhead.clear();
        m_nChainsBegun = m_nPlanChain = m_nPlanPos = 0;
        std::vector<std::pair<CFileEntry*, bool>> pending;  // (node, its subtrees done)
        if (pNode) pending.emplace_back(pNode, false);
        while (!pending.empty()) {
            auto [p, bDone] = pending.back();
            pending.pop_back();
            if (bDone) {
                if (p->m_pNext) m_chainsAhead.push_back(p);
                continue;
            }
            pending.emplace_back(p, true);
            if (p->m_pLarger) pending.emplace_back(p->m_pLarger, false);
            if (p->m_pSmaller) pending.emplace_back(p->m_pSmaller, false);
        }
    }
    std::vector<CFileEntry*> path;
    auto enter = [this, &path](CFileEntry* pEntry) {
        if (!pEntry) return;
        if (m_ctx.Aborted()) {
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
        GroupChain(pTop);
        delete pTop;  // with what is left of its chain
    }
}

void CGrouper::TakeChain(CFileEntry* pNode) {
    m_chain.clear();
    for (CFileEntry* p = pNode; p; p = p->m_pNext) m_chain.push_back(p);
    for (CFileEntry* p : m_chain) p->m_pNext = nullptr;
    m_nLive = m_chain.size();
    m_index.Clear();
    m_byInode.clear();
    m_bByInode = false;
}

CFileEntry* CGrouper::NextToRead() {
    while (m_nPlanChain < m_chainsAhead.size() && !m_ctx.Aborted()) {
        // Chains before the one being grouped are released: the plan goes on from there.
        if (m_nChainsBegun && m_nPlanChain < m_nChainsBegun - 1) {
            m_nPlanChain = m_nChainsBegun - 1;
            m_nPlanPos = 0;
        }
        if (m_nChainsBegun && m_nPlanChain == m_nChainsBegun - 1) {
            while (m_nPlanPos < m_chain.size()) {
                if (CFileEntry* p = m_chain[m_nPlanPos++]) return p;
            }
        } else {
            if (m_nPlanPos == 0) m_pPlanNext = m_chainsAhead[m_nPlanChain];
            if (CFileEntry* p = m_pPlanNext) {
                m_pPlanNext = p->m_pNext;
                ++m_nPlanPos;
                return p;
            }
        }
        ++m_nPlanChain;
        m_nPlanPos = 0;
    }
    return nullptr;
}

void CGrouper::GroupChain(CFileEntry* pNode) {
    if (pNode->m_pNext) ++m_nChainsBegun;  // the plan reads this one from m_chain now
    TakeChain(pNode);
    for (std::size_t r = 0; r < m_chain.size() && !m_ctx.Aborted(); ++r) {
        if (!m_chain[r]) continue;
        --m_nLive;
        m_comparer.Tick();  // one pass
        if (m_ctx.Aborted()) break;
        PassOfReference(r);
        m_comparer.EndPass();
        if (!m_members.Empty()) DropOtherNames(r);
        if (r != 0) {
            delete m_chain[r];
            m_chain[r] = nullptr;
        }
    }
    m_comparer.EndChain();
    // After an abort: what is left, but the node, which the caller releases.
    for (std::size_t i = 1; i < m_chain.size(); ++i) delete m_chain[i];
    m_chain.clear();
}

void CGrouper::PassOfReference(std::size_t r) {
    CFileEntry* pRef = m_chain[r];
    const std::size_t nCount = m_chain.size();
    // With the index, only the later entries it cannot rule out are looked at, while its
    // filing and the reference's digests hold; else every later entry in turn.
    bool bIndexed = m_nLive >= m_ctx.options.nChainIndexFrom && m_comparer.CheckedMemo(pRef);
    if (bIndexed && !m_index.Usable(m_nLive)) m_index.Build(m_chain, r, m_comparer);
    const std::uint32_t nAtStart = CRunContext::Generation();

    bool bFirst = true;
    m_members.Clear();
    for (std::size_t c = r;;) {
        // The reference's digests may have grown (it moves down the index) or, after a
        // handler touched files, be stale: the rest of this pass then goes entry by entry.
        if (bIndexed && (!CRunContext::HoldsSince(nAtStart) || !m_index.Aim(pRef))) {
            bIndexed = false;
        }
        c = bIndexed ? m_index.Next(c) : c + 1;
        if (c >= nCount || m_ctx.Aborted()) break;
        CFileEntry* pCand = m_chain[c];
        if (!pCand) continue;
        m_comparer.Tick();  // one pair looked at
        if (m_ctx.Aborted()) break;

        // A pair that earlier reads prove different is passed over without its
        // "Comparing" update; every pair whose files are opened still shows one.
        const bool bInGroup = !bFirst && m_members.Holds(pCand->m_id);
        const bool bKnownDifferent = !bInGroup && m_comparer.KnownToDiffer(pRef, pCand);
        const bool bSame = !bInGroup && !bKnownDifferent && m_comparer.CompareFiles(pRef, pCand);
        if (!bSame) {
            m_index.AfterLook(c, pCand, bKnownDifferent);
            continue;
        }
        ListInGroup(pRef, pCand, bFirst);
        bFirst = false;
        Drop(c);
    }
}

void CGrouper::ListInGroup(CFileEntry* pRef, CFileEntry* pCand, bool bFirst) {
    // Every row of a group is seen against one version of the reference; a reference
    // that changed between two of its pairs leaves the later rows unseen.
    if (bFirst) m_refSeen = m_comparer.SeenA();
    const bool bRefAsBefore = m_comparer.SeenA().SameAs(m_refSeen);
    CSearchFront& front = m_ctx.front;
    CSearchState& state = m_ctx.state;
    if (bFirst) {
        ++state.nDuplicateSets;
        front.AppendHeaderRow();
        front.AppendFileRow(pRef->GetFullPath(), m_refSeen);
        m_members.Add(pRef->m_id);
    }
    ++state.nDuplicateFiles;
    front.AppendFileRow(pCand->GetFullPath(), bRefAsBefore ? m_comparer.SeenB() : CFileSeen{});
    m_members.Add(pCand->m_id);

    CString counts;
    counts.Format("%i files, %i sets of duplicates, %i duplicate files", state.nFilesFound, state.nDuplicateSets,
                  state.nDuplicateFiles);
    front.SetStatus2(counts);
}

void CGrouper::Drop(std::size_t i) {
    delete m_chain[i];
    m_chain[i] = nullptr;
    --m_nLive;
}

void CGrouper::DropOtherNames(std::size_t r) {
    const std::size_t nCount = m_chain.size();
    auto dropIfOtherName = [&](std::size_t i) {
        if (i > r && m_chain[i] && m_members.Holds(m_chain[i]->m_id)) Drop(i);
    };
    if (!m_bByInode && nCount - r - 1 < kInodeIndexFrom) {
        for (std::size_t i = r + 1; i < nCount; ++i) dropIfOtherName(i);
        return;
    }
    if (!m_bByInode) {
        // Once per chain: the positions of every entry, by inode.
        for (std::size_t i = 0; i < nCount; ++i) {
            if (m_chain[i] && m_chain[i]->m_id.bKnown) {
                m_byInode.emplace_back(m_chain[i]->m_id.nInode, static_cast<std::uint32_t>(i));
            }
        }
        std::sort(m_byInode.begin(), m_byInode.end());
        m_bByInode = true;
    }
    // Members share a key when they share an inode: each key is walked once.
    const auto& members = m_members.ByInode();
    for (auto it = members.begin(); it != members.end();) {
        const std::uint64_t nInode = it->first;
        auto pos = std::lower_bound(m_byInode.begin(), m_byInode.end(), std::make_pair(nInode, std::uint32_t{0}));
        for (; pos != m_byInode.end() && pos->first == nInode; ++pos) dropIfOtherName(pos->second);
        it = members.equal_range(nInode).second;
    }
}
