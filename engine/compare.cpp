// Content comparison. In: two file entries of one size, a the reference, b the
// candidate. Out: whether both files read to the same bytes, and as many of them (mod
// 2^32) as the listing reported for a. Dropped: pairs after an abort, one file reached
// twice (same identity, hard links included), files that cannot be opened.
//
// Each block read leaves its digest in the file's memo, beside the file's stamp at
// opening. The grouping asks KnownToDiffer before it compares a pair: known blocks that
// differ answer without reading. A reference whose first block is known is opened only
// when the candidate's first block has the same digest. Equal digests prove nothing:
// files are called identical only after a byte comparison.
#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/file_entry.h"
#include "engine/search_run.h"
#include "engine/search_state.h"
#include "platform/fileread.h"

namespace {

constexpr std::size_t kBlock = 65536;

// One pair of buffers for the whole process: no allocation per comparison.
unsigned char s_bufferA[kBlock];
unsigned char s_bufferB[kBlock];

// A digest of one block, in four independent lanes of 8-byte words. Each step is one
// to one in the lane for a given word and in the word for a given lane, so blocks of
// one length that differ in a single word always get different digests: a look-alike
// that differs only in its last byte is told apart.
std::uint64_t DigestBlock(const unsigned char* p, std::size_t n) {
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
    constexpr std::uint64_t kMul2 = 0xC2B2AE3D27D4EB4Full;
    auto step = [](std::uint64_t h, std::uint64_t w) { return std::rotl(h ^ w, 29) * kMul; };
    auto word = [](const unsigned char* q) {
        std::uint64_t w;
        std::memcpy(&w, q, sizeof w);
        return w;
    };
    std::uint64_t lane0 = n, lane1 = n ^ kMul, lane2 = n ^ kMul2, lane3 = ~n;
    std::size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        lane0 = step(lane0, word(p + i));
        lane1 = step(lane1, word(p + i + 8));
        lane2 = step(lane2, word(p + i + 16));
        lane3 = step(lane3, word(p + i + 24));
    }
    for (; i + 8 <= n; i += 8) lane0 = step(lane0, word(p + i));
    if (i < n) {
        std::uint64_t w = 0;
        std::memcpy(&w, p + i, n - i);
        lane1 = step(lane1, w);
    }
    std::uint64_t h = ((lane0 * kMul2 + lane1) * kMul2 + lane2) * kMul2 + lane3;
    h ^= h >> 32;
    h *= kMul;
    h ^= h >> 29;
    return h;
}

// The memo of a file just opened, started afresh when the file is not as it was when
// the memo was made. nullptr when the stamp is unknown: nothing can be learnt then.
CContentMemo* MemoForRead(CFileEntry* pEntry, const CFileStamp& stamp, std::uint32_t nUpdates) {
    if (!stamp.bKnown) return nullptr;
    if (!pEntry->m_pMemo) pEntry->m_pMemo = new CContentMemo;
    CContentMemo* pMemo = pEntry->m_pMemo;
    if (!pMemo->stamp.SameAs(stamp)) {
        pMemo->Forget();
        pMemo->stamp = stamp;
    }
    pMemo->nCheckedAt = nUpdates;
    return pMemo;
}

bool Wants(const CContentMemo* pMemo, std::uint32_t nBlock) { return pMemo && pMemo->nBlocks == nBlock; }

void Learn(CContentMemo* pMemo, std::uint32_t nBlock, std::uint64_t nDigest) {
    if (!Wants(pMemo, nBlock)) return;
    if (nBlock == 0) {
        pMemo->nFirstDigest = nDigest;
    } else {
        pMemo->laterDigests.push_back(nDigest);
    }
    ++pMemo->nBlocks;
}

}  // namespace

void CSearchRun::AfterStatusUpdate() {
    if (m_front.StatusUpdatesRunHandlers()) ++m_nUpdates;
}

