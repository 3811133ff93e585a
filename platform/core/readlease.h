// A read lease on a file (fcntl F_SETLEASE, F_RDLCK): the kernel's word that nobody has
// the file open for writing or mapped shared and writable, for as long as the lease
// holds. It is refused while anyone has, and broken the moment anyone opens the file for
// writing or truncates it, so a held lease proves the bytes did not change however the
// times were set. Only the owner of a file (or a process with CAP_LEASE) gets one, and
// only from a kernel file system's own knowledge: on FUSE or a network share it proves
// nothing about writers elsewhere. The break's signal (SIGIO) is ignored while the
// process has no handler of its own for it; Held() asks the kernel instead.
// No call here raises a notification or shows anything.
#pragma once
#include "platform/core/fileid.h"

class CReadLease {
public:
    CReadLease() = default;
    CReadLease(const CReadLease&) = delete;
    CReadLease& operator=(const CReadLease&) = delete;
    CReadLease(CReadLease&& other) noexcept : m_nFd(other.m_nFd) { other.m_nFd = -1; }
    CReadLease& operator=(CReadLease&& other) noexcept;
    ~CReadLease() { Release(); }

    // Takes a lease on what path names, which must be the regular file of identity id;
    // false when it is another object or the kernel refuses (a writer now, not the owner,
    // a file system without leases).
    bool Take(const char* path, const CFileId& id);
    // The last Take was refused because someone has the file open for writing or mapped
    // shared and writable: its bytes may be changing now.
    bool RefusedForAWriter() const { return m_bWriter; }
    // Taken, and not broken since: the kernel is asked.
    bool Held() const;
    // Taken and not let go (a break is not looked for).
    bool IsTaken() const { return m_nFd >= 0; }
    // Lets the file go (the lease ends with its descriptor): a writer waiting on the break
    // goes on at once.
    void Release();

private:
    int m_nFd = -1;
    bool m_bWriter = false;
};

// Test seam: while set, every Take fails, as for a file of another owner.
void SetReadLeasesRefused(bool bRefused);
