// Folder listing over opendir/readdir/fstatat. Each entry is examined through the
// folder's descriptor, so names are never joined or re-parsed, and a link is examined
// twice: once for itself (the reparse attribute), once for its target (type, size, id).
// Whether an entry lies on a remote file system is asked of its device once per listing:
// the folder's own with the statfs every listing makes, any other (a mount point, a link
// elsewhere) with one more.
#include "platform/core/findfile.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/blocking.h"
#include "platform/core/keptfolders.h"
#include "platform/core/statfields.h"

bool IsDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

namespace {

struct CFindState {
    DIR* pDir = nullptr;
    std::string strNamePattern;
    bool bMatchAll = false;
    bool bBasic = false;
    bool bFailed = false;  // the folder turned out not to be searchable
    bool bFolderRemote = false;
    bool bFolderDeviceKnown = false;
    dev_t nFolderDevice = 0;
    std::vector<std::pair<dev_t, bool>> otherDevices;  // remote or not
};

void FillIdentity(const struct stat& st, bool bRemote, CFileId* pId) {
    SetStatIdentity(st, pId);
    pId->bRemote = bRemote;
    pId->bKnown = true;
}

// Whether the entry name, of device nDevice (links followed), lies on a remote file system.
bool IsEntryRemote(CFindState& state, int nDirFd, const char* name, dev_t nDevice) {
    if (!state.bFolderDeviceKnown) {
        struct stat st;
        state.bFolderDeviceKnown = Blocking([&] { return fstat(nDirFd, &st); }) == 0;
        state.nFolderDevice = state.bFolderDeviceKnown ? st.st_dev : 0;
    }
    if (state.bFolderDeviceKnown && nDevice == state.nFolderDevice) return state.bFolderRemote;
    for (const auto& [nKnown, bRemote] : state.otherDevices) {
        if (nKnown == nDevice) return bRemote;
    }
    // O_PATH opens nothing on the file system itself, so nothing here can block.
    bool bRemote = false;
    const int nFd = Blocking([&] { return openat(nDirFd, name, O_PATH | O_CLOEXEC); });
    if (nFd >= 0) {
        struct statfs fs;
        struct stat st;
        if (Blocking([&] { return fstatfs(nFd, &fs); }) == 0 && Blocking([&] { return fstat(nFd, &st); }) == 0 &&
            st.st_dev == nDevice) {
            bRemote = IsRemoteFileSystem(static_cast<unsigned long>(fs.f_type));
            state.otherDevices.emplace_back(nDevice, bRemote);
        }
        close(nFd);
    }
    return bRemote;
}

// "." and ".." at the basic level: name and type only, identity unknown.
bool DescribeDotUnexamined(const char* name, std::size_t nLen, WIN32_FIND_DATA* pData) {
    pData->dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
    pData->nFileSizeHigh = pData->nFileSizeLow = 0;
    pData->id = CFileId{};
    std::memcpy(pData->cFileName, name, nLen + 1);
    return true;
}

// False for what the listing leaves out: entries that are neither regular files nor
// folders (after following a link), dangling links, and files that cannot be examined;
// and when the folder turns out not to be searchable (state.bFailed, errno EACCES).
bool Describe(CFindState& state, int nDirFd, const struct dirent* pEnt, WIN32_FIND_DATA* pData) {
    const char* name = pEnt->d_name;
    std::size_t nLen = std::strlen(name);
    if (nLen >= sizeof pData->cFileName) return false;
    if (state.bBasic && IsDotOrDotDot(name)) return DescribeDotUnexamined(name, nLen, pData);
    struct stat st;
    if (Blocking([&] { return fstatat(nDirFd, name, &st, AT_SYMLINK_NOFOLLOW); }) != 0) {
        // In a folder that can be read but not searched (no x bit) nothing can be
        // examined, "." included: the whole folder fails, rather than each of its files
        // left out without a word. One file kept from view (a security module) is left out.
        struct stat stDot;
        if (errno == EACCES && Blocking([&] { return fstatat(nDirFd, ".", &stDot, 0); }) != 0 && errno == EACCES) {
            state.bFailed = true;
            errno = EACCES;
        }
        return false;
    }
    DWORD dwAttrs = 0;
    if (S_ISLNK(st.st_mode)) {
        dwAttrs |= FILE_ATTRIBUTE_REPARSE_POINT;
        if (Blocking([&] { return fstatat(nDirFd, name, &st, 0); }) != 0) return false;
    }
    if (S_ISDIR(st.st_mode)) {
        dwAttrs |= FILE_ATTRIBUTE_DIRECTORY;
    } else if (!S_ISREG(st.st_mode)) {
        return false;
    }
    if (name[0] == '.' && !IsDotOrDotDot(name)) dwAttrs |= FILE_ATTRIBUTE_HIDDEN;
    if (!state.bBasic && Blocking([&] { return faccessat(nDirFd, name, W_OK, AT_EACCESS); }) != 0) {
        dwAttrs |= FILE_ATTRIBUTE_READONLY;
    }

    std::uint64_t nSize = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
    pData->dwFileAttributes = dwAttrs;
    pData->nFileSizeHigh = static_cast<DWORD>(nSize >> 32);
    pData->nFileSizeLow = static_cast<DWORD>(nSize & 0xFFFFFFFFu);
    FillIdentity(st, IsEntryRemote(state, nDirFd, name, st.st_dev), &pData->id);
    std::memcpy(pData->cFileName, name, nLen + 1);
    return true;
}

// The kernel's own file systems (proc, sysfs and their kin), by the magic number in
// statfs's f_type (linux/magic.h). Their entries are no one's files: a sysfs attribute
// claims 4096 bytes whatever it holds, reading some has effects or blocks, and
// /proc/N/root leads back into the whole tree. devtmpfs shares tmpfs's number, and tmpfs
// holds the user's files (/tmp, /dev/shm), so /dev is listed; its device nodes are left
// out anyway. Network and FUSE mounts hold the user's files and are kept (IsRemoteFileSystem).
bool IsPseudoFileSystem(unsigned long nType) {
    switch (nType & 0xFFFFFFFFul) {
    case 0x9fa0:      // proc
    case 0x62656572:  // sysfs
    case 0x1cd1:      // devpts
    case 0x27e0eb:    // cgroup
    case 0x63677270:  // cgroup2
    case 0x64626720:  // debugfs
    case 0x74726163:  // tracefs
    case 0x73636673:  // securityfs
    case 0x62656570:  // configfs
    case 0xcafe4a11:  // bpf
    case 0x6165676c:  // pstore
    case 0xde5e81e4:  // efivarfs
    case 0xf97cff8c:  // selinuxfs
    case 0x43415d53:  // smackfs
    case 0x42494e4d:  // binfmt_misc
    case 0x65735543:  // fusectl
    case 0x19800202:  // mqueue
    case 0x67596969:  // rpc_pipefs
    case 0x6e667364:  // nfsd
        return true;
    default: return false;
    }
}

}  // namespace

