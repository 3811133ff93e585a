#include "platform/core/blockdigest.h"

// Inlined from the header: nothing to link, the static command line included.
#define XXH_INLINE_ALL
#include <xxhash.h>

std::uint64_t BlockDigest(const void* p, std::size_t nBytes) { return XXH3_64bits(p, nBytes); }
