// CString: a byte string with shared buffers; _mbscmp: byte order.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/core/cstring.h"
#include "tests/engine_tree.h"

namespace {

// Checks CString through two tables of rows and one test of buffer sharing. Rows of the first
// table build a string inside the test body, and Bytes copies out GetLength() bytes, so a NUL
// within the string does not cut the comparison short. Rows of the second feed both _mbscmp and
// CString's own operators, which must agree on order and equality.
std::string Bytes(const CString& s) { return std::string(s.GetString(), static_cast<size_t>(s.GetLength())); }

struct JoinRow {
    std::string name;
    std::function<CString()> make;
    // Holds its own length: the row for "a\0b" passes 3 explicitly, since a plain literal would
    // end at the first NUL and expect just "a".
    std::string expected;
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const JoinRow& row, std::ostream* os) { *os << row.name; }

class CStringJoinTest : public ::testing::TestWithParam<JoinRow> {};

TEST_P(CStringJoinTest, MakesTheBytes) {
    CString s = GetParam().make();
    EXPECT_EQ(Bytes(s), GetParam().expected);
    EXPECT_EQ(s.GetLength(), static_cast<int>(GetParam().expected.size()));
    // The terminator lies just past the counted bytes: for "a\0b" this reads index 3, not the NUL
    // at index 1.
    EXPECT_EQ(s.GetString()[s.GetLength()], '\0');
}

INSTANTIATE_TEST_SUITE_P(
    CString, CStringJoinTest,
    ::testing::Values(JoinRow{"Empty", [] { return CString(); }, ""},
                      JoinRow{"NullPointer", [] { return CString(static_cast<const char*>(nullptr)); }, ""},
                      JoinRow{"StringPlusString", [] { return CString("dir") + CString("name"); }, "dirname"},
                      JoinRow{"StringPlusSeparatorPlusName", [] { return CString("dir") + PATH_SEPARATOR + "name"; },
                              "dir/name"},
                      JoinRow{"TextPlusString", [] { return "Scanning " + CString("/a b"); }, "Scanning /a b"},
                      JoinRow{"AppendToItself",
                              [] {
                                  CString s("ab");
                                  // Source and destination are the same buffer while the length
                                  // grows from 2 to 4, so the old bytes must outlive any
                                  // reallocation.
                                  s += s;
                                  return s;
                              },
                              "abab"},
                      JoinRow{"NonUtf8BytesKept", [] { return CString("\xff\xfe") + "\x80"; }, "\xff\xfe\x80"},
                      JoinRow{"EmbeddedNulByLength", [] { return CString("a\0b", 3); }, std::string("a\0b", 3)},
                      JoinRow{"Format",
                              [] {
                                  CString s;
                                  s.Format("%i files found, %i same size sets found", 12, -3);
                                  return s;
                              },
                              "12 files found, -3 same size sets found"},
                      JoinRow{"AssignFromOwnBuffer",
                              [] {
                                  CString s("hello");
                                  // The source points two bytes into the buffer being replaced;
                                  // releasing that buffer before copying "llo" would read freed
                                  // memory.
                                  s = s.GetString() + 2;
                                  return s;
                              },
                              "llo"}),
    RowName<JoinRow>);

TEST(CString, CopiesShareUntilOneIsWritten) {
    CString a("some/folder");
    CString b = a;
    CString c;
    c = b;
    EXPECT_TRUE(a.SharesBufferWith(b));
    EXPECT_TRUE(a.SharesBufferWith(c));
    // Writing detaches c alone; a and b keep the old text.
    c += "/x";
    EXPECT_FALSE(a.SharesBufferWith(c));
    EXPECT_STREQ(a, "some/folder");
    EXPECT_STREQ(b, "some/folder");
    EXPECT_STREQ(c, "some/folder/x");
    CString d = std::move(b);
    EXPECT_TRUE(d.SharesBufferWith(a));
    // A moved-from CString must be empty, a stronger promise than the standard library gives for
    // std::string.
    EXPECT_TRUE(b.IsEmpty());
}

struct CompareRow {
    std::string name;
    const char* a;
    const char* b;
    // Compared exactly, so results must be -1, 0 or 1, not just any negative or positive number.
    int sign;
};
void PrintTo(const CompareRow& row, std::ostream* os) { *os << row.name; }

class MbscmpTest : public ::testing::TestWithParam<CompareRow> {};

TEST_P(MbscmpTest, ComparesBytes) {
    const CompareRow& row = GetParam();
    EXPECT_EQ(_mbscmp(row.a, row.b), row.sign);
    EXPECT_EQ(_mbscmp(row.b, row.a), -row.sign);
    EXPECT_EQ(CString(row.a).Compare(CString(row.b)), row.sign);
    EXPECT_EQ(CString(row.a) == CString(row.b), row.sign == 0);
}

// HighBytesAfterAscii needs unsigned bytes: 'z' is 0x7A, below 0xC3, but as a signed char 0xC3 is
// -61 and would sort first.
INSTANTIATE_TEST_SUITE_P(CString, MbscmpTest,
                         ::testing::Values(CompareRow{"Equal", "dir/sub", "dir/sub", 0},
                                           CompareRow{"CaseMatters", "Dir", "dir", -1},
                                           CompareRow{"TrailingSeparatorDiffers", "dir", "dir/", -1},
                                           CompareRow{"HighBytesAfterAscii", "z", "\xc3\xa9", -1},
                                           CompareRow{"BothEmpty", "", "", 0},
                                           CompareRow{"PrefixFirst", "ab", "abc", -1}),
                         RowName<CompareRow>);

}  // namespace
