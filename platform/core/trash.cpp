// The freedesktop.org trash over lstat, mkdir, open and renameat2. In: a path. Out: the
// file renamed into a trash on its own file system, with its description; or the reason
// it stayed. Dropped: a move that would write over something, and a trash on a mount the
// desktop keeps no trash on.
#include "platform/core/trash.h"

#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <set>
#include <string_view>
#include <vector>

#include "platform/core/mountinfo.h"
#include "platform/core/pathjoin.h"
#include "platform/core/touchedfiles.h"
#include "platform/core/trashfolders.h"

namespace {

constexpr std::size_t kNameMax = NAME_MAX;
constexpr std::string_view kInfoSuffix = ".trashinfo";
// Room for the ".N" that tells apart names already in the trash.
constexpr std::size_t kNumberRoom = 8;

std::string WorkingFolder() {
    char* psz = getcwd(nullptr, 0);
    if (!psz) return {};
    std::string cwd(psz);
    free(psz);
    return cwd;
}

// The absolute path with "." and ".." and repeated separators worked out in its text,
// links left alone: what a file manager shows as where the file was.
std::string Canonical(const std::string& path) {
    std::string full = path;
    if (full.empty() || full[0] != '/') full = JoinPathString(WorkingFolder(), full);
    std::string out;
    std::size_t at = 0;
    while (at <= full.size()) {
        std::size_t end = full.find('/', at);
        if (end == std::string::npos) end = full.size();
        const std::string_view name(full.data() + at, end - at);
        if (name == "..") {
            const std::size_t nSlash = out.rfind('/');
            out.erase(nSlash == std::string::npos ? 0 : nSlash);
        } else if (!name.empty() && name != ".") {
            out += '/';
            out.append(name);
        }
        at = end + 1;
    }
    return out.empty() ? "/" : out;
}

std::string Parent(const std::string& path) {
    const std::size_t nSlash = path.rfind('/');
    return nSlash == 0 ? "/" : path.substr(0, nSlash);
}

std::string RealPath(const std::string& path) {
    char* psz = realpath(path.c_str(), nullptr);
    if (!psz) return {};
    std::string real(psz);
    free(psz);
    return real;
}

// The home folder as GLib takes it: HOME, else the password database.
std::string HomeFolder() {
    if (const char* psz = getenv("HOME")) return psz;
    struct passwd pw;
    struct passwd* pFound = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &pw, buffer, sizeof buffer, &pFound) != 0 || !pFound || !pw.pw_dir) return {};
    return pw.pw_dir;
}

// mkdir -p, each new folder with mode.
bool MakeFolders(const std::string& path, mode_t mode) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) || (errno = ENOTDIR, false);
    if (errno != ENOENT) return false;
    const std::string parent = Parent(path);
    if (parent != path && !MakeFolders(parent, mode)) return false;
    return mkdir(path.c_str(), mode) == 0 || errno == EEXIST;
}

// A trash folder of the user's own at path: there or made now, a folder (no link) the
// user owns.
bool UsableUserFolder(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT || mkdir(path.c_str(), 0700) != 0) return false;
        if (lstat(path.c_str(), &st) != 0) return false;
    }
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid();
}

// The top of the mount that the folder (a real path, of device nDevice) lies on.
std::string MountTop(std::string folder, dev_t nDevice) {
    while (folder != "/") {
        const std::string parent = Parent(folder);
        struct stat st;
        if (stat(parent.c_str(), &st) != 0 || st.st_dev != nDevice) return folder;
        folder = parent;
    }
    return folder;
}

