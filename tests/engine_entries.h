// Test helper: file entries made by hand, for the size index without a scan.
#pragma once
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdint>
#include <string>

#include "engine/file_entry.h"

// A file entry named name in folder "dir", of nBytes bytes as a listing reports them.
inline CFileEntry* NewFile(const std::string& name, std::uint64_t nBytes) {
    auto* p = new CFileEntry;
    p->m_strName = name.c_str();
    p->m_strDirectory = "dir";
    p->m_id.nSize = nBytes;  // the identity itself stays unknown
    return p;
}

// Whether the heap holds blocks nothing points at any more, such as entries a release or
// the grouping let go of without deleting them; LeakSanitizer names them on stderr. Only
// a build with sanitizers (scripts/test.sh) can tell: elsewhere this is always false.
inline bool HeapHasLeaks() {
#if defined(__SANITIZE_ADDRESS__)
    return __lsan_do_recoverable_leak_check() != 0;
#else
    return false;
#endif
}
