// The selected files of a Delete, taken once from the result list's rows: their paths in
// row order (the list handed to the trash) and, by path, the files kept beside each (its
// group's unselected file rows, with what the search saw of them). Each path is then
// moved by the one delete path (platform/core/provedtrash.h), which proves a kept copy
// on disk before the move and after it; the outcome of each is kept for the report.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "lists/resultlistctrl.h"
#include "platform/core/provedtrash.h"
#include "platform/shell/shellapi.h"

class CSelectedFiles {
public:
    // The selected file rows (tag 1) in row order; header rows name no file.
    explicit CSelectedFiles(const CResultListCtrl& list);

    int GetCount() const { return static_cast<int>(m_files.size()); }
    // The paths, each NUL-terminated, one more NUL after the last (two for none).
    const std::string& GetPathList() const { return m_pathList; }
    // At most how many bytes proving the files' kept copies will read: both files of each
    // selected file with a kept copy, unless both are still as the search saw them by
    // stamps that tell (StampTellsUnchanged).
    std::uint64_t BytesToRead() const;

    // The mover of a delete (TrashMover): proves, moves, checks and puts back one path.
    TrashOutcome Move(const CString& path, const std::function<bool()>& cancelled);
    // What became of a path Move was given; nullptr for one it was not.
    const CProvedResult* ResultOf(const CString& path) const;

private:
    struct CFile {
        CString path;
        CFileSeen seen;
        std::size_t nGroup;
    };
    static std::string Key(const CString& path) {
        return std::string(path.GetString(), static_cast<std::size_t>(path.GetLength()));
    }

    std::vector<CFile> m_files;
    std::vector<std::vector<CKeptCandidate>> m_keptOfGroup;  // unselected file rows, by group
    std::unordered_map<std::string, std::size_t> m_byPath;   // into m_files
    std::string m_pathList;
    std::unordered_map<std::string, CProvedResult> m_results;
    CProvedTrash m_prover;
};
