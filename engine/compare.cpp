// Content comparison. In: two file entries of one size, a the reference, b the
// candidate. Out: whether both files read to the same bytes, and as many of them (mod
// 2^32) as the listing reported for a. Dropped: pairs after an abort, one file reached
// twice (same identity, hard links included), files that cannot be opened.
#include <cstdio>

#include "engine/file_entry.h"
#include "engine/search_run.h"
#include "engine/search_state.h"

namespace {

constexpr std::size_t kBlock = 65536;

// One pair of buffers for the whole process: no allocation per comparison.
unsigned char s_bufferA[kBlock];
unsigned char s_bufferB[kBlock];

}  // namespace

bool CSearchRun::CompareFiles(CFileEntry* pA, CFileEntry* pB) {
    if (g_bAbort) return false;
    // Reading a file against itself would make it its own duplicate, and deleting
    // either row would delete the only copy.
    if (pA->m_id.SameAs(pB->m_id)) return false;

    m_front.SetStatus1("Comparing " + pA->m_strName + " , " + pB->m_strName);

    std::FILE* pFileA = std::fopen(pA->GetFullPath(), "rb");
    if (!pFileA) return false;
    std::FILE* pFileB = std::fopen(pB->GetFullPath(), "rb");
    if (!pFileB) {
        std::fclose(pFileA);
        return false;
    }

    bool bEqual = true;
    std::uint32_t nTotal = 0;  // wraps like the listing's low half
    std::size_t nLenB = kBlock;
    while (nLenB == kBlock && bEqual) {
        const std::size_t nLenA = std::fread(s_bufferA, 1, kBlock, pFileA);
        nLenB = std::fread(s_bufferB, 1, kBlock, pFileB);
        std::size_t i = 0;
        while (i < nLenA && i < nLenB && s_bufferA[i] == s_bufferB[i]) ++i;
        nTotal += static_cast<std::uint32_t>(i);
        if (nLenA != nLenB || i != nLenA) bEqual = false;
        if (nLenA != kBlock) break;
    }
    // Also catches a file whose length changed since it was listed.
    if (nTotal != static_cast<std::uint32_t>(pA->m_nSizeLow)) bEqual = false;

    std::fclose(pFileA);
    std::fclose(pFileB);
    return bEqual;
}
