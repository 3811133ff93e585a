// Scanner. In: a search path. Out: a visited-folder entry per folder entered, a
// size-index entry per non-hidden file below it, the "Scanning" status lines.
// Dropped: hidden files, "." and "..", folders already visited, what the listing omits,
// folders on the kernel's pseudo file systems (/proc, /sys) below a search path, without
// a word; trash folders (trashfolders.h), named; and what the run's listing choices leave
// out (run_context.h), before it is counted or indexed. A folder that cannot be listed or
// searched is reported to the front, and so is a folder that is not searched: a trash
// folder below a search path or a search path in one, a search path on a pseudo file
// system, or one visited already under another path and found unsearchable there. Files
// of any size are indexed alike.
//
// A folder already visited in this run is one on the visited-directory list with the
// same path text or the same identity; the identity catches one folder reached under two
// texts ("dir" and "dir/", a link into a scanned tree, a bind mount). A folder goes on
// the list before it is listed, so one that cannot be listed is not tried again. The
// listing leaves out FIFOs, devices, sockets and dangling links. A folder is listed once:
// its files are indexed as the listing goes, its subfolders noted in listing order and
// scanned after the listing has ended, as a second listing would have given them: depth
// first, each subfolder's whole tree before the next subfolder. The folders still to be
// listed wait on a stack of the scanner's own, so a deep tree costs no call-stack depth. The
// trash is passed over because a file thrown away earlier could otherwise be the copy
// kept of a group, and the last live copy the one deleted; it is named, as any folder
// left unsearched is, so that a copy in it missing from the groups is explained. A trash
// folder waits on the stack like any subfolder, so it is named where a recursion would
// have reached it.
#include "engine/scanner.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/file_entry.h"
#include "platform/core/findfile.h"
#include "platform/core/pathmatch.h"
#include "platform/core/trashfolders.h"

namespace {

// Every entry of a folder is listed: the pattern of the walk.
constexpr char kAllEntries[] = "*.*";

}  // namespace

void CVisitedFolders::Sync(CFileEntry* pHead) {
    if (m_bKnown && pHead == m_pSeen) return;
    m_paths.clear();
    m_ids.clear();
    m_failures.clear();
    m_bKnown = false;
    for (CFileEntry* p = pHead; p; p = p->m_pNext) Learn(p);
    m_pSeen = pHead;
    m_bKnown = true;
}

void CVisitedFolders::Learn(const CFileEntry* pVisited) {
    // Paths compare as _mbscmp does: bytes up to the terminating NUL.
    m_paths.insert(std::string_view(pVisited->m_strDirectory.GetString()));
    if (pVisited->m_id.bKnown) m_ids.insert(pVisited->m_id);
}

bool CVisitedFolders::Contains(CFileEntry* pHead, const CString& path, const CFileId& id) {
    Sync(pHead);
    if (m_paths.count(std::string_view(path.GetString()))) return true;
    return id.bKnown && m_ids.count(id);
}

void CVisitedFolders::Add(CFileEntry*& rHead, const CString& path, const CFileId& id) {
    Sync(rHead);
    auto* pVisited = new CFileEntry;
    pVisited->m_strDirectory = path;
    pVisited->m_id = id;
    pVisited->m_pNext = rHead;
    rHead = pVisited;
    Learn(pVisited);
    m_pSeen = pVisited;
}

void CVisitedFolders::NoteFailure(const CString& path, const CFileId& id, DWORD dwError, bool bNamed) {
    m_failures.push_back(
        {std::string(path.GetString(), static_cast<std::size_t>(path.GetLength())), id, dwError, bNamed});
}

DWORD CVisitedFolders::FailureOf(const CString& path, const CFileId& id) const {
    const std::string_view text(path.GetString(), static_cast<std::size_t>(path.GetLength()));
    DWORD dwError = 0;
    for (const CFailure& failure : m_failures) {
        const bool bSameText = failure.strPath == text;
        if (bSameText && failure.bNamed) return 0;  // named under this very text already
        if (!dwError && (bSameText || failure.id.SameAs(id))) dwError = failure.dwError;
    }
    return dwError;
}

void CScanner::ShowScanning(const CString& path) {
    m_ctx.front.SetStatus1("Scanning " + path);
    CString counts;
    counts.Format("%i files found, %i same size sets found", m_ctx.state.nFilesFound, m_ctx.state.nSameSizeSets);
    m_ctx.front.SetStatus2(counts);
}

// Named on the status lines like any folder entered, then passed over.
void CScanner::PassOverTrash(const CString& path) {
    ShowScanning(path);
    m_ctx.front.ReportUnreadable(path, ERROR_TRASH_FOLDER);
}

void CScanner::Scan(const CString& path, CSizeIndex& rSizes) {
    m_trash.Refresh();  // the environment as it is now
    // Paths below this one begin with it and a separator unless it ends with one.
    m_nBelowFrom = path.GetLength() + (path.IsEmpty() || path[path.GetLength() - 1] != PATH_SEPARATOR ? 1 : 0);
    m_bRootDeviceKnown = false;
    // A folder's subfolders are listed after it, depth first, in listing order: the
    // order a recursion would give, without its depth on the call stack.
    m_stack.clear();
    ScanFolder(path, nullptr, rSizes);
    while (!m_stack.empty() && !m_ctx.Aborted()) {
        const CPending next = std::move(m_stack.back());
        m_stack.pop_back();
        if (next.bTrash) {
            PassOverTrash(next.path);
        } else {
            ScanFolder(next.path, &next.id, rSizes);
        }
    }
    m_stack.clear();
}

