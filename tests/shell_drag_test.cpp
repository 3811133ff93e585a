// Files dragged out: drop-files blocks turned into text/uri-list, invalid blocks refused,
// the effect the drop target chose returned, the block freed with the data source.
#include <cstring>
#include <functional>

#include "platform/window/fileuri.h"
#include "platform/shell/oledrag.h"
#include "platform/window/winapp.h"
#include "tests/shell_fixture.h"

namespace {

using shelltest::Cs;
using shelltest::Str;

// The string's size sets the block's size, so NULs inside the bytes are kept and none is added at
// the end. The memory is movable, so its address holds only between GlobalLock and GlobalUnlock.
// The caller owns the handle until a data source takes it.
HGLOBAL BlockOf(const std::string& bytes) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, bytes.size());
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

// The raw bytes of a DROPFILES, 20 in all. pFiles is the offset from the block's start at which
// the path list begins, so 20 means right behind the header; the fields not set stay zero.
std::string Header(DWORD pFiles, BOOL fWide = 0) {
    DROPFILES df{};
    df.pFiles = pFiles;
    df.fWide = fWide;
    return std::string(reinterpret_cast<const char*>(&df), sizeof df);
}

// The block as the result list makes it: header, each path and its NUL, one more NUL.
HGLOBAL DropFilesBlock(const std::vector<std::string>& paths) {
    std::string list;
    // Adding the character '\0' appends a real NUL byte; a "\0" literal would append nothing.
    for (const std::string& p : paths) list += p + '\0';
    list += '\0';
    // An empty list still needs two NULs, which makes a block of 22 bytes; with one NUL it counts
    // as invalid (EmptyListWithOneNul).
    if (paths.empty()) list += '\0';
    return BlockOf(Header(20) + list);
}

// Records what the drop target was offered and answers with a chosen effect.
class DragTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hook holds this fixture's address, so it must be taken out in TearDown before the
        // fixture is gone. It reads m_answer at the time of the drag, so a test may set the answer
        // after SetUp.
        SetDragDropHook([this](const std::vector<CString>& paths, const CString& uriList, DWORD allowed) {
            ++m_nDrags;
            m_paths.clear();
            for (const CString& p : paths) m_paths.push_back(Str(p));
            m_uriList = Str(uriList);
            m_allowed = allowed;
            return m_answer;
        });
    }
    void TearDown() override { SetDragDropHook({}); }

    // The source takes over the block and frees it when this returns, so a test must not use or
    // free h afterwards.
    DROPEFFECT Drag(HGLOBAL h, DWORD effects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK) {
        COleDataSource source;
        source.CacheGlobalData(CF_HDROP, h);
        return source.DoDragDrop(effects);
    }

    // Stays 0 when DoDragDrop gives up before it reaches a target, which tells a drag never
    // started from one that was refused.
    int m_nDrags = 0;
    std::vector<std::string> m_paths;
    std::string m_uriList;
    DWORD m_allowed = 0;
    DROPEFFECT m_answer = DROPEFFECT_COPY;
};

// ---- Blocks to URIs ---------------------------------------------------------------------

struct UriRow {
    std::string name;
    std::vector<std::string> paths;
    // Every URI ends in CR LF, the last one too.
    std::string uriList;
};
void PrintTo(const UriRow& row, std::ostream* os) { *os << row.name; }

// DragTest already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class DragUriTest : public DragTest, public ::testing::WithParamInterface<UriRow> {};

TEST_P(DragUriTest, PathsBecomeFileUrisOfTheirExactBytes) {
    const UriRow& row = GetParam();
    EXPECT_EQ(Drag(DropFilesBlock(row.paths)), DROPEFFECT_COPY);
    ASSERT_EQ(m_nDrags, 1);
    EXPECT_EQ(m_paths, row.paths);
    EXPECT_EQ(m_uriList, row.uriList);
    // What a drop target reads back from the list is the same bytes.
    std::vector<std::string> back;
    for (const CString& p : LocalPathsFromUriList(m_uriList.data(), m_uriList.size())) back.push_back(Str(p));
    EXPECT_EQ(back, row.paths);
}

