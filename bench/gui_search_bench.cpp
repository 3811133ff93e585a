// The main window searching a tree on the offscreen platform: what a search costs with
// the status lines, the pump and the result list in the loop.
//
//   gui_search_bench TREE [ROUNDS]
//
// Prints, per round: "gui SECONDS CPUSECONDS ROWS FILES SAMESIZE DUPSETS DUPFILES" (the
// counters as the engine left them), timed from the "Search" click to its return; the
// processor time is the whole process's (all its threads) over the same stretch.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include "app/mainapp.h"
#include "app/maindlg.h"
#include "engine/search_state.h"
#include "platform/window/listctrl.h"
#include "platform/window/msgbox.h"
#include "platform/shell/shellapi.h"
#include "platform/window/qt/qt_dropmime.h"
#include "res/resource.h"
#include "res/twinfind_res.h"

static CMainApp theApp;

static double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: gui_search_bench TREE [ROUNDS]\n", stderr);
        return 2;
    }
    const int nRounds = argc > 2 ? std::atoi(argv[2]) : 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // A configuration folder of its own where the maker's other product is installed,
    // so no Welcome dialog waits for a person.
    QTemporaryDir config;
    if (!config.isValid() || !QDir().mkpath(config.filePath("Quorvel Software/Pixtrove"))) return 1;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    SetShellExecuteHook([](const CString&, const CString&, int) { return INT_PTR(42); });
    SetMessageBoxHook([](const CString& text, UINT, const CString&) {
        std::fprintf(stderr, "box: %s\n", text.GetString());
        return IDOK;
    });
    RegisterTwinfindResources();
    AfxSetAppTitle("twinfind");

    CMainDlg dlg;
    theApp.m_pMainWnd = &dlg;
    int nResult = 0;
    QTimer::singleShot(0, [&] {
        CWnd* pPaths = dlg.GetDlgItem(IDC_PATH_LIST);
        pPaths->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(HDropFromPaths({CString(argv[1])})));
        auto* pResults = static_cast<CListCtrl*>(dlg.GetDlgItem(IDC_RESULT_LIST));
        for (int i = 0; i < nRounds; ++i) {
            const double cpu0 = ProcessCpuSeconds();
            const auto t0 = std::chrono::steady_clock::now();
            dlg.SendMessage(WM_COMMAND, MAKELONG(WORD(IDC_SEARCH), WORD(BN_CLICKED)), 0);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
            const double cpu = ProcessCpuSeconds() - cpu0;
            std::printf("gui %.4f %.4f %d %d %d %d %d\n", took.count(), cpu, pResults->GetItemCount(),
                        g_search.nFilesFound, g_search.nSameSizeSets, g_search.nDuplicateSets,
                        g_search.nDuplicateFiles);
            std::fflush(stdout);
        }
        if (g_search.bAbort) nResult = 1;
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    return nResult;
}
