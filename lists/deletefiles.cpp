// Delete Files. In: the selected file rows of the result list. Out: each selected file,
// in row order, moved into the trash by the one delete path (provedtrash.h), which proves
// a kept copy on disk before and after each move; a report of what did not simply go; the
// rows of the files that left their place removed, by index. Dropped: header rows, rows
// whose tag is not exactly 1, and the files after a Cancel (their rows stay, selected).
#include "lists/deletefiles.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "lists/selectedfiles.h"
#include "platform/window/msgbox.h"
#include "platform/window/progresswnd.h"
#include "platform/window/visibletext.h"

namespace {

// Up to this many files, and this much to read to prove their kept copies, a delete
// shows no progress window: it ends before anyone would wait for it.
constexpr int kQuietUpTo = 10;
constexpr std::uint64_t kQuietReadUpTo = std::uint64_t{64} << 20;
// Files named in each section of the report; the rest are counted.
constexpr std::size_t kReportedPerSection = 20;
// The progress window answers at least this often while a proof reads.
constexpr auto kPumpInterval = std::chrono::milliseconds(15);

DeleteProgressHook& ProgressHook() {
    static DeleteProgressHook hook;
    return hook;
}

// One file the loop handled: its row and what became of it.
struct CHandled {
    const CSelectedFiles::CFile* pFile;
    CProvedResult result;
};

CString BaseName(const CString& path) {
    const char* psz = path.GetString();
    const char* pSlash = std::strrchr(psz, '/');
    return (pSlash && pSlash[1]) ? CString(pSlash + 1) : path;
}

// The progress window's line for the file being moved.
CString WorkingLabel(const CString& path) { return "Moving \"" + VisibleUtf8(BaseName(path)) + "\" to the trash"; }

// The report's sections, in order: which outcomes each holds, and whether its lines give
// the reason (a file no longer there needs none).
struct CSection {
    const char* pszHeading;
    bool (*pHolds)(ProvedTrash outcome);
    bool bReasons;
};
const CSection kSections[] = {
    {"These files were kept where they are, so that their content is not lost:",
     [](ProvedTrash o) {
         return !LeftItsPlace(o) && o != ProvedTrash::Cancelled && o != ProvedTrash::PutBack &&
                o != ProvedTrash::TrashFailed;
     },
     true},
    {"These files were put back where they were, because their kept copy did not hold after the move:",
     [](ProvedTrash o) { return o == ProvedTrash::PutBack; }, true},
    {"These files went to the trash, but their kept copy did not hold after the move and they could not be put "
     "back:",
     [](ProvedTrash o) { return o == ProvedTrash::PutBackFailed; }, true},
    {"These files could not be moved to the trash and were left where they are:",
     [](ProvedTrash o) { return o == ProvedTrash::TrashFailed; }, true},
    {"These files were no longer there:", [](ProvedTrash o) { return o == ProvedTrash::Gone; }, false},
};

// Every file that did not simply go, by what became of it; empty when all went. The
// report's own line breaks stay; a name's (and a reason naming it) show as symbols.
CString DeleteReport(const std::vector<CHandled>& handled) {
    CString text;
    for (const CSection& section : kSections) {
        std::size_t nListed = 0;
        for (const CHandled& h : handled) {
            if (!section.pHolds(h.result.outcome)) continue;
            if (nListed == 0) {
                if (!text.IsEmpty()) text += "\n\n";
                text += section.pszHeading;
                text += "\n";
            }
            if (++nListed > kReportedPerSection) continue;
            text += "\n";
            text += VisibleUtf8(h.pFile->path);
            const CString reason = ProvedTrashReason(h.result);
            if (section.bReasons && !reason.IsEmpty()) {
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
    return text;
}

// Each selected file in row order to the proved move, inside the progress window unless
// quiet; Cancel stops before the next file. What was handled, in row order.
std::vector<CHandled> TrashEach(const CSelectedFiles& selected, bool bQuiet) {
    std::vector<CHandled> handled;
    const std::vector<CSelectedFiles::CFile>& files = selected.Files();
    // Gone before the report: no box shows behind it.
    CProgressWindow progress;
    const bool bShown = !bQuiet && progress.Begin("TrashProgress", nullptr, "Moving to Trash", int(files.size()));
    // Asked between files and, by the proof, between blocks it reads: the window answers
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
    CProvedTrash prover;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (bShown) bCancelled = bCancelled || progress.Cancelled();
        if (bCancelled) break;
        const CSelectedFiles::CFile& file = files[i];
        if (bShown) progress.Label(WorkingLabel(file.path));
        CProvedResult result = prover.Trash(file.path, file.seen, selected.KeptBeside(file), cancelled);
        // Called off before it was tried: it and the rest stay.
        if (result.outcome == ProvedTrash::Cancelled) break;
        handled.push_back({&file, std::move(result)});
        if (bShown) progress.Done(int(i + 1));
        if (ProgressHook()) ProgressHook()(UINT(i + 1), UINT(files.size()));
    }
    return handled;
}

}  // namespace

void SetDeleteProgressHook(DeleteProgressHook hook) { ProgressHook() = std::move(hook); }

void DeleteSelectedFiles(CWnd* pMainWnd, CResultListCtrl& list) {
    // Files, not rows: a selected header row names no file.
    const CSelectedFiles selected(list);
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
    const std::vector<CHandled> handled = TrashEach(selected, bQuiet);

    const CString text = DeleteReport(handled);
    if (!text.IsEmpty()) AfxMessageBox(text, MB_OK);

    // Rows of files that left their place go; a file still where it was keeps its row,
    // selected. In row order, as the loop went.
    std::vector<int> takenRows;
    for (const CHandled& h : handled)
        if (LeftItsPlace(h.result.outcome)) takenRows.push_back(h.pFile->nRow);
    list.RemoveTakenRows(takenRows);
}
