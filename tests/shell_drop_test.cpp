// Files dropped in: DragQueryFile on short buffers, and drops read from text/uri-list
// with exact path bytes.
#include <unistd.h>

#include <QMimeData>
#include <cstring>

#include "platform/window/fileuri.h"
#include "platform/shell/shellapi.h"
#include "platform/window/qt/qt_dropmime.h"
#include "tests/shell_fixture.h"

namespace {

using shelltest::Cs;
using shelltest::Str;

// ---- DragQueryFile ----------------------------------------------------------------------

struct QueryRow {
    std::string name;
    std::string path;
    // Size handed to DragQueryFile, terminator included. The real buffer is larger.
    UINT cch;
    // Bytes copied, without the terminator: "/a/b" with cch 4 copies 3 bytes and returns 3.
    UINT expectReturn;
    std::string expectText;
};
// GoogleTest finds this by argument lookup and names the row in its messages instead of dumping
// the struct's raw bytes.
void PrintTo(const QueryRow& row, std::ostream* os) { *os << row.name; }

class DragQueryFileTest : public ::testing::TestWithParam<QueryRow> {};

TEST_P(DragQueryFileTest, CopiesAtMostCchMinusOneBytesAndTerminates) {
    const QueryRow& row = GetParam();
    // The path under test sits at index 1, behind a shorter one, so a call that ignored the index
    // would give the wrong text.
    HDROP h = HDropFromPaths({Cs("/first"), Cs(row.path)});
    // The 8 spare '#' bytes reveal an overrun, and they give the ZeroLength row a real buffer to
    // leave alone.
    std::vector<char> buf(row.cch + 8, '#');
    EXPECT_EQ(DragQueryFile(h, 1, buf.data(), row.cch), row.expectReturn);
    // With cch 0 not even a terminator may be written, so the buffer holds only '#' and must not
    // be read as a C string.
    if (row.cch > 0) {
        EXPECT_EQ(std::string(buf.data()), row.expectText);
        EXPECT_EQ(buf[row.expectText.size()], '\0');
    }
    // Nothing past the cch bytes handed over is touched.
    for (std::size_t i = row.cch; i < buf.size(); ++i) ASSERT_EQ(buf[i], '#') << "byte " << i;
    DragFinish(h);
}

// Must stay longer than MAX_PATH: the LongerThanMaxPath row expects exactly MAX_PATH - 1 bytes,
// which substr could not deliver from a shorter path.
const std::string kLong(5000, 'x');

// "/a/b" is 4 bytes, so cch 5 is the smallest size that holds it with its terminator. Size 4 drops
// the "b", and size 1 has room for the terminator alone and returns 0.
INSTANTIATE_TEST_SUITE_P(
    Buffers, DragQueryFileTest,
    ::testing::Values(QueryRow{"Roomy", "/a/b", 64, 4, "/a/b"}, QueryRow{"ExactFit", "/a/b", 5, 4, "/a/b"},
                      QueryRow{"OneShort", "/a/b", 4, 3, "/a/"}, QueryRow{"OnlyTheNul", "/a/b", 1, 0, ""},
                      QueryRow{"ZeroLength", "/a/b", 0, 0, ""},
                      QueryRow{"LongerThanMaxPath", "/" + kLong, MAX_PATH, MAX_PATH - 1,
                               ("/" + kLong).substr(0, MAX_PATH - 1)},
                      QueryRow{"OldWindowsLimit", "/" + kLong, 260, 259, ("/" + kLong).substr(0, 259)}),
    shelltest::RowName());

TEST(DragQueryFileCountTest, CountLengthAndOutOfRange) {
    HDROP h = HDropFromPaths({Cs("/one"), Cs("/two/three"), Cs("/x")});
    char buf[8];
    // Index 0xFFFFFFFF asks for the number of items. The buffer plays no part, so the answer is 3
    // with or without one.
    EXPECT_EQ(DragQueryFile(h, 0xFFFFFFFF, buf, sizeof buf), 3u);
    EXPECT_EQ(DragQueryFile(h, 0xFFFFFFFF, nullptr, 0), 3u);
    // A null buffer asks for the length without terminator: "/two/three" is 10 bytes.
    EXPECT_EQ(DragQueryFile(h, 1, nullptr, 0), 10u);
    // Valid indexes are 0 to 2, so 3 is the first one out of range.
    EXPECT_EQ(DragQueryFile(h, 3, buf, sizeof buf), 0u);
    DragFinish(h);
    // A finished or null handle answers nothing.
    EXPECT_EQ(DragQueryFile(h, 0xFFFFFFFF, buf, sizeof buf), 0u);
    EXPECT_EQ(DragQueryFile(nullptr, 0xFFFFFFFF, buf, sizeof buf), 0u);
    // Finishing a handle twice, or a null one, must do no harm. There is no result to check; the
    // calls only have to return.
    DragFinish(h);
    DragFinish(nullptr);
}

// A drop built from no paths is still a real handle that must be finished, unlike
// HDropFromMimeData, which gives null when no local file is found.
TEST(DragQueryFileCountTest, EmptyDropCountsZero) {
    HDROP h = HDropFromPaths({});
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(DragQueryFile(h, 0xFFFFFFFF, nullptr, 0), 0u);
    DragFinish(h);
}

// ---- Drops from text/uri-list -----------------------------------------------------------

struct UriListRow {
    std::string name;
    std::string uriList;
    // Empty means that no drop is made at all, not a drop with zero items.
    std::vector<std::string> expectPaths;
};
void PrintTo(const UriListRow& row, std::ostream* os) { *os << row.name; }

class UriListDropTest : public ::testing::TestWithParam<UriListRow> {};

TEST_P(UriListDropTest, LocalFilesWithExactBytes) {
    const UriListRow& row = GetParam();
    QMimeData data;
    // The explicit size carries the embedded NUL of the RawNulRefused row; a length taken from the
    // C string would end the list there.
    data.setData(QStringLiteral("text/uri-list"), QByteArray(row.uriList.data(), qsizetype(row.uriList.size())));

    // The yes/no test must agree with the conversion that follows it, refused entries included.
    EXPECT_EQ(MimeDataHasLocalFiles(&data), !row.expectPaths.empty());
    HDROP h = HDropFromMimeData(&data);
    if (row.expectPaths.empty()) {
        EXPECT_EQ(h, nullptr);
        return;
    }
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(DragQueryFile(h, 0xFFFFFFFF, nullptr, 0), row.expectPaths.size());
    for (UINT i = 0; i < row.expectPaths.size(); ++i) {
        // The first call gives the length without terminator, hence the extra byte.
        std::vector<char> buf(DragQueryFile(h, i, nullptr, 0) + 1);
        DragQueryFile(h, i, buf.data(), UINT(buf.size()));
        EXPECT_EQ(std::string(buf.data()), row.expectPaths[i]) << "item " << i;
    }
    DragFinish(h);
}

std::string Host() {
    // gethostname need not terminate a name it cuts short. The zeroed array and the size less one
    // keep the last byte NUL.
    char name[256] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

// A refused or foreign line is skipped alone: RawNulRefused still yields "/c" from its second
// line. An escaped slash is refused because decoding "a%2Fb" would turn one name into two path
// components. "%E9" becomes the single byte 0xE9, which is not valid UTF-8 and must survive
// unchanged. The raw NUL is appended as a char because a literal converted to std::string would
// end at it.
INSTANTIATE_TEST_SUITE_P(
    Lists, UriListDropTest,
    ::testing::Values(
        UriListRow{"ThreeFoldersInOrder", "file:///c/z\r\nfile:///a\r\nfile:///b/y\r\n", {"/c/z", "/a", "/b/y"}},
        UriListRow{"SpacePercentNonUtf8", "file:///d/a%20b/100%25/caf%E9\r\n", {"/d/a b/100%/caf\xe9"}},
        UriListRow{"NewlineInName", "file:///d/two%0Alines\r\n", {"/d/two\nlines"}},
        UriListRow{"BareLineFeeds", "file:///a\nfile:///b\n", {"/a", "/b"}},
        UriListRow{"NoFinalLineEnd", "file:///a", {"/a"}},
        UriListRow{"CommentsAndBlankLines", "# from a file manager\r\n\r\nfile:///a\r\n  \r\n", {"/a"}},
        UriListRow{"Localhost", "file://localhost/etc\r\n", {"/etc"}},
        UriListRow{"ThisMachine", "file://" + Host() + "/etc\r\n", {"/etc"}},
        UriListRow{"WebAndOtherHostsSkipped",
                   "http://example.com/a\r\nfile://elsewhere.invalid/b\r\nsftp://h/c\r\nfile:///d\r\n",
                   {"/d"}},
        UriListRow{"EscapedSlashRefused", "file:///a%2Fb\r\n", {}},
        UriListRow{"EscapedNulRefused", "file:///a%00b\r\n", {}},
        UriListRow{"RawNulRefused", std::string("file:///a") + '\0' + "/b\r\nfile:///c\r\n", {"/c"}},
        UriListRow{"OnlyWeb", "https://example.com/\r\n", {}}, UriListRow{"Empty", "", {}}),
    shelltest::RowName());

// setText stores text/plain, so text that merely looks like a file URI does not count as a file.
TEST(UriListDropTest2, DataWithoutUriListIsNoDrop) {
    QMimeData data;
    data.setText(QStringLiteral("file:///etc"));
    EXPECT_FALSE(MimeDataHasLocalFiles(&data));
    EXPECT_EQ(HDropFromMimeData(&data), nullptr);
    EXPECT_FALSE(MimeDataHasLocalFiles(nullptr));
    EXPECT_EQ(HDropFromMimeData(nullptr), nullptr);
}

// ---- file: URIs -------------------------------------------------------------------------

struct UriRow {
    std::string name;
    std::string path;
    std::string uri;
};
void PrintTo(const UriRow& row, std::ostream* os) { *os << row.name; }

class FileUriTest : public ::testing::TestWithParam<UriRow> {};

// One row serves both directions, so its uri must be the exact spelling that FileUriFromPath
// writes. A lower-case "%e9" would fail the first check even if it decoded to the same path.
TEST_P(FileUriTest, PathToUriAndBack) {
    const UriRow& row = GetParam();
    EXPECT_EQ(Str(FileUriFromPath(Cs(row.path))), row.uri);
    CString back;
    ASSERT_TRUE(PathFromFileUri(Cs(row.uri), back));
    EXPECT_EQ(Str(back), row.path);
}

// '%' itself must be escaped or "/100%" would not survive decoding, and a bare '#' or '?' would
// begin a fragment or a query.
INSTANTIATE_TEST_SUITE_P(
    Paths, FileUriTest,
    ::testing::Values(UriRow{"Plain", "/home/u/x.txt", "file:///home/u/x.txt"},
                      UriRow{"Space", "/a b", "file:///a%20b"}, UriRow{"Percent", "/100%", "file:///100%25"},
                      UriRow{"NonUtf8", "/caf\xe9", "file:///caf%E9"},
                      UriRow{"Utf8", "/caf\xc3\xa9", "file:///caf%C3%A9"}, UriRow{"Newline", "/a\nb", "file:///a%0Ab"},
                      UriRow{"HashAndQuestion", "/a#b?c", "file:///a%23b%3Fc"}, UriRow{"Root", "/", "file:///"}),
    shelltest::RowName());

TEST(FileUriTest2, RelativePathIsTakenFromTheCurrentFolder) {
    char cwd[MAX_PATH];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    CString back;
    // The URI has to hold an absolute path, so "rel name" comes back with the current folder in
    // front.
    ASSERT_TRUE(PathFromFileUri(FileUriFromPath(Cs("rel name")), back));
    EXPECT_EQ(Str(back), std::string(cwd) + "/rel name");
    // An empty path stays empty and is not taken to mean the current folder.
    EXPECT_TRUE(FileUriFromPath(CString()).IsEmpty());
}

// The last entry gets its CR LF as well, while an empty list gives an empty string without a lone
// line end.
TEST(FileUriTest2, UriListEndsEveryLineWithCrLf) {
    EXPECT_EQ(Str(UriListFromPaths({Cs("/a b"), Cs("/c")})), "file:///a%20b\r\nfile:///c\r\n");
    EXPECT_EQ(Str(UriListFromPaths({})), "");
}

}  // namespace
