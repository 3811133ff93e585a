// Delete from the main window acts on the disk as it is at each move: whatever went or
// changed since the search or while the Delete runs, whatever lies in a trash the search
// was not told of, whatever view shows a searched folder's files again on another
// device, a live copy of every content is left, and the report names each file kept back
// or put back with the reason. The views (bindfs, overlayfs, sshfs over a local
// sftp-server, the tests' own view that holds files by inode) are mounted in the test's
// own folder: root only; a row that cannot mount its view skips, saying why.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/search_state.h"
#include "lists/deletefiles.h"
#include "platform/core/blocking.h"
#include "platform/core/provedtrash.h"
#include "platform/core/readlease.h"
#include "platform/core/trash.h"
#include "platform/window/msgbox.h"
#include "res/resource.h"
#include "tests/app_fixture.h"
#include "tests/engine_mounts.h"
#include "tests/lists_harness.h"

using namespace apptest;

namespace {

std::string ReadAll(const std::string& path) {
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

void WriteAll(const std::string& path, const std::string& content) {
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path;
    f.write(content.data(), qint64(content.size()));
}

// Something is at the path itself (a link counts, whatever it leads to).
bool InPlace(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// A regular file is at the path itself, not a link.
bool IsRegular(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// By its text, the path lies in a trash folder, this desktop's or another system's.
bool InATrashByName(const std::string& path) {
    for (const char* psz :
         {"/Trash/", "/.Trash-", "/.Trash/", "/$RECYCLE.BIN/", "/RECYCLER/", "/RECYCLED/", "/.Trashes/"})
        if (path.find(psz) != std::string::npos) return true;
    return false;
}

// Another program rewrites the file in place, its size and times kept (touch -r).
void RewriteKeepingTimes(const std::string& path, const std::string& bytes) {
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
    const int nFd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(nFd, 0) << path;
    EXPECT_EQ(pwrite(nFd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size())) << path;
    close(nFd);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

const char kKeptHeading[] = "These files were kept where they are, so that their content is not lost:";
const char kPutBackHeading[] =
    "These files were put back where they were, because their kept copy did not hold after the move:";
const char kRefusedHeading[] = "These files could not be moved to the trash and were left where they are:";
const char kNotPutBackHeading[] =
    "These files went to the trash, but their kept copy did not hold after the move and they could not be put back:";

const char kGone[] = "its kept copy is gone";
const char kChanged[] = "its kept copy has changed";
const char kSameFile[] = "its kept copy is the same file";
const char kDiffers[] = "it no longer holds the same bytes as its kept copy";
const char kKeptCopyWritten[] = "another program has its kept copy open for writing";
const char kInTrash[] = "its kept copy is in the trash";
const char kKeptUnreadable[] = "its kept copy could not be read: Input/output error";
const char kSelectedUnreadable[] = "it could not be read to compare with its kept copy: Input/output error";
const char kGoneAfterMove[] = "its kept copy was gone after the move";
const char kChangedDuringMove[] = "its kept copy changed during the move";
const char kSelectedChanged[] = "it has changed since the search";
const char kSelectedChangedDuringMove[] = "it changed during the move";
const char kKeptOnFuse[] = "its kept copy lies on a FUSE file system and may be this file seen through it";
const char kRefusedOnSystemMount[] = "the trash refused it: Trashing on system internal mounts is not supported";
// A view's file and the file it shows, on two devices: either may be the other.
std::set<std::string> MayBeViewReasons(const std::string& storage) {
    return {"its kept copy lies on " + storage + " and may be this file seen through it",
            "it lies on " + storage + " and may be its kept copy seen through it"};
}

// A file the report names: the heading of its section, and its reason.
struct Named {
    std::string heading;
    std::string reason;
};

// Every file the report names, by path.
std::map<std::string, Named> ReportedFiles(const std::string& report) {
    std::map<std::string, Named> files;
    std::string heading, last;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line.rfind("... and ", 0) == 0) continue;
        if (line.rfind("These files ", 0) == 0 && line.back() == ':') {
            heading = line;
            last.clear();
        } else if (line.rfind("    ", 0) == 0) {
            if (!last.empty()) files[last].reason = line.substr(4);
        } else {
            last = line;
            files[line] = {heading, ""};
        }
    }
    return files;
}

// The groups of the rows: each its files in row order, and for each file whether it is
// selected.
struct Group {
    std::vector<std::string> files;
    std::vector<bool> selected;
};
std::vector<Group> GroupsOf(const WindowState& state) {
    std::vector<Group> groups;
    for (size_t i = 0; i < state.resultRows.size(); ++i) {
        if (state.resultRows[i] == "H") {
            groups.emplace_back();
            continue;
        }
        if (groups.empty()) groups.emplace_back();
        groups.back().files.push_back(state.resultRows[i]);
        groups.back().selected.push_back(state.marks[i] == 'M' || state.marks[i] == 'S');
    }
    return groups;
}

// Every file row marked but the first of its group, views of it included: what a user
// can select by hand, whatever Auto Select leaves out.
std::string EveryButTheFirst(const std::vector<std::string>& rows) {
    std::string marks;
    for (size_t i = 0; i < rows.size(); ++i) marks += rows[i] != "H" && i > 0 && rows[i - 1] != "H" ? 'M' : '.';
    return marks;
}

// A group that lists one file (one device and inode) twice, or "".
std::string FileListedTwice(const std::vector<std::string>& rows) {
    std::set<std::pair<dev_t, ino_t>> seen;
    for (const std::string& r : rows) {
        struct stat st;
        if (r == "H")
            seen.clear();
        else if (stat(r.c_str(), &st) == 0 && !seen.insert({st.st_dev, st.st_ino}).second)
            return r;
    }
    return {};
}

// The test's folder, the files it made where they really lie, the views and environment
// it set up, and what it does to the disk behind the window's back.
class DeleteAttackTest : public AppTest {
protected:
    void TearDown() override {
        if (m_writer.joinable()) m_writer.join();
        SetDeleteProgressHook({});
        SetFileFaultHook(nullptr, nullptr);
        SetProvedTrashProvenHook({});
        SetProvedTrashMoveHook({});
        SetTrashStepHook({});
        SetReadLeasesRefused(false);
        for (const auto& [path, mapped] : m_mapped) munmap(mapped.first, mapped.second);
        // Unmounted before the folder goes.
        m_mounts.clear();
        if (!m_savedFolder.empty()) {
            EXPECT_EQ(chdir(m_savedFolder.c_str()), 0);
        }
        m_env.reset();
        for (const std::string& p : m_leftovers) unlink(p.c_str());
        AppTest::TearDown();
    }

    // A file the test made, where it really lies: its content must keep a live copy.
    std::string Make(const std::string& relative, const std::string& content) {
        const std::string path = MakeFile(relative, content);
        m_sources.push_back(path);
        m_contents.insert(content);
        return path;
    }
    // Two copies of one content and a file of its own in folder.
    void MakeDocs(const std::string& folder) {
        Make(folder + "/report.txt", "report text");
        Make(folder + "/report copy.txt", "report text");
        Make(folder + "/photo.jpg", "photo bytes");
    }
    // Its modification time set back, as cp -p and unpacked archives set it.
    static void SetTimesBack(const std::string& path) {
        const struct timespec times[2] = {{978307200, 0}, {978307200, 0}};  // 2001-01-01
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
    }
    CMount& NewMount() {
        m_mounts.push_back(std::make_unique<CMount>());
        return *m_mounts.back();
    }
    void SetEnvironment(const std::string& name, const std::optional<std::string>& value) {
        if (!m_env) m_env.emplace();
        m_env->Set(name, value);
    }
    // The working folder, put back when the test ends.
    void ChangeFolder(const std::string& path) {
        if (m_savedFolder.empty()) m_savedFolder = QDir::currentPath().toStdString();
        ASSERT_EQ(chdir(path.c_str()), 0) << path;
    }
    // Into the trash as another program would put it there; where it went.
    static std::string Trash(const std::string& path) {
        CTrashedFile trashed;
        DWORD dwError = 0;
        EXPECT_EQ(MoveToTrash(path.c_str(), &trashed, &dwError), TrashMove::Moved) << path << ": " << dwError;
        return trashed.strFiles;
    }
    static std::string Uid() { return std::to_string(geteuid()); }

    // "letter" and "letter copy", the copy trashed as the row says; *pTrashed: where it lies.
    enum class TrashedHow { ThroughAFuseView, UnderAnotherXdgDataHome, UnderARelativeXdgDataHome };
    void TrashLetterCopy(TrashedHow how, std::string* pTrashed = nullptr) {
        std::string trashed;
        switch (how) {
        case TrashedHow::ThroughAFuseView: {
            Make("docs/letter.txt", "letter");
            MakeFile("docs/letter copy.txt", "letter");
            CMount& view = NewMount();
            if (!view.MountMirror(Path("docs"), Path("view"))) GTEST_SKIP() << view.Why();
            // Through the view the trash lies in the source folder, at no mount's top.
            EXPECT_EQ(Trash(Path("view/letter copy.txt")), Path("view/.Trash-" + Uid() + "/files/letter copy.txt"));
            const std::string trash = Path("docs/.Trash-" + Uid());
            EXPECT_TRUE(IsRegular(trash + "/files/letter copy.txt"));
            EXPECT_TRUE(IsRegular(trash + "/info/letter copy.txt.trashinfo"));
            trashed = trash + "/files/letter copy.txt";
            break;
        }
        case TrashedHow::UnderAnotherXdgDataHome: {
            // Trashed while the data folder was the default; the user's trash is now elsewhere.
            SetEnvironment("HOME", Path("home"));
            SetEnvironment("XDG_DATA_HOME", std::nullopt);
            Make("home/docs/letter.txt", "letter");
            MakeFile("home/docs/letter copy.txt", "letter");
            trashed = Trash(Path("home/docs/letter copy.txt"));
            EXPECT_EQ(trashed, Path("home/.local/share/Trash/files/letter copy.txt"));
            SetEnvironment("XDG_DATA_HOME", Path("data"));
            break;
        }
        case TrashedHow::UnderARelativeXdgDataHome: {
            // GIO takes a relative data folder from the working folder.
            SetEnvironment("HOME", Path("home"));
            Make("home/docs/letter.txt", "letter");
            MakeFile("home/docs/letter copy.txt", "letter");
            ChangeFolder(Path("home"));
            SetEnvironment("XDG_DATA_HOME", "data");
            trashed = Trash(Path("home/docs/letter copy.txt"));
            EXPECT_EQ(trashed, Path("home/data/Trash/files/letter copy.txt"));
            break;
        }
        }
        if (pTrashed) *pTrashed = trashed;
    }

    // The contents the test made that no longer have a live copy: none of its files holds
    // it at its own path, as a regular file.
    std::vector<std::string> ContentsWithoutALiveCopy() const {
        std::set<std::string> live;
        for (const std::string& p : m_sources)
            if (IsRegular(p)) live.insert(ReadAll(p));
        std::vector<std::string> lost;
        for (const std::string& c : m_contents)
            if (!live.count(c)) lost.push_back(c);
        return lost;
    }

    // Where a path really lies: a path in a view, in the folder the view shows. A view may
    // cache what it showed (sshfs keeps a file's attributes for seconds after it went).
    std::string Underlying(const std::string& path) const {
        for (const auto& [view, folder] : m_views)
            if (path.rfind(view + "/", 0) == 0) return folder + path.substr(view.size());
        return path;
    }

    static int Fault(const char* path, void* pContext) {
        return static_cast<const DeleteAttackTest*>(pContext)->m_faulty.count(path) ? EIO : 0;
    }
    void FailExamination(const std::string& path) {
        m_faulty.insert(path);
        SetFileFaultHook(&DeleteAttackTest::Fault, this);
    }

    // A shared writable mapping of the file, its page dirtied with its own bytes: a later
    // write through it changes the bytes and neither time.
    void MapSharedDirty(const std::string& path) {
        const size_t nSize = ReadAll(path).size();
        const int nFd = open(path.c_str(), O_RDWR);
        ASSERT_GE(nFd, 0) << path;
        void* p = mmap(nullptr, nSize, PROT_READ | PROT_WRITE, MAP_SHARED, nFd, 0);
        close(nFd);
        ASSERT_NE(p, MAP_FAILED) << path;
        volatile char* pDirty = static_cast<char*>(p);
        pDirty[0] = pDirty[0];
        m_mapped[path] = {static_cast<char*>(p), nSize};
    }
    void Unmap(const std::string& path) {
        const auto it = m_mapped.find(path);
        ASSERT_NE(it, m_mapped.end()) << path;
        munmap(it->second.first, it->second.second);
        m_mapped.erase(it);
    }

    std::vector<std::unique_ptr<CMount>> m_mounts;
    std::optional<CScopedEnvironment> m_env;
    std::string m_savedFolder;
    std::vector<std::string> m_sources;  // the files the test made, where they lie
    std::set<std::string> m_contents;    // every content that must keep a live copy
    std::vector<std::string> m_searchPaths;
    std::vector<std::pair<std::string, std::string>> m_views;  // a view's folder, and the folder it shows
    std::set<std::string> m_faulty;                            // examinations fail with EIO
    std::vector<std::string> m_leftovers;
    std::thread m_writer;                                      // a writer that waits for a lease
    std::map<std::string, std::pair<char*, size_t>> m_mapped;  // shared writable mappings, by file
};

// ---- every attack, then the Delete of what Auto Select marked -------------------------

enum class Way {
    TrashUnderSearchPath,
    KeptCopyRemoved,
    KeptCopyRewritten,
    // From the trash's progress hook, once the first selected file went:
    RaceKeptCopyRemoved,
    RaceKeptCopyRewritten,
    RaceKeptCopyLinked,
    // A view of a searched folder, searched as well:
    BindfsView,
    BindfsCtimeFromMtimeView,
    OverlayView,
    OverlayViewSearchedFirst,
    SshfsView,
    SshfsViewSearchedFirst,
    // Two sshfs mounts of two folders, the second a copy of the first (cp -a):
    SshfsMountsOfTwoCopies,
    // Only a view searched, whose change time is the modification time; after the search
    // the kept copy is rewritten in its folder, same size, its times put back:
    KeptCopyRewrittenWithItsTimesThroughCtimeFromMtime,
    KeptCopyRewrittenWithItsTimesThroughSshfs,
    // Trash folders the search was not told of:
    TrashInAFuseSourceFolder,
    UserTrashWhileXdgDataHomeElsewhere,
    RelativeXdgDataHome,
    // The file layer's fault seam:
    KeptCopyCannotBeExamined,
    SelectedFileCannotBeExamined,
    // The tests' FUSE view that holds files by inode, searched first: each group is a
    // view's file, then the real file it shows.
    InodeViewSearchedFirst,
    InodeViewCtimeFromMtimeSearchedFirst,
    // A bindfs view with the kernel's page cache is the only other copy; its real file is
    // rewritten after the search, and the view still shows the old bytes.
    StaleKernelCacheViewIsTheOnlyOtherCopy,
    // Mapped shared and writable before the search, its page dirty; written after.
    KeptCopyWrittenThroughADirtySharedMapping,
    // From the proved move's seam, right after the proof: the selected file rewritten in
    // place, its times set back; with a read lease on it, or with leases refused.
    SelectedRewrittenAfterTheProofUnderALease,
    SelectedRewrittenAfterTheProofWithoutLeases,
    // The rename into the trash happened, but answered "no such file".
    RenameIntoTheTrashAnsweredNoSuchFile,
    // On the inode view without a cache (no RENAME_NOREPLACE there): the kept copy goes
    // during the move, and a new file takes the old name before the put-back.
    PutBackOnAViewWhileANewFileTookTheName,
    // Other systems' trash folders under a search path.
    RecycleBinAndTrashesUnderSearchPath,
};

enum class Expect {
    Clean,    // every selected file went into the trash: no report
    Exactly,  // the files the row's step names stay, each with its reason; the rest went
    Stays,    // some selected files stay or come back, each with one of the row's reasons
};

struct WayRow {
    std::string name;
    Way way;
    Expect expect;
    std::set<std::string> reasons = {};  // Stays: what the report may say of a file that stayed
    bool bPutBack = false;               // at least one file went and came back
    bool bLeftInTrash = false;           // at least one file went and could not be put back
};
void PrintTo(const WayRow& row, std::ostream* os) { *os << row.name; }

class DeleteOnDiskTest : public DeleteAttackTest, public ::testing::WithParamInterface<WayRow> {
protected:
    // The files, views and environment of the row, and the paths to search.
    void Arrange(Way way) {
        const auto view = [&](bool bFirst) {
            m_searchPaths = {Path("docs")};
            m_searchPaths.insert(bFirst ? m_searchPaths.begin() : m_searchPaths.end(), Path("view"));
        };
        switch (way) {
        case Way::RaceKeptCopyRemoved:
        case Way::RaceKeptCopyRewritten:
        case Way::RaceKeptCopyLinked:
            // Eleven marked: more than ten files show the progress window.
            for (int i = 1; i <= 12; ++i) Make("twelve/copy " + std::to_string(100 + i) + ".txt", "twelve copies");
            m_searchPaths = {Path("twelve")};
            return;
        case Way::TrashUnderSearchPath: {
            // A copy the user trashed earlier, and the user's trash under a search path.
            MakeDocs("docs");
            const std::string dataHome = qgetenv("XDG_DATA_HOME").toStdString();
            const std::string trashed =
                dataHome + "/Trash/files/photo-" + QFileInfo(m_dir.path()).fileName().toStdString() + ".jpg";
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dataHome + "/Trash/files")));
            WriteAll(trashed, "photo bytes");
            m_leftovers.push_back(trashed);
            m_searchPaths = {Path("docs"), dataHome};
            return;
        }
        case Way::BindfsView:
        case Way::BindfsCtimeFromMtimeView: {
            MakeDocs("docs");
            std::vector<std::string> options;
            if (way == Way::BindfsCtimeFromMtimeView) {
                for (const std::string& p : m_sources) SetTimesBack(p);
                options = {"--ctime-from-mtime"};
            }
            CMount& mount = NewMount();
            if (!mount.MountMirror(Path("docs"), Path("view"), options)) GTEST_SKIP() << mount.Why();
            m_views = {{Path("view"), Path("docs")}};
            view(false);
            return;
        }
        case Way::OverlayView:
        case Way::OverlayViewSearchedFirst: {
            MakeDocs("docs");
            CMount& mount = NewMount();
            if (!mount.MountOverlay(Path("docs"), Path("overlay/upper"), Path("overlay/work"), Path("view")))
                GTEST_SKIP() << mount.Why();
            m_views = {{Path("view"), Path("docs")}};
            view(way == Way::OverlayViewSearchedFirst);
            return;
        }
        case Way::SshfsView:
        case Way::SshfsViewSearchedFirst: {
            MakeDocs("docs");
            CMount& mount = NewMount();
            if (!mount.MountSshfs(Path("docs"), Path("view"))) GTEST_SKIP() << mount.Why();
            m_views = {{Path("view"), Path("docs")}};
            view(way == Way::SshfsViewSearchedFirst);
            return;
        }
        case Way::KeptCopyRewrittenWithItsTimesThroughCtimeFromMtime:
        case Way::KeptCopyRewrittenWithItsTimesThroughSshfs: {
            MakeDocs("docs");
            CMount& mount = NewMount();
            const bool bMounted = way == Way::KeptCopyRewrittenWithItsTimesThroughSshfs
                                      ? mount.MountSshfs(Path("docs"), Path("view"))
                                      : mount.MountMirror(Path("docs"), Path("view"), {"--ctime-from-mtime"});
            if (!bMounted) GTEST_SKIP() << mount.Why();
            m_views = {{Path("view"), Path("docs")}};
            m_searchPaths = {Path("view")};
            return;
        }
        case Way::SshfsMountsOfTwoCopies: {
            MakeDocs("one");
            Make("one/sub/notes.txt", "notes");
            // The copy keeps the times; both mounts number their files alike.
            ASSERT_EQ(QProcess::execute(
                          "cp", {"-a", QString::fromStdString(Path("one")), QString::fromStdString(Path("two"))}),
                      0);
            for (const std::string& p : std::vector<std::string>(m_sources))
                m_sources.push_back(Path("two") + p.substr(Path("one").size()));
            CMount& first = NewMount();
            if (!first.MountSshfs(Path("one"), Path("m1"))) GTEST_SKIP() << first.Why();
            CMount& second = NewMount();
            if (!second.MountSshfs(Path("two"), Path("m2"))) GTEST_SKIP() << second.Why();
            m_views = {{Path("m1"), Path("one")}, {Path("m2"), Path("two")}};
            m_searchPaths = {Path("m1"), Path("m2")};
            return;
        }
        case Way::TrashInAFuseSourceFolder:
            MakeDocs("docs");
            TrashLetterCopy(TrashedHow::ThroughAFuseView);
            m_searchPaths = {Path("docs")};
            return;
        case Way::UserTrashWhileXdgDataHomeElsewhere:
            MakeDocs("home/docs");
            TrashLetterCopy(TrashedHow::UnderAnotherXdgDataHome);
            m_searchPaths = {Path("home")};
            return;
        case Way::RelativeXdgDataHome:
            MakeDocs("home/docs");
            TrashLetterCopy(TrashedHow::UnderARelativeXdgDataHome);
            m_searchPaths = {Path("home")};
            return;
        case Way::InodeViewSearchedFirst:
        case Way::InodeViewCtimeFromMtimeSearchedFirst: {
            // One file of each content: a group is a file and its view alone.
            Make("docs/letter.txt", "letter");
            Make("docs/photo.jpg", "photo bytes");
            std::vector<std::string> options;
            if (way == Way::InodeViewCtimeFromMtimeSearchedFirst) {
                for (const std::string& p : m_sources) SetTimesBack(p);
                options = {"--ctime-from-mtime"};
            }
            CMount& mount = NewMount();
            if (!mount.MountInodeView(Path("docs"), Path("view"), options)) GTEST_SKIP() << mount.Why();
            m_views = {{Path("view"), Path("docs")}};
            view(true);
            return;
        }
        case Way::StaleKernelCacheViewIsTheOnlyOtherCopy: {
            Make("src/letter.txt", "old letter");
            Make("docs/letter.txt", "old letter");
            CMount& mount = NewMount();
            if (!mount.MountMirror(Path("src"), Path("view"), {"-o", "kernel_cache"})) GTEST_SKIP() << mount.Why();
            m_views = {{Path("view"), Path("src")}};
            view(true);
            return;
        }
        case Way::KeptCopyWrittenThroughADirtySharedMapping:
            Make("docs/letter.txt", "old letter");
            Make("docs/letter copy.txt", "old letter");
            // Both: which one the group lists first is known only after the search.
            for (const std::string& p : m_sources) MapSharedDirty(p);
            m_searchPaths = {Path("docs")};
            return;
        case Way::PutBackOnAViewWhileANewFileTookTheName: {
            Make("src/letter.txt", "old letter");
            Make("src/letter copy.txt", "old letter");
            CMount& mount = NewMount();
            if (!mount.MountInodeView(Path("src"), Path("view"), {"-o", "timeout=0"})) GTEST_SKIP() << mount.Why();
            m_views = {{Path("view"), Path("src")}};
            m_searchPaths = {Path("view")};
            return;
        }
        case Way::RecycleBinAndTrashesUnderSearchPath:
            MakeDocs("docs");
            // Copies of searched files, and a content found only there.
            MakeFile("docs/$RECYCLE.BIN/S-1-5-21/report.txt", "report text");
            MakeFile("docs/.Trashes/501/photo.jpg", "photo bytes");
            MakeFile("docs/$RECYCLE.BIN/S-1-5-21/notes.txt", "notes");
            MakeFile("docs/.Trashes/501/notes.txt", "notes");
            m_searchPaths = {Path("docs")};
            return;
        case Way::RenameIntoTheTrashAnsweredNoSuchFile:
            // The user's trash in the test's folder, to look into afterwards.
            SetEnvironment("XDG_DATA_HOME", Path("data"));
            [[fallthrough]];
        case Way::KeptCopyRemoved:
        case Way::KeptCopyRewritten:
        case Way::KeptCopyCannotBeExamined:
        case Way::SelectedFileCannotBeExamined:
        case Way::SelectedRewrittenAfterTheProofUnderALease:
        case Way::SelectedRewrittenAfterTheProofWithoutLeases:
            MakeDocs("docs");
            m_searchPaths = {Path("docs")};
            return;
        }
    }

