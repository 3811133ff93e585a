// Delete of everything Auto Select marks, in the main window on the offscreen platform:
// with the proof of each kept copy on disk before and after each move, as "Delete Files"
// does it (check: files still as the search saw them are not read again; reread: every
// file touched after the search, so that every proof reads both files), or the same
// paths handed to the trash alone. The tree is used up: run it on a copy.
//
//   delete_check_bench TREE check|reread|trash
//
// Prints "MODE SECONDS CPUSECONDS SELECTED ROWSGONE REPORTS": the time of the delete alone (the
// question answered at once), after a search of TREE.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTimer>

#include "app/mainapp.h"
#include "bench/bench_window.h"
#include "app/maindlg.h"
#include "lists/resultlistctrl.h"
#include "lists/deletefiles.h"
#include "platform/core/trash.h"
#include "platform/window/msgbox.h"
#include "platform/window/progresswnd.h"
#include "res/resource.h"
#include "res/twinfind_res.h"

static CMainApp theApp;

static double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

int main(int argc, char** argv) {
    const bool bReread = argc >= 3 && std::strcmp(argv[2], "reread") == 0;
    const bool bCheck = argc >= 3 && (std::strcmp(argv[2], "check") == 0 || bReread);
    if (argc < 3 || (!bCheck && std::strcmp(argv[2], "trash") != 0)) {
        std::fputs("usage: delete_check_bench TREE check|reread|trash\n", stderr);
        return 2;
    }
    ChooseBenchPlatform();
    QApplication app(argc, argv);
    QTemporaryDir config;
    int nKeptBoxes = 0;
    const bool bPrepared =
        config.isValid() && PrepareBenchWindow(config.path(), [&](const CString& text, UINT nType, const CString&) {
            if (nType == MB_OK) {
                ++nKeptBoxes;
                std::fprintf(stderr, "box: %.200s\n", text.GetString());
            }
            return nType == MB_YESNO ? IDYES : IDOK;
        });
    if (!bPrepared) return 1;

    CMainDlg dlg;
    theApp.m_pMainWnd = &dlg;
    int nResult = 0;
    QTimer::singleShot(0, [&] {
        dlg.GetDlgItem(IDC_PATH_LIST)
            ->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(HDropFromPaths({CString(argv[1])})));
        dlg.SendMessage(WM_COMMAND, MAKELONG(WORD(IDC_SEARCH), WORD(BN_CLICKED)), 0);
        auto* pResults = static_cast<CResultListCtrl*>(dlg.GetDlgItem(IDC_RESULT_LIST));
        const int nSelected = int(pResults->GetSelectedCount());
        const int nRowsBefore = pResults->GetItemCount();
        if (bReread) {
            QDirIterator it(QString::fromLocal8Bit(argv[1]), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) utimensat(AT_FDCWD, it.next().toLocal8Bit().constData(), nullptr, 0);
        }

        const double cpu0 = ProcessCpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        if (bCheck) {
            dlg.SendMessage(WM_COMMAND, MAKELONG(WORD(IDC_DELETE_FILES), WORD(BN_CLICKED)), 0);
        } else {
            // Each selected file straight into the trash, without the proof; the progress
            // window as the command shows it.
            dlg.EnableWindow(FALSE);
            std::vector<int> taken;
            {
                CProgressWindow progress;
                const bool bShown =
                    nSelected > 10 && progress.Begin("TrashProgress", nullptr, "Moving to Trash", nSelected);
                int nDone = 0;
                for (int r = pResults->GetNextItem(-1, LVNI_SELECTED); r != -1;
                     r = pResults->GetNextItem(r, LVNI_SELECTED)) {
                    if (pResults->GetItemData(r) != CResultListCtrl::TAG_FILE) continue;
                    CTrashedFile trashed;
                    DWORD dwError = 0;
                    if (MoveToTrash(pResults->GetItemText(r, 0), &trashed, &dwError) == TrashMove::Moved)
                        taken.push_back(r);
                    if (bShown) {
                        progress.Done(++nDone);
                        progress.Cancelled();
                    }
                }
            }
            pResults->RemoveTakenRows(taken);
            dlg.EnableWindow(TRUE);
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
        const double cpu = ProcessCpuSeconds() - cpu0;
        const int nTaken = nRowsBefore - pResults->GetItemCount();
        std::printf("%s %.4f %.4f %d %d %d\n", argv[2], took.count(), cpu, nSelected, nTaken, nKeptBoxes);
        std::fflush(stdout);
        if (nKeptBoxes) nResult = 1;
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    return nResult;
}
