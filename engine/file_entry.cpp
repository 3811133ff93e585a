// Release of entries. In: an entry and whatever its next, smaller and larger links
// reach. Out: nothing. Dropped: every entry reached, each with its content memo.
//
// The order of deletion is free, so the entries still to go are threaded through their
// own next links instead of a call stack: no recursion, no allocation.
//
// Storage. An entry comes from a slab of 4,096 slots (about 350 KiB, so the heap maps it
// apart and gives it back whole) through a free list; the slabs go when the last entry
// does, so memory is returned after a run is released. Under AddressSanitizer entries
// come from the heap, one by one, so that a use after release is still caught. A name
// is copied into a 1 MiB block aligned to its size, after the names before it, with a
// NUL and nothing else; the block's count of names in use sits at its start, found from
// any name by masking its address, and the block goes with its last name.
#include "engine/file_entry.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "engine/content_memo.h"

// 72 bytes an entry on a 64-bit system: a million files cost 72 MB here, their names
// about 10 MB more.
static_assert(sizeof(void*) != 8 || sizeof(CFileEntry) <= 72, "a file entry outgrows its slot");

namespace {

// ---- Names ----

// Large enough that the heap maps each block apart: the alignment then costs address
// space, never memory touched.
constexpr std::size_t kNameBlock = 1024 * 1024;

struct CNameBlock {
    std::size_t nNames;  // names in use, plus one while names are still added to it
};

CNameBlock* g_pNameBlock = nullptr;  // the block names are added to
std::size_t g_nNameBlockUsed = 0;

CNameBlock* BlockOf(const char* psz) {
    return reinterpret_cast<CNameBlock*>(reinterpret_cast<std::uintptr_t>(psz) & ~std::uintptr_t(kNameBlock - 1));
}

void DropName(CNameBlock* pBlock) {
    if (--pBlock->nNames == 0) std::free(pBlock);
}

char* NewName(std::size_t nBytes) {
    if (!g_pNameBlock || g_nNameBlockUsed + nBytes > kNameBlock) {
        if (g_pNameBlock) DropName(g_pNameBlock);
        void* p = std::aligned_alloc(kNameBlock, kNameBlock);
        if (!p) throw std::bad_alloc();
        g_pNameBlock = static_cast<CNameBlock*>(p);
        g_pNameBlock->nNames = 1;
        g_nNameBlockUsed = sizeof(CNameBlock);
    }
    char* psz = reinterpret_cast<char*>(g_pNameBlock) + g_nNameBlockUsed;
    g_nNameBlockUsed += nBytes;
    ++g_pNameBlock->nNames;
    return psz;
}

// ---- Entry slots ----

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSlabs = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSlabs = false;
#else
constexpr bool kSlabs = true;
#endif
#else
constexpr bool kSlabs = true;
#endif

constexpr std::size_t kSlotsPerSlab = 4096;

struct CFreeSlot {
    CFreeSlot* pNext;
};

CFreeSlot* g_pFreeSlots = nullptr;
std::size_t g_nLiveEntries = 0;
std::vector<void*> g_slabs;

void* NewSlot() {
    if (!g_pFreeSlots) {
        void* pSlab = std::malloc(kSlotsPerSlab * sizeof(CFileEntry));
        if (!pSlab) throw std::bad_alloc();
        g_slabs.push_back(pSlab);
        // Threaded so that the slots are handed out in address order.
        auto* pBytes = static_cast<unsigned char*>(pSlab);
        for (std::size_t i = kSlotsPerSlab; i-- > 0;) {
            auto* pSlot = reinterpret_cast<CFreeSlot*>(pBytes + i * sizeof(CFileEntry));
            pSlot->pNext = g_pFreeSlots;
            g_pFreeSlots = pSlot;
        }
    }
    CFreeSlot* pSlot = g_pFreeSlots;
    g_pFreeSlots = pSlot->pNext;
    ++g_nLiveEntries;
    return pSlot;
}

void FreeSlot(void* p) {
    auto* pSlot = static_cast<CFreeSlot*>(p);
    pSlot->pNext = g_pFreeSlots;
    g_pFreeSlots = pSlot;
    if (--g_nLiveEntries) return;
    for (void* pSlab : g_slabs) std::free(pSlab);
    g_slabs.clear();
    g_slabs.shrink_to_fit();
    g_pFreeSlots = nullptr;
}

// Puts the chain that starts at pFirst in front of the pending list.
void PushChain(CFileEntry*& rPending, CFileEntry* pFirst) {
    if (!pFirst) return;
    CFileEntry* pTail = pFirst;
    while (pTail->m_pNext) pTail = pTail->m_pNext;
    pTail->m_pNext = rPending;
    rPending = pFirst;
}

}  // namespace

CFileEntry::~CFileEntry() {
    CFileEntry* pPending = nullptr;
    PushChain(pPending, m_pNext);
    PushChain(pPending, m_pSmaller);
    PushChain(pPending, m_pLarger);
    m_pNext = m_pSmaller = m_pLarger = nullptr;
    while (pPending) {
        CFileEntry* pEntry = pPending;
        pPending = pEntry->m_pNext;
        pEntry->m_pNext = nullptr;
        PushChain(pPending, pEntry->m_pSmaller);
        PushChain(pPending, pEntry->m_pLarger);
        pEntry->m_pSmaller = pEntry->m_pLarger = nullptr;
        delete pEntry;  // has no links left, so this does not recurse
    }
    delete m_pMemo;
}

CString CFileEntry::GetFullPath() const { return JoinPath(m_strDirectory, m_strName.GetString()); }

void* CFileEntry::operator new(std::size_t nBytes) {
    if (!kSlabs || nBytes != sizeof(CFileEntry)) return ::operator new(nBytes);
    return NewSlot();
}

void CFileEntry::operator delete(void* p) noexcept {
    if (!p) return;
    if (!kSlabs) {
        ::operator delete(p);
        return;
    }
    FreeSlot(p);
}

CEntryName::CEntryName(const CEntryName& other) noexcept : m_psz(other.m_psz) {
    if (m_psz) ++BlockOf(m_psz)->nNames;
}

CEntryName& CEntryName::operator=(const CEntryName& other) noexcept {
    const char* psz = other.m_psz;  // other may be this very name
    if (psz) ++BlockOf(psz)->nNames;
    Release();
    m_psz = psz;
    return *this;
}

CEntryName& CEntryName::operator=(const char* psz) { return Assign(psz, psz ? static_cast<int>(std::strlen(psz)) : 0); }

CEntryName& CEntryName::Assign(const char* p, int nLength) {
    const std::size_t n = nLength > 0 ? static_cast<std::size_t>(nLength) : 0;
    char* pszNew = nullptr;
    if (n) {
        pszNew = NewName(n + 1);  // before the release: p may be this very name
        std::memcpy(pszNew, p, n);
        pszNew[n] = '\0';
    }
    Release();
    m_psz = pszNew;
    return *this;
}

void CEntryName::Release() noexcept {
    if (m_psz) DropName(BlockOf(m_psz));
    m_psz = nullptr;
}

int CEntryName::GetLength() const noexcept { return m_psz ? static_cast<int>(std::strlen(m_psz)) : 0; }

void ReleaseEntries(CFileEntry*& rRoot) {
    delete rRoot;
    rRoot = nullptr;
}
