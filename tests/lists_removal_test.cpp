// Removals never merge groups: after a delete (with files the trash refuses, or a Cancel),
// a move or RemoveMarked, every group still holds files of one content, so Auto Select
// leaves one copy of every content unmarked; and no delete takes the last live copy of a
// content whose group the user did not select whole, whatever changed on disk meanwhile,
// before the delete or while it runs (writers in place and through a shared mapping
// among it), and some rows name files as a bindfs view of the folder shows them.
// The rows stand for real files in a temporary folder; the trash is the process's own
// (lists_main sets it).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "lists/deletefiles.h"
#include "platform/core/provedtrash.h"
#include "platform/core/trash.h"
#include "platform/window/msgbox.h"
#include "platform/shell/oledrag.h"
#include "platform/shell/shellapi.h"
#include "tests/engine_mounts.h"
#include "tests/lists_harness.h"

using namespace liststest;

namespace {

// Something is at the path itself; a link counts, wherever it leads.
bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool IsRegular(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ReadAll(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// The host dialog, files behind the rows, and the shell's seams answered as a user would:
// Yes to the question, OK to the failure report, Cancel in the progress window after
// m_nCancelAfter paths; a drop target that moves the files it gets into a folder of its own.
class RemovalFixture : public ListsHostTest {
protected:
    void SetUp() override {
        ListsHostTest::SetUp();
        ASSERT_TRUE(m_files.isValid());
        ASSERT_TRUE(QDir(m_files.path()).mkdir("dropped"));
        SetMessageBoxHook([this](const CString& text, UINT nType, const CString&) {
            if (std::string(text.GetString()).find("kept where they are") != std::string::npos) ++m_nKeptReports;
            if (std::string(text.GetString()).find("put back where they were") != std::string::npos)
                ++m_nPutBackReports;
            if (std::string(text.GetString()).find("may be this file seen through it") != std::string::npos)
                ++m_nKeptViewReports;
            if (std::string(text.GetString()).find("may be its kept copy seen through it") != std::string::npos)
                ++m_nSelectedViewReports;
            return nType == MB_YESNO ? IDYES : IDOK;
        });
        SetDeleteProgressHook([this](UINT nDone, UINT nTotal) {
            if (m_onProgress) m_onProgress(nDone, nTotal);
            if (m_nCancelAfter == 0 || nDone != m_nCancelAfter) return;
            if (TrashProgressShowing()) ++m_nCancels;
            PressTrashCancel();
        });
        SetDragDropHook([this](const std::vector<CString>& paths, const CString&, DWORD) {
            ++m_nDrags;
            if (m_dropEffect == DROPEFFECT_MOVE) {
                for (const CString& p : paths) {
                    const std::string to = Path("dropped/" + std::to_string(m_nDropped++));
                    QFile::rename(QString::fromLocal8Bit(p.GetString()), QString::fromStdString(to));
                }
            }
            return m_dropEffect;
        });
    }
    void TearDown() override {
        SetProvedTrashMoveHook({});
        SetDragDropHook({});
        SetDeleteProgressHook({});
        SetMessageBoxHook({});
        ListsHostTest::TearDown();
    }

    std::string Path(const std::string& name) const { return m_files.path().toStdString() + "/" + name; }

    // A file row for a file of that content, made on disk; tag 2 makes a row the
    // transfer leaves out of its list, tag 0 no row.
    void AppendFile(const std::string& name, const std::string& content, DWORD_PTR dwTag = 1) {
        const std::string path = Path(name);
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content.c_str());
        f.close();
        m_content[path] = content;
        // A file row carries what a search would have seen of it, as Auto Select wants.
        if (dwTag == CResultListCtrl::TAG_FILE)
            m_dlg.m_results.AppendFileRow(path.c_str(), SeenNow(path));
        else if (dwTag != 0)
            m_dlg.m_results.AppendRow(path.c_str(), 1, dwTag);
    }

    // The path of each row, "H" for a header row.
    std::vector<std::string> Rows() const { return ResultRowList(m_dlg.m_results); }

    // Empty when every group holds files of one content, each file row under a header.
    std::string GroupFault() const {
        const std::vector<std::string> rows = Rows();
        std::string groupContent;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i] == "H") {
                groupContent.clear();
                continue;
            }
            const auto it = m_content.find(rows[i]);
            if (it == m_content.end()) return "row " + std::to_string(i) + " names no file of the test";
            if (i == 0) return "file row 0 has no header";
            if (groupContent.empty()) groupContent = it->second;
            if (it->second != groupContent)
                return "row " + std::to_string(i) + " of content " + it->second + " in a group of " + groupContent;
        }
        return {};
    }

    // Runs Auto Select; empty when it left some row of every content still listed unmarked.
    std::string AutoSelectFault() {
        CResultListCtrl& list = m_dlg.m_results;
        list.AutoSelect();
        const std::vector<std::string> texts = Texts(list);
        std::map<std::string, int> unmarked;
        for (int i = 0; i < list.GetItemCount(); ++i) {
            if (list.GetItemData(i) == 0) continue;
            int& n = unmarked[m_content[texts[size_t(i)]]];
            if (!(list.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED)) ++n;
        }
        for (const auto& [content, n] : unmarked)
            if (n == 0) return "Auto Select marked every listed copy of content " + content;
        return {};
    }

    QTemporaryDir m_files;
    std::map<std::string, std::string> m_content;  // path -> content
    UINT m_nCancelAfter = 0;
    DROPEFFECT m_dropEffect = DROPEFFECT_MOVE;
    int m_nDropped = 0;
    int m_nDrags = 0;
    int m_nCancels = 0;
    int m_nKeptReports = 0;
    int m_nPutBackReports = 0;
    int m_nKeptViewReports = 0;                    // a kept copy refused as a possible view of the file
    int m_nSelectedViewReports = 0;                // a file refused as a possible view of its kept copy
    std::function<void(UINT, UINT)> m_onProgress;  // after each path of a delete, before any Cancel
};

