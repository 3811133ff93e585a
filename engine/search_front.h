// The operations the engine needs of whoever shows a search: the main window in the
// program, a headless recorder in tests and the CLI. The engine calls nothing else.
#pragma once
#include "platform/core/cstring.h"
#include "platform/core/fileread.h"
#include "platform/core/wintypes.h"

struct CFileEntry;

class CSearchFront {
public:
    virtual ~CSearchFront() = default;

    // Status lines 1 and 2; each call then pumps pending messages, so any handler of
    // the front may run inside it (and may set the abort flag). TRUE when such code may
    // have run inside this update; a front that pumps only now and then answers FALSE
    // for the updates that did not pump.
    virtual BOOL SetStatus1(const CString& text) = 0;
    virtual BOOL SetStatus2(const CString& text) = 0;

    // Pumps pending messages where the engine works long without a status update (pairs
    // passed over, the blocks of one comparison, a long folder listing), so the window
    // still answers and Abort is seen. Called often: a front may pump only now and then.
    // Returns as the status updates do; by default nothing is pumped.
    virtual BOOL PumpMessages() { return FALSE; }

    // bIdle FALSE: "Search" reads "Abort" and "Clear" is disabled; TRUE: back again.
    virtual void SetSearchControls(BOOL bIdle) = 0;

    // The search-paths list: its row count (read again after every path) and row i.
    virtual int GetSearchPathCount() = 0;
    virtual CString GetSearchPath(int nIndex) = 0;

    // The result list. Rows are only ever appended at the current end.
    virtual void DeleteAllResultRows() = 0;
    virtual void AutoSelectResults() = 0;
    virtual void AppendHeaderRow() = 0;  // "", image 0, tag 0
    // path, image 1, tag 1. seen: the file as the comparison that listed it saw it, at
    // the same version of its group's first file as every other row of the group was
    // seen at; unknown when that cannot be said. A Delete needs not read again two files
    // of one group that are both still as seen.
    virtual void AppendFileRow(const CString& path, const CFileSeen& seen) = 0;

    // A folder that could not be listed or searched (a search path that does not exist
    // or is no folder included), a search path that is not searched because it lies on
    // a kernel pseudo file system or in a trash folder (ERROR_PSEUDO_FILE_SYSTEM,
    // ERROR_TRASH_FOLDER; such folders below a search path are not reported), or a file
    // that could not be opened or read, with the system's error code (GetLastError). A
    // file is reported again each time a comparison fails to read it; a search path
    // already entered from an earlier one is reported under its own text too. Runs no
    // handler; by default nothing is shown.
    virtual void ReportUnreadable(const CString& /*path*/, DWORD /*dwError*/) {}

    // Whether a status update can run code that may change files (a window's handlers,
    // a test's hook). When it cannot, what a run has read of a file stays known for the
    // rest of the run. When it can, a file's stamp (size and times) is taken as it is
    // read, and after an update that ran such code it is checked again before what was
    // read is used.
    virtual BOOL StatusUpdatesRunHandlers() { return TRUE; }

    // The owner's two roots: the size index and the visited-directory list.
    virtual CFileEntry*& SizeRoot() = 0;
    virtual CFileEntry*& VisitedHead() = 0;
};
