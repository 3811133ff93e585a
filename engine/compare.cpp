// Comparison. In: two file entries of one size, a the reference, b the candidate.
// Out: whether both read to the same bytes, as many (mod 2^32) as the listing gave for a.
// Dropped: pairs after an abort, a file reached twice (same identity, as listed or as
// opened), unopenable or unreadable files (reported to the front), among them a name
// that no longer leads to the regular file the listing saw (a FIFO, a link elsewhere).
//
// Files are read in 64 KiB blocks into the two buffers and compared block by block; the
// comparison ends after the first block that differs. The bytes read, mod 2^32, must
// equal the low half of a's listed size, and each file's size as examined at its open
// must be the listed one, which also catches a file whose length changed since it was
// listed (an empty pair is never read). Each block read leaves its digest in the file's
// memo, with the stamp the file had when opened. The grouping asks KnownToDiffer before it
// compares a pair: known blocks that differ answer without reading. A comparison goes in
// two steps:
//   1. Read ahead against known digests: when the reference's digests are known, the
//      candidate is read on against them until one differs (the pair differs) or they
//      run out, and the reference is not read. A reader thread (read_ahead.h) may have
//      read the candidate's first block already.
//   2. Compare bytes: equal digests prove nothing, so both are read and compared, the
//      candidate again from its start when it was read ahead past its first block.
//      Files are called identical only after this.
// Each file is opened once for its decisions: the reference is opened when first needed
// and stays open for its pass (EndPass), read by offset, a small one's bytes kept in
// memory; a candidate that stays in the chain stays open for its later passes (EndChain),
// as many as a share of the descriptors allows; a file a reader opened is handed over.
// A reference that cannot be opened is not tried again in its pass (each pair still
// reports it). A file kept open is what was opened: after a handler touched files it is
// opened again, and before it forms a row it must still be named by its path (else it is
// reported as gone); a reference written since its open is opened again.
// A memo holds as long as no handler touched files since it was checked (touchedfiles.h);
// after one, it is looked at once: dropped when its path was named, or, when files were
// touched unnamed, when its file's stamp changed. Handlers that touch nothing (keys,
// scrolling, clicks that select) make nothing stale.
// Between blocks, and after every open and read once 30 ms have passed, the front is
// asked to pump (CPumpPacer); an abort set there ends the comparison; one set by the
// pair's own "Comparing" update lets it finish.
#include "engine/compare.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "engine/file_entry.h"
#include "engine/read_ahead.h"
#include "platform/core/fileid.h"
#include "platform/core/fileread.h"
#include "platform/core/findfile.h"
#include "platform/core/touchedfiles.h"

const char* FullPathInto(const CFileEntry* pEntry, std::string& rBuffer) {
    rBuffer.clear();
    AppendJoinedPath(rBuffer, pEntry->m_strDirectory.GetString(),
                     static_cast<std::size_t>(pEntry->m_strDirectory.GetLength()), pEntry->m_strName.GetString(),
                     static_cast<std::size_t>(pEntry->m_strName.GetLength()));
    return rBuffer.c_str();
}

namespace {

// The entry's folder, as the file layer takes it.
std::string_view FolderOf(const CFileEntry* pEntry) {
    const CString& folder = pEntry->m_strDirectory;
    return {folder.GetString(), static_cast<std::size_t>(folder.GetLength())};
}

// First blocks read on the window's thread that missed the page cache before readers start,
// at least, and at least half of those read: a few files out of the cache at the start of
// a warm run do not start them.
constexpr unsigned kCacheMissesToStartReaders = 24;

// A reference up to this size is kept in memory for its pass once read.
constexpr std::uint64_t kKeptReferenceBytes = 256 * 1024;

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

}  // namespace

struct CComparer::CPair {
    CPair(CFileEntry* pEntryA, CFileEntry* pEntryB, CRunContext& rCtx, CReadFile& rFileA)
        : pA(pEntryA),
          pB(pEntryB),
          nSize(pEntryA->GetSize().Bytes()),
          ctx(rCtx),
          bAbortedBefore(rCtx.Aborted()),
          bRefKept(rFileA.IsOpen()),
          nStartedAt(CRunContext::Generation()),
          nOpenedAtB(nStartedAt),
          fileA(rFileA) {}

