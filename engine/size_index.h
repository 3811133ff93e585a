// The size index stage: CSizeIndex hangs file entries in a tree by size (file_entry.h),
// the scanner's result and the grouping's input, and keeps, beside it, the tree's sizes
// in key order (CSizeOrder). The key order only speeds up insertion; see size_index.cpp.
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
    CSizeIndex() = default;
    CSizeIndex(const CSizeIndex&) = delete;
    CSizeIndex& operator=(const CSizeIndex&) = delete;
    ~CSizeIndex() { ReleaseEntries(m_pRoot); }

    // Puts pEntry (sizes set, links empty) into the tree, which then owns it. True when
    // pEntry is the second file of its size: one more same-size set, the one place they
    // are counted.
    bool Insert(CFileEntry* pEntry);
    int SameSizeSets() const { return m_nSameSizeSets; }
    const CFileEntry* Root() const { return m_pRoot; }
    // The tree, detached, for the grouping; the index is empty after.
    CFileEntry* TakeTree();
    // Takes over a tree made elsewhere (by another index), its sizes learnt anew.
    void Adopt(CFileEntry* pRoot);

private:
    CSizeOrder m_order;
    CFileEntry* m_pRoot = nullptr;
    int m_nSameSizeSets = 0;
};
