// Sequential file reading over open/read/close, with the file's identity and stamp from fstat.
#include "platform/core/fileread.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Below this size the system's own read-ahead already covers the file.
constexpr std::uint64_t kAdviseFrom = 256 * 1024;

void FillStamp(const struct stat& st, CFileStamp* pStamp) {
    pStamp->nSize = static_cast<std::uint64_t>(st.st_size);
    pStamp->nModifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    pStamp->nChangedNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    pStamp->bKnown = true;
}

}  // namespace

BOOL CReadFile::Open(const char* path, std::uint64_t nExpectedSize, const CFileId& expectedId) {
    Close();
    // O_NONBLOCK: a FIFO put in a listed file's place must not stall the run.
    m_nFd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_nFd < 0) return FALSE;
    // The name may lead elsewhere now (a link to another file, a FIFO): only the object
    // listed under it is read.
    struct stat st;
    if (fstat(m_nFd, &st) != 0) {
        const int nError = errno;
        Close();
        errno = nError;
        return FALSE;
    }
    m_id = CFileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), true};
    if (!S_ISREG(st.st_mode) || (expectedId.bKnown && !m_id.SameAs(expectedId))) {
        Close();
        errno = S_ISDIR(st.st_mode) ? EISDIR : ESTALE;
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
        ssize_t n = ::read(m_nFd, p + nDone, nBytes - nDone);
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

BOOL CReadFile::GetStamp(CFileStamp* pStamp) const {
    *pStamp = CFileStamp{};
    struct stat st;
    if (m_nFd < 0 || fstat(m_nFd, &st) != 0) return FALSE;
    FillStamp(st, pStamp);
    return TRUE;
}

void CReadFile::Close() {
    if (m_nFd >= 0) ::close(m_nFd);
    m_nFd = -1;
    m_bError = false;
    m_nOffset = 0;
    m_nExpectedSize = 0;
    m_id = CFileId{};
}

BOOL GetFileStamp(const char* path, CFileStamp* pStamp) {
    *pStamp = CFileStamp{};
    struct stat st;
    if (!path || stat(path, &st) != 0) return FALSE;
    FillStamp(st, pStamp);
    return TRUE;
}
