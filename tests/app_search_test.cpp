// Searches from the main window: the whole find-select-remove cycle, aborts through the
// pump, the controls' busy state, and folders dropped while a search runs.
#include <gtest/gtest.h>

#include <QFileInfo>

#include <set>
#include <string>
#include <vector>

#include "engine/headless_front.h"
#include "engine/search_run.h"
#include "engine/search_state.h"
#include "platform/window/msgbox.h"
#include "platform/window/winapp.h"
#include "res/resource.h"
#include "tests/app_fixture.h"
#include "tests/lists_harness.h"

using namespace apptest;

namespace {

using Groups = std::set<std::set<std::string>>;

// The rows the engine lists for these search paths, from a run without a window.
std::vector<std::string> HeadlessRows(const std::vector<std::string>& paths) {
    // Gives the same form as ReadWindowState, "H" for a header and the path for a file, so the two
    // lists compare directly. The files must exist beforehand, and the call has to come before a
    // test deletes any of them.
    CHeadlessFront front;
    front.SetKeepStatusHistory(false);
    for (const std::string& p : paths) front.AddSearchPath(p.c_str());
    CSearchRun(front).OnSearch();
    std::vector<std::string> rows;
    for (const CHeadlessFront::CRow& r : front.GetRows()) rows.emplace_back(r.nTag == 0 ? "H" : r.strText.GetString());
    return rows;
}

// Turns rows into sets, so neither the order of groups nor that of files within one matters: H, a,
// b, H, c becomes {a, b} and {c}.
Groups GroupsOf(const std::vector<std::string>& rows) {
    Groups groups;
    std::set<std::string> current;
    for (const std::string& r : rows) {
        if (r == "H") {
            // A header closes the group before it. At the first header nothing has been collected
            // yet, and the check keeps an empty set out of the result.
            if (!current.empty()) groups.insert(current);
            current.clear();
        } else {
            current.insert(r);
        }
    }
    // No header follows the last group, so it is added here.
    if (!current.empty()) groups.insert(current);
    return groups;
}

// Auto Select's outcome on rows as the grouping lists them: every file row but the first
// of its group marked.
std::string AutoSelected(const std::vector<std::string>& rows) {
    std::string marks;
    // A file is marked when the row above it is a file too. H, a, b, H, c, d gives "..M..M". The i
    // > 0 test guards the look at the row above.
    for (size_t i = 0; i < rows.size(); ++i) marks += rows[i] != "H" && i > 0 && rows[i - 1] != "H" ? 'M' : '.';
    return marks;
}

// A click on the header row at nHeader: its group's files but the first marked, nothing else.
std::string GroupSelected(const std::vector<std::string>& rows, size_t nHeader) {
    std::string marks(rows.size(), '.');
    // Starts two rows below the header to pass over the group's first file, and stops at the next
    // header. For H, a, b, c and header 0 the result is "..MM".
    for (size_t i = nHeader + 2; i < rows.size() && rows[i] != "H"; ++i) marks[i] = 'M';
    return marks;
}

// The trash is looked up by bare file name, without the folder the file came from.
std::string BaseName(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).fileName().toStdString();
}

bool Exists(const std::string& path) { return QFileInfo::exists(QString::fromStdString(path)); }

// ---- the whole cycle -------------------------------------------------------------------

class SearchCycleTest : public AppTest {};

