// Comparison. In: two file entries of one size, a the reference, b the candidate.
// Out: whether both read to the same bytes, as many (mod 2^32) as the listing gave for a.
// Dropped: pairs after an abort, a file reached twice (same identity, as listed or as
// opened), unopenable or unreadable files (reported to the front), among them a name
// that no longer leads to the regular file the listing saw (a FIFO, a link elsewhere).
//
// Files are read in 64 KiB blocks into the two buffers and compared block by block; the
// comparison ends after the first block that differs. The bytes read, mod 2^32, must
// equal the low half of a's listed size, which also catches a file whose length changed
// since it was listed. Each block read leaves its digest in the file's memo (with the
// file's stamp, when handlers can change files). The grouping asks KnownToDiffer before
// it compares a pair: known blocks that differ answer without reading. A reference whose
// first block is known is opened only when the candidate's first block has the same
// digest, and the candidate is read on against the reference's known digests until one
// differs or they run out. Equal digests prove nothing: files are called identical only
// after a byte comparison. A memo is trusted as long as no status update has run a handler since it
// was checked; after one, the file's stamp is compared again before its digests are used.
// Between blocks, and after every open and read once 30 ms have passed, the front is
// asked to pump (CPumpPacer); a pump that ran a handler counts like such an update, and
// an abort set there ends the comparison; one set by the pair's own "Comparing" update
// lets it finish.
#include "engine/compare.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "engine/file_entry.h"
#include "engine/search_run.h"
#include "engine/search_state.h"
#include "platform/core/fileread.h"
#include "platform/core/findfile.h"

namespace {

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

// The entry's full path (as GetFullPath) into a buffer kept from one file to the next.
const char* FullPathInto(const CFileEntry* pEntry, std::string& rBuffer) {
    rBuffer.clear();
    AppendJoinedPath(rBuffer, pEntry->m_strDirectory.GetString(),
                     static_cast<std::size_t>(pEntry->m_strDirectory.GetLength()), pEntry->m_strName.GetString(),
                     static_cast<std::size_t>(pEntry->m_strName.GetLength()));
    return rBuffer.c_str();
}

// "Comparing " a " , " b, made in one piece.
CString ComparingText(const CFileEntry* pA, const CFileEntry* pB) {
    static constexpr char kComparing[] = "Comparing ";
    static constexpr char kBetween[] = " , ";
    const int nA = pA->m_strName.GetLength();
    const int nB = pB->m_strName.GetLength();
    const int nLength = int(sizeof kComparing - 1) + nA + int(sizeof kBetween - 1) + nB;
    CString text;
    char* p = text.GetBuffer(nLength);
    std::memcpy(p, kComparing, sizeof kComparing - 1);
    p += sizeof kComparing - 1;
    std::memcpy(p, pA->m_strName.GetString(), static_cast<std::size_t>(nA));
    p += nA;
    std::memcpy(p, kBetween, sizeof kBetween - 1);
    p += sizeof kBetween - 1;
    std::memcpy(p, pB->m_strName.GetString(), static_cast<std::size_t>(nB));
    text.ReleaseBuffer(nLength);
    return text;
}

// Whether the memo (if any) knows the blocks before nBlock and not nBlock itself: digests
// are only ever appended, from the first block on.
bool LacksBlock(const CContentMemo* pMemo, std::uint32_t nBlock) { return pMemo && pMemo->nBlocks == nBlock; }

void AppendDigest(CContentMemo* pMemo, std::uint32_t nBlock, std::uint64_t nDigest) {
    if (!LacksBlock(pMemo, nBlock)) return;
    if (nBlock == 0) {
        pMemo->nFirstDigest = nDigest;
    } else {
        pMemo->laterDigests.push_back(nDigest);
    }
    ++pMemo->nBlocks;
}

}  // namespace

unsigned char CComparer::s_bufferA[CComparer::kBlock];
unsigned char CComparer::s_bufferB[CComparer::kBlock];