// ---- the cases of the fault --------------------------------------------------------

enum class Act { Click, CtrlClick, ShiftClick };
struct Step {
    Act act;
    int nRow;
};
enum class Removal { Delete, Move, RemoveMarked };

struct RemovalRow {
    std::string name;
    std::string rows;  // "H" a header; "a1" a file of content a; "2:a1" one tagged 2
    std::vector<Step> steps;
    Removal removal;
    std::set<std::string> refused;  // files gone before the delete
    UINT nCancelAfter;              // Cancel in the progress window after this many paths
    std::string appended;           // files the search appends afterwards to its last group
    std::string rowsAfter;          // before Auto Select
};
void PrintTo(const RemovalRow& row, std::ostream* os) { *os << row.name; }

class RemovalTest : public RemovalFixture, public ::testing::WithParamInterface<RemovalRow> {};

std::string Bare(const std::string& word) { return word.rfind("2:", 0) == 0 ? word.substr(2) : word; }

TEST_P(RemovalTest, LeavesEveryGroupOneContent) {
    const RemovalRow& row = GetParam();
    CRecordingResultList& list = m_dlg.m_results;
    for (const std::string& w : Words(row.rows)) {
        if (w == "H")
            list.AppendRow("", 0, 0);
        else
            AppendFile(Bare(w), Bare(w).substr(0, 1), w == Bare(w) ? 1 : 2);
    }
    for (const Step& s : row.steps) {
        const Qt::KeyboardModifiers mods = s.act == Act::CtrlClick    ? Qt::ControlModifier
                                           : s.act == Act::ShiftClick ? Qt::ShiftModifier
                                                                      : Qt::NoModifier;
        ScrollIntoView(list, s.nRow);
        Click(list, RowPoint(list, s.nRow), mods);
    }
    for (const std::string& name : row.refused) ASSERT_TRUE(QFile::remove(QString::fromStdString(Path(name))));
    m_nCancelAfter = row.nCancelAfter;
    const std::vector<std::string> rowsBefore = Rows();
    std::set<std::string> selectedBefore;
    for (int r = list.GetNextItem(-1, LVNI_SELECTED); r != -1; r = list.GetNextItem(r, LVNI_SELECTED))
        selectedBefore.insert(rowsBefore[size_t(r)]);

    switch (row.removal) {
    case Removal::Delete: DeleteSelectedFiles(&m_dlg, list); break;
    case Removal::Move: {
        // The press that starts the drag is on a selected file row.
        int r = list.GetNextItem(-1, LVNI_SELECTED);
        while (r != -1 && list.GetItemData(r) != 1) r = list.GetNextItem(r, LVNI_SELECTED);
        ASSERT_NE(r, -1);
        ScrollIntoView(list, r);
        PressAndDrag(list, RowPoint(list, r));
        EXPECT_EQ(m_nDrags, 1);
        break;
    }
    case Removal::RemoveMarked: list.RemoveMarked(); break;
    }
    EXPECT_EQ(m_nCancels, row.nCancelAfter ? 1 : 0);
    for (const std::string& w : Words(row.appended)) AppendFile(w, w.substr(0, 1));

    std::vector<std::string> expected;
    for (const std::string& w : Words(row.rowsAfter)) expected.push_back(w == "H" ? w : Path(Bare(w)));
    EXPECT_EQ(Rows(), expected);
    // A row goes when its file left its place (RemoveMarked aside), and only then; a file
    // gone beforehand loses its row only to the delete that selected it.
    const std::vector<std::string> rowsAfter = Rows();
    for (const std::string& r : rowsBefore) {
        if (r == "H" || row.removal == Removal::RemoveMarked) continue;
        const bool bListed = std::find(rowsAfter.begin(), rowsAfter.end(), r) != rowsAfter.end();
        const bool bGoneUnseen = row.refused.count(r.substr(r.rfind('/') + 1)) && !selectedBefore.count(r);
        EXPECT_EQ(bListed, Exists(r) || bGoneUnseen) << r;
    }
    EXPECT_EQ(GroupFault(), "");
    EXPECT_EQ(AutoSelectFault(), "");
}

const std::string kAB = "H a1 a2 H b1 b2";
const std::string kSixes = "H a1 a2 a3 a4 a5 a6 H b1 b2 b3 b4 b5 b6";

