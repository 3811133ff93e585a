// A file into the trash only on proof that its content stays: the one delete path of the
// window's Delete and of twinfind-cli --trash. Just before the file goes, one of the
// files kept beside it (its group's unselected files, in order) must be shown, on the
// disk as it is now, to be still there, a regular file outside every trash folder,
// another file than this one, and the same bytes. A kept copy counts only on evidence
// this machine's kernel gives about its own file systems, or that a share served by
// another machine gives: a copy on a FUSE file system, an overlay or a share this machine
// serves, on another device than the file, may be the file itself seen through it
// (storagetrust.h), and proves nothing. Stamps prove nothing while a program may write:
// the bytes are read unless a read lease on each file (readlease.h) shows nobody has it
// open for writing. Right after the move that copy must still be at its path, unchanged,
// the leases unbroken (without one, the two files are read again); else the file is put
// back where it was, without writing over anything. Whatever cannot be examined keeps the
// file: only a confirmed "no such file" counts as gone. No call here raises a
// notification or shows anything.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/cstring.h"
#include "platform/core/fileread.h"
#include "platform/core/storagetrust.h"
#include "platform/core/trash.h"
#include "platform/core/trashfolders.h"

// A file kept beside the one that goes, and what the search saw of it (unknown when
// nothing: then its bytes are read).
struct CKeptCandidate {
    CString path;
    CFileSeen seen;
};

enum class ProvedTrash {
    Trashed,    // in the trash, and a kept copy held after the move
    Gone,       // not there when its turn came (no such file)
    Cancelled,  // not tried: the caller called it off
    // Kept where it is, before any move:
    KeptCopyGone,        // no kept copy is there, or none is a regular file
    KeptCopyInTrash,     // the only kept copies lie in a trash folder
    KeptCopySameFile,    // the kept copy is this file under another name (a link)
    KeptCopyMayBeView,   // the kept copy lies where it may be this file seen through a view
    KeptCopyWritten,     // a program has the kept copy open for writing: its bytes may change
    SelectedMayBeView,   // this file lies where it may be its kept copy seen through a view
    SelectedWritten,     // a program has this file open for writing: its bytes may change
    KeptCopyChanged,     // the kept copy changed since the search: other bytes now
    SelectedChanged,     // this file changed since the search: other bytes now
    BothChanged,         // both changed since the search
    Differs,             // they hold other bytes now, and neither stamp says which changed
    KeptCopyUnreadable,  // the kept copy could not be examined or read (dwError)
    SelectedUnreadable,  // this file could not be examined or read (dwError)
    NotAFile,            // this path no longer names a regular file
    TrashFailed,         // the trash refused it (dwError)
    // Moved, then the kept copy did not hold:
    PutBack,        // and it is back where it was
    PutBackFailed,  // and it stays in the trash (dwError; trashed says where)
};

// Why the kept copy did not hold after the move.
enum class AfterMove { Held, KeptCopyGone, KeptCopyChanged, KeptCopyUnreadable, SelectedChanged };

struct CProvedResult {
    ProvedTrash outcome = ProvedTrash::Cancelled;
    AfterMove afterMove = AfterMove::Held;          // for PutBack and PutBackFailed
    PutBackFailure putBack = PutBackFailure::None;  // for PutBackFailed
    Storage view = Storage::Kernel;                 // for the MayBeView outcomes
    DWORD dwError = 0;                              // the system's reason, where one applies
    CString keptPath;                               // the kept copy relied on, or that failed
    CTrashedFile trashed;                           // where it went (Trashed, PutBackFailed)
    std::uint64_t nBytes = 0;                       // what its move freed (Trashed; a link frees none)
    bool bRead = false;                             // bytes were read to prove it
};

// Whether the file is no longer where it was: in the trash, or gone before its turn.
inline bool LeftItsPlace(ProvedTrash outcome) {
    return outcome == ProvedTrash::Trashed || outcome == ProvedTrash::Gone || outcome == ProvedTrash::PutBackFailed;
}

// The text of an outcome's reason, as the Delete report and the command line give it
// ("its kept copy is gone"); empty for Trashed and Cancelled.
CString ProvedTrashReason(const CProvedResult& result);

// One Delete's worth of proved moves: what it learns of the trash folders above the kept
// copies serves every file of the operation.
class CProvedTrash {
public:
    // selected goes to the trash when a candidate proves its content stays. kept empty:
    // its group was selected whole, and it goes as asked. selectedSeen: what the search
    // saw of it. cancelled is asked between blocks read (and pumps, when the caller's
    // window must answer); once it says true nothing more is done for this file.
    CProvedResult Trash(const CString& selected, const CFileSeen& selectedSeen, const std::vector<CKeptCandidate>& kept,
                        const std::function<bool()>& cancelled);

private:
    // Whether the file's stamp is the kernel's own word: on a local kernel file system.
    bool StampTells(const char* path, const CFileSeen& seen);

    CTrashLookup m_trashFolders;
    CStorageTrust m_storage;
};

// Whether the stamp of the file at path can tell that it did not change: it lies on a
// file system of this machine's kernel, not on FUSE, an overlay or a network share,
// whose times are what a server says (sshfs and bindfs --ctime-from-mtime give the
// modification time, which anyone can set, as the change time). Else, and whenever a
// program may be writing it, its bytes are read to prove it. trust: what is known of the
// devices so far, learnt once per device.
bool StampTellsUnchanged(const char* path, CStorageTrust& trust);

// Test seams, called with both paths so that a test can change the disk at that moment:
// right after a proved file was moved, before its kept copy is looked at again (another
// program taking the kept copy, a view that went with the file); and right after the
// proof, before the move (a rewrite in place). {} removes them.
using ProvedTrashMoveHook = std::function<void(const CString& selected, const CString& kept)>;
void SetProvedTrashMoveHook(ProvedTrashMoveHook hook);
void SetProvedTrashProvenHook(ProvedTrashMoveHook hook);
