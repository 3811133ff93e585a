// The result list: marks, Auto Select, clicks on header and file rows, how selected and
// marked rows are drawn, double clicks.
#include <gtest/gtest.h>

#include <QImage>
#include <QPalette>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/shell/shellapi.h"
#include "tests/engine_mounts.h"
#include "tests/lists_harness.h"

using namespace liststest;

namespace {

// ---- Auto Select --------------------------------------------------------------------

struct AutoSelectRow {
    // Becomes the last part of the test's name through the lambda at the end of the table, so it
    // must be unique there and hold nothing but letters, digits and underscores.
    std::string name;
    std::string rows;    // "H" header, other words file rows
    // May be shorter than the list: rows beyond its end count as '.', so "" stands for a list with
    // nothing marked or selected.
    std::string before;  // states set first ('.', 'M', 'S', 'D' per row)
    std::string after;   // states after Auto Select
};
// GoogleTest finds this by the argument's type and uses it to describe the parameter in its
// output; without it the struct would be shown as raw bytes. It has to stay in the namespace of
// the struct. The other tables have one each for the same reason.
void PrintTo(const AutoSelectRow& row, std::ostream* os) { *os << row.name; }

class AutoSelectTest : public ListsHostTest, public ::testing::WithParamInterface<AutoSelectRow> {};

// The rule behind the table: a header starts a group, the first file after it stays unmarked and
// later files up to the next header are marked. "H A B C H D E" thus gives "..MM..M". Files above
// the first header have no first file to spare, so "A B H C D" gives "MM..M".
TEST_P(AutoSelectTest, MarksAllButTheFirstFileOfEachGroup) {
    const AutoSelectRow& row = GetParam();
    CRecordingResultList& list = m_dlg.m_results;
    FillResults(list, row.rows);
    SetMarkStates(list, row.before);
    // Filling the list and setting the earlier states may record changes too; they are dropped
    // here so that the count below covers Auto Select alone.
    list.m_changes.clear();

    list.AutoSelect();

    EXPECT_EQ(MarkStates(list), row.after);
    // Auto Select works on states only: no row may be added, removed or moved.
    EXPECT_EQ(ResultRows(list), row.rows);
    // One notification per row whose two bits changed, none for rows left as they were.
    int nChanged = 0;
    std::string expectedBefore = row.before;
    // Brings the earlier states to the length of the later ones, so that the loop can compare them
    // index by index.
    expectedBefore.resize(row.after.size(), '.');
    // Adds 1 for each differing row. "MSDS" against "..MM" differs in four places, so four
    // notifications are expected; "..MM..M" run again differs in none, so a rewrite of an
    // unchanged state would fail here if it notified.
    for (size_t i = 0; i < row.after.size(); ++i) nChanged += expectedBefore[i] != row.after[i];
    EXPECT_EQ(int(list.m_changes.size()), nChanged);
    EXPECT_TRUE(m_dlg.m_parentNotifications.empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, AutoSelectTest,
                         ::testing::Values(AutoSelectRow{"EmptyList", "", "", ""},
                                           AutoSelectRow{"TwoGroups", "H A B C H D E", "", "..MM..M"},
                                           AutoSelectRow{"GroupCutToOneFile", "H A H D E", "", "....M"},
                                           AutoSelectRow{"EmptiedGroupLast", "H A B H", "", "..M."},
                                           // Each header opens its own group, so D stays unmarked as its group's first.
                                           AutoSelectRow{"EmptiedGroupBeforeAGroup", "H H D E", "", "...M"},
                                           AutoSelectRow{"TwoEmptiedGroupsInARow", "H A B H H H D E", "", "..M....M"},
                                           AutoSelectRow{"FilesWhoseHeaderWasRemoved", "A B H C D", "", "MM..M"},
                                           AutoSelectRow{"EarlierStatesOverwritten", "H A B C", "MSDS", "..MM"},
                                           AutoSelectRow{"RunTwiceChangesNothing", "H A B C H D E", "..MM..M",
                                                         "..MM..M"}),
                         [](const ::testing::TestParamInfo<AutoSelectRow>& info) { return info.param.name; });

// Auto Select never marks a row that may be the group's first file seen through a view:
// one on another device, where one side lies on a FUSE file system (or its identity is
// unknown). Rows on one device, or on two of the kernel's own file systems, are marked as
// before. Rows and groups stay as they are.
class AutoSelectViewTest;
struct ViewRow {
    // Test name suffix, under the same limits as in the table above.
    std::string name;
    // Makes the files (and mounts) under the test's folder and returns the rows: "H" or
    // a path, listed with what a search sees of it now ("unseen:" before it: nothing).
    std::function<std::vector<std::string>(AutoSelectViewTest&)> make;
    // One state per returned row, headers included, in the notation of the first table.
    std::string after;
};
void PrintTo(const ViewRow& row, std::ostream* os) { *os << row.name; }

// The helpers and m_skip are public because the lambdas in the table are not members: they get the
// fixture by reference and build their files through it.
class AutoSelectViewTest : public ListsHostTest, public ::testing::WithParamInterface<ViewRow> {
public:
    std::string Path(const std::string& rel) const { return m_dir.path().toStdString() + "/" + rel; }
    // Makes missing parent folders, then the file, and returns its full path. Each file gets the
    // same bytes, as copies in a group would have. The stream is a temporary, so the file is
    // written and closed before the path is returned.
    std::string MakeFile(const std::string& rel) {
        const std::string path = Path(rel);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << "same content";
        return path;
    }
    // A mount of the test's own, unmounted before its folder goes.
    CMount& NewMount() { return *m_mounts.emplace_back(std::make_unique<CMount>()); }
    // GTEST_SKIP returns from the function it stands in, so a row's lambda cannot skip the test
    // with it. The lambda leaves its reason here and the test body skips once the lambda is back.
    std::string m_skip;  // why the rows cannot be made here

protected:
    void TearDown() override {
        // Destroying the mounts here puts the unmounting before the base class's teardown. The
        // folder itself goes later, when m_dir is destroyed with the fixture.
        m_mounts.clear();
        ListsHostTest::TearDown();
    }
    QTemporaryDir m_dir;
    // Held by pointer so that a reference from NewMount() stays valid when the vector grows:
    // TwoTmpfs keeps the first mount's reference while asking for the second. Declared after
    // m_dir, so it is also destroyed before it.
    std::vector<std::unique_ptr<CMount>> m_mounts;
};

TEST_P(AutoSelectViewTest, LeavesAViewOfTheFirstFileUnmarked) {
    const ViewRow& row = GetParam();
    // Checked before the lambda runs, since the paths it makes are built from this folder.
    ASSERT_TRUE(m_dir.isValid());
    const std::vector<std::string> rows = row.make(*this);
    // Has to come before the comparison: a lambda that could not mount returns no rows, which
    // would fail against the expected states. TearDown still runs after a skip and drops what was
    // mounted.
    if (!m_skip.empty()) GTEST_SKIP() << m_skip;
    CRecordingResultList& list = m_dlg.m_results;
    std::vector<std::string> listed;
    for (const std::string& r : rows) {
        if (r == "H") {
            list.AppendHeaderRow();
            listed.push_back(r);
            continue;
        }
        // The prefix is found only at position 0, and its 7 characters are cut off below, so the
        // list gets the plain path.
        const bool bUnseen = r.rfind("unseen:", 0) == 0;
        const std::string path = bUnseen ? r.substr(7) : r;
        // The second argument is what the row knows of its file's identity. An empty CFileSeen
        // makes the identity unknown although the file exists; otherwise it is taken from the file
        // as it is now, with the mounts in place.
        list.AppendFileRow(path.c_str(), bUnseen ? CFileSeen{} : SeenNow(path));
        listed.push_back(path);
    }
    list.AutoSelect();
    EXPECT_EQ(MarkStates(list), row.after);
    // Compares whole paths, so a row swapped for its view under another folder would show.
    EXPECT_EQ(ResultRowList(list), listed);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AutoSelectViewTest,
    ::testing::Values(ViewRow{"SameDevice",
                              [](AutoSelectViewTest& t) -> std::vector<std::string> {
                                  // Three files in one folder share a device, so the plain rule
                                  // holds: the first stays, the other two are marked.
                                  return {"H", t.MakeFile("a"), t.MakeFile("b"), t.MakeFile("c")};
                              },
                              "..MM"},
                      ViewRow{"UnseenRow",
                              [](AutoSelectViewTest& t) -> std::vector<std::string> {
                                  // The second file lies on the same device as the first, but its
                                  // row does not know that, so it stays unmarked. The third is
                                  // still marked: one unknown row does not stop the rest of the
                                  // group.
                                  return {"H", t.MakeFile("a"), "unseen:" + t.MakeFile("b"), t.MakeFile("c")};
                              },
                              "...M"},
                      // A bindfs mirror of the folder: the view of the first file stays unmarked; a copy
                      // beside the first is marked; and the other way round in a second group.
                      ViewRow{"FuseViewOfTheFirst",
                              [](AutoSelectViewTest& t) -> std::vector<std::string> {
                                  // Both files exist in the source folder before it is mirrored,
                                  // so each can be reached by two paths: under src and under view.
                                  const std::string a = t.MakeFile("src/a");
                                  const std::string c = t.MakeFile("src/c");
                                  CMount& view = t.NewMount();
                                  if (!view.MountMirror(t.Path("src"), t.Path("view"))) {
                                      t.m_skip = view.Why();
                                      return {};
                                  }
                                  // In the first group view/a is on another device than a, and
                                  // through FUSE, so it stays unmarked, while c shares a's device
                                  // and is marked at index 3. In the second group the view comes
                                  // first, and c is left alone although it is itself on an
                                  // ordinary file system: one FUSE side is enough.
                                  return {"H", a, t.Path("view/a"), c, "H", t.Path("view/c"), c};
                              },
                              "...M..."},
                      // Two of the kernel's own file systems: each answers for its files.
                      ViewRow{"TwoTmpfs",
                              [](AutoSelectViewTest& t) -> std::vector<std::string> {
                                  // The mount points must exist before anything can be mounted on
                                  // them.
                                  std::filesystem::create_directories(t.Path("t1"));
                                  std::filesystem::create_directories(t.Path("t2"));
                                  CMount& first = t.NewMount();
                                  CMount& second = t.NewMount();
                                  // If the first mount fails the second is not tried; the skip
                                  // message joins the reasons of both.
                                  if (!first.MountKernel("tmpfs", t.Path("t1")) ||
                                      !second.MountKernel("tmpfs", t.Path("t2"))) {
                                      t.m_skip = first.Why() + second.Why();
                                      return {};
                                  }
                                  // The files are made after mounting, so that each lands on its
                                  // own tmpfs; made earlier, they would be hidden under the
                                  // mounts. The two devices differ, yet the second file is marked,
                                  // so a different device alone does not hold a mark back.
                                  return {"H", t.MakeFile("t1/a"), t.MakeFile("t2/a")};
                              },
                              "..M"}),
    [](const ::testing::TestParamInfo<ViewRow>& info) { return info.param.name; });

// ---- clicks -------------------------------------------------------------------------

enum class Act { AutoSelect, Click, ClickImage, CtrlClick, ShiftClick, ClickBelow, DoubleClick, RemoveMarked };

struct Step {
    Act act;
    // Stays -1 for the steps that aim at no row: AutoSelect, ClickBelow and RemoveMarked.
    int nRow = -1;
};

struct ClickRow {
    std::string name;
    std::string rows;
    std::vector<Step> steps;
    std::string after;       // states afterwards
    // The total over the steps. After Auto Select on kTwoGroups, a plain click on A takes the
    // highlight off B, C and E, which makes 3. A click on a header clears other groups' marks as
    // well, but the tables expect 0 there: those do not count as dropped by this rule.
    int nHighlightsDropped;  // highlights the item-changed rule took off deselected rows
    // As empty means "unchanged", a case that ends with no rows left cannot be written with this
    // field.
    std::string rowsAfter;   // empty: as before
};
void PrintTo(const ClickRow& row, std::ostream* os) { *os << row.name; }

class ClickTest : public ListsHostTest, public ::testing::WithParamInterface<ClickRow> {};

// Plays the steps in order on one list, so each starts from the selection the one before it left;
// a shift click, for instance, extends from the row clicked before it.
void RunSteps(CRecordingResultList& list, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        switch (s.act) {
        case Act::AutoSelect: list.AutoSelect(); break;
        case Act::Click: Click(list, RowPoint(list, s.nRow)); break;
        // The third argument aims at the row's image instead of its label.
        case Act::ClickImage: Click(list, RowPoint(list, s.nRow, true)); break;
        case Act::CtrlClick: Click(list, RowPoint(list, s.nRow), Qt::ControlModifier); break;
        case Act::ShiftClick: Click(list, RowPoint(list, s.nRow), Qt::ShiftModifier); break;
        case Act::ClickBelow: Click(list, BelowLastRow(list)); break;
        case Act::DoubleClick: DoubleClick(list, RowPoint(list, s.nRow)); break;
        // Takes out selected rows as well as marked ones, and a header once its group has no files
        // left.
        case Act::RemoveMarked: list.RemoveMarked(); break;
        }
    }
}

TEST_P(ClickTest, LeavesEachRowsTwoBits) {
    const ClickRow& row = GetParam();
    CRecordingResultList& list = m_dlg.m_results;
    FillResults(list, row.rows);
    // Forgets what filling the list recorded, so that the steps start from a clean record.
    list.m_changes.clear();

    RunSteps(list, row.steps);

    EXPECT_EQ(MarkStates(list), row.after);
    EXPECT_EQ(list.HighlightsDropped(), row.nHighlightsDropped);
    EXPECT_EQ(ResultRows(list), row.rowsAfter.empty() ? row.rows : row.rowsAfter);
    // Both notifications stay with the list.
    EXPECT_TRUE(m_dlg.m_parentNotifications.empty());
}

// Row numbers used by the cases: headers at 0 and 4, A to C at 1 to 3, D and E at 5 and 6. Auto
// Select turns it into "..MM..M". The drawing test relies on these positions too.
const std::string kTwoGroups = "H A B C H D E";

// ShiftClickAcrossHeader, step by step: Auto Select gives "..MM..M"; the click on B keeps its mark
// and drops C and E, leaving "..M...."; the shift click on D selects rows 2 to 5, where B stays
// marked and C, the header and D become merely selected: "..MSSS.". A header can thus be selected
// by a range, which is why the removal case after it matters.
INSTANTIATE_TEST_SUITE_P(
    Rows, ClickTest,
    ::testing::Values(
        ClickRow{
            "HeaderImageMarksItsGroupOnly", kTwoGroups, {{Act::AutoSelect}, {Act::ClickImage, 0}}, "..MM...", 0, ""},
        ClickRow{"HeaderLabelMarksItsGroupOnly", kTwoGroups, {{Act::AutoSelect}, {Act::Click, 4}}, "......M", 0, ""},
        ClickRow{"HeaderWithOneFileLeft", "H A H D E", {{Act::AutoSelect}, {Act::Click, 0}}, ".....", 0, ""},
        ClickRow{"HeaderOfAnEmptiedGroup", "H H D E", {{Act::AutoSelect}, {Act::Click, 0}}, "....", 0, ""},
        ClickRow{"HeaderAfterAnEmptiedGroup", "H H D E", {{Act::Click, 1}}, "...M", 0, ""},
        ClickRow{"PlainClickOnUnmarkedFile", kTwoGroups, {{Act::AutoSelect}, {Act::Click, 1}}, ".S.....", 3, ""},
        ClickRow{"PlainClickOnMarkedFile", kTwoGroups, {{Act::AutoSelect}, {Act::Click, 2}}, "..M....", 2, ""},
        ClickRow{"CtrlClickOnMarkedFile", kTwoGroups, {{Act::AutoSelect}, {Act::CtrlClick, 2}}, "...M..M", 1, ""},
        ClickRow{"CtrlClickOnUnmarkedFile", kTwoGroups, {{Act::AutoSelect}, {Act::CtrlClick, 1}}, ".SMM..M", 0, ""},
        ClickRow{"ShiftClickAcrossHeader",
                 kTwoGroups,
                 {{Act::AutoSelect}, {Act::Click, 2}, {Act::ShiftClick, 5}},
                 "..MSSS.",
                 2,
                 ""},
        // The header stays over E, still selected: E must not join A's group.
        ClickRow{"ShiftRangeKeepsTheHeaderOfRowsLeft",
                 kTwoGroups,
                 {{Act::AutoSelect}, {Act::Click, 2}, {Act::ShiftClick, 5}, {Act::RemoveMarked}},
                 "..S.",
                 2,
                 "H A H E"},
        // The first group is emptied: its header goes too, though it was not selected.
        ClickRow{"CtrlSelectedRowRemovedLikeMarked",
                 kTwoGroups,
                 {{Act::AutoSelect}, {Act::CtrlClick, 1}, {Act::RemoveMarked}},
                 "..",
                 0,
                 "H D"},
        ClickRow{"ClickBelowLastRow", kTwoGroups, {{Act::AutoSelect}, {Act::ClickBelow}}, ".......", 3, ""}),
    [](const ::testing::TestParamInfo<ClickRow>& info) { return info.param.name; });

// ---- drawing: what a command will act on is on screen ---------------------------------

enum class Away { AnotherControl, AnotherWindow };
struct DrawRow {
    std::string name;
    // Both cases are needed: another control leaves the window active, another window makes it
    // inactive, and Qt by default draws from a different palette group then.
    Away away;  // where the focus goes, as when "Delete Files" is pressed or its question shows
};
void PrintTo(const DrawRow& row, std::ostream* os) { *os << row.name; }

class SelectionDrawingTest : public ListsHostTest, public ::testing::WithParamInterface<DrawRow> {};

TEST_P(SelectionDrawingTest, SelectedRowsShowWithoutTheFocus) {
    CRecordingResultList& list = m_dlg.m_results;
    FillResults(list, kTwoGroups);
    list.AutoSelect();
    // Adds A as selected but not marked, so that the list holds each look at once: row 1 selected,
    // row 2 marked, row 5 plain.
    Click(list, RowPoint(list, 1), Qt::ControlModifier);
    ASSERT_EQ(MarkStates(list), ".SMM..M");

    m_dlg.GetWidget()->activateWindow();
    // A widget has the focus only while its window is active, so the test waits for activation
    // before it checks the list. Having the focus first makes its loss below a real change.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_dlg.GetWidget()));
    list.SetFocus();
    ASSERT_TRUE(list.GetWidget()->hasFocus());
    // Has no parent, so showing it makes a window of its own. In the AnotherControl case it is
    // never shown.
    QWidget other;
    if (GetParam().away == Away::AnotherControl) {
        m_dlg.m_paths.SetFocus();
    } else {
        other.resize(100, 50);
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    }
    // Guards the premise: if the list still had the focus, the colours below would prove nothing.
    ASSERT_FALSE(list.GetWidget()->hasFocus());

    const QImage shot = Viewport(list)->grab().toImage();
    // Samples one pixel inside the label's left edge at half the row's height, to read the row's
    // background and not its text.
    const auto pixel = [&](int nRow) {
        RECT r;
        EXPECT_TRUE(list.GetItemRect(nRow, &r, LVIR_LABEL));
        return shot.pixelColor(r.left + 1, (r.top + r.bottom) / 2);
    };
    const QPalette pal = Viewport(list)->palette();
    const QColor plain = pixel(5), marked = pixel(2), selected = pixel(1);
    // The Active colours are expected even in the case where the window is inactive: a marked row
    // must not fade when the focus leaves.
    EXPECT_EQ(plain, pal.color(QPalette::Active, QPalette::Base));
    EXPECT_EQ(marked, pal.color(QPalette::Active, QPalette::Highlight));
    // The selected colour itself is left open; it must merely differ from both others, so that the
    // three states can be told apart.
    EXPECT_NE(selected, plain);
    EXPECT_NE(selected, marked);
    // Row by row, the screen shows what the delete's question will count.
    int nShown = 0;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        // The mask covers both bits, so the value tells marked from merely selected. Any other
        // value, a header's here included, is expected to look plain.
        const UINT nState = list.GetItemState(i, LVIS_MARKED);
        const QColor expected = nState == LVIS_MARKED ? marked : nState == LVIS_SELECTED ? selected : plain;
        EXPECT_EQ(pixel(i), expected) << i;
        nShown += pixel(i) != plain;
    }
    // Four rows here: A, B, C and E. A marked row counts as selected too.
    EXPECT_EQ(nShown, int(list.GetSelectedCount()));
}

