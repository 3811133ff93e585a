// SHFileOperation(FO_DELETE | FOF_ALLOWUNDO): a double-NUL-terminated path list in, each
// path moved into the freedesktop.org trash by GIO, one outcome per path out. Paths GIO
// cannot trash are left alone and reported; nothing is deleted and no other move is tried.
// QFile::moveToTrash is not used: Qt 6.4 reports success after moving into ./files when it
// cannot make the home trash.
#include <errno.h>
#include <gio/gio.h>
#include <sys/stat.h>

#include <cstring>
#include <string_view>

#include "platform/core/touchedfiles.h"
#include "platform/window/msgbox.h"
#include "platform/window/progresswnd.h"
#include "platform/window/visibletext.h"
#include "platform/shell/shellapi.h"

namespace {

// Failures listed by name in the report; the rest are counted.
constexpr std::size_t kReportedFailures = 20;

TrashProgressHook& ProgressHook() {
    static TrashProgressHook hook;
    return hook;
}

CString BaseName(const CString& path) {
    const char* psz = path.GetString();
    const char* pSlash = std::strrchr(psz, '/');
    return (pSlash && pSlash[1]) ? CString(pSlash + 1) : path;
}

// The one GIO call; the error's message names the path and the cause. A path that is
// not there at all is gone, not refused: nothing of it is left in place.
TrashOutcome TrashOne(const CString& path, CString& reason, LONG& nCode) {
    GFile* pFile = g_file_new_for_path(path.GetString());
    GError* pError = nullptr;
    const bool bOk = g_file_trash(pFile, nullptr, &pError);
    g_object_unref(pFile);
    // A search running below this handler forgets what it read of this path.
    NoteFileTouched(std::string_view(path.GetString(), static_cast<std::size_t>(path.GetLength())));
    if (bOk) return TrashOutcome::Trashed;
    reason = pError ? pError->message : "unknown error";
    nCode = ERROR_NOT_SUPPORTED;
    if (g_error_matches(pError, G_IO_ERROR, G_IO_ERROR_NOT_FOUND))
        nCode = ERROR_FILE_NOT_FOUND;
    else if (g_error_matches(pError, G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED))
        nCode = ERROR_ACCESS_DENIED;
    if (pError) g_error_free(pError);
    // GIO also says "not found" when the trash folder is missing; only the path's own
    // absence makes the file gone.
    struct stat st;
    if (nCode == ERROR_FILE_NOT_FOUND && lstat(path.GetString(), &st) != 0 && errno == ENOENT) {
        reason = "no longer there";
        return TrashOutcome::Gone;
    }
    return TrashOutcome::Failed;
}

// The progress window's line for the path being moved.
CString WorkingLabel(const CString& path) { return "Moving \"" + VisibleUtf8(BaseName(path)) + "\" to the trash"; }

// One section of the report: its heading, then each path of that outcome with its reason.
void AppendSection(CString& text, const std::vector<SHTrashResult>& results, TrashOutcome outcome,
                   const char* pszHeading, bool bReasons) {
    std::size_t nListed = 0;
    for (const SHTrashResult& r : results) {
        if (r.outcome != outcome) continue;
        if (nListed == 0) {
            if (!text.IsEmpty()) text += "\n\n";
            text += pszHeading;
            text += "\n";
        }
        if (++nListed > kReportedFailures) continue;
        // The report's own line breaks stay; a name's (and a reason naming it) show as symbols.
        text += "\n";
        text += VisibleUtf8(r.path);
        if (bReasons) {
            text += "\n    ";
            text += VisibleUtf8(r.reason);
        }
    }
    if (nListed > kReportedFailures) {
        CString more;
        more.Format("\n... and %zu more.", nListed - kReportedFailures);
        text += more;
    }
}

CString FailureReport(const std::vector<SHTrashResult>& results) {
    CString text;
    AppendSection(text, results, TrashOutcome::Kept,
                  "These files were kept where they are, so that their content is not lost:", true);
    AppendSection(text, results, TrashOutcome::Failed,
                  "These files could not be moved to the trash and were left where they are:", true);
    AppendSection(text, results, TrashOutcome::Gone, "These files were no longer there:", false);
    return text;
}

bool Confirmed(const std::vector<CString>& paths) {
    CString question;
    if (paths.size() == 1)
        question.Format("Are you sure you want to move \"%s\" to the trash?",
                        VisibleUtf8(BaseName(paths[0])).GetString());
    else
        question.Format("Are you sure you want to move these %zu items to the trash?", paths.size());
    return AfxMessageBox(question, MB_YESNO) == IDYES;
}

}  // namespace

