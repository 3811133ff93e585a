// Permission cases: a file the user cannot read, a folder it cannot write or enter, a data
// folder it cannot write. No permission holds root back, so such a case means something
// only when an ordinary user runs it. The convention for every such test:
//   - its name ends in "AsUser" (for a row of a table, the row's name), and
//   - its body starts with SKIP_IF_ROOT() (for one row of a table: inside that row's branch).
// tests/CMakeLists.txt gives the tests so named the ctest label "unprivileged", and
// scripts/test.sh, run as root (as CI runs it), runs them as the user nobody, so they run
// there. Run as root any other way they skip; a test that skips for root without the
// marker in its name fails instead, since it would never run in CI.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <string_view>

inline bool NamedAsUser() {
    const ::testing::TestInfo* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
    return pInfo && std::string_view(pInfo->name()).ends_with("AsUser");
}

#define SKIP_IF_ROOT()                                                                                \
    do {                                                                                              \
        if (geteuid() != 0) break;                                                                    \
        if (!NamedAsUser()) {                                                                         \
            FAIL() << "a test that skips for root must end its name in \"AsUser\" (tests/as_user.h)"; \
        }                                                                                             \
        GTEST_SKIP() << "root passes every permission check; scripts/test.sh runs this as nobody";    \
    } while (0)
