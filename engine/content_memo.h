// What a run has read of one file, hung on its entry (file_entry.h) and released with
// it: a digest of every block read so far, from the first on, with the stamp the file
// had when it was opened and the handler generation at which the memo last held
// (touchedfiles.h). Digests only ever prove that two blocks differ; equal digests prove
// nothing, so the files are then read again. Raises no notifications.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/fileread.h"

struct CContentMemo {
    CFileStamp stamp;
    std::uint32_t nBlocks = 0;     // digests known, of blocks 0 .. nBlocks - 1
    std::uint32_t nCheckedAt = 0;  // the handler generation at which it last held
    std::uint32_t nForgotten = 0;  // times the digests were dropped: a filing by them is void
    std::uint64_t nFirstDigest = 0;
    std::vector<std::uint64_t> laterDigests;  // blocks 1 .. nBlocks - 1

    std::uint64_t Digest(std::uint32_t nBlock) const { return nBlock == 0 ? nFirstDigest : laterDigests[nBlock - 1]; }
    // Whether the memo knows the blocks before nBlock and not nBlock itself: digests are
    // only ever appended, from the first block on.
    bool LacksBlock(std::uint32_t nBlock) const { return nBlocks == nBlock; }
    void Append(std::uint32_t nBlock, std::uint64_t nDigest) {
        if (!LacksBlock(nBlock)) return;
        if (nBlock == 0) {
            nFirstDigest = nDigest;
        } else {
            laterDigests.push_back(nDigest);
        }
        ++nBlocks;
    }
    void Forget() {
        nBlocks = 0;
        laterDigests.clear();
        ++nForgotten;
    }
};