CContentMemo* CComparer::MemoForRead(CFileEntry* pEntry, const CReadFile& file) {
    CContentMemo* pMemo = pEntry->m_pMemo;
    // Until a handler has run in this search, what is read is trusted as in a front
    // without handlers, and the memo gets no stamp (a system call per file): the first
    // handler to run makes it useless, since an unknown stamp matches nothing.
    if (m_front.StatusUpdatesRunHandlers() && HandlerUpdates() > 0) {
        // Started afresh when the file is not as it was when the memo was made.
        CFileStamp stamp;
        if (!file.GetStamp(&stamp)) return nullptr;
        if (!pMemo) pMemo = pEntry->m_pMemo = new CContentMemo;
        if (!pMemo->stamp.SameAs(stamp)) {
            pMemo->Forget();
            pMemo->stamp = stamp;
        }
    } else if (!pMemo) {
        pMemo = pEntry->m_pMemo = new CContentMemo;
    }
    pMemo->nCheckedAt = HandlerUpdates();
    return pMemo;
}

void CComparer::AfterStatusUpdate(BOOL bRanHandlers) {
    if (bRanHandlers) ++m_nStatusHandlerUpdates;
}

CContentMemo* CComparer::UsableMemo(CFileEntry* pEntry) {
    CContentMemo* pMemo = pEntry->m_pMemo;
    if (!pMemo || pMemo->nBlocks == 0) return nullptr;
    if (pMemo->nCheckedAt != HandlerUpdates()) {
        CFileStamp now;
        GetFileStamp(FullPathInto(pEntry, m_path), &now);
        if (!now.SameAs(pMemo->stamp)) {
            pMemo->Forget();
            return nullptr;
        }
        pMemo->nCheckedAt = HandlerUpdates();
    }
    return pMemo;
}

bool CComparer::KnownToDifferAfterCheck(CFileEntry* pA, CFileEntry* pB) {
    const CContentMemo* pMemoA = UsableMemo(pA);
    const CContentMemo* pMemoB = pMemoA ? UsableMemo(pB) : nullptr;
    if (!pMemoB) return false;
    const std::uint32_t nKnown = std::min(pMemoA->nBlocks, pMemoB->nBlocks);
    for (std::uint32_t k = 0; k < nKnown; ++k) {
        if (pMemoA->Digest(k) != pMemoB->Digest(k)) return true;
    }
    return false;
}

BOOL CComparer::OpenEntry(CFileEntry* pEntry, CReadFile& rFile, std::uint64_t nSize) {
    // The pacer looks at the clock after each call inside (the file layer's hook).
    return rFile.Open(FullPathInto(pEntry, m_path), nSize, pEntry->m_id);
}