INSTANTIATE_TEST_SUITE_P(
    Cases, RemovalTest,
    ::testing::Values(
        // a2 to b1 by Shift-click: b's header stays over b2.
        RemovalRow{
            "ShiftRangeDeleted", kAB, {{Act::Click, 2}, {Act::ShiftClick, 4}}, Removal::Delete, {}, 0, "", "H a1 H b2"},
        RemovalRow{
            "ShiftRangeMoved", kAB, {{Act::Click, 2}, {Act::ShiftClick, 4}}, Removal::Move, {}, 0, "", "H a1 H b2"},
        RemovalRow{"ShiftRangeRemoveMarked",
                   kAB,
                   {{Act::Click, 2}, {Act::ShiftClick, 4}},
                   Removal::RemoveMarked,
                   {},
                   0,
                   "",
                   "H a1 H b2"},
        // a2 to b2, with files of the second group gone before the delete: they are not
        // in place, so their rows go with the rest.
        RemovalRow{"SecondGroupGoneBeforehand",
                   kAB,
                   {{Act::Click, 2}, {Act::ShiftClick, 5}},
                   Removal::Delete,
                   {"b1", "b2"},
                   0,
                   "",
                   "H a1"},
        RemovalRow{"OneOfTheSecondGroupGoneBeforehand",
                   kAB,
                   {{Act::Click, 2}, {Act::ShiftClick, 5}},
                   Removal::Delete,
                   {"b2"},
                   0,
                   "",
                   "H a1"},
        // a2 and b2, with b1, the copy b2 leaves, gone: b2 is kept back and keeps its group.
        RemovalRow{"KeptBackFileKeepsItsGroup",
                   kAB,
                   {{Act::Click, 2}, {Act::CtrlClick, 5}},
                   Removal::Delete,
                   {"b1"},
                   0,
                   "",
                   "H a1 H b1 b2"},
        // Twelve selected, so the progress window shows; Cancel after the first group's files.
        RemovalRow{"CancelAfterTheFirstGroup",
                   kSixes,
                   {{Act::Click, 2}, {Act::ShiftClick, 13}},
                   Removal::Delete,
                   {},
                   5,
                   "",
                   "H a1 H b1 b2 b3 b4 b5 b6"},
        RemovalRow{"CancelInsideTheSecondGroup",
                   kSixes,
                   {{Act::Click, 2}, {Act::ShiftClick, 13}},
                   Removal::Delete,
                   {},
                   7,
                   "",
                   "H a1 H b3 b4 b5 b6"},
        // b2's row is not in the moved list, so it stays with its header.
        RemovalRow{"MoveWithARowNotInTheList",
                   "H a1 a2 H b1 2:b2 b3",
                   {{Act::Click, 2}, {Act::ShiftClick, 6}},
                   Removal::Move,
                   {},
                   0,
                   "",
                   "H a1 H 2:b2"},
        // b's header was not selected; with its group gone it goes too.
        RemovalRow{"UnselectedHeaderOfAnEmptiedGroup",
                   kAB,
                   {{Act::Click, 3}, {Act::CtrlClick, 4}},
                   Removal::Delete,
                   {},
                   0,
                   "",
                   "H a1 a2"},
        // The search still adds to b's group: the new row gets a header of its own.
        RemovalRow{"SearchAddsToTheGroupWhoseHeaderWent",
                   kAB,
                   {{Act::Click, 2}, {Act::ShiftClick, 5}},
                   Removal::Delete,
                   {},
                   0,
                   "b3",
                   "H a1 H b3"},
        RemovalRow{"SearchAddsToTheGroupWhoseFilesWent",
                   kAB,
                   {{Act::Click, 3}, {Act::CtrlClick, 4}},
                   Removal::Move,
                   {},
                   0,
                   "b3",
                   "H a1 a2 H b3"}),
    [](const ::testing::TestParamInfo<RemovalRow>& info) { return info.param.name; });

// ---- random sequences ----------------------------------------------------------------

enum class Action { Click, CtrlClick, ShiftClick, HeaderClick, AutoSelect, Delete, Move, Append, Search };
const char* const kActionNames[] = {"click",  "ctrl-click", "shift-click", "header click", "auto select",
                                    "delete", "move",       "append",      "new search"};
constexpr int kActions = 9;

class RandomRemovalTest : public RemovalFixture {
protected:
    void SetUp() override {
        RemovalFixture::SetUp();
        // Where each file the trash took went, to read it there after the delete.
        SetTrashStepHook([this](TrashStep step, const std::string&, const std::string& to) {
            if (step == TrashStep::Moved) m_trashedNow.push_back(to);
            return 0;
        });
        // A view of the test's folder, mounted outside it, so that a live copy counts
        // once, by its real name.
        ASSERT_TRUE(m_viewDir.isValid());
        const std::string target = m_viewDir.path().toStdString() + "/view";
        if (m_view.MountMirror(m_files.path().toStdString(), target)) {
            m_viewRoot = target;
        } else {
            std::printf("[   INFO   ] searches list no view rows: %s\n", m_view.Why().c_str());
        }
    }
    void TearDown() override {
        JoinWriters();
        Unmap();
        SetTrashStepHook({});
        m_view.Unmount();
        RemovalFixture::TearDown();
    }

    std::mt19937 m_rng{20240611};
    std::mt19937 m_viewRng{20240613};
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    bool Chance(int nPercent) { return Pick(100) < nPercent; }

    std::vector<int> RowsWhere(bool bHeader, bool bSelectedOnly) const {
        const CResultListCtrl& list = m_dlg.m_results;
        std::vector<int> rows;
        for (int i = 0; i < list.GetItemCount(); ++i) {
            if ((list.GetItemData(i) == 0) != bHeader) continue;
            if (bSelectedOnly && !(list.GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED)) continue;
            rows.push_back(i);
        }
        return rows;
    }

