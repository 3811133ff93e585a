// The proved move into the trash. In: a selected file, what the search saw of it, and
// the files kept beside it. Out: where it went, or why it stayed (or came back).
// Dropped: nothing is ever deleted; a move whose kept copy did not hold is undone.
//
// Before the move: the file must be there and regular (stat; ENOENT confirmed by lstat is
// "gone", and so is an open that finds no such file; any other failure keeps it). Each
// candidate in turn is examined (a regular file, another device or inode, outside every
// trash folder, and not where it may be a view of the file: CouldBeOneFile) and compared
// byte for byte (CompareFilesNow), unless both files are still exactly as the search saw
// them when it found them identical, lie on a local kernel file system, and hold read
// leases, which show that nobody has them open for writing. The first candidate that
// passes is the kept copy; when none does, the most telling reason among them keeps the
// file. The leases are held until the check after the move: the kept copy is opened
// again and must be the object it was, unchanged, and the moved file the one compared;
// a lease broken meanwhile is a change; without a lease on the moved file, the two are
// compared again. Else the file is renamed back, never over anything.
#include "platform/core/provedtrash.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/core/findfile.h"
#include "platform/core/readlease.h"
#include "platform/core/statfields.h"

namespace {

ProvedTrashMoveHook& MoveHook() {
    static ProvedTrashMoveHook hook;
    return hook;
}

ProvedTrashMoveHook& ProvenHook() {
    static ProvedTrashMoveHook hook;
    return hook;
}

// How telling a candidate's failure is: the highest is reported.
int Rank(ProvedTrash outcome) {
    switch (outcome) {
    case ProvedTrash::BothChanged:
    case ProvedTrash::SelectedChanged:
    case ProvedTrash::KeptCopyChanged:
    case ProvedTrash::Differs: return 5;
    case ProvedTrash::KeptCopyWritten:
    case ProvedTrash::KeptCopyUnreadable: return 4;
    case ProvedTrash::KeptCopyMayBeView:
    case ProvedTrash::SelectedMayBeView:
    case ProvedTrash::KeptCopySameFile: return 3;
    case ProvedTrash::KeptCopyInTrash: return 2;
    default: return 1;
    }
}

struct CFailure {
    ProvedTrash outcome = ProvedTrash::KeptCopyGone;
    DWORD dwError = 0;
    CString keptPath;
    Storage view = Storage::Kernel;
    bool bSet = false;

    void Note(ProvedTrash o, const CString& path, DWORD dw = 0, Storage s = Storage::Kernel) {
        if (bSet && Rank(o) <= Rank(outcome)) return;
        outcome = o;
        keptPath = path;
        dwError = dw;
        view = s;
        bSet = true;
    }
};

// Which of the two changed since the search, as their stamps tell.
ProvedTrash WhichChanged(const CComparedNow& now, const CFileSeen& selectedSeen, const CFileSeen& keptSeen) {
    const bool bSelected = selectedSeen.Known() && !now.first.SameAs(selectedSeen);
    const bool bKept = keptSeen.Known() && !now.second.SameAs(keptSeen);
    if (bSelected && bKept) return ProvedTrash::BothChanged;
    if (bSelected) return ProvedTrash::SelectedChanged;
    if (bKept) return ProvedTrash::KeptCopyChanged;
    return ProvedTrash::Differs;
}

// Whether the kept copy is still the object it was, unchanged, opened anew.
AfterMove KeptCopyHeld(const CString& path, const CFileSeen& proven, DWORD* pdwError) {
    CFileSeen now;
    bool bRegular = false;
    if (!GetFileSeen(path, &now, &bRegular)) {
        *pdwError = GetLastError();
        return *pdwError == ENOENT ? AfterMove::KeptCopyGone : AfterMove::KeptCopyUnreadable;
    }
    // Another object there now (a folder, a FIFO, another file) is a change.
    return bRegular && now.SameAs(proven) ? AfterMove::Held : AfterMove::KeptCopyChanged;
}

// The moved file is the one compared: same object, same size and modification time (the
// rename itself changes its change time). bInodes: the file system keeps a file's inode
// number across a rename; a FUSE or network one may number by path (sshfs does), and
// there the bytes compared again after the move decide.
bool MovedIsCompared(const CTrashedFile& trashed, const CFileSeen& proven, bool bInodes) {
    struct stat st;
    if (lstat(trashed.strFiles.c_str(), &st) != 0) return false;
    CFileId moved;
    SetStatIdentity(st, &moved);
    return moved.nDevice == proven.id.nDevice && (!bInodes || moved.nInode == proven.id.nInode) &&
           moved.nSize == proven.stamp.nSize && StatTimeNs(st.st_mtim) == proven.stamp.nModifiedNs;
}

// nSize: what the move frees, as last examined.
CProvedResult Moved(const CString& selected, std::uint64_t nSize, CProvedResult result) {
    DWORD dwError = 0;
    switch (MoveToTrash(selected, &result.trashed, &dwError)) {
    case TrashMove::Moved:
        result.outcome = ProvedTrash::Trashed;
        result.nBytes = nSize;
        break;
    case TrashMove::Gone: result.outcome = ProvedTrash::Gone; break;
    case TrashMove::Failed:
        result.outcome = ProvedTrash::TrashFailed;
        result.dwError = dwError;
        break;
    }
    return result;
}

}  // namespace

