// Selected files handed over: the path list and its drop-files block, the drag out of the
// result list; and the Delete into the process's trash: its question, progress window and
// Cancel, the proof of each kept copy, its report and the rows it leaves.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "lists/dropfiles.h"
#include "lists/deletefiles.h"
#include "platform/core/blocking.h"
#include "platform/core/provedtrash.h"
#include "platform/window/msgbox.h"
#include "platform/shell/oledrag.h"
#include "platform/window/qt/qtconv.h"
#include "platform/shell/shellapi.h"
#include "tests/lists_harness.h"

using namespace liststest;

namespace {

// Rows by text: "H" a header row, "2:text" a row tagged 2, anything else a file row (seen
// as a file of its own on one device).
void FillTagged(CResultListCtrl& list, const std::vector<std::string>& rows) {
    // One counter runs over the whole call, so every file row gets an inode number of its own,
    // starting at 1. Without distinct numbers two rows could pass for two names of one file. The
    // numbers start again with each call, so filling one list twice would repeat them.
    std::uint64_t nInode = 0;
    for (const std::string& r : rows) {
        // Only the exact text "H" makes a header row. The rfind calls with position 0 look at the
        // start of the string alone, so they are prefix tests: "2:/a/x" loses its first two
        // characters and becomes the row "/a/x" with tag 2.
        if (r == "H")
            list.AppendHeaderRow();
        else if (r.rfind("2:", 0) == 0)
            list.AppendRow(r.substr(2).c_str(), 1, 2);
        else
            list.AppendFileRow(r.c_str(), SeenOnOneDevice(++nInode));
    }
}

// The bytes of a selected-file list, through its final NUL byte.
std::string ListBytes(const char* pList) {
    // Stops at the first two NUL bytes in a row, so n is the offset of the NUL that ends the last
    // path. For "/b/x\0\0" that is 4, and n + 2 gives 6 bytes. For an empty selection both NULs
    // come at once: n is 0 and the result is 2 bytes. A list without the double NUL would be read
    // past its end.
    size_t n = 0;
    while (pList[n] != '\0' || pList[n + 1] != '\0') ++n;
    // The length is passed because the list has NUL bytes inside it; a plain C string conversion
    // would keep the first path only.
    return std::string(pList, n + 2);
}

std::string Repeat(char c, size_t n) { return std::string(n, c); }

// ---- the selected-file list and its drop-files block -----------------------------------

struct ListRow {
    // Becomes the last part of the test's name, so it must be unique within its table and hold
    // only letters, digits and underscores, as GoogleTest asks.
    std::string name;
    std::vector<std::string> rows;
    // One character for each row, headers included, in row order. 'M' also occurs and stands for a
    // row marked rather than clicked; both kinds put their path into the list.
    std::string selection;  // 'S' selected, '.' not
    std::string list;       // expected bytes, final NUL included
};
// GoogleTest finds this by the type of its argument, so it must stay in the namespace of the row
// type. Without it a failing case would be described by a dump of the struct's raw bytes. The
// other row types here have a PrintTo for the same reason.
void PrintTo(const ListRow& row, std::ostream* os) { *os << row.name; }

class SelectedFileListTest : public ListsHostTest, public ::testing::WithParamInterface<ListRow> {};

// Takes one row of the table through both stages: the rows and their selection become a path list,
// whose bytes are compared in full, and that list becomes a drop-files block, which must carry the
// same bytes behind its header.
TEST_P(SelectedFileListTest, ListAndBlockBytes) {
    const ListRow& row = GetParam();
    CRecordingResultList& list = m_dlg.m_results;
    FillTagged(list, row.rows);
    SetMarkStates(list, row.selection);

    // The caller owns the list and gives it back with FreeSelectedFileList. An empty selection
    // still has to give a list, of two NUL bytes, and not a null pointer: the NoSelection row
    // relies on it.
    char* pList = list.BuildSelectedFileList();
    ASSERT_NE(pList, nullptr);
    const std::string bytes = ListBytes(pList);
    // The size is compared by itself so that a failure shows two numbers. The content goes through
    // EXPECT_TRUE, which does not print its operands: in the largest row they are over 65,000
    // bytes each.
    EXPECT_EQ(bytes.size(), row.list.size());
    EXPECT_TRUE(bytes == row.list);

    // The list is freed before the block is looked at, so the checks below hold only if the block
    // has a copy of the bytes and no pointer into the list.
    HGLOBAL hBlock = MakeDropFilesBlock(pList);
    FreeSelectedFileList(pList);
    ASSERT_NE(hBlock, nullptr);
    // The header takes 20 bytes: 4 for pFiles, 8 for the point and 4 for each of the two flags. In
    // the TwoPaths row each path has 10 characters and a NUL, so the list is 2 * 11 + 1 = 23 bytes
    // and the block 43.
    ASSERT_EQ(GlobalSize(hBlock), row.list.size() + 20);
    const auto* pHeader = static_cast<const DROPFILES*>(GlobalLock(hBlock));
    ASSERT_NE(pHeader, nullptr);
    // pFiles is the distance from the start of the block to its first path. A drop target finds
    // the list by this number, so it must match the size of the header.
    EXPECT_EQ(pHeader->pFiles, 20u);
    EXPECT_EQ(pHeader->pt.x, 0);
    EXPECT_EQ(pHeader->pt.y, 0);
    EXPECT_EQ(pHeader->fNC, 0);
    // Zero says that the paths are single-byte strings. With any other value a drop target would
    // read them as UTF-16.
    EXPECT_EQ(pHeader->fWide, 0);
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(pHeader) + 20, row.list.size()) == row.list);
    GlobalUnlock(hBlock);
    // GlobalFree answers null when it has freed the block and the handle itself when it has not.
    // The block is unlocked first, so that no lock is still held on it.
    EXPECT_EQ(GlobalFree(hBlock), nullptr);
}

using namespace std::string_literals;

// The s suffix makes each expected list a std::string with its full length; as a plain literal it
// would end at the first NUL. In PastSixtyFourKilobytes the first two paths with their NULs take
// 32,767 + 32,768 = 65,535 bytes. The third path then starts beyond that size, and the whole list
// comes to 65,541 bytes.
INSTANTIATE_TEST_SUITE_P(
    Rows, SelectedFileListTest,
    ::testing::Values(
        ListRow{"TwoPaths", {"H", "C:\\a\\x.txt", "C:\\b\\x.txt"}, ".SS", "C:\\a\\x.txt\0C:\\b\\x.txt\0\0"s},
        ListRow{"NoSelection", {"H", "/a/x", "/b/x"}, "...", "\0\0"s},
        ListRow{"HeaderSelectedGivesNoPath", {"H", "/a/x", "/b/x"}, "S.S", "/b/x\0\0"s},
        ListRow{"OnlyTagOneCounts", {"H", "2:/a/x", "/b/x"}, ".SS", "/b/x\0\0"s},
        ListRow{"MarkedAndClickedAlike", {"/a/x", "/b/x", "/c/x"}, "M.S", "/a/x\0/c/x\0\0"s},
        // 65,535 bytes and more: every path still goes in.
        ListRow{"PastSixtyFourKilobytes",
                {Repeat('a', 32766), Repeat('b', 32767), "/c/x"},
                "SSS",
                Repeat('a', 32766) + '\0' + Repeat('b', 32767) + '\0' + "/c/x" + '\0' + '\0'}),
    [](const ::testing::TestParamInfo<ListRow>& info) { return info.param.name; });

// ---- drag-out ------------------------------------------------------------------------

struct DragRow {
    std::string name;
    std::vector<std::string> rows;
    std::string states;  // set before the press
    // When set, AutoSelect chooses the rows and the states string is not used at all.
    bool bAutoSelect;    // Auto Select before the press instead
    // Index into rows, counted from zero with the headers: in kGroups row 2 is "/g/b" and row 4
    // the second header.
    int nPressRow;
    DROPEFFECT effect;                 // what the drop target answers
    bool bFailBlock;                   // the drop-files block cannot be allocated
    // In row order. An empty list also means that the drop target must not be reached even once,
    // whatever effect says.
    std::vector<std::string> dragged;  // paths the drop target receives; empty: no drag
    // The list as it must look once the drag is over. Together with statesAfter it shows which
    // rows went and that the ones left kept their marks.
    std::vector<std::string> rowsAfter;
    std::string statesAfter;
};
void PrintTo(const DragRow& row, std::ostream* os) { *os << row.name; }

// Puts a hook in the place of the real drop. The hook records what the list hands over and answers
// with the row's effect, and from that answer the list decides whether its rows go. The test body
// reads the records after the gesture.
class DragOutTest : public ListsHostTest, public ::testing::WithParamInterface<DragRow> {
protected:
    void SetUp() override {
        ListsHostTest::SetUp();
        SetDragDropHook([this](const std::vector<CString>& paths, const CString& uriList, DWORD allowed) {
            ++m_nDrags;
            // Each path is copied with its own length, so the comparison covers all its bytes,
            // also for paths of over 32,000 characters.
            for (const CString& p : paths) m_dragged.emplace_back(p.GetString(), size_t(p.GetLength()));
            m_uriList = uriList.GetString();
            m_allowed = allowed;
            return GetParam().effect;
        });
    }
    // Both hooks are cleared here, however the test body ended. The drag hook holds a pointer to
    // this fixture, and an allocation hook left in place would make later tests fail to get memory
    // blocks.
    void TearDown() override {
        SetDragDropHook({});
        SetGlobalAllocFailHook({});
        ListsHostTest::TearDown();
    }
    // Counts calls of the hook, so that a second drag from one gesture would show, and so that "no
    // drag" can be told apart from a drag with no paths.
    int m_nDrags = 0;
    std::vector<std::string> m_dragged;
    std::string m_uriList;
    DWORD m_allowed = 0;
};

