// One search run over the front's search paths. OnSearch runs these stages, in order:
//   1. Start: a click during a run only sets the abort flag; otherwise the search state
//      is reset, the previous run's size index and visited-directory list are released,
//      the controls show "Abort" and the result rows are deleted.
//   2. Scan (scanner.h): ScanDirectory on every search path in list order, the count read
//      again after each path; each folder entered goes on the visited-directory list and
//      each file into the size index with InsertBySize (size_index.h).
//   3. Group (groups.h, compare.h): EmitGroups (CGrouper) walks the size index, compares
//      the files of each size with CompareFiles, appends each group's rows and releases
//      the index.
//   4. Report: the final status text, the controls back to idle, Auto Select.
// The state of the run is the process-wide search state and the two roots the front
// owns. What each stage keeps beside them (the visited folders by path and identity, the
// sizes in key order, what was read of each file) only speeds up the work, and is learnt
// anew whenever a root was changed by someone else.
//
// Notifications: ScanDirectory, CompareFiles and EmitGroups call the front's SetStatus1
// and SetStatus2, which pump messages, so any handler of the front may run inside them;
// between status updates they call the front's PumpMessages every so many units of work
// (CPumpPacer), with the same effect. OnSearch runs all four stages, so it raises all of
// these.
#pragma once
#include <cstddef>

#include "engine/compare.h"
#include "engine/file_entry.h"
#include "engine/groups.h"
#include "engine/pump_pacer.h"
#include "engine/scanner.h"
#include "engine/search_front.h"
#include "engine/size_index.h"
#include "platform/core/cstring.h"
#include "platform/core/fileid.h"
#include "platform/core/fileread.h"
#include "platform/core/trashfolders.h"

struct CFileEntry;

class CSearchRun {
public:
    explicit CSearchRun(CSearchFront& front)
        : m_front(front), m_pacer(front), m_comparer(front, m_pacer), m_grouper(front, m_comparer) {}
    CSearchRun(const CSearchRun&) = delete;
    CSearchRun& operator=(const CSearchRun&) = delete;

    // The "Search" command: aborts a run in progress, else runs a whole search.
    void OnSearch();

    // Puts a file entry (sizes set, links empty) into the size index, which owns it.
    void InsertBySize(CFileEntry* pEntry);
    // Scans one folder and its subfolders into the size index, once per run.
    void ScanDirectory(CString path, CString pattern);
    // pA is the reference, pB the candidate; true when the files are identical.
    bool CompareFiles(CFileEntry* pA, CFileEntry* pB);
    // Appends the groups of the subtree at pNode to the result list and releases it.
    void EmitGroups(CFileEntry* pNode) { m_grouper.EmitGroups(pNode); }

    // Units of work between two calls of the front's PumpMessages (CPumpPacer).
    void SetPumpEvery(unsigned nUnits) { m_pacer.SetEvery(nUnits); }
    // Chains with at least this many entries left after the reference are grouped with
    // the chain index; below, pair by pair (for tests: the results must not differ).
    void SetChainIndexFrom(std::size_t nEntries) { m_grouper.SetChainIndexFrom(nEntries); }

private:
    CSearchFront& m_front;
    CSizeIndex m_sizeIndex;
    CPumpPacer m_pacer;
    CScanner m_scanner{m_front, m_pacer, m_sizeIndex};
    CComparer m_comparer;
    CGrouper m_grouper;
};
