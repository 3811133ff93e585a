// The identity of a file or folder on this machine: the device it lives on and its
// inode, with the size and times examined with them. Two paths with one identity name
// the same object (a hard link, a symbolic link, a bind mount, "dir" and "dir/"), or
// the same file seen through a mirror view, whatever their texts say.
#pragma once
#include <cstddef>
#include <cstdint>

struct CFileId {
    std::uint64_t nInode = 0;
    std::uint64_t nSize = 0;       // as examined with the identity
    std::int64_t nModifiedNs = 0;  // modification time, nanoseconds since 1970
    std::int64_t nChangedNs = 0;   // status change time, likewise
    std::uint32_t nDevice = 0;     // Linux device numbers fit: 12-bit major, 20-bit minor
    bool bRemote = false;          // on a FUSE or network file system (findfile.h)
    bool bKnown = false;           // false when the object could not be examined

    // One object: the same device and inode. Or one file under two devices: a FUSE view
    // of a folder (bindfs) or a network mount of a local one shows each file under a
    // device of its own but with the file's inode, size and times. So the same inode
    // on another device, at least one side remote, the same size and the same
    // modification and change times to the nanosecond, is one file: nobody can set a
    // change time. Unknown identities never match, not even each other. Not transitive
    // (one view may match two files that do not match each other): keep it out of hash
    // set equality.
    bool SameAs(const CFileId& other) const noexcept {
        if (!bKnown || !other.bKnown || nInode != other.nInode) return false;
        if (nDevice == other.nDevice) return true;
        return (bRemote || other.bRemote) && nSize == other.nSize && nModifiedNs == other.nModifiedNs &&
               nChangedNs == other.nChangedNs;
    }
    // The same device and inode: one object, no view of it.
    bool SameObjectAs(const CFileId& other) const noexcept {
        return bKnown && other.bKnown && nDevice == other.nDevice && nInode == other.nInode;
    }
};

// Hash sets of known identities. The hash is of the inode alone, so that identities
// SameAs each other share a bucket; the equality is SameObjectAs, an equivalence.
struct CFileIdHash {
    std::size_t operator()(const CFileId& id) const noexcept {
        return static_cast<std::size_t>(id.nInode * 0x9E3779B97F4A7C15ull);
    }
};
struct CFileIdEqual {
    bool operator()(const CFileId& a, const CFileId& b) const noexcept { return a.SameObjectAs(b); }
};
