// CFileEntry: the heap record for one found file (a size-index node or an entry of a
// same-size chain) or one visited folder (an entry of the visited-directory list).
// An entry owns every entry its three links reach; deleting it releases them all.
// A run holds one per file found, so it is kept at 72 bytes, taken from slabs without a
// heap header, and its name packed with others (CEntryName): about 85 bytes a file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/core/cstring.h"
#include "platform/core/fileid.h"
#include "platform/core/fileread.h"
#include "platform/core/pathjoin.h"
#include "platform/core/wintypes.h"

// A file size as the listing reports it, in two 32-bit halves. The size index orders
// sizes by the halves compared as signed numbers, so a low half of 2^31 or more orders
// below every low half under 2^31; that only shapes the tree, never decides a group.
struct CFileSize {
    LONG nLow = 0;
    LONG nHigh = 0;

    static CFileSize FromHalves(DWORD dwHigh, DWORD dwLow) {
        return {static_cast<LONG>(dwLow), static_cast<LONG>(dwHigh)};
    }
    std::uint64_t Bytes() const { return (std::uint64_t(static_cast<DWORD>(nHigh)) << 32) | static_cast<DWORD>(nLow); }
    bool operator==(const CFileSize& o) const { return nLow == o.nLow && nHigh == o.nHigh; }
};

struct CContentMemo;  // content_memo.h

// A file's name as listed, in 8 bytes: a pointer into blocks of names packed end to end
// with no header of their own; a block goes when the last name in it does. A run holds
// a million of them, and a string with its own heap buffer would cost 48 bytes or more
// a name. Read-only once set; copies share the bytes.
class CEntryName {
public:
    CEntryName() noexcept = default;
    CEntryName(const CEntryName& other) noexcept;
    CEntryName& operator=(const CEntryName& other) noexcept;
    ~CEntryName() { Release(); }
    CEntryName& operator=(const char* psz);
    CEntryName& operator=(const CString& name) { return Assign(name.GetString(), name.GetLength()); }

    const char* GetString() const noexcept { return m_psz ? m_psz : ""; }
    operator const char*() const noexcept { return GetString(); }
    int GetLength() const noexcept;
    bool IsEmpty() const noexcept { return !m_psz || !*m_psz; }

private:
    CEntryName& Assign(const char* p, int nLength);
    void Release() noexcept;

    const char* m_psz = nullptr;
};

struct CFileEntry {
    CFileEntry() = default;
    CFileEntry(const CFileEntry&) = delete;
    CFileEntry& operator=(const CFileEntry&) = delete;
    // Releases the entries reached through the links without recursion, so chains and
    // degenerate trees of any length are safe.
    ~CFileEntry();
    // Entries come from slabs of their own: no heap header per entry. The engine's thread only.
    static void* operator new(std::size_t nBytes);
    static void operator delete(void* p) noexcept;

    CEntryName m_strName;           // file: the name as listed; folder: empty
    CString m_strDirectory;         // file: the folder it was found in; folder: its path
    CFileEntry* m_pNext = nullptr;  // same-size chain, or the visited-directory list
    CFileEntry* m_pSmaller = nullptr;
    CFileEntry* m_pLarger = nullptr;
    // The file's or folder's identity as listed, when known. Its size is the file's size,
    // known or not: the identity needs it, and a second copy would cost every entry.
    CFileId m_id;
    CContentMemo* m_pMemo = nullptr;  // file: made when it is first read; owned

    CFileSize GetSize() const {
        return CFileSize::FromHalves(static_cast<DWORD>(m_id.nSize >> 32), static_cast<DWORD>(m_id.nSize));
    }
    // Directory, a separator unless it ends with one, name.
    CString GetFullPath() const;
};

// Deletes the entry at rRoot with all it owns and empties rRoot. This is how the owner
// of the two roots releases them.
void ReleaseEntries(CFileEntry*& rRoot);