// Sets up rows and selection, presses on one row and drags, then compares three things: what
// reached the drop target, which rows are left, and how those are marked.
TEST_P(DragOutTest, HandsOverTheSelectedFiles) {
    const DragRow& row = GetParam();
    CRecordingResultList& list = m_dlg.m_results;
    FillTagged(list, row.rows);
    if (row.bAutoSelect)
        list.AutoSelect();
    else
        SetMarkStates(list, row.states);
    // Set only after the rows are in place, so that it meets the drag alone. With each allocation
    // refused, the row expects no call of the drop hook and an unchanged list, even though its
    // effect says move.
    if (row.bFailBlock) SetGlobalAllocFailHook([](UINT, size_t) { return true; });

    PressAndDrag(list, RowPoint(list, row.nPressRow));

    EXPECT_EQ(m_nDrags, row.dragged.empty() ? 0 : 1);
    EXPECT_EQ(m_dragged, row.dragged);
    // Without a drag these two members still hold their initial values, so there is nothing to
    // compare.
    if (m_nDrags) {
        // The list offers copy, move and link in each case. The choice lies with the drop target,
        // whose answer comes back as the return value of the hook.
        EXPECT_EQ(m_allowed, DWORD(DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK));
        EXPECT_NE(m_uriList.find("file:///"), std::string::npos);
    }
    EXPECT_EQ(ResultRowList(list), row.rowsAfter);
    EXPECT_EQ(MarkStates(list), row.statesAfter);
    // Holds for every row of the table, also where a move has taken rows out of the list: nothing
    // may be on record as sent to the parent window.
    EXPECT_TRUE(m_dlg.m_parentNotifications.empty());
}

// Two groups: a header with three files at rows 0 to 3, and a header with two files at rows 4 to
// 6. The state strings of the rows that use it therefore have seven characters.
const std::vector<std::string> kGroups = {"H", "/g/a", "/g/b", "/g/c", "H", "/g/d", "/g/e"};
// With the slash this path has 32,766 characters, and the next one 32,767. With a NUL after each
// they fill exactly 65,535 bytes, so that a third path is the first to lie beyond.
const std::string kBig1 = "/" + Repeat('p', 32765);
const std::string kBig2 = "/" + Repeat('q', 32766);

// A row for an answer that must leave the list as it was: the header and three files are selected,
// the three files are handed over, and rows and states come back unchanged. It does not fit a
// plain move, which takes rows away.
DragRow Effect(const std::string& name, DROPEFFECT effect) {
    return DragRow{name, kGroups, "S.MM..M", false, 2, effect, false, {"/g/b", "/g/c", "/g/e"}, kGroups, "S.MM..M"};
}

// In the first row "/g/b", "/g/c" and "/g/e" go, and each group keeps one file, so both headers
// stay and "S.MM..M" shrinks to "S...". The second row also moves "/g/d", which empties the second
// group and takes its unselected header along. CopyOrMoveKeepsRows shows that only an answer of
// move alone removes rows. A press on a header starts no drag but does change marks: "..MM..M"
// becomes "......M".
INSTANTIATE_TEST_SUITE_P(
    Rows, DragOutTest,
    ::testing::Values(
        // A header row goes with the last row of its group, selected or not, and only then.
        DragRow{"MoveRemovesMovedFilesAndEmptiedHeaders",
                kGroups,
                "S.MM..M",
                false,
                2,
                DROPEFFECT_MOVE,
                false,
                {"/g/b", "/g/c", "/g/e"},
                {"H", "/g/a", "H", "/g/d"},
                "S..."},
        DragRow{"MoveTakesTheUnselectedHeaderOfAnEmptiedGroup",
                kGroups,
                "..MM.MM",
                false,
                2,
                DROPEFFECT_MOVE,
                false,
                {"/g/b", "/g/c", "/g/d", "/g/e"},
                {"H", "/g/a"},
                ".."},
        Effect("CopyKeepsRows", DROPEFFECT_COPY), Effect("LinkKeepsRows", DROPEFFECT_LINK),
        Effect("NoneKeepsRows", DROPEFFECT_NONE), Effect("CopyOrMoveKeepsRows", DROPEFFECT_COPY | DROPEFFECT_MOVE),
        DragRow{"AfterAutoSelectEverySelectedFileGoes",
                kGroups,
                "",
                true,
                3,
                DROPEFFECT_COPY,
                false,
                {"/g/b", "/g/c", "/g/e"},
                kGroups,
                "..MM..M"},
        DragRow{"ClickSelectedRowsGoWithMarkedOnes",
                kGroups,
                ".SM...S",
                false,
                2,
                DROPEFFECT_COPY,
                false,
                {"/g/a", "/g/b", "/g/e"},
                kGroups,
                ".SM...S"},
        DragRow{"MoveTakesPathsPastSixtyFourKilobytes",
                {"H", kBig1, kBig2, "/g/z"},
                "SMMM",
                false,
                1,
                DROPEFFECT_MOVE,
                false,
                {kBig1, kBig2, "/g/z"},
                {},
                ""},
        DragRow{"PressOnHeaderStartsNoDrag", kGroups, "", true, 4, DROPEFFECT_MOVE, false, {}, kGroups, "......M"},
        DragRow{"BlockCannotBeAllocated", kGroups, "S.MM..M", false, 2, DROPEFFECT_MOVE, true, {}, kGroups, "S.MM..M"}),
    [](const ::testing::TestParamInfo<DragRow>& info) { return info.param.name; });

// ---- delete into the trash -----------------------------------------------------------

struct Box {
    // Compared as a whole with the expected text, line breaks included.
    std::string text;
    // The box's type as the code passed it. MB_YESNO marks a question; the other boxes here use
    // MB_OK.
    UINT nType;
};

// The question when exactly one file is selected. For more, Many builds the text with the number
// in it, so Many(2) begins with "There are 2 files selected". Headers do not add to that number.
const char* const kOne = "Are you SURE you want to delete the selected file";
std::string Many(int n) {
    return "There are " + std::to_string(n) + " files selected\n\nAre you SURE you want to delete them all?";
}

// A file even root cannot move: what the trash must leave in place.
bool SetImmutable(const std::string& path, bool bOn) {
    // Opened for reading only, because a file that is already immutable cannot be opened for
    // writing, and the flag must also be cleared again through this function. The flag calls work
    // on a read-only descriptor.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool bOk = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (bOk) {
        // The flags are read first and only the one bit is changed, so that other attributes of
        // the file survive. Either call can fail, on a file system without such flags or for a
        // process without the right to set this one, and the function then returns false.
        flags = bOn ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        bOk = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return bOk;
}

struct DeleteRow {
    std::string name;
    // "H", a file made in the test's folder, "gone-..." a missing one, "fixed-..." an immutable one
    std::vector<std::string> rows;
    // One character for each entry of rows: '.' not selected, 'M' marked, 'S' selected by a click.
    // The files chosen by 'M' and 'S' are treated alike.
    std::string selection;
    std::vector<Box> questions;        // boxes of the command itself, in order
    // Read only when a Yes/No box opens. Rows that expect just the "NO files" box still give a
    // value, but it plays no part there.
    int nAnswer;                       // answer to a Yes/No box
    // An empty value means that Cancel is not pressed. The number is compared for equality with
    // the count of finished paths, so 4 presses once, after the fourth path.
    std::optional<UINT> nCancelAfter;  // press Cancel on the progress window after this many paths
    bool bProgressWindow;              // the shell showed its progress window
    bool bFailureReport;               // the shell reported files it could not trash
    std::vector<std::string> rowsAfter;
    std::string statesAfter;
    // Names as they are written in rows. For every file the test made, both directions are
    // checked: a name listed here must have left its folder and be in the trash, and one not
    // listed must be in its folder and not in the trash.
    std::set<std::string> trashed;  // file names now in the trash, gone from the folder
    UINT nShellSteps;               // paths the shell worked through, each with a progress call
};
void PrintTo(const DeleteRow& row, std::ostream* os) { *os << row.name; }

// Runs the delete on real files in a temporary folder, with hooks in the place of the user. One
// hook answers the boxes, the other is called for each path the shell works through and may press
// Cancel. Both note whether the main window was enabled at that moment, which can be seen only
// while the delete is running.
class DeleteFilesTest : public ListsHostTest, public ::testing::WithParamInterface<DeleteRow> {
protected:
    void SetUp() override {
        ListsHostTest::SetUp();
        ASSERT_TRUE(m_files.isValid());
        SetMessageBoxHook([this](const CString& text, UINT nType, const CString&) {
            m_boxes.push_back({text.GetString(), nType});
            m_enabledAtBox.push_back(m_dlg.IsWindowEnabled() != FALSE);
            // Only a Yes/No box gets the row's answer. A box with a single button gets IDOK, the
            // one answer it can give.
            return nType == MB_YESNO ? GetParam().nAnswer : IDOK;
        });
        SetDeleteProgressHook([this](UINT nDone, UINT) {
            m_enabledInShell.push_back(m_dlg.IsWindowEnabled() != FALSE);
            // Stays set once the window has been seen, because the window is gone by the time the
            // test body compares it.
            if (TrashProgressShowing()) m_bSawProgress = true;
            // Cancel is pressed whether or not a window is showing. The row
            // TenRowsCannotBeCancelled depends on this: with ten files there is no window, and the
            // press must change nothing.
            if (GetParam().nCancelAfter && nDone == *GetParam().nCancelAfter) PressTrashCancel();
        });
    }
    void TearDown() override {
        // Must come before the temporary folder is destroyed. An immutable file cannot be deleted,
        // so the folder would be left behind on the disk.
        for (const std::string& path : m_immutable) SetImmutable(path, false);
        SetDeleteProgressHook({});
        SetMessageBoxHook({});
        ListsHostTest::TearDown();
    }
    // "deep-..." files lie 15 folders down, with paths of 3,950 bytes.
    std::string PathOf(const std::string& name) const {
        std::string path = m_files.path().toStdString();
        if (name.rfind("deep-", 0) != 0) return path + "/" + name;
        for (int i = 0; i < 15; ++i) path += "/" + std::string(250, 'd');
        // Pads the name with 'x' until the whole path has 3,950 bytes. The fifteen folders add 15
        // * 251 = 3,765 bytes, and a slash and a name such as "deep-100" 9 more, which leaves 176
        // bytes for the temporary folder's own path and the padding. The count is unsigned, so a
        // temporary path longer than 176 bytes would not fit this sum.
        return path + "/" + name + std::string(3950 - path.size() - 1 - name.size(), 'x');
    }
    // In the trash of the process's data folder (main sets it): a .trashinfo that names
    // the file's old place, and the trashed file beside it.
    bool InTrash(const std::string& name) const {
        const QString trash = QString::fromLocal8Bit(std::getenv("XDG_DATA_HOME")) + "/Trash";
        // The trash stores the old path percent-encoded with its slashes kept, so the expected
        // line is built in the same form and compared as bytes.
        const QByteArray line = "Path=" + QUrl::toPercentEncoding(QByteArray::fromStdString(PathOf(name)), "/");
        for (const QFileInfo& info : QDir(trash + "/info").entryInfoList({"*.trashinfo"}, QDir::Files)) {
            QFile f(info.filePath());
            // Compares whole lines, not parts of them: a search for the path of "f1" inside the
            // text would also be met by the entry for "f10".
            if (!f.open(QIODevice::ReadOnly) || !f.readAll().split('\n').contains(line)) continue;
            // completeBaseName takes off just the last suffix, so "a.txt.trashinfo" leads to
            // "a.txt" in the files folder. The trash may have renamed the file to avoid a clash,
            // which is why the name comes from the info file and not from the row.
            return QFileInfo::exists(trash + "/files/" + info.completeBaseName());
        }
        return false;
    }

