// The identity of a file or folder on this machine: the device it lives on and its
// inode. Two paths with one identity name the same object (a hard link, a symbolic
// link, a bind mount, "dir" and "dir/"), whatever their texts say.
#pragma once
#include <cstddef>
#include <cstdint>

struct CFileId {
    std::uint64_t nDevice = 0;
    std::uint64_t nInode = 0;
    bool bKnown = false;  // false when the object could not be examined

    // Unknown identities never match, not even each other.
    bool SameAs(const CFileId& other) const noexcept {
        return bKnown && other.bKnown && nDevice == other.nDevice && nInode == other.nInode;
    }
};

// For hash sets of known identities (an unknown one is not even equal to itself).
struct CFileIdHash {
    std::size_t operator()(const CFileId& id) const noexcept {
        return static_cast<std::size_t>(id.nInode * 0x9E3779B97F4A7C15ull ^ id.nDevice);
    }
};
struct CFileIdEqual {
    bool operator()(const CFileId& a, const CFileId& b) const noexcept { return a.SameAs(b); }
};
