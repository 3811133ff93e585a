// What a delete checks before a selected file leaves its place: the list is what the
// search saw, and the disk may have changed since. A selected file goes only while one
// unselected file of its group is still a regular file outside every trash folder,
// another file than each selected file of the group, and the same bytes as it, now.
// A group whose file rows are all selected keeps nothing, so its files go as asked.
#pragma once
#include <cstddef>
#include <functional>
#include <vector>

#include "lists/resultlistctrl.h"
#include "platform/core/cstring.h"

class CKeptCopyCheck {
public:
    // Takes the groups of the list's rows as they stand now. The selected file rows are
    // numbered in row order, as BuildSelectedFileList lists their paths.
    explicit CKeptCopyCheck(const CResultListCtrl& list);

    // TRUE when the nIndex-th selected file may go to the trash; FALSE keeps it, with
    // the reason. The first call for a group checks the whole group, reading files, and
    // calls cancelled() between blocks; an answer given after cancelled() said true
    // means nothing.
    BOOL MayTrash(std::size_t nIndex, CString& reason, const std::function<bool()>& cancelled);

    std::size_t GetSelectedCount() const { return m_groupOf.size(); }

private:
    struct CGroup {
        std::vector<CString> kept;          // unselected file rows
        std::vector<std::size_t> selected;  // indexes into m_paths
        bool bChecked = false;
    };

    void CheckGroup(CGroup& group, const std::function<bool()>& cancelled);

    std::vector<CString> m_paths;        // the selected files, in row order
    std::vector<std::size_t> m_groupOf;  // each selected file's group
    std::vector<CGroup> m_groups;
    std::vector<bool> m_mayGo;
    std::vector<CString> m_reasons;
};
