// Sequential file reading over open/read/close, with the open file's stamp and identity
// from one statx that asks only for what they hold.
#include "platform/core/fileread.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <thread>
#include <utility>

#include "platform/core/blocking.h"
#include "platform/core/findfile.h"
#include "platform/core/keptfolders.h"
#include "platform/core/pathjoin.h"
#include "platform/core/statfields.h"

namespace {

// Below this size the system's own read-ahead already covers the file.
constexpr std::uint64_t kAdviseFrom = 256 * 1024;
// A comparison now asks whether to go on after each such block.
constexpr std::size_t kCompareBlock = 256 * 1024;

void FillStamp(const struct stat& st, CFileStamp* pStamp) {
    pStamp->nSize = static_cast<std::uint64_t>(st.st_size);
    pStamp->nModifiedNs = StatTimeNs(st.st_mtim);
    pStamp->nChangedNs = StatTimeNs(st.st_ctim);
    pStamp->bKnown = true;
}

// O_NONBLOCK: a FIFO put in a listed file's place must not stall the run.
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;

}  // namespace

BOOL CReadFile::Open(const char* path, std::uint64_t nExpectedSize, const CFileId& expectedId) {
    Close();
    if (FileFault(path)) return FALSE;
    // A remote file is opened a name at a time below a kept folder (keptfolders.h).
    m_nFd =
        expectedId.bRemote ? OpenUnderKeptFolder(path, kReadFlags) : Blocking([&] { return ::open(path, kReadFlags); });
    return Opened(nExpectedSize, expectedId);
}

BOOL CReadFile::Open(std::string_view folder, const char* name, std::uint64_t nExpectedSize,
                     const CFileId& expectedId) {
    Close();
    if (FileFaultHookSet() && FileFault(JoinPathString(folder, name).c_str())) return FALSE;
    m_nFd = OpenInFolder(folder, name, kReadFlags, expectedId.bRemote);
    return Opened(nExpectedSize, expectedId);
}

