// The selected files of a Delete, taken once from the result list's rows: each selected
// file row in row order (its index, path and what the search saw of it) and the files kept
// beside it (its group's unselected file rows, with what the search saw of them), as the
// one delete path (platform/core/provedtrash.h) wants them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "lists/resultlistctrl.h"
#include "platform/core/provedtrash.h"

class CSelectedFiles {
public:
    struct CFile {
        int nRow;
        CString path;
        CFileSeen seen;
        std::size_t nGroup;
    };

    // The selected file rows (tag 1) in row order; header rows name no file.
    explicit CSelectedFiles(const CResultListCtrl& list);

    int GetCount() const { return static_cast<int>(m_files.size()); }
    const std::vector<CFile>& Files() const { return m_files; }
    // The unselected file rows of file's group, in row order.
    const std::vector<CKeptCandidate>& KeptBeside(const CFile& file) const { return m_keptOfGroup[file.nGroup]; }
    // At most how many bytes proving the files' kept copies will read: both files of each
    // selected file with a kept copy, unless both are still as the search saw them by
    // stamps that tell (StampTellsUnchanged).
    std::uint64_t BytesToRead() const;

private:
    std::vector<CFile> m_files;
    std::vector<std::vector<CKeptCandidate>> m_keptOfGroup;  // unselected file rows, by group
};
