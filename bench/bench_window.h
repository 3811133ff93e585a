// The main window's start for the window benchmarks: as on a user's desktop, but with
// nobody there. Offscreen unless QT_QPA_PLATFORM names a platform; a configuration
// folder of the benchmark's own in which the maker's other product is installed, so that
// no Welcome dialog waits; nothing launched; every message box answered by a hook.
#pragma once
#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QString>

#include "platform/shell/shellapi.h"
#include "platform/window/msgbox.h"
#include "platform/window/winapp.h"
#include "res/twinfind_res.h"

// Before the QApplication is made.
inline void ChooseBenchPlatform() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

// After it: configFolder becomes XDG_CONFIG_HOME. The boxes get answer's reply, by
// default OK with the text on stderr. False when the folder cannot be made.
inline bool PrepareBenchWindow(const QString& configFolder, MessageBoxHook answer = nullptr) {
    if (!QDir().mkpath(configFolder + "/Quorvel Software/Pixtrove")) return false;
    qputenv("XDG_CONFIG_HOME", configFolder.toLocal8Bit());
    SetShellExecuteHook([](const CString&, const CString&, int) { return INT_PTR(42); });
    if (!answer) {
        answer = [](const CString& text, UINT, const CString&) {
            std::fprintf(stderr, "box: %s\n", text.GetString());
            return IDOK;
        };
    }
    SetMessageBoxHook(std::move(answer));
    RegisterTwinfindResources();
    AfxSetAppTitle("twinfind");
    return true;
}