    QTemporaryDir m_files;
    std::vector<std::string> m_immutable;
    std::vector<Box> m_boxes;
    // Runs parallel to m_boxes: the entry at i tells whether the main window was enabled when box
    // i opened.
    std::vector<bool> m_enabledAtBox;
    std::vector<bool> m_enabledInShell;
    bool m_bSawProgress = false;
};

// Makes the files and rows, runs the delete once, then compares what was asked, what the hooks saw
// during the work, the rows that are left, and where each file is now.
TEST_P(DeleteFilesTest, TrashesConfirmedFilesAndDropsTheirRows) {
    const DeleteRow& row = GetParam();
    CRecordingResultList& list = m_dlg.m_results;
    std::vector<std::string> names;
    for (const std::string& r : row.rows) {
        if (r == "H") {
            list.AppendHeaderRow();
            continue;
        }
        if (r.rfind("gone-", 0) != 0) {
            // Makes the folders above the file. This matters for the "deep-" names, whose fifteen
            // folders do not exist yet; for other names the folder is already there.
            ASSERT_TRUE(QFileInfo(QString::fromStdString(PathOf(r))).dir().mkpath("."));
            QFile f(QString::fromStdString(PathOf(r)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("same content");
        }
        // The flag is set after the content is written, since an immutable file takes no writes.
        // The path is remembered only once the flag is really set, so TearDown clears just those
        // files. Where the flag cannot be set, the case is skipped.
        if (r.rfind("fixed-", 0) == 0) {
            if (!SetImmutable(PathOf(r), true)) GTEST_SKIP() << "this file system cannot make a file immutable";
            m_immutable.push_back(PathOf(r));
        }
        list.AppendFileRow(PathOf(r).c_str());
        names.push_back(r);
    }
    SetMarkStates(list, row.selection);

    // Returns only when the whole delete is over. The boxes, the progress calls and a press of
    // Cancel all happen inside this call, through the hooks.
    DeleteSelectedFiles(&m_dlg, list);

    // The command's own boxes come first, with their exact texts and types.
    ASSERT_GE(m_boxes.size(), row.questions.size());
    for (size_t i = 0; i < row.questions.size(); ++i) {
        EXPECT_EQ(m_boxes[i].text, row.questions[i].text) << i;
        EXPECT_EQ(m_boxes[i].nType, row.questions[i].nType) << i;
    }
    // Beyond the questions there may be one box more, the report, and only when the row expects a
    // failure. After a Cancel alone no box follows.
    EXPECT_EQ(m_boxes.size(), row.questions.size() + (row.bFailureReport ? 1 : 0));
    // The window is disabled while the shell works, and enabled again afterwards.
    for (size_t i = row.questions.size(); i < m_boxes.size(); ++i) EXPECT_FALSE(m_enabledAtBox[i]);
    // One call for each path the shell got to. A path that is missing or cannot be moved counts
    // too, so FilesLeftInPlaceKeepTheirRows expects 4 calls for 2 trashed files, while a Cancel
    // after four of eleven leaves it at 4.
    EXPECT_EQ(m_enabledInShell.size(), row.nShellSteps);
    for (bool bEnabled : m_enabledInShell) EXPECT_FALSE(bEnabled);
    EXPECT_TRUE(m_dlg.IsWindowEnabled());
    EXPECT_EQ(m_bSawProgress, row.bProgressWindow);

    std::vector<std::string> rowsAfter;
    for (const std::string& r : row.rowsAfter) rowsAfter.push_back(r == "H" ? r : PathOf(r));
    EXPECT_EQ(ResultRowList(list), rowsAfter);
    EXPECT_EQ(MarkStates(list), row.statesAfter);
    for (const std::string& name : names) {
        // These files did not exist at any point, so their absence says nothing about the delete.
        // Only their row is checked, above.
        if (name.rfind("gone-", 0) == 0) continue;
        const bool bTrashed = row.trashed.count(name) != 0;
        // Both checks are needed: the first alone would also pass for a file that was erased
        // outright instead of being moved to the trash.
        EXPECT_EQ(!QFileInfo::exists(QString::fromStdString(PathOf(name))), bTrashed) << name;
        EXPECT_EQ(InTrash(name), bTrashed) << name;
    }
}

// Gives n + 1 rows: the header and then "f0" to "f" followed by n - 1. A selection string for it
// needs n + 1 characters.
std::vector<std::string> Files(int n) {
    std::vector<std::string> v{"H"};
    for (int i = 0; i < n; ++i) v.push_back("f" + std::to_string(i));
    return v;
}
// The range is half open: Names(0, 4) gives "f0" to "f3". Rows counts the same way, so Names(0, k)
// and Rows(k, n) split the n files of Files(n) without overlap.
std::set<std::string> Names(int nFrom, int nTo) {
    std::set<std::string> s;
    for (int i = nFrom; i < nTo; ++i) s.insert("f" + std::to_string(i));
    return s;
}
std::vector<std::string> Deep(int n) {
    std::vector<std::string> v{"H"};
    // Counting from 100 gives each number three digits for up to 900 files, so all the names have
    // the same length before PathOf pads them. DeepNames must count in the same way to name the
    // same files.
    for (int i = 0; i < n; ++i) v.push_back("deep-" + std::to_string(100 + i));
    return v;
}
std::set<std::string> DeepNames(int nFrom, int nTo) {
    std::set<std::string> s;
    for (int i = nFrom; i < nTo; ++i) s.insert("deep-" + std::to_string(100 + i));
    return s;
}
// Without a header, unlike Files: a caller that expects the header to stay has to put it in front.
std::vector<std::string> Rows(int nFrom, int nTo) {
    std::vector<std::string> v;
    for (int i = nFrom; i < nTo; ++i) v.push_back("f" + std::to_string(i));
    return v;
}

// Ten files are worked through without a progress window and eleven with one, and the limit counts
// files: in SelectedHeaderIsNoEleventhFile eleven rows are selected, but one is a header, so the
// question says 10 and no window shows. A header goes only when its group has no file row left. A
// file that could not be moved keeps its row and its mark, while a missing one loses its row yet
// still brings up the report.
INSTANTIATE_TEST_SUITE_P(
    Rows, DeleteFilesTest,
    ::testing::Values(DeleteRow{.name = "NothingSelected",
                                .rows = {"H", "a", "b"},
                                .selection = "...",
                                .questions = {{"There are NO files selected!", MB_OK}},
                                .nAnswer = IDYES,
                                .nCancelAfter = std::nullopt,
                                .bProgressWindow = false,
                                .bFailureReport = false,
                                .rowsAfter = {"H", "a", "b"},
                                .statesAfter = "...",
                                .trashed = {},
                                .nShellSteps = 0},
                      DeleteRow{.name = "OneFile",
                                .rows = {"H", "a", "b"},
                                .selection = "..M",
                                .questions = {{kOne, MB_YESNO}},
                                .nAnswer = IDYES,
                                .nCancelAfter = std::nullopt,
                                .bProgressWindow = false,
                                .bFailureReport = false,
                                .rowsAfter = {"H", "a"},
                                .statesAfter = "..",
                                .trashed = {"b"},
                                .nShellSteps = 1},
                      // The question counts files: a selected header row names none.
                      DeleteRow{.name = "HeaderNotCounted",
                                .rows = {"H", "a", "b"},
                                .selection = "SSM",
                                .questions = {{Many(2), MB_YESNO}},
                                .nAnswer = IDYES,
                                .nCancelAfter = std::nullopt,
                                .bProgressWindow = false,
                                .bFailureReport = false,
                                .rowsAfter = {},
                                .statesAfter = "",
                                .trashed = {"a", "b"},
                                .nShellSteps = 2},
                      DeleteRow{.name = "HeaderAndOneFileAsksForOne",
                                .rows = {"H", "a", "b"},
                                .selection = "S.M",
                                .questions = {{kOne, MB_YESNO}},
                                .nAnswer = IDYES,
                                .nCancelAfter = std::nullopt,
                                .bProgressWindow = false,
                                .bFailureReport = false,
                                .rowsAfter = {"H", "a"},
                                .statesAfter = "S.",
                                .trashed = {"b"},
                                .nShellSteps = 1},
                      DeleteRow{.name = "OnlyHeadersSelectedIsNoFile",
                                .rows = {"H", "a", "b", "H", "c", "d"},
                                .selection = "S..S..",
                                .questions = {{"There are NO files selected!", MB_OK}},
                                .nAnswer = IDYES,
                                .nCancelAfter = std::nullopt,
                                .bProgressWindow = false,
                                .bFailureReport = false,
                                .rowsAfter = {"H", "a", "b", "H", "c", "d"},
                                .statesAfter = "S..S..",
                                .trashed = {},
                                .nShellSteps = 0},
                      DeleteRow{.name = "OneFileAnsweredNo",
                                .rows = {"H", "a", "b"},
                                .selection = "..M",
                                .questions = {{kOne, MB_YESNO}},
                                .nAnswer = IDNO,
                                .nCancelAfter = std::nullopt,
                                .bProgressWindow = false,
                                .bFailureReport = false,
                                .rowsAfter = {"H", "a", "b"},
                                .statesAfter = "..M",
                                .trashed = {},
                                .nShellSteps = 0},
                      DeleteRow{.name = "NoChangesNothing",
                                .rows = {"H", "a", "b"},
                                .selection = ".MM",
                                .questions = {{Many(2), MB_YESNO}},
                                .nAnswer = IDNO,
                                .nCancelAfter = std::nullopt,
                                .bProgressWindow = false,
                                .bFailureReport = false,
                                .rowsAfter = {"H", "a", "b"},
                                .statesAfter = ".MM",
                                .trashed = {},
                                .nShellSteps = 0},
                      DeleteRow{.name = "TenRowsQuietly",
                                .rows = Files(10),
                                .selection = "." + std::string(10, 'M'),
                                .questions = {{Many(10), MB_YESNO}},
                                .nAnswer = IDYES,
                                .nCancelAfter = std::nullopt,
                                .bProgressWindow = false,
                                .bFailureReport = false,
                                .rowsAfter = {},
                                .statesAfter = "",
                                .trashed = Names(0, 10),
                                .nShellSteps = 10},
                      DeleteRow{.name = "ElevenFilesWithProgress",
                                .rows = Files(12),
                                .selection = "." + std::string(11, 'M') + ".",
                                .questions = {{Many(11), MB_YESNO}},
                                .nAnswer = IDYES,
                                .nCancelAfter = std::nullopt,
                                .bProgressWindow = true,
                                .bFailureReport = false,
                                .rowsAfter = {"H", "f11"},
                                .statesAfter = "..",
                                .trashed = Names(0, 11),
                                .nShellSteps = 11},
                      DeleteRow{.name = "SelectedHeaderIsNoEleventhFile",
                                .rows = Files(11),
                                .selection = "S" + std::string(10, 'M'),
                                .questions = {{Many(10), MB_YESNO}},
                                .nAnswer = IDYES,
                                .nCancelAfter = std::nullopt,
                                .bProgressWindow = false,
                                .bFailureReport = false,
                                .rowsAfter = {"H", "f10"},
                                .statesAfter = "S.",
                                .trashed = Names(0, 10),
                                .nShellSteps = 10},
                      DeleteRow{.name = "TenRowsCannotBeCancelled",
                                .rows = Files(10),
                                .selection = "." + std::string(10, 'M'),
                                .questions = {{Many(10), MB_YESNO}},
                                .nAnswer = IDYES,
                                .nCancelAfter = 4u,
                                .bProgressWindow = false,
                                .bFailureReport = false,
                                .rowsAfter = {},
                                .statesAfter = "",
                                .trashed = Names(0, 10),
                                .nShellSteps = 10},
                      // Cancelled after four: the rows of the files left in place stay, still selected.
                      DeleteRow{.name = "CancelledRowsStay",
                                .rows = Files(11),
                                .selection = "." + std::string(11, 'M'),
                                .questions = {{Many(11), MB_YESNO}},
                                .nAnswer = IDYES,
                                .nCancelAfter = 4u,
                                .bProgressWindow = true,
                                .bFailureReport = false,
                                .rowsAfter =
                                    [] {
                                        // Files 0 to 3 went before the Cancel took effect, which
                                        // leaves "f4" to "f10". These are seven rows behind the
                                        // header, as the seven marks in statesAfter say.
                                        auto v = Rows(4, 11);
                                        v.insert(v.begin(), "H");
                                        return v;
                                    }(),
                                .statesAfter = "." + std::string(7, 'M'),
                                .trashed = Names(0, 4),
                                .nShellSteps = 4},
                      // A file gone before its turn is not in place: its row goes too.
                      DeleteRow{.name = "FilesLeftInPlaceKeepTheirRows",
                                .rows = {"H", "a", "fixed-b", "gone-c", "d"},
                                .selection = ".MMMS",
                                .questions = {{Many(4), MB_YESNO}},
                                .nAnswer = IDYES,
                                .nCancelAfter = std::nullopt,
                                .bProgressWindow = false,
                                .bFailureReport = true,
                                .rowsAfter = {"H", "fixed-b"},
                                .statesAfter = ".M",
                                .trashed = {"a", "d"},
                                .nShellSteps = 4},
                      // A list of 67,168 bytes, past the 65,535 that once cut it short.
                      DeleteRow{.name = "SeventeenLongPathsAllGo",
                                .rows = Deep(17),
                                .selection = "." + std::string(17, 'M'),
                                .questions = {{Many(17), MB_YESNO}},
                                .nAnswer = IDYES,
                                .nCancelAfter = std::nullopt,
                                .bProgressWindow = true,
                                .bFailureReport = false,
                                .rowsAfter = {},
                                .statesAfter = "",
                                .trashed = DeepNames(0, 17),
                                .nShellSteps = 17},
                      DeleteRow{.name = "GoneFileLeavesWithItsRow",
                                .rows = {"H", "a", "gone-b", "c"},
                                .selection = ".MMS",
                                .questions = {{Many(3), MB_YESNO}},
                                .nAnswer = IDYES,
                                .nCancelAfter = std::nullopt,
                                .bProgressWindow = false,
                                .bFailureReport = true,
                                .rowsAfter = {},
                                .statesAfter = "",
                                .trashed = {"a", "c"},
                                .nShellSteps = 3}),
    [](const ::testing::TestParamInfo<DeleteRow>& info) { return info.param.name; });

// ---- the copy a delete keeps, proved on disk ------------------------------------------

// Rows: "H" a header; "gone-x" a file that is not there; "changed-x" a file whose content
// changed since the search; "link-x:y" a hard link to y and "sym-x:y" a symbolic link to
// y (y made earlier in the rows); "trash-x" a file of the same content in the trash's
// files folder; "recycled-x" one in a Windows drive's recycle bin beside the files;
// "eio-x" a file that cannot be examined (the file layer's fault seam says
// EIO); any other name a file of the same content. Each row is listed with what a search
// would have seen of it; then the changed files change. afterMove: what another program
// does to the kept copy right after a file went ("remove", "rewrite", "link": a symbolic
// link to the file that went takes its place).
struct KeepRow {
    std::string name;
    // A link's target follows the colon. PathOf leaves the colon and what follows out of the file
    // name, so rowsAfter, trashed and kept name such a file without it: "link-b:a" here, "link-b"
    // there.
    std::vector<std::string> rows;
    std::string selection;
    std::vector<std::string> rowsAfter;
    std::string statesAfter;
    // A file made for the row and not listed here must still be there afterwards, unless the
    // afterMove hook itself touched it.
    std::set<std::string> trashed;            // names gone from their place
    // Covers files that were refused before any move. Files that were moved and then brought back
    // belong in putBack, because the report names them in a section of their own.
    std::map<std::string, std::string> kept;  // name -> the reason the report gives
    std::string afterMove = {};
    std::map<std::string, std::string> putBack = {};  // name -> the reason the report gives
};
void PrintTo(const KeepRow& row, std::ostream* os) { *os << row.name; }

// Lets a test decide what the delete finds on disk at each stage. The fault hook makes chosen
// paths fail when they are examined, and the move hook changes the kept copy in the short time
// between a file's move and the check that follows it. Every question is answered with Yes.
class KeptCopyTest : public ListsHostTest, public ::testing::WithParamInterface<KeepRow> {
protected:
    void SetUp() override {
        ListsHostTest::SetUp();
        ASSERT_TRUE(m_files.isValid());
        SetMessageBoxHook([this](const CString& text, UINT nType, const CString&) {
            m_boxes.push_back({text.GetString(), nType});
            return nType == MB_YESNO ? IDYES : IDOK;
        });
        // This seam takes a plain function and a context pointer, so the lambda can capture
        // nothing and gets the fixture through the pointer. An answer of 0 lets the file operation
        // go on; any other value is the error it reports.
        SetFileFaultHook(
            [](const char* path, void* pContext) {
                const auto* self = static_cast<const KeptCopyTest*>(pContext);
                return self->m_unreadable.count(path) ? EIO : 0;
            },
            this);
        SetProvedTrashMoveHook([this](const CString&, const CString& kept) {
            const std::string& what = GetParam().afterMove;
            const std::string path = kept.GetString();
            // Acts on the first move only. In a row with two selected files the second one then
            // meets the disk as the first move left it. m_moves goes up only in rows that set
            // afterMove.
            if (what.empty() || m_moves++ > 0) return;
            m_touched.insert(path);
            // For "link" the old file must be removed first as well, since symlink does not
            // replace a name that exists.
            if (what == "remove" || what == "link") {
                EXPECT_EQ(unlink(path.c_str()), 0);
            }
            // Writes into the existing file, so its name and inode stay while its size goes from
            // 12 to 17 bytes. The "remove" case, by contrast, leaves no file under the name.
            if (what == "rewrite") Write(path, "rewritten content");
            if (what == "link") {
                // The row with "link" selects one file, so m_lastSelected is the file that has
                // just been moved. The new link points at nothing until that file is put back, and
                // would then lead to that very file: it is no second copy.
                EXPECT_EQ(symlink(m_lastSelected.c_str(), path.c_str()), 0);
            }
        });
    }
    // The hooks go first, since each one refers to this fixture. The files placed in the trash lie
    // outside the temporary folder, which would not take them along, so they are removed one by
    // one.
    void TearDown() override {
        SetProvedTrashMoveHook({});
        SetFileFaultHook(nullptr, nullptr);
        for (const std::string& p : m_inTrash) QFile::remove(QString::fromStdString(p));
        SetMessageBoxHook({});
        ListsHostTest::TearDown();
    }
    std::string PathOf(const std::string& spec) const {
        const std::string name = spec.substr(0, spec.find(':'));
        // The trash is shared by all the tests of the process. The temporary folder's own name is
        // added at the end so that files of different tests do not meet there.
        if (name.rfind("trash-", 0) == 0)
            return std::string(std::getenv("XDG_DATA_HOME")) + "/Trash/files/" + name + "-" +
                   QFileInfo(m_files.path()).fileName().toStdString();
        if (name.rfind("recycled-", 0) == 0) return m_files.path().toStdString() + "/$RECYCLE.BIN/S-1-5-21/" + name;
        return m_files.path().toStdString() + "/" + name;
    }
    // A failed ASSERT here leaves this function only, not its caller. The same holds for Make.
    static void Write(const std::string& path, const char* pszContent) {
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pszContent);
    }
    // Puts on disk what one row's name asks for. The prefixes are tested in turn: a missing file
    // and the two kinds of link are finished early, and whatever is left ends in an ordinary file
    // with the common content.
    void Make(const std::string& spec) {
        const std::string path = PathOf(spec);
        const std::string target = spec.find(':') == std::string::npos ? "" : PathOf(spec.substr(spec.find(':') + 1));
        if (spec.rfind("gone-", 0) == 0) return;
        // A hard link needs its target to exist, so the target has to come earlier in the rows.
        // The two names then share one inode, and deleting one would not leave a second copy of
        // the bytes.
        if (spec.rfind("link-", 0) == 0) {
            ASSERT_EQ(link(target.c_str(), path.c_str()), 0) << path;
            return;
        }
        if (spec.rfind("sym-", 0) == 0) {
            ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
            return;
        }
        // The folder is made if needed, because the process's trash may not have been used yet.
        // The path is noted for TearDown.
        if (spec.rfind("trash-", 0) == 0) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(QString::fromStdString(path)).path()));
            m_inTrash.push_back(path);
        }
        if (path.find("/$RECYCLE.BIN/") != std::string::npos) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(QString::fromStdString(path)).path()));
        }
        // The file is written like any other and is really readable. Only the fault hook, which
        // looks the path up in this set, makes it fail.
        if (spec.rfind("eio-", 0) == 0) m_unreadable.insert(path);
        Write(path, "same content");
    }

    QTemporaryDir m_files;
    std::vector<Box> m_boxes;
    std::vector<std::string> m_inTrash;
    std::set<std::string> m_unreadable;
    std::string m_lastSelected;
    int m_moves = 0;
    // The test body leaves these paths out when it checks which files are still in place, because
    // their state is the work of the hook and not of the delete.
    std::set<std::string> m_touched;  // what the hook changed behind the delete's back
};

