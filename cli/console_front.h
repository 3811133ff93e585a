// The console front of a search run: the groups stream to standard output as the run
// appends their rows (lines, NUL-ended paths or one JSON document), status lines go to
// stderr with --progress, and each unreadable path is named on stderr once. Only --trash
// keeps the groups (CGroupFiles), and of them no more than it needs. With -f, what is
// written of a group is what Auto Select marks: not its first file, nor a file that may
// be that file seen through a view (storagetrust.h); a group with nothing marked is left
// out. A stop signal caught (stopsignals.h) calls the search off at its next pump.
// SetStatus1, SetStatus2 and PumpMessages raise nothing beyond what CHeadlessFront raises.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "cli/command_line.h"
#include "engine/headless_front.h"
#include "platform/core/fileread.h"
#include "platform/core/storagetrust.h"

// The groups --trash acts on: each file's path (its bytes, in one buffer) and what the
// comparison saw of it, so that a file still as seen is not read again.
class CGroupFiles {
public:
    void BeginGroup() { m_groupStarts.push_back(m_files.size()); }
    void Add(const CString& path, const CFileSeen& seen);

    std::size_t GetGroupCount() const { return m_groupStarts.size(); }
    // The files of group g: [first, end).
    std::size_t GroupBegin(std::size_t g) const { return m_groupStarts[g]; }
    std::size_t GroupEnd(std::size_t g) const {
        return g + 1 < m_groupStarts.size() ? m_groupStarts[g + 1] : m_files.size();
    }
    CString PathOf(std::size_t i) const { return CString(m_paths.c_str() + m_files[i].nOffset); }
    const CFileSeen& SeenOf(std::size_t i) const { return m_files[i].seen; }

private:
    struct CFile {
        std::size_t nOffset;  // into m_paths
        CFileSeen seen;
    };
    std::string m_paths;
    std::vector<CFile> m_files;
    std::vector<std::size_t> m_groupStarts;
};

class CConsoleFront : public CHeadlessFront {
public:
    // pGroups: where the groups are kept for --trash; nullptr keeps nothing.
    CConsoleFront(bool bProgress, const COutputStyle& style, CGroupFiles* pGroups);

    // A path given on the command line: its failure to be searched sets the exit status.
    void AddGivenPath(const char* path);

    void SetStatus1(const CString& text) override;
    void SetStatus2(const CString& text) override;
    void PumpMessages() override;
    void AppendHeaderRow() override;
    void AppendFileRow(const CString& path, const CFileSeen& seen) override;
    // One line for each path, though a file is reported at every comparison that fails.
    void ReportUnreadable(const CString& path, DWORD dwError) override;

    // Ends the last group (and with -j the document, the search state's counters in it)
    // and flushes; false when any of the output could not be written.
    bool EndOutput();

    bool GivenPathFailed() const { return m_bGivenPathFailed; }
    // What deleting all but one file of each group would free, at the sizes the files
    // had when they were compared.
    std::uint64_t FreeableBytes() const { return m_nFreeable; }

private:
    void BeginGroup(const CString& firstPath, const CFileSeen& seen);
    // With -f: whether the file may be the group's first file seen through a view.
    bool MayBeTheFirst(const CString& path, const CFileSeen& seen);
    void EndGroup();
    void PutPath(const CString& path);
    void Put(const char* p, std::size_t n);
    void Put(const std::string& text) { Put(text.data(), text.size()); }
    void NoteWriteError();

    bool m_bProgress;
    COutputStyle m_style;
    CGroupFiles* m_pGroups;
    char m_cEnd;
    bool m_bGroupOpen = false;
    bool m_bFirstOfGroup = false;
    bool m_bFirstPathWritten = false;  // of the open group
    std::string m_groupHead;           // the open group's "-S" line, written before its first path
    CString m_firstPath;               // of the open group, with -f
    CFileId m_firstId;
    CStorageTrust m_storage;
    std::size_t m_nGroupsWritten = 0;
    std::uint64_t m_nGroupSize = 0;
    std::uint64_t m_nFreeable = 0;
    bool m_bGivenPathFailed = false;
    DWORD m_dwWriteError = 0;
    std::string m_json;  // one group's text, with -j
    std::unordered_set<std::string> m_givenPaths;
    std::unordered_set<std::string> m_reported;
};

// A line of text and a newline.
void WriteLine(std::FILE* pOut, const CString& text);