void SetProvedTrashMoveHook(ProvedTrashMoveHook hook) { MoveHook() = std::move(hook); }
void SetProvedTrashProvenHook(ProvedTrashMoveHook hook) { ProvenHook() = std::move(hook); }

// A stamp is the kernel's own word only on a local kernel file system.
static bool KernelStamps(const char* path, const CFileId& id, CStorageTrust& trust) {
    return !id.bRemote && trust.Of(path, id) == Storage::Kernel;
}

bool StampTellsUnchanged(const char* path, CStorageTrust& trust) {
    CFileId id;
    return GetFileIdentity(path, &id) && KernelStamps(path, id, trust);
}

bool CProvedTrash::StampTells(const char* path, const CFileSeen& seen) {
    return KernelStamps(path, seen.id, m_storage);
}

CString ProvedTrashReason(const CProvedResult& result) {
    auto withError = [&](const char* psz) {
        CString text(psz);
        if (result.dwError) {
            text += ": ";
            text += GetSystemErrorText(result.dwError);
        }
        return text;
    };
    auto afterMove = [&]() -> CString {
        switch (result.afterMove) {
        case AfterMove::KeptCopyGone: return "its kept copy was gone after the move";
        case AfterMove::KeptCopyChanged: return "its kept copy changed during the move";
        case AfterMove::KeptCopyUnreadable: return "its kept copy could not be examined after the move";
        case AfterMove::SelectedChanged: return "it changed during the move";
        case AfterMove::Held: break;
        }
        return CString();
    };
    switch (result.outcome) {
    case ProvedTrash::Trashed:
    case ProvedTrash::Cancelled: return CString();
    case ProvedTrash::Gone: return "no longer there";
    case ProvedTrash::KeptCopyGone: return "its kept copy is gone";
    case ProvedTrash::KeptCopyInTrash: return "its kept copy is in the trash";
    case ProvedTrash::KeptCopySameFile: return "its kept copy is the same file";
    case ProvedTrash::KeptCopyWritten: return "another program has its kept copy open for writing";
    case ProvedTrash::SelectedWritten: return "another program has it open for writing";
    case ProvedTrash::KeptCopyMayBeView:
        return CString("its kept copy lies on ") + StorageText(result.view) + " and may be this file seen through it";
    case ProvedTrash::SelectedMayBeView:
        return CString("it lies on ") + StorageText(result.view) + " and may be its kept copy seen through it";
    case ProvedTrash::KeptCopyChanged: return "its kept copy has changed";
    case ProvedTrash::SelectedChanged: return "it has changed since the search";
    case ProvedTrash::BothChanged: return "it and its kept copy have changed since the search";
    case ProvedTrash::Differs: return "it no longer holds the same bytes as its kept copy";
    case ProvedTrash::KeptCopyUnreadable: return withError("its kept copy could not be read");
    case ProvedTrash::SelectedUnreadable: return withError("it could not be read to compare with its kept copy");
    case ProvedTrash::NotAFile: return "it is no longer a regular file";
    case ProvedTrash::TrashFailed: return withError("the trash refused it");
    case ProvedTrash::PutBack: return afterMove();
    case ProvedTrash::PutBackFailed: {
        CString text = afterMove();
        if (result.putBack == PutBackFailure::EntryMoved) {
            text += ", and it could not be put back: it is no longer at its place in the trash, ";
            text += result.trashed.strFiles.c_str();
            text += " (another program moved or removed it)";
            return text;
        }
        if (result.putBack == PutBackFailure::Unsafe) {
            text +=
                "; left in the trash: it could not be put back without the risk of writing over a file; it is "
                "in the trash as ";
            text += result.trashed.strFiles.c_str();
            return text;
        }
        text += ", and it could not be put back";
        if (result.putBack == PutBackFailure::NameTaken) {
            text += " (another file now has its name)";
        } else if (result.dwError) {
            text += " (";
            text += GetSystemErrorText(result.dwError);
            text += ")";
        }
        text += "; it is in the trash as ";
        text += result.trashed.strFiles.c_str();
        return text;
    }
    }
    return CString();
}

