// Directory scanner. In: a folder path and the pattern "*.*". Out: a visited-folder
// entry for every folder entered, a size-index entry for every non-hidden file below
// it, and the "Scanning" status lines; a folder that cannot be listed is reported to
// the front. Dropped: hidden files, "." and "..", folders already visited in this run
// (same path text or same identity), and whatever the listing leaves out (FIFOs,
// devices, sockets, dangling links).
//
// A folder is listed once: its files are indexed as the listing goes, its subfolders
// noted in listing order and scanned after the listing has ended, as a second listing
// would have given them.
#include <vector>

#include "engine/file_entry.h"
#include "engine/search_run.h"
#include "engine/search_state.h"
#include "platform/findfile.h"
#include "platform/msgbox.h"

namespace {

bool IsDotOrDotDot(const char* name) {
    return _mbscmp(name, ".") == 0 || _mbscmp(name, "..") == 0;
}

}  // namespace

void CSearchRun::SyncVisited() {
    CFileEntry* pHead = m_front.VisitedHead();
    if (m_bVisitedKnown && pHead == m_pVisitedSeen) return;
    // The list was released or changed by someone else: learn it anew.
    m_visitedPaths.clear();
    m_visitedIds.clear();
    m_bVisitedKnown = false;
    for (CFileEntry* p = pHead; p; p = p->m_pNext) AddVisited(p);
    m_pVisitedSeen = pHead;
    m_bVisitedKnown = true;
}

void CSearchRun::AddVisited(CFileEntry* pVisited) {
    // Paths compare as _mbscmp does: bytes up to the terminating NUL.
    m_visitedPaths.insert(std::string_view(pVisited->m_strDirectory.GetString()));
    if (pVisited->m_id.bKnown) m_visitedIds.insert(pVisited->m_id);
}

bool CSearchRun::IsVisited(const CString& path, const CFileId& id) {
    // The identity catches one folder reached under two texts ("dir" and "dir/", a
    // link into a scanned tree, a bind mount); it would otherwise match itself.
    SyncVisited();
    if (m_visitedPaths.count(std::string_view(path.GetString()))) return true;
    return id.bKnown && m_visitedIds.count(id);
}

void CSearchRun::ScanDirectory(CString path, CString pattern) {
    ScanFolder(path, pattern, nullptr);
}

void CSearchRun::ScanFolder(const CString& path, const CString& pattern, const CFileId* pKnownId) {
    if (g_bAbort) return;

    CFileId id;
    if (pKnownId) {
        id = *pKnownId;  // what the parent's listing saw, links followed as stat does
    } else {
        GetFileIdentity(path, &id);
    }
    if (IsVisited(path, id)) return;

    // Recorded before the listing, so a folder that cannot be listed is not tried again.
    auto* pVisited = new CFileEntry;
    pVisited->m_strDirectory = path;
    pVisited->m_id = id;
    CFileEntry*& rHead = m_front.VisitedHead();
    pVisited->m_pNext = rHead;
    rHead = pVisited;
    AddVisited(pVisited);
    m_pVisitedSeen = pVisited;

    m_front.SetStatus1("Scanning " + path);
    CString counts;
    counts.Format("%i files found, %i same size sets found", g_nFilesFound, g_nSameSizeSets);
    m_front.SetStatus2(counts);

    struct CSubfolder {
        CString name;
        CFileId id;
    };
    std::vector<CSubfolder> subfolders;
    WIN32_FIND_DATA fd;
    const CString prefix = NeedsSeparator(path) ? path + PATH_SEPARATOR : path;
    HANDLE hFind = FindFirstFileEx(prefix + pattern, FindExInfoBasic, &fd);
    if (hFind == INVALID_HANDLE_VALUE) {
        m_front.ReportUnreadable(path, GetLastError());
        return;
    }
    do {
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!IsDotOrDotDot(fd.cFileName)) subfolders.push_back({fd.cFileName, fd.id});
            continue;
        }
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) continue;
        ++g_nFilesFound;
        auto* pEntry = new CFileEntry;
        pEntry->m_strName = fd.cFileName;
        pEntry->m_strDirectory = path;  // shares the path's buffer
        const CFileSize size = CFileSize::FromHalves(fd.nFileSizeHigh, fd.nFileSizeLow);
        pEntry->m_nSizeLow = size.nLow;
        pEntry->m_nSizeHigh = size.nHigh;
        pEntry->m_id = fd.id;
        if (pEntry->m_nSizeHigh != 0) {
            m_front.MessageBox("Files bigger than 2^31 cant be compared...", MB_OK);
        }
        InsertBySize(pEntry);
    } while (FindNextFile(hFind, &fd));
    // What was listed before a failure part-way is kept.
    if (const DWORD dwError = GetLastError()) m_front.ReportUnreadable(path, dwError);
    FindClose(hFind);

    for (const CSubfolder& sub : subfolders) {
        ScanFolder(prefix + sub.name, pattern, &sub.id);
    }
}