    // A new search: the list emptied, then 4 to 8 groups of 2 to 5 files each. Every
    // other search also went through the view: some of its files show there too, in
    // their group beside their real names, drawn apart from the user's actions.
    void Search() {
        m_dlg.m_results.DeleteAllItems();
        const bool bThroughView = m_nSearches % 2 == 1;
        const int nGroups = 4 + Pick(5);
        for (int g = 0; g < nGroups; ++g) {
            m_open = "s" + std::to_string(m_nSearches) + "g" + std::to_string(g);
            m_dlg.m_results.AppendRow("", 0, 0);
            for (int n = 2 + Pick(4), i = 0; i < n; ++i) {
                const std::string name = m_open + "f" + std::to_string(i);
                // The view's row before the real one or after it: Auto Select keeps the
                // first of a group.
                const unsigned nDraw = m_viewRng() % 10;
                const bool bView = bThroughView && nDraw < 4 && !m_viewRoot.empty();
                AppendFile(name, m_open, bView && nDraw >= 2 ? 0 : 1);
                if (bView) AppendViewFile(name);
                if (bView && nDraw >= 2) m_dlg.m_results.AppendFileRow(Path(name).c_str(), SeenNow(Path(name)));
            }
        }
        ++m_nSearches;
    }

    // A row for the file of that name as the view shows it, with what a search sees there.
    void AppendViewFile(const std::string& name) {
        const std::string path = m_viewRoot + "/" + name;
        m_content[path] = m_content.at(Path(name));
        m_dlg.m_results.AppendFileRow(path.c_str(), SeenNow(path));
        ++m_nViewRows;
    }
    bool IsView(const std::string& path) const { return !m_viewRoot.empty() && path.rfind(m_viewRoot + "/", 0) == 0; }
    // The name the file has on the real disk.
    std::string RealOf(const std::string& path) const {
        return IsView(path) ? Path(path.substr(m_viewRoot.size() + 1)) : path;
    }

    void ClickRow(int nRow, Qt::KeyboardModifiers mods) {
        ScrollIntoView(m_dlg.m_results, nRow);
        Click(m_dlg.m_results, RowPoint(m_dlg.m_results, nRow), mods);
    }

