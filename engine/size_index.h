// The size index stage: CSizeIndex hangs file entries in the tree at the front's size
// root (file_entry.h) and keeps, beside it, the tree's sizes in key order (CSizeOrder).
// The key order only speeds up insertion; see size_index.cpp.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/file_entry.h"

// The sizes of the tree in key order: each distinct size with its tree node.
class CSizeOrder {
public:
    // The key orders as the tree does: high halves first, both halves signed.
    static std::uint64_t KeyOf(const CFileSize& size) {
        return (std::uint64_t(static_cast<std::uint32_t>(size.nHigh) ^ 0x80000000u) << 32) |
               (static_cast<std::uint32_t>(size.nLow) ^ 0x80000000u);
    }

    // The node of nKey if there is one. Otherwise pNode is recorded for nKey and the
    // nodes of the next smaller and next larger keys (or nullptr) are returned through
    // ppBelow and ppAbove.
    CFileEntry* FindOrAdd(std::uint64_t nKey, CFileEntry* pNode, CFileEntry** ppBelow, CFileEntry** ppAbove);
    void Clear();
    bool IsEmpty() const { return m_chunks.empty(); }

private:
    struct CSlot {
        std::uint64_t nKey;
        CFileEntry* pNode;
    };
    // Sorted runs of slots, the runs themselves in key order; none is empty.
    std::vector<std::vector<CSlot>> m_chunks;
};

class CSizeIndex {
public:
    // Puts pEntry (sizes set, links empty) into the tree at rRoot, which then owns it.
    // True when pEntry is the second file of its size: one more same-size set.
    bool Insert(CFileEntry*& rRoot, CFileEntry* pEntry);
    // Drops the key order, which the grouping does not need; the tree stays.
    void ClearOrder() { m_order.Clear(); }

private:
    // Learns the tree at pRoot anew when someone else set the root (a new run, a tree
    // made elsewhere).
    void SyncOrder(CFileEntry* pRoot);

    CSizeOrder m_order;
    CFileEntry* m_pOrderedRoot = nullptr;  // the root m_order describes
};
