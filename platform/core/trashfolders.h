// Trash folders: the user's own ($XDG_DATA_HOME/Trash, by default
// $HOME/.local/share/Trash), those at the top of every mount ($topdir/.Trash, which
// holds a folder per user, and $topdir/.Trash-$uid), where the desktop's trash keeps
// what was thrown away, and any folder named "Trash", ".Trash" or ".Trash-" and digits
// that holds both "files" and "info", wherever it lies (a trash made through a view of a
// folder, the user's trash of another environment); and the trash folders of other
// systems' drives, "$RECYCLE.BIN", "RECYCLER", "RECYCLED" and ".Trashes", at any level
// (in any case where the file system ignores case). A file in them is no copy to keep,
// so the search passes them over and names them. The environment is read at every question
// (CTrashFolders: at every Refresh), never once per process. No call here raises a
// notification or shows anything.
#pragma once
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/core/fileid.h"

// The user's trash folder, found as GLib finds it, so that the trash this program moves
// files into is the one the desktop shows: XDG_DATA_HOME/Trash when XDG_DATA_HOME is set
// and not empty (relative or not), else HOME/.local/share/Trash (HOME from the password
// database when unset). Relative when the environment makes it so; empty when no home
// can be found.
std::string UserTrashPath();

// path or a folder above it is a trash folder: the user's own (the same identity, or the
// same text), a folder named ".Trash" or ".Trash-" and digits whose parent is the top of
// a mount (the parent's device differs from that of its own parent, or it is "/"), or a
// folder of a trash's shape: named "Trash", ".Trash" or ".Trash-" and digits (or digits,
// in a ".Trash"), holding folders "files" and "info"; or one named "$RECYCLE.BIN",
// "RECYCLER", "RECYCLED" or ".Trashes" (in another case, where the file system of the
// folder holding it ignores case: a statfs). The path's text is walked upward, each
// folder checked; then, if links or "." and ".." make it another path, the real path. A
// few stats a folder.
bool IsInTrashFolder(const char* path);

// IsInTrashFolder for many paths in one go (the kept copies of a Delete): the user's
// trash is learnt when it is made, and each folder above the paths is judged once, by
// the same rules.
class CTrashLookup {
public:
    CTrashLookup();
    // bLink: whether path itself is a symbolic link, when the caller knows; else looked at.
    bool IsInTrash(const char* path, std::optional<bool> bLink = std::nullopt);

private:
    bool WalkUp(std::string path);
    std::string RealFolder(const std::string& folder);

    std::string m_strHome;
    CFileId m_home;
    std::unordered_map<std::string, bool> m_trashFolders;  // folder text -> a trash folder
    std::unordered_map<std::string, std::string> m_realFolders;
};

// The same answers for a scan, where the folders come from listings: the user's trash
// is learnt once, so a listed subfolder costs a comparison of identities and of names;
// only one named like a mount's trash costs a stat, one named like another system's
// trash in another case a statfs, and one that is a link a walk of its real path.
class CTrashFolders {
public:
    // Learns where the user's trash is, from the environment as it is now.
    void Refresh();
    // Whether the subfolder name, listed in the folder folderPath of identity folderId
    // (unknown: examined here) with identity id, is a trash folder, or leads into one
    // (bLink: it is a symbolic link).
    bool IsTrashSubfolder(const char* folderPath, const CFileId& folderId, const char* name, const CFileId& id,
                          bool bLink) const;

private:
    std::string m_strHome;  // the user's trash; empty when no home is known
    CFileId m_home;         // its identity; unknown when it does not exist
};