std::vector<CString> SHTrashReport::Left() const {
    std::vector<CString> left;
    for (const SHTrashResult& r : results)
        if (r.outcome != TrashOutcome::Trashed && r.outcome != TrashOutcome::Gone) left.push_back(r.path);
    return left;
}

std::vector<CString> SplitPathList(LPCSTR pList) {
    std::vector<CString> paths;
    for (LPCSTR p = pList; *p; p += std::strlen(p) + 1) paths.emplace_back(p);
    return paths;
}

void SetTrashProgressHook(TrashProgressHook hook) { ProgressHook() = std::move(hook); }

SHTrashReport SHTrashFileList(SHFILEOPSTRUCT* lpFileOp, const TrashCheck& check) {
    SHTrashReport report;
    report.nResult = ERROR_INVALID_PARAMETER;
    if (!lpFileOp) return report;
    lpFileOp->fAnyOperationsAborted = FALSE;
    // Only a delete into the trash: a delete for good is never done here.
    if (lpFileOp->wFunc != FO_DELETE || !(lpFileOp->fFlags & FOF_ALLOWUNDO) || !lpFileOp->pFrom) return report;

    const std::vector<CString> paths = SplitPathList(lpFileOp->pFrom);
    for (const CString& p : paths) report.results.push_back({p, TrashOutcome::NotTried, CString()});
    report.nResult = 0;
    if (paths.empty()) return report;

    bool bAborted = false;
    if (!(lpFileOp->fFlags & FOF_NOCONFIRMATION) && !Confirmed(paths)) bAborted = true;

    LONG nFirstError = 0;
    bool bReport = false;
    if (!bAborted) {
        // Gone before the report: the box never shows behind it.
        CProgressWindow progress;
        const bool bShown =
            !(lpFileOp->fFlags & FOF_SILENT) &&
            progress.Begin("TrashProgress", lpFileOp->lpszProgressTitle, "Moving to Trash", int(paths.size()));
        const std::function<bool()> cancelled = [&] { return bShown && progress.Cancelled(); };
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (cancelled()) {
                bAborted = true;
                break;
            }
            SHTrashResult& r = report.results[i];
            if (bShown) progress.Label(WorkingLabel(r.path));
            LONG nCode = 0;
            const BOOL bMayGo = check ? check(i, r.reason, cancelled) : TRUE;
            // Cancel pressed while the check worked: this path is not tried.
            if (check && cancelled()) {
                r.reason.Empty();
                bAborted = true;
                break;
            }
            if (!bMayGo) {
                r.outcome = TrashOutcome::Kept;
                nCode = ERROR_REQUEST_REFUSED;
            } else {
                r.outcome = TrashOne(r.path, r.reason, nCode);
            }
            if (r.outcome != TrashOutcome::Trashed) {
                bReport = true;
                if (!nFirstError) nFirstError = nCode;
            }
            if (bShown) progress.Done(int(i + 1));
            if (ProgressHook()) ProgressHook()(UINT(i + 1), UINT(paths.size()));
        }
    }

    if (bReport && !(lpFileOp->fFlags & FOF_NOERRORUI)) AfxMessageBox(FailureReport(report.results), MB_OK);
    if (bAborted) {
        lpFileOp->fAnyOperationsAborted = TRUE;
        report.nResult = ERROR_CANCELLED;
    } else {
        report.nResult = nFirstError;
    }
    return report;
}

int SHFileOperation(SHFILEOPSTRUCT* lpFileOp) { return SHTrashFileList(lpFileOp).nResult; }