bool CComparer::CompareFiles(CFileEntry* pA, CFileEntry* pB) {
    if (g_search.bAbort) return false;
    // Reading a file against itself would make it its own duplicate, and deleting
    // either row would delete the only copy.
    if (pA->m_id.SameAs(pB->m_id)) return false;

    AfterStatusUpdate(m_front.SetStatus1(ComparingText(pA, pB)));
    // The abort flag is tested before a pair, not inside it: an abort set in this update
    // lets the pair be read to its end; only one that comes in a pump between blocks stops it.
    const bool bAbortedBefore = g_search.bAbort != 0;

    // Both have the size the listing gave a: a file of another size is no duplicate.
    const std::uint64_t nSize = pA->GetSize().Bytes();
    CReadFile fileA, fileB;
    // On slow storage an open is long, and the front pumps inside it: an abort that came
    // there ends the pair before the next call, like one between blocks.
    auto abortedInside = [bAbortedBefore] { return g_search.bAbort && !bAbortedBefore; };

    // Reports the file named by m_path, right after the call that failed on it; after
    // an abort the file layer fails what is left of the run, and nothing is reported.
    auto unreadable = [this, abortedInside] {
        if (abortedInside()) return false;
        const DWORD dwError = GetLastError();
        m_front.ReportUnreadable(CString(m_path.c_str(), static_cast<int>(m_path.size())), dwError);
        return false;
    };
    auto readFailed = [&](CFileEntry* pEntry) {
        if (abortedInside()) return;
        const DWORD dwError = GetLastError();
        FullPathInto(pEntry, m_path);
        m_front.ReportUnreadable(CString(m_path.c_str(), static_cast<int>(m_path.size())), dwError);
    };

    // Both names may lead to one file now, whatever the listing saw: never identical.
    auto oneFile = [&] { return fileA.GetId().SameAs(fileB.GetId()); };

    const CContentMemo* pKnownA = UsableMemo(pA);
    if (!pKnownA && !OpenEntry(pA, fileA, nSize)) return unreadable();
    if (abortedInside()) return false;
    if (!OpenEntry(pB, fileB, nSize)) return unreadable();
    if (abortedInside() || oneFile()) return false;
    CContentMemo* pLearnA = fileA.IsOpen() ? MemoForRead(pA, fileA) : nullptr;
    CContentMemo* pLearnB = MemoForRead(pB, fileB);

    // While the reference is not open, the candidate is read ahead against the digests
    // known of the reference, as long as they hold (no handler ran since they were
    // checked): a candidate that differs in a known block never has the reference read.
    const std::uint32_t nHandlerUpdatesAtStart = HandlerUpdates();
    bool bEqual = true;
    std::uint32_t nTotal = 0;  // wraps like the listing's low half
    std::size_t nLenB = kBlock;
    for (std::uint32_t nBlock = 0; nLenB == kBlock && bEqual; ++nBlock) {
        nLenB = fileB.Read(s_bufferB, kBlock);
        if (fileB.HadError()) {
            readFailed(pB);
            pLearnB = nullptr;  // a short block is no digest of the file
        }
        std::uint64_t nDigestB = 0;
        bool bDigestB = false;
        if (!fileA.IsOpen()) {
            nDigestB = DigestBlock(s_bufferB, nLenB);
            bDigestB = true;
            AppendDigest(pLearnB, nBlock, nDigestB);
            if (nDigestB != pKnownA->Digest(nBlock)) return false;
            const bool bMoreKnown = nBlock + 1 < pKnownA->nBlocks && nLenB == kBlock;
            if (bMoreKnown && HandlerUpdates() == nHandlerUpdatesAtStart) {
                Tick();
                if (abortedInside()) return false;
                continue;
            }
            // Equal digests prove nothing: both files are compared byte for byte, the
            // candidate again from its start when it was read ahead.
            if (!OpenEntry(pA, fileA, nSize)) return unreadable();
            if (abortedInside() || oneFile()) return false;
            pLearnA = MemoForRead(pA, fileA);
            if (nBlock > 0) {
                if (!fileB.Rewind()) {
                    readFailed(pB);
                    return false;
                }
                nBlock = 0;
                nLenB = fileB.Read(s_bufferB, kBlock);
                if (fileB.HadError()) {
                    readFailed(pB);
                    pLearnB = nullptr;
                }
                bDigestB = false;
            }
        }
        const std::size_t nLenA = fileA.Read(s_bufferA, kBlock);
        if (fileA.HadError()) {
            readFailed(pA);
            pLearnA = nullptr;
        }

        if (nLenA == nLenB && std::memcmp(s_bufferA, s_bufferB, nLenA) == 0) {
            nTotal += static_cast<std::uint32_t>(nLenA);
            if (LacksBlock(pLearnA, nBlock) || LacksBlock(pLearnB, nBlock)) {
                const std::uint64_t nDigest = bDigestB ? nDigestB : DigestBlock(s_bufferA, nLenA);
                AppendDigest(pLearnA, nBlock, nDigest);
                AppendDigest(pLearnB, nBlock, nDigest);
            }
        } else {
            bEqual = false;
            if (LacksBlock(pLearnA, nBlock)) AppendDigest(pLearnA, nBlock, DigestBlock(s_bufferA, nLenA));
            if (LacksBlock(pLearnB, nBlock))
                AppendDigest(pLearnB, nBlock, bDigestB ? nDigestB : DigestBlock(s_bufferB, nLenB));
        }
        if (nLenA != kBlock) break;
        // Two large files take long to read: the window answers between blocks.
        Tick();
        if (abortedInside()) return false;
    }
    // Also catches a file whose length changed since it was listed.
    if (nTotal != static_cast<std::uint32_t>(pA->GetSize().nLow)) bEqual = false;
    if (bEqual) {
        m_seenA = fileA.GetSeen();
        m_seenB = fileB.GetSeen();
    }
    return bEqual;
}

bool CSearchRun::CompareFiles(CFileEntry* pA, CFileEntry* pB) { return m_comparer.CompareFiles(pA, pB); }