CContentMemo* CSearchRun::UsableMemo(CFileEntry* pEntry) {
    CContentMemo* pMemo = pEntry->m_pMemo;
    if (!pMemo || pMemo->nBlocks == 0) return nullptr;
    if (pMemo->nCheckedAt != m_nUpdates) {
        CFileStamp now;
        GetFileStamp(pEntry->GetFullPath(), &now);
        if (!now.SameAs(pMemo->stamp)) {
            pMemo->Forget();
            return nullptr;
        }
        pMemo->nCheckedAt = m_nUpdates;
    }
    return pMemo;
}

bool CSearchRun::KnownToDifferAfterCheck(CFileEntry* pA, CFileEntry* pB) {
    const CContentMemo* pMemoA = UsableMemo(pA);
    const CContentMemo* pMemoB = pMemoA ? UsableMemo(pB) : nullptr;
    if (!pMemoB) return false;
    const std::uint32_t nKnown = std::min(pMemoA->nBlocks, pMemoB->nBlocks);
    for (std::uint32_t k = 0; k < nKnown; ++k) {
        if (pMemoA->Digest(k) != pMemoB->Digest(k)) return true;
    }
    return false;
}

bool CSearchRun::CompareFiles(CFileEntry* pA, CFileEntry* pB) {
    if (g_bAbort) return false;
    // Reading a file against itself would make it its own duplicate, and deleting
    // either row would delete the only copy.
    if (pA->m_id.SameAs(pB->m_id)) return false;

    m_front.SetStatus1("Comparing " + pA->m_strName + " , " + pB->m_strName);
    AfterStatusUpdate();

    CReadFile fileA, fileB;
    const CContentMemo* pKnownA = UsableMemo(pA);
    if (!pKnownA && !fileA.Open(pA->GetFullPath())) return false;
    if (!fileB.Open(pB->GetFullPath())) return false;
    CContentMemo* pLearnA = fileA.IsOpen() ? MemoForRead(pA, fileA.GetStamp(), m_nUpdates) : nullptr;
    CContentMemo* pLearnB = MemoForRead(pB, fileB.GetStamp(), m_nUpdates);

    bool bEqual = true;
    std::uint32_t nTotal = 0;  // wraps like the listing's low half
    std::size_t nLenB = kBlock;
    for (std::uint32_t nBlock = 0; nLenB == kBlock && bEqual; ++nBlock) {
        nLenB = fileB.Read(s_bufferB, kBlock);
        if (fileB.HadError()) pLearnB = nullptr;  // a short block is no digest of the file
        std::uint64_t nDigestB = 0;
        bool bDigestB = false;
        if (!fileA.IsOpen()) {
            // First block of the candidate against the reference's known one.
            nDigestB = DigestBlock(s_bufferB, nLenB);
            bDigestB = true;
            Learn(pLearnB, nBlock, nDigestB);
            if (nDigestB != pKnownA->nFirstDigest) return false;
            if (!fileA.Open(pA->GetFullPath())) return false;
            pLearnA = MemoForRead(pA, fileA.GetStamp(), m_nUpdates);
        }
        const std::size_t nLenA = fileA.Read(s_bufferA, kBlock);
        if (fileA.HadError()) pLearnA = nullptr;

        if (nLenA == nLenB && std::memcmp(s_bufferA, s_bufferB, nLenA) == 0) {
            nTotal += static_cast<std::uint32_t>(nLenA);
            if (Wants(pLearnA, nBlock) || Wants(pLearnB, nBlock)) {
                const std::uint64_t nDigest = bDigestB ? nDigestB : DigestBlock(s_bufferA, nLenA);
                Learn(pLearnA, nBlock, nDigest);
                Learn(pLearnB, nBlock, nDigest);
            }
        } else {
            bEqual = false;
            if (Wants(pLearnA, nBlock)) Learn(pLearnA, nBlock, DigestBlock(s_bufferA, nLenA));
            if (Wants(pLearnB, nBlock)) Learn(pLearnB, nBlock, bDigestB ? nDigestB : DigestBlock(s_bufferB, nLenB));
        }
        if (nLenA != kBlock) break;
    }
    // Also catches a file whose length changed since it was listed.
    if (nTotal != static_cast<std::uint32_t>(pA->m_nSizeLow)) bEqual = false;
    return bEqual;
}
