// Shell calls: the trash (SHFileOperation), opening a file or a
// web address (ShellExecute) and help (WinHelp).
//
// Notifications: SHFileOperation without FOF_SILENT dispatches pending messages between
// files while its progress window shows; its failure report and its question (without
// FOF_NOCONFIRMATION) are modal message boxes. The other calls raise none.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/cstring.h"
#include "platform/window/dropfiles.h"  // DragQueryFile and DragFinish belong with the shell calls
#include "platform/window/showcmd.h"
#include "platform/core/winerror.h"
#include "platform/core/wintypes.h"

using HINSTANCE = HANDLE;
using ULONG_PTR = std::uintptr_t;

// ---- The trash -------------------------------------------------------------------------

constexpr UINT FO_MOVE = 0x0001;
constexpr UINT FO_COPY = 0x0002;
constexpr UINT FO_DELETE = 0x0003;
constexpr UINT FO_RENAME = 0x0004;

constexpr WORD FOF_SILENT = 0x0004;
constexpr WORD FOF_NOCONFIRMATION = 0x0010;
constexpr WORD FOF_ALLOWUNDO = 0x0040;
constexpr WORD FOF_NOERRORUI = 0x0400;

struct SHFILEOPSTRUCT {
    HWND hwnd;
    UINT wFunc;
    LPCSTR pFrom;  // paths, each NUL-terminated, one more NUL after the last
    LPCSTR pTo;
    WORD fFlags;
    BOOL fAnyOperationsAborted;
    void* hNameMappings;
    LPCSTR lpszProgressTitle;
};

// The paths of a list as pFrom holds them, in order (none for an empty list).
std::vector<CString> SplitPathList(LPCSTR pList);

// Only FO_DELETE with FOF_ALLOWUNDO is done: every path goes to the freedesktop.org trash
// (platform/core/trash.h: the home trash, or the top-directory trash of the file's own
// file system). Nothing is ever deleted for good or moved anywhere but into a trash.
//   - Without FOF_NOCONFIRMATION a Yes/No box asks first; "No" aborts.
//   - Without FOF_SILENT a progress window (bar, Cancel) shows while it works; Cancel
//     stops before the next path and sets fAnyOperationsAborted.
//   - A path that cannot be trashed stays where it is; at the end one box lists every such
//     path with its reason, unless FOF_NOERRORUI is set.
// Returns 0 only when every path went to the trash (an empty list included);
// ERROR_CANCELLED when aborted; ERROR_INVALID_PARAMETER for a null list, another
// operation or a delete without FOF_ALLOWUNDO (nothing is touched then); otherwise the
// code of the first failure: ERROR_FILE_NOT_FOUND (gone), ERROR_ACCESS_DENIED,
// ERROR_NOT_SUPPORTED, or ERROR_REQUEST_REFUSED (what a caller's mover did not trash).
int SHFileOperation(SHFILEOPSTRUCT* lpFileOp);

// What a trash operation did with each path of its list, in list order: moved into the
// trash; left where it is after the trash refused it; not tried (Cancel, or the question
// answered "No"); kept back by the caller's mover before it was tried; already gone from
// its place when its turn came; moved and then put back by the mover; moved, and the
// mover could not put it back as it meant to (it is in the trash).
enum class TrashOutcome { Trashed, Failed, NotTried, Kept, Gone, PutBack, Stranded };
struct SHTrashResult {
    CString path;
    TrashOutcome outcome;
    CString reason;  // why the plain move failed; a mover keeps its own reasons
};
struct SHTrashReport {
    int nResult = 0;  // what SHFileOperation returns for the same operation
    std::vector<SHTrashResult> results;
    // The paths still where they were (failed, kept, put back or not tried), in list order.
    std::vector<CString> Left() const;
};

// Takes the place of the plain move for one path of the list, inside the progress window
// when there is one: moves the file (or keeps it) itself and returns what became of it.
// One that works long calls cancelled() now and then: it answers whether Cancel was
// pressed and keeps the progress window answering (it pumps every 15 ms or so). After
// Cancel it returns NotTried, having changed nothing; the operation stops there.
using TrashMover = std::function<TrashOutcome(const CString& path, const std::function<bool()>& cancelled)>;

// SHFileOperation with each path's outcome: the same checks, questions, progress window
// and notifications. With a mover, each path is handed to it instead of the plain move,
// and no report box shows: the caller tells the mover's reasons. Without one, the report
// box, unless FOF_NOERRORUI, names each path that could not be trashed, with the
// system's reason, and each found gone.
SHTrashReport SHTrashFileList(SHFILEOPSTRUCT* lpFileOp, const TrashMover& mover = {});

// Test seam: called after each path while the operation runs, with the progress window
// (object name "TrashProgress") showing unless FOF_SILENT; pressing its Cancel button from
// here stops the operation before the next path.
using TrashProgressHook = std::function<void(UINT nDone, UINT nTotal)>;
void SetTrashProgressHook(TrashProgressHook hook);

// ---- Opening files and web addresses ---------------------------------------------------

constexpr INT_PTR SE_ERR_FNF = 2;
constexpr INT_PTR SE_ERR_PNF = 3;
constexpr INT_PTR SE_ERR_ACCESSDENIED = 5;
constexpr INT_PTR SE_ERR_NOASSOC = 31;

// Verb "open" (or none): a file path is opened with the desktop's default application for
// it; an http or https address with the default browser. Any other scheme and any other
// verb are refused, so no input becomes a command; params are not passed on. lpDirectory
// resolves a relative path. The result is above 32 on success, 32 or less on failure
// (SE_ERR_...); test it with ShellExecuteSucceeded.
HINSTANCE ShellExecute(HWND hwnd, LPCSTR lpVerb, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory, int nShowCmd);
inline bool ShellExecuteSucceeded(HINSTANCE h) { return reinterpret_cast<INT_PTR>(h) > 32; }

// Test seam: while set, a request that would be launched goes to the hook instead (with
// the verb as given, the full path or the address, and nShowCmd); its answer is the result.
// Refused requests never reach it.
using ShellExecuteHook = std::function<INT_PTR(const CString& verb, const CString& file, int nShow)>;
void SetShellExecuteHook(ShellExecuteHook hook);

// ---- Help ------------------------------------------------------------------------------

constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;
constexpr UINT HELP_CONTENTS = 0x0003;

// There is no help engine: does nothing and succeeds.
BOOL WinHelp(HWND hWndMain, LPCSTR lpszHelp, UINT uCommand, ULONG_PTR dwData);
