/*
 * Writes duplicate groups to stdout while the search is still delivering them. AppendHeaderRow
 * closes the previous group and opens the next, the first AppendFileRow after it settles the
 * group's size through BeginGroup, and PutPath writes or collects the paths. A group's end is seen
 * only at the next header, so EndOutput must be called after the run to close the last one. The
 * first failed write silences Put and sets g_search.bAbort, the flag a caught stop signal also
 * sets.
 */
#include "cli/console_front.h"

#include <cerrno>
#include <cstdio>

#include "cli/json.h"
#include "engine/search_state.h"
#include "platform/core/findfile.h"
#include "platform/core/stopsignals.h"

void WriteLine(std::FILE* pOut, const CString& text) {
    std::fwrite(text.GetString(), 1, static_cast<std::size_t>(text.GetLength()), pOut);
    std::fputc('\n', pOut);
}

void CGroupFiles::Add(const CString& path, const CFileSeen& seen) {
    // The offset is taken before the append, so it marks where this path begins. An offset stays
    // valid when m_paths moves as it grows; a pointer would not.
    m_files.push_back({m_paths.size(), seen});
    m_paths.append(path.GetString(), static_cast<std::size_t>(path.GetLength()));
    m_paths += '\0';  // a name holds no NUL byte
}

CConsoleFront::CConsoleFront(bool bProgress, const COutputStyle& style, CGroupFiles* pGroups)
    : m_bProgress(bProgress), m_style(style), m_pGroups(pGroups), m_cEnd(style.bNull ? '\0' : '\n') {
    SetKeepStatusHistory(false);
    // Written before any group, so a run that finds none still yields a whole document once
    // EndOutput adds the "]".
    if (m_style.bJson) Put("{\"groups\": [");
}

// The path is remembered byte for byte, and ReportUnreadable recognises it only in this spelling.
void CConsoleFront::AddGivenPath(const char* path) {
    AddSearchPath(path);
    m_givenPaths.insert(path);
}

void CConsoleFront::SetStatus1(const CString& text) {
    if (m_bProgress) WriteLine(stderr, text);
    CHeadlessFront::SetStatus1(text);
}

void CConsoleFront::SetStatus2(const CString& text) {
    if (m_bProgress) WriteLine(stderr, text);
    CHeadlessFront::SetStatus2(text);
}

void CConsoleFront::PumpMessages() {
    // As the window's Abort does: the run stops at its next test of the flag.
    if (CaughtStopSignal()) g_search.bAbort = 1;
    CHeadlessFront::PumpMessages();
}

void CConsoleFront::AppendHeaderRow() {
    EndGroup();
    m_bGroupOpen = true;
    m_bFirstOfGroup = true;
    if (m_pGroups) m_pGroups->BeginGroup();
}

void CConsoleFront::AppendFileRow(const CString& path, const CFileSeen& seen) {
    // Comes before the -f tests, so the kept groups also hold the files that the output leaves
    // out.
    if (m_pGroups) m_pGroups->Add(path, seen);
    if (m_bFirstOfGroup) {
        m_bFirstOfGroup = false;
        BeginGroup(path, seen);
        if (m_style.bOmitFirst) return;
    } else {
        // Every file after the first counts, even one -f then withholds: three files of 100 bytes
        // add 200.
        m_nFreeable += m_nGroupSize;
        if (m_style.bOmitFirst && MayBeTheFirst(path, seen)) return;
    }
    PutPath(path);
}

void CConsoleFront::ReportUnreadable(const CString& path, DWORD dwError) {
    std::string key(path.GetString(), static_cast<std::size_t>(path.GetLength()));
    // The set's insert both tests and records the path, so a repeated report ends here.
    if (!m_reported.insert(key).second) return;
    if (m_givenPaths.count(key)) m_bGivenPathFailed = true;
    std::fputs("twinfind-cli: ", stderr);
    std::fwrite(key.data(), 1, key.size(), stderr);
    std::fprintf(stderr, ": %s\n", GetSystemErrorText(dwError));
}