    // On slow storage an open is long, and the front pumps inside it: an abort that came
    // there ends the pair before the next call, like one between blocks. One set in the
    // pair's own "Comparing" update lets it be read to its end.
    bool AbortedInside() const { return ctx.Aborted() && !bAbortedBefore; }
    // Both names may lead to one file now, whatever the listing saw: never identical.
    bool OneFile() const { return fileA.GetId().SameAs(fileB.GetId()); }

    CFileEntry* pA;
    CFileEntry* pB;
    std::uint64_t nSize;  // both have the size the listing gave a
    CRunContext& ctx;
    bool bAbortedBefore;
    bool bRefKept;             // the reference was open before the pair
    std::uint32_t nStartedAt;  // the handler generation when the pair began
    std::uint32_t nOpenedAtB;  // and when the candidate was opened
    bool bKeptB = false;       // the candidate was kept open from an earlier pass
    CReadFile& fileA;          // the comparer's, kept for the pass
    CReadFile fileB;
    CContentMemo* pLearnA = nullptr;
    CContentMemo* pLearnB = nullptr;
    std::uint32_t nBlock = 0;  // the candidate's block in its buffer
    std::size_t nLenB = 0;     // its length
    std::uint64_t nDigestB = 0;
    bool bDigestB = false;    // nDigestB is that block's
    bool bBufferedB = false;  // the candidate's block nBlock was read ahead into its buffer
};

unsigned char CComparer::s_bufferA[kBlock];
unsigned char CComparer::s_bufferB[kBlock];

CContentMemo* CComparer::MemoForRead(CFileEntry* pEntry, const CReadFile& file) {
    // The stamp comes from the examination the open made: no call of its own. A memo
    // made of another version of the file is started afresh.
    CFileStamp stamp;
    if (!file.GetStamp(&stamp)) return nullptr;
    CContentMemo* pMemo = pEntry->m_pMemo;
    if (!pMemo) pMemo = pEntry->m_pMemo = new CContentMemo;
    if (!pMemo->stamp.SameAs(stamp)) {
        if (pMemo->nBlocks) pMemo->Forget();
        pMemo->stamp = stamp;
    }
    pMemo->nCheckedAt = CRunContext::Generation();
    return pMemo;
}

CContentMemo* CComparer::UsableMemo(CFileEntry* pEntry) {
    CContentMemo* pMemo = pEntry->m_pMemo;
    if (!pMemo || pMemo->nBlocks == 0) return nullptr;
    if (CRunContext::HoldsSince(pMemo->nCheckedAt)) return pMemo;
    // A handler touched files since the memo last held: one look, once per such handler.
    FullPathInto(pEntry, m_path);
    bool bHolds = PathTouchGeneration(m_path) <= pMemo->nCheckedAt;
    if (bHolds && LastTouchAnywhereGeneration() > pMemo->nCheckedAt) {
        CFileStamp now;
        GetFileStamp(m_path.c_str(), &now);
        bHolds = now.SameAs(pMemo->stamp);
    }
    if (!bHolds) {
        pMemo->Forget();
        return nullptr;
    }
    pMemo->nCheckedAt = CRunContext::Generation();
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
    // Relative to its folder, kept for the run; the pacer looks at the clock after each
    // call inside (the file layer's hook). The path is made only to be reported.
    if (rFile.Open(FolderOf(pEntry), pEntry->m_strName.GetString(), nSize, pEntry->m_id)) {
        return TRUE;
    }
    const int nError = errno;
    FullPathInto(pEntry, m_path);
    errno = nError;
    return FALSE;
}

bool CComparer::Unreadable(const CPair& rPair, const CFileEntry* pEntry, DWORD dwError) {
    // After an abort the file layer fails what is left of the run: nothing is reported.
    if (rPair.AbortedInside()) return false;
    if (!dwError) dwError = GetLastError();
    if (pEntry) FullPathInto(pEntry, m_path);
    m_ctx.front.ReportUnreadable(CString(m_path.c_str(), static_cast<int>(m_path.size())), dwError);
    return false;
}

