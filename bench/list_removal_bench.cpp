// What the result list costs in the main window when many rows change at once: Auto
// Select, the removal of the rows a delete took, RemoveMarked, "Clear" and the emptying of
// the list at a new search, each on a list filled as a search fills it.
//
//   list_removal_bench [--rows "60000 300000 1000000"] [--ops "taken marked clear search"] [--rounds N]
//
// Groups are a header row and 2 to 4 file rows with paths of ordinary length. Each round
// fills the list anew (timed as "append"), runs Auto Select (timed as "autoselect") and
// then the operation:
//   taken   every file row selected, Auto Select's marks and each group's first row;
//           RemoveSelectedTaken with the paths of 2/3 as many file rows as the list has
//           rows, spread over the list
//   marked  RemoveMarked on Auto Select's marks
//   clear   the "Clear" button
//   search  the "Search" button on an empty folder: the list is emptied, nothing found
// Prints one line per timing: "ROWS OP SECONDS EVENTS_SECONDS ROWS_LEFT", where
// EVENTS_SECONDS is the event processing that follows (the repaint).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include "app/mainapp.h"
#include "bench/bench_window.h"
#include "app/maindlg.h"
#include "lists/resultlistctrl.h"
#include "platform/shell/shellapi.h"
#include "platform/window/msgbox.h"
#include "platform/window/qt/qt_dropmime.h"
#include "res/resource.h"
#include "res/twinfind_res.h"

static CMainApp theApp;

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Seconds of the events that are waiting now (the repaint an operation asked for).
double ProcessEvents() {
    const auto t0 = Clock::now();
    QCoreApplication::processEvents();
    return Since(t0);
}

std::vector<std::string> Split(const char* s) {
    std::istringstream in(s);
    std::vector<std::string> v;
    for (std::string w; in >> w;) v.push_back(w);
    return v;
}

// The file rows' paths: folders spread over the list, so the sorted order is not the
// order of the rows.
CString FilePath(int nFile) {
    char buf[96];
    const unsigned nFolder = (unsigned(nFile) * 2654435761u) % 4093u;
    std::snprintf(buf, sizeof buf, "/home/user/Pictures/Camera %04u/2019-06/IMG_%07d.jpg", nFolder, nFile);
    return CString(buf);
}

// Fills the list through the search front, as a search does: nRows rows in groups of a
// header and 2 to 4 file rows (the last group may be cut short).
void Fill(CMainDlg& dlg, int nRows) {
    unsigned seed = 12345;
    int nFile = 0;
    for (int n = 0; n < nRows;) {
        dlg.AppendHeaderRow();
        ++n;
        seed = seed * 1103515245u + 12345u;
        const int nFiles = 2 + int((seed >> 16) % 3);
        for (int i = 0; i < nFiles && n < nRows; ++i, ++n)
            dlg.AppendFileRow(FilePath(nFile++), CFileSeen{});  // unseen: no Delete runs here
    }
}

struct Bench {
    CMainDlg& dlg;
    CResultListCtrl& list;
    CString emptyFolder;

    void Print(int nRows, const char* op, double seconds, double events) {
        std::printf("%d %s %.4f %.4f %d\n", nRows, op, seconds, events, list.GetItemCount());
        std::fflush(stdout);
    }

    void PutEmptyFolderOnPaths() {
        CWnd* pPaths = dlg.GetDlgItem(IDC_PATH_LIST);
        pPaths->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(HDropFromPaths({emptyFolder})), 0);
    }

    void Round(int nRows, const std::string& op) {
        list.DeleteAllItems();
        ProcessEvents();
        auto t0 = Clock::now();
        Fill(dlg, nRows);
        double took = Since(t0);
        Print(nRows, "append", took, ProcessEvents());

        t0 = Clock::now();
        dlg.AutoSelectResults();
        took = Since(t0);
        Print(nRows, "autoselect", took, ProcessEvents());

        if (op == "taken") {
            std::vector<CString> taken;
            const int nWant = int((2LL * nRows) / 3);
            for (int r = 0; r < nRows; ++r) {
                if (list.GetItemData(r) != CResultListCtrl::TAG_FILE) continue;
                list.SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
                // 2/3 of the rows seen so far, so the taken rows spread over the list.
                if (3LL * (long long)(taken.size()) < 2LL * (r + 1) && int(taken.size()) < nWant)
                    taken.push_back(list.GetItemText(r, 0));
            }
            ProcessEvents();
            t0 = Clock::now();
            list.RemoveSelectedTaken(taken);
            took = Since(t0);
            Print(nRows, "taken", took, ProcessEvents());
        } else if (op == "marked") {
            t0 = Clock::now();
            list.RemoveMarked();
            took = Since(t0);
            Print(nRows, "marked", took, ProcessEvents());
        } else if (op == "clear") {
            t0 = Clock::now();
            dlg.SendMessage(WM_COMMAND, MAKELONG(WORD(IDC_CLEAR), WORD(BN_CLICKED)), 0);
            took = Since(t0);
            Print(nRows, "clear", took, ProcessEvents());
            PutEmptyFolderOnPaths();
        } else if (op == "search") {
            t0 = Clock::now();
            dlg.SendMessage(WM_COMMAND, MAKELONG(WORD(IDC_SEARCH), WORD(BN_CLICKED)), 0);
            took = Since(t0);
            Print(nRows, "search", took, ProcessEvents());
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> rows = Split("60000 300000 1000000");
    std::vector<std::string> ops = Split("taken marked clear search");
    int nRounds = 3;
    for (int i = 1; i < argc; ++i) {
        if (i + 1 < argc && !std::strcmp(argv[i], "--rows"))
            rows = Split(argv[++i]);
        else if (i + 1 < argc && !std::strcmp(argv[i], "--ops"))
            ops = Split(argv[++i]);
        else if (i + 1 < argc && !std::strcmp(argv[i], "--rounds"))
            nRounds = std::atoi(argv[++i]);
        else {
            std::fputs(
                "usage: list_removal_bench [--rows \"N...\"] [--ops \"taken marked clear search\"] [--rounds N]\n",
                stderr);
            return 2;
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // The search runs on an empty folder.
    QTemporaryDir scratch;
    if (!scratch.isValid() || !PrepareBenchWindow(scratch.filePath("config")) ||
        !QDir().mkpath(scratch.filePath("empty")))
        return 1;

    CMainDlg dlg;
    theApp.m_pMainWnd = &dlg;
    int nResult = 0;
    QTimer::singleShot(0, [&] {
        auto* pList = dynamic_cast<CResultListCtrl*>(dlg.GetDlgItem(IDC_RESULT_LIST));
        if (!pList) {
            nResult = 1;
            dlg.EndDialog(IDCANCEL);
            return;
        }
        Bench bench{dlg, *pList, CString(scratch.filePath("empty").toLocal8Bit().constData())};
        bench.PutEmptyFolderOnPaths();
        ProcessEvents();
        for (const std::string& r : rows)
            for (const std::string& op : ops)
                for (int i = 0; i < nRounds; ++i) bench.Round(std::atoi(r.c_str()), op);
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    return nResult;
}
