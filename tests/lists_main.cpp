// The lists' tests run inside one application object on the offscreen platform. Deletes
// go to the trash of a data folder of this process's own: GLib reads XDG_DATA_HOME once
// per process, so a fixture could not point it elsewhere later.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>

#include "platform/winapp.h"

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