TEST_P(KeptCopyTest, SelectedFileGoesOnlyWhileItsKeptCopyHoldsItsBytes) {
    const KeepRow& row = GetParam();
    CRecordingResultList& list = m_dlg.m_results;
    for (const std::string& r : row.rows) {
        if (r == "H") {
            list.AppendHeaderRow();
            continue;
        }
        Make(r);
        // Needed because a failed ASSERT inside Make returns only from Make. Without this the test
        // would go on with a file that was not made.
        if (HasFatalFailure()) return;
        CFileSeen seen;
        bool bRegular = false;
        // Records what the file looks like now, before the "changed-" files are rewritten. The row
        // keeps this view, and the delete can later tell from it that the file on disk is another.
        GetFileSeen(PathOf(r).c_str(), &seen, &bRegular);
        list.AppendFileRow(PathOf(r).c_str(), seen);
    }
    // Changed since the search: new bytes, at a time the file's stamp tells apart.
    usleep(20000);
    // A second pass over the rows, after all of them are listed. Rewriting a file before its row
    // is added would put the new state into the row, and nothing would count as changed.
    for (const std::string& r : row.rows) {
        if (r.rfind("changed-", 0) == 0) Write(PathOf(r), "other content");
    }
    SetMarkStates(list, row.selection);
    for (int r = 0; r < list.GetItemCount(); ++r) {
        // Keeps the path of the last selected row, since each one found replaces the one before.
        // The hook for "link" uses it as the target of its link.
        if (list.GetItemState(r, LVIS_SELECTED) & LVIS_SELECTED) m_lastSelected = list.GetItemText(r, 0).GetString();
    }

    DeleteSelectedFiles(&m_dlg, list);

    std::vector<std::string> rowsAfter;
    for (const std::string& r : row.rowsAfter) rowsAfter.push_back(r == "H" ? r : PathOf(r));
    EXPECT_EQ(ResultRowList(list), rowsAfter);
    EXPECT_EQ(MarkStates(list), row.statesAfter);
    for (const std::string& r : row.rows) {
        if (r == "H" || r.rfind("gone-", 0) == 0 || m_touched.count(PathOf(r))) continue;
        const std::string name = r.substr(0, r.find(':'));
        struct stat st;
        // Uses lstat so that a symbolic link is judged by itself. With stat, a link whose target
        // is gone would look as if it had been removed too.
        EXPECT_EQ(lstat(PathOf(r).c_str(), &st) != 0, row.trashed.count(name) != 0) << name;
    }
    // The question, then the report when anything stayed; it names each such file with
    // its reason, in the section of what became of it.
    const bool bReport = !row.kept.empty() || !row.putBack.empty();
    // The count is asserted and not just expected, because the report is read from the second box
    // below.
    ASSERT_EQ(m_boxes.size(), bReport ? 2u : 1u);
    if (!bReport) return;
    const std::string& report = m_boxes[1].text;
    EXPECT_EQ(m_boxes[1].nType, UINT(MB_OK));
    const std::size_t nKeptAt = report.find("These files were kept where they are, so that their content is not lost:");
    const std::size_t nPutBackAt =
        report.find("These files were put back where they were, because their kept copy did not hold after the move:");
    // Each heading must be there exactly when the row expects files under it, so an empty section
    // counts as an error too.
    EXPECT_EQ(nKeptAt != std::string::npos, !row.kept.empty()) << report;
    EXPECT_EQ(nPutBackAt != std::string::npos, !row.putBack.empty()) << report;
    for (const auto& [name, reason] : row.kept) {
        // The file's path stands on a line of its own and the reason on the next, indented by four
        // spaces. The leading line break makes the match begin at the start of a line.
        const std::size_t at = report.find("\n" + PathOf(name) + "\n    " + reason);
        EXPECT_NE(at, std::string::npos) << name << "\n" << report;
        // Finding the entry is not enough, it must stand under the right heading: after the one
        // for kept files and, when both sections are there, before the one for files put back.
        EXPECT_TRUE(at > nKeptAt && (nPutBackAt == std::string::npos || at < nPutBackAt)) << name;
    }
    for (const auto& [name, reason] : row.putBack) {
        EXPECT_GT(report.find("\n" + PathOf(name) + "\n    " + reason), nPutBackAt) << name << "\n" << report;
    }
}

