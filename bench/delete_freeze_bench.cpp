// How the main window answers while "Delete Files" reads to prove a kept copy: a search
// of FOLDER (two large identical files, say), every listed file touched so that its proof
// must read it again, then the Delete of what Auto Select marks. While it runs, a timer
// asks every 10 ms for a repaint of the window on top (the progress window when it
// shows); the longest time between two paints it got is the longest stretch without a
// repaint. With --cancel-after MS, Cancel is pressed that long after the Delete began,
// and the time from the press to the end of the Delete is taken.
//
//   delete_freeze_bench FOLDER [--cancel-after MS]
//
// Prints "SECONDS LONGEST_GAP_MS PAINTS PROGRESS_SHOWN CANCEL_TO_END_MS" (the last -1
// without --cancel-after); the files stay when Cancel came before they went.
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QDirIterator>
#include <QEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include "app/mainapp.h"
#include "app/maindlg.h"
#include "bench/bench_window.h"
#include "lists/resultlistctrl.h"
#include "res/resource.h"

static CMainApp theApp;

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// Counts the paints of one widget at a time and keeps the longest gap between two.
class CPaintWatch : public QObject {
public:
    void Watch(QWidget* pWidget) {
        if (m_pWidget == pWidget) return;
        if (m_pWidget) m_pWidget->removeEventFilter(this);
        m_pWidget = pWidget;
        if (m_pWidget) m_pWidget->installEventFilter(this);
    }
    void Start() {
        m_last = Clock::now();
        m_bRunning = true;
    }
    void Stop() {
        if (m_bRunning) m_dLongestMs = std::max(m_dLongestMs, MsSince(m_last));
        m_bRunning = false;
    }
    QWidget* Watched() const { return m_pWidget; }
    double LongestMs() const { return m_dLongestMs; }
    int Paints() const { return m_nPaints; }

protected:
    bool eventFilter(QObject* pObject, QEvent* e) override {
        if (m_bRunning && pObject == m_pWidget && e->type() == QEvent::Paint) {
            m_dLongestMs = std::max(m_dLongestMs, MsSince(m_last));
            m_last = Clock::now();
            ++m_nPaints;
        }
        return false;
    }

private:
    QPointer<QWidget> m_pWidget;
    Clock::time_point m_last;
    double m_dLongestMs = 0;
    int m_nPaints = 0;
    bool m_bRunning = false;
};

QWidget* ProgressWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("TrashProgress") && w->isVisible()) return w;
    return nullptr;
}

// New times for every file below folder: each proof must read again.
void TouchAll(const QString& folder) {
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) utimensat(AT_FDCWD, it.next().toLocal8Bit().constData(), nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--cancel-after") == 0)) {
        std::fputs("usage: delete_freeze_bench FOLDER [--cancel-after MS]\n", stderr);
        return 2;
    }
    const int nCancelAfterMs = argc == 4 ? std::atoi(argv[3]) : -1;
    ChooseBenchPlatform();
    QApplication app(argc, argv);
    QTemporaryDir config;
    if (!config.isValid() || !PrepareBenchWindow(config.path(), [](const CString& text, UINT nType, const CString&) {
            if (nType != MB_YESNO) std::fprintf(stderr, "box: %.300s\n", text.GetString());
            return nType == MB_YESNO ? IDYES : IDOK;
        })) {
        return 1;
    }

    CMainDlg dlg;
    theApp.m_pMainWnd = &dlg;
    CPaintWatch watch;
    bool bProgressShown = false;
    double dCancelToEndMs = -1;
    Clock::time_point cancelPressed{};
    QTimer::singleShot(0, [&] {
        dlg.GetDlgItem(IDC_PATH_LIST)
            ->SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(HDropFromPaths({CString(argv[1])})));
        dlg.SendMessage(WM_COMMAND, MAKELONG(WORD(IDC_SEARCH), WORD(BN_CLICKED)), 0);
        TouchAll(QString::fromLocal8Bit(argv[1]));

        QWidget* pMain = QApplication::activeWindow();
        watch.Watch(pMain);
        const Clock::time_point t0 = Clock::now();
        // Every 10 ms: the window on top asked to repaint, Cancel pressed when it is time.
        QTimer probe;
        probe.setInterval(10);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            QWidget* pTop = ProgressWindow();
            if (pTop) bProgressShown = true;
            watch.Watch(pTop ? pTop : pMain);
            if (watch.Watched()) watch.Watched()->update();
            if (nCancelAfterMs >= 0 && cancelPressed == Clock::time_point{} && MsSince(t0) >= nCancelAfterMs && pTop) {
                for (QAbstractButton* b : pTop->findChildren<QAbstractButton*>()) {
                    if (b->text() != QLatin1String("Cancel")) continue;
                    cancelPressed = Clock::now();
                    b->click();
                }
            }
        });
        probe.start();
        watch.Start();
        dlg.SendMessage(WM_COMMAND, MAKELONG(WORD(IDC_DELETE_FILES), WORD(BN_CLICKED)), 0);
        watch.Stop();
        probe.stop();
        if (cancelPressed != Clock::time_point{}) dCancelToEndMs = MsSince(cancelPressed);
        std::printf("%.3f %.1f %d %d %.1f\n", MsSince(t0) / 1000, watch.LongestMs(), watch.Paints(),
                    bProgressShown ? 1 : 0, dCancelToEndMs);
        std::fflush(stdout);
        dlg.EndDialog(IDCANCEL);
    });
    dlg.DoModal();
    return 0;
}
