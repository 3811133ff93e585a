// The proved move against what lies: views that show a file under another device, bytes
// that change without a change of times, a rename whose reply was lost, a put-back on a
// file system without a rename that refuses to replace; whose word a mount is; read
// leases. Every row ends with a live copy of every content outside the trash, and the
// trash consistent: each description with its file, each file with its description.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/fileread.h"
#include "platform/core/provedtrash.h"
#include "platform/core/readlease.h"
#include "platform/core/storagetrust.h"
#include "platform/core/trash.h"
#include "tests/engine_mounts.h"
#include "tests/engine_tree.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

CFileSeen SeenOf(const std::string& path) {
    CFileSeen seen;
    bool bRegular = false;
    EXPECT_TRUE(GetFileSeen(path.c_str(), &seen, &bRegular)) << path;
    return seen;
}

bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// ---- Whose word a mount is ---------------------------------------------------------------

struct MountRow {
    std::string name;
    std::string type, source, options;
    Storage expected;
};
void PrintTo(const MountRow& row, std::ostream* os) { *os << row.name; }

class StorageOfMountTest : public ::testing::TestWithParam<MountRow> {};

TEST_P(StorageOfMountTest, TellsWhoseWordItIs) {
    const MountRow& row = GetParam();
    EXPECT_EQ(StorageOfMount(row.type, row.source, row.options), row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Mounts, StorageOfMountTest,
    ::testing::Values(MountRow{"Ext4", "ext4", "/dev/sda1", "rw", Storage::Kernel},
                      MountRow{"Tmpfs", "tmpfs", "tmpfs", "rw", Storage::Kernel},
                      MountRow{"Overlay", "overlay", "overlay", "rw,lowerdir=/a", Storage::Overlay},
                      MountRow{"Bindfs", "fuse.bindfs", "/home/a/src", "rw", Storage::Fuse},
                      MountRow{"NtfsThroughFuse", "fuseblk", "/dev/sdb1", "rw", Storage::Fuse},
                      MountRow{"SshfsToLocalhost", "fuse.sshfs", "localhost:/srv", "rw", Storage::ThisMachine},
                      MountRow{"SshfsToLoopback", "fuse.sshfs", "me@127.0.0.1:/srv", "rw", Storage::ThisMachine},
                      MountRow{"SshfsToLoopbackV6", "fuse.sshfs", "[::1]:/srv", "rw", Storage::ThisMachine},
                      MountRow{"SshfsToAnotherMachine", "fuse.sshfs", "me@192.0.2.7:/srv", "rw", Storage::OtherMachine},
                      MountRow{"NfsByItsAddress", "nfs4", "server:/export", "rw,addr=192.0.2.7", Storage::OtherMachine},
                      MountRow{"NfsServedHere", "nfs4", "server:/export", "rw,addr=127.0.0.1", Storage::ThisMachine},
                      MountRow{"SmbToAnotherMachine", "cifs", "//192.0.2.9/share", "rw", Storage::OtherMachine},
                      MountRow{"SmbServedHere", "cifs", "//localhost/share", "rw", Storage::ThisMachine},
                      MountRow{"NinePWithoutAHost", "9p", "hostshare", "rw,trans=virtio", Storage::Unknown},
                      MountRow{"NfsWithoutAHost", "nfs", "/export", "rw", Storage::Unknown}),
    [](const ::testing::TestParamInfo<MountRow>& info) { return info.param.name; });

TEST(StorageTest, ThisMachinesOwnNameIsThisMachine) {
    char name[256] = {};
    ASSERT_EQ(gethostname(name, sizeof name - 1), 0);
    bool bKnown = false;
    EXPECT_TRUE(IsThisMachine(name, &bKnown));
    EXPECT_TRUE(IsThisMachine("LOCALHOST.", &bKnown));
    EXPECT_FALSE(IsThisMachine("192.0.2.1", &bKnown));
    EXPECT_TRUE(bKnown);
}

// ---- Read leases ------------------------------------------------------------------------------

class ReadLeaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_tree.MakeFile("f", "content");
        m_path = m_tree.Path("f");
        m_id = SeenOf(m_path).id;
    }
    CTempTree m_tree;
    std::string m_path;
    CFileId m_id;
};