void CComparer::EndPass() {
    m_ref.Close();
    m_pRef = nullptr;
    m_dwRefError = 0;
    m_refBytes.clear();
    m_nRefKeptBlocks = 0;
}

bool CComparer::OpenReference(CPair& rPair) {
    if (rPair.fileA.IsOpen()) return true;
    if (m_dwRefError) return Unreadable(rPair, rPair.pA, m_dwRefError);
    m_refBytes.clear();
    m_nRefKeptBlocks = 0;
    if (!OpenEntry(rPair.pA, rPair.fileA, rPair.nSize)) {
        // One that failed because the run was called off is not marked: nothing is told.
        if (!rPair.AbortedInside()) m_dwRefError = GetLastError();
        return Unreadable(rPair);
    }
    m_nRefOpenedAt = CRunContext::Generation();
    return true;
}

bool CComparer::CompareFiles(CFileEntry* pA, CFileEntry* pB) {
    if (m_ctx.Aborted()) return false;
    // Reading a file against itself would make it its own duplicate, and deleting
    // either row would delete the only copy.
    if (pA->m_id.SameAs(pB->m_id)) return false;
    // A reference kept open is the file as it was when opened: after a handler touched
    // files (a Delete may have moved it), it is opened again, as if for the first time.
    if (pA != m_pRef || !CRunContext::HoldsSince(m_nRefOpenedAt)) {
        const bool bNewPass = pA != m_pRef;
        EndPass();
        m_pRef = pA;
        // What is learnt of it (its file, or why it cannot be opened) holds from now on.
        m_nRefOpenedAt = CRunContext::Generation();
        // A reference opened as a candidate of an earlier pass goes on open.
        if (bNewPass) TakeKept(pA, m_ref, &m_nRefOpenedAt);
    }

    m_ctx.front.SetStatus1(ComparingText(pA, pB));
    // The abort flag is tested before a pair, not inside it: an abort set in this update
    // lets the pair be read to its end; only one that comes in a pump between blocks stops it.
    CPair pair(pA, pB, m_ctx, m_ref);
    const bool bSame = ComparePair(pair);
    // A candidate that stays in the chain stays open for its later passes, while there is room.
    if (!bSame && pair.fileB.IsOpen() && !m_ctx.Aborted() && m_kept.size() < m_nKeepFiles) {
        m_kept.emplace(pB, CKeptFile{std::move(pair.fileB), pair.nOpenedAtB});
    }
    return bSame;
}

bool CComparer::TakeKept(const CFileEntry* pEntry, CReadFile& rInto, std::uint32_t* pnOpenedAt) {
    const auto it = m_kept.find(pEntry);
    if (it == m_kept.end()) return false;
    // After a handler touched files, it is opened again, as if for the first time.
    const bool bHolds = CRunContext::HoldsSince(it->second.nOpenedAt);
    if (bHolds) {
        rInto = std::move(it->second.file);
        rInto.Rewind();
        *pnOpenedAt = it->second.nOpenedAt;
    }
    m_kept.erase(it);
    return bHolds;
}

void CComparer::EndChain() {
    EndPass();
    m_kept.clear();
}