TEST_F(SearchCycleTest, DropSearchClickHeaderDeleteClear) {
    const std::string one = Path("cycle/one");
    const std::string two = Path("cycle/two");
    // The alpha files hold 13 bytes, the bravo files 15 and the single one 8, so duplicates arise
    // just within the first two kinds: one group of three and one of two.
    const std::string alpha1 = MakeFile("cycle/one/cycle_alpha1.txt", "alpha content");
    const std::string bravo1 = MakeFile("cycle/one/cycle_bravo1.txt", "bravo content!!");
    const std::string alpha2 = MakeFile("cycle/two/cycle_alpha2.txt", "alpha content");
    const std::string bravo2 = MakeFile("cycle/two/cycle_bravo2.txt", "bravo content!!");
    const std::string alpha3 = MakeFile("cycle/two/cycle_alpha3.txt", "alpha content");
    MakeFile("cycle/two/cycle_single.txt", "only one");
    // Taken now, while the files are still in place; the steps below move some of them to the
    // trash.
    const std::vector<std::string> expectedRows = HeadlessRows({one, two});
    // The fixture answers No by default, which would refuse the deletion.
    m_nYesNoAnswer = IDYES;

    CObservedMainDlg dlg;
    bool bDropped = false;
    // The steps just take snapshots, and the checks follow after the dialog has closed. A failed
    // check therefore cannot leave the dialog open.
    WindowState afterDrop, afterSearch, afterHeaderClick, afterDelete, afterClear;
    std::string captionAfterSearch;
    bool bClearEnabledAfterSearch = false;
    size_t nHeader = 0;
    RunMain(dlg, [&] {
        bDropped = DropOnPathList(dlg, {one, two});
        afterDrop = ReadWindowState(dlg);
        // The click returns when the search has ended, because the search runs its own message
        // pump inside the handler. The next line can read the final state.
        Button(dlg, IDC_SEARCH)->click();
        afterSearch = ReadWindowState(dlg);
        captionAfterSearch = Text(dlg, IDC_SEARCH);
        bClearEnabledAfterSearch = dlg.GetDlgItem(IDC_CLEAR)->IsWindowEnabled() != FALSE;
        // The last group's header row, clicked on its folder image.
        for (size_t i = 0; i < afterSearch.resultRows.size(); ++i)
            if (afterSearch.resultRows[i] == "H") nHeader = i;
        // With the last group chosen, the marks that the search set in the group before it have to
        // disappear, so the click is tested for clearing as well as for marking.
        liststest::Click(dlg.m_listResults, liststest::RowPoint(dlg.m_listResults, int(nHeader), true));
        afterHeaderClick = ReadWindowState(dlg);
        Button(dlg, IDC_DELETE_FILES)->click();
        afterDelete = ReadWindowState(dlg);
        Button(dlg, IDC_CLEAR)->click();
        afterClear = ReadWindowState(dlg);
        PressKey(ActiveModal(), Qt::Key_Escape);
    });

    // Dropped folders become search paths in drop order.
    EXPECT_TRUE(bDropped);
    EXPECT_EQ(afterDrop.pathRows, (std::vector<std::string>{one, two}));

    // The search lists what the engine finds, completes and auto-selects.
    EXPECT_EQ(afterSearch.resultRows, expectedRows);
    // The comparison with the headless run fixes the order of rows, but both come from the same
    // engine. This one states independently which files belong together.
    EXPECT_EQ(GroupsOf(afterSearch.resultRows), (Groups{{alpha1, alpha2, alpha3}, {bravo1, bravo2}}));
    EXPECT_EQ(afterSearch.status1, "Search Complete... ");
    // The single file counts among the 6 files. The duplicates leave out the first file of each
    // group: 2 of the three alphas and 1 of the two bravos make 3.
    EXPECT_EQ(afterSearch.status2, "6 files, 2 sets of duplicates, 3 duplicate files");
    EXPECT_EQ(afterSearch.marks, AutoSelected(afterSearch.resultRows));
    EXPECT_EQ(captionAfterSearch, "Search");
    EXPECT_TRUE(bClearEnabledAfterSearch);

    // A click on a header row marks that group alone.
    EXPECT_EQ(afterHeaderClick.marks, GroupSelected(afterSearch.resultRows, nHeader));

    // Delete Files asks, then the marked files go to the trash and their rows go.
    std::vector<std::string> marked, kept;
    // Splits the rows by mark. Headers are unmarked and land in kept, so kept is also the exact
    // list expected after the deletion, in its order.
    for (size_t i = 0; i < afterHeaderClick.resultRows.size(); ++i)
        (afterHeaderClick.marks[i] == 'M' ? marked : kept).push_back(afterHeaderClick.resultRows[i]);
    // Without a marked file the loop over them below would pass without checking anything.
    ASSERT_FALSE(marked.empty());
    // Has to be fatal, because the next lines read the first box.
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].nType, MB_YESNO);
    EXPECT_EQ(m_boxes[0].caption, "twinfind");
    // The last group holds two marked files if it is the alphas and one if it is the bravos, so
    // both wordings are provided for.
    EXPECT_EQ(m_boxes[0].text, marked.size() == 1 ? std::string("Are you SURE you want to delete the selected file")
                                                  : "There are " + std::to_string(marked.size()) +
                                                        " files selected\n\nAre you SURE you want to delete them all?");
    for (const std::string& path : marked) {
        EXPECT_FALSE(Exists(path)) << path;
        EXPECT_TRUE(InTrash(BaseName(path))) << path;
    }
    for (const std::string& path : kept) {
        if (path == "H") continue;
        EXPECT_TRUE(Exists(path)) << path;
    }
    EXPECT_EQ(afterDelete.resultRows, kept);

    // Clear empties both lists and resets both status lines.
    EXPECT_TRUE(afterClear.pathRows.empty());
    EXPECT_TRUE(afterClear.resultRows.empty());
    EXPECT_EQ(afterClear.status1, "Reset");
    EXPECT_EQ(afterClear.status2, "Reset");
}