    // Behind the window's back, after the search: the disk changes now, or the trash's
    // progress hook is set to change it during the Delete. Fills m_expected.
    void BeforeDelete(Way way, const WindowState& afterSearch) {
        const std::vector<Group> groups = GroupsOf(afterSearch);
        const auto expectEachSelected = [&](const char* pszReason) {
            for (const Group& g : groups)
                for (size_t i = 0; i < g.files.size(); ++i)
                    if (g.selected[i]) m_expected[g.files[i]] = pszReason;
        };
        switch (way) {
        case Way::KeptCopyRemoved:
            for (const Group& g : groups) EXPECT_EQ(unlink(g.files[0].c_str()), 0) << g.files[0];
            expectEachSelected(kGone);
            return;
        case Way::KeptCopyRewritten:
            for (const Group& g : groups) WriteAll(g.files[0], "rewritten");
            m_contents.insert("rewritten");
            expectEachSelected(kChanged);
            return;
        case Way::KeptCopyCannotBeExamined:
            for (const Group& g : groups) FailExamination(g.files[0]);
            expectEachSelected(kKeptUnreadable);
            return;
        case Way::SelectedFileCannotBeExamined:
            for (const Group& g : groups)
                for (size_t i = 0; i < g.files.size(); ++i)
                    if (g.selected[i]) FailExamination(g.files[i]);
            expectEachSelected(kSelectedUnreadable);
            return;
        case Way::RaceKeptCopyRemoved:
        case Way::RaceKeptCopyRewritten:
        case Way::RaceKeptCopyLinked: {
            ASSERT_EQ(groups.size(), 1u);
            ASSERT_EQ(groups[0].files.size(), 12u);
            const std::string kept = groups[0].files[0];
            const std::vector<std::string> selected(groups[0].files.begin() + 1, groups[0].files.end());
            ASSERT_EQ(std::count(groups[0].selected.begin(), groups[0].selected.end(), true), 11);
            // Another program, once the first selected file went.
            SetDeleteProgressHook([this, way, kept, first = selected.front(), last = selected.back()](UINT, UINT) {
                if (m_bRaced || InPlace(first)) return;
                m_bRaced = true;
                m_bProgressShowing = liststest::TrashProgressShowing();
                if (way == Way::RaceKeptCopyRewritten) {
                    WriteAll(kept, "rewritten");
                    return;
                }
                EXPECT_EQ(unlink(kept.c_str()), 0);
                // A link to a selected file takes the kept copy's place.
                if (way == Way::RaceKeptCopyLinked) {
                    EXPECT_EQ(symlink(last.c_str(), kept.c_str()), 0);
                }
            });
            if (way == Way::RaceKeptCopyRewritten) m_contents.insert("rewritten");
            if (way == Way::RaceKeptCopyLinked) {
                // The others are proven against the file the link leads to, which stays.
                m_expected[selected.back()] = kSameFile;
            } else {
                for (size_t i = 1; i < selected.size(); ++i)
                    m_expected[selected[i]] = way == Way::RaceKeptCopyRemoved ? kGone : kChanged;
            }
            return;
        }
        case Way::KeptCopyRewrittenWithItsTimesThroughCtimeFromMtime:
        case Way::KeptCopyRewrittenWithItsTimesThroughSshfs:
            // As a program that keeps a file's times would (rsync -t, cp -p over it).
            for (const Group& g : groups) {
                const std::string kept = Underlying(g.files[0]);
                struct stat st;
                ASSERT_EQ(stat(kept.c_str(), &st), 0) << kept;
                const std::string bytes = ReadAll(kept);
                WriteAll(kept, std::string(bytes.size(), '#'));
                const struct timespec times[2] = {st.st_atim, st.st_mtim};
                ASSERT_EQ(utimensat(AT_FDCWD, kept.c_str(), times, 0), 0) << kept;
                m_contents.insert(std::string(bytes.size(), '#'));
            }
            expectEachSelected(kDiffers);
            return;
        case Way::InodeViewSearchedFirst:
        case Way::InodeViewCtimeFromMtimeSearchedFirst:
            ASSERT_EQ(groups.size(), 2u);
            for (const Group& g : groups) {
                ASSERT_EQ(g.files.size(), 2u);
                EXPECT_EQ(Underlying(g.files[0]), g.files[1]) << "not a view's file, then the file it shows";
            }
            expectEachSelected(kKeptOnFuse);
            return;
        case Way::StaleKernelCacheViewIsTheOnlyOtherCopy:
            ASSERT_EQ(groups.size(), 1u);
            ASSERT_EQ(groups[0].files, (std::vector<std::string>{Path("view/letter.txt"), Path("docs/letter.txt")}));
            WriteAll(Path("src/letter.txt"), "new letter");
            m_contents.insert("new letter");
            EXPECT_EQ(ReadAll(Path("view/letter.txt")), "old letter") << "the view shows the new bytes";
            expectEachSelected(kKeptOnFuse);
            return;
        case Way::KeptCopyWrittenThroughADirtySharedMapping:
            ASSERT_EQ(groups.size(), 1u);
            ASSERT_EQ(groups[0].files.size(), 2u);
            // The selected file's mapping goes: only the kept copy has a writer.
            Unmap(groups[0].files[1]);
            std::memcpy(m_mapped.at(groups[0].files[0]).first, "new letter", 10);
            m_contents.insert("new letter");
            expectEachSelected(kKeptCopyWritten);
            return;
        case Way::SelectedRewrittenAfterTheProofUnderALease:
        case Way::SelectedRewrittenAfterTheProofWithoutLeases: {
            const bool bLeases = way == Way::SelectedRewrittenAfterTheProofUnderALease;
            SetReadLeasesRefused(!bLeases);
            SetProvedTrashProvenHook([this, bLeases](const CString& selected, const CString&) {
                if (m_bRewritten) return;
                m_bRewritten = true;
                const std::string path = selected.GetString();
                if (!bLeases) {
                    RewriteKeepingTimes(path, "report edit");
                    return;
                }
                // The lease's break starts now; the writer goes on once it is let go.
                const int nFd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
                m_nNonBlockingOpenError = nFd < 0 ? errno : 0;
                if (nFd >= 0) close(nFd);
                m_writer = std::thread([path] { RewriteKeepingTimes(path, "report edit"); });
            });
            m_contents.insert("report edit");
            expectEachSelected(bLeases ? kSelectedChanged : kSelectedChangedDuringMove);
            if (!bLeases)
                for (const auto& [path, reason] : m_expected) m_expectedHeadings[path] = kPutBackHeading;
            return;
        }
        case Way::RenameIntoTheTrashAnsweredNoSuchFile:
            SetTrashStepHook([this](TrashStep step, const std::string& from, const std::string& to) {
                if (step != TrashStep::Moved) return 0;
                m_movedTo[from] = to;
                return ENOENT;
            });
            return;
        case Way::PutBackOnAViewWhileANewFileTookTheName: {
            ASSERT_EQ(groups.size(), 1u);
            ASSERT_EQ(groups[0].files.size(), 2u);
            const std::string kept = groups[0].files[0], selected = groups[0].files[1];
            // Another program moves the kept copy away, out of the view's folder.
            const std::string aside = Path("aside/" + QFileInfo(QString::fromStdString(kept)).fileName().toStdString());
            ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("aside"))));
            m_sources.push_back(aside);
            SetProvedTrashMoveHook([this, kept, aside](const CString&, const CString&) {
                EXPECT_EQ(rename(Underlying(kept).c_str(), aside.c_str()), 0) << kept;
            });
            SetTrashStepHook([this, selected](TrashStep step, const std::string& from, const std::string&) {
                if (step != TrashStep::PuttingBack) return 0;
                WriteAll(Underlying(selected), "new letter");
                m_leftInTrash = from;
                m_expected[selected] =
                    std::string(kGoneAfterMove) +
                    ", and it could not be put back (another file now has its name); it is in the trash as " + from;
                return 0;
            });
            m_contents.insert("new letter");
            m_newFile = Underlying(selected);
            m_expectedHeadings[selected] = kNotPutBackHeading;
            return;
        }
        default: return;
        }
    }

    // What the row's disk shows after the Delete, besides what every row checks.
    void AfterDelete(Way way) {
        switch (way) {
        case Way::SelectedRewrittenAfterTheProofUnderALease:
            EXPECT_TRUE(m_bRewritten);
            EXPECT_EQ(m_nNonBlockingOpenError, EWOULDBLOCK) << "no lease held the writer back";
            return;
        case Way::SelectedRewrittenAfterTheProofWithoutLeases: EXPECT_TRUE(m_bRewritten); return;
        case Way::RenameIntoTheTrashAnsweredNoSuchFile: {
            // The moved file and its description, both kept in the trash.
            ASSERT_EQ(m_movedTo.size(), 1u);
            const auto& [from, to] = *m_movedTo.begin();
            EXPECT_FALSE(InPlace(from)) << from;
            EXPECT_EQ(to.rfind(Path("data/Trash/files/"), 0), 0u) << to;
            EXPECT_TRUE(IsRegular(to)) << to;
            EXPECT_EQ(ReadAll(to), "report text");
            const std::string name = QFileInfo(QString::fromStdString(to)).fileName().toStdString();
            EXPECT_TRUE(IsRegular(Path("data/Trash/info/" + name + ".trashinfo"))) << name;
            return;
        }
        case Way::PutBackOnAViewWhileANewFileTookTheName:
            // Left in the trash where the report says; the new file whole.
            ASSERT_FALSE(m_leftInTrash.empty()) << "no put-back was tried";
            EXPECT_TRUE(IsRegular(m_leftInTrash)) << m_leftInTrash;
            EXPECT_EQ(ReadAll(m_leftInTrash), "old letter");
            EXPECT_TRUE(IsRegular(m_newFile)) << m_newFile;
            EXPECT_EQ(ReadAll(m_newFile), "new letter");
            return;
        default: return;
        }
    }

    std::map<std::string, std::string> m_expected;          // Exactly: the files named, with the reason
    std::map<std::string, std::string> m_expectedHeadings;  // Exactly: a heading other than "kept"
    std::map<std::string, std::string> m_movedTo;           // where the trash's rename took each file
    std::string m_leftInTrash;                              // a file the put-back left in the trash
    std::string m_newFile;                                  // written at a moved file's name meanwhile
    bool m_bRaced = false;
    bool m_bProgressShowing = false;
    bool m_bRewritten = false;
    int m_nNonBlockingOpenError = 0;
};