// Whether the mount at top is one the desktop keeps no trash on, as GIO judges it: a file
// system of the system's own (tmpfs, overlay, proc and their kin), a system device, or
// a mount on one of the system's folders.
bool IsSystemMount(const std::string& top) {
    static const std::set<std::string_view> kTypes = {
        "adfs",        "afs",       "auto",        "autofs", "autofs4",  "cgroup",    "cgroup2", "configfs",
        "cxfs",        "debugfs",   "devfs",       "devpts", "devtmpfs", "ecryptfs",  "fdescfs", "fuse.gvfsd-fuse",
        "fuse.portal", "fusectl",   "gfs",         "gfs2",   "gpfs",     "hugetlbfs", "kernfs",  "linprocfs",
        "linsysfs",    "lustre",    "lustre_lite", "mfs",    "mqueue",   "ncpfs",     "nfsd",    "nullfs",
        "ocfs2",       "overlay",   "proc",        "procfs", "pstore",   "ptyfs",     "rootfs",  "rpc_pipefs",
        "securityfs",  "selinuxfs", "sysfs",       "tmpfs",  "usbfs"};
    static const std::set<std::string_view> kDevices = {"/dev/loop", "/dev/vn", "devpts", "nfsd", "none", "sunrpc"};
    static const std::set<std::string_view> kPaths = {"/",
                                                      "/bin",
                                                      "/boot",
                                                      "/compat/linux/proc",
                                                      "/compat/linux/sys",
                                                      "/dev",
                                                      "/etc",
                                                      "/home",
                                                      "/lib",
                                                      "/lib64",
                                                      "/libexec",
                                                      "/live/cow",
                                                      "/live/image",
                                                      "/media",
                                                      "/mnt",
                                                      "/net",
                                                      "/opt",
                                                      "/proc",
                                                      "/rescue",
                                                      "/root",
                                                      "/run",
                                                      "/sbin",
                                                      "/srv",
                                                      "/sys",
                                                      "/tmp",
                                                      "/usr",
                                                      "/usr/X11R6",
                                                      "/usr/local",
                                                      "/usr/obj",
                                                      "/usr/ports",
                                                      "/usr/src",
                                                      "/usr/xobj",
                                                      "/var",
                                                      "/var/crash",
                                                      "/var/local",
                                                      "/var/log",
                                                      "/var/log/audit",
                                                      "/var/mail",
                                                      "/var/run",
                                                      "/var/tmp"};
    if (kPaths.count(top) || top.starts_with("/dev/") || top.starts_with("/proc/") || top.starts_with("/sys/") ||
        top.ends_with("/.gvfs")) {
        return true;
    }
    bool bSystem = false;
    // The last mount on top is the one seen there.
    for (const CMountEntry& entry : ReadMountTable()) {
        if (entry.strMountPoint == top) bSystem = kTypes.count(entry.strType) || kDevices.count(entry.strSource);
    }
    return bSystem;
}

// Where a file whose parent folder is parent goes: the trash folder (holding files and
// info), and the folder its Path= is relative to (empty: absolute).
struct CTrashPlace {
    std::string strTrash;
    std::string strTop;
};

// 0, or why no trash can take the file.
DWORD PlaceFor(const std::string& parent, CTrashPlace* pPlace) {
    struct stat parentSt, homeSt;
    // Through links: the folder the rename happens in.
    if (stat(parent.c_str(), &parentSt) != 0) return DWORD(errno);
    const std::string home = HomeFolder();
    if (!home.empty() && stat(home.c_str(), &homeSt) == 0 && homeSt.st_dev == parentSt.st_dev) {
        std::string trash = UserTrashPath();
        if (trash.empty()) return ENOENT;
        if (trash[0] != '/') trash = JoinPathString(WorkingFolder(), trash);
        if (!MakeFolders(trash, 0700)) return DWORD(errno);
        *pPlace = {trash, {}};
        return 0;
    }
    const std::string realParent = RealPath(parent);
    if (realParent.empty()) return DWORD(errno);
    const std::string top = MountTop(realParent, parentSt.st_dev);
    if (IsSystemMount(top)) return ERROR_SYSTEM_MOUNT;
    const std::string uid = std::to_string(static_cast<unsigned long>(geteuid()));
    // A shared .Trash is the administrator's: sticky, and no link.
    const std::string shared = JoinPathString(top, ".Trash");
    struct stat st;
    if (lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
        const std::string mine = JoinPathString(shared, uid);
        if (UsableUserFolder(mine)) {
            *pPlace = {mine, top};
            return 0;
        }
    }
    const std::string own = JoinPathString(top, ".Trash-" + uid);
    errno = 0;
    if (UsableUserFolder(own)) {
        *pPlace = {own, top};
        return 0;
    }
    return errno ? DWORD(errno) : DWORD(EACCES);
}

