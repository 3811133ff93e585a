// Size index insertion. In: one file entry with its sizes set. Out: the entry hangs in
// the tree at the front's size root, as a new node or right behind the node of its size.
// Nothing is dropped. The tree is not balanced; insertion walks it without recursion.
//
// The tree is the one plain insertion from the root builds; the walk is only cut short.
// A new size's place is found from its neighbours in key order: of the next smaller
// and the next larger size, one lies below the other in the tree, and the new node
// becomes the free child of whichever is lower (the smaller's larger child, else the
// larger's smaller child), exactly where the walk from the root would have ended.
#include <algorithm>

#include "engine/file_entry.h"
#include "engine/search_run.h"
#include "engine/search_state.h"
#include "engine/size_order.h"

namespace {

constexpr std::size_t kChunkSlots = 512;

}  // namespace

CFileEntry* CSizeOrder::FindOrAdd(std::uint64_t nKey, CFileEntry* pNode, CFileEntry** ppBelow,
                                  CFileEntry** ppAbove) {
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
    auto at = std::lower_bound(chunk.begin(), chunk.end(), nKey,
                               [](const CSlot& s, std::uint64_t k) { return s.nKey < k; });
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

void CSearchRun::SyncSizeOrder() {
    CFileEntry* pRoot = m_front.SizeRoot();
    if (pRoot == m_pOrderedRoot && (pRoot != nullptr) == !m_sizeOrder.IsEmpty()) return;
    // Someone else set the root (a new run, a tree made elsewhere): learn the tree anew.
    m_sizeOrder.Clear();
    m_pOrderedRoot = pRoot;
    std::vector<CFileEntry*> pending;
    if (pRoot) pending.push_back(pRoot);
    CFileEntry *pBelow, *pAbove;
    while (!pending.empty()) {
        CFileEntry* p = pending.back();
        pending.pop_back();
        m_sizeOrder.FindOrAdd(CSizeOrder::KeyOf(p->GetSize()), p, &pBelow, &pAbove);
        if (p->m_pSmaller) pending.push_back(p->m_pSmaller);
        if (p->m_pLarger) pending.push_back(p->m_pLarger);
    }
}

void CSearchRun::InsertBySize(CFileEntry* pEntry) {
    SyncSizeOrder();
    CFileEntry*& rRoot = m_front.SizeRoot();
    CFileEntry *pBelow, *pAbove;
    CFileEntry* pNode = m_sizeOrder.FindOrAdd(CSizeOrder::KeyOf(pEntry->GetSize()), pEntry, &pBelow, &pAbove);
    if (pNode) {
        // The newest file goes right behind the node, ahead of older chain entries.
        if (!pNode->m_pNext) ++g_search.nSameSizeSets;
        pEntry->m_pNext = pNode->m_pNext;
        pNode->m_pNext = pEntry;
        return;
    }
    if (!rRoot) {
        rRoot = m_pOrderedRoot = pEntry;
    } else if (pBelow && !pBelow->m_pLarger) {
        pBelow->m_pLarger = pEntry;
    } else {
        pAbove->m_pSmaller = pEntry;
    }
}
