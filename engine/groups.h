// The grouping stage: CGrouper walks the size tree the scanner made and, within each
// chain of one size, forms the groups of identical files, appends their rows and releases
// the entries. Its state: the chain being grouped as a vector, the chain index, the
// members of the group being formed and the chain's positions by inode. See groups.cpp.
#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/chain_index.h"
#include "engine/compare.h"
#include "engine/run_context.h"
#include "platform/core/fileid.h"

struct CFileEntry;

// The identities of the files of the group being formed, by inode, so that the chain's
// other names of them are found by inode too.
class CGroupMembers {
public:
    void Add(const CFileId& id) {
        if (id.bKnown) m_byInode.emplace(id.nInode, id);
    }
    bool Holds(const CFileId& id) const;
    bool Empty() const { return m_byInode.empty(); }
    // clear() walks every bucket, so an empty set is left alone.
    void Clear() {
        if (!m_byInode.empty()) m_byInode.clear();
    }
    const std::unordered_multimap<std::uint64_t, CFileId>& ByInode() const { return m_byInode; }

private:
    std::unordered_multimap<std::uint64_t, CFileId> m_byInode;
};

class CGrouper {
public:
    CGrouper(CRunContext& ctx, CComparer& comparer) : m_ctx(ctx), m_comparer(comparer) {}
    CGrouper(const CGrouper&) = delete;
    CGrouper& operator=(const CGrouper&) = delete;

    // Appends the groups of the size tree at pNode (detached, taken over) to the result
    // list and releases it.
    void EmitGroups(CFileEntry* pNode);
    // From now on EmitGroups plans reads ahead: NextToRead gives the entries of the
    // chains still to be grouped, in the order the comparison will ask for them.
    void PlanReads() { m_bPlanReads = true; }
    // The next entry to read ahead; nullptr when none is left. Never one released.
    CFileEntry* NextToRead();

private:
    // The groups of the chain at pNode; releases all of it but the node.
    void GroupChain(CFileEntry* pNode);
    // The chain as a vector, unlinked: an entry is released when it is done with.
    void TakeChain(CFileEntry* pNode);
    // The pass of the reference at position r: its group, listed as it is found.
    void PassOfReference(std::size_t r);
    // Lists pCand in the reference's group (with the header and pRef first when bFirst).
    void ListInGroup(CFileEntry* pRef, CFileEntry* pCand, bool bFirst);
    // Releases the entry at position i, after the reference: it is done with.
    void Drop(std::size_t i);
    // Drops the entries after position r that are other names of the group's files.
    void DropOtherNames(std::size_t r);

    CRunContext& m_ctx;
    CComparer& m_comparer;
    // The chain being grouped, in chain order (an entry is nullptr once released); kept
    // from chain to chain to reuse its storage, like the index and the lists below.
    std::vector<CFileEntry*> m_chain;
    std::size_t m_nLive = 0;  // entries of m_chain after the current reference
    CChainIndex m_index;
    CGroupMembers m_members;  // of the files in the group being formed
    CFileSeen m_refSeen;      // the reference as its group's first pair saw it
    // (inode, position) of the chain's entries of known identity, sorted; made at the
    // first group of a long chain.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> m_byInode;
    bool m_bByInode = false;

    // The plan of reads ahead: the heads of the chains of two or more, in the order they
    // are grouped; the chain the plan is in and how many of its entries it gave. A chain
    // being grouped is planned from m_chain, one not yet begun through its links.
    bool m_bPlanReads = false;
    std::vector<CFileEntry*> m_chainsAhead;
    std::size_t m_nChainsBegun = 0;
    std::size_t m_nPlanChain = 0;
    std::size_t m_nPlanPos = 0;
    CFileEntry* m_pPlanNext = nullptr;
};
