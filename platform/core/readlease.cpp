// Read leases over open and fcntl. In: a path and the identity it must have. Out: a held
// lease, or none. Dropped: the lease-break signal, which would end the process.
#include "platform/core/readlease.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "platform/core/statfields.h"

namespace {

bool g_bRefused = false;

// A lease break raises SIGIO, whose default action ends the process; nothing here uses
// it, so ignore it unless the program has its own handler.
void IgnoreBreakSignal() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        if (sigaction(SIGIO, nullptr, &action) == 0 && action.sa_handler == SIG_DFL) {
            action.sa_handler = SIG_IGN;
            sigaction(SIGIO, &action, nullptr);
        }
    });
}

}  // namespace

void SetReadLeasesRefused(bool bRefused) { g_bRefused = bRefused; }

CReadLease& CReadLease::operator=(CReadLease&& other) noexcept {
    if (this != &other) {
        Release();
        m_nFd = other.m_nFd;
        other.m_nFd = -1;
    }
    return *this;
}

bool CReadLease::Take(const char* path, const CFileId& id) {
    Release();
    m_bWriter = false;
    if (!path || !id.bKnown || g_bRefused) return false;
    IgnoreBreakSignal();
    // Read-only: a lease is refused to a descriptor open for writing.
    const int nFd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (nFd < 0) return false;
    struct stat st;
    CFileId opened;
    if (fstat(nFd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(nFd);
        return false;
    }
    SetStatIdentity(st, &opened);
    if (opened.nDevice != id.nDevice || opened.nInode != id.nInode) {
        close(nFd);
        return false;
    }
    if (fcntl(nFd, F_SETLEASE, F_RDLCK) != 0) {
        m_bWriter = errno == EAGAIN;
        close(nFd);
        return false;
    }
    m_nFd = nFd;
    return true;
}

bool CReadLease::Held() const {
    // A break under way reports the type the lease is being broken to.
    return m_nFd >= 0 && fcntl(m_nFd, F_GETLEASE) == F_RDLCK;
}

void CReadLease::Release() {
    if (m_nFd < 0) return;
    close(m_nFd);
    m_nFd = -1;
}
