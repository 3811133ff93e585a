// Whose word a file system's answers are. A file system of this machine's kernel (ext4,
// xfs, btrfs, tmpfs) answers about its own files, and so does a network share served by
// another machine. A FUSE file system, an overlay, or a share this machine serves to
// itself may show a file that lies elsewhere on this machine: two of its files, or one of
// them and a file elsewhere, can be one file under two names, with other devices and
// inode numbers. What such storage says is a reason to keep a file, never to remove one.
// A FUSE file system that is a network client (its mount source names a host, as
// sshfs's does) is a network share. No call here raises a notification or shows anything.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/core/fileid.h"

enum class Storage {
    Kernel,        // a file system of this machine's kernel
    OtherMachine,  // a network share served by another machine
    Fuse,          // a FUSE file system that is no network client
    Overlay,       // an overlay (or union) of other folders
    ThisMachine,   // a network share whose server is this machine
    Unknown,       // the mount, or its server, could not be told
};

// Whether what this storage says about its files is the files' own.
inline bool IsTrustedStorage(Storage storage) { return storage == Storage::Kernel || storage == Storage::OtherMachine; }

// "a FUSE file system", "an overlay", ...: how the reports name untrusted storage.
const char* StorageText(Storage storage);

// The storage of the device of identity id (path names a file on it), learnt once per
// device for the life of the object: from the mount table, and for a network share from
// whether its server is this machine (its name, a loopback address, one of this
// machine's addresses; a name that cannot be resolved is Unknown).
class CStorageTrust {
public:
    Storage Of(const char* path, const CFileId& id);
    // Two files that may be one file seen through a view: on different devices, and at
    // least one of them on storage that is not trusted. Unknown identities may be anything.
    bool CouldBeOneFile(const char* pathA, const CFileId& a, const char* pathB, const CFileId& b);

private:
    std::unordered_map<std::uint32_t, Storage> m_byDevice;
};

// Judged from a mount's type, source and options alone (the host named, if any, is then
// looked up by IsThisMachine): for tests.
Storage StorageOfMount(const std::string& type, const std::string& source, const std::string& superOptions);
// Whether host (a name or a numeric address, IPv6 in brackets or not) is this machine;
// *pbKnown false when a name could not be resolved.
bool IsThisMachine(const std::string& host, bool* pbKnown);