// ---- aborts ----------------------------------------------------------------------------

enum class AbortBy { PressSearch, CloseWindow };

struct AbortRow {
    std::string name;
    AbortBy by;
};
void PrintTo(const AbortRow& row, std::ostream* os) { *os << row.name; }

// AppTest already derives from ::testing::Test, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class AbortTest : public AppTest, public ::testing::WithParamInterface<AbortRow> {
protected:
    // Eight pairs of identical files, each pair of its own size.
    void MakePairs() {
        for (int i = 0; i < 8; ++i) {
            // Pair 0 is 20 times 'a' and pair 7 is 27 times 'h', so a file has its twin in the
            // other folder as its one match.
            const std::string content(size_t(20 + i), char('a' + i));
            MakeFile("abort/one/pair" + std::to_string(i) + "_a", content);
            MakeFile("abort/two/pair" + std::to_string(i) + "_b", content);
        }
    }
};

TEST_P(AbortTest, EndsAbortedWithTheRowsSoFarAutoSelected) {
    const AbortRow& row = GetParam();
    MakePairs();
    const std::vector<std::string> paths{Path("abort/one"), Path("abort/two")};
    const std::vector<std::string> fullRows = HeadlessRows(paths);
    // Eight groups of one header and two files make 24 rows. The abort is later proved by a list
    // shorter than this.
    ASSERT_EQ(fullRows.size(), 24u);

    CObservedMainDlg dlg;
    std::string captionWhenAborted;
    WindowState afterRun;
    std::string captionAfterRun;
    bool bClearEnabledAfterRun = false;
    // Starts at a value that fails the check below if the steps never get as far as reading the
    // flag.
    int nSearchingAfterRun = -1;
    const INT_PTR nResult = RunMain(dlg, [&] {
        DropOnPathList(dlg, paths);
        // Once the first group is listed, from inside the search's pump.
        Watch([&] {
            // Three rows are a header and its two files, the first complete group. Returning false
            // asks to be called again at the next turn.
            if (dlg.m_listResults.GetItemCount() < 3) return false;
            captionWhenAborted = Text(dlg, IDC_SEARCH);
            if (row.by == AbortBy::PressSearch)
                Button(dlg, IDC_SEARCH)->click();
            else
                dlg.GetWidget()->close();
            return true;
        });
        // The handler above runs while this call is still on the stack, so the same button is
        // clicked a second time from within its own first click, or the window is closed under it.
        Button(dlg, IDC_SEARCH)->click();
        nSearchingAfterRun = g_search.bSearching;
        // After a close there may be no controls left to read, so that case takes its state from
        // the WM_DESTROY snapshot further down.
        if (row.by == AbortBy::PressSearch) {
            afterRun = ReadWindowState(dlg);
            captionAfterRun = Text(dlg, IDC_SEARCH);
            bClearEnabledAfterRun = dlg.GetDlgItem(IDC_CLEAR)->IsWindowEnabled() != FALSE;
            PressKey(ActiveModal(), Qt::Key_Escape);
        }
        // After the close the dialog ends by itself once the search has returned.
    });

    EXPECT_EQ(captionWhenAborted, "Abort");
    EXPECT_EQ(nSearchingAfterRun, 0);
    // The flag is still set after the search has returned, whichever way it was stopped.
    EXPECT_EQ(g_search.bAbort, 1);
    if (row.by == AbortBy::CloseWindow) {
        EXPECT_EQ(nResult, IDCANCEL);
        EXPECT_TRUE(dlg.m_bDestroyed);
        EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
        EXPECT_EQ(AfxGetMainWnd(), nullptr);
        // From here on the checks on the final state are the same for both ways to abort.
        afterRun = dlg.m_atDestroy;
    } else {
        EXPECT_EQ(captionAfterRun, "Search");
        EXPECT_TRUE(bClearEnabledAfterRun);
    }
    EXPECT_EQ(afterRun.status1, "Search Aborted... ");
    // The rows listed before the abort stay, auto-selected; nothing after it is listed.
    ASSERT_GE(afterRun.resultRows.size(), 3u);
    // Strictly fewer rows than the full run: with 24 the search would have finished before the
    // abort took effect.
    ASSERT_LT(afterRun.resultRows.size(), fullRows.size());
    // The rows have to be the beginning of the full list, not merely some of its rows.
    EXPECT_EQ(afterRun.resultRows,
              std::vector<std::string>(fullRows.begin(), fullRows.begin() + long(afterRun.resultRows.size())));
    EXPECT_EQ(afterRun.marks, AutoSelected(afterRun.resultRows));
}