// The name's n-th form: "name", then "name.2", or with a dot "a.2.tar.gz".
std::string NumberedName(const std::string& name, int n) {
    if (n == 1) return name;
    const std::size_t nDot = name.find('.');
    if (nDot == std::string::npos || nDot == 0) return name + "." + std::to_string(n);
    return name.substr(0, nDot) + "." + std::to_string(n) + name.substr(nDot);
}

std::string Description(const std::string& original, const std::string& top) {
    std::string where = original;
    if (!top.empty()) {
        // Relative to the mount's top when it lies below it, links worked out.
        const std::string real = JoinPathString(RealPath(Parent(original)), original.substr(original.rfind('/') + 1));
        const std::string prefix = top == "/" ? "/" : top + "/";
        if (real.compare(0, prefix.size(), prefix) == 0) where = real.substr(prefix.size());
    }
    char date[32] = "9999-12-31T23:59:59";
    const std::time_t now = std::time(nullptr);
    struct tm local;
    if (localtime_r(&now, &local)) std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    return "[Trash Info]\nPath=" + EscapeTrashPath(where) + "\nDeletionDate=" + date + "\n";
}

bool WriteAll(int nFd, const std::string& text) {
    std::size_t nDone = 0;
    while (nDone < text.size()) {
        const ssize_t n = write(nFd, text.data() + nDone, text.size() - nDone);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        nDone += static_cast<std::size_t>(n);
    }
    return true;
}

TrashStepHook& StepHook() {
    static TrashStepHook hook;
    return hook;
}

// rename that never writes over what is at to (EEXIST then). A file system without the
// flag (bindfs, sshfs, most FUSE ones) gets a hard link and the removal of the old name:
// the link fails on a taken name. Where neither is possible, ERROR_NO_SAFE_RENAME: a look
// then a rename could write over a file made in between.
int RenameNoReplace(const char* from, const char* to) {
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return -1;
    if (link(from, to) != 0) {
        if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL) errno = ERROR_NO_SAFE_RENAME;
        return -1;
    }
    if (unlink(from) != 0) {
        const int nError = errno;
        // Both names would hold the file: the new one goes, so nothing is half done.
        unlink(to);
        errno = nError;
        return -1;
    }
    return 0;
}

// The object at path is the one of identity (device, inode) before.
bool IsObject(const std::string& path, const struct stat& before) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && st.st_dev == before.st_dev && st.st_ino == before.st_ino;
}

