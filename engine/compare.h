// The comparison stage: CComparer compares two files of one size byte for byte and keeps
// what it reads of every file as a memo of block digests (content_memo.h), so that later
// pairs can be told apart without reading. Its state: the two block buffers, the path
// buffer, and what the last identical pair saw of its files. See compare.cpp.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/block.h"
#include "engine/content_memo.h"
#include "engine/file_entry.h"
#include "engine/run_context.h"
#include "platform/core/fileread.h"
#include "platform/core/keptfolders.h"
#include "platform/core/wintypes.h"

class CReadAhead;

class CComparer {
public:
    explicit CComparer(CRunContext& ctx) : m_ctx(ctx) {}
    CComparer(const CComparer&) = delete;
    CComparer& operator=(const CComparer&) = delete;

    // Blocks read ahead on another thread (read_ahead.h) stand in for reads of this one;
    // nullptr: every block is read here.
    void SetReadAhead(CReadAhead* pReadAhead) { m_pReadAhead = pReadAhead; }

    // pA is the reference, pB the candidate; true when the files are identical. The
    // reference stays open from one pair to the next while it is the same (EndPass).
    bool CompareFiles(CFileEntry* pA, CFileEntry* pB);
    // The reference's pass is over: its file is closed, and what was learnt of it let go.
    void EndPass();
    // The chain is done: the files kept open for its later passes are closed.
    void EndChain();
    // After CompareFiles said identical: each file as it was opened for that comparison.
    const CFileSeen& SeenA() const { return m_seenA; }
    const CFileSeen& SeenB() const { return m_seenB; }

    // True when what was read of both files before proves that they differ. Asked for
    // every pair of a chain, so the usual answer (first blocks that differ, both memos
    // still holding) is given here in line.
    bool KnownToDiffer(CFileEntry* pA, CFileEntry* pB) {
        const CContentMemo* pMemoA = pA->m_pMemo;
        const CContentMemo* pMemoB = pB->m_pMemo;
        if (!pMemoA || !pMemoB || !pMemoA->nBlocks || !pMemoB->nBlocks) return false;
        if (CRunContext::HoldsSince(pMemoA->nCheckedAt) && CRunContext::HoldsSince(pMemoB->nCheckedAt) &&
            pMemoA->nFirstDigest != pMemoB->nFirstDigest) {
            return true;
        }
        return KnownToDifferAfterCheck(pA, pB);
    }

    // The entry's memo when KnownToDiffer may use its digests without looking at the
    // file again (some known, and no handler touched files since it last held); else
    // nullptr. Two entries whose such digests differ at a block both know differ.
    static const CContentMemo* CurrentMemo(const CFileEntry* pEntry) {
        const CContentMemo* pMemo = pEntry->m_pMemo;
        if (!pMemo || !pMemo->nBlocks || !CRunContext::HoldsSince(pMemo->nCheckedAt)) return nullptr;
        return pMemo;
    }
    // As CurrentMemo, but a memo from before a handler touched files is looked at once:
    // dropped when its path was named (or, when files were touched unnamed, when its
    // file's stamp changed), else current again.
    const CContentMemo* CheckedMemo(CFileEntry* pEntry) { return UsableMemo(pEntry); }

    // One unit of work without a status update (the context's pacer).
    void Tick() { m_ctx.pacer.Tick(); }

private:
    // The two files of one comparison and how far they were read.
    struct CPair;