    // Content -> how many files of it are on disk now, in the test's folder (the user's
    // trash lies elsewhere; the one a file trashed through the view gets at the view's top
    // lies inside and counts for nothing); moved files count where the drop target put
    // them. A link is no copy: it holds nothing of its own.
    std::map<std::string, int> LiveCopies() const {
        std::map<std::string, int> live;
        QDirIterator it(m_files.path(), QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains("/.Trash")) continue;
            QFile f(path);
            if (f.open(QIODevice::ReadOnly)) ++live[f.readAll().toStdString()];
        }
        return live;
    }

    // The contents on disk of the files of groups whose file rows are all selected.
    std::set<std::string> WhollySelectedContents() const {
        const CResultListCtrl& list = m_dlg.m_results;
        const std::vector<std::string> texts = Texts(list);
        std::set<std::string> contents;
        std::vector<std::string> group;
        bool bAll = true;
        const auto close = [&] {
            if (bAll)
                for (const std::string& path : group) {
                    QFile f(QString::fromStdString(path));
                    if (f.open(QIODevice::ReadOnly)) contents.insert(f.readAll().toStdString());
                }
            group.clear();
            bAll = true;
        };
        for (int r = 0; r < list.GetItemCount(); ++r) {
            if (list.GetItemData(r) == 0) {
                close();
                continue;
            }
            group.push_back(texts[size_t(r)]);
            bAll = bAll && (list.GetItemState(r, LVIS_SELECTED) & LVIS_SELECTED);
        }
        close();
        return contents;
    }

    // What another program does to a kept copy while a delete runs: right after a file
    // went (the move hook, before the delete checks its kept copy again), or between two
    // files (the trash's progress hook). It works on files by their real names.
    enum class Moment { AtAMove, BetweenFiles };
    // Removed; rewritten (another length, new times); a link in its place; rewritten in
    // place (as many bytes, the old times set back); written through a shared writable
    // mapping made before the delete.
    enum class Change { Remove, Rewrite, Link, WriteInPlace, WriteMapped };
    static constexpr int kChanges = 5;

    // The pair of moment and change the next disturbance tries: the next pair once that
    // one happened, so that every pair comes round.
    // Every moment with every change, but a write through a mapping at a move: a kept copy
    // mapped for writing is never proof, so no move relies on one.
    static bool Possible(Moment moment, Change change) {
        return !(moment == Moment::AtAMove && change == Change::WriteMapped);
    }
    int PlannedPair() const {
        int nPair = 0;
        for (int nDone = 0;; ++nPair) {
            if (Possible(Moment(nPair % 2), Change(nPair / 2 % kChanges)) && nDone++ == m_nPairsDone) return nPair;
        }
    }
    Moment PlannedMoment() const { return PlannedPair() % 2 == 0 ? Moment::AtAMove : Moment::BetweenFiles; }
    Change PlannedChange() const { return Change(PlannedPair() / 2 % kChanges); }

    // As many bytes as nLength that no other file of the test holds.
    std::string WrittenBytes(size_t nLength) {
        std::string bytes(nLength, '#');
        const std::string mark = "w" + std::to_string(m_nWrites++);
        bytes.replace(0, std::min(nLength, mark.size()), mark.substr(0, std::min(nLength, mark.size())));
        return bytes;
    }

    // The file at path rewritten in place with its times set back. A read lease of the
    // delete's holds a writer's open until the delete lets go: the open that would wait
    // starts the lease's break, and the writer waits on a thread of its own.
    bool WriteInPlace(const std::string& path) {
        struct stat st;
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return false;
        const std::string bytes = WrittenBytes(size_t(st.st_size));
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        const auto write = [bytes, t0 = times[0], t1 = times[1]](int nFd) {
            const struct timespec old[2] = {t0, t1};
            const bool bWritten =
                pwrite(nFd, bytes.data(), bytes.size(), 0) == ssize_t(bytes.size()) && futimens(nFd, old) == 0;
            close(nFd);
            return bWritten;
        };
        const int nFd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (nFd >= 0) {
            if (!write(nFd)) ADD_FAILURE() << "cannot rewrite " << path;
            ++m_nWroteAtOnce;
        } else if (errno == EWOULDBLOCK) {
            m_writers.emplace_back([path, write] {
                const int nWaited = open(path.c_str(), O_WRONLY | O_CLOEXEC);
                if (nWaited < 0 || !write(nWaited)) ADD_FAILURE() << "cannot rewrite " << path << " once let go";
            });
            ++m_nWroteAfterLease;
        } else {
            return false;
        }
        m_written.insert(bytes);
        return true;
    }
    void JoinWriters() {
        for (std::thread& t : m_writers) t.join();
        m_writers.clear();
    }

    // Shared writable mappings of the real kept copies of the delete to come.
    void MapKeptCopies(const std::vector<std::vector<std::string>>& kept) {
        for (const std::vector<std::string>& group : kept)
            for (const std::string& k : group) {
                if (IsView(k) || m_maps.count(k) || !IsRegular(k)) continue;
                const int nFd = open(k.c_str(), O_RDWR | O_CLOEXEC);
                if (nFd < 0) continue;
                struct stat st;
                if (fstat(nFd, &st) == 0 && st.st_size > 0) {
                    void* p = mmap(nullptr, size_t(st.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, nFd, 0);
                    if (p != MAP_FAILED) m_maps[k] = {p, size_t(st.st_size)};
                }
                close(nFd);
            }
    }
    // New bytes through the mapping of the file at path; false when it has none.
    bool WriteMapped(const std::string& path) {
        const auto it = m_maps.find(path);
        if (it == m_maps.end()) return false;
        const std::string bytes = WrittenBytes(it->second.second);
        std::memcpy(it->second.first, bytes.data(), bytes.size());
        m_written.insert(bytes);
        return true;
    }
    void Unmap() {
        for (const auto& [path, map] : m_maps) munmap(map.first, map.second);
        m_maps.clear();
    }

    // The file at kept removed, rewritten, or replaced by a link to target; a link is left
    // alone (rewriting it would write its target), and so is a name in the view.
    void Disturb(const std::string& kept, Change change, const std::string& target, Moment moment) {
        if (IsView(kept) || !IsRegular(kept)) return;
        switch (change) {
        case Change::Remove:
            if (!QFile::remove(QString::fromStdString(kept))) return;
            m_gone.insert(kept);
            break;
        case Change::Rewrite: {
            QFile f(QString::fromStdString(kept));
            if (!f.open(QIODevice::WriteOnly)) return;
            f.write(("rewritten during delete " + std::to_string(m_nDisturbed)).c_str());
            break;
        }
        case Change::Link:
            if (unlink(kept.c_str()) != 0) return;
            if (symlink(target.c_str(), kept.c_str()) != 0) {
                ADD_FAILURE() << "no link at " << kept;
                m_gone.insert(kept);
                return;
            }
            break;
        case Change::WriteInPlace:
            if (!WriteInPlace(kept)) return;
            break;
        case Change::WriteMapped:
            if (!WriteMapped(kept)) return;
            break;
        }
        ++m_nDisturbed;
        ++m_disturbed[int(moment)][int(change)];
        if (moment == PlannedMoment() && change == PlannedChange()) ++m_nPairsDone;
    }

    // Sets the hooks by which another program acts during the delete of the rows as they
    // are selected now, at a moment picked at random.
    void DisturbDuringDelete() {
        const CResultListCtrl& list = m_dlg.m_results;
        const std::vector<std::string> texts = Texts(list);
        // The paths the delete takes in turn, and each one's group: its kept copies (the
        // unselected file rows) and its selected files.
        std::vector<std::string> paths;
        std::map<std::string, size_t> groupOf;
        std::vector<std::vector<std::string>> kept(1), selected(1);
        for (int r = 0; r < list.GetItemCount(); ++r) {
            if (list.GetItemData(r) == 0) {
                kept.emplace_back();
                selected.emplace_back();
                continue;
            }
            if (list.GetItemData(r) != 1) continue;
            const std::string& path = texts[size_t(r)];
            if (!(list.GetItemState(r, LVIS_SELECTED) & LVIS_SELECTED)) {
                kept.back().push_back(path);
                continue;
            }
            paths.push_back(path);
            groupOf[path] = selected.size() - 1;
            selected.back().push_back(path);
        }
        if (paths.empty() || Chance(20)) return;
        const Change change = PlannedChange();
        // A mapping made while the delete runs would show it a writer it must not miss.
        if (change == Change::WriteMapped) MapKeptCopies(kept);
        if (paths.size() == 1 || PlannedMoment() == Moment::AtAMove) {
            // Right after the nAt-th file that went on the proof of a kept copy: the kept
            // copy it relied on; a link leads to the file that just went.
            const UINT nAt = UINT(1 + Pick(std::min(int(paths.size()), 2)));
            SetProvedTrashMoveHook(
                [this, change, nAt, nMoves = UINT(0)](const CString& moved, const CString& by) mutable {
                    if (++nMoves == nAt) Disturb(by.GetString(), change, moved.GetString(), Moment::AtAMove);
                });
            return;
        }
        // The kept copy the last file went on, whose lease the delete may still hold.
        m_lastKept.clear();
        SetProvedTrashMoveHook([this](const CString&, const CString& by) { m_lastKept = by.GetString(); });
        // Once nAt files or more were done: a kept copy of a file still to come that holds
        // that file's bytes now (so that file must not go without it, and the content lives
        // on in it); a link leads to the last selected file of that group. Once a delete.
        const UINT nAt = UINT(1 + Pick(std::min(int(paths.size()) - 1, 2)));
        m_onProgress = [=, this, bDone = false](UINT nDone, UINT) mutable {
            if (bDone || nDone < nAt) return;
            for (size_t i = nDone; i < paths.size(); ++i) {
                if (!IsRegular(paths[i])) continue;
                const std::string bytes = ReadAll(paths[i]);
                const size_t g = groupOf.at(paths[i]);
                std::vector<std::string> candidates;
                for (const std::string& k : kept[g])
                    if (!IsView(k) && IsRegular(k) && ReadAll(k) == bytes) candidates.push_back(k);
                // The copy the last file went on is one of them by turns: no lease of the
                // delete outlives its file, so a writer between files writes at once.
                if (change == Change::WriteInPlace && m_disturbed[int(Moment::BetweenFiles)][int(change)] % 2 == 1 &&
                    std::count(candidates.begin(), candidates.end(), m_lastKept) > 0) {
                    candidates = {m_lastKept};
                }
                if (candidates.empty()) continue;
                Disturb(candidates[size_t(Pick(int(candidates.size())))], change, selected[g].back(),
                        Moment::BetweenFiles);
                bDone = true;
                return;
            }
        };
    }

    std::string m_open;  // content of the group the search appends to
    int m_nSearches = 0;
    int m_nAppended = 0;
    std::set<std::string> m_gone;  // files removed behind the list's back
    std::set<std::string> m_left;  // real names of files whose row a delete or move took
    std::string m_lastKept;        // the kept copy the last proved move of a delete went on
    int m_nPairsDone = 0;
    int m_nDisturbed = 0;
    int m_disturbed[2][kChanges] = {};  // by moment and change
    int m_nWrites = 0;
    int m_nWroteAtOnce = 0;      // rewrites in place that no lease held up
    int m_nWroteAfterLease = 0;  // rewrites in place that waited for the delete to let go
    std::vector<std::thread> m_writers;
    std::map<std::string, std::pair<void*, size_t>> m_maps;  // path -> its mapping
    std::set<std::string> m_written;                         // bytes written during this delete
    std::vector<std::string> m_trashedNow;                   // where this delete's files went
    QTemporaryDir m_viewDir;
    std::string m_viewRoot;  // where the view of m_files shows it; empty without one
    int m_nViewRows = 0;
    // Declared after the folders: unmounted before they go.
    CMount m_view;
};