bool CComparer::ComparePair(CPair& pair) {
    CFileEntry* pA = pair.pA;
    CFileEntry* pB = pair.pB;
    // A file a reader thread read stands for one opened here, at the same point.
    DWORD dwFailed = 0;
    // Known digests of the reference spare reading it (open or not) for a candidate that
    // differs in a known block. A file a reader opened is handed over, still open.
    const CContentMemo* pKnownA = UsableMemo(pA);
    if (!pair.fileA.IsOpen() && !m_dwRefError) {
        const CContentMemo* pAheadA = TakeReadAhead(pair, pA, dwFailed, &m_ref, &m_refBytes);
        if (m_ref.IsOpen()) m_nRefOpenedAt = CRunContext::Generation();
        m_nRefKeptBlocks = m_refBytes.empty() ? 0 : 1;
        if (!pKnownA) pKnownA = pAheadA;
    }
    if (dwFailed) {
        m_dwRefError = dwFailed;  // reported; the pass's later pairs report it again
        return false;
    }
    if (!pKnownA && !OpenReference(pair)) return false;
    if (pair.AbortedInside()) return false;
    std::uint32_t nAgreeing = 0;  // the candidate's blocks that a reader found agreeing
    m_aheadBytes.clear();
    pair.bKeptB = TakeKept(pB, pair.fileB, &pair.nOpenedAtB);
    const CContentMemo* pAheadB = pair.bKeptB ? nullptr : TakeReadAhead(pair, pB, dwFailed, &pair.fileB, &m_aheadBytes);
    if (dwFailed) return false;
    if (!m_aheadBytes.empty()) {
        // The whole candidate is in its buffer, its digest known: nothing of it to read.
        std::memcpy(s_bufferB, m_aheadBytes.data(), m_aheadBytes.size());
        pair.nLenB = m_aheadBytes.size();
        pair.nDigestB = pAheadB ? pAheadB->nFirstDigest : DigestBlock(s_bufferB, pair.nLenB);
        pair.bDigestB = pair.bBufferedB = true;
    }
    if (pKnownA && pAheadB) {
        if (pAheadB->nFirstDigest != pKnownA->nFirstDigest) return false;
        nAgreeing = 1;
    }
    if (!pair.fileB.IsOpen() && !OpenEntry(pB, pair.fileB, pair.nSize)) return Unreadable(pair);
    if (pair.AbortedInside() || pair.OneFile()) return false;
    pair.pLearnA = pair.fileA.IsOpen() ? MemoForRead(pA, pair.fileA) : nullptr;
    pair.pLearnB = MemoForRead(pB, pair.fileB);

    // A reference whose bytes are in memory is compared with directly: reading the
    // candidate against digests first would mean reading it again from its start.
    const bool bRefInMemory = pair.fileA.IsOpen() && m_nRefKeptBlocks > 0;
    if (pKnownA && !pair.bBufferedB && !bRefInMemory && !ReadAheadAgainstDigests(pair, pKnownA, nAgreeing)) {
        return false;
    }
    return CompareBytes(pair);
}

const CContentMemo* CComparer::TakeReadAhead(const CPair& rPair, CFileEntry* pEntry, DWORD& rdwFailed, CReadFile* pInto,
                                             std::vector<unsigned char>* pBytes) {
    CReadAhead::CResult ahead;
    if (!m_pReadAhead || !m_pReadAhead->Take(pEntry, &ahead)) return nullptr;
    if (ahead.dwError) {
        rdwFailed = ahead.dwError;
        Unreadable(rPair, pEntry, ahead.dwError);
        return nullptr;
    }
    *pInto = std::move(ahead.file);
    if (ahead.bytes.size() <= kFirstBlock) pBytes->swap(ahead.bytes);
    CContentMemo* pMemo = pEntry->m_pMemo;
    if (!pMemo) pMemo = pEntry->m_pMemo = new CContentMemo;
    if (!pMemo->stamp.SameAs(ahead.stamp)) {
        if (pMemo->nBlocks) pMemo->Forget();
        pMemo->stamp = ahead.stamp;
    }
    pMemo->Append(0, ahead.nDigest);
    // Take checked it against what handlers touched since it was planned.
    pMemo->nCheckedAt = CRunContext::Generation();
    return pMemo->nBlocks ? pMemo : nullptr;
}