// 0, or why the file stays. original (examined as before) is renamed; shown names it for
// the description. A rename that answers "no such file" is checked, since a network file
// system may have done it and lost the reply: moved when the object is now in the trash,
// failed when it is still at its place, and *pbGone only when it is in neither.
DWORD Move(const std::string& original, const struct stat& before, const std::string& shown, const CTrashPlace& place,
           CTrashedFile* pTrashed, bool* pbGone) {
    const std::string info = JoinPathString(place.strTrash, "info");
    const std::string files = JoinPathString(place.strTrash, "files");
    if ((mkdir(info.c_str(), 0700) != 0 && errno != EEXIST) || (mkdir(files.c_str(), 0700) != 0 && errno != EEXIST)) {
        return DWORD(errno);
    }
    std::string base = shown.substr(shown.rfind('/') + 1);
    // The description's name is the longest: the front of a long name goes.
    if (base.size() + kInfoSuffix.size() + kNumberRoom > kNameMax) {
        base.erase(0, base.size() + kInfoSuffix.size() + kNumberRoom - kNameMax);
    }
    const std::string description = Description(shown, place.strTop);
    for (int n = 1;; ++n) {
        const std::string trashName = NumberedName(base, n);
        const std::string infoPath = JoinPathString(info, trashName + std::string(kInfoSuffix));
        // The description first: its name is the claim on the trash name.
        const int nFd = open(infoPath.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (nFd < 0) {
            if (errno == EEXIST) continue;
            return DWORD(errno);
        }
        const bool bWritten = WriteAll(nFd, description);
        const int nWriteError = errno;
        close(nFd);
        if (!bWritten) {
            unlink(infoPath.c_str());
            return DWORD(nWriteError);
        }
        const std::string filesPath = JoinPathString(files, trashName);
        int nError = RenameNoReplace(original.c_str(), filesPath.c_str()) == 0 ? 0 : errno;
        if (StepHook()) {
            if (const int nSaid = StepHook()(TrashStep::Moved, original, filesPath); nSaid && !nError) nError = nSaid;
        }
        if (nError == ENOENT && IsObject(filesPath, before)) nError = 0;
        if (nError) {
            if (nError == EEXIST) {
                unlink(infoPath.c_str());
                continue;  // left over in files/ without a description
            }
            // Its description stays only with a file it describes.
            if (!IsObject(filesPath, before)) unlink(infoPath.c_str());
            struct stat st;
            *pbGone = nError == ENOENT && lstat(original.c_str(), &st) != 0 && errno == ENOENT &&
                      lstat(files.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
            return DWORD(nError);
        }
        pTrashed->strFiles = filesPath;
        pTrashed->strInfo = infoPath;
        return 0;
    }
}

}  // namespace

std::string EscapeTrashPath(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (const unsigned char c : path) {
        const bool bKept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (bKept) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

TrashMove MoveToTrash(const char* path, CTrashedFile* pTrashed, DWORD* pdwError) {
    *pTrashed = CTrashedFile{};
    *pdwError = 0;
    if (!path || !path[0]) {
        *pdwError = EINVAL;
        return TrashMove::Failed;
    }
    struct stat st;
    if (lstat(path, &st) != 0) {
        *pdwError = DWORD(errno);
        return errno == ENOENT ? TrashMove::Gone : TrashMove::Failed;
    }
    // The path as given is what is renamed (a ".." after a link leads where the kernel
    // says); the description names it as a file manager shows it.
    const std::string given = path[0] == '/' ? std::string(path) : JoinPathString(WorkingFolder(), path);
    // A search running below this handler forgets what it read of this path, moved or not.
    NoteFileTouched(path);
    CTrashPlace place;
    bool bGone = false;
    *pdwError = PlaceFor(Parent(given), &place);
    if (!*pdwError) *pdwError = Move(given, st, Canonical(given), place, pTrashed, &bGone);
    if (*pdwError) {
        *pTrashed = CTrashedFile{};
        return bGone ? TrashMove::Gone : TrashMove::Failed;
    }
    pTrashed->strOriginal = given;
    return TrashMove::Moved;
}

void SetTrashStepHook(TrashStepHook hook) { StepHook() = std::move(hook); }

BOOL PutBackFromTrash(const CTrashedFile& trashed, PutBackFailure* pWhy, DWORD* pdwError) {
    *pdwError = 0;
    *pWhy = PutBackFailure::None;
    if (StepHook()) StepHook()(TrashStep::PuttingBack, trashed.strFiles, trashed.strOriginal);
    if (RenameNoReplace(trashed.strFiles.c_str(), trashed.strOriginal.c_str()) != 0) {
        *pdwError = DWORD(errno);
        struct stat st;
        if (*pdwError == EEXIST) {
            *pWhy = PutBackFailure::NameTaken;
        } else if (*pdwError == ERROR_NO_SAFE_RENAME) {
            *pWhy = PutBackFailure::Unsafe;
        } else if (*pdwError == ENOENT && lstat(trashed.strFiles.c_str(), &st) != 0 && errno == ENOENT) {
            *pWhy = PutBackFailure::EntryMoved;
        } else {
            *pWhy = PutBackFailure::Error;
        }
        return FALSE;
    }
    NoteFileTouched(trashed.strOriginal);
    unlink(trashed.strInfo.c_str());
    return TRUE;
}