// kSelfChangedReason speaks of the selected file itself, the other three of the file that was to
// stay in its place.
const char kGoneReason[] = "its kept copy is gone";
const char kChangedReason[] = "its kept copy has changed";
const char kSelfChangedReason[] = "it has changed since the search";
const char kSameReason[] = "its kept copy is the same file";

// One sound copy is enough: with "gone-a" and "changed-b" of no use, "c" still lets "d" go. In
// AnotherKeptCopySaves "link-c" is the same file as "a", but "d" is a copy of its own, so "link-c"
// goes. Where all files of a group are selected there is no copy to prove, and they go even when
// one has changed. In KeptCopyRemovedAfterTheFirstFile "b" is moved, loses its copy and comes
// back, and "c" is then refused before any move.
INSTANTIATE_TEST_SUITE_P(
    Rows, KeptCopyTest,
    ::testing::Values(
        KeepRow{"KeptCopyThere", {"H", "a", "b", "c"}, "..MM", {"H", "a"}, "..", {"b", "c"}, {}},
        KeepRow{"KeptCopyGone", {"H", "gone-a", "b"}, "..M", {"H", "gone-a", "b"}, "..M", {}, {{"b", kGoneReason}}},
        KeepRow{"KeptCopyChanged",
                {"H", "changed-a", "b", "c"},
                "..MM",
                {"H", "changed-a", "b", "c"},
                "..MM",
                {},
                {{"b", kChangedReason}, {"c", kChangedReason}}},
        KeepRow{"KeptCopyIsAHardLink",
                {"H", "a", "link-b:a"},
                "..M",
                {"H", "a", "link-b"},
                "..M",
                {},
                {{"link-b", kSameReason}}},
        KeepRow{"KeptCopyIsASymbolicLink",
                {"H", "a", "sym-b:a"},
                ".M.",
                {"H", "a", "sym-b"},
                ".M.",
                {},
                {{"a", kSameReason}}},
        KeepRow{"KeptCopyInTheTrash",
                {"H", "trash-a", "b"},
                "..M",
                {"H", "trash-a", "b"},
                "..M",
                {},
                {{"b", "its kept copy is in the trash"}}},
        KeepRow{"KeptCopyInARecycleBin",
                {"H", "recycled-a", "b"},
                "..M",
                {"H", "recycled-a", "b"},
                "..M",
                {},
                {{"b", "its kept copy is in the trash"}}},
        KeepRow{"OneGoodKeptCopyIsEnough",
                {"H", "gone-a", "changed-b", "c", "d"},
                "....M",
                {"H", "gone-a", "changed-b", "c"},
                "....",
                {"d"},
                {}},
        // Each file is proved on its own: a kept copy that is another name of one selected
        // file keeps that one, and still proves the others.
        KeepRow{"KeptCopySameAsAnotherSelectedFile",
                {"H", "a", "b", "link-c:a"},
                "..MM",
                {"H", "a", "link-c"},
                "..M",
                {"b"},
                {{"link-c", kSameReason}}},
        KeepRow{"AnotherKeptCopySaves",
                {"H", "a", "b", "link-c:a", "d"},
                "..MM.",
                {"H", "a", "d"},
                "...",
                {"b", "link-c"},
                {}},
        KeepRow{"EveryFileSelectedGoesAsAsked", {"H", "changed-a", "b"}, ".MM", {}, "", {"changed-a", "b"}, {}},
        // Each group is checked on its own.
        KeepRow{"OnlyTheGroupWithoutACopyStays",
                {"H", "a", "b", "H", "gone-c", "d"},
                "..M..M",
                {"H", "a", "H", "gone-c", "d"},
                "....M",
                {"b"},
                {{"d", kGoneReason}}},
        KeepRow{"SelectedFileChangedItselfStays",
                {"H", "a", "changed-b", "c"},
                "..MM",
                {"H", "a", "changed-b"},
                "..M",
                {"c"},
                {{"changed-b", kSelfChangedReason}}},
        // What cannot be examined keeps the file: only "no such file" is gone.
        KeepRow{"SelectedFileCannotBeExamined",
                {"H", "a", "eio-b"},
                "..M",
                {"H", "a", "eio-b"},
                "..M",
                {},
                {{"eio-b", "it could not be read to compare with its kept copy: Input/output error"}}},
        KeepRow{"KeptCopyCannotBeExamined",
                {"H", "eio-a", "b"},
                "..M",
                {"H", "eio-a", "b"},
                "..M",
                {},
                {{"b", "its kept copy could not be read: Input/output error"}}},
        // Each file is proved just before it goes: the second of a group finds its kept
        // copy gone after the first went.
        KeepRow{"KeptCopyRemovedAfterTheFirstFile",
                {"H", "a", "b", "c"},
                "..MM",
                {"H", "a", "b", "c"},
                "..MM",
                {},
                {{"c", kGoneReason}},
                "remove",
                {{"b", "its kept copy was gone after the move"}}},
        // After the move the kept copy must still be the file it was: else the file comes
        // back, and its row stays, selected.
        KeepRow{"KeptCopyRewrittenDuringTheMove",
                {"H", "a", "b"},
                "..M",
                {"H", "a", "b"},
                "..M",
                {},
                {},
                "rewrite",
                {{"b", "its kept copy changed during the move"}}},
        KeepRow{"KeptCopyReplacedByALinkToTheFile",
                {"H", "a", "b"},
                "..M",
                {"H", "a", "b"},
                "..M",
                {},
                {},
                "link",
                {{"b", "its kept copy was gone after the move"}}}),
    [](const ::testing::TestParamInfo<KeepRow>& info) { return info.param.name; });