bool CComparer::ReadAheadAgainstDigests(CPair& rPair, const CContentMemo* pKnownA, std::uint32_t nFrom) {
    // While no handler touches files, the reference's digests hold: a candidate that
    // differs in a known block never has the reference read.
    const std::uint32_t nAtStart = CRunContext::Generation();
    if (nFrom > 0) {
        // Blocks a reader found agreeing are not read again here; when nothing more is
        // known, the bytes are compared from the start.
        rPair.nBlock = nFrom;
        if (nFrom >= pKnownA->nBlocks || rPair.nSize <= BlockOffset(nFrom)) {
            return true;
        }
        if (!rPair.fileB.SeekTo(BlockOffset(nFrom))) return Unreadable(rPair, rPair.pB);
    }
    for (rPair.nBlock = nFrom;; ++rPair.nBlock) {
        rPair.nLenB = ReadBlock(rPair.fileB, s_bufferB, rPair.nBlock);
        if (rPair.fileB.HadError()) {
            Unreadable(rPair, rPair.pB);
            rPair.pLearnB = nullptr;  // a short block is no digest of the file
        }
        rPair.nDigestB = DigestBlock(s_bufferB, rPair.nLenB);
        rPair.bDigestB = true;
        rPair.bBufferedB = true;
        if (rPair.pLearnB) rPair.pLearnB->Append(rPair.nBlock, rPair.nDigestB);
        if (rPair.nDigestB != pKnownA->Digest(rPair.nBlock)) return false;
        const bool bMoreKnown = rPair.nBlock + 1 < pKnownA->nBlocks && rPair.nLenB == BlockLength(rPair.nBlock);
        if (!bMoreKnown || !CRunContext::HoldsSince(nAtStart)) return true;
        Tick();
        if (rPair.AbortedInside()) return false;
    }
}

std::size_t CComparer::ReadBlock(CReadFile& rFile, unsigned char* pBuffer, std::uint32_t nBlock) {
    if (nBlock != 0 || !m_pReadAhead || m_pReadAhead->ReadersRunning()) {
        return rFile.Read(pBuffer, BlockLength(nBlock));
    }
    // A first block read here while no reader runs: reads that miss the page cache say
    // the disk is cold, and readers then keep reads in flight.
    // A few files out of the cache in a warm tree are not worth the readers' cost.
    bool bMissed = false;
    const std::size_t nLength = rFile.ReadTellingMiss(pBuffer, BlockLength(nBlock), &bMissed);
    ++m_nFirstReads;
    if (bMissed && ++m_nCacheMisses >= kCacheMissesToStartReaders && m_nCacheMisses * 2 >= m_nFirstReads) {
        m_pReadAhead->StartReaders(m_ctx.options.nColdReaders);
    }
    return nLength;
}

const unsigned char* CComparer::ReadReferenceBlock(CPair& rPair, std::size_t* pnLength) {
    const std::uint32_t nBlock = rPair.nBlock;
    const std::uint64_t nOffset = BlockOffset(nBlock);
    if (nBlock < m_nRefKeptBlocks) {
        *pnLength = static_cast<std::size_t>(std::min<std::uint64_t>(BlockLength(nBlock), m_refBytes.size() - nOffset));
        return m_refBytes.data() + nOffset;
    }
    rPair.fileA.SeekTo(nOffset);
    const std::size_t nLength = ReadBlock(rPair.fileA, s_bufferA, nBlock);
    *pnLength = nLength;
    if (rPair.fileA.HadError()) {
        Unreadable(rPair, rPair.pA);
        rPair.pLearnA = nullptr;
    } else if (rPair.nSize <= kKeptReferenceBytes && nBlock == m_nRefKeptBlocks && m_refBytes.size() == nOffset) {
        m_refBytes.insert(m_refBytes.end(), s_bufferA, s_bufferA + nLength);
        ++m_nRefKeptBlocks;
    }
    return s_bufferA;
}