INSTANTIATE_TEST_SUITE_P(Focus, SelectionDrawingTest,
                         ::testing::Values(DrawRow{"OnAnotherControl", Away::AnotherControl},
                                           DrawRow{"InAnotherWindow", Away::AnotherWindow}),
                         [](const ::testing::TestParamInfo<DrawRow>& info) { return info.param.name; });

// ---- double clicks ------------------------------------------------------------------

struct OpenRow {
    std::string name;
    std::string rows;  // "H" header, other words files made in the test's folder
    // Counts the header: in "H a.txt b.txt", row 2 is b.txt.
    int nRow;
    // Bare names in the order of the expected calls; empty means that nothing may be opened.
    std::vector<std::string> opened;
};
void PrintTo(const OpenRow& row, std::ostream* os) { *os << row.name; }

class DoubleClickTest : public ListsHostTest, public ::testing::WithParamInterface<OpenRow> {
protected:
    struct Call {
        std::string verb, file;
        int nShow;
    };
    std::vector<Call> m_calls;
    QTemporaryDir m_dir;
    void SetUp() override {
        ListsHostTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        // Catches the open request, so the test starts no real program. The hook keeps a pointer
        // to this fixture, hence its removal in TearDown.
        SetShellExecuteHook([this](const CString& verb, const CString& file, int nShow) {
            m_calls.push_back({verb.GetString(), file.GetString(), nShow});
            // ShellExecute reports success with a value above 32, so the list takes the file as
            // opened.
            return INT_PTR(42);
        });
    }
    void TearDown() override {
        // The hook outlives the test, while the fixture it points to does not; left in place, a
        // later call would reach a destroyed object.
        SetShellExecuteHook({});
        ListsHostTest::TearDown();
    }
    std::string PathOf(const std::string& name) const { return m_dir.path().toStdString() + "/" + name; }
};

