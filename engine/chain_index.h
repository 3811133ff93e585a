// What is known of the content of a same-size chain's entries, for the grouping: which
// later entries a reference could still be identical to. An entry whose known block
// digests disagree with the reference's at a block both know is known to differ
// (CComparer::KnownToDiffer, with no look at the files); in a long chain such pairs are
// the bulk, and the index lets a reference's pass go straight to the rest. The write-up
// of the whole grouping is at the top of groups.cpp.
//
// A partition refinement: the known digests of an entry, from the first block on, name a
// node of a tree (the trie of digest sequences); each block read moves it one node deeper,
// splitting its class. A reference at node N meets only the entries filed at N, below N,
// at a node above N (they know less), or as not known. The filing holds until a handler
// touches files (touchedfiles.h): then the index is built anew, each memo looked at once
// on the way (CComparer::CheckedMemo). Handlers that touch nothing leave it as it is. An
// entry that learns more stays filed where it was, which only costs a look; one whose
// filed digests no longer hold breaks the index until the next build.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class CComparer;
struct CFileEntry;

class CChainIndex {
public:
    // Files the entries of chain after position nAfter (nullptr entries are gone).
    void Build(const std::vector<CFileEntry*>& chain, std::size_t nAfter, CComparer& comparer);
    // Whether the filing may be used with nLive entries left after the reference: no
    // handler touched files since it was built, not broken, and not so stale that a
    // build pays.
    bool Usable(std::size_t nLive) const;
    // Takes the reference whose candidates Next gives, at the node its current digests
    // name; false (and Next unusable) when none are current.
    bool Aim(const CFileEntry* pRef);
    // The first position after nPos that the reference of the last Aim may be identical
    // to by the filing; SIZE_MAX when none. Gone entries are the caller's to skip.
    std::size_t Next(std::size_t nPos) const;
    // After the entry at nPos was looked at and not grouped: counts a look the filing
    // could have spared (bKnownToDiffer), and an entry filed above where its digests
    // now lead; marks the index broken when its filing no longer holds.
    void AfterLook(std::size_t nPos, const CFileEntry* pEntry, bool bKnownToDiffer);
    // Forgets everything; a new chain follows.
    void Clear();

private:
    using CKeyed = std::pair<std::uint64_t, std::uint32_t>;  // (node key, position)
    // Where an entry was filed: its depth (0: not known) and its memo's forget count.
    struct CFiling {
        std::uint32_t nDepth = 0;
        std::uint32_t nForgotten = 0;
        bool bUnderfiled = false;  // counted in m_nUnderfiled
    };
    bool HasResidents(std::uint64_t nKey) const;

    std::vector<CKeyed> m_below;           // every entry under each node of its path, sorted
    std::vector<CKeyed> m_at;              // every entry under the node of its deepest block, sorted
    std::vector<std::uint32_t> m_unknown;  // positions, sorted
    std::vector<CFiling> m_filing;         // by position
    std::uint32_t m_nBuiltAt = 0;          // the handler generation
    std::size_t m_nAfter = 0;              // the position the filing starts after
    std::size_t m_nUnderfiled = 0;         // entries filed above where their digests now lead
    std::size_t m_nWasted = 0;             // looks at entries known to differ from the reference
    std::uint32_t m_nBuilds = 0;
    bool m_bBuilt = false;
    bool m_bBroken = false;

    // The reference of the last Aim: its memo as it was then, and the keys it meets.
    const void* m_pAimMemo = nullptr;
    std::uint32_t m_nAimBlocks = 0;
    std::uint32_t m_nAimForgotten = 0;
    std::uint32_t m_nAimBuild = 0;
    std::uint64_t m_nAimKey = 0;            // its own node
    std::vector<std::uint64_t> m_aimAbove;  // the nodes above it that hold entries
};