// Escaping goes byte by byte: \xe9 alone is not valid UTF-8 and still becomes %E9. A percent sign
// must become %25 or reading back would take it for an escape, and a raw newline would break the
// line-based list.
INSTANTIATE_TEST_SUITE_P(
    Blocks, DragUriTest,
    ::testing::Values(UriRow{"TwoFiles", {"/a/x.txt", "/b/x.txt"}, "file:///a/x.txt\r\nfile:///b/x.txt\r\n"},
                      UriRow{"Space", {"/d/my file.txt"}, "file:///d/my%20file.txt\r\n"},
                      UriRow{"Percent", {"/d/100%.txt"}, "file:///d/100%25.txt\r\n"},
                      UriRow{"NonUtf8", {"/d/caf\xe9.txt"}, "file:///d/caf%E9.txt\r\n"},
                      UriRow{"Newline", {"/d/two\nlines"}, "file:///d/two%0Alines\r\n"},
                      UriRow{"AllAtOnce", {"/d/a b%\xff\n"}, "file:///d/a%20b%25%FF%0A\r\n"}),
    shelltest::RowName());

TEST_F(DragTest, BlockOfTheSizeTheListsMake) {
    // Two 10-byte paths: the 20-byte header, 21 bytes of paths, two NULs.
    HGLOBAL h = DropFilesBlock({"/abc/x.txt", "/bcd/x.txt"});
    EXPECT_EQ(GlobalSize(h), 43u);
    std::vector<CString> paths;
    EXPECT_TRUE(PathsFromDropFiles(h, paths));
    EXPECT_EQ(paths.size(), 2u);
    // No data source took this block, so the test frees it itself.
    GlobalFree(h);
}

TEST_F(DragTest, EmptyListStartsNoDrag) {
    HGLOBAL h = DropFilesBlock({});
    ASSERT_EQ(GlobalSize(h), 22u);
    // Filled beforehand to show that the output list is cleared, not appended to.
    std::vector<CString> paths{Cs("stale")};
    EXPECT_TRUE(PathsFromDropFiles(h, paths));
    EXPECT_TRUE(paths.empty());
    // An answer other than none, so that a drag started by mistake would show in the returned
    // effect as well as in the count.
    m_answer = DROPEFFECT_MOVE;
    EXPECT_EQ(Drag(h), DROPEFFECT_NONE);
    EXPECT_EQ(m_nDrags, 0);
}

// ---- Invalid blocks ---------------------------------------------------------------------

struct BadBlockRow {
    std::string name;
    // A function, so that each block is allocated when its test runs and not when the table is
    // built; Drag then takes it over.
    std::function<HGLOBAL()> make;
};
void PrintTo(const BadBlockRow& row, std::ostream* os) { *os << row.name; }

class BadBlockTest : public DragTest, public ::testing::WithParamInterface<BadBlockRow> {};

TEST_P(BadBlockTest, GivesNoDragAndNoEffect) {
    HGLOBAL h = GetParam().make();
    std::vector<CString> paths;
    // Refusing the block must not free it, as the same handle goes on to Drag below.
    EXPECT_FALSE(PathsFromDropFiles(h, paths));
    EXPECT_TRUE(paths.empty());
    m_answer = DROPEFFECT_MOVE;
    EXPECT_EQ(Drag(h), DROPEFFECT_NONE);
    EXPECT_EQ(m_nDrags, 0);
}

// Its address is a valid one that GlobalAlloc never handed out.
int g_notABlock = 0;

// Explicit lengths keep the NULs of the literals, which would otherwise end the string early.
// OffsetPastTheEnd has 24 bytes but a list offset of 1000; ListWithoutFinalNul ends both paths but
// not the list. WidePaths is well formed as two-byte characters ("/", "a" and two NULs make 8
// bytes) and is refused for its fWide flag.
INSTANTIATE_TEST_SUITE_P(
    Blocks, BadBlockTest,
    ::testing::Values(
        BadBlockRow{"Null", [] { return HGLOBAL(nullptr); }},
        BadBlockRow{"NotAGlobalBlock", [] { return HGLOBAL(&g_notABlock); }},
        BadBlockRow{"ShorterThanHeader", [] { return BlockOf(Header(20).substr(0, 19)); }},
        BadBlockRow{"HeaderOnly", [] { return BlockOf(Header(20)); }},
        BadBlockRow{"OffsetPastTheEnd", [] { return BlockOf(Header(1000) + std::string("/a\0\0", 4)); }},
        BadBlockRow{"OffsetIntoTheHeader", [] { return BlockOf(Header(8) + std::string("/a\0\0", 4)); }},
        BadBlockRow{"PathWithoutNul", [] { return BlockOf(Header(20) + "/a"); }},
        BadBlockRow{"ListWithoutFinalNul", [] { return BlockOf(Header(20) + std::string("/a\0/b\0", 6)); }},
        BadBlockRow{"EmptyListWithOneNul", [] { return BlockOf(Header(20) + std::string(1, '\0')); }},
        BadBlockRow{"WidePaths", [] { return BlockOf(Header(20, 1) + std::string("/\0a\0\0\0\0\0", 8)); }}),
    shelltest::RowName());