bool IsRemoteFileSystem(unsigned long nType) {
    switch (nType & 0xFFFFFFFFul) {
    case 0x65735546:  // fuse
    case 0x6969:      // nfs
    case 0x517b:      // smb
    case 0xff534d42:  // cifs
    case 0xfe534d42:  // smb2
    case 0x01021997:  // 9p
    case 0x5346414f:  // afs
    case 0x6b414653:  // kafs
    case 0x00c36400:  // ceph
    case 0x73757245:  // coda
        return true;
    default: return false;
    }
}

bool IgnoresNameCase(unsigned long nType) {
    switch (nType & 0xFFFFFFFFul) {
    case 0x4d44:      // msdos, vfat
    case 0x2011bab0:  // exfat
    case 0x7366746e:  // ntfs3
    case 0x5346544e:  // ntfs, the old driver
    case 0x4244:      // hfs
    case 0x482b:      // hfsplus
    case 0xff534d42:  // cifs
    case 0xfe534d42:  // smb2
        return true;
    default: return false;
    }
}

namespace {

bool Matches(const CFindState& state, const char* name) {
    return state.bMatchAll || fnmatch(state.strNamePattern.c_str(), name, FNM_PERIOD) == 0;
}

// The folder of a pattern (everything before the last separator, "/" itself for "/*.*";
// none: ".") and its name pattern. false, with ENAMETOOLONG, when either cannot fit.
bool SplitPattern(const char* pattern, std::size_t nNameRoom, std::string* pFolder, const char** ppNamePattern) {
    const char* pSep = std::strrchr(pattern, PATH_SEPARATOR);
    const char* pNamePattern = pSep ? pSep + 1 : pattern;
    const std::size_t nFolderLen = pSep ? static_cast<std::size_t>(pSep - pattern) : 0;
    // The folder path is what the system is given, so it is what must fit: a folder of
    // MAX_PATH - 3 bytes holds files with legal paths though folder + "/*.*" does not fit.
    if (nFolderLen >= static_cast<std::size_t>(MAX_PATH) || std::strlen(pNamePattern) >= nNameRoom) {
        errno = ENAMETOOLONG;
        return false;
    }
    if (nFolderLen) {
        pFolder->assign(pattern, nFolderLen);
    } else {
        pFolder->assign(1, pSep ? PATH_SEPARATOR : '.');
    }
    *ppNamePattern = pNamePattern;
    return true;
}

// The folder opened for listing: below a kept remote folder, opened a name at a time
// (keptfolders.h); else by its path, with opendir's own calls (fdopendir would add two a
// folder). nullptr, with errno set, when it cannot be opened.
DIR* OpenFolder(const std::string& folder, CKeptFolders* pKept) {
    const int nKeptFd = pKept ? pKept->OpenBelow(folder.c_str(), O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC)
                              : CKeptFolders::kNoKeptFolder;
    if (nKeptFd == CKeptFolders::kNoKeptFolder) return Blocking([&] { return opendir(folder.c_str()); });
    if (nKeptFd < 0) return nullptr;
    DIR* pDir = fdopendir(nKeptFd);
    if (!pDir) {
        const int nError = errno;
        close(nKeptFd);
        errno = nError;
    }
    return pDir;
}

}  // namespace

