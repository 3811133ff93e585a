// The lists' tests run inside one application object on the offscreen platform. Deletes
// go to the trash of a data folder of this process's own: GLib reads XDG_DATA_HOME once
// per process, so a fixture could not point it elsewhere later.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>

#include "platform/window/winapp.h"

// GIO leaks two strings when its rename into the trash fails (g_local_file_trash). Stacks
// unwound by frame pointers stop inside GLib, which is built without them, so the
// suppression of GIO's leaks only matches with the slower full unwinding.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

int main(int argc, char** argv) {
    // Test discovery runs this without the test environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dataHome;
    if (!dataHome.isValid()) return 2;
    setenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit().constData(), 1);
    AfxSetAppTitle("lists_tests");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
