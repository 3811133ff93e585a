// Size index. In: one file entry with its sizes set. Out: the entry hangs in the index's
// tree, as a new node or right behind the node of its size, and whether it opened a
// same-size set. Nothing is dropped.
//
// The tree is the one plain insertion from the root builds: not balanced, keys compared
// as CSizeOrder::KeyOf orders them. Only the walk is cut short. Beside the tree the sizes
// are kept in key order, in sorted runs of at most 512, so a size's node, or the two
// nodes next to a new size, are found in logarithmic time and sizes arriving in rising
// order do not make insertion quadratic. A new size's place is found from those two
// neighbours: one lies below the other in the tree, and the new node becomes the free
// child of whichever is lower (the smaller's larger child, else the larger's smaller
// child), exactly where the walk from the root would have ended. A tree taken over from
// elsewhere has its key order learnt anew from the tree.
#include "engine/size_index.h"

#include <algorithm>

#include "engine/file_entry.h"

namespace {

constexpr std::size_t kChunkSlots = 512;

}  // namespace

CFileEntry* CSizeOrder::FindOrAdd(std::uint64_t nKey, CFileEntry* pNode, CFileEntry** ppBelow, CFileEntry** ppAbove) {
    *ppBelow = *ppAbove = nullptr;
    if (m_chunks.empty()) {
        m_chunks.emplace_back();
        m_chunks.back().reserve(kChunkSlots);
        m_chunks.back().push_back({nKey, pNode});
        return nullptr;
    }
    // The first run whose last key is not below nKey.
    auto run = std::lower_bound(m_chunks.begin(), m_chunks.end(), nKey,
                                [](const std::vector<CSlot>& c, std::uint64_t k) { return c.back().nKey < k; });
    if (run == m_chunks.end()) {
        // Above every size: the common case of sizes found in rising order.
        std::vector<CSlot>& last = m_chunks.back();
        *ppBelow = last.back().pNode;
        if (last.size() >= kChunkSlots) {
            m_chunks.emplace_back();
            m_chunks.back().reserve(kChunkSlots);
            m_chunks.back().push_back({nKey, pNode});
        } else {
            last.push_back({nKey, pNode});
        }
        return nullptr;
    }
    std::vector<CSlot>& chunk = *run;
    auto at =
        std::lower_bound(chunk.begin(), chunk.end(), nKey, [](const CSlot& s, std::uint64_t k) { return s.nKey < k; });
    if (at->nKey == nKey) return at->pNode;
    *ppAbove = at->pNode;
    if (at != chunk.begin()) {
        *ppBelow = (at - 1)->pNode;
    } else if (run != m_chunks.begin()) {
        *ppBelow = (run - 1)->back().pNode;
    }
    chunk.insert(at, {nKey, pNode});
    if (chunk.size() > kChunkSlots) {
        std::vector<CSlot> upper;
        upper.reserve(kChunkSlots);
        upper.assign(chunk.begin() + static_cast<std::ptrdiff_t>(chunk.size() / 2), chunk.end());
        chunk.resize(chunk.size() / 2);
        m_chunks.insert(run + 1, std::move(upper));
    }
    return nullptr;
}

void CSizeOrder::Clear() {
    m_chunks.clear();
    m_chunks.shrink_to_fit();
}

void CSizeIndex::Adopt(CFileEntry* pRoot) {
    ReleaseEntries(m_pRoot);
    m_order.Clear();
    m_nSameSizeSets = 0;
    m_pRoot = pRoot;
    std::vector<CFileEntry*> pending;
    if (pRoot) pending.push_back(pRoot);
    CFileEntry *pBelow, *pAbove;
    while (!pending.empty()) {
        CFileEntry* p = pending.back();
        pending.pop_back();
        m_order.FindOrAdd(CSizeOrder::KeyOf(p->GetSize()), p, &pBelow, &pAbove);
        if (p->m_pNext) ++m_nSameSizeSets;
        if (p->m_pSmaller) pending.push_back(p->m_pSmaller);
        if (p->m_pLarger) pending.push_back(p->m_pLarger);
    }
}

CFileEntry* CSizeIndex::TakeTree() {
    m_order.Clear();
    CFileEntry* pRoot = m_pRoot;
    m_pRoot = nullptr;
    return pRoot;
}

bool CSizeIndex::Insert(CFileEntry* pEntry) {
    CFileEntry *pBelow, *pAbove;
    CFileEntry* pNode = m_order.FindOrAdd(CSizeOrder::KeyOf(pEntry->GetSize()), pEntry, &pBelow, &pAbove);
    if (pNode) {
        // The newest file goes right behind the node, ahead of older chain entries.
        const bool bNewSet = !pNode->m_pNext;
        pEntry->m_pNext = pNode->m_pNext;
        pNode->m_pNext = pEntry;
        if (bNewSet) ++m_nSameSizeSets;
        return bNewSet;
    }
    if (!m_pRoot) {
        m_pRoot = pEntry;
    } else if (pBelow && !pBelow->m_pLarger) {
        pBelow->m_pLarger = pEntry;
    } else {
        pAbove->m_pSmaller = pEntry;
    }
    return false;
}
