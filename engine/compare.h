// The comparison stage: CComparer compares two files of one size byte for byte and keeps
// what it reads of every file as a memo of block digests, so that later pairs can be
// told apart without reading. Its state: the memos (hung on the entries, released with
// them), the two block buffers, and the count of status updates that could have let a
// handler change files. See compare.cpp.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/file_entry.h"
#include "engine/pump_pacer.h"
#include "engine/search_front.h"
#include "platform/core/fileread.h"

// What this run has read of one file: a digest of every block read so far, from the
// first on, and, when the front's handlers can change files, the stamp the file had
// then. Digests only ever prove that two blocks differ; equal digests prove nothing,
// so the files are then read again.
struct CContentMemo {
    CFileStamp stamp;
    std::uint32_t nBlocks = 0;     // digests known, of blocks 0 .. nBlocks - 1
    std::uint32_t nCheckedAt = 0;  // the comparer's handler-update count when the stamp last held
    std::uint32_t nForgotten = 0;  // times the digests were dropped: a filing by them is void
    std::uint64_t nFirstDigest = 0;
    std::vector<std::uint64_t> laterDigests;  // blocks 1 .. nBlocks - 1

    std::uint64_t Digest(std::uint32_t nBlock) const { return nBlock == 0 ? nFirstDigest : laterDigests[nBlock - 1]; }
    void Forget() {
        nBlocks = 0;
        laterDigests.clear();
        ++nForgotten;
    }
};

class CComparer {
public:
    CComparer(CSearchFront& front, CPumpPacer& pacer) : m_front(front), m_pacer(pacer) {}
    CComparer(const CComparer&) = delete;
    CComparer& operator=(const CComparer&) = delete;

    // pA is the reference, pB the candidate; true when the files are identical.
    bool CompareFiles(CFileEntry* pA, CFileEntry* pB);
    // After CompareFiles said identical: each file as it was opened for that comparison.
    const CFileSeen& SeenA() const { return m_seenA; }
    const CFileSeen& SeenB() const { return m_seenB; }

    // True when what was read of both files before proves that they differ. Asked for
    // every pair of a chain, so the usual answer (first blocks that differ, both known
    // since the last update) is given here in line.
    bool KnownToDiffer(CFileEntry* pA, CFileEntry* pB) {
        const CContentMemo* pMemoA = pA->m_pMemo;
        const CContentMemo* pMemoB = pB->m_pMemo;
        if (!pMemoA || !pMemoB || !pMemoA->nBlocks || !pMemoB->nBlocks) return false;
        if (pMemoA->nCheckedAt == HandlerUpdates() && pMemoB->nCheckedAt == HandlerUpdates() &&
            pMemoA->nFirstDigest != pMemoB->nFirstDigest) {
            return true;
        }
        return KnownToDifferAfterCheck(pA, pB);
    }

    // The entry's memo when KnownToDiffer may use its digests without looking at the
    // file again (some known, and checked since the last update that ran a handler);
    // else nullptr. Two entries whose such digests differ at a block both know differ.
    const CContentMemo* CurrentMemo(const CFileEntry* pEntry) const {
        const CContentMemo* pMemo = pEntry->m_pMemo;
        if (!pMemo || !pMemo->nBlocks || pMemo->nCheckedAt != HandlerUpdates()) return nullptr;
        return pMemo;
    }
    // As CurrentMemo, but a memo checked before the last such update is checked against
    // its file's stamp first (and dropped when the file changed).
    const CContentMemo* CheckedMemo(CFileEntry* pEntry) { return UsableMemo(pEntry); }
    // The status updates and pumps in which a handler may have run; current digests are
    // current only as long as it stays the same.
    std::uint32_t HandlerUpdates() const { return m_nStatusHandlerUpdates + m_pacer.HandlerPumps(); }

    // Counts a status update, after which a handler may have changed files.
    void AfterStatusUpdate(BOOL bRanHandlers);
    // One unit of work without a status update (pacer); a pump that ran handlers counts
    // as such an update. TRUE when handlers may have run.
    BOOL Tick() { return m_pacer.Tick(); }

private:
    static constexpr std::size_t kBlock = 65536;

    bool KnownToDifferAfterCheck(CFileEntry* pA, CFileEntry* pB);
    // Opens the entry's file (its full path left in m_path), expecting nSize bytes and the
    // listed identity; the front may pump inside (the pacer's hook), so a handler may
    // have run and set the abort flag. FALSE as CReadFile::Open.
    BOOL OpenEntry(CFileEntry* pEntry, CReadFile& rFile, std::uint64_t nSize);
    // The entry's memo when its digests may be used now, else nullptr.
    CContentMemo* UsableMemo(CFileEntry* pEntry);
    // The memo of a file just opened, to learn its blocks into; nullptr when nothing
    // can be learnt.
    CContentMemo* MemoForRead(CFileEntry* pEntry, const CReadFile& file);

    // One pair of buffers for the whole process: no allocation per comparison.
    static unsigned char s_bufferA[kBlock];
    static unsigned char s_bufferB[kBlock];

    CSearchFront& m_front;
    CPumpPacer& m_pacer;
    // Status updates in which a handler of the front could have run (the pacer counts
    // such pumps); a memo checked at an older sum is checked against its file's stamp
    // again before use.
    std::uint32_t m_nStatusHandlerUpdates = 0;
    std::string m_path;  // the full path of the file being opened or examined
    CFileSeen m_seenA;
    CFileSeen m_seenB;
};