// ---- Effects ----------------------------------------------------------------------------

struct EffectRow {
    std::string name;
    DWORD allowed;
    DROPEFFECT answer;
    DROPEFFECT expect;
};
void PrintTo(const EffectRow& row, std::ostream* os) { *os << row.name; }

class DragEffectTest : public DragTest, public ::testing::WithParamInterface<EffectRow> {};

TEST_P(DragEffectTest, ReturnsWhatTheTargetTook) {
    const EffectRow& row = GetParam();
    m_answer = row.answer;
    // The mask reaches the target unchanged, and the answer is checked against it only afterwards.
    EXPECT_EQ(Drag(DropFilesBlock({"/a"}), row.allowed), row.expect);
    ASSERT_EQ(m_nDrags, 1);
    EXPECT_EQ(m_allowed, row.allowed);
}

// 7 is copy (1), move (2) and link (4) together. In MoveNotAllowed the target answers 2 where only
// 1 is allowed, so the drag runs but returns no effect.
INSTANTIATE_TEST_SUITE_P(
    Effects, DragEffectTest,
    ::testing::Values(EffectRow{"Copy", 7, DROPEFFECT_COPY, DROPEFFECT_COPY},
                      EffectRow{"Move", 7, DROPEFFECT_MOVE, DROPEFFECT_MOVE},
                      EffectRow{"Link", 7, DROPEFFECT_LINK, DROPEFFECT_LINK},
                      EffectRow{"Refused", 7, DROPEFFECT_NONE, DROPEFFECT_NONE},
                      EffectRow{"MoveNotAllowed", DROPEFFECT_COPY, DROPEFFECT_MOVE, DROPEFFECT_NONE},
                      EffectRow{"OnlyLinkAllowed", DROPEFFECT_LINK, DROPEFFECT_LINK, DROPEFFECT_LINK}),
    shelltest::RowName());

// The block is valid and the hook would answer copy, so only the empty mask can stop this drag.
TEST_F(DragTest, NoAllowedEffectStartsNoDrag) {
    EXPECT_EQ(Drag(DropFilesBlock({"/a"}), DROPEFFECT_NONE), DROPEFFECT_NONE);
    EXPECT_EQ(m_nDrags, 0);
}

TEST_F(DragTest, WithoutHDropBlockNothingIsDragged) {
    COleDataSource source;
    source.CacheGlobalData(1 /* text */, BlockOf("text"));
    EXPECT_EQ(source.DoDragDrop(), DROPEFFECT_NONE);
    EXPECT_EQ(m_nDrags, 0);
}

// ---- Ownership --------------------------------------------------------------------------

TEST_F(DragTest, DataSourceFreesItsBlocks) {
    // The handles are kept to ask about the blocks later: GlobalSize gives 0 once a block is
    // freed.
    HGLOBAL first = DropFilesBlock({"/a"});
    HGLOBAL second = DropFilesBlock({"/b"});
    {
        COleDataSource source;
        source.CacheGlobalData(CF_HDROP, first);
        EXPECT_NE(GlobalSize(first), 0u);
        source.CacheGlobalData(CF_HDROP, second);  // replaces, freeing the first
        EXPECT_EQ(GlobalSize(first), 0u);
        EXPECT_EQ(source.DoDragDrop(), DROPEFFECT_COPY);
        EXPECT_EQ(m_paths, std::vector<std::string>{"/b"});
        // The drag itself does not free the block; only replacing it or the end of the source
        // does.
        EXPECT_NE(GlobalSize(second), 0u);
    }
    EXPECT_EQ(GlobalSize(second), 0u);
}

TEST(OleInitTest, DragAndDropWorksWithAnApplication) { EXPECT_EQ(AfxOleInit(), TRUE); }

// ---- Without the seam -------------------------------------------------------------------

// The offscreen platform's drag ends at once with no target, so the real drag loop runs
// and must come back with no effect; drops on real targets are checked under Xvfb.
TEST(RealDragTest, EndsWithNoEffectWhenNoTargetTakesIt) {
    HGLOBAL h = DropFilesBlock({"/d/a b"});
    COleDataSource source;
    source.CacheGlobalData(CF_HDROP, h);
    EXPECT_EQ(source.DoDragDrop(), DROPEFFECT_NONE);
    // The 20-byte header, six bytes of path and two NULs: 28 bytes.
    EXPECT_EQ(GlobalSize(h), 22u + 6);  // still held by the source until it goes
}

}  // namespace
