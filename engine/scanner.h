// The scanner stage. In: a search path. Out: a visited-folder entry per folder entered,
// an entry per non-hidden file below it in the size index the caller hands in, the
// "Scanning" status lines. Dropped: hidden files, "." and "..", folders already visited,
// what the listing omits, trash folders (named to the front) and folders on pseudo file
// systems below a search path. See scanner.cpp for the walk. The listing's choices of a run (CRunOptions)
// are read here.
//
// CScanner owns the walk and its state: the folders entered in this run (CVisitedFolders:
// the visited-directory list itself hangs at the front's head, file_entry.h; beside it
// the listed paths and identities in hash sets, so that asking costs no walk of the
// list, and the folders that could not be searched, with the reason), the user's trash
// folders, and the stack of folders still to be listed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/file_entry.h"
#include "engine/run_context.h"
#include "engine/size_index.h"
#include "platform/core/findfile.h"
#include "platform/core/trashfolders.h"
#include "platform/core/wintypes.h"

class CVisitedFolders {
public:
    // True when the list at pHead holds path (the same bytes) or a folder of identity id.
    bool Contains(CFileEntry* pHead, const CString& path, const CFileId& id);
    // Pushes a visited-folder entry for path and id at the head of the list at rHead.
    void Add(CFileEntry*& rHead, const CString& path, const CFileId& id);
    // Records why the folder visited as path and id was not searched, and whether it
    // was named to the front.
    void NoteFailure(const CString& path, const CFileId& id, DWORD dwError, bool bNamed);
    // Why the visited folder of this path or identity was not searched; 0 if it was, or
    // if it was named under this path already.
    DWORD FailureOf(const CString& path, const CFileId& id) const;

private:
    // Learns the list at pHead anew unless it is the one the sets describe: the list was
    // released, or changed by someone else.
    void Sync(CFileEntry* pHead);
    void Learn(const CFileEntry* pVisited);

    struct CFailure {
        std::string strPath;
        CFileId id;
        DWORD dwError;
        bool bNamed;
    };

    std::unordered_set<std::string_view> m_paths;  // views of the entries' paths
    std::unordered_set<CFileId, CFileIdHash, CFileIdEqual> m_ids;
    std::vector<CFailure> m_failures;  // of the list the sets describe; few
    CFileEntry* m_pSeen = nullptr;     // the list head the two sets describe
    bool m_bKnown = false;
};

class CScanner {
public:
    // The front is asked to pump through the context's pacer while a listing is long.
    explicit CScanner(CRunContext& ctx) : m_ctx(ctx) {}
    CScanner(const CScanner&) = delete;
    CScanner& operator=(const CScanner&) = delete;

    // Scans one search path and the folders below it into rSizes, each folder once per
    // run (by the visited-directory list at the front's head), and keeps the search
    // state's counters of files and same-size sets.
    void Scan(const CString& path, CSizeIndex& rSizes);
    // Whether a file found so far lies on a network or FUSE file system.
    bool FoundRemote() const { return m_bFoundRemote; }

private:
    // A folder still to be listed, or named and passed over (a trash folder): its path and
    // identity as its parent's listing saw it (links followed as stat does).
    struct CPending {
        CString path;
        CFileId id;
        bool bTrash = false;
    };

    // Enters and lists one folder (a search path when pKnownId is nullptr), pushing its
    // subfolders on the stack in reverse listing order, so they are listed in order.
    void ScanFolder(const CString& path, const CFileId* pKnownId, CSizeIndex& rSizes);
    // A trash folder, named on the status lines and to the front as not searched.
    void PassOverTrash(const CString& path);
    // "Scanning " and the path on line 1, the counts so far on line 2.
    void ShowScanning(const CString& path);
    // The run's listing choices (CListingChoices) for an entry of folder.
    bool EntersFolder(const CString& folder, const WIN32_FIND_DATA& fd) const;
    bool TakesFile(const CString& folder, const WIN32_FIND_DATA& fd) const;
    bool Excluded(const CString& folder, const char* pszName) const;

    CRunContext& m_ctx;
    bool m_bFoundRemote = false;
    // Of the search path being scanned: where the paths below it begin, and its device.
    int m_nBelowFrom = 0;
    std::uint32_t m_nRootDevice = 0;
    bool m_bRootDeviceKnown = false;
    CVisitedFolders m_visited;
    CTrashFolders m_trash;
    std::vector<CPending> m_stack;       // folders found, not yet listed; the last goes next
    std::vector<CPending> m_subfolders;  // of the folder being listed, in listing order
};