TEST_P(DeleteOnDiskTest, LeavesALiveCopyOfEveryContent) {
    const WayRow& row = GetParam();
    Arrange(row.way);
    if (IsSkipped() || HasFatalFailure()) return;
    m_nYesNoAnswer = IDYES;

    CObservedMainDlg dlg;
    WindowState afterSearch, beforeDelete, afterDelete;
    std::string twice;
    RunMain(dlg, [&] {
        EXPECT_TRUE(DropOnPathList(dlg, m_searchPaths));
        Button(dlg, IDC_SEARCH)->click();
        afterSearch = ReadWindowState(dlg);
        twice = FileListedTwice(afterSearch.resultRows);
        // Auto Select leaves a view of a group's first file unmarked; the Delete must
        // keep it on its own when a user selects it.
        liststest::SetMarkStates(dlg.m_listResults, EveryButTheFirst(afterSearch.resultRows));
        afterSearch = ReadWindowState(dlg);
        BeforeDelete(row.way, afterSearch);
        beforeDelete = ReadWindowState(dlg);
        Button(dlg, IDC_DELETE_FILES)->click();
        afterDelete = ReadWindowState(dlg);
        PressKey(ActiveModal(), Qt::Key_Escape);
    });
    if (m_writer.joinable()) m_writer.join();
    ASSERT_FALSE(HasFatalFailure());
    AfterDelete(row.way);

    // No row names a file in a trash, and no group lists one file twice; a view lists
    // each file of its folder as a copy of its own.
    for (const std::string& r : afterSearch.resultRows) EXPECT_FALSE(InATrashByName(r)) << r;
    EXPECT_EQ(twice, "");
    ASSERT_NE(beforeDelete.marks.find('M'), std::string::npos) << "Auto Select marked nothing";

    // A live copy of every content the test made is left.
    EXPECT_EQ(ContentsWithoutALiveCopy(), std::vector<std::string>{});

    // The question; then the report, when any file stayed.
    ASSERT_GE(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].nType, UINT(MB_YESNO));
    ASSERT_LE(m_boxes.size(), 2u);
    const std::string report = m_boxes.size() == 2 ? m_boxes[1].text : "";
    const std::map<std::string, Named> named = ReportedFiles(report);

    // Each selected file is still in place (where it really lies) exactly when its row is
    // still listed, still selected; the report then names it, kept back, put back or
    // refused, with the reason.
    size_t nStayed = 0, nPutBack = 0, nLeftInTrash = 0;
    for (size_t i = 0; i < beforeDelete.resultRows.size(); ++i) {
        const std::string& p = beforeDelete.resultRows[i];
        if (p == "H" || (beforeDelete.marks[i] != 'M' && beforeDelete.marks[i] != 'S')) continue;
        const auto it = std::find(afterDelete.resultRows.begin(), afterDelete.resultRows.end(), p);
        const auto n = named.find(p);
        // A row kept back at its turn as maybe a view of its kept copy (or the other way
        // round) stays, though its file may have gone later under its other name.
        const bool bViewKept = n != named.end() && n->second.heading == kKeptHeading &&
                               n->second.reason.find("seen through it") != std::string::npos;
        // Left in the trash, whatever took its name meanwhile: its row goes.
        if (n != named.end() && n->second.heading == kNotPutBackHeading) {
            ++nLeftInTrash;
            EXPECT_TRUE(it == afterDelete.resultRows.end()) << "the row of a file left in the trash stays: " << p;
            EXPECT_EQ(m_expectedHeadings.count(p) ? m_expectedHeadings.at(p) : "(not to be left in the trash)",
                      kNotPutBackHeading)
                << p << "\n"
                << report;
            EXPECT_EQ(n->second.reason, m_expected.count(p) ? m_expected.at(p) : "(to go)") << p << "\n" << report;
            continue;
        }
        if (!InPlace(Underlying(p)) && !bViewKept) {
            EXPECT_TRUE(it == afterDelete.resultRows.end()) << "the row of a file that went stays: " << p << "\n"
                                                            << report;
            EXPECT_FALSE(n != named.end() && n->second.heading != "These files were no longer there:") << p;
            continue;
        }
        ++nStayed;
        if (it == afterDelete.resultRows.end()) {
            ADD_FAILURE() << "the row of a file still in place went: " << p;
        } else {
            EXPECT_EQ(afterDelete.marks[size_t(it - afterDelete.resultRows.begin())], 'M') << p;
        }
        if (n == named.end()) {
            ADD_FAILURE() << p << " stayed, and the report does not name it:\n" << report;
            continue;
        }
        const std::string& heading = n->second.heading;
        EXPECT_TRUE(heading == kKeptHeading || heading == kPutBackHeading || heading == kRefusedHeading)
            << p << " under " << heading;
        if (heading == kPutBackHeading) ++nPutBack;
        if (row.expect == Expect::Exactly) {
            EXPECT_EQ(n->second.reason, m_expected.count(p) ? m_expected.at(p) : "(to go)") << p << "\n" << report;
            EXPECT_EQ(heading, m_expectedHeadings.count(p) ? m_expectedHeadings.at(p) : kKeptHeading) << p;
        } else {
            EXPECT_TRUE(row.reasons.count(n->second.reason)) << p << ": " << n->second.reason << "\n" << report;
        }
    }
    switch (row.expect) {
    case Expect::Clean: EXPECT_EQ(report, ""); break;
    case Expect::Exactly:
        ASSERT_FALSE(m_expected.empty());
        EXPECT_EQ(nStayed + nLeftInTrash, m_expected.size()) << report;
        for (const auto& [path, reason] : m_expected) EXPECT_TRUE(InPlace(path)) << path << " went";
        break;
    case Expect::Stays: EXPECT_GT(nStayed, 0u); break;
    }
    if (row.bPutBack) {
        EXPECT_GT(nPutBack, 0u) << report;
    }
    EXPECT_EQ(nLeftInTrash > 0, row.bLeftInTrash) << report;
    if (row.way == Way::RaceKeptCopyRemoved || row.way == Way::RaceKeptCopyRewritten ||
        row.way == Way::RaceKeptCopyLinked) {
        EXPECT_TRUE(m_bRaced) << "the first selected file never went";
        EXPECT_TRUE(m_bProgressShowing) << "no progress window for eleven files";
    }
}