TEST_F(ReadLeaseTest, HeldUntilSomeoneOpensForWriting) {
    CReadLease lease;
    if (!lease.Take(m_path.c_str(), m_id)) GTEST_SKIP() << "no lease here: " << std::strerror(errno);
    EXPECT_TRUE(lease.Held());
    // A reader breaks nothing.
    {
        const int nFd = open(m_path.c_str(), O_RDONLY);
        ASSERT_GE(nFd, 0);
        close(nFd);
    }
    EXPECT_TRUE(lease.Held());
    // A writer that will not wait starts the break and is told to come back.
    const int nFd = open(m_path.c_str(), O_WRONLY | O_NONBLOCK);
    EXPECT_LT(nFd, 0);
    EXPECT_EQ(errno, EWOULDBLOCK);
    EXPECT_FALSE(lease.Held());
    lease.Release();
    const int nAfter = open(m_path.c_str(), O_WRONLY | O_NONBLOCK);
    EXPECT_GE(nAfter, 0) << "released, the writer goes on";
    if (nAfter >= 0) close(nAfter);
}

TEST_F(ReadLeaseTest, RefusedWhileAWriterHoldsItOrForAnotherObject) {
    CReadLease lease;
    const int nWriter = open(m_path.c_str(), O_WRONLY);
    ASSERT_GE(nWriter, 0);
    EXPECT_FALSE(lease.Take(m_path.c_str(), m_id));
    EXPECT_TRUE(lease.RefusedForAWriter());
    close(nWriter);
    m_tree.MakeFile("other", "content");
    EXPECT_FALSE(lease.Take(m_tree.Path("other").c_str(), m_id)) << "another inode than the one named";
    EXPECT_FALSE(lease.RefusedForAWriter());
    SetReadLeasesRefused(true);
    EXPECT_FALSE(lease.Take(m_path.c_str(), m_id));
    SetReadLeasesRefused(false);
}

// A shared writable mapping counts as a writer for as long as it exists.
TEST_F(ReadLeaseTest, RefusedWhileMappedSharedAndWritable) {
    const int nFd = open(m_path.c_str(), O_RDWR);
    ASSERT_GE(nFd, 0);
    void* p = mmap(nullptr, 7, PROT_READ | PROT_WRITE, MAP_SHARED, nFd, 0);
    ASSERT_NE(p, MAP_FAILED);
    close(nFd);
    CReadLease lease;
    EXPECT_FALSE(lease.Take(m_path.c_str(), m_id));
    EXPECT_TRUE(lease.RefusedForAWriter());
    munmap(p, 7);
    CReadLease after;
    EXPECT_TRUE(after.Take(m_path.c_str(), m_id));
}

// ---- The proved move against what lies ---------------------------------------------------

// What a row sets up. The fixture's tree holds src/ (the real files); view/ is mounted
// over it when the row asks. Each row names the selected file and its kept candidates by
// their paths in the tree; "seen" is taken for both before the row's change.
struct AttackRow {
    std::string name;
    enum class View {
        None,
        Inode,
        InodeNoCache,
        InodeCtimeFromMtime,
        InodeNoLink,
        BindfsKernelCache
    } view = View::None;
    std::function<void(class ProvedTrashAttackTest&)> make;  // files, before what the search saw
    std::string selected;
    std::vector<std::string> kept;
    std::function<void(class ProvedTrashAttackTest&)> afterSearch = {};
    std::function<void(ProvedTrashAttackTest&, const CString& selected, const CString& kept)> proven = {};
    std::function<void(ProvedTrashAttackTest&, const CString& selected, const CString& kept)> moved = {};
    std::function<int(ProvedTrashAttackTest&, TrashStep, const std::string&, const std::string&)> step = {};
    bool bLeasesRefused = false;
    ProvedTrash expected = ProvedTrash::Trashed;
    std::string reasonPart = {};          // in ProvedTrashReason
    std::set<std::string> contents = {};  // each must keep a live copy outside the trash
};
void PrintTo(const AttackRow& row, std::ostream* os) { *os << row.name; }

class ProvedTrashAttackTest : public ::testing::TestWithParam<AttackRow> {
public:
    std::string Path(const std::string& rel) const { return m_tree.Path(rel); }
    void Make(const std::string& rel, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(Path(rel)).parent_path());
        WriteAll(Path(rel), bytes);
    }
    std::thread m_writer;
    char* m_pMapped = nullptr;  // a shared writable mapping of a row's file