INSTANTIATE_TEST_SUITE_P(Rows, AbortTest,
                         ::testing::Values(AbortRow{"PressSearchAsAbort", AbortBy::PressSearch},
                                           AbortRow{"CloseWindowWithScClose", AbortBy::CloseWindow}),
                         [](const ::testing::TestParamInfo<AbortRow>& info) { return info.param.name; });

// ---- the controls while a search runs --------------------------------------------------

class BusyControlsTest : public AppTest {};

TEST_F(BusyControlsTest, ClearIsDisabledWhileSearching) {
    MakeFile("busy/one/same_a", "twins");
    MakeFile("busy/two/same_b", "twins");
    const std::vector<std::string> paths{Path("busy/one"), Path("busy/two")};

    CObservedMainDlg dlg;
    bool bSeen = false;
    // Starts as true, the wrong answer, so the check below cannot pass unless the value was really
    // read during the search.
    bool bClearEnabledDuring = true;
    std::string captionDuring;
    size_t nPathRowsAfterClearClick = 0;
    WindowState afterRun;
    bool bClearEnabledAfter = false;
    RunMain(dlg, [&] {
        DropOnPathList(dlg, paths);
        Watch([&] {
            // rfind with position 0 can match at the very start alone, which makes this a test for
            // a prefix.
            if (Text(dlg, IDC_STATUS1).rfind("Scanning ", 0) != 0) return false;
            bSeen = true;
            bClearEnabledDuring = dlg.GetDlgItem(IDC_CLEAR)->IsWindowEnabled() != FALSE;
            captionDuring = Text(dlg, IDC_SEARCH);
            // Qt ignores click() on a disabled button, so both search paths should still be there
            // when they are counted next.
            Button(dlg, IDC_CLEAR)->click();
            nPathRowsAfterClearClick = ReadWindowState(dlg).pathRows.size();
            return true;
        });
        Button(dlg, IDC_SEARCH)->click();
        afterRun = ReadWindowState(dlg);
        bClearEnabledAfter = dlg.GetDlgItem(IDC_CLEAR)->IsWindowEnabled() != FALSE;
        PressKey(ActiveModal(), Qt::Key_Escape);
    });

    // Shows that the watcher caught the search while it was scanning; the values taken during the
    // run mean nothing otherwise.
    ASSERT_TRUE(bSeen);
    EXPECT_FALSE(bClearEnabledDuring);
    EXPECT_EQ(captionDuring, "Abort");
    EXPECT_EQ(nPathRowsAfterClearClick, 2u);
    EXPECT_EQ(afterRun.status1, "Search Complete... ");
    EXPECT_EQ(afterRun.pathRows, paths);
    // One header and the two identical files.
    EXPECT_EQ(afterRun.resultRows.size(), 3u);
    EXPECT_TRUE(bClearEnabledAfter);
}

