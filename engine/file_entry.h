// CFileEntry: the heap record for one found file (a size-index node or an entry of a
// same-size chain) or one visited folder (an entry of the visited-directory list).
// An entry owns every entry its three links reach; deleting it releases them all.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/cstring.h"
#include "platform/fileid.h"
#include "platform/fileread.h"
#include "platform/wintypes.h"

// A file size as the listing reports it, in two 32-bit halves. The size index orders
// sizes by the halves compared as signed numbers, so a low half of 2^31 or more orders
// below every low half under 2^31; that only shapes the tree, never decides a group.
struct CFileSize {
    LONG nLow = 0;
    LONG nHigh = 0;

    static CFileSize FromHalves(DWORD dwHigh, DWORD dwLow) {
        return {static_cast<LONG>(dwLow), static_cast<LONG>(dwHigh)};
    }
    std::uint64_t Bytes() const {
        return (std::uint64_t(static_cast<DWORD>(nHigh)) << 32) | static_cast<DWORD>(nLow);
    }
    bool operator==(const CFileSize& o) const { return nLow == o.nLow && nHigh == o.nHigh; }
    bool OrdersAbove(const CFileSize& o) const {
        return nHigh > o.nHigh || (nHigh == o.nHigh && nLow > o.nLow);
    }
};

// What this run has read of one file: a digest of every block read so far, from the
// first on, and, when the front's handlers can change files, the stamp the file had
// then. Digests only ever prove that two blocks differ; equal digests prove nothing,
// so the files are then read again.
struct CContentMemo {
    CFileStamp stamp;
    std::uint32_t nBlocks = 0;      // digests known, of blocks 0 .. nBlocks - 1
    std::uint32_t nCheckedAt = 0;   // the run's update count when the stamp last held
    std::uint64_t nFirstDigest = 0;
    std::vector<std::uint64_t> laterDigests;  // blocks 1 .. nBlocks - 1

    std::uint64_t Digest(std::uint32_t nBlock) const {
        return nBlock == 0 ? nFirstDigest : laterDigests[nBlock - 1];
    }
    void Forget() {
        nBlocks = 0;
        laterDigests.clear();
    }
};

struct CFileEntry {
    CFileEntry() = default;
    CFileEntry(const CFileEntry&) = delete;
    CFileEntry& operator=(const CFileEntry&) = delete;
    // Releases the entries reached through the links without recursion, so chains and
    // degenerate trees of any length are safe.
    ~CFileEntry();

    CString m_strName;               // file: the name as listed; folder: empty
    CString m_strDirectory;          // file: the folder it was found in; folder: its path
    LONG m_nSizeLow = 0;             // file only
    LONG m_nSizeHigh = 0;            // file only
    CFileEntry* m_pNext = nullptr;   // same-size chain, or the visited-directory list
    CFileEntry* m_pSmaller = nullptr;
    CFileEntry* m_pLarger = nullptr;
    CFileId m_id;                    // the file's or folder's identity, when known
    CContentMemo* m_pMemo = nullptr; // file: made when it is first read; owned

    CFileSize GetSize() const { return {m_nSizeLow, m_nSizeHigh}; }
    // Directory, a separator unless it ends with one, name.
    CString GetFullPath() const;
};

// Whether a separator goes between this folder path and a name: not when the path
// already ends with one ("/", or "dir/" as it was given), so no path reads "dir//name".
inline bool NeedsSeparator(const CString& folder) {
    const int n = folder.GetLength();
    return n == 0 || folder[n - 1] != PATH_SEPARATOR;
}

// Deletes the entry at rRoot with all it owns and empties rRoot. This is how the owner
// of the two roots releases them.
void ReleaseEntries(CFileEntry*& rRoot);
