// The sizes of the size index in key order, beside the tree: each distinct size with
// its tree node. The tree itself stays as plain insertion builds it; this only finds a
// size's node, or the two nodes next to a new size, in logarithmic time, so that sizes
// arriving in rising order do not make insertion quadratic.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/file_entry.h"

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
