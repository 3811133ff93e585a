// Reading a file for the content comparison, front to back or again from any offset
// (each read names its offset: no seek), and the stamp of a file (its size and times), by
// which a reader tells whether what it learnt from an earlier read still holds. No call here raises a notification or shows anything.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "platform/core/fileid.h"
#include "platform/core/wintypes.h"

// The change time comes along because a program may set the modification time back
// after writing; nobody can set the change time.
struct CFileStamp {
    std::uint64_t nSize = 0;
    std::int64_t nModifiedNs = 0;  // modification time, nanoseconds since 1970
    std::int64_t nChangedNs = 0;   // status change time, likewise
    bool bKnown = false;           // false when the file could not be examined

    // Unknown stamps never match, not even each other.
    bool SameAs(const CFileStamp& other) const noexcept {
        return bKnown && other.bKnown && nSize == other.nSize && nModifiedNs == other.nModifiedNs &&
               nChangedNs == other.nChangedNs;
    }
};

// What a reader saw of a file: its identity and stamp, examined together when it was
// opened. Two files seen identical stay so while both are still seen as they were.
struct CFileSeen {
    CFileId id;
    CFileStamp stamp;

    bool Known() const noexcept { return id.bKnown && stamp.bKnown; }
    // The same file, unchanged: unknown matches nothing.
    bool SameAs(const CFileSeen& other) const noexcept { return id.SameAs(other.id) && stamp.SameAs(other.stamp); }
};

// One file open for reading, closed by Close or the destructor. Opening never blocks,
// even on a FIFO that took a listed file's place. The caller says what it expects (the
// listing's size and identity): a short read that reaches the size is taken as the end
// of the file without asking again, and large files are read ahead. A file that grew is
// still read to its new end, since a read returns all it can.
class CReadFile {
public:
    CReadFile() = default;
    CReadFile(const CReadFile&) = delete;
    CReadFile& operator=(const CReadFile&) = delete;
    // The open file handed over (opened on one thread, read on another); other is closed.
    CReadFile(CReadFile&& other) noexcept { *this = std::move(other); }
    CReadFile& operator=(CReadFile&& other) noexcept;
    ~CReadFile() { Close(); }

    // FALSE when the file cannot be opened for reading, or what was opened is not the
    // regular file of identity expectedId (when known): a folder fails with EISDIR, any
    // other object (a FIFO, a device, another file put in its place) with ESTALE.
    // GetLastError (findfile.h) tells why.
    BOOL Open(const char* path, std::uint64_t nExpectedSize, const CFileId& expectedId);
    // As Open, for the file name in folder, opened relative to the folder (keptfolders.h):
    // a search opens thousands of files, and the kernel then walks one name, not the path.
    BOOL Open(std::string_view folder, const char* name, std::uint64_t nExpectedSize, const CFileId& expectedId);
    BOOL IsOpen() const noexcept { return m_nFd >= 0; }
    // The identity of the open file, as examined when it was opened.
    const CFileId& GetId() const noexcept { return m_id; }
    // Fills pBuffer with up to nBytes; fewer only at the end of the file or after an
    // error, which ends the reading like an end of file and sets HadError; GetLastError
    // then tells why.
    std::size_t Read(void* pBuffer, std::size_t nBytes);
    bool HadError() const noexcept { return m_bError; }
    // As Read, and *pbMissed tells whether the first bytes were not in the page cache
    // (the storage had to be asked); on file systems that cannot tell, false. No extra
    // call when they were there.
    std::size_t ReadTellingMiss(void* pBuffer, std::size_t nBytes, bool* pbMissed);
    // Back to the first byte, to read the file again (no call: reads give their offset);
    // FALSE (GetLastError) when the file is not open.
    BOOL Rewind() { return SeekTo(0); }
    // On from byte nOffset (what is before it was read elsewhere), an error forgotten;
    // FALSE (GetLastError) when the file is not open.
    BOOL SeekTo(std::uint64_t nOffset);
    // The open file's stamp, from the examination Open made (one system call serves the
    // type, the identity and the stamp); FALSE (and an unknown stamp) when not open.
    BOOL GetStamp(CFileStamp* pStamp) const;
    // The identity and stamp together, as examined at the open; unknown when not open.
    CFileSeen GetSeen() const;
    // Examined again now, through the open file.
    CFileSeen SeenNow() const;
    // Whether name in folder still leads to this open file, and then the file as it is
    // now (one examination serves both); FALSE with GetLastError when it leads nowhere
    // (ENOENT and its kin) or to another object (ESTALE).
    BOOL NamedBy(std::string_view folder, const char* name, CFileSeen* pNow) const;
    void Close();

private:
    // The rest of an Open, once m_nFd was opened (or failed).
    BOOL Opened(std::uint64_t nExpectedSize, const CFileId& expectedId);
    bool Examine() const;

    int m_nFd = -1;
    bool m_bError = false;
    mutable bool m_bExamined = false;
    mutable CFileStamp m_stamp;
    mutable CFileId m_id;
    mutable unsigned m_nMode = 0;
    std::uint64_t m_nOffset = 0;
    std::uint64_t m_nExpectedSize = 0;
};

// The stamp of the file path names, following symbolic links; FALSE (and an unknown
// stamp) when it cannot be examined.
BOOL GetFileStamp(const char* path, CFileStamp* pStamp);
// The identity (device and inode, no file system type) and stamp of what path names,
// links followed, whether it is a regular file and whether path itself is a symbolic
// link (pbLink may be null); one system call unless it is a link. FALSE (GetLastError)
// when it cannot be examined.
BOOL GetFileSeen(const char* path, CFileSeen* pSeen, bool* pbRegular, bool* pbLink = nullptr);

// Two files compared byte for byte as they are now: both opened (each examined with its
// open: first and second below), read to the end or the first difference, and examined
// again, so that Same means one version of each was read and both are still as seen.
// cancelled is asked between blocks of 256 KiB; one that says true ends it, deciding
// nothing.
enum class ComparedNow { Same, Differ, FirstUnreadable, SecondUnreadable, FirstChanged, SecondChanged, Cancelled };
struct CComparedNow {
    ComparedNow result = ComparedNow::Cancelled;
    CFileSeen first;
    CFileSeen second;
    DWORD dwError = 0;  // why a file could not be opened or read
};
CComparedNow CompareFilesNow(const char* first, const char* second, const std::function<bool()>& cancelled);
