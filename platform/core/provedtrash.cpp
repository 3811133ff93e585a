// The proved move into the trash. In: a selected file, what the search saw of it, and
// the files kept beside it. Out: where it went, or why it stayed (or came back).
// Dropped: nothing is ever deleted; a move whose kept copy did not hold is undone.
//
// Before the move: the file must be there and regular (stat; ENOENT confirmed by lstat is
// "gone", and so is an open that finds no such file; any other failure keeps it). Each
// candidate in turn is examined (a regular file, another device or inode, outside every
// trash folder) and compared byte for byte (CompareFilesNow), unless both files are still
// exactly as the search saw them when it found them identical and neither lies on a FUSE
// or network file system, whose stamps its server makes up. The first candidate that
// passes is the kept copy; when none does, the most telling reason among them keeps the
// file. After the move: the kept copy
// is opened again and must be the object it was, unchanged (a view of the moved file, or
// a copy another program took away, fails here); the moved file itself must be the one
// compared. Else it is renamed back, never over anything.
#include "platform/core/provedtrash.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/core/findfile.h"
#include "platform/core/statfields.h"

namespace {

ProvedTrashMoveHook& MoveHook() {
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
    case ProvedTrash::KeptCopyUnreadable: return 4;
    case ProvedTrash::KeptCopySameFile: return 3;
    case ProvedTrash::KeptCopyInTrash: return 2;
    default: return 1;
    }
}

struct CFailure {
    ProvedTrash outcome = ProvedTrash::KeptCopyGone;
    DWORD dwError = 0;
    CString keptPath;
    bool bSet = false;

    void Note(ProvedTrash o, const CString& path, DWORD dw = 0) {
        if (bSet && Rank(o) <= Rank(outcome)) return;
        outcome = o;
        keptPath = path;
        dwError = dw;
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
    CReadFile file;
    // Expecting the proven object: another one there now fails the open (ESTALE).
    if (!file.Open(path, 0, proven.id)) {
        *pdwError = GetLastError();
        if (*pdwError == ENOENT) return AfterMove::KeptCopyGone;
        // Something else is there now: a folder, a FIFO.
        if (*pdwError == EISDIR || *pdwError == ESTALE) return AfterMove::KeptCopyChanged;
        return AfterMove::KeptCopyUnreadable;
    }
    return file.GetSeen().SameAs(proven) ? AfterMove::Held : AfterMove::KeptCopyChanged;
}

// The moved file is the one compared: same object, same size and modification time (the
// rename itself changes its change time).
bool MovedIsCompared(const CTrashedFile& trashed, const CFileSeen& proven) {
    struct stat st;
    if (lstat(trashed.strFiles.c_str(), &st) != 0) return false;
    CFileId moved;
    SetStatIdentity(st, &moved);
    return moved.nDevice == proven.id.nDevice && moved.nInode == proven.id.nInode &&
           moved.nSize == proven.stamp.nSize && StatTimeNs(st.st_mtim) == proven.stamp.nModifiedNs;
}

CProvedResult Moved(const CString& selected, CProvedResult result) {
    DWORD dwError = 0;
    switch (MoveToTrash(selected, &result.trashed, &dwError)) {
    case TrashMove::Moved: result.outcome = ProvedTrash::Trashed; break;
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

bool StampTellsUnchanged(const char* path) {
    CFileId id;
    return GetFileIdentity(path, &id) && !id.bRemote;
}

bool CProvedTrash::StampTells(const char* path, const CFileSeen& seen) {
    const auto it = m_stampTells.find(seen.id.nDevice);
    if (it != m_stampTells.end()) return it->second;
    return m_stampTells[seen.id.nDevice] = StampTellsUnchanged(path);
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
        CString text = afterMove() + ", and it could not be put back";
        if (result.dwError) {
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

CProvedResult CProvedTrash::Trash(const CString& selected, const CFileSeen& selectedSeen,
                                  const std::vector<CKeptCandidate>& kept, const std::function<bool()>& cancelled) {
    CProvedResult result;
    if (cancelled && cancelled()) return result;
    // Nothing was meant to stay.
    if (kept.empty()) return Moved(selected, result);

    CFileSeen selectedNow;
    bool bRegular = false;
    // A link that goes takes no content with it: only a file moved is checked after.
    bool bLink = false;
    if (!GetFileSeen(selected, &selectedNow, &bRegular, &bLink)) {
        const DWORD dwError = GetLastError();
        struct stat st;
        // Only a confirmed "no such file" is gone; a dangling link is still there.
        if (dwError == ENOENT) {
            result.outcome = lstat(selected, &st) != 0 && errno == ENOENT ? ProvedTrash::Gone : ProvedTrash::NotAFile;
        } else {
            result.outcome = ProvedTrash::SelectedUnreadable;
            result.dwError = dwError;
        }
        return result;
    }
    if (!bRegular) {
        result.outcome = ProvedTrash::NotAFile;
        return result;
    }

    CFailure failure;
    const CKeptCandidate* pProven = nullptr;
    CFileSeen selectedProof, keptProof;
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
        // Both still as the search saw them when it found them identical, by stamps that
        // tell: no need to read.
        if (selectedSeen.Known() && candidate.seen.Known() && selectedNow.SameAs(selectedSeen) &&
            keptNow.SameAs(candidate.seen) && StampTells(selected, selectedNow) &&
            StampTells(candidate.path, keptNow)) {
            selectedProof = selectedNow;
            keptProof = keptNow;
            pProven = &candidate;
            break;
        }
        const CComparedNow now = CompareFilesNow(selected, candidate.path, cancelled);
        result.bRead = true;
        switch (now.result) {
        case ComparedNow::Same:
            // Opened, the two may still be one object (the names changed meanwhile).
            if (now.first.id.SameAs(now.second.id)) {
                failure.Note(ProvedTrash::KeptCopySameFile, candidate.path);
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
    }
    if (!pProven) {
        result.outcome = failure.outcome;
        result.dwError = failure.dwError;
        result.keptPath = failure.keptPath;
        return result;
    }
    result.keptPath = pProven->path;
    if (cancelled && cancelled()) return result;

    result = Moved(selected, result);
    if (result.outcome != ProvedTrash::Trashed) return result;

    if (MoveHook()) MoveHook()(selected, pProven->path);
    DWORD dwError = 0;
    result.afterMove = KeptCopyHeld(pProven->path, keptProof, &dwError);
    if (result.afterMove == AfterMove::Held && !bLink && !MovedIsCompared(result.trashed, selectedProof)) {
        result.afterMove = AfterMove::SelectedChanged;
    }
    if (result.afterMove == AfterMove::Held) return result;
    if (PutBackFromTrash(result.trashed, &dwError)) {
        result.outcome = ProvedTrash::PutBack;
        result.dwError = 0;
        result.trashed = CTrashedFile{};
    } else {
        result.outcome = ProvedTrash::PutBackFailed;
        result.dwError = dwError;
    }
    return result;
}
