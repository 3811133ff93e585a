// Global memory over the C heap. Handles are checked against the set of live blocks, so
// a stale or foreign handle is refused instead of being read.
#include "platform/shell/globalmem.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

namespace {

struct Block {
    std::size_t size;
    unsigned locks;
    unsigned char* data;
};

struct Registry {
    std::mutex lock;
    std::unordered_set<Block*> live;
    GlobalAllocFailHook failHook;
};

Registry& Blocks() {
    static Registry r;
    return r;
}

// Caller holds the registry lock.
Block* Find(Registry& r, HGLOBAL h) {
    auto* p = static_cast<Block*>(h);
    return p && r.live.count(p) ? p : nullptr;
}

}  // namespace

void SetGlobalAllocFailHook(GlobalAllocFailHook hook) {
    Registry& r = Blocks();
    std::lock_guard<std::mutex> g(r.lock);
    r.failHook = std::move(hook);
}

HGLOBAL GlobalAlloc(UINT uFlags, std::size_t dwBytes) {
    Registry& r = Blocks();
    GlobalAllocFailHook hook;
    {
        std::lock_guard<std::mutex> g(r.lock);
        hook = r.failHook;
    }
    if (hook && hook(uFlags, dwBytes)) return nullptr;

    // One byte more than asked, so an empty block still has an address to lock.
    auto* data =
        static_cast<unsigned char*>((uFlags & GMEM_ZEROINIT) ? std::calloc(dwBytes + 1, 1) : std::malloc(dwBytes + 1));
    if (!data) return nullptr;
    auto* b = new (std::nothrow) Block{dwBytes, 0, data};
    if (!b) {
        std::free(data);
        return nullptr;
    }
    std::lock_guard<std::mutex> g(r.lock);
    r.live.insert(b);
    return b;
}

void* GlobalLock(HGLOBAL hMem) {
    Registry& r = Blocks();
    std::lock_guard<std::mutex> g(r.lock);
    Block* b = Find(r, hMem);
    if (!b) return nullptr;
    ++b->locks;
    return b->data;
}

BOOL GlobalUnlock(HGLOBAL hMem) {
    Registry& r = Blocks();
    std::lock_guard<std::mutex> g(r.lock);
    Block* b = Find(r, hMem);
    if (!b || b->locks == 0) return FALSE;
    --b->locks;
    return b->locks > 0 ? TRUE : FALSE;
}

std::size_t GlobalSize(HGLOBAL hMem) {
    Registry& r = Blocks();
    std::lock_guard<std::mutex> g(r.lock);
    Block* b = Find(r, hMem);
    return b ? b->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL hMem) {
    Registry& r = Blocks();
    Block* b = nullptr;
    {
        std::lock_guard<std::mutex> g(r.lock);
        b = Find(r, hMem);
        if (!b) return hMem;
        r.live.erase(b);
    }
    std::free(b->data);
    delete b;
    return nullptr;
}
