// What is known of the content of a same-size chain's entries, for the grouping: which
// later entries a reference could still be identical to. Pairs whose first blocks are
// known to differ (CComparer::KnownToDiffer, with no look at the files) are the bulk of a
// long chain of different files; the index lets a reference's pass go straight to the
// rest instead of looking at every later entry.
//
// An entry is filed either under the digest of its first block, when that digest is
// current (CComparer::CurrentFirstDigest), or as not known. Filing holds for one update
// count of the comparer: once a handler may have run, every digest must be checked again
// and the index is built anew. Entries learnt since the build stay filed as not known,
// which only costs a look; an entry whose filed digest no longer holds breaks the index.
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
    void Build(const std::vector<CFileEntry*>& chain, std::size_t nAfter, const CComparer& comparer);
    // Whether the filing may be used at the comparer's update count, with nLive entries
    // left to file: built at that count, not broken, and not so stale that a build pays.
    bool HoldsFor(std::uint32_t nUpdates, std::size_t nLive) const;
    // The first position after nPos that is filed under nDigest or as not known;
    // SIZE_MAX when none. Gone entries are the caller's to skip.
    std::size_t Next(std::size_t nPos, std::uint64_t nDigest) const;
    // After the entry at nPos was looked at (and not grouped): keeps the filing true, or
    // marks it broken. bReachedUnfiled: it was reached through the not-known list though
    // its digest was current.
    void Note(std::size_t nPos, const CFileEntry* pEntry, const CComparer& comparer, bool bReachedUnfiled);
    // Forgets everything; a new chain follows.
    void Clear();

private:
    std::vector<std::pair<std::uint64_t, std::uint32_t>> m_byDigest;  // (digest, position), sorted
    std::vector<std::uint32_t> m_unknown;                             // positions, sorted
    std::uint32_t m_nUpdates = 0;
    std::size_t m_nAfter = 0;     // the position the filing starts after
    std::size_t m_nMisfiled = 0;  // entries filed as not known whose digest is now current
    std::size_t m_nWasted = 0;    // looks at such entries
    bool m_bBuilt = false;
    bool m_bBroken = false;
};