protected:
    void SetUp() override { m_tree.MakeDir("src"); }
    void TearDown() override {
        if (m_writer.joinable()) m_writer.join();
        if (m_pMapped) munmap(m_pMapped, 11);
        SetProvedTrashProvenHook({});
        SetProvedTrashMoveHook({});
        SetTrashStepHook({});
        SetReadLeasesRefused(false);
    }

    // The contents of every regular file of the tree outside a trash folder (the view
    // unmounted first).
    std::set<std::string> LiveContents() const {
        std::set<std::string> live;
        for (const auto& e : std::filesystem::recursive_directory_iterator(Path(""))) {
            const std::string p = e.path().string();
            if (p.find("/.Trash") != std::string::npos || !e.is_regular_file()) continue;
            live.insert(ReadAll(p));
        }
        return live;
    }
    // Each description has its file and each file its description, in every trash the
    // row could have used.
    void ExpectConsistentTrash() const {
        std::vector<std::string> trashes = {std::string(std::getenv("XDG_DATA_HOME")) + "/Trash"};
        for (const auto& e : std::filesystem::directory_iterator(Path("src")))
            if (e.path().filename().string().rfind(".Trash", 0) == 0) trashes.push_back(e.path().string());
        for (const std::string& trash : trashes) {
            if (!Exists(trash + "/files")) continue;
            for (const auto& f : std::filesystem::directory_iterator(trash + "/files"))
                EXPECT_TRUE(Exists(trash + "/info/" + f.path().filename().string() + ".trashinfo")) << f.path();
            for (const auto& i : std::filesystem::directory_iterator(trash + "/info")) {
                const std::string name = i.path().filename().string();
                EXPECT_TRUE(Exists(trash + "/files/" + name.substr(0, name.size() - 10))) << i.path();
            }
        }
    }

    CTempTree m_tree;
    CMount m_view;  // after the tree: unmounted first
};

TEST_P(ProvedTrashAttackTest, EveryContentKeepsALiveCopy) {
    const AttackRow& row = GetParam();
    row.make(*this);
    using View = AttackRow::View;
    if (row.view != View::None) {
        bool bMounted = false;
        switch (row.view) {
        case View::Inode: bMounted = m_view.MountInodeView(Path("src"), Path("view")); break;
        case View::InodeNoCache:
            bMounted = m_view.MountInodeView(Path("src"), Path("view"), {"-o", "timeout=0"});
            break;
        case View::InodeCtimeFromMtime:
            bMounted = m_view.MountInodeView(Path("src"), Path("view"), {"--ctime-from-mtime"});
            break;
        case View::InodeNoLink: bMounted = m_view.MountInodeView(Path("src"), Path("view"), {"--no-link"}); break;
        case View::BindfsKernelCache:
            bMounted = m_view.MountMirror(Path("src"), Path("view"), {"-o", "kernel_cache"});
            break;
        case View::None: break;
        }
        if (!bMounted) GTEST_SKIP() << m_view.Why();
    }
    const std::string selected = Path(row.selected);
    const CFileSeen selectedSeen = SeenOf(selected);
    std::vector<CKeptCandidate> kept;
    for (const std::string& k : row.kept) {
        // What the search saw: read through, as a comparison would.
        (void)ReadAll(Path(k));
        kept.push_back({Path(k).c_str(), SeenOf(Path(k))});
    }
    if (row.afterSearch) row.afterSearch(*this);
    if (row.proven) {
        SetProvedTrashProvenHook([&](const CString& s, const CString& k) { row.proven(*this, s, k); });
    }
    if (row.moved) SetProvedTrashMoveHook([&](const CString& s, const CString& k) { row.moved(*this, s, k); });
    if (row.step) {
        SetTrashStepHook([&](TrashStep step, const std::string& from, const std::string& to) {
            return row.step(*this, step, from, to);
        });
    }
    SetReadLeasesRefused(row.bLeasesRefused);

    CProvedTrash proved;
    const CProvedResult result = proved.Trash(selected.c_str(), selectedSeen, kept, {});
    if (m_writer.joinable()) m_writer.join();

    EXPECT_EQ(result.outcome, row.expected) << ProvedTrashReason(result).GetString();
    EXPECT_NE(std::string(ProvedTrashReason(result).GetString()).find(row.reasonPart), std::string::npos)
        << ProvedTrashReason(result).GetString();
    m_view.Unmount();
    const std::set<std::string> live = LiveContents();
    for (const std::string& content : row.contents) EXPECT_TRUE(live.count(content)) << "lost: " << content;
    ExpectConsistentTrash();
}

