// Delete from the main window acts on the disk as it is at that moment: whatever went or
// changed since the search, whatever lies in the trash or shows a folder again under
// another name, a live copy of every content is left, and the report names each file
// kept back with the reason.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <functional>
#include <memory>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/window/msgbox.h"
#include "res/resource.h"
#include "tests/app_fixture.h"

using namespace apptest;

namespace {

std::string ReadAll(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

bool Exists(const std::string& path) { return QFileInfo::exists(QString::fromStdString(path)); }

// A bindfs view of a folder: the same files under another device number.
class CMirror {
public:
    CMirror(const std::string& from, const std::string& to) : m_to(to) {
        QDir().mkpath(QString::fromStdString(to));
        m_bMounted = QProcess::execute(
                         "bindfs", {"--no-allow-other", QString::fromStdString(from), QString::fromStdString(to)}) == 0;
    }
    ~CMirror() {
        if (m_bMounted) QProcess::execute("fusermount", {"-u", QString::fromStdString(m_to)});
    }
    bool Mounted() const { return m_bMounted; }

private:
    std::string m_to;
    bool m_bMounted = false;
};

enum class Way { TrashUnderSearchPath, KeptCopyRemoved, KeptCopyRewritten, MirrorOfASearchedFolder };

struct WayRow {
    std::string name;
    Way way;
    std::string reason;  // what the report says of each file kept back; "" when none is
};
void PrintTo(const WayRow& row, std::ostream* os) { *os << row.name; }

class DeleteOnDiskTest : public AppTest, public ::testing::WithParamInterface<WayRow> {
protected:
    // Every content of the test's files, with where it lies now outside the trash.
    std::map<std::string, std::set<std::string>> LiveCopies(const std::vector<std::string>& paths) const {
        std::map<std::string, std::set<std::string>> live;
        for (const std::string& p : paths)
            if (Exists(p)) live[ReadAll(p)].insert(p);
        return live;
    }
};

TEST_P(DeleteOnDiskTest, LeavesALiveCopyOfEveryContent) {
    const WayRow& row = GetParam();
    const std::string tag = QFileInfo(m_dir.path()).fileName().toStdString();
    const std::string docs = Path("docs");
    std::vector<std::string> files = {MakeFile("docs/report.txt", "report text"),
                                      MakeFile("docs/report copy.txt", "report text"),
                                      MakeFile("docs/photo.jpg", "photo bytes")};
    std::vector<std::string> searchPaths = {docs};
    std::unique_ptr<CMirror> pMirror;
    const std::string dataHome = qgetenv("XDG_DATA_HOME").toStdString();
    std::string trashed;
    switch (row.way) {
    case Way::TrashUnderSearchPath:
        // A copy the user trashed earlier, and the trash under a search path.
        trashed = dataHome + "/Trash/files/photo-" + tag + ".jpg";
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dataHome + "/Trash/files")));
        {
            QFile f(QString::fromStdString(trashed));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("photo bytes");
        }
        searchPaths.push_back(dataHome);
        break;
    case Way::MirrorOfASearchedFolder:
        pMirror = std::make_unique<CMirror>(docs, Path("mirror"));
        if (!pMirror->Mounted()) GTEST_SKIP() << "no bindfs view could be mounted here";
        searchPaths.push_back(Path("mirror"));
        break;
    default: break;
    }
    m_nYesNoAnswer = IDYES;

    CObservedMainDlg dlg;
    WindowState afterSearch, afterDelete;
    std::vector<std::string> keptBack;  // the marked files the disk no longer backs
    std::string twice;
    RunMain(dlg, [&] {
        ASSERT_TRUE(DropOnPathList(dlg, searchPaths));
        Button(dlg, IDC_SEARCH)->click();
        afterSearch = ReadWindowState(dlg);
        std::set<ino_t> groupInodes;
        for (const std::string& r : afterSearch.resultRows) {
            struct stat st;
            if (r == "H")
                groupInodes.clear();
            else if (stat(r.c_str(), &st) == 0 && !groupInodes.insert(st.st_ino).second)
                twice = r;
        }
        // Behind the window's back: the unmarked copy of a group goes or changes.
        for (size_t i = 0; i + 1 < afterSearch.resultRows.size(); ++i) {
            if (afterSearch.resultRows[i] != "H") continue;
            const std::string& kept = afterSearch.resultRows[i + 1];
            if (row.way == Way::KeptCopyRemoved) QFile::remove(QString::fromStdString(kept));
            if (row.way == Way::KeptCopyRewritten) {
                QFile f(QString::fromStdString(kept));
                if (f.open(QIODevice::WriteOnly)) f.write("rewritten");
            }
            if (row.way == Way::KeptCopyRemoved || row.way == Way::KeptCopyRewritten)
                for (size_t j = i + 2; j < afterSearch.resultRows.size() && afterSearch.resultRows[j] != "H"; ++j)
                    keptBack.push_back(afterSearch.resultRows[j]);
        }
        Button(dlg, IDC_DELETE_FILES)->click();
        afterDelete = ReadWindowState(dlg);
        PressKey(ActiveModal(), Qt::Key_Escape);
    });

    // No row names a file in the trash, and no group holds a file twice: the mirror shows
    // each file of docs with that file's inode.
    for (const std::string& r : afterSearch.resultRows) EXPECT_EQ(r.find(dataHome + "/Trash"), std::string::npos) << r;
    EXPECT_TRUE(twice.empty()) << "a file listed twice in one group: " << twice;
    ASSERT_FALSE(afterSearch.resultRows.empty());
    EXPECT_EQ(afterSearch.marks.find('M') != std::string::npos, true);

    // A live copy of every content the test made is left.
    const auto live = LiveCopies(files);
    const std::set<std::string> contents = row.way == Way::KeptCopyRewritten
                                               ? std::set<std::string>{"report text", "photo bytes", "rewritten"}
                                               : std::set<std::string>{"report text", "photo bytes"};
    for (const std::string& c : contents) {
        EXPECT_TRUE(live.count(c)) << "no live copy of " << c << " is left";
    }

    // The question, then, when any file was kept back, the report naming each with why.
    ASSERT_GE(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].nType, UINT(MB_YESNO));
    if (row.reason.empty()) {
        EXPECT_EQ(m_boxes.size(), 1u) << (m_boxes.size() > 1 ? m_boxes[1].text : "");
        return;
    }
    ASSERT_EQ(m_boxes.size(), 2u);
    ASSERT_FALSE(keptBack.empty());
    for (const std::string& p : keptBack) {
        EXPECT_TRUE(Exists(p)) << p;
        EXPECT_NE(m_boxes[1].text.find("\n" + p + "\n    " + row.reason), std::string::npos) << m_boxes[1].text;
    }
    // Their rows stay, still selected, for the user to see.
    for (const std::string& p : keptBack) {
        const auto it = std::find(afterDelete.resultRows.begin(), afterDelete.resultRows.end(), p);
        ASSERT_NE(it, afterDelete.resultRows.end()) << p;
        EXPECT_EQ(afterDelete.marks[size_t(it - afterDelete.resultRows.begin())], 'M') << p;
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, DeleteOnDiskTest,
                         ::testing::Values(WayRow{"TrashUnderSearchPath", Way::TrashUnderSearchPath, ""},
                                           WayRow{"KeptCopyRemoved", Way::KeptCopyRemoved, "its kept copy is gone"},
                                           WayRow{"KeptCopyRewritten", Way::KeptCopyRewritten,
                                                  "its kept copy has changed"},
                                           WayRow{"MirrorOfASearchedFolder", Way::MirrorOfASearchedFolder, ""}),
                         [](const ::testing::TestParamInfo<WayRow>& info) { return info.param.name; });

// A mirror row put beside its own file, as a search that did not know the view would
// have listed it: the delete sees they are one file and keeps it.
TEST_F(AppTest, MirrorRowIsNoKeptCopy) {
    const std::string a = MakeFile("docs/a.txt", "only copy");
    CMirror mirror(Path("docs"), Path("mirror"));
    if (!mirror.Mounted()) GTEST_SKIP() << "no bindfs view could be mounted here";
    const std::string view = Path("mirror/a.txt");
    ASSERT_TRUE(Exists(view));
    m_nYesNoAnswer = IDYES;

    CObservedMainDlg dlg;
    RunMain(dlg, [&] {
        dlg.m_listResults.AppendHeaderRow();
        dlg.m_listResults.AppendFileRow(view.c_str());
        dlg.m_listResults.AppendFileRow(a.c_str());
        dlg.m_listResults.AutoSelect();
        Button(dlg, IDC_DELETE_FILES)->click();
        PressKey(ActiveModal(), Qt::Key_Escape);
    });
    EXPECT_EQ(ReadAll(a), "only copy");
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_NE(m_boxes[1].text.find("\n" + a + "\n    its kept copy is the same file"), std::string::npos)
        << m_boxes[1].text;
}

}  // namespace
