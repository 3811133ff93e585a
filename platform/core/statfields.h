// What one stat tells of a file, in the fields the project keeps: its identity (fileid.h)
// and the times of its stamp (fileread.h). Internal to platform/core: the listing, the
// reads and the proof of a move each examine a file once and take these fields from that
// examination.
// Raises no notifications.
#pragma once
#include <sys/stat.h>

#include <cstdint>

#include "platform/core/fileid.h"

// Device, inode and size; whether the file is remote, and that it is known, are the
// caller's to say.
inline void SetStatIdentity(const struct stat& st, CFileId* pId) {
    pId->nDevice = static_cast<std::uint32_t>(st.st_dev);
    pId->nInode = static_cast<std::uint64_t>(st.st_ino);
    pId->nSize = static_cast<std::uint64_t>(st.st_size);
}

// A time of stat (timespec) or statx (statx_timestamp) in nanoseconds since the epoch.
template <typename Time>
std::int64_t StatTimeNs(const Time& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}
