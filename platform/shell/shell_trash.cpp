// SHFileOperation(FO_DELETE | FOF_ALLOWUNDO): a double-NUL-terminated path list in, each
// path moved into the freedesktop.org trash (platform/core/trash.h) or handed to the
// caller's mover, one outcome per path out. Paths that cannot be trashed are left alone
// and reported; nothing is deleted and no other move is tried.
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/core/findfile.h"
#include "platform/core/trash.h"
#include "platform/window/msgbox.h"
#include "platform/window/progresswnd.h"
#include "platform/window/visibletext.h"
#include "platform/shell/shellapi.h"

namespace {

// Failures listed by name in the report; the rest are counted.
constexpr std::size_t kReportedFailures = 20;
// The progress window answers at least this often while a mover works on one file.
constexpr auto kPumpInterval = std::chrono::milliseconds(15);

TrashProgressHook& ProgressHook() {
    static TrashProgressHook hook;
    return hook;
}

CString BaseName(const CString& path) {
    const char* psz = path.GetString();
    const char* pSlash = std::strrchr(psz, '/');
    return (pSlash && pSlash[1]) ? CString(pSlash + 1) : path;
}

// The plain move: into the trash, or why not. A path that is not there at all is gone,
// not refused: nothing of it is left in place.
TrashOutcome TrashOne(const CString& path, CString& reason, LONG& nCode) {
    CTrashedFile trashed;
    DWORD dwError = 0;
    switch (MoveToTrash(path, &trashed, &dwError)) {
    case TrashMove::Moved: return TrashOutcome::Trashed;
    case TrashMove::Gone:
        reason = "no longer there";
        nCode = ERROR_FILE_NOT_FOUND;
        return TrashOutcome::Gone;
    case TrashMove::Failed: break;
    }
    reason = GetSystemErrorText(dwError);
    nCode = dwError == EACCES || dwError == EPERM ? ERROR_ACCESS_DENIED : ERROR_NOT_SUPPORTED;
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

// How a run through the list ended.
struct CTrashRun {
    bool bAborted;     // Cancel, or the question answered "No"
    LONG nFirstError;  // the code of the first path that did not go
    bool bReport;      // some path did not simply go
};

// Each path of the report in turn, to the plain move or the mover, inside the progress
// window unless FOF_SILENT; Cancel stops before the next path.
CTrashRun TrashEach(const SHFILEOPSTRUCT& op, const TrashMover& mover, SHTrashReport& report) {
    CTrashRun run{false, 0, false};
    const std::size_t nPaths = report.results.size();
    // Gone before the caller's report: no box shows behind it.
    CProgressWindow progress;
    const bool bShown = !(op.fFlags & FOF_SILENT) &&
                        progress.Begin("TrashProgress", op.lpszProgressTitle, "Moving to Trash", int(nPaths));
    // Asked between files and, by a mover, between blocks it reads: the window answers
    // by time, however many blocks a file takes.
    auto lastPump = std::chrono::steady_clock::now();
    bool bCancelled = false;
    const std::function<bool()> cancelled = [&] {
        if (!bShown || bCancelled) return bCancelled;
        const auto now = std::chrono::steady_clock::now();
        if (now - lastPump < kPumpInterval) return false;
        lastPump = now;
        bCancelled = progress.Cancelled() != FALSE;
        return bCancelled;
    };
    for (std::size_t i = 0; i < nPaths; ++i) {
        if (bShown) bCancelled = bCancelled || progress.Cancelled();
        SHTrashResult& r = report.results[i];
        if (bShown && !bCancelled) progress.Label(WorkingLabel(r.path));
        LONG nCode = 0;
        if (!bCancelled) r.outcome = mover ? mover(r.path, cancelled) : TrashOne(r.path, r.reason, nCode);
        // Cancel pressed before this path, or while the mover worked on it: not tried.
        if (bCancelled || r.outcome == TrashOutcome::NotTried) {
            r.outcome = TrashOutcome::NotTried;
            run.bAborted = true;
            break;
        }
        if (r.outcome != TrashOutcome::Trashed) {
            run.bReport = true;
            if (!run.nFirstError) run.nFirstError = mover ? ERROR_REQUEST_REFUSED : nCode;
        }
        if (bShown) progress.Done(int(i + 1));
        if (ProgressHook()) ProgressHook()(UINT(i + 1), UINT(nPaths));
    }
    return run;
}

}  // namespace

std::vector<CString> SHTrashReport::Left() const {
    std::vector<CString> left;
    for (const SHTrashResult& r : results)
        if (r.outcome != TrashOutcome::Trashed && r.outcome != TrashOutcome::Gone &&
            r.outcome != TrashOutcome::Stranded)
            left.push_back(r.path);
    return left;
}

std::vector<CString> SplitPathList(LPCSTR pList) {
    std::vector<CString> paths;
    for (LPCSTR p = pList; *p; p += std::strlen(p) + 1) paths.emplace_back(p);
    return paths;
}

void SetTrashProgressHook(TrashProgressHook hook) { ProgressHook() = std::move(hook); }

SHTrashReport SHTrashFileList(SHFILEOPSTRUCT* lpFileOp, const TrashMover& mover) {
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

    const bool bAsked = !(lpFileOp->fFlags & FOF_NOCONFIRMATION);
    const CTrashRun run = bAsked && !Confirmed(paths) ? CTrashRun{true, 0, false} : TrashEach(*lpFileOp, mover, report);
    // A mover's outcomes have its own reasons, which its caller tells.
    if (run.bReport && !mover && !(lpFileOp->fFlags & FOF_NOERRORUI)) {
        AfxMessageBox(FailureReport(report.results), MB_OK);
    }
    if (run.bAborted) {
        lpFileOp->fAnyOperationsAborted = TRUE;
        report.nResult = ERROR_CANCELLED;
    } else {
        report.nResult = run.nFirstError;
    }
    return report;
}

int SHFileOperation(SHFILEOPSTRUCT* lpFileOp) { return SHTrashFileList(lpFileOp).nResult; }