// A view's file is never proven by the file it shows, nor the other way round: each is
// kept back with the reason, and nothing of a view goes to come back.
const std::set<std::string> kFuseReasons = MayBeViewReasons("a FUSE file system");
// The trash keeps none on an overlay: a file of one overlay, proven by another there, stays.
const std::set<std::string> kOverlayReasons = [] {
    std::set<std::string> reasons = MayBeViewReasons("an overlay");
    reasons.insert(kRefusedOnSystemMount);
    return reasons;
}();
const std::set<std::string> kSelfServedReasons = MayBeViewReasons("a network share served by this machine");

INSTANTIATE_TEST_SUITE_P(
    Ways, DeleteOnDiskTest,
    ::testing::Values(
        WayRow{.name = "TrashUnderSearchPath", .way = Way::TrashUnderSearchPath, .expect = Expect::Clean},
        WayRow{.name = "KeptCopyRemoved", .way = Way::KeptCopyRemoved, .expect = Expect::Exactly},
        WayRow{.name = "KeptCopyRewritten", .way = Way::KeptCopyRewritten, .expect = Expect::Exactly},
        WayRow{.name = "KeptCopyRemovedAfterTheFirstFile", .way = Way::RaceKeptCopyRemoved, .expect = Expect::Exactly},
        WayRow{
            .name = "KeptCopyRewrittenAfterTheFirstFile", .way = Way::RaceKeptCopyRewritten, .expect = Expect::Exactly},
        WayRow{.name = "KeptCopyLinkedToASelectedFileAfterTheFirstFile",
               .way = Way::RaceKeptCopyLinked,
               .expect = Expect::Exactly},
        WayRow{.name = "MirrorOfASearchedFolder",
               .way = Way::BindfsView,
               .expect = Expect::Stays,
               .reasons = kFuseReasons},
        WayRow{.name = "MirrorWithCtimeFromMtimeOfFilesWithTimesSetBack",
               .way = Way::BindfsCtimeFromMtimeView,
               .expect = Expect::Stays,
               .reasons = kFuseReasons},
        WayRow{.name = "OverlayViewOfASearchedFolder",
               .way = Way::OverlayView,
               .expect = Expect::Stays,
               .reasons = kOverlayReasons},
        WayRow{.name = "OverlayViewSearchedFirst",
               .way = Way::OverlayViewSearchedFirst,
               .expect = Expect::Stays,
               .reasons = kOverlayReasons},
        WayRow{.name = "SshfsViewOfASearchedFolder",
               .way = Way::SshfsView,
               .expect = Expect::Stays,
               .reasons = kSelfServedReasons},
        WayRow{.name = "SshfsViewSearchedFirst",
               .way = Way::SshfsViewSearchedFirst,
               .expect = Expect::Stays,
               .reasons = kSelfServedReasons},
        // Two copies, each through a share this machine serves itself: either may be the
        // other seen through a second mount, so both stay.
        WayRow{.name = "SshfsMountsOfTwoCopies",
               .way = Way::SshfsMountsOfTwoCopies,
               .expect = Expect::Stays,
               .reasons = kSelfServedReasons},
        WayRow{.name = "KeptCopyRewrittenWithItsTimesThroughCtimeFromMtime",
               .way = Way::KeptCopyRewrittenWithItsTimesThroughCtimeFromMtime,
               .expect = Expect::Exactly},
        WayRow{.name = "KeptCopyRewrittenWithItsTimesThroughSshfs",
               .way = Way::KeptCopyRewrittenWithItsTimesThroughSshfs,
               .expect = Expect::Exactly},
        WayRow{.name = "TrashInAFuseSourceFolder", .way = Way::TrashInAFuseSourceFolder, .expect = Expect::Clean},
        WayRow{.name = "UserTrashWhileXdgDataHomeElsewhere",
               .way = Way::UserTrashWhileXdgDataHomeElsewhere,
               .expect = Expect::Clean},
        WayRow{.name = "RelativeXdgDataHome", .way = Way::RelativeXdgDataHome, .expect = Expect::Clean},
        WayRow{.name = "KeptCopyCannotBeExamined", .way = Way::KeptCopyCannotBeExamined, .expect = Expect::Exactly},
        WayRow{.name = "SelectedFileCannotBeExamined",
               .way = Way::SelectedFileCannotBeExamined,
               .expect = Expect::Exactly},
        WayRow{.name = "InodeViewSearchedFirst", .way = Way::InodeViewSearchedFirst, .expect = Expect::Exactly},
        WayRow{.name = "InodeViewWithCtimeFromMtimeSearchedFirst",
               .way = Way::InodeViewCtimeFromMtimeSearchedFirst,
               .expect = Expect::Exactly},
        WayRow{.name = "StaleKernelCacheViewIsTheOnlyOtherCopy",
               .way = Way::StaleKernelCacheViewIsTheOnlyOtherCopy,
               .expect = Expect::Exactly},
        WayRow{.name = "KeptCopyWrittenThroughADirtySharedMapping",
               .way = Way::KeptCopyWrittenThroughADirtySharedMapping,
               .expect = Expect::Exactly},
        WayRow{.name = "SelectedRewrittenAfterTheProofUnderALease",
               .way = Way::SelectedRewrittenAfterTheProofUnderALease,
               .expect = Expect::Exactly},
        WayRow{.name = "SelectedRewrittenAfterTheProofWithoutLeases",
               .way = Way::SelectedRewrittenAfterTheProofWithoutLeases,
               .expect = Expect::Exactly,
               .bPutBack = true},
        WayRow{.name = "RenameIntoTheTrashAnsweredNoSuchFile",
               .way = Way::RenameIntoTheTrashAnsweredNoSuchFile,
               .expect = Expect::Clean},
        WayRow{.name = "PutBackOnAViewWhileANewFileTookTheName",
               .way = Way::PutBackOnAViewWhileANewFileTookTheName,
               .expect = Expect::Exactly,
               .bLeftInTrash = true},
        WayRow{.name = "RecycleBinAndTrashesUnderSearchPath",
               .way = Way::RecycleBinAndTrashesUnderSearchPath,
               .expect = Expect::Clean}),
    [](const ::testing::TestParamInfo<WayRow>& info) { return info.param.name; });

