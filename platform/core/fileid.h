// The identity of a file or folder on this machine: the device it lives on and its
// inode, with the size examined with them (a file's times are its stamp, fileread.h). Two paths with one identity name
// the same object (a hard link, a symbolic link, a bind mount, "dir" and "dir/"),
// whatever their texts say. A view of a folder through another file system (FUSE,
// overlayfs, a network mount) numbers its files as it likes, so nothing here calls a
// file and its view one: only the system's own device and inode do.
#pragma once
#include <cstddef>
#include <cstdint>

struct CFileId {
    std::uint64_t nInode = 0;
    std::uint64_t nSize = 0;    // as examined with the identity
    std::uint32_t nDevice = 0;  // Linux device numbers fit: 12-bit major, 20-bit minor
    bool bRemote = false;       // on a FUSE or network file system (findfile.h)
    bool bKnown = false;        // false when the object could not be examined

    // One object: the same device and inode, and nothing else. Views (FUSE, overlayfs,
    // network mounts) number and time their files as they like (two sshfs mounts number
    // theirs alike), so no rule across devices can tell a view of a file from a copy of
    // it. Unknown identities never match, not even each other.
    bool SameAs(const CFileId& other) const noexcept {
        return bKnown && other.bKnown && nDevice == other.nDevice && nInode == other.nInode;
    }
};

// The 64-bit golden-ratio multiplier of Fibonacci hashing (2^64 divided by the golden
// ratio, made odd): a product with it spreads nearby keys, such as inode numbers, over the
// whole word. The engine's digests mix with it too.
constexpr std::uint64_t kFibonacciHashMultiplier = 0x9E3779B97F4A7C15ull;

// Hash sets of known identities.
struct CFileIdHash {
    std::size_t operator()(const CFileId& id) const noexcept {
        return static_cast<std::size_t>(id.nInode * kFibonacciHashMultiplier);
    }
};
struct CFileIdEqual {
    bool operator()(const CFileId& a, const CFileId& b) const noexcept { return a.SameAs(b); }
};
