// Directory scanner. In: a folder path and the pattern "*.*". Out: a visited entry per
// folder entered, a size-index entry per non-hidden file, the "Scanning" status lines.
// Dropped: hidden files, "." and "..", folders already visited (by text or identity).
#include "engine/file_entry.h"
#include "engine/search_run.h"
#include "engine/search_state.h"
#include "platform/findfile.h"
#include "platform/msgbox.h"

namespace {

constexpr DWORD kSkipInFilesPass = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN;

bool IsDotOrDotDot(const char* name) {
    return _mbscmp(name, ".") == 0 || _mbscmp(name, "..") == 0;
}

}  // namespace

bool CSearchRun::IsVisited(const CString& path, const CFileId& id) const {
    // The identity catches one folder reached under two texts ("dir" and "dir/", a
    // link into a scanned tree, a bind mount); it would otherwise match itself.
    for (const CFileEntry* p = m_front.VisitedHead(); p; p = p->m_pNext) {
        if (_mbscmp(p->m_strDirectory, path) == 0 || p->m_id.SameAs(id)) return true;
    }
    return false;
}

void CSearchRun::ScanDirectory(CString path, CString pattern) {
    if (g_bAbort) return;

    CFileId id;
    GetFileIdentity(path, &id);
    if (IsVisited(path, id)) return;

    // Recorded before the listing, so a folder that cannot be listed is not tried again.
    auto* pVisited = new CFileEntry;
    pVisited->m_strDirectory = path;
    pVisited->m_id = id;
    CFileEntry*& rHead = m_front.VisitedHead();
    pVisited->m_pNext = rHead;
    rHead = pVisited;

    m_front.SetStatus1("Scanning " + path);
    CString counts;
    counts.Format("%i files found, %i same size sets found", g_nFilesFound, g_nSameSizeSets);
    m_front.SetStatus2(counts);

    const CString search = path + PATH_SEPARATOR + pattern;
    WIN32_FIND_DATA fd;

    HANDLE hFind = FindFirstFile(search, &fd);
    if (hFind != INVALID_HANDLE_VALUE) {
        do {
            if (fd.dwFileAttributes & kSkipInFilesPass) continue;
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
        FindClose(hFind);
    }

    hFind = FindFirstFile(search, &fd);
    if (hFind == INVALID_HANDLE_VALUE) return;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        if (IsDotOrDotDot(fd.cFileName)) continue;
        ScanDirectory(path + PATH_SEPARATOR + fd.cFileName, pattern);
    } while (FindNextFile(hFind, &fd));
    FindClose(hFind);
}
