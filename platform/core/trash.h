// Moving a file into the freedesktop.org trash, and putting it back. The trash is the
// one the desktop's own file manager would use: the user's trash (UserTrashPath) for a
// file on the home folder's device; else, at the top of the file's mount, $topdir/.Trash
// /$uid when .Trash is a sticky folder and no link, or $topdir/.Trash-$uid. The file is
// renamed into files/ under a name that no entry of the trash has yet, and
// info/NAME.trashinfo says where it was and when, so that any file manager restores it.
// Nothing is ever copied, deleted or written over: a file that cannot be renamed into a
// trash on its own file system stays where it is. Knowing where it went lets a caller
// put it back. No call here raises a notification or shows anything.
#pragma once
#include <functional>
#include <string>

#include "platform/core/fileid.h"
#include "platform/core/findfile.h"  // ERROR_SYSTEM_MOUNT
#include "platform/core/wintypes.h"

// Where a file went.
struct CTrashedFile {
    std::string strOriginal;  // the path it was trashed from, made absolute
    std::string strFiles;     // its path in the trash: .../files/NAME
    std::string strInfo;      // its description: .../info/NAME.trashinfo
};

enum class TrashMove {
    Moved,   // in the trash; *pTrashed says where
    Gone,    // nothing was at the path: not there to examine, or not there to rename (ENOENT)
    Failed,  // left where it was; *pdwError says why (errno)
};

// Moves what path names itself (a symbolic link goes, not what it leads to) into the
// trash. A relative path is taken from the working folder.
TrashMove MoveToTrash(const char* path, CTrashedFile* pTrashed, DWORD* pdwError);

// Why a put-back left the file in the trash.
enum class PutBackFailure {
    None,
    NameTaken,   // something is at its old path now (EEXIST)
    Unsafe,      // its file system can only rename over what may appear there meanwhile
    EntryMoved,  // nothing is at its place in the trash: another program moved or removed it
    Error,       // the system refused (*pdwError)
};

// Puts the trashed file back at the path it came from, never over anything: a rename
// that refuses to replace (RENAME_NOREPLACE), or where the file system lacks the flag, a
// hard link then the removal of the trash's name (the link fails when the name is taken).
// Its description goes once it is back. FALSE, with why and *pdwError, when it stays in
// the trash.
BOOL PutBackFromTrash(const CTrashedFile& trashed, PutBackFailure* pWhy, DWORD* pdwError);

// Test seam: called at two steps of a move, with the paths involved. Moved: right after
// the rename into the trash succeeded; a non-zero return is taken as that rename's answer
// instead (ENOENT: a reply lost and retried on a network file system). PuttingBack: just
// before the put-back renames or links; the return is ignored. {} removes it.
enum class TrashStep { Moved, PuttingBack };
using TrashStepHook = std::function<int(TrashStep step, const std::string& from, const std::string& to)>;
void SetTrashStepHook(TrashStepHook hook);

// The text of the trash's "Path=" for a path: bytes other than letters, digits, "-._~"
// and "/" as %XX, so any name survives.
std::string EscapeTrashPath(const std::string& path);