    bool KnownToDifferAfterCheck(CFileEntry* pA, CFileEntry* pB);
    // The reference of rPair open (kept from an earlier pair of its pass, or opened now);
    // false when it cannot be, reported (once opened in vain, it is not tried again in
    // its pass, and each pair reports why).
    bool OpenReference(CPair& rPair);
    // CompareFiles once the pair is made.
    bool ComparePair(CPair& rPair);
    // The entry's file when it was kept open (and still holds): moved to rInto, from its
    // first byte, with the generation it was opened at; false when it must be opened.
    bool TakeKept(const CFileEntry* pEntry, CReadFile& rInto, std::uint32_t* pnOpenedAt);
    // Reads the candidate against the digests known of the reference, which is not open,
    // as long as they hold: false when a block differs (or a read failed and was
    // reported), true when the bytes must be compared, the candidate's block rPair.nBlock
    // in its buffer.
    // Blocks before nFrom are known to agree already (read by a reader thread).
    bool ReadAheadAgainstDigests(CPair& rPair, const CContentMemo* pKnownA, std::uint32_t nFrom);
    // Compares the bytes of both, from the candidate's block in its buffer on (the
    // reference opened first when it is not open; the candidate read again from its
    // start when it was read ahead past its first block).
    bool CompareBytes(CPair& rPair);
    // Opens the entry's file (its full path left in m_path), expecting nSize bytes and the
    // listed identity; the front may pump inside (the pacer's hook), so a handler may
    // have run and set the abort flag. FALSE as CReadFile::Open.
    BOOL OpenEntry(CFileEntry* pEntry, CReadFile& rFile, std::uint64_t nSize);
    // Reports the file named by m_path (right after the call that failed on it), or
    // pEntry's, as unreadable, with dwError or else the last error, unless the pair was
    // called off inside; false.
    bool Unreadable(const CPair& rPair, const CFileEntry* pEntry = nullptr, DWORD dwError = 0);
    // What a reader thread read of the entry's first block, when it did: the entry's memo
    // then knows it, and the file, still open, goes to *pInto; nullptr when the caller
    // must open the file itself. An open that failed there is reported here (rdwFailed: why).
    // When the reader read the whole file, its bytes go to *pBytes; else it is left alone.
    const CContentMemo* TakeReadAhead(const CPair& rPair, CFileEntry* pEntry, DWORD& rdwFailed, CReadFile* pInto,
                                      std::vector<unsigned char>* pBytes);
    // The reference's block rPair.nBlock and its length: from memory when kept there
    // (a small reference is kept for its pass once read), else read into s_bufferA.
    const unsigned char* ReadReferenceBlock(CPair& rPair, std::size_t* pnLength);
    // Reads block nBlock of the file into pBuffer; a first block read while no reader
    // runs counts towards starting them (CRunOptions::nColdReaders).
    std::size_t ReadBlock(CReadFile& rFile, unsigned char* pBuffer, std::uint32_t nBlock);
    // The entry's memo when its digests may be used now, else nullptr.
    CContentMemo* UsableMemo(CFileEntry* pEntry);
    // The memo of a file just opened, to learn its blocks into; nullptr when nothing
    // can be learnt.
    CContentMemo* MemoForRead(CFileEntry* pEntry, const CReadFile& file);

    // One pair of buffers for the whole process: no allocation per comparison.
    static unsigned char s_bufferA[kBlock];
    static unsigned char s_bufferB[kBlock];

    CRunContext& m_ctx;
    CReadAhead* m_pReadAhead = nullptr;
    // The reference of the pass: each file is opened once for its decisions, so the
    // reference stays open for every candidate, and a small one's bytes stay in s_bufferA.
    const CFileEntry* m_pRef = nullptr;
    CReadFile m_ref;
    std::uint32_t m_nRefOpenedAt = 0;         // the handler generation when it was opened (or tried)
    DWORD m_dwRefError = 0;                   // why it could not be opened, once it could not
    std::vector<unsigned char> m_refBytes;    // a small reference's blocks read so far
    std::uint32_t m_nRefKeptBlocks = 0;       // blocks in m_refBytes
    std::vector<unsigned char> m_aheadBytes;  // a candidate's bytes from a reader
    unsigned m_nCacheMisses = 0;              // first blocks that were not in the page cache
    unsigned m_nFirstReads = 0;               // of first blocks read here while no reader ran
    // Candidates that stayed in the chain, kept open for their later passes (as a
    // reference, or as a candidate again), so that a file is opened once for its chain;
    // at most m_nKeepFiles, the first met, a share of the descriptors.
    struct CKeptFile {
        CReadFile file;
        std::uint32_t nOpenedAt;  // the handler generation when it was opened
    };
    std::unordered_map<const CFileEntry*, CKeptFile> m_kept;
    std::size_t m_nKeepFiles = CKeptFolders::DefaultKeep() / 4;
    std::string m_path;  // the full path of the file being opened or examined
    CFileSeen m_seenA;
    CFileSeen m_seenB;
};

// The entry's full path (as GetFullPath) into a buffer kept from one file to the next.
const char* FullPathInto(const CFileEntry* pEntry, std::string& rBuffer);