bool CConsoleFront::EndOutput() {
    EndGroup();
    if (m_style.bJson) {
        char sz[256];
        std::snprintf(sz, sizeof sz,
                      "%s],\n \"files_found\": %i, \"same_size_sets\": %i, \"duplicate_sets\": %i,"
                      " \"duplicate_files\": %i, \"bytes_freed\": %llu}\n",
                      m_nGroupsWritten ? "\n" : "", g_search.nFilesFound, g_search.nSameSizeSets,
                      g_search.nDuplicateSets, g_search.nDuplicateFiles, static_cast<unsigned long long>(m_nFreeable));
        Put(sz);
    }
    // Buffered output may meet a full disk only at this flush, so the result is not known before
    // it.
    if (std::fflush(stdout) != 0) NoteWriteError();
    if (std::ferror(stdout) && !m_dwWriteError) NoteWriteError();
    if (m_dwWriteError) std::fprintf(stderr, "twinfind-cli: write error: %s\n", GetSystemErrorText(m_dwWriteError));
    return m_dwWriteError == 0;
}

// The files of a group are of one size, compared just now: the first one's size as the
// comparison saw it is the group's.
void CConsoleFront::BeginGroup(const CString& firstPath, const CFileSeen& seen) {
    m_bFirstPathWritten = false;
    m_groupHead.clear();
    if (m_style.bOmitFirst) {
        m_firstPath = firstPath;
        m_firstId = seen.id;
        // Asks the file system only when the comparison did not record an identity.
        if (!m_firstId.bKnown) GetFileIdentity(firstPath, &m_firstId);
    }
    m_nGroupSize = seen.stamp.nSize;
    CFileStamp stamp;
    // The size is looked up only if it is unknown and will be shown; if that fails, the recorded
    // value stays.
    if (!seen.stamp.bKnown && (m_style.bSize || m_style.bSummary || m_style.bJson) && GetFileStamp(firstPath, &stamp))
        m_nGroupSize = stamp.nSize;
    char sz[64];
    if (m_style.bJson) {
        // The comma goes before each group but the first written one. Counting written groups
        // keeps a group left out by -f from leaving a stray comma.
        std::snprintf(sz, sizeof sz, "%s\n  {\"size\": %llu, \"paths\": [", m_nGroupsWritten ? "," : "",
                      static_cast<unsigned long long>(m_nGroupSize));
        m_json = sz;
        return;
    }
    if (!m_style.bSize) return;
    const int n = std::snprintf(sz, sizeof sz, "%llu bytes each:", static_cast<unsigned long long>(m_nGroupSize));
    m_groupHead.assign(sz, static_cast<std::size_t>(n));
    m_groupHead += m_cEnd;
}

// Deleting a view of the kept file would delete that file: such a file is never marked.
// An identity that cannot be learnt may be anything, and keeps the file unmarked too.
bool CConsoleFront::MayBeTheFirst(const CString& path, const CFileSeen& seen) {
    CFileId id = seen.id;
    if (!id.bKnown) GetFileIdentity(path, &id);
    return m_storage.CouldBeOneFile(m_firstPath, m_firstId, path, id);
}

void CConsoleFront::EndGroup() {
    // Makes the call harmless before the first header and after a group is already closed.
    if (!m_bGroupOpen) return;
    m_bGroupOpen = false;
    // Only -f leaves a group without a path: then nothing of it is written.
    if (!m_bFirstPathWritten) return;
    ++m_nGroupsWritten;
    if (m_style.bJson) {
        m_json += "]}";
        Put(m_json);
        return;
    }
    // One more end mark after the last path's own: an empty line, or a second NUL with -0.
    Put(&m_cEnd, 1);
}

void CConsoleFront::PutPath(const CString& path) {
    const bool bFirstPath = !m_bFirstPathWritten;
    m_bFirstPathWritten = true;
    if (m_style.bJson) {
        if (!bFirstPath) m_json += ", ";
        AppendJsonString(m_json, path.GetString(), static_cast<std::size_t>(path.GetLength()));
        return;
    }
    // The size line waits for the first path, so a group with nothing to write leaves no lone
    // heading.
    if (bFirstPath) Put(m_groupHead);
    Put(path.GetString(), static_cast<std::size_t>(path.GetLength()));
    Put(&m_cEnd, 1);
}

void CConsoleFront::Put(const char* p, std::size_t n) {
    if (m_dwWriteError) return;
    if (std::fwrite(p, 1, n, stdout) != n) NoteWriteError();
}

void CConsoleFront::NoteWriteError() {
    if (m_dwWriteError) return;
    // Zero would read as "no error" in m_dwWriteError, so EIO stands in when no code is set.
    const DWORD dwError = GetLastError();
    m_dwWriteError = dwError ? dwError : DWORD(EIO);
    // What is left could not be written either.
    g_search.bAbort = 1;
}
