// SHFileOperation(FO_DELETE | FOF_ALLOWUNDO): a double-NUL-terminated path list in, each
// path moved into the freedesktop.org trash by GIO, one outcome per path out. Paths GIO
// cannot trash are left alone and reported; nothing is deleted and no other move is tried.
// QFile::moveToTrash is not used: Qt 6.4 reports success after moving into ./files when it
// cannot make the home trash.
#include <gio/gio.h>

#include <QApplication>
#include <QProgressDialog>
#include <QWindow>
#include <cstring>
#include <memory>

#include "platform/window/msgbox.h"
#include "platform/window/qtconv.h"
#include "platform/shell/shellapi.h"

namespace {

// Failures listed by name in the report; the rest are counted.
constexpr std::size_t kReportedFailures = 20;

TrashProgressHook& ProgressHook() {
    static TrashProgressHook hook;
    return hook;
}

std::vector<CString> SplitPathList(LPCSTR pFrom) {
    std::vector<CString> paths;
    for (LPCSTR p = pFrom; *p; p += std::strlen(p) + 1) paths.emplace_back(p);
    return paths;
}

CString BaseName(const CString& path) {
    const char* psz = path.GetString();
    const char* pSlash = std::strrchr(psz, '/');
    return (pSlash && pSlash[1]) ? CString(pSlash + 1) : path;
}

// The one GIO call; the error's message names the path and the cause.
bool TrashOne(const CString& path, CString& reason, LONG& nCode) {
    GFile* pFile = g_file_new_for_path(path.GetString());
    GError* pError = nullptr;
    const bool bOk = g_file_trash(pFile, nullptr, &pError);
    g_object_unref(pFile);
    if (bOk) return true;
    reason = pError ? pError->message : "unknown error";
    nCode = ERROR_NOT_SUPPORTED;
    if (g_error_matches(pError, G_IO_ERROR, G_IO_ERROR_NOT_FOUND)) nCode = ERROR_FILE_NOT_FOUND;
    else if (g_error_matches(pError, G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED)) nCode = ERROR_ACCESS_DENIED;
    if (pError) g_error_free(pError);
    return false;
}

// The progress window: a bar and Cancel, over the active window but not its child, so a
// caller that disabled its own window does not disable this one with it.
class CTrashProgressWindow {
public:
    CTrashProgressWindow(LPCSTR lpszTitle, int nTotal)
        : m_dialog(QString(), QStringLiteral("Cancel"), 0, nTotal) {
        m_dialog.setObjectName(QStringLiteral("TrashProgress"));
        m_dialog.setWindowTitle(lpszTitle && *lpszTitle ? qtconv::toQString(lpszTitle)
                                                        : QStringLiteral("Moving to Trash"));
        m_dialog.setWindowModality(Qt::ApplicationModal);
        m_dialog.setAutoClose(false);
        m_dialog.setAutoReset(false);
        m_dialog.setMinimumDuration(0);
        if (QWidget* pOwner = QApplication::activeWindow()) {
            m_dialog.winId();
            if (m_dialog.windowHandle() && pOwner->windowHandle())
                m_dialog.windowHandle()->setTransientParent(pOwner->windowHandle());
        }
        m_dialog.setValue(0);
        m_dialog.show();
        QCoreApplication::processEvents();
    }

    void Working(const CString& path) { m_dialog.setLabelText(QStringLiteral("Moving \"%1\" to the trash").arg(qtconv::toQString(BaseName(path)))); }
    void Done(int nDone) { m_dialog.setValue(nDone); }
    bool Cancelled() {
        QCoreApplication::processEvents();
        return m_dialog.wasCanceled();
    }

private:
    QProgressDialog m_dialog;
};

CString FailureReport(const std::vector<SHTrashResult>& results) {
    CString text("These files could not be moved to the trash and were left where they are:\n");
    std::size_t nFailed = 0;
    for (const SHTrashResult& r : results) {
        if (r.outcome != TrashOutcome::Failed) continue;
        if (++nFailed > kReportedFailures) continue;
        text += "\n";
        text += r.path;
        text += "\n    ";
        text += r.reason;
    }
    if (nFailed > kReportedFailures) {
        CString more;
        more.Format("\n\n... and %zu more.", nFailed - kReportedFailures);
        text += more;
    }
    return text;
}

bool Confirmed(const std::vector<CString>& paths) {
    CString question;
    if (paths.size() == 1)
        question.Format("Are you sure you want to move \"%s\" to the trash?", BaseName(paths[0]).GetString());
    else
        question.Format("Are you sure you want to move these %zu items to the trash?", paths.size());
    return AfxMessageBox(question, MB_YESNO) == IDYES;
}

}  // namespace

std::vector<CString> SHTrashReport::Left() const {
    std::vector<CString> left;
    for (const SHTrashResult& r : results)
        if (r.outcome != TrashOutcome::Trashed) left.push_back(r.path);
    return left;
}

void SetTrashProgressHook(TrashProgressHook hook) { ProgressHook() = std::move(hook); }

SHTrashReport SHTrashFileList(SHFILEOPSTRUCT* lpFileOp) {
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
    if (!bAborted) {
        std::unique_ptr<CTrashProgressWindow> pProgress;
        if (!(lpFileOp->fFlags & FOF_SILENT) && qobject_cast<QApplication*>(QCoreApplication::instance()))
            pProgress = std::make_unique<CTrashProgressWindow>(lpFileOp->lpszProgressTitle, int(paths.size()));
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (pProgress && pProgress->Cancelled()) {
                bAborted = true;
                break;
            }
            SHTrashResult& r = report.results[i];
            if (pProgress) pProgress->Working(r.path);
            LONG nCode = 0;
            if (TrashOne(r.path, r.reason, nCode)) {
                r.outcome = TrashOutcome::Trashed;
            } else {
                r.outcome = TrashOutcome::Failed;
                if (!nFirstError) nFirstError = nCode;
            }
            if (pProgress) pProgress->Done(int(i + 1));
            if (ProgressHook()) ProgressHook()(UINT(i + 1), UINT(paths.size()));
        }
    }

    if (nFirstError && !(lpFileOp->fFlags & FOF_NOERRORUI)) AfxMessageBox(FailureReport(report.results), MB_OK);
    if (bAborted) {
        lpFileOp->fAnyOperationsAborted = TRUE;
        report.nResult = ERROR_CANCELLED;
    } else {
        report.nResult = nFirstError;
    }
    return report;
}

int SHFileOperation(SHFILEOPSTRUCT* lpFileOp) { return SHTrashFileList(lpFileOp).nResult; }