HANDLE FindFirstFileEx(const char* pattern, FINDEX_INFO_LEVELS level, WIN32_FIND_DATA* pData) {
    if (!pattern || !pData) {
        errno = EINVAL;
        return INVALID_HANDLE_VALUE;
    }
    std::string strFolder;
    const char* pNamePattern = nullptr;
    if (!SplitPattern(pattern, sizeof pData->cFileName, &strFolder, &pNamePattern)) return INVALID_HANDLE_VALUE;
    CKeptFolders* pKept = CKeptFolders::Current();
    DIR* pDir = OpenFolder(strFolder, pKept);
    if (!pDir) return INVALID_HANDLE_VALUE;
    struct statfs fs;
    const bool bTyped = Blocking([&] { return fstatfs(dirfd(pDir), &fs); }) == 0;
    if (bTyped && IsPseudoFileSystem(static_cast<unsigned long>(fs.f_type))) {
        closedir(pDir);
        errno = static_cast<int>(ERROR_PSEUDO_FILE_SYSTEM);
        return INVALID_HANDLE_VALUE;
    }
    auto* pState = new CFindState;
    pState->pDir = pDir;
    pState->bFolderRemote = bTyped && IsRemoteFileSystem(static_cast<unsigned long>(fs.f_type));
    if (pState->bFolderRemote && pKept) pKept->Keep(strFolder, dirfd(pDir));
    pState->strNamePattern = pNamePattern;
    pState->bMatchAll = std::strcmp(pNamePattern, "*.*") == 0 || std::strcmp(pNamePattern, "*") == 0;
    pState->bBasic = level == FindExInfoBasic;

    HANDLE hFind = static_cast<HANDLE>(pState);
    if (!FindNextFile(hFind, pData)) {
        // The listing may have failed part-way; else nothing matched.
        const int nError = errno ? errno : ENOENT;
        FindClose(hFind);
        errno = nError;
        return INVALID_HANDLE_VALUE;
    }
    return hFind;
}

BOOL FindNextFile(HANDLE hFind, WIN32_FIND_DATA* pData) {
    if (!hFind || hFind == INVALID_HANDLE_VALUE || !pData) return FALSE;
    auto* pState = static_cast<CFindState*>(hFind);
    int nDirFd = dirfd(pState->pDir);
    for (;;) {
        // readdir leaves errno alone at the end of the listing and sets it on a failure;
        // an entry left out may have set it, so it is cleared before every entry.
        errno = 0;
        if (pState->bFailed) {
            errno = EACCES;
            return FALSE;
        }
        struct dirent* pEnt = Blocking([&] { return readdir(pState->pDir); });
        if (!pEnt) return FALSE;
        if (!Matches(*pState, pEnt->d_name)) continue;
        if (Describe(*pState, nDirFd, pEnt, pData)) return TRUE;
        if (pState->bFailed) return FALSE;
    }
}

BOOL FindClose(HANDLE hFind) {
    if (!hFind || hFind == INVALID_HANDLE_VALUE) return FALSE;
    auto* pState = static_cast<CFindState*>(hFind);
    closedir(pState->pDir);
    AfterBlockingCall();  // never cancelled
    delete pState;
    return TRUE;
}

DWORD GetLastError() { return static_cast<DWORD>(errno); }

const char* GetSystemErrorText(DWORD dwError) {
    if (dwError == ERROR_PSEUDO_FILE_SYSTEM) return "Kernel pseudo file system, not searched";
    if (dwError == ERROR_TRASH_FOLDER) return "Trash folder, not searched";
    if (dwError == ERROR_SYSTEM_MOUNT) return "Trashing on system internal mounts is not supported";
    if (dwError == ERROR_NO_SAFE_RENAME) return "The file system cannot rename without the risk of writing over a file";
    return std::strerror(static_cast<int>(dwError));
}

BOOL GetFileIdentity(const char* path, CFileId* pId) {
    *pId = CFileId{};
    struct stat st;
    if (!path || FileFault(path) || Blocking([&] { return stat(path, &st); }) != 0) return FALSE;
    struct statfs fs;
    FillIdentity(
        st,
        Blocking([&] { return statfs(path, &fs); }) == 0 && IsRemoteFileSystem(static_cast<unsigned long>(fs.f_type)),
        pId);
    return TRUE;
}