bool CComparer::CompareBytes(CPair& rPair) {
    if (!rPair.fileA.IsOpen()) {
        if (!OpenReference(rPair)) return false;
        if (rPair.AbortedInside() || rPair.OneFile()) return false;
        rPair.pLearnA = MemoForRead(rPair.pA, rPair.fileA);
    }
    // Equal digests prove nothing: both files are compared byte for byte, the candidate
    // again from its start when it was read ahead past its first block.
    bool bBlockB = rPair.bBufferedB;  // the candidate's block rPair.nBlock is in its buffer
    if (rPair.nBlock > 0 || !bBlockB) {
        if (!rPair.fileB.Rewind()) return Unreadable(rPair, rPair.pB);
        rPair.nBlock = 0;
        bBlockB = false;
    }
    // A file whose length is no longer the listed one is no copy of the other: the
    // examination at its open says so without a read. An empty pair is never read.
    CFileStamp stampA, stampB;
    if (!rPair.fileA.GetStamp(&stampA) || !rPair.fileB.GetStamp(&stampB) || stampA.nSize != rPair.nSize ||
        stampB.nSize != rPair.nSize) {
        return false;
    }
    bool bEqual = true;
    std::uint32_t nTotal = 0;  // wraps like the listing's low half
    if (rPair.nSize == 0) {
        rPair.fileA.Rewind();  // its offset stays as a read of nothing left it
    } else {
        if (!rPair.fileA.Rewind()) return Unreadable(rPair, rPair.pA);
        for (;; ++rPair.nBlock) {
            if (!bBlockB) {
                rPair.nLenB = ReadBlock(rPair.fileB, s_bufferB, rPair.nBlock);
                if (rPair.fileB.HadError()) {
                    Unreadable(rPair, rPair.pB);
                    rPair.pLearnB = nullptr;
                }
                rPair.bDigestB = false;
            }
            bBlockB = false;
            std::size_t nLenA = 0;
            const unsigned char* pBytesA = ReadReferenceBlock(rPair, &nLenA);
            CContentMemo* pLearnA = rPair.pLearnA;
            CContentMemo* pLearnB = rPair.pLearnB;
            const std::uint32_t nBlock = rPair.nBlock;
            const bool bLacksA = pLearnA && pLearnA->LacksBlock(nBlock);
            const bool bLacksB = pLearnB && pLearnB->LacksBlock(nBlock);
            if (nLenA == rPair.nLenB && std::memcmp(pBytesA, s_bufferB, nLenA) == 0) {
                nTotal += static_cast<std::uint32_t>(nLenA);
                if (bLacksA || bLacksB) {
                    const std::uint64_t nDigest = rPair.bDigestB ? rPair.nDigestB : DigestBlock(pBytesA, nLenA);
                    if (bLacksA) pLearnA->Append(nBlock, nDigest);
                    if (bLacksB) pLearnB->Append(nBlock, nDigest);
                }
            } else {
                bEqual = false;
                if (bLacksA) pLearnA->Append(nBlock, DigestBlock(pBytesA, nLenA));
                if (bLacksB) {
                    pLearnB->Append(nBlock, rPair.bDigestB ? rPair.nDigestB : DigestBlock(s_bufferB, rPair.nLenB));
                }
            }
            if (nLenA != BlockLength(nBlock)) break;
            // Two large files take long to read: the window answers between blocks.
            Tick();
            if (rPair.AbortedInside()) return false;
            if (rPair.nLenB != BlockLength(nBlock) || !bEqual) break;
        }
    }
    // Also catches a file whose length changed since it was listed.
    if (nTotal != static_cast<std::uint32_t>(rPair.pA->GetSize().nLow)) bEqual = false;
    if (bEqual) {
        m_seenA = rPair.fileA.GetSeen();
        if (rPair.bRefKept) {
            // Kept from an earlier pair, it may since have been taken away or written: as
            // if it had been opened for this pair, one gone is reported (and its pass goes
            // on without it), and one written has its rows seen as of now and is opened
            // again for the next pair.
            CFileSeen now;
            if (!rPair.fileA.NamedBy(FolderOf(rPair.pA), rPair.pA->m_strName.GetString(), &now)) {
                m_dwRefError = GetLastError();
                m_ref.Close();
                return Unreadable(rPair, rPair.pA, m_dwRefError);
            }
            if (!now.SameAs(m_seenA)) {
                m_seenA = now;
                const CFileEntry* pRef = m_pRef;
                EndPass();
                m_pRef = pRef;
            }
        }
        m_seenB = rPair.fileB.GetSeen();
        if (rPair.bKeptB) {
            // Likewise for a candidate kept open from an earlier pass.
            CFileSeen now;
            if (!rPair.fileB.NamedBy(FolderOf(rPair.pB), rPair.pB->m_strName.GetString(), &now)) {
                return Unreadable(rPair, rPair.pB, GetLastError());
            }
            m_seenB = now;
        }
    }
    return bEqual;
}