// Each step is one action of the user (or of the search still running); another program
// changes files before a delete and while it runs. After each step every group holds one
// content, Auto Select would leave a copy of each unmarked, and the rows that went are
// those of files that left their place; after each delete every content keeps a live copy
// unless the user selected its whole group.
TEST_F(RandomRemovalTest, NoSequenceOfActionsMergesGroups) {
    CRecordingResultList& list = m_dlg.m_results;
    const int kWeights[kActions] = {14, 12, 12, 8, 10, 14, 8, 4, 4};
    std::discrete_distribution<int> choose(std::begin(kWeights), std::end(kWeights));
    int done[kActions] = {};
    int nRefusals = 0, nKeptHeaders = 0, nNewHeaders = 0, nKeptGone = 0, nKeptChanged = 0;
    int nViewRowsDeleted = 0, nTrashedChecked = 0, nRowsOutlived = 0;
    Search();
    for (int nStep = 0; nStep < 400; ++nStep) {
        Action a = RowsWhere(false, false).empty() ? Action::Search : Action(choose(m_rng));
        SCOPED_TRACE("step " + std::to_string(nStep) + ": " + kActionNames[int(a)]);
        const std::vector<std::string> rowsBefore = Rows();
        const int nCountBefore = list.GetItemCount();
        bool bDeleteRanWhole = false;
        switch (a) {
        case Action::Click: ClickRow(Pick(list.GetItemCount()), Qt::NoModifier); break;
        case Action::CtrlClick: ClickRow(Pick(list.GetItemCount()), Qt::ControlModifier); break;
        case Action::ShiftClick: ClickRow(Pick(list.GetItemCount()), Qt::ShiftModifier); break;
        case Action::HeaderClick: {
            const std::vector<int> headers = RowsWhere(true, false);
            if (!headers.empty()) ClickRow(headers[size_t(Pick(int(headers.size())))], Qt::NoModifier);
            break;
        }
        case Action::AutoSelect: list.AutoSelect(); break;
        case Action::Delete: {
            // Auto Select first, as a user clearing out a search would: a delete large
            // enough for the progress window and its Cancel.
            if (Chance(30)) list.AutoSelect();
            const std::vector<int> files = RowsWhere(false, true);
            const std::vector<std::string> texts = Texts(list);
            // Behind the list's back, files go or are rewritten by their real names:
            // selected ones (the trash finds them gone) and kept ones (the copy the delete
            // counted on).
            for (int r = 0; r < list.GetItemCount(); ++r) {
                const std::string& path = texts[size_t(r)];
                if (list.GetItemData(r) == 0 || m_gone.count(path) || IsView(path)) continue;
                const bool bSelected = list.GetItemState(r, LVIS_SELECTED) & LVIS_SELECTED;
                if (Chance(bSelected ? 20 : 8) && QFile::remove(QString::fromStdString(path))) {
                    m_gone.insert(path);
                    ++(bSelected ? nRefusals : nKeptGone);
                } else if (!bSelected && Chance(8) && IsRegular(path)) {
                    // Not through a link: that would make its target anew.
                    QFile f(QString::fromStdString(path));
                    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                    f.write(("rewritten " + std::to_string(nStep)).c_str());
                    ++nKeptChanged;
                }
            }
            const std::map<std::string, int> liveBefore = LiveCopies();
            const std::set<std::string> wholeGroups = WhollySelectedContents();
            m_nCancelAfter = files.size() > 10 && Chance(60) ? UINT(1 + Pick(int(files.size()))) : 0;
            const int nCancelsBefore = m_nCancels;
            for (int r : files) nViewRowsDeleted += IsView(texts[size_t(r)]) ? 1 : 0;
            m_trashedNow.clear();
            m_written.clear();
            DisturbDuringDelete();
            DeleteSelectedFiles(&m_dlg, list);
            SetProvedTrashMoveHook({});
            m_onProgress = nullptr;
            m_nCancelAfter = 0;
            // The writers are done, and what they wrote stays.
            JoinWriters();
            Unmap();
            bDeleteRanWhole = m_nCancels == nCancelsBefore;
            // No content loses its last live copy, unless the user chose every copy listed;
            // nor does what a writer wrote meanwhile.
            const std::map<std::string, int> liveAfter = LiveCopies();
            const auto live = [&](const std::string& content) {
                const auto it = liveAfter.find(content);
                return it != liveAfter.end() && it->second > 0;
            };
            for (const auto& [content, n] : liveBefore) {
                if (wholeGroups.count(content)) continue;
                ASSERT_TRUE(live(content)) << "the last live copy of " << content << " went";
            }
            for (const std::string& content : m_written) ASSERT_TRUE(live(content)) << "what a writer wrote went";
            // Nothing the trash holds from this delete is a content's only copy left.
            for (const std::string& to : m_trashedNow) {
                if (!IsRegular(to)) continue;  // put back, or a link
                const std::string content = ReadAll(to);
                ++nTrashedChecked;
                ASSERT_TRUE(wholeGroups.count(content) || live(content))
                    << to << " went to the trash, and no live copy of " << content << " is left";
            }
            break;
        }
        case Action::Move: {
            std::vector<int> files = RowsWhere(false, true);
            if (files.empty() || Chance(20)) files = RowsWhere(false, false);
            m_dropEffect = Chance(75) ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
            const int r = files[size_t(Pick(int(files.size())))];
            ScrollIntoView(list, r);
            PressAndDrag(list, RowPoint(list, r));
            break;
        }
        case Action::Append:
            if (m_open.empty()) break;
            AppendFile(m_open + "x" + std::to_string(m_nAppended++), m_open);
            if (list.GetItemCount() == nCountBefore + 2) ++nNewHeaders;
            break;
        case Action::Search: Search(); break;
        }
        ++done[int(a)];

        // Selected header rows a removal left over the files that stayed.
        if (a == Action::Delete || a == Action::Move) {
            nKeptHeaders += int(RowsWhere(true, true).size());
        }
        ASSERT_EQ(GroupFault(), "");
        // No header is left without a file row under it.
        const std::vector<std::string> rows = Rows();
        for (size_t i = 0; i < rows.size(); ++i)
            ASSERT_FALSE(rows[i] == "H" && (i + 1 == rows.size() || rows[i + 1] == "H")) << "empty group at " << i;
        if (a != Action::Search) {
            for (const std::string& r : rowsBefore) {
                if (r == "H" || std::find(rows.begin(), rows.end(), r) != rows.end()) continue;
                // By its real name: a view may still show a file from its cache.
                ASSERT_FALSE(Exists(RealOf(r))) << "the row of a file still in place went: " << r;
                m_left.insert(RealOf(r));
            }
        }
        for (size_t i = 0; i < rows.size(); ++i) {
            const std::string& r = rows[i];
            if (r == "H") continue;
            // A file that went by its other name, real or in the view, leaves this row:
            // nothing told the list the two were one file.
            if (!Exists(r) && !m_gone.count(r) && (m_gone.count(RealOf(r)) || m_left.count(RealOf(r)))) {
                ++nRowsOutlived;
                continue;
            }
            ASSERT_TRUE(Exists(r) || m_gone.count(r)) << "the row of a file that went stays: " << r;
            // A file found gone by a delete leaves the list with its row.
            if (a == Action::Delete && bDeleteRanWhole && m_gone.count(r)) {
                ASSERT_FALSE(list.GetItemState(int(i), LVIS_SELECTED) & LVIS_SELECTED) << "gone yet listed: " << r;
            }
        }
        // What Auto Select would do, then the user's marks as they were. Auto Select marks
        // rows; it never adds, drops or moves one.
        const std::string states = MarkStates(list);
        ASSERT_EQ(AutoSelectFault(), "");
        ASSERT_EQ(Rows(), rows) << "Auto Select changed the rows";
        SetMarkStates(list, states);
    }
    // The sequence reached every kind of step, and the cases the removal must mind.
    for (int i = 0; i < kActions; ++i) EXPECT_GT(done[i], 0) << kActionNames[i];
    EXPECT_GT(nRefusals, 0);
    EXPECT_GT(nKeptGone, 0);
    EXPECT_GT(nKeptChanged, 0);
    EXPECT_GT(m_nKeptReports, 0);
    EXPECT_GT(m_nPutBackReports, 0);
    for (int nMoment = 0; nMoment < 2; ++nMoment)
        for (int nChange = 0; nChange < kChanges; ++nChange)
            if (Possible(Moment(nMoment), Change(nChange))) {
                EXPECT_GT(m_disturbed[nMoment][nChange], 0) << "moment " << nMoment << ", change " << nChange;
            }
    EXPECT_GT(m_nCancels, 0);
    EXPECT_GT(m_nDropped, 0);
    EXPECT_GT(nKeptHeaders, 0);
    EXPECT_GT(nNewHeaders, 0);
    EXPECT_GT(m_nWroteAtOnce, 0);
    EXPECT_GT(m_nWroteAfterLease, 0);
    EXPECT_GT(nTrashedChecked, 0);
    std::printf("[   INFO   ] disturbed (at a move, between files) by change:");
    for (int nChange = 0; nChange < kChanges; ++nChange)
        std::printf(" %d/%d", m_disturbed[0][nChange], m_disturbed[1][nChange]);
    std::printf("; rewrites in place at once %d, after a lease %d; trashed files checked %d\n", m_nWroteAtOnce,
                m_nWroteAfterLease, nTrashedChecked);
    if (m_viewRoot.empty()) return;  // the view's part was left out, as SetUp said
    std::printf(
        "[   INFO   ] view rows %d, deleted %d; rows outliving a file gone by its other name %d; reports: kept copy a "
        "view %d, "
        "file a view %d\n",
        m_nViewRows, nViewRowsDeleted, nRowsOutlived, m_nKeptViewReports, m_nSelectedViewReports);
    EXPECT_GT(m_nViewRows, 0);
    EXPECT_GT(nViewRowsDeleted, 0);
    EXPECT_GT(nRowsOutlived, 0);
    EXPECT_GT(m_nKeptViewReports, 0);
    EXPECT_GT(m_nSelectedViewReports, 0);
}

