// The blocks a comparison reads a file in, and their digest. The first block is small:
// most files of one size already differ in their first bytes, and reading a whole large
// block of each to learn that costs a copy out of the page cache many times the size of
// what decides. Later blocks are large, so that two long files that agree are compared
// with few calls. Raises no notifications.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/core/blockdigest.h"

constexpr std::size_t kFirstBlock = 4096;
constexpr std::size_t kBlock = 65536;

// Where block nBlock begins, and how long it is (the file's last may be shorter).
constexpr std::uint64_t BlockOffset(std::uint32_t nBlock) {
    return nBlock == 0 ? 0 : kFirstBlock + std::uint64_t{nBlock - 1} * kBlock;
}
constexpr std::size_t BlockLength(std::uint32_t nBlock) { return nBlock == 0 ? kFirstBlock : kBlock; }

// A digest of one block (platform/core/blockdigest.h).
inline std::uint64_t DigestBlock(const unsigned char* p, std::size_t n) { return BlockDigest(p, n); }
