// The main window searching a tree on the offscreen platform: what a search costs with
// the status lines, the pump and the result list in the loop.
//
//   gui_search_bench [--key-every MS | --delete-every MS] TREE [ROUNDS]
//   gui_search_bench --close-after MS TREE
//
// Prints, per round: "gui SECONDS CPUSECONDS ROWS FILES SAMESIZE DUPSETS DUPFILES" (the
// counters as the engine left them), timed from the "Search" click to its return; the
// processor time is the whole process's (all its threads) over the same stretch.
//
// With --key-every, the down-arrow key is pressed in the result list every MS
// milliseconds while the search runs (delivered by the pump, as a user's keys are): a
// handler that touches no file. With --delete-every, every MS milliseconds the last file
// row listed so far is selected and "Delete Files" pressed (the question answered Yes):
// a handler that moves a file to the trash (XDG_DATA_HOME's); then each round prints
// "deleted N missing M": the files deleted, and the rows left whose file is gone (0 when
// the results hold).
//
// With --close-after, the window's close box is used MS milliseconds into the search, as
// a window manager does it: under X (xcb) another connection sends the window the
// WM_DELETE_WINDOW message, elsewhere another thread queues a close event. Prints "close
// MS": from the close to the end of the dialog, the search aborted on the way.
#include <time.h>

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include "app/mainapp.h"
#include "bench/bench_window.h"
#include "app/maindlg.h"
#include "engine/search_state.h"
#include "platform/window/listctrl.h"
#include "platform/window/msgbox.h"
#include "platform/shell/shellapi.h"
#include "platform/window/qt/qt_dropmime.h"
#include "platform/window/qt/qt_wndglue.h"
#include "res/resource.h"
#include "res/twinfind_res.h"

static CMainApp theApp;

static double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

using Clock = std::chrono::steady_clock;