// ---- the taken rows, matched by path -------------------------------------------------

// RemoveSelectedTaken against its definition: a selected file row (tag 1) goes when its
// whole path is among the taken ones, in whatever order and however often they come; a
// header row goes when its group keeps no file row; every other row stays as it was.
// The paths nest, differ in one byte (not all of them text) and repeat across groups.
TEST_F(ListsHostTest, RemoveSelectedTakenTakesTheRowsOfTheTakenPaths) {
    std::mt19937 rng(20240612);
    const auto pick = [&](size_t n) { return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(rng)); };
    CResultListCtrl& list = m_dlg.m_results;
    size_t nRowsGone = 0, nRowsKept = 0;
    for (int nRound = 0; nRound < 40; ++nRound) {
        SCOPED_TRACE("round " + std::to_string(nRound));
        std::vector<std::string> pool;
        for (int i = 0; i < 40; ++i) {
            std::string path = "/d";
            for (size_t n = 1 + pick(4); n > 0; --n) path += std::string("/") + "ab\xe9"[pick(3)];
            pool.push_back(path);
        }
        struct Row {
            std::string text;
            DWORD_PTR dwTag;
            bool bSelected;
        };
        std::vector<Row> rows;
        for (size_t g = 0, nGroups = 2 + pick(20); g < nGroups; ++g) {
            rows.push_back({"", 0, pick(4) == 0});
            for (size_t n = 1 + pick(4); n > 0; --n)
                rows.push_back({pool[pick(pool.size())], DWORD_PTR(pick(8) == 0 ? 2 : 1), pick(3) != 0});
        }
        list.DeleteAllItems();
        for (size_t i = 0; i < rows.size(); ++i) {
            list.AppendRow(rows[i].text.c_str(), rows[i].dwTag ? 1 : 0, rows[i].dwTag);
            if (rows[i].bSelected) list.SetItemState(int(i), LVIS_SELECTED, LVIS_SELECTED);
        }
        std::vector<CString> taken;
        for (size_t n = pick(30); n > 0; --n) taken.push_back(pool[pick(pool.size())].c_str());
        taken.push_back("/d/elsewhere");
        const std::set<std::string> takenSet(taken.begin(), taken.end());

        std::vector<bool> goes(rows.size(), false);
        size_t nHeader = 0;
        bool bFileStays = true;
        for (size_t i = 0; i <= rows.size(); ++i) {
            if (i == rows.size() || rows[i].dwTag == 0) {
                if (i > 0 && !bFileStays) goes[nHeader] = true;
                nHeader = i;
                bFileStays = false;
                continue;
            }
            goes[i] = rows[i].bSelected && rows[i].dwTag == 1 && takenSet.count(rows[i].text);
            if (!goes[i]) bFileStays = true;
        }
        std::vector<std::string> expected;
        std::string expectedStates;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (goes[i]) {
                ++nRowsGone;
                continue;
            }
            ++nRowsKept;
            expected.push_back(rows[i].dwTag == 0 ? "H" : rows[i].text);
            expectedStates += rows[i].bSelected ? 'S' : '.';
        }

        list.RemoveSelectedTaken(taken);
        EXPECT_EQ(ResultRowList(list), expected);
        EXPECT_EQ(MarkStates(list), expectedStates);
    }
    // The rounds took rows and left rows.
    EXPECT_GT(nRowsGone, 100u);
    EXPECT_GT(nRowsKept, 100u);
}

}  // namespace
