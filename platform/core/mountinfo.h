// The mount table of this process (/proc/self/mountinfo), read anew at each call: the
// device, type, source and options of each mount, its escapes undone. No call here
// raises a notification or shows anything.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct CMountEntry {
    std::uint32_t nMajor = 0;
    std::uint32_t nMinor = 0;
    std::string strMountPoint;
    std::string strType;          // "ext4", "fuse.sshfs", "nfs4"
    std::string strSource;        // "/dev/sda1", "user@host:/path", "//host/share"
    std::string strSuperOptions;  // "rw,vers=4.2,addr=192.0.2.7"
};

// In the table's order: a later mount on the same point hides an earlier one. Empty when
// the table cannot be read.
std::vector<CMountEntry> ReadMountTable();