// ---- rows a search that did not know the view or the trash would have made -------------

// The kept copy the row offers is the file itself seen through a view, or a copy lying in
// a trash the search was not told of: the file stays (or comes back), its row selected.
enum class Offered {
    BindfsViewOfTheFile,
    OverlayViewOfTheFile,
    SshfsViewOfTheFile,
    TrashedThroughAFuseView,
    TrashedUnderAnotherXdgDataHome,
    TrashedUnderARelative,
    InARecycleBin,
    InTrashes,
};

struct OfferedRow {
    std::string name;
    Offered offered;
    std::string heading;
    std::set<std::string> reasons;  // what the report may say of the file
};
void PrintTo(const OfferedRow& row, std::ostream* os) { *os << row.name; }

class OfferedKeptCopyTest : public DeleteAttackTest, public ::testing::WithParamInterface<OfferedRow> {};

TEST_P(OfferedKeptCopyTest, KeepsTheOnlyLiveCopy) {
    const OfferedRow& row = GetParam();
    std::string file = Path("docs/letter.txt"), offered = Path("view/letter.txt");
    switch (row.offered) {
    case Offered::BindfsViewOfTheFile:
    case Offered::OverlayViewOfTheFile:
    case Offered::SshfsViewOfTheFile: {
        Make("docs/letter.txt", "letter");
        CMount& view = NewMount();
        const bool bMounted =
            row.offered == Offered::BindfsViewOfTheFile ? view.MountMirror(Path("docs"), Path("view"))
            : row.offered == Offered::OverlayViewOfTheFile
                ? view.MountOverlay(Path("docs"), Path("overlay/upper"), Path("overlay/work"), Path("view"))
                : view.MountSshfs(Path("docs"), Path("view"));
        if (!bMounted) GTEST_SKIP() << view.Why();
        ASSERT_EQ(ReadAll(offered), "letter");
        break;
    }
    case Offered::TrashedThroughAFuseView: TrashLetterCopy(TrashedHow::ThroughAFuseView, &offered); break;
    case Offered::TrashedUnderAnotherXdgDataHome:
        TrashLetterCopy(TrashedHow::UnderAnotherXdgDataHome, &offered);
        file = Path("home/docs/letter.txt");
        break;
    case Offered::TrashedUnderARelative:
        TrashLetterCopy(TrashedHow::UnderARelativeXdgDataHome, &offered);
        file = Path("home/docs/letter.txt");
        break;
    case Offered::InARecycleBin:
    case Offered::InTrashes:
        Make("docs/letter.txt", "letter");
        offered = MakeFile(row.offered == Offered::InARecycleBin ? "docs/$RECYCLE.BIN/S-1-5-21/letter.txt"
                                                                 : "docs/.Trashes/501/letter.txt",
                           "letter");
        break;
    }
    if (IsSkipped() || HasFatalFailure()) return;
    m_nYesNoAnswer = IDYES;

    CObservedMainDlg dlg;
    WindowState afterDelete;
    RunMain(dlg, [&] {
        dlg.m_listResults.AppendHeaderRow();
        dlg.m_listResults.AppendFileRow(offered.c_str(), liststest::SeenNow(offered));
        dlg.m_listResults.AppendFileRow(file.c_str(), liststest::SeenNow(file));
        // Selected by hand: Auto Select leaves a view of the offered copy unmarked.
        liststest::SetMarkStates(dlg.m_listResults, "..M");
        Button(dlg, IDC_DELETE_FILES)->click();
        afterDelete = ReadWindowState(dlg);
        PressKey(ActiveModal(), Qt::Key_Escape);
    });
    EXPECT_TRUE(IsRegular(file));
    EXPECT_EQ(ReadAll(file), "letter");
    EXPECT_EQ(afterDelete.resultRows, (std::vector<std::string>{"H", offered, file}));
    EXPECT_EQ(afterDelete.marks, "..M");
    ASSERT_EQ(m_boxes.size(), 2u);
    const std::map<std::string, Named> named = ReportedFiles(m_boxes[1].text);
    ASSERT_TRUE(named.count(file)) << m_boxes[1].text;
    EXPECT_EQ(named.at(file).heading, row.heading);
    EXPECT_TRUE(row.reasons.count(named.at(file).reason)) << named.at(file).reason;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OfferedKeptCopyTest,
    ::testing::Values(
        OfferedRow{"BindfsRowOfTheFile", Offered::BindfsViewOfTheFile, kKeptHeading, kFuseReasons},
        OfferedRow{"OverlayRowOfTheFile", Offered::OverlayViewOfTheFile, kKeptHeading, kOverlayReasons},
        OfferedRow{"SshfsRowOfTheFile", Offered::SshfsViewOfTheFile, kKeptHeading, kSelfServedReasons},
        OfferedRow{"CopyTrashedThroughAFuseView", Offered::TrashedThroughAFuseView, kKeptHeading, {kInTrash}},
        OfferedRow{
            "CopyInTheTrashOfAnotherXdgDataHome", Offered::TrashedUnderAnotherXdgDataHome, kKeptHeading, {kInTrash}},
        OfferedRow{"CopyInTheTrashOfARelativeXdgDataHome", Offered::TrashedUnderARelative, kKeptHeading, {kInTrash}},
        OfferedRow{"CopyInARecycleBin", Offered::InARecycleBin, kKeptHeading, {kInTrash}},
        OfferedRow{"CopyInTrashes", Offered::InTrashes, kKeptHeading, {kInTrash}}),
    [](const ::testing::TestParamInfo<OfferedRow>& info) { return info.param.name; });

