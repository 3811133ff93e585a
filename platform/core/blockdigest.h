// A 64-bit digest of a block of bytes (XXH3), fast enough to take of every block read.
// Equal digests prove nothing: whoever asks compares the bytes before calling two
// blocks equal; different digests prove the blocks differ. Raises no notifications.
#pragma once
#include <cstddef>
#include <cstdint>

std::uint64_t BlockDigest(const void* p, std::size_t nBytes);