namespace {

// The leases of one candidate's proof: on the selected file (taken once, kept across
// candidates) and on the candidate.
struct CLeases {
    CReadLease selected;
    bool bSelectedTried = false;
    CReadLease kept;
};

// The selected file examined now: Trashed when it is there and regular (its stamp in
// *pNow), else why it stays or is gone.
ProvedTrash ExamineSelected(const CString& selected, CFileSeen* pNow, bool* pbLink, DWORD* pdwError) {
    bool bRegular = false;
    if (!GetFileSeen(selected, pNow, &bRegular, pbLink)) {
        *pdwError = GetLastError();
        struct stat st;
        // Only a confirmed "no such file" is gone; a dangling link is still there.
        if (*pdwError == ENOENT) {
            *pdwError = 0;
            return lstat(selected, &st) != 0 && errno == ENOENT ? ProvedTrash::Gone : ProvedTrash::NotAFile;
        }
        return ProvedTrash::SelectedUnreadable;
    }
    return bRegular ? ProvedTrash::Trashed : ProvedTrash::NotAFile;
}

}  // namespace

CProvedResult CProvedTrash::Trash(const CString& selected, const CFileSeen& selectedSeen,
                                  const std::vector<CKeptCandidate>& kept, const std::function<bool()>& cancelled) {
    CProvedResult result;
    if (cancelled && cancelled()) return result;
    // Nothing was meant to stay.
    if (kept.empty()) {
        struct stat st;
        const bool bFile = lstat(selected, &st) == 0 && S_ISREG(st.st_mode);
        return Moved(selected, bFile ? static_cast<std::uint64_t>(st.st_size) : 0, result);
    }

    CFileSeen selectedNow;
    // A link that goes takes no content with it: only a file moved is checked after.
    bool bLink = false;
    result.outcome = ExamineSelected(selected, &selectedNow, &bLink, &result.dwError);
    if (result.outcome != ProvedTrash::Trashed) return result;
    result.outcome = ProvedTrash::Cancelled;

    CFailure failure;
    const CKeptCandidate* pProven = nullptr;
    CFileSeen selectedProof, keptProof;
    // Held only while this file is in hand: a writer never waits longer than its proof.
    CLeases leases;
    for (const CKeptCandidate& candidate : kept) {
        if (cancelled && cancelled()) return result;
        CFileSeen keptNow;
        bool bKeptRegular = false;
        bool bKeptLink = false;
        if (!GetFileSeen(candidate.path, &keptNow, &bKeptRegular, &bKeptLink)) {
            const DWORD dwError = GetLastError();
            if (dwError == ENOENT) {
                failure.Note(ProvedTrash::KeptCopyGone, candidate.path);
            } else {
                failure.Note(ProvedTrash::KeptCopyUnreadable, candidate.path, dwError);
            }
            continue;
        }
        if (!bKeptRegular) {
            failure.Note(ProvedTrash::KeptCopyGone, candidate.path);
            continue;
        }
        if (keptNow.id.SameAs(selectedNow.id)) {
            failure.Note(ProvedTrash::KeptCopySameFile, candidate.path);
            continue;
        }
        if (m_trashFolders.IsInTrash(candidate.path, bKeptLink)) {
            failure.Note(ProvedTrash::KeptCopyInTrash, candidate.path);
            continue;
        }
        // A view of the file itself would show the same bytes under another device.
        if (m_storage.CouldBeOneFile(selected, selectedNow.id, candidate.path, keptNow.id)) {
            const Storage keptStorage = m_storage.Of(candidate.path, keptNow.id);
            if (!IsTrustedStorage(keptStorage)) {
                failure.Note(ProvedTrash::KeptCopyMayBeView, candidate.path, 0, keptStorage);
            } else {
                failure.Note(ProvedTrash::SelectedMayBeView, candidate.path, 0, m_storage.Of(selected, selectedNow.id));
            }
            continue;
        }
        // Only the kernel's own stamps, and leases that show no writer, spare the read.
        const bool bStamps = StampTells(selected, selectedNow) && StampTells(candidate.path, keptNow);
        if (bStamps && !leases.bSelectedTried) {
            leases.bSelectedTried = true;
            // A writer now: whatever its kept copy says, its bytes may be other by the move.
            if (!leases.selected.Take(selected, selectedNow.id) && leases.selected.RefusedForAWriter()) {
                result.outcome = ProvedTrash::SelectedWritten;
                return result;
            }
        }
        if (bStamps && !leases.kept.Take(candidate.path, keptNow.id) && leases.kept.RefusedForAWriter()) {
            failure.Note(ProvedTrash::KeptCopyWritten, candidate.path);
            continue;
        }
        if (bStamps && selectedSeen.Known() && candidate.seen.Known() && selectedNow.SameAs(selectedSeen) &&
            keptNow.SameAs(candidate.seen) && leases.selected.IsTaken() && leases.kept.IsTaken()) {
            selectedProof = selectedNow;
            keptProof = keptNow;
            pProven = &candidate;
            break;
        }
        // A writer that breaks a lease during the read ends it: the bytes may be changing.
        bool bBroken = false;
        const bool bSelectedLeased = leases.selected.IsTaken();
        const bool bKeptLeased = leases.kept.IsTaken();
        const std::function<bool()> stopped = [&] {
            if ((bSelectedLeased && !leases.selected.Held()) || (bKeptLeased && !leases.kept.Held())) {
                bBroken = true;
                return true;
            }
            return cancelled && cancelled();
        };
        const CComparedNow now = CompareFilesNow(selected, candidate.path, stopped);
        result.bRead = true;
        if (bBroken || (bSelectedLeased && !leases.selected.Held()) || (bKeptLeased && !leases.kept.Held())) {
            const bool bSelectedBroken = bSelectedLeased && !leases.selected.Held();
            failure.Note(bSelectedBroken ? ProvedTrash::SelectedChanged : ProvedTrash::KeptCopyChanged, candidate.path);
            if (bSelectedBroken) {
                leases.selected.Release();
                break;  // this file is being written: no candidate can prove it now
            }
            leases.kept.Release();
            continue;
        }
        switch (now.result) {
        case ComparedNow::Same:
            // Opened, the two may still be one object (the names changed meanwhile).
            if (now.first.id.SameAs(now.second.id)) {
                failure.Note(ProvedTrash::KeptCopySameFile, candidate.path);
                continue;
            }
            // A lease speaks only for the object it was taken on.
            if (bSelectedLeased && !now.first.id.SameAs(selectedNow.id)) {
                failure.Note(ProvedTrash::SelectedChanged, candidate.path);
                continue;
            }
            if (bKeptLeased && !now.second.id.SameAs(keptNow.id)) {
                failure.Note(ProvedTrash::KeptCopyChanged, candidate.path);
                continue;
            }
            selectedProof = now.first;
            keptProof = now.second;
            pProven = &candidate;
            break;
        case ComparedNow::Differ:
            failure.Note(WhichChanged(now, selectedSeen, candidate.seen), candidate.path);
            continue;
        case ComparedNow::FirstChanged: failure.Note(ProvedTrash::SelectedChanged, candidate.path); continue;
        case ComparedNow::SecondChanged: failure.Note(ProvedTrash::KeptCopyChanged, candidate.path); continue;
        case ComparedNow::SecondUnreadable:
            failure.Note(ProvedTrash::KeptCopyUnreadable, candidate.path, now.dwError);
            continue;
        case ComparedNow::FirstUnreadable: {
            // No such file to open: gone, though a view may still show it from its cache;
            // a link that leads nowhere is still there.
            struct stat st;
            if (now.dwError == ENOENT) {
                result.outcome =
                    lstat(selected, &st) == 0 && S_ISLNK(st.st_mode) ? ProvedTrash::NotAFile : ProvedTrash::Gone;
                return result;
            }
            result.outcome = ProvedTrash::SelectedUnreadable;
            result.dwError = now.dwError;
            return result;
        }
        case ComparedNow::Cancelled: return result;
        }
        if (pProven) break;
        leases.kept.Release();
    }
    if (!pProven) {
        result.outcome = failure.outcome;
        result.dwError = failure.dwError;
        result.keptPath = failure.keptPath;
        result.view = failure.view;
        return result;
    }
    result.keptPath = pProven->path;
    if (cancelled && cancelled()) return result;
    // Leased at the proof: a writer since then broke the lease.
    const bool bSelectedLeased = leases.selected.IsTaken();
    const bool bKeptLeased = leases.kept.IsTaken();
    if (ProvenHook()) ProvenHook()(selected, pProven->path);
    if (bSelectedLeased && !leases.selected.Held()) {
        result.outcome = ProvedTrash::SelectedChanged;
        return result;
    }
    if (bKeptLeased && !leases.kept.Held()) {
        result.outcome = ProvedTrash::KeptCopyChanged;
        return result;
    }

    result = Moved(selected, bLink ? 0 : selectedProof.stamp.nSize, result);
    if (result.outcome != ProvedTrash::Trashed) return result;

    if (MoveHook()) MoveHook()(selected, pProven->path);
    DWORD dwError = 0;
    result.afterMove = KeptCopyHeld(pProven->path, keptProof, &dwError);
    if (result.afterMove == AfterMove::Held && bKeptLeased && !leases.kept.Held()) {
        result.afterMove = AfterMove::KeptCopyChanged;
    }
    if (result.afterMove == AfterMove::Held && !bLink) {
        const bool bInodes = m_storage.Of(selected, selectedNow.id) == Storage::Kernel;
        if (!MovedIsCompared(result.trashed, selectedProof, bInodes) || (bSelectedLeased && !leases.selected.Held())) {
            result.afterMove = AfterMove::SelectedChanged;
        } else if (!bSelectedLeased || !bKeptLeased) {
            // No lease shows that nobody wrote one of them since the proof (times can be
            // set back, a shared mapping changes none): the two are compared once more.
            const CComparedNow again = CompareFilesNow(result.trashed.strFiles.c_str(), pProven->path, {});
            if (again.result == ComparedNow::SecondChanged || again.result == ComparedNow::SecondUnreadable) {
                result.afterMove = AfterMove::KeptCopyChanged;
            } else if (again.result != ComparedNow::Same || (bInodes && !again.first.id.SameAs(selectedProof.id)) ||
                       !again.second.id.SameAs(keptProof.id)) {
                result.afterMove = AfterMove::SelectedChanged;
            }
        }
    }
    // Writers waiting on a break go on once the outcome is decided.
    leases.selected.Release();
    leases.kept.Release();
    if (result.afterMove == AfterMove::Held) return result;
    if (PutBackFromTrash(result.trashed, &result.putBack, &dwError)) {
        result.outcome = ProvedTrash::PutBack;
        result.dwError = 0;
        result.nBytes = 0;
        result.trashed = CTrashedFile{};
    } else {
        result.outcome = ProvedTrash::PutBackFailed;
        result.dwError = dwError;
    }
    return result;
}
