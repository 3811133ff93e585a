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

// Renames the trashed file back to the path it came from, unless something is there now
// (EEXIST), and removes its description. FALSE, with *pdwError, when it stays in the trash.
BOOL PutBackFromTrash(const CTrashedFile& trashed, DWORD* pdwError);

// The text of the trash's "Path=" for a path: bytes other than letters, digits, "-._~"
// and "/" as %XX, so any name survives.
std::string EscapeTrashPath(const std::string& path);
