// Selected files handed to the shell's trash. In: the selected file rows of the result
// list. Out: a delete into the trash that proves, file by file, a kept copy on disk before
// and after each move (selectedfiles.h), then reports what did not simply go and removes
// the rows of the files that left their place. Dropped: header rows and rows whose tag is
// not exactly 1.
#include "lists/transfer.h"

#include <cstdint>
#include <functional>
#include <vector>

#include "lists/selectedfiles.h"
#include "platform/window/msgbox.h"
#include "platform/window/visibletext.h"
#include "platform/shell/shellapi.h"

namespace {

// Up to this many files, and this much to read to prove their kept copies, a delete
// shows no progress window: it ends before anyone would wait for it.
constexpr int kQuietUpTo = 10;
constexpr std::uint64_t kQuietReadUpTo = std::uint64_t{64} << 20;
// Files named in each section of the report; the rest are counted.
constexpr std::size_t kReportedPerSection = 20;

// One section of the report: its heading, then each path of that outcome, with its reason.
void AppendSection(CString& text, const SHTrashReport& report, const CSelectedFiles& selected, TrashOutcome outcome,
                   const char* pszHeading) {
    std::size_t nListed = 0;
    for (const SHTrashResult& r : report.results) {
        if (r.outcome != outcome) continue;
        if (nListed == 0) {
            if (!text.IsEmpty()) text += "\n\n";
            text += pszHeading;
            text += "\n";
        }
        if (++nListed > kReportedPerSection) continue;
        // The report's own line breaks stay; a name's (and a reason naming it) show as symbols.
        text += "\n";
        text += VisibleUtf8(r.path);
        const CProvedResult* pResult = selected.ResultOf(r.path);
        const CString reason = pResult ? ProvedTrashReason(*pResult) : CString();
        if (outcome != TrashOutcome::Gone && !reason.IsEmpty()) {
            text += "\n    ";
            text += VisibleUtf8(reason);
        }
    }
    if (nListed > kReportedPerSection) {
        CString more;
        more.Format("\n... and %zu more.", nListed - kReportedPerSection);
        text += more;
    }
}

// Every file that did not simply go, by what became of it; empty when all went.
CString DeleteReport(const SHTrashReport& report, const CSelectedFiles& selected) {
    CString text;
    AppendSection(text, report, selected, TrashOutcome::Kept,
                  "These files were kept where they are, so that their content is not lost:");
    AppendSection(text, report, selected, TrashOutcome::PutBack,
                  "These files were put back where they were, because their kept copy did not hold after the move:");
    AppendSection(text, report, selected, TrashOutcome::Stranded,
                  "These files went to the trash, but their kept copy did not hold after the move and they could "
                  "not be put back:");
    AppendSection(text, report, selected, TrashOutcome::Failed,
                  "These files could not be moved to the trash and were left where they are:");
    AppendSection(text, report, selected, TrashOutcome::Gone, "These files were no longer there:");
    return text;
}

}  // namespace

void DeleteSelectedFiles(CWnd* pMainWnd, CResultListCtrl& list) {
    // Files, not rows: a selected header row names no file.
    CSelectedFiles selected(list);
    const int nSelected = selected.GetCount();
    if (nSelected == 0) {
        AfxMessageBox("There are NO files selected!", MB_OK);
        return;
    }
    CString question = "Are you SURE you want to delete the selected file";
    if (nSelected != 1)
        question.Format("There are %i files selected\n\nAre you SURE you want to delete them all?", nSelected);
    if (AfxMessageBox(question, MB_YESNO) != IDYES) return;

    const CWndDisabled disabled(pMainWnd);
    // The progress window and its Cancel for many files, and for a few whose proof reads
    // long: the window must answer.
    const bool bQuiet = nSelected <= kQuietUpTo && selected.BytesToRead() <= kQuietReadUpTo;

    SHFILEOPSTRUCT op{};
    op.hwnd = pMainWnd->GetSafeHwnd();
    op.wFunc = FO_DELETE;
    op.pFrom = selected.GetPathList().data();
    op.pTo = nullptr;
    // The report below is this command's own.
    op.fFlags = WORD(FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_NOERRORUI | (bQuiet ? FOF_SILENT : 0));
    op.fAnyOperationsAborted = FALSE;
    op.hNameMappings = nullptr;
    op.lpszProgressTitle = nullptr;
    const SHTrashReport report =
        SHTrashFileList(&op, [&selected](const CString& path, const std::function<bool()>& cancelled) {
            return selected.Move(path, cancelled);
        });

    const CString text = DeleteReport(report, selected);
    if (!text.IsEmpty()) AfxMessageBox(text, MB_OK);

    // Rows of files that left their place go; a file still where it was keeps its row,
    // selected.
    std::vector<CString> takenPaths;
    for (const SHTrashResult& result : report.results) {
        if (result.outcome == TrashOutcome::Trashed || result.outcome == TrashOutcome::Gone ||
            result.outcome == TrashOutcome::Stranded) {
            takenPaths.push_back(result.path);
        }
    }
    list.RemoveSelectedTaken(takenPaths);
}
