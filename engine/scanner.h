// The scanner stage's state: the folders entered in this run. The visited-directory list
// itself hangs at the front's head (file_entry.h); CVisitedFolders keeps, beside it, the
// listed paths and identities in hash sets, so that asking costs no walk of the list,
// and the folders that could not be searched, with the reason.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/file_entry.h"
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
    CFileEntry* m_pSeen = nullptr;  // the list head the two sets describe
    bool m_bKnown = false;
};