BOOL CReadFile::Opened(std::uint64_t nExpectedSize, const CFileId& expectedId) {
    if (m_nFd < 0) return FALSE;
    // The name may lead elsewhere now (a link to another file, a FIFO): only the object
    // listed under it is read. The same examination gives the stamp later.
    if (!Examine()) {
        const int nError = errno ? errno : EIO;
        Close();
        errno = nError;
        return FALSE;
    }
    // Remote or not, as the listing found the device; asked only of a device it did not see.
    if (expectedId.bKnown && expectedId.nDevice == m_id.nDevice) {
        m_id.bRemote = expectedId.bRemote;
    } else {
        struct statfs fs;
        m_id.bRemote = Blocking([&] { return fstatfs(m_nFd, &fs); }) == 0 &&
                       IsRemoteFileSystem(static_cast<unsigned long>(fs.f_type));
    }
    if (!S_ISREG(m_nMode) || (expectedId.bKnown && !m_id.SameAs(expectedId))) {
        const bool bFolder = S_ISDIR(m_nMode);
        Close();
        errno = bFolder ? EISDIR : ESTALE;
        return FALSE;
    }
    m_nExpectedSize = nExpectedSize;
    if (nExpectedSize >= kAdviseFrom) posix_fadvise(m_nFd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return TRUE;
}

std::size_t CReadFile::Read(void* pBuffer, std::size_t nBytes) {
    if (m_nFd < 0 || m_bError) return 0;
    auto* p = static_cast<unsigned char*>(pBuffer);
    std::size_t nDone = 0;
    while (nDone < nBytes) {
        // At the file's own offset: a file read again (a comparison's reference kept open
        // for its pass) needs no seek.
        const auto nAt = static_cast<off_t>(m_nOffset);
        const ssize_t n = Blocking([&] { return ::pread(m_nFd, p + nDone, nBytes - nDone, nAt); });
        if (n > 0) {
            nDone += static_cast<std::size_t>(n);
            m_nOffset += static_cast<std::uint64_t>(n);
            // A file read returns all it has: short at the expected size is the end.
            if (nDone < nBytes && m_nOffset >= m_nExpectedSize) break;
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            m_bError = true;
            break;
        }
    }
    return nDone;
}

std::size_t CReadFile::ReadTellingMiss(void* pBuffer, std::size_t nBytes, bool* pbMissed) {
    *pbMissed = false;
    if (m_nFd < 0 || m_bError || nBytes == 0) return Read(pBuffer, nBytes);
    struct iovec part = {pBuffer, nBytes};
    const auto nAt = static_cast<off_t>(m_nOffset);
    // RWF_NOWAIT: only what the page cache holds, EAGAIN when the storage must be asked.
    const ssize_t n = Blocking([&] { return preadv2(m_nFd, &part, 1, nAt, RWF_NOWAIT); });
    if (n < 0) {
        *pbMissed = errno == EAGAIN;
        return Read(pBuffer, nBytes);
    }
    const auto nDone = static_cast<std::size_t>(n);
    m_nOffset += nDone;
    // Whole, or short at the end of the file: as Read would have returned.
    if (nDone == nBytes || nDone == 0 || m_nOffset >= m_nExpectedSize) return nDone;
    return nDone + Read(static_cast<unsigned char*>(pBuffer) + nDone, nBytes - nDone);
}

BOOL CReadFile::SeekTo(std::uint64_t nOffset) {
    if (m_nFd < 0) {
        errno = EBADF;
        return FALSE;
    }
    m_nOffset = nOffset;
    m_bError = false;
    return TRUE;
}

bool CReadFile::Examine() const {
    if (m_bExamined) return m_stamp.bKnown;
    m_bExamined = true;
    struct statx stx;
    constexpr unsigned kWanted = STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_CTIME | STATX_INO;
    if (m_nFd < 0 ||
        Blocking([&] { return statx(m_nFd, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, kWanted, &stx); }) != 0 ||
        (stx.stx_mask & kWanted) != kWanted) {
        return false;
    }
    m_nMode = stx.stx_mode;
    m_stamp.nSize = stx.stx_size;
    m_stamp.nModifiedNs = StatTimeNs(stx.stx_mtime);
    m_stamp.nChangedNs = StatTimeNs(stx.stx_ctime);
    m_stamp.bKnown = true;
    // The same number stat gives as st_dev, so it compares with the listing's.
    m_id.nDevice = static_cast<std::uint32_t>(makedev(stx.stx_dev_major, stx.stx_dev_minor));
    m_id.nInode = stx.stx_ino;
    m_id.nSize = m_stamp.nSize;
    m_id.bKnown = true;
    return true;
}

BOOL CReadFile::GetStamp(CFileStamp* pStamp) const {
    *pStamp = Examine() ? m_stamp : CFileStamp{};
    return pStamp->bKnown ? TRUE : FALSE;
}

CFileSeen CReadFile::SeenNow() const {
    if (m_nFd < 0) return CFileSeen{};
    struct stat st;
    if (Blocking([&] { return fstat(m_nFd, &st); }) != 0) return CFileSeen{};
    CFileSeen seen;
    FillStamp(st, &seen.stamp);
    seen.id = m_id;
    SetStatIdentity(st, &seen.id);
    return seen;
}

BOOL CReadFile::NamedBy(std::string_view folder, const char* name, CFileSeen* pNow) const {
    *pNow = CFileSeen{};
    if (!Examine()) {
        errno = EBADF;
        return FALSE;
    }
    if (FileFaultHookSet() && FileFault(JoinPathString(folder, name).c_str())) return FALSE;
    struct stat st;
    if (StatInFolder(folder, name, &st, m_id.bRemote) != 0) return FALSE;
    CFileSeen now;
    now.id = m_id;
    SetStatIdentity(st, &now.id);
    if (!now.id.SameAs(m_id)) {
        errno = ESTALE;
        return FALSE;
    }
    FillStamp(st, &now.stamp);
    *pNow = now;
    return TRUE;
}

CFileSeen CReadFile::GetSeen() const {
    CFileSeen seen;
    if (Examine()) {
        seen.id = m_id;
        seen.stamp = m_stamp;
    }
    return seen;
}

CReadFile& CReadFile::operator=(CReadFile&& other) noexcept {
    if (this == &other) return *this;
    Close();
    m_nFd = std::exchange(other.m_nFd, -1);
    m_bError = other.m_bError;
    m_bExamined = other.m_bExamined;
    m_stamp = other.m_stamp;
    m_id = other.m_id;
    m_nMode = other.m_nMode;
    m_nOffset = other.m_nOffset;
    m_nExpectedSize = other.m_nExpectedSize;
    other.Close();  // nothing open: only the fields are reset
    return *this;
}

void CReadFile::Close() {
    if (m_nFd >= 0) {
        if (BlockingCallsCancelled()) {
            // The work was called off: a remote close waits for a flush, and nobody
            // needs to wait for it.
            std::thread([nFd = m_nFd] { ::close(nFd); }).detach();
        } else {
            ::close(m_nFd);
            AfterBlockingCall();  // a remote close waits for a flush
        }
    }
    m_nFd = -1;
    m_bError = false;
    m_bExamined = false;
    m_stamp = CFileStamp{};
    m_id = CFileId{};
    m_nMode = 0;
    m_nOffset = 0;
    m_nExpectedSize = 0;
}

BOOL GetFileStamp(const char* path, CFileStamp* pStamp) {
    *pStamp = CFileStamp{};
    struct stat st;
    if (!path || FileFault(path) || Blocking([&] { return stat(path, &st); }) != 0) return FALSE;
    FillStamp(st, pStamp);
    return TRUE;
}

BOOL GetFileSeen(const char* path, CFileSeen* pSeen, bool* pbRegular, bool* pbLink) {
    *pSeen = CFileSeen{};
    *pbRegular = false;
    if (pbLink) *pbLink = false;
    struct stat st;
    if (!path || FileFault(path) || Blocking([&] { return lstat(path, &st); }) != 0) return FALSE;
    if (S_ISLNK(st.st_mode)) {
        if (pbLink) *pbLink = true;
        if (Blocking([&] { return stat(path, &st); }) != 0) return FALSE;
    }
    FillStamp(st, &pSeen->stamp);
    SetStatIdentity(st, &pSeen->id);
    pSeen->id.bKnown = true;
    *pbRegular = S_ISREG(st.st_mode);
    return TRUE;
}

CComparedNow CompareFilesNow(const char* first, const char* second, const std::function<bool()>& cancelled) {
    CComparedNow result;
    CReadFile a, b;
    // No size expected: every block is read full until the end, however the file system
    // splits its reads.
    constexpr std::uint64_t kNoSize = ~std::uint64_t{0};
    if (!a.Open(first, kNoSize, CFileId{})) {
        result.result = ComparedNow::FirstUnreadable;
        result.dwError = GetLastError();
        return result;
    }
    result.first = a.GetSeen();
    if (!b.Open(second, kNoSize, CFileId{})) {
        result.result = ComparedNow::SecondUnreadable;
        result.dwError = GetLastError();
        return result;
    }
    result.second = b.GetSeen();
    if (result.first.stamp.nSize != result.second.stamp.nSize) {
        result.result = ComparedNow::Differ;
        return result;
    }
    // Per thread: the window and the command line compare on one thread each.
    static thread_local std::unique_ptr<unsigned char[]> s_a(new unsigned char[kCompareBlock]);
    static thread_local std::unique_ptr<unsigned char[]> s_b(new unsigned char[kCompareBlock]);
    std::uint64_t nTotal = 0;
    for (;;) {
        const std::size_t nA = a.Read(s_a.get(), kCompareBlock);
        const std::size_t nB = b.Read(s_b.get(), kCompareBlock);
        if (a.HadError() || b.HadError()) {
            result.result = a.HadError() ? ComparedNow::FirstUnreadable : ComparedNow::SecondUnreadable;
            result.dwError = GetLastError();
            return result;
        }
        if (nA != nB || std::memcmp(s_a.get(), s_b.get(), nA) != 0) {
            result.result = ComparedNow::Differ;
            return result;
        }
        nTotal += nA;
        if (nA < kCompareBlock) break;
        if (cancelled && cancelled()) {
            result.result = ComparedNow::Cancelled;
            return result;
        }
    }
    // What was read is one version of each only while neither changed meanwhile.
    if (nTotal != result.first.stamp.nSize || !a.SeenNow().SameAs(result.first)) {
        result.result = ComparedNow::FirstChanged;
    } else if (!b.SeenNow().SameAs(result.second)) {
        result.result = ComparedNow::SecondChanged;
    } else {
        result.result = ComparedNow::Same;
    }
    return result;
}