// ---- thousands of selected files in one go -------------------------------------------

// Original paths of everything in the process's trash, from the Path= lines of its
// .trashinfo files.
std::set<std::string> TrashedPaths() {
    // A set, so a path that was trashed twice appears once. It tells which old places the trash
    // has recorded but does not look for the trashed files beside the records, as InTrash does. It
    // reads the folder once for any number of lookups.
    std::set<std::string> paths;
    const QString info = QString::fromLocal8Bit(std::getenv("XDG_DATA_HOME")) + "/Trash/info";
    for (const QFileInfo& fi : QDir(info).entryInfoList({"*.trashinfo"}, QDir::Files)) {
        QFile f(fi.filePath());
        if (!f.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("Path=")) paths.insert(QByteArray::fromPercentEncoding(line.mid(5)).toStdString());
    }
    return paths;
}

// ---- the Delete's loop: progress, Cancel, names shown, report ----------------------------

// A window of the Delete's progress, while it shows.
QWidget* ProgressWindow() {
    // The window is known by its object name. One that still exists but is hidden does not count,
    // so null means that the user sees no progress window. The caller does not own the pointer and
    // should use it only while the window is up.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("TrashProgress") && w->isVisible()) return w;
    return nullptr;
}

// Files of one content behind the rows, every box answered Yes or OK and recorded, and
// the progress seam handed to the test's own callback.
class DeleteLoopTest : public ListsHostTest {
protected:
    // The two callbacks work together with the members: m_nAnswer decides the answer to questions,
    // m_calls collects every pair of done and total, and m_onProgress, when a test sets it, runs
    // inside the delete right after its pair is recorded.
    void SetUp() override {
        ListsHostTest::SetUp();
        ASSERT_TRUE(m_files.isValid());
        SetMessageBoxHook([this](const CString& text, UINT nType, const CString&) {
            m_boxes.push_back({std::string(text.GetString(), size_t(text.GetLength())), nType});
            return nType == MB_YESNO ? m_nAnswer : IDOK;
        });
        SetDeleteProgressHook([this](UINT nDone, UINT nTotal) {
            m_calls.emplace_back(nDone, nTotal);
            if (m_onProgress) m_onProgress(nDone, nTotal);
        });
    }
    // Also clears the hooks that only some tests set, so that none of them outlives the test that
    // set it.
    void TearDown() override {
        SetDeleteProgressHook({});
        SetProvedTrashProvenHook({});
        SetFileFaultHook(nullptr, nullptr);
        SetMessageBoxHook({});
        // m_trashAside is filled only when RefuseTrash got as far as moving the trash away. The
        // file that blocks the place has to go first, because a folder cannot be renamed onto a
        // file.
        if (!m_trashAside.isEmpty()) {
            QFile::remove(m_trash);
            QDir().rename(m_trashAside, m_trash);
        }
        ListsHostTest::TearDown();
    }
    std::string PathOf(const std::string& name) const { return m_files.path().toStdString() + "/" + name; }
    // A file row for a file of the same content (none on disk when bMake is false).
    void AddFile(const std::string& name, bool bMake = true) {
        // The row is added in both cases. Without the file it is a row for a file that has gone,
        // which is what the reports on missing files need.
        if (bMake) {
            QFile f(QString::fromStdString(PathOf(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("same content");
        }
        m_dlg.m_results.AppendFileRow(PathOf(name).c_str());
    }
    // Rows "H" and names, those that start with "gone" or end with " gone" naming no
    // file; selection as SetMarkStates takes it.
    void Fill(const std::vector<std::string>& rows, const std::string& selection) {
        for (const std::string& r : rows) {
            // The length test asks for at least one character before " gone". The ending lets a
            // test give a missing file a name with special characters in front, which the "gone"
            // prefix would not allow.
            const bool bGone = r.rfind("gone", 0) == 0 || (r.size() > 5 && r.substr(r.size() - 5) == " gone");
            if (r == "H")
                m_dlg.m_results.AppendHeaderRow();
            else
                AddFile(r, !bGone);
        }
        SetMarkStates(m_dlg.m_results, selection);
    }
    // The trash refuses every file: a file takes the place of its folder in the data
    // folder, which lies on the test folder's device (else its own trash would serve).
    void RefuseTrash() {
        m_trash = QString::fromLocal8Bit(std::getenv("XDG_DATA_HOME")) + "/Trash";
        struct stat here, home;
        ASSERT_EQ(stat(m_files.path().toLocal8Bit().constData(), &here), 0);
        ASSERT_EQ(stat(std::getenv("XDG_DATA_HOME"), &home), 0);
        // The skip ends this function only. A caller must look at IsSkipped and return by itself,
        // or it would go on with a trash that still works. Nothing has been moved at this point,
        // so TearDown has nothing to restore.
        if (here.st_dev != home.st_dev) GTEST_SKIP() << "the test folder has a trash of its own";
        m_trashAside = m_trash + ".aside";
        // If there is no trash yet, nothing is renamed, and the file below still takes the place.
        // TearDown then just removes that file.
        QDir().rename(m_trash, m_trashAside);
        // Nothing can be created below a plain file, and the system's error for trying is "Not a
        // directory", the text the report test expects.
        QFile f(m_trash);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    bool InPlace(const std::string& name) const { return QFileInfo::exists(QString::fromStdString(PathOf(name))); }

    QTemporaryDir m_files;
    std::vector<Box> m_boxes;
    int m_nAnswer = IDYES;
    // The arguments of each progress call, done and total, in the order of the calls. Their number
    // tells how many files the delete got through.
    std::vector<std::pair<UINT, UINT>> m_calls;
    std::function<void(UINT, UINT)> m_onProgress;
    QString m_trash, m_trashAside;
};

std::vector<std::string> Named(const std::string& prefix, int n) {
    std::vector<std::string> v;
    // Counting from 100 keeps the names equally long for up to 900 files, so that no name is the
    // beginning of another.
    for (int i = 0; i < n; ++i) v.push_back(prefix + std::to_string(100 + i));
    return v;
}

// The progress window shows only past ten files, or past 64 MiB to read for the proofs,
// with a bar over all the files and its Cancel, and is gone when the Delete ends. While a
// proof reads, the window answers (a timer of the window's thread keeps firing).
struct ProgressRow {
    std::string name;
    int nFiles;          // selected, beside one kept file
    std::size_t nBytes;  // in each file
    bool bShown;
};
void PrintTo(const ProgressRow& row, std::ostream* os) { *os << row.name; }

// Adds only the hook that slows down reads. The test body clears it as well, but a failed ASSERT
// would leave the body before that, so it is cleared here again.
class DeleteProgressTest : public DeleteLoopTest, public ::testing::WithParamInterface<ProgressRow> {
protected:
    void TearDown() override {
        SetBlockingCallHook({});
        DeleteLoopTest::TearDown();
    }
};

TEST_P(DeleteProgressTest, WindowShowsOnlyPastTenFilesOrALongRead) {
    const ProgressRow& row = GetParam();
    const std::vector<std::string> names = Named("f", row.nFiles);
    const QByteArray content(qsizetype(row.nBytes), 'c');
    for (const std::string& name : names) {
        QFile f(QString::fromStdString(PathOf(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QFile kept(QString::fromStdString(PathOf("kept")));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write(content);
    // Closed by hand because this file object lives until the end of the test. The content must be
    // on disk before the delete reads it; the files of the loop above are closed at the end of
    // each turn.
    kept.close();
    CResultListCtrl& list = m_dlg.m_results;
    list.AppendHeaderRow();
    list.AppendFileRow(PathOf("kept").c_str());
    for (const std::string& name : names) list.AppendFileRow(PathOf(name).c_str());
    // The header and the kept file stay unselected. With one file left in the group, each selected
    // file has to be proved against it, which causes the reading that this test is about.
    SetMarkStates(list, ".." + std::string(names.size(), 'M'));
    // Runs inside the delete, once for each file, and so is the only place where the window can be
    // looked at. The locals it refers to outlive the call of the delete.
    m_onProgress = [&](UINT nDone, UINT nTotal) {
        QWidget* w = ProgressWindow();
        EXPECT_EQ(w != nullptr, row.bShown);
        if (!w) return;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Moving to Trash"));
        const auto* bar = w->findChild<QProgressBar*>();
        ASSERT_NE(bar, nullptr);
        // The bar counts files, not bytes: its end is the number of selected files, and after the
        // third of eleven it must stand at 3.
        EXPECT_EQ(bar->maximum(), int(nTotal));
        EXPECT_EQ(bar->value(), int(nDone));
        const auto* cancel = w->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
        EXPECT_TRUE(cancel->isEnabled());
    };
    // Each read a little slow, so that a proof takes many of the window's pump intervals.
    SetBlockingCallHook({[](void*) { usleep(1000); }, nullptr, nullptr});
    int nTicks = 0;
    QTimer timer;
    // A tick counts only while the progress window is visible. The timer belongs to this thread,
    // so it can fire during the delete only if the window's events are being handled in between.
    QObject::connect(&timer, &QTimer::timeout, [&] { nTicks += ProgressWindow() ? 1 : 0; });
    timer.start(5);
    DeleteSelectedFiles(&m_dlg, list);
    timer.stop();
    SetBlockingCallHook({});

    // One call after each file, with the count going up by one: for ten files (1, 10), (2, 10) and
    // so on to (10, 10).
    std::vector<std::pair<UINT, UINT>> expected;
    for (int i = 1; i <= row.nFiles; ++i) expected.emplace_back(UINT(i), UINT(row.nFiles));
    EXPECT_EQ(m_calls, expected);
    EXPECT_EQ(ProgressWindow(), nullptr);  // gone once the Delete returns
    EXPECT_EQ(m_boxes.size(), 1u);         // the question only
    for (const std::string& name : names) EXPECT_FALSE(InPlace(name)) << name;
    EXPECT_EQ(ResultRowList(list), (std::vector<std::string>{"H", PathOf("kept")}));
    // The number of ticks means something only in rows with a window; in the others each tick adds
    // nothing and the count stays at zero.
    if (row.bShown) {
        EXPECT_GE(nTicks, 5) << "the window did not answer while the proofs read";
    }
}

// In the last row one file is selected, far below the count limit. But its proof reads that file
// and the kept one, 33 MiB each, so 66 MiB lie ahead and pass the limit of 64 MiB.
INSTANTIATE_TEST_SUITE_P(Counts, DeleteProgressTest,
                         ::testing::Values(ProgressRow{"TenQuietly", 10, 12, false},
                                           ProgressRow{"ElevenWithProgress", 11, 12, true},
                                           ProgressRow{"OneLongProofWithProgress", 1, std::size_t{33} << 20, true}),
                         [](const ::testing::TestParamInfo<ProgressRow>& info) { return info.param.name; });

// Cancel stops before the next file: the files before it went with their rows, the rest
// stay where they are with their rows, still selected; no report follows.
struct CancelRow {
    std::string name;
    int nFiles;
    // Counts from one, and may equal nFiles: Cancel then comes when there is no next file to stop
    // at.
    UINT nCancelAfter;
};
void PrintTo(const CancelRow& row, std::ostream* os) { *os << row.name; }

class DeleteCancelTest : public DeleteLoopTest, public ::testing::WithParamInterface<CancelRow> {};

// The whole group is selected here, so no kept copy has to be proved. What differs between the
// rows is only the point at which Cancel is pressed.
TEST_P(DeleteCancelTest, CancelStopsBeforeTheNextFile) {
    const CancelRow& row = GetParam();
    const std::vector<std::string> names = Named("f", row.nFiles);
    std::vector<std::string> rows{"H"};
    rows.insert(rows.end(), names.begin(), names.end());
    Fill(rows, "." + std::string(names.size(), 'M'));
    m_onProgress = [&](UINT nDone, UINT) {
        if (nDone != row.nCancelAfter) return;
        // Each row of the table has at least eleven files, so the window must be up. If it were
        // not, the press would mean nothing and the test would fail for a misleading reason.
        ASSERT_TRUE(TrashProgressShowing());
        PressTrashCancel();
    };
    DeleteSelectedFiles(&m_dlg, m_dlg.m_results);
    // The last call is the one in which Cancel was pressed: the files left in place are not
    // reported as progress.
    EXPECT_EQ(m_calls.size(), size_t(row.nCancelAfter));
    std::vector<std::string> left;
    for (int i = 0; i < row.nFiles; ++i) {
        // Files go in row order, so the first nCancelAfter names are the ones taken. For 12 files
        // and a Cancel after 2, indexes 0 and 1 are gone and 2 to 11 remain.
        const bool bTaken = UINT(i) < row.nCancelAfter;
        EXPECT_EQ(InPlace(names[size_t(i)]), !bTaken) << i;
        if (!bTaken) left.push_back(PathOf(names[size_t(i)]));
    }
    // The header stays only with at least one file behind it. In AfterLastOfEleven nothing is
    // left, so the list must be empty and the state string too.
    if (!left.empty()) left.insert(left.begin(), "H");
    EXPECT_EQ(ResultRowList(m_dlg.m_results), left);
    EXPECT_EQ(MarkStates(m_dlg.m_results), left.empty() ? "" : "." + std::string(left.size() - 1, 'M'));
    EXPECT_EQ(m_boxes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Points, DeleteCancelTest,
                         ::testing::Values(CancelRow{"AfterFirstOfEleven", 11, 1},
                                           CancelRow{"AfterSecondOfTwelve", 12, 2},
                                           CancelRow{"AfterLastOfEleven", 11, 11}),
                         [](const ::testing::TestParamInfo<CancelRow>& info) { return info.param.name; });

// Cancel pressed while a file is being proved is seen at the window's next pump: that
// file is not moved, and the Delete stops there.
TEST_F(DeleteLoopTest, CancelDuringAProofStopsAtThatFile) {
    const std::vector<std::string> names = Named("f", 11);
    std::vector<std::string> rows{"H", "kept"};
    rows.insert(rows.end(), names.begin(), names.end());
    Fill(rows, ".." + std::string(names.size(), 'M'));
    // The fault hook is a plain function, so the path to wait for and the note that the press was
    // made reach it through this struct.
    struct CPress {
        std::string path;
        bool bPressed = false;
    } press{PathOf(names[5])};
    SetFileFaultHook(
        [](const char* path, void* pContext) {
            auto* p = static_cast<CPress*>(pContext);
            // Presses once, at the first look at the sixth file while the progress window is
            // showing. Looks at that file before the window is up are passed over, because there
            // is no Cancel yet. The answer is 0 on every path, so the hook causes no read error.
            if (p->bPressed || p->path != path || !TrashProgressShowing()) return 0;
            p->bPressed = true;
            PressTrashCancel();
            usleep(20000);  // past the window's pump interval
            return 0;
        },
        &press);
    DeleteSelectedFiles(&m_dlg, m_dlg.m_results);
    EXPECT_TRUE(press.bPressed);
    // Files 0 to 4 were finished before the press. The sixth was being proved and gets neither a
    // move nor a progress call.
    EXPECT_EQ(m_calls.size(), 5u);
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(InPlace(names[i]), i >= 5) << i;
    EXPECT_TRUE(InPlace("kept"));
    // The header and the kept file make 2, and the files 5 to 10 still in place make 6.
    EXPECT_EQ(m_dlg.m_results.GetItemCount(), 2 + 6);
    EXPECT_EQ(m_boxes.size(), 1u);
}

// Each selected file is proved once, in row order, still in its place when its turn comes.
TEST_F(DeleteLoopTest, FilesAreProvedInRowOrder) {
    // Selects "b" and "c" of the first group and "f" of the second. Each group keeps at least one
    // unselected file, so all three have to be proved.
    Fill({"H", "a", "b", "c", "H", "d", "e", "f"}, "..MM...M");
    std::vector<std::string> proved;
    std::vector<bool> inPlace;
    // Called once a file's proof has succeeded and before it is moved, so the file must still be
    // found under its old path here.
    SetProvedTrashProvenHook([&](const CString& selected, const CString&) {
        proved.emplace_back(selected.GetString());
        inPlace.push_back(QFileInfo::exists(QString::fromLocal8Bit(selected.GetString())));
    });
    DeleteSelectedFiles(&m_dlg, m_dlg.m_results);
    EXPECT_EQ(proved, (std::vector<std::string>{PathOf("b"), PathOf("c"), PathOf("f")}));
    EXPECT_EQ(inPlace, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(ResultRowList(m_dlg.m_results),
              (std::vector<std::string>{"H", PathOf("a"), "H", PathOf("d"), PathOf("e")}));
}

// Names with characters that would break, hide or garble the line they are shown on: the
// file goes by its exact bytes, and the progress window and the report show each such
// character as a visible symbol. The report keeps its own lines and its sections' order.
struct ShownNameRow {
    std::string name;
    // Used as it is to make the file and to look it up in the trash. Only the texts on screen
    // replace characters in it.
    std::string bytes;    // the file's name
    std::string visible;  // UTF-8, as shown
};
void PrintTo(const ShownNameRow& row, std::ostream* os) { *os << row.name; }

class DeleteShownNameTest : public DeleteLoopTest, public ::testing::WithParamInterface<ShownNameRow> {};

TEST_P(DeleteShownNameTest, ProgressWindowShowsSymbolsAndTheBytesGoExactly) {
    const ShownNameRow& row = GetParam();
    // Past ten files, for the progress window; the named one fourth.
    std::vector<std::string> rows{"H", "f0", "f1", "f2", row.bytes};
    // Four files and these seven make eleven, just enough for the progress window to appear.
    for (const std::string& name : Named("g", 7)) rows.push_back(name);
    Fill(rows, "." + std::string(rows.size() - 1, 'M'));
    QString label;
    Qt::TextFormat format = Qt::AutoText;
    m_onProgress = [&](UINT nDone, UINT) {
        // At the fourth call the label still names the fourth file, the one under test. It is
        // copied out because the window no longer exists when the delete returns.
        if (nDone != 4) return;
        QWidget* w = ProgressWindow();
        ASSERT_NE(w, nullptr);
        const auto* pLabel = w->findChild<QLabel*>();
        ASSERT_NE(pLabel, nullptr);
        label = pLabel->text();
        format = pLabel->textFormat();
    };
    DeleteSelectedFiles(&m_dlg, m_dlg.m_results);
    EXPECT_EQ(label.toStdString(), "Moving \"" + row.visible + "\" to the trash");
    // With the automatic format Qt would guess from the text whether it is markup, and a name like
    // the one in the Markup row could be drawn in bold with its tags left out.
    EXPECT_EQ(format, Qt::PlainText) << "a name that looks like markup is not read as markup";
    EXPECT_FALSE(InPlace(row.bytes));
    EXPECT_EQ(TrashedPaths().count(PathOf(row.bytes)), 1u) << "the exact bytes went to the trash";
}

TEST_P(DeleteShownNameTest, ReportKeepsItsLinesAndShowsTheNamesSymbols) {
    const ShownNameRow& row = GetParam();
    RefuseTrash();
    // RefuseTrash can end early by a skip or a failure, and either one returns only from there.
    if (IsSkipped() || HasFatalFailure()) return;
    // The group selected whole: each file goes as asked; one is not there at all.
    Fill({"H", row.bytes, row.bytes + " gone"}, ".MM");
    DeleteSelectedFiles(&m_dlg, m_dlg.m_results);
    ASSERT_EQ(m_boxes.size(), 2u);
    const std::string dir = m_files.path().toStdString() + "/";
    // Compares the report as a whole, so that an unreplaced line break in a name, a missing blank
    // line or sections in another order all fail. The refused file comes first with its reason
    // below it, and the missing one follows without a reason.
    EXPECT_EQ(m_boxes[1].text,
              "These files could not be moved to the trash and were left where they are:\n"
              "\n" +
                  dir + row.visible +
                  "\n    the trash refused it: Not a directory"
                  "\n\n"
                  "These files were no longer there:\n"
                  "\n" +
                  dir + row.visible + " gone");
    EXPECT_EQ(m_boxes[1].nType, UINT(MB_OK));
    EXPECT_TRUE(InPlace(row.bytes));
    // The refused file keeps its row, selected; the gone one's goes.
    EXPECT_EQ(ResultRowList(m_dlg.m_results), (std::vector<std::string>{"H", PathOf(row.bytes)}));
    EXPECT_EQ(MarkStates(m_dlg.m_results), ".M");
}

INSTANTIATE_TEST_SUITE_P(Names, DeleteShownNameTest,
                         ::testing::Values(ShownNameRow{"Plain", "refused.txt", "refused.txt"},
                                           ShownNameRow{"Newline", "two\nlines", "two\u21B5lines"},
                                           ShownNameRow{"TabAndDelete", "a\tb\x7F", "a\u2409b\u2421"},
                                           ShownNameRow{"EscapeSequence", "\x1B[31mred", "\u241B[31mred"},
                                           ShownNameRow{"NextLine",
                                                        "a\xC2\x85"
                                                        "b",
                                                        "a\u21B5b"},
                                           ShownNameRow{"LineAndParagraphSeparators",
                                                        "a\xE2\x80\xA8"
                                                        "b\xE2\x80\xA9"
                                                        "c",
                                                        "a\u21B5b\u21B5c"},
                                           ShownNameRow{"C1Control",
                                                        "a\xC2\x9B"
                                                        "b",
                                                        "a\u2426b"},
                                           ShownNameRow{"Markup", "<b>bold &amp; <i>", "<b>bold &amp; <i>"}),
                         [](const ::testing::TestParamInfo<ShownNameRow>& info) { return info.param.name; });

// A long report names twenty files of a section and counts the rest.
TEST_F(DeleteLoopTest, LongReportNamesTwentyAndCountsTheRest) {
    // None of these 25 files exists, so the report has just the one section, and all the rows go,
    // with the header.
    const std::vector<std::string> gone = Named("gone", 25);
    std::vector<std::string> rows{"H"};
    rows.insert(rows.end(), gone.begin(), gone.end());
    Fill(rows, "." + std::string(gone.size(), 'M'));
    DeleteSelectedFiles(&m_dlg, m_dlg.m_results);
    ASSERT_EQ(m_boxes.size(), 2u);
    const std::string& text = m_boxes[1].text;
    EXPECT_EQ(text.rfind("These files were no longer there:\n", 0), 0u) << text;
    // The line breaks on both sides make sure that a full line matches. Indexes 0 to 19 must be
    // named and 20 to 24 must not, which are the 5 that the last line counts.
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(text.find("\n" + PathOf(gone[size_t(i)]) + "\n") != std::string::npos, i < 20) << i;
    EXPECT_NE(text.find("\n... and 5 more."), std::string::npos) << text;
    EXPECT_EQ(m_dlg.m_results.GetItemCount(), 0);
}

// The two ways in which a selection can leave the list. Both are tried on the same thousand groups
// and must end with the same rows.
enum class Hand { Delete, DragMove };
struct ManyRow {
    std::string name;
    Hand hand;
};
void PrintTo(const ManyRow& row, std::ostream* os) { *os << row.name; }

// 1,000 groups of three files with paths of 300 bytes: after Auto Select, 2,000 selected
// paths make a list of 602,001 bytes, where 65,535 bytes once held 217 of them.
class ManySelectedTest : public ListsHostTest, public ::testing::WithParamInterface<ManyRow> {
protected:
    // Hides the list of rows of the same name further up; inside this class the name is a number.
    static constexpr int kGroups = 1000;
    void SetUp() override {
        ListsHostTest::SetUp();
        ASSERT_TRUE(m_files.isValid());
        const std::string folder = m_files.path().toStdString() + "/" + std::string(200, 'd');
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
        for (int g = 0; g < kGroups; ++g) {
            // An empty row with two zeros serves as the group's header; in the expected rows below
            // it counts as an "H".
            m_dlg.m_results.AppendRow("", 0, 0);
            for (int i = 0; i < 3; ++i) {
                std::string path = folder + "/g" + std::to_string(g) + "-" + std::to_string(i) + "-";
                // Fills the name up to a path of exactly 300 bytes. The long folder name and the
                // longest number take 209 of them, so the temporary folder's path may have at most
                // 91 bytes. With a NUL each path takes 301 bytes, which gives 2,000 * 301 + 1 =
                // 602,001.
                path += std::string(300 - path.size(), 'x');
                QFile f(QString::fromStdString(path));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                // The three files of a group share their content, and no two groups do. The delete
                // compares each selected file with the kept one, so the copies must really be
                // equal.
                f.write(QByteArray::number(g));
                // Closed before SeenNow looks at the file, so that what the row records is the
                // finished file and not one still waiting for its bytes.
                f.close();
                m_dlg.m_results.AppendFileRow(path.c_str(), SeenNow(path));
                (i == 0 ? m_kept : m_selected).push_back(path);
            }
        }
        SetMessageBoxHook([this](const CString& text, UINT nType, const CString&) {
            m_boxes.push_back(text.GetString());
            return nType == MB_YESNO ? IDYES : IDOK;
        });
        // Answers every drag with a move, which makes the list drop the rows. It does not touch
        // the files themselves, so the drag case compares paths and rows, not what became of the
        // selected files.
        SetDragDropHook([this](const std::vector<CString>& paths, const CString&, DWORD) {
            for (const CString& p : paths) m_dragged.emplace_back(p.GetString(), size_t(p.GetLength()));
            return DROPEFFECT(DROPEFFECT_MOVE);
        });
    }
    void TearDown() override {
        SetDragDropHook({});
        SetMessageBoxHook({});
        ListsHostTest::TearDown();
    }
    QTemporaryDir m_files;
    std::vector<std::string> m_kept, m_selected, m_dragged, m_boxes;
};

TEST_P(ManySelectedTest, EverySelectedPathGoesInOne) {
    CRecordingResultList& list = m_dlg.m_results;
    list.AutoSelect();
    // Two of each group of three. The count is asserted first, because a wrong selection would
    // make all the later comparisons fail without showing why.
    ASSERT_EQ(list.GetSelectedCount(), 2000u);

    if (GetParam().hand == Hand::Delete) {
        DeleteSelectedFiles(&m_dlg, list);
        // One box is the question alone. If there is a report as well, its text is printed, since
        // it holds the reason for each file that stayed.
        ASSERT_EQ(m_boxes.size(), 1u) << (m_boxes.size() > 1 ? m_boxes[1] : "");
        EXPECT_EQ(m_boxes[0], Many(2000));
        // Collected once before the loop: reading thousands of info files again for each of the
        // 2,000 paths would take far too long.
        const std::set<std::string> trashed = TrashedPaths();
        for (const std::string& path : m_selected) {
            EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path))) << path;
            EXPECT_EQ(trashed.count(path), 1u) << path;
        }
    } else {
        // Row 0 is the first header and row 1 its kept file, so row 2 is the first selected one.
        // The press has to fall on a selected row for the whole selection to be dragged.
        PressAndDrag(list, RowPoint(list, 2));
        // Also compares the order: the paths must arrive as the rows stand, group by group.
        EXPECT_EQ(m_dragged, m_selected);
    }
    for (const std::string& path : m_kept) EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path))) << path;
    std::vector<std::string> rowsAfter;
    // Every group keeps its header and its first file, so 2,000 of the 4,000 rows remain, and none
    // of them is marked.
    for (const std::string& path : m_kept) rowsAfter.insert(rowsAfter.end(), {"H", path});
    EXPECT_EQ(ResultRowList(list), rowsAfter);
    EXPECT_EQ(MarkStates(list), std::string(rowsAfter.size(), '.'));
}

INSTANTIATE_TEST_SUITE_P(Hands, ManySelectedTest,
                         ::testing::Values(ManyRow{"Delete", Hand::Delete}, ManyRow{"DragMove", Hand::DragMove}),
                         [](const ::testing::TestParamInfo<ManyRow>& info) { return info.param.name; });

}  // namespace