// ---- folders dropped during a search ---------------------------------------------------

enum class DropWhile { ScanningLastPath, Comparing };

// bScanned says whether the folder dropped at that moment is expected to contribute to the
// results.
struct DropDuringRow {
    std::string name;
    DropWhile when;
    bool bScanned;
};
void PrintTo(const DropDuringRow& row, std::ostream* os) { *os << row.name; }

class DropDuringSearchTest : public AppTest, public ::testing::WithParamInterface<DropDuringRow> {};

// The third folder holds a further copy of the first content and the sole twin of late_b1. If it
// is scanned, the first group grows to three and a second one appears; if not, late_b1 has no
// partner and a single group of two remains.
TEST_P(DropDuringSearchTest, ScannedOnlyWhileTheScanRuns) {
    const DropDuringRow& row = GetParam();
    const std::string one = Path("late/one");
    const std::string two = Path("late/two");
    const std::string three = Path("late/three");
    const std::string a1 = MakeFile("late/one/late_a1", "same same");
    const std::string b1 = MakeFile("late/one/late_b1", "pair pair pair");
    const std::string a2 = MakeFile("late/two/late_a2", "same same");
    const std::string a3 = MakeFile("late/three/late_a3", "same same");
    const std::string b3 = MakeFile("late/three/late_b3", "pair pair pair");
    const std::vector<std::string> expectedRows =
        HeadlessRows(row.bScanned ? std::vector<std::string>{one, two, three} : std::vector<std::string>{one, two});

    // The status line 1 text at which the folder is dropped.
    const std::string statusPrefix = row.when == DropWhile::ScanningLastPath ? "Scanning " + two : "Comparing ";

    CObservedMainDlg dlg;
    bool bDropped = false;
    WindowState afterRun;
    RunMain(dlg, [&] {
        DropOnPathList(dlg, {one, two});
        Watch([&] {
            const std::string status = Text(dlg, IDC_STATUS1);
            if (status.rfind(statusPrefix, 0) != 0) return false;
            // The drop arrives from inside the running search's pump. Returning true next ends the
            // watch, so the folder is dropped a single time.
            bDropped = DropOnPathList(dlg, {three});
            return true;
        });
        Button(dlg, IDC_SEARCH)->click();
        afterRun = ReadWindowState(dlg);
        PressKey(ActiveModal(), Qt::Key_Escape);
    });

    // Fails if the status text never came up or the list refused the drop; without the drop the
    // later checks would not test this case.
    ASSERT_TRUE(bDropped) << "never saw \"" << statusPrefix << "\"";
    // The folder joins the list of search paths in both cases, even when it comes too late to be
    // scanned.
    EXPECT_EQ(afterRun.pathRows, (std::vector<std::string>{one, two, three}));
    EXPECT_EQ(afterRun.status1, "Search Complete... ");
    EXPECT_EQ(afterRun.resultRows, expectedRows);
    // Written out by hand, so the expected groups do not depend on the headless run used for the
    // rows.
    const Groups expectedGroups = row.bScanned ? Groups{{a1, a2, a3}, {b1, b3}} : Groups{{a1, a2}};
    EXPECT_EQ(GroupsOf(afterRun.resultRows), expectedGroups);
}

INSTANTIATE_TEST_SUITE_P(Rows, DropDuringSearchTest,
                         ::testing::Values(DropDuringRow{"WhileTheLastPathIsScanned", DropWhile::ScanningLastPath,
                                                         true},
                                           DropDuringRow{"WhileFilesAreCompared", DropWhile::Comparing, false}),
                         [](const ::testing::TestParamInfo<DropDuringRow>& info) { return info.param.name; });

}  // namespace
