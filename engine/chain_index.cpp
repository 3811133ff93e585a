// The chain index: see chain_index.h. Both lists are sorted vectors, built in one go and
// never changed until the next build: at most 16 bytes an entry while the chain is
// grouped, and a look-up is two binary searches.
#include "engine/chain_index.h"

#include <algorithm>
#include <cstdint>

#include "engine/compare.h"
#include "engine/file_entry.h"

void CChainIndex::Clear() {
    m_byDigest.clear();
    m_unknown.clear();
    m_nMisfiled = m_nWasted = 0;
    m_bBuilt = m_bBroken = false;
}

void CChainIndex::Build(const std::vector<CFileEntry*>& chain, std::size_t nAfter, const CComparer& comparer) {
    Clear();
    for (std::size_t i = nAfter + 1; i < chain.size(); ++i) {
        if (!chain[i]) continue;
        std::uint64_t nDigest = 0;
        if (comparer.CurrentFirstDigest(chain[i], &nDigest)) {
            m_byDigest.emplace_back(nDigest, static_cast<std::uint32_t>(i));
        } else {
            m_unknown.push_back(static_cast<std::uint32_t>(i));
        }
    }
    std::sort(m_byDigest.begin(), m_byDigest.end());
    m_nUpdates = comparer.UpdateCount();
    m_nAfter = nAfter;
    m_bBuilt = true;
}

bool CChainIndex::HoldsFor(std::uint32_t nUpdates, std::size_t nLive) const {
    if (!m_bBuilt || m_bBroken || m_nUpdates != nUpdates) return false;
    // Rebuilt once looks at misfiled entries have cost as much as a build would.
    return m_nMisfiled * 4 <= nLive && m_nWasted <= nLive;
}

std::size_t CChainIndex::Next(std::size_t nPos, std::uint64_t nDigest) const {
    const auto pos = static_cast<std::uint32_t>(nPos);
    std::size_t nNext = SIZE_MAX;
    auto it = std::upper_bound(m_byDigest.begin(), m_byDigest.end(), std::make_pair(nDigest, pos));
    if (it != m_byDigest.end() && it->first == nDigest) nNext = it->second;
    auto itUnknown = std::upper_bound(m_unknown.begin(), m_unknown.end(), pos);
    if (itUnknown != m_unknown.end()) nNext = std::min<std::size_t>(nNext, *itUnknown);
    return nNext;
}

void CChainIndex::Note(std::size_t nPos, const CFileEntry* pEntry, const CComparer& comparer, bool bReachedUnfiled) {
    // A filing from before the last handler is rebuilt anyway.
    if (!m_bBuilt || m_bBroken || m_nUpdates != comparer.UpdateCount() || nPos <= m_nAfter) return;
    if (bReachedUnfiled) ++m_nWasted;
    const auto pos = static_cast<std::uint32_t>(nPos);
    const bool bUnfiled = std::binary_search(m_unknown.begin(), m_unknown.end(), pos);
    std::uint64_t nDigest = 0;
    if (!comparer.CurrentFirstDigest(pEntry, &nDigest)) {
        // Not known now: it must be looked at by every later reference.
        if (!bUnfiled) m_bBroken = true;
        return;
    }
    if (bUnfiled) {
        if (!bReachedUnfiled) ++m_nMisfiled;  // learnt just now
        return;
    }
    if (!std::binary_search(m_byDigest.begin(), m_byDigest.end(), std::make_pair(nDigest, pos))) m_bBroken = true;
}