TEST_P(DoubleClickTest, OpensOnlyFileRows) {
    const OpenRow& row = GetParam();
    for (const std::string& w : Words(row.rows)) {
        if (w == "H") {
            m_dlg.m_results.AppendHeaderRow();
            continue;
        }
        const std::string path = PathOf(w);
        // The name's bytes exactly, whatever their encoding.
        std::ofstream(path) << "x";
        m_dlg.m_results.AppendFileRow(path.c_str());
    }

    DoubleClick(m_dlg.m_results, RowPoint(m_dlg.m_results, row.nRow));

    // Must be fatal: the loop uses the same index for both vectors.
    ASSERT_EQ(m_calls.size(), row.opened.size());
    for (size_t i = 0; i < m_calls.size(); ++i) {
        EXPECT_EQ(m_calls[i].verb, "open");
        // A byte-by-byte comparison. 0xff never occurs in valid UTF-8, so a path that went through
        // a lossy text conversion on its way to the shell would differ here.
        EXPECT_EQ(m_calls[i].file, PathOf(row.opened[i]));
        EXPECT_EQ(m_calls[i].nShow, SW_SHOWNORMAL);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, DoubleClickTest,
                         ::testing::Values(OpenRow{"FileRow", "H a.txt b.txt", 2, {"b.txt"}},
                                           OpenRow{"FileRowWithNonUtf8Byte", "H a\xff.txt", 1, {"a\xff.txt"}},
                                           OpenRow{"HeaderRow", "H a.txt b.txt", 0, {}}),
                         [](const ::testing::TestParamInfo<OpenRow>& info) { return info.param.name; });

// ---- rows as the search appends them ------------------------------------------------

TEST_F(ListsHostTest, AppendRowAddsAtTheEndWithTextImageAndTag) {
    CRecordingResultList& list = m_dlg.m_results;
    list.AppendHeaderRow();
    list.AppendFileRow("/d/x");
    // Both older rows are marked so that the last append can show two things: it leaves their
    // states alone, and the new row does not take them over.
    SetMarkStates(list, "MM");
    list.m_changes.clear();
    list.AppendFileRow("/e/x");

    ASSERT_EQ(list.GetItemCount(), 3);
    // The tag tells the kinds of row apart: 0 for a header, 1 for a file, with the image number to
    // match. A header has no text.
    const struct {
        const char* text;
        int nImage;
        LPARAM lParam;
    } expected[] = {{"", 0, 0}, {"/d/x", 1, 1}, {"/e/x", 1, 1}};
    for (int i = 0; i < 3; ++i) {
        LVITEM item;
        // The mask names the fields GetItem is to fill; the text is read by a call of its own.
        item.mask = LVIF_IMAGE | LVIF_PARAM;
        item.iItem = i;
        ASSERT_TRUE(list.GetItem(&item));
        EXPECT_EQ(list.GetItemText(i, 0), expected[i].text) << i;
        EXPECT_EQ(item.iImage, expected[i].nImage) << i;
        EXPECT_EQ(item.lParam, expected[i].lParam) << i;
    }
    // The new row comes unselected; the tag is set by a call of its own.
    EXPECT_EQ(MarkStates(list), "MM.");
    // One notification, for the new row and with no state bits set. Any for rows 0 and 1 would
    // mean that appending disturbed them.
    ASSERT_EQ(list.m_changes.size(), 1u);
    EXPECT_EQ(list.m_changes[0].nItem, 2);
    EXPECT_EQ(list.m_changes[0].uNew, 0u);
}

// ---- the message maps, in order ------------------------------------------------------

struct MapRow {
    std::string name;
    const CMessageMap* pMap;
    // Kind and message number of each entry. The vectors are compared whole, so a missing, extra
    // or reordered entry fails the test.
    std::vector<std::pair<CMessageEntry::Kind, UINT>> entries;
};
void PrintTo(const MapRow& row, std::ostream* os) { *os << row.name; }

class MessageMapTest : public ::testing::TestWithParam<MapRow> {};

TEST_P(MessageMapTest, EntriesInOrderOverTheListControl) {
    const MapRow& row = GetParam();
    std::vector<std::pair<CMessageEntry::Kind, UINT>> entries;
    for (const CMessageEntry& e : row.pMap->GetEntries()) entries.emplace_back(e.kind, e.nMessage);
    EXPECT_EQ(entries, row.entries);
    // The base map must be the list control's own, so that messages without an entry here go on to
    // its handling.
    EXPECT_EQ(row.pMap->GetBase(), CListCtrl::GetThisMessageMap());
}

using K = CMessageEntry::Kind;
INSTANTIATE_TEST_SUITE_P(Lists, MessageMapTest,
                         ::testing::Values(MapRow{"ResultList",
                                                  CResultListCtrl::GetThisMessageMap(),
                                                  {{K::NotifyReflect, LVN_BEGINDRAG},
                                                   {K::NotifyReflect, LVN_ITEMCHANGED},
                                                   {K::Message, WM_LBUTTONDOWN},
                                                   {K::Message, WM_LBUTTONDBLCLK}}},
                                           MapRow{"PathList",
                                                  CPathListCtrl::GetThisMessageMap(),
                                                  {{K::Message, WM_DROPFILES}, {K::NotifyReflect, LVN_BEGINDRAG}}}),
                         [](const ::testing::TestParamInfo<MapRow>& info) { return info.param.name; });

}  // namespace