// Another program opens the file for writing, rewrites it in place with its size and
// modification time kept, as `touch -r` would leave it.
void RewriteKeepingTimes(const std::string& path, const std::string& bytes) {
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    const int nFd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(nFd, 0);
    ASSERT_EQ(pwrite(nFd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
    close(nFd);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

using T = ProvedTrashAttackTest;
const std::string kOld = "old content", kNew = "new content";

INSTANTIATE_TEST_SUITE_P(
    Attacks, ProvedTrashAttackTest,
    ::testing::Values(
        // The view is searched first: its name of the one file is the kept copy.
        AttackRow{.name = "InodeViewOfTheFileIsNoKeptCopy",
                  .view = AttackRow::View::Inode,
                  .make = [](T& t) { t.Make("src/a", kOld); },
                  .selected = "src/a",
                  .kept = {"view/a"},
                  .expected = ProvedTrash::KeptCopyMayBeView,
                  .reasonPart = "its kept copy lies on a FUSE file system and may be this file seen through it",
                  .contents = {kOld}},
        AttackRow{.name = "InodeViewWithCtimeFromMtime",
                  .view = AttackRow::View::InodeCtimeFromMtime,
                  .make = [](T& t) { t.Make("src/a", kOld); },
                  .selected = "src/a",
                  .kept = {"view/a"},
                  .expected = ProvedTrash::KeptCopyMayBeView,
                  .reasonPart = "may be this file seen through it",
                  .contents = {kOld}},
        AttackRow{.name = "FileSelectedThroughTheView",
                  .view = AttackRow::View::Inode,
                  .make = [](T& t) { t.Make("src/a", kOld); },
                  .selected = "view/a",
                  .kept = {"src/a"},
                  .expected = ProvedTrash::SelectedMayBeView,
                  .reasonPart = "it lies on a FUSE file system and may be its kept copy seen through it",
                  .contents = {kOld}},
        // Another kept candidate on trusted storage proves it.
        AttackRow{.name = "ARealCopyBesideTheViewProves",
                  .view = AttackRow::View::Inode,
                  .make =
                      [](T& t) {
                          t.Make("src/a", kOld);
                          t.Make("src/copy", kOld);
                      },
                  .selected = "src/a",
                  .kept = {"view/a", "src/copy"},
                  .expected = ProvedTrash::Trashed,
                  .contents = {kOld}},
        // The real file was rewritten after the search; the view still serves its old bytes.
        AttackRow{.name = "StaleBytesOfAKernelCacheView",
                  .view = AttackRow::View::BindfsKernelCache,
                  .make =
                      [](T& t) {
                          t.Make("src/a", kOld);
                          t.Make("copy/a", kOld);
                      },
                  .selected = "copy/a",
                  .kept = {"view/a"},
                  .afterSearch = [](T& t) { WriteAll(t.Path("src/a"), kNew); },
                  .expected = ProvedTrash::KeptCopyMayBeView,
                  .reasonPart = "may be this file seen through it",
                  .contents = {kOld, kNew}},
        // Two files of one FUSE mount with different inodes are different files there; the
        // view refuses RENAME_NOREPLACE, so the move links then unlinks.
        AttackRow{.name = "TwoFilesOfOneViewAreTwoFiles",
                  .view = AttackRow::View::Inode,
                  .make =
                      [](T& t) {
                          t.Make("src/a", kOld);
                          t.Make("src/b", kOld);
                      },
                  .selected = "view/b",
                  .kept = {"view/a"},
                  .expected = ProvedTrash::Trashed,
                  .contents = {kOld}},
        AttackRow{.name = "NoSafeRenameKeepsTheFile",
                  .view = AttackRow::View::InodeNoLink,
                  .make =
                      [](T& t) {
                          t.Make("src/a", kOld);
                          t.Make("src/b", kOld);
                      },
                  .selected = "view/b",
                  .kept = {"view/a"},
                  .expected = ProvedTrash::TrashFailed,
                  .reasonPart = "without the risk of writing over a file",
                  .contents = {kOld}},
        // A program writing through a page of a shared mapping that is dirty already changes
        // bytes, and neither time.
        AttackRow{.name = "WriterThroughADirtySharedMapping",
                  .make =
                      [](T& t) {
                          t.Make("src/a", kOld);
                          t.Make("src/b", kOld);
                          const int nFd = open(t.Path("src/a").c_str(), O_RDWR);
                          ASSERT_GE(nFd, 0);
                          void* p = mmap(nullptr, kOld.size(), PROT_READ | PROT_WRITE, MAP_SHARED, nFd, 0);
                          close(nFd);
                          ASSERT_NE(p, MAP_FAILED);
                          t.m_pMapped = static_cast<char*>(p);
                          t.m_pMapped[0] = kOld[0];  // dirty, the same bytes
                      },
                  .selected = "src/b",
                  .kept = {"src/a"},
                  .afterSearch = [](T& t) { std::memcpy(t.m_pMapped, kNew.data(), kNew.size()); },
                  .expected = ProvedTrash::KeptCopyWritten,
                  .reasonPart = "another program has its kept copy open for writing",
                  .contents = {kOld, kNew}},
        // Rewritten in place between the proof and the move, its times set back: a held
        // lease breaks, and nothing moves.
        AttackRow{.name = "RewriteInPlaceAfterTheProofBreaksTheLease",
                  .make =
                      [](T& t) {
                          t.Make("src/a", kOld);
                          t.Make("src/b", kOld);
                      },
                  .selected = "src/b",
                  .kept = {"src/a"},
                  .proven =
                      [](T& t, const CString& s, const CString&) {
                          const std::string path = s.GetString();
                          // The break starts now; the writer goes on once the lease is let go.
                          const int nFd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
                          if (nFd >= 0) close(nFd);
                          t.m_writer = std::thread([path] { RewriteKeepingTimes(path, kNew); });
                      },
                  .expected = ProvedTrash::SelectedChanged,
                  .contents = {kOld, kNew}},
        // Without leases, the times set back fool the stamps; the second comparison does not.
        AttackRow{.name = "RewriteInPlaceWithoutLeaseIsPutBack",
                  .make =
                      [](T& t) {
                          t.Make("src/a", kOld);
                          t.Make("src/b", kOld);
                      },
                  .selected = "src/b",
                  .kept = {"src/a"},
                  .proven = [](T&, const CString& s, const CString&) { RewriteKeepingTimes(s.GetString(), kNew); },
                  .bLeasesRefused = true,
                  .expected = ProvedTrash::PutBack,
                  .reasonPart = "it changed during the move",
                  .contents = {kOld, kNew}},
        AttackRow{.name = "KeptCopyRewrittenWithoutLeaseIsPutBack",
                  .make =
                      [](T& t) {
                          t.Make("src/a", kOld);
                          t.Make("src/b", kOld);
                      },
                  .selected = "src/b",
                  .kept = {"src/a"},
                  .proven = [](T&, const CString&, const CString& k) { RewriteKeepingTimes(k.GetString(), kNew); },
                  .bLeasesRefused = true,
                  .expected = ProvedTrash::PutBack,
                  .contents = {kOld, kNew}},
        // The rename happened, but its reply said "no such file".
        AttackRow{.name = "MovedThoughTheReplySaidNoSuchFile",
                  .make =
                      [](T& t) {
                          t.Make("src/a", kOld);
                          t.Make("src/b", kOld);
                      },
                  .selected = "src/b",
                  .kept = {"src/a"},
                  .step = [](T&, TrashStep step, const std::string&,
                             const std::string&) { return step == TrashStep::Moved ? ENOENT : 0; },
                  .expected = ProvedTrash::Trashed,
                  .contents = {kOld}},
        AttackRow{.name = "NoSuchFileYetStillInPlaceIsAFailure",
                  .make =
                      [](T& t) {
                          t.Make("src/a", kOld);
                          t.Make("src/b", kOld);
                      },
                  .selected = "src/b",
                  .kept = {"src/a"},
                  .step =
                      [](T&, TrashStep step, const std::string& from, const std::string& to) {
                          if (step != TrashStep::Moved) return 0;
                          EXPECT_EQ(rename(to.c_str(), from.c_str()), 0);
                          return ENOENT;
                      },
                  .expected = ProvedTrash::TrashFailed,
                  .reasonPart = "No such file",
                  .contents = {kOld}},
        // Put back on a file system without RENAME_NOREPLACE, a file made at the old name
        // meanwhile: the link fails on the taken name, and the new file stays whole.
        AttackRow{.name = "PutBackNeverWritesOverANewFile",
                  .view = AttackRow::View::InodeNoCache,
                  .make =
                      [](T& t) {
                          t.Make("src/a", kOld);
                          t.Make("src/b", kOld);
                      },
                  .selected = "view/b",
                  .kept = {"view/a"},
                  .moved = [](T& t, const CString&, const CString&) { ASSERT_EQ(unlink(t.Path("src/a").c_str()), 0); },
                  .step =
                      [](T& t, TrashStep step, const std::string&, const std::string&) {
                          if (step == TrashStep::PuttingBack) WriteAll(t.Path("src/b"), kNew);
                          return 0;
                      },
                  .expected = ProvedTrash::PutBackFailed,
                  .reasonPart = "another file now has its name",
                  .contents = {kNew}},
        AttackRow{
            .name = "TrashEntryMovedByAnotherProgram",
            .make =
                [](T& t) {
                    t.Make("src/a", kOld);
                    t.Make("src/b", kOld);
                },
            .selected = "src/b",
            .kept = {"src/a"},
            .moved = [](T& t, const CString&,
                        const CString&) { ASSERT_EQ(rename(t.Path("src/a").c_str(), t.Path("src/a2").c_str()), 0); },
            .step =
                [](T& t, TrashStep step, const std::string& from, const std::string&) {
                    // As a file manager restores it: the file out, its description gone.
                    if (step == TrashStep::PuttingBack) {
                        EXPECT_EQ(rename(from.c_str(), t.Path("src/restored").c_str()), 0);
                        std::string info = from;
                        info.replace(info.rfind("/files/"), 7, "/info/");
                        EXPECT_EQ(unlink((info + ".trashinfo").c_str()), 0);
                    }
                    return 0;
                },
            .expected = ProvedTrash::PutBackFailed,
            .reasonPart = "no longer at its place in the trash",
            .contents = {kOld}}),
    [](const ::testing::TestParamInfo<AttackRow>& info) { return info.param.name; });

// A program that holds a file open for writing may change its bytes at any moment,
// whatever its times say: the kept copy it holds proves nothing, and a file it holds does
// not go. No lease outlives the file in hand, so a writer waits no longer than one proof.
TEST(ProvedTrashLeaseTest, AFileOpenForWritingIsNoProofAndDoesNotGo) {
    CTempTree tree;
    for (const char* name : {"a", "b", "c"}) tree.MakeFile(name, kOld);
    const std::string a = tree.Path("a"), b = tree.Path("b"), c = tree.Path("c");
    const std::vector<CKeptCandidate> kept{{a.c_str(), SeenOf(a)}};
    CProvedTrash proved;
    ASSERT_EQ(proved.Trash(b.c_str(), SeenOf(b), kept, {}).outcome, ProvedTrash::Trashed);
    // Let go with the file: a writer opens the kept copy at once.
    const int nWriter = open(a.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(nWriter, 0) << "a lease outlived its file";
    const CProvedResult second = proved.Trash(c.c_str(), SeenOf(c), kept, {});
    close(nWriter);
    EXPECT_EQ(second.outcome, ProvedTrash::KeptCopyWritten) << ProvedTrashReason(second).GetString();
    EXPECT_EQ(std::string(ProvedTrashReason(second).GetString()), "another program has its kept copy open for writing");
    EXPECT_EQ(ReadAll(c), kOld);
    const int nOnSelected = open(c.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(nOnSelected, 0);
    const CProvedResult written = proved.Trash(c.c_str(), SeenOf(c), kept, {});
    close(nOnSelected);
    EXPECT_EQ(written.outcome, ProvedTrash::SelectedWritten);
    EXPECT_EQ(std::string(ProvedTrashReason(written).GetString()), "another program has it open for writing");
    EXPECT_EQ(ReadAll(c), kOld);
    // Nobody writes any more: it goes.
    EXPECT_EQ(proved.Trash(c.c_str(), SeenOf(c), kept, {}).outcome, ProvedTrash::Trashed);
}

}  // namespace
