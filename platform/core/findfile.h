// Folder listing: FindFirstFileEx / FindNextFile / FindClose over opendir, readdir and
// fstatat. Only regular files and folders are listed (symbolic links to them included);
// device nodes, FIFOs, sockets and dangling links are left out, so nothing listed can
// block when opened. Names are the bytes the file system holds. Each entry carries its
// whole identity (fileid.h), whether it lies on a remote file system included. No call
// here raises a notification or shows anything.
#pragma once
#include "platform/core/fileid.h"
#include "platform/core/wintypes.h"

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x0001;       // the user cannot write it
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x0002;         // name starts with '.', not "." or ".."
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x0010;      // a folder, or a link to one
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x0400;  // a symbolic link

struct WIN32_FIND_DATA {
    DWORD dwFileAttributes = 0;
    DWORD nFileSizeHigh = 0;  // the size of the file (of a link's target), in two halves
    DWORD nFileSizeLow = 0;
    CFileId id;  // of the entry, or of a link's target
    char cFileName[256] = {};
};

// How much a listing tells of each entry. FindExInfoBasic leaves out what costs the
// system a question per entry and the scanner never looks at: FILE_ATTRIBUTE_READONLY
// is never set, and "." and ".." carry the directory attribute with an unknown identity.
enum FINDEX_INFO_LEVELS { FindExInfoStandard, FindExInfoBasic };

// pattern: a folder path (shorter than MAX_PATH), the separator and a name pattern.
// "*.*" matches every entry, "." and ".." included; any other pattern is a shell
// wildcard on the whole name. Returns INVALID_HANDLE_VALUE when the folder cannot be
// listed, is on a pseudo file system (ERROR_PSEUDO_FILE_SYSTEM), or nothing matches;
// GetLastError then tells why. A folder that can be read but not searched (no x bit)
// fails with EACCES, since none of its entries can be examined or entered.
// FindNextFile goes on at the level given here.
HANDLE FindFirstFileEx(const char* pattern, FINDEX_INFO_LEVELS level, WIN32_FIND_DATA* pData);
// FALSE at the end of the listing (GetLastError 0), and when the listing fails part-way
// (GetLastError tells why).
BOOL FindNextFile(HANDLE hFind, WIN32_FIND_DATA* pData);
BOOL FindClose(HANDLE hFind);
// The name is "." or "..", the entries a listing gives for the folder and its parent.
bool IsDotOrDotDot(const char* name);

// Why FindFirstFileEx did not list a folder of the kernel's own (proc, sysfs, cgroup and
// their kin): its entries are no one's files, and reading some has effects or blocks.
// Outside the range of the system's error codes.
constexpr DWORD ERROR_PSEUDO_FILE_SYSTEM = 0x20000001;
// Why a search path was not searched: it is a trash folder or lies in one
// (trashfolders.h). Never set by a listing call.
constexpr DWORD ERROR_TRASH_FOLDER = 0x20000002;

// Why a file stays out of the trash: the desktop keeps no trash on the mount it lies on
// (tmpfs, overlay, a mount on a system folder such as /tmp or /boot; trash.h).
constexpr DWORD ERROR_SYSTEM_MOUNT = 0x20000003;
// Why a file was not renamed: its file system refuses both a rename that never writes
// over (RENAME_NOREPLACE) and a hard link, and a look before a plain rename leaves a race
// in which another file would be written over (trash.h).
constexpr DWORD ERROR_NO_SAFE_RENAME = 0x20000004;

// Whether statfs's f_type names a FUSE or network file system: its files may be views
// of files that are also reached another way.
bool IsRemoteFileSystem(unsigned long nType);
// Whether statfs's f_type names a file system that finds a name in any case ("RECYCLER"
// by "recycler"): those of other systems' drives and shares.
bool IgnoresNameCase(unsigned long nType);

// Why the calling thread's last failed system call failed: the system's own error code
// (errno; not one of the ERROR_ results of the shell and registry calls). The listing and
// CReadFile leave it set when they fail; twinfind-cli also reads it after a failed write
// of its output. Read it before the next such call.
DWORD GetLastError();
// The system's text for such a code ("Permission denied").
const char* GetSystemErrorText(DWORD dwError);

// The identity of what path names, following symbolic links (a stat and a statfs).
// FALSE (and an unknown identity) when it cannot be examined.
BOOL GetFileIdentity(const char* path, CFileId* pId);
