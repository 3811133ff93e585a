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
    // the front may run inside it (and may set the abort flag). What the handlers did to
    // files they tell themselves (touchedfiles.h): the update returns nothing.
    virtual void SetStatus1(const CString& text) = 0;
    virtual void SetStatus2(const CString& text) = 0;

    // Pumps pending messages where the engine works long without a status update (pairs
    // passed over, the blocks of one comparison, a long folder listing), so the window
    // still answers and Abort is seen. Called often: a front may pump only now and then.
    // By default nothing is pumped.
    virtual void PumpMessages() {}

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
    // a kernel pseudo file system (ERROR_PSEUDO_FILE_SYSTEM; such folders below a search
    // path are not reported), a trash folder below a search path or a search path in
    // one (ERROR_TRASH_FOLDER), or a file
    // that could not be opened or read, with the system's error code (GetLastError). A
    // file is reported again each time a comparison fails to read it; a search path
    // already entered from an earlier one is reported under its own text too. Runs no
    // handler; by default nothing is shown.
    virtual void ReportUnreadable(const CString& /*path*/, DWORD /*dwError*/) {}

    // The owner's root of the visited-directory list, kept from one run to the next.
    virtual CFileEntry*& VisitedHead() = 0;
};