// ---- Delete inside the last status update of an aborted search -------------------------

// The abort cancels the search's own file calls, never those of a command run from its
// pump: each file is examined, the proven ones go and the others stay, named.
TEST_F(DeleteAttackTest, InTheLastUpdateOfAnAbortedSearchOnlyProvenFilesGo) {
    // Eight groups of three copies, each group of its own size.
    for (int g = 0; g < 8; ++g) {
        const std::string content(size_t(20 + g), char('a' + g));
        for (int c = 0; c < 3; ++c) Make("groups/g" + std::to_string(g) + "/copy " + std::to_string(c), content);
    }
    m_nYesNoAnswer = IDYES;

    CObservedMainDlg dlg;
    bool bAbortPressed = false, bDeleted = false;
    int nSearchingAtDelete = -1;
    WindowState atDelete, afterDelete;
    std::map<std::string, std::string> expected;  // the files that stay, with the reason
    RunMain(dlg, [&] {
        EXPECT_TRUE(DropOnPathList(dlg, {Path("groups")}));
        // Two groups listed: the user presses Abort.
        Watch([&] {
            if (dlg.m_listResults.GetItemCount() < 8) return false;
            Button(dlg, IDC_SEARCH)->click();
            bAbortPressed = true;
            return true;
        });
        Watch([&] {
            if (Text(dlg, IDC_STATUS1) != "Search Aborted... ") return false;
            nSearchingAtDelete = g_search.bSearching;
            Button(dlg, IDC_AUTO_SELECT)->click();
            atDelete = ReadWindowState(dlg);
            // Another program takes the kept copy of the last group listed.
            const std::vector<Group> groups = GroupsOf(atDelete);
            if (!groups.empty()) {
                const Group& g = groups.back();
                EXPECT_EQ(unlink(g.files[0].c_str()), 0) << g.files[0];
                for (size_t i = 0; i < g.files.size(); ++i)
                    if (g.selected[i]) expected[g.files[i]] = kGone;
            }
            Button(dlg, IDC_DELETE_FILES)->click();
            afterDelete = ReadWindowState(dlg);
            bDeleted = true;
            return true;
        });
        Button(dlg, IDC_SEARCH)->click();
        PressKey(ActiveModal(), Qt::Key_Escape);
    });

    ASSERT_TRUE(bAbortPressed);
    ASSERT_TRUE(bDeleted) << "no \"Search Aborted... \" update";
    EXPECT_EQ(nSearchingAtDelete, 1) << "the Delete ran after the search had returned";
    EXPECT_EQ(ContentsWithoutALiveCopy(), std::vector<std::string>{});
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(m_boxes.size(), 2u);
    const std::map<std::string, Named> named = ReportedFiles(m_boxes[1].text);
    size_t nWent = 0;
    for (size_t i = 0; i < atDelete.resultRows.size(); ++i) {
        const std::string& p = atDelete.resultRows[i];
        if (p == "H" || atDelete.marks[i] != 'M') continue;
        const bool bListed =
            std::find(afterDelete.resultRows.begin(), afterDelete.resultRows.end(), p) != afterDelete.resultRows.end();
        if (!expected.count(p)) {
            // Examined, proven and gone: the abort failed none of its calls.
            EXPECT_FALSE(InPlace(p)) << p << "\n" << m_boxes[1].text;
            EXPECT_FALSE(bListed) << p;
            nWent += InPlace(p) ? 0 : 1;
            continue;
        }
        EXPECT_TRUE(InPlace(p)) << p;
        EXPECT_TRUE(bListed) << p;
        ASSERT_TRUE(named.count(p)) << p << "\n" << m_boxes[1].text;
        EXPECT_EQ(named.at(p).heading, kKeptHeading);
        EXPECT_EQ(named.at(p).reason, expected.at(p));
    }
    EXPECT_GE(nWent, 2u);
}

}  // namespace
