// What a search costs the window layer: 1,000,000 status updates, each a SetWindowText on
// a static text followed by the pump, with nothing pending. Prints the total and the
// cost per update. Not a test: timings depend on the machine.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <QApplication>

#include "platform/window/dialog.h"
#include "platform/window/dlgtemplate.h"
#include "platform/window/pump.h"
#include "platform/window/winapp.h"

namespace {
constexpr UINT IDD_BENCH = 1;
constexpr int IDC_STATUS = 10;

void RegisterBenchTemplate() {
    RegisterDialogTemplate(DialogTemplate{
        IDD_BENCH,
        "Pump bench",
        0,
        0,
        200,
        40,
        "MS Sans Serif",
        8,
        WS_POPUP | WS_CAPTION | WS_SYSMENU,
        0,
        {{DialogControlKind::Static, IDC_STATUS, "Reset", 5, 5, 190, 8, WS_CHILD | WS_VISIBLE | SS_LEFT, 0}}});
}
}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const long nUpdates = argc > 1 ? std::atol(argv[1]) : 1000000;
    RegisterBenchTemplate();
    CDialog dlg(IDD_BENCH);
    if (!dlg.Create(IDD_BENCH)) return 1;
    dlg.ShowWindow(SW_SHOW);
    CWnd* pStatus = dlg.GetDlgItem(IDC_STATUS);
    QCoreApplication::processEvents();

    // Two texts, as a scan alternates the folder line; CString copies share one buffer.
    const CString texts[2] = {"Scanning /usr/share/doc/some-package", "Files found: 123456  Same-size sets: 789"};
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < nUpdates; ++i) {
        pStatus->SetWindowText(texts[i & 1]);
        PumpWaitingMessages();
    }
    const auto end = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(end - start).count();
    std::printf("%ld status updates with the pump: %.3f s in all, %.1f ns each (platform %s)\n", nUpdates, seconds,
                seconds * 1e9 / double(nUpdates), qPrintable(QGuiApplication::platformName()));
    dlg.DestroyWindow();
    return 0;
}