// The close box of the window under X, from a connection of its own: what a window
// manager sends when the user clicks it.
static bool SendDeleteWindow(unsigned long nWindow) {
    xcb_connection_t* pConn = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(pConn)) return false;
    auto atom = [pConn](const char* name) {
        xcb_intern_atom_reply_t* pReply = xcb_intern_atom_reply(
            pConn, xcb_intern_atom(pConn, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = pReply ? pReply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(pReply);
        return a;
    };
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(nWindow);
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(pConn, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(pConn);
    xcb_disconnect(pConn);
    return true;
}

int main(int argc, char** argv) {
    int nCloseAfterMs = -1;
    int nKeyEveryMs = 0;
    int nDeleteEveryMs = 0;
    while (argc > 2 && argv[1][0] == '-') {
        int* pValue = std::strcmp(argv[1], "--close-after") == 0    ? &nCloseAfterMs
                      : std::strcmp(argv[1], "--key-every") == 0    ? &nKeyEveryMs
                      : std::strcmp(argv[1], "--delete-every") == 0 ? &nDeleteEveryMs
                                                                    : nullptr;
        if (!pValue) break;
        *pValue = std::atoi(argv[2]);
        argv += 2;
        argc -= 2;
    }
    if (argc < 2 || argv[1][0] == '-') {
        std::fputs("usage: gui_search_bench [--close-after MS | --key-every MS | --delete-every MS] TREE [ROUNDS]\n",
                   stderr);
        return 2;
    }
    const int nRounds = nCloseAfterMs >= 0 ? 1 : argc > 2 ? std::atoi(argv[2]) : 1;
    ChooseBenchPlatform();
    QApplication app(argc, argv);
    QTemporaryDir config;
    // The Delete's question is answered Yes; every other box OK, its text on stderr.
    auto answer = [](const CString& text, UINT nType, const CString&) {
        if ((nType & 0xF) == MB_YESNO) return IDYES;
        std::fprintf(stderr, "box: %s\n", text.GetString());
        return IDOK;
    };
    if (!config.isValid() || !PrepareBenchWindow(config.path(), answer)) return 1;

    CMainDlg dlg;
    theApp.m_pMainWnd = &dlg;
    int nResult = 0;
    std::thread closer;
    std::atomic<Clock::rep> closedAt{0};
    QTimer::singleShot(0, [&] {
        if (nCloseAfterMs >= 0) {
            QWidget* pWindow = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->isVisible()) pWindow = w;
            }
            const bool bX = QGuiApplication::platformName() == QLatin1String("xcb");
            const unsigned long nWindow = pWindow ? static_cast<unsigned long>(pWindow->winId()) : 0;
            closer = std::thread([=, &closedAt] {
                std::this_thread::sleep_for(std::chrono::milliseconds(nCloseAfterMs));
                closedAt = Clock::now().time_since_epoch().count();
                if (bX) {
                    SendDeleteWindow(nWindow);
                } else if (pWindow) {
                    QMetaObject::invokeMethod(pWindow, &QWidget::close, Qt::QueuedConnection);
                }
            });
        }
        CWnd* pPaths = dlg.GetDlgItem(IDC_PATH_LIST);
        pPaths->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(HDropFromPaths({CString(argv[1])})));
        auto* pResults = static_cast<CListCtrl*>(dlg.GetDlgItem(IDC_RESULT_LIST));
        // The user's hand during the search: timers fire inside the search's pumps.
        QTimer keys;
        int nDeleted = 0;
        if (nKeyEveryMs > 0) {
            QWidget* pList = CWndGlue::FromHandle(pResults->GetSafeHwnd())->Widget();
            pList->setFocus();
            QObject::connect(&keys, &QTimer::timeout, [pList] {
                QCoreApplication::postEvent(pList, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier));
                QCoreApplication::postEvent(pList, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier));
            });
            keys.start(nKeyEveryMs);
        } else if (nDeleteEveryMs > 0) {
            QObject::connect(&keys, &QTimer::timeout, [&] {
                const int nRows = pResults->GetItemCount();
                if (nRows == 0 || !g_search.bSearching) return;
                for (int i = 0; i < nRows; ++i) pResults->SetItemState(i, 0, LVIS_SELECTED);
                pResults->SetItemState(nRows - 1, LVIS_SELECTED, LVIS_SELECTED);
                dlg.SendMessage(WM_COMMAND, MAKELONG(WORD(IDC_DELETE_FILES), WORD(BN_CLICKED)), 0);
                ++nDeleted;
            });
            keys.start(nDeleteEveryMs);
        }
        for (int i = 0; i < nRounds; ++i) {
            const double cpu0 = ProcessCpuSeconds();
            const auto t0 = std::chrono::steady_clock::now();
            dlg.SendMessage(WM_COMMAND, MAKELONG(WORD(IDC_SEARCH), WORD(BN_CLICKED)), 0);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
            const double cpu = ProcessCpuSeconds() - cpu0;
            std::printf("gui %.4f %.4f %d %d %d %d %d\n", took.count(), cpu, pResults->GetItemCount(),
                        g_search.nFilesFound, g_search.nSameSizeSets, g_search.nDuplicateSets,
                        g_search.nDuplicateFiles);
            if (nDeleteEveryMs > 0) {
                int nMissing = 0;
                for (int r = 0; r < pResults->GetItemCount(); ++r) {
                    const CString path = pResults->GetItemText(r, 0);
                    struct stat st;
                    if (!path.IsEmpty() && lstat(path.GetString(), &st) != 0) ++nMissing;
                }
                std::printf("deleted %d missing %d\n", nDeleted, nMissing);
            }
            std::fflush(stdout);
        }
        keys.stop();
        if (g_search.bAbort) nResult = 1;
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    if (closer.joinable()) {
        const Clock::time_point tExit = Clock::now();
        closer.join();
        const Clock::time_point tClosed{Clock::duration(closedAt.load())};
        std::printf("close %.1f\n", std::chrono::duration<double, std::milli>(tExit - tClosed).count());
        nResult = 0;
    }
    return nResult;
}
