// Test helper: file entries made by hand, for the size index without a scan.
#pragma once
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// Expects the heap to hold no block that nothing points at any more, such as entries a
// release or the grouping let go of without deleting them; LeakSanitizer names them on
// stderr. Only LeakSanitizer can tell (scripts/test.sh builds with it): without it, or
// with its leak check turned off, the test is reported skipped, with the reason. Call it
// as the test's last statement, so that everything before it has run either way.
inline void ExpectNoHeapLeaks() {
#if defined(__SANITIZE_ADDRESS__)
    for (const char* pszVariable : {"ASAN_OPTIONS", "LSAN_OPTIONS"}) {
        const char* pszOptions = std::getenv(pszVariable);
        if (pszOptions && std::strstr(pszOptions, "detect_leaks=0"))
            GTEST_SKIP() << "leaks not checked: " << pszVariable << " turns LeakSanitizer off";
    }
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "blocks leaked; LeakSanitizer lists them above";
#else
    GTEST_SKIP() << "leaks not checked: built without LeakSanitizer (scripts/test.sh builds with it)";
#endif
}
