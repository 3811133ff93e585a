// The chain index: see chain_index.h. A node is named by a key that folds the digests of
// its path; keys of different paths may collide, which only adds looks, never drops a
// candidate. The lists are sorted vectors, built in one go and never changed until the
// next build: 16 bytes per block digest known, and a look-up is a few binary searches.
#include "engine/chain_index.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "engine/compare.h"
#include "engine/file_entry.h"
#include "engine/run_context.h"
#include "platform/core/fileid.h"

namespace {

constexpr std::uint64_t kRootKey = 0x243F6A8885A308D3ull;

// The key of the child of the node nKey through a block of digest nDigest.
std::uint64_t ChildKey(std::uint64_t nKey, std::uint64_t nDigest) {
    std::uint64_t h = std::rotl(nKey, 23) ^ (nDigest * kFibonacciHashMultiplier);
    h ^= h >> 31;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    return h;
}

}  // namespace

void CChainIndex::Clear() {
    m_below.clear();
    m_at.clear();
    m_unknown.clear();
    m_filing.clear();
    m_nUnderfiled = m_nWasted = 0;
    m_bBuilt = m_bBroken = false;
    m_pAimMemo = nullptr;
}

void CChainIndex::Build(const std::vector<CFileEntry*>& chain, std::size_t nAfter, CComparer& comparer) {
    Clear();
    m_filing.resize(chain.size());
    for (std::size_t i = nAfter + 1; i < chain.size(); ++i) {
        if (!chain[i]) continue;
        const auto pos = static_cast<std::uint32_t>(i);
        const CContentMemo* pMemo = comparer.CheckedMemo(chain[i]);
        if (!pMemo) {
            m_unknown.push_back(pos);
            continue;
        }
        std::uint64_t nKey = kRootKey;
        for (std::uint32_t k = 0; k < pMemo->nBlocks; ++k) {
            nKey = ChildKey(nKey, pMemo->Digest(k));
            m_below.emplace_back(nKey, pos);
        }
        m_at.emplace_back(nKey, pos);
        m_filing[i] = CFiling{pMemo->nBlocks, pMemo->nForgotten, false};
    }
    std::sort(m_below.begin(), m_below.end());
    std::sort(m_at.begin(), m_at.end());
    m_nBuiltAt = CRunContext::Generation();
    m_nAfter = nAfter;
    ++m_nBuilds;
    m_bBuilt = true;
}

bool CChainIndex::Usable(std::size_t nLive) const {
    if (!m_bBuilt || m_bBroken || !CRunContext::HoldsSince(m_nBuiltAt)) return false;
    // Built anew once looks the filing could have spared cost as much as a build would.
    return m_nUnderfiled * 4 <= nLive && m_nWasted <= nLive;
}

bool CChainIndex::HasResidents(std::uint64_t nKey) const {
    auto it = std::lower_bound(m_at.begin(), m_at.end(), CKeyed(nKey, 0));
    return it != m_at.end() && it->first == nKey;
}

bool CChainIndex::Aim(const CFileEntry* pRef) {
    const CContentMemo* pMemo = CComparer::CurrentMemo(pRef);
    if (!pMemo || !m_bBuilt) return false;
    if (pMemo == m_pAimMemo && pMemo->nBlocks == m_nAimBlocks && pMemo->nForgotten == m_nAimForgotten &&
        m_nAimBuild == m_nBuilds) {
        return true;
    }
    // Its path anew: it changes only when the reference learns blocks, after reading them.
    m_aimAbove.clear();
    std::uint64_t nKey = kRootKey;
    for (std::uint32_t k = 0; k < pMemo->nBlocks; ++k) {
        if (k > 0 && HasResidents(nKey)) m_aimAbove.push_back(nKey);
        nKey = ChildKey(nKey, pMemo->Digest(k));
    }
    m_nAimKey = nKey;
    m_pAimMemo = pMemo;
    m_nAimBlocks = pMemo->nBlocks;
    m_nAimForgotten = pMemo->nForgotten;
    m_nAimBuild = m_nBuilds;
    return true;
}

std::size_t CChainIndex::Next(std::size_t nPos) const {
    const auto pos = static_cast<std::uint32_t>(nPos);
    std::size_t nNext = SIZE_MAX;
    auto itUnknown = std::upper_bound(m_unknown.begin(), m_unknown.end(), pos);
    if (itUnknown != m_unknown.end()) nNext = *itUnknown;
    auto it = std::upper_bound(m_below.begin(), m_below.end(), CKeyed(m_nAimKey, pos));
    if (it != m_below.end() && it->first == m_nAimKey) nNext = std::min<std::size_t>(nNext, it->second);
    for (const std::uint64_t nKey : m_aimAbove) {
        auto itAt = std::upper_bound(m_at.begin(), m_at.end(), CKeyed(nKey, pos));
        if (itAt != m_at.end() && itAt->first == nKey) nNext = std::min<std::size_t>(nNext, itAt->second);
    }
    return nNext;
}

void CChainIndex::AfterLook(std::size_t nPos, const CFileEntry* pEntry, bool bKnownToDiffer) {
    // A filing from before a handler touched files is built anew anyway.
    if (!m_bBuilt || m_bBroken || !CRunContext::HoldsSince(m_nBuiltAt) || nPos <= m_nAfter) return;
    if (bKnownToDiffer) ++m_nWasted;
    CFiling& filing = m_filing[nPos];
    const CContentMemo* pMemo = CComparer::CurrentMemo(pEntry);
    if (filing.nDepth > 0 && (!pMemo || pMemo->nForgotten != filing.nForgotten || pMemo->nBlocks < filing.nDepth)) {
        m_bBroken = true;  // it must be looked at by every later reference
        return;
    }
    if (pMemo && pMemo->nBlocks > filing.nDepth && !filing.bUnderfiled) {
        filing.bUnderfiled = true;
        ++m_nUnderfiled;
    }
}
