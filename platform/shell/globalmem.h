// Global memory blocks: the handles that carry data between the program and the shell
// (the drop-files block of a drag-out). A handle stays valid until GlobalFree; locking
// never moves the block, and the lock count is kept only to answer GlobalUnlock.
// Raises no notifications.
#pragma once
#include <cstddef>
#include <functional>

#include "platform/core/wintypes.h"

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_DDESHARE = 0x2000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// The clipboard / drag format of a drop-files block.
constexpr UINT CF_HDROP = 15;

// Header of a drop-files block; the paths follow at offset pFiles, each NUL-terminated,
// with one more NUL after the last. fWide = 0: single-byte paths (the only kind here).
struct DROPFILES {
    DWORD pFiles;
    POINT pt;
    BOOL fNC;
    BOOL fWide;
};
static_assert(sizeof(DROPFILES) == 20, "DROPFILES is a 20-byte header");

// Null when the block cannot be allocated. Without GMEM_ZEROINIT the contents are unspecified.
HGLOBAL GlobalAlloc(UINT uFlags, std::size_t dwBytes);
// The block's bytes; null for a null or unknown handle.
void* GlobalLock(HGLOBAL hMem);
// TRUE while the block is still locked after this call, FALSE once it is unlocked.
BOOL GlobalUnlock(HGLOBAL hMem);
// The size asked for at allocation; 0 for a null or unknown handle.
std::size_t GlobalSize(HGLOBAL hMem);
// Null on success; the handle itself when it names no block.
HGLOBAL GlobalFree(HGLOBAL hMem);

// Test seam: while set, every GlobalAlloc asks the hook first and fails when it says so.
using GlobalAllocFailHook = std::function<bool(UINT uFlags, std::size_t dwBytes)>;
void SetGlobalAllocFailHook(GlobalAllocFailHook hook);