bool CScanner::Excluded(const CString& folder, const char* pszName) const {
    const std::vector<std::string>& patterns = m_ctx.options.listing.excludes;
    if (patterns.empty()) return false;
    const CString path = JoinPath(folder, pszName);
    const char* pszBelow = path.GetString() + std::min<int>(m_nBelowFrom, path.GetLength());
    for (const std::string& pattern : patterns) {
        const char* psz = pattern.c_str();
        if (MatchesPattern(pszName, psz) || MatchesPattern(pszBelow, psz) || MatchesPattern(path, psz)) return true;
    }
    return false;
}

bool CScanner::EntersFolder(const CString& folder, const WIN32_FIND_DATA& fd) const {
    const CListingChoices& choices = m_ctx.options.listing;
    // A folder whose search path could not be examined is on no file system known: none
    // of it is entered, rather than any of another.
    if (choices.bOneFileSystem && (!m_bRootDeviceKnown || !fd.id.bKnown || fd.id.nDevice != m_nRootDevice)) {
        return false;
    }
    return !Excluded(folder, fd.cFileName);
}

bool CScanner::TakesFile(const CString& folder, const WIN32_FIND_DATA& fd) const {
    const CListingChoices& choices = m_ctx.options.listing;
    if ((fd.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) && !choices.bHidden) return false;
    if (fd.id.nSize < choices.nMinSize || fd.id.nSize > choices.nMaxSize) return false;
    return !Excluded(folder, fd.cFileName);
}

void CScanner::ScanFolder(const CString& path, const CFileId* pKnownId, CSizeIndex& rSizes) {
    if (m_ctx.Aborted()) return;
    CSearchFront& front = m_ctx.front;
    CSearchState& state = m_ctx.state;
    // A search path is what the user asked for: what keeps it from being searched is
    // told. Below it, pseudo file systems are passed over without a word.
    const bool bSearchPath = pKnownId == nullptr;
    if (bSearchPath && IsInTrashFolder(path)) {
        PassOverTrash(path);
        return;
    }

    CFileId id;
    if (pKnownId) {
        id = *pKnownId;  // what the parent's listing saw, links followed as stat does
    } else {
        GetFileIdentity(path, &id);
        m_nRootDevice = id.nDevice;
        m_bRootDeviceKnown = id.bKnown;
    }
    if (m_visited.Contains(front.VisitedHead(), path, id)) {
        // Entered already from an earlier path: told again under this path's own text.
        if (bSearchPath) {
            if (const DWORD dwError = m_visited.FailureOf(path, id)) front.ReportUnreadable(path, dwError);
        }
        return;
    }
    // Recorded before the listing, so a folder that cannot be listed is not tried again.
    m_visited.Add(front.VisitedHead(), path, id);

    ShowScanning(path);

    m_subfolders.clear();
    WIN32_FIND_DATA fd;
    HANDLE hFind = FindFirstFileEx(JoinPath(path, kAllEntries), FindExInfoBasic, &fd);
    if (hFind == INVALID_HANDLE_VALUE) {
        if (m_ctx.Aborted()) return;  // the file layer fails what is left of the run
        // A pseudo file system holds no one's files.
        const DWORD dwError = GetLastError();
        const bool bNamed = bSearchPath || dwError != ERROR_PSEUDO_FILE_SYSTEM;
        m_visited.NoteFailure(path, id, dwError, bNamed);
        if (bNamed) front.ReportUnreadable(path, dwError);
        return;
    }
    do {
        // A long or slow listing answers the window now and then (by entries and by
        // time); an abort there ends it.
        m_ctx.pacer.Tick();
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // One the listing's choices leave out is not named as trash either.
            if (!IsDotOrDotDot(fd.cFileName) && EntersFolder(path, fd)) {
                const bool bTrash = m_trash.IsTrashSubfolder(path, id, fd.cFileName, fd.id,
                                                             (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0);
                m_subfolders.push_back({JoinPath(path, fd.cFileName), fd.id, bTrash});
            }
            continue;
        }
        if (!TakesFile(path, fd)) continue;
        ++state.nFilesFound;
        auto* pEntry = new CFileEntry;
        pEntry->m_strName = fd.cFileName;
        pEntry->m_strDirectory = path;  // shares the path's buffer
        pEntry->m_id = fd.id;           // its size the listing's
        m_bFoundRemote |= fd.id.bRemote;
        rSizes.Insert(pEntry);
        state.nSameSizeSets = rSizes.SameSizeSets();
    } while (!m_ctx.Aborted() && FindNextFile(hFind, &fd));
    if (m_ctx.Aborted()) {
        FindClose(hFind);
        return;
    }
    // What was listed before a failure part-way is kept.
    if (const DWORD dwError = GetLastError()) {
        m_visited.NoteFailure(path, id, dwError, true);
        front.ReportUnreadable(path, dwError);
    }
    FindClose(hFind);

    // The first subfolder goes on the stack last, so it is listed next.
    for (auto it = m_subfolders.rbegin(); it != m_subfolders.rend(); ++it) m_stack.push_back(std::move(*it));
}
