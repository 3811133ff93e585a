// The version record and the project's version numbers, from which twinfind-cli's
// --version and the package take theirs: one set of numbers, 2.0.0.1.
#include <gtest/gtest.h>

#include <string>

#include "res/version.h"
#include "twinfind_version.h"

namespace {

TEST(VersionRecordTest, HoldsTheProjectsNumbers) {
    const VersionRecord& record = TwinfindVersionRecord();
    for (const std::uint16_t* numbers : {record.fileVersion, record.productVersion}) {
        EXPECT_EQ(numbers[0], 2);
        EXPECT_EQ(numbers[1], 0);
        EXPECT_EQ(numbers[2], 0);
        EXPECT_EQ(numbers[3], 1);
    }
    EXPECT_STREQ(FindVersionString(record, "FileVersion"), "2, 0, 0, 1");
    EXPECT_STREQ(FindVersionString(record, "ProductVersion"), "2, 0, 0, 1");
    EXPECT_STREQ(TWINFIND_VERSION, "2.0.0.1");
}

}  // namespace
