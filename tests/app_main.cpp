// The application tests run inside one QApplication on the offscreen platform, with the
// program's one application object and its resources. Deletes go to the trash of a data
// folder of this process's own: the trash location is read once per process.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "app/mainapp.h"
#include "platform/window/winapp.h"
#include "res/twinfind_res.h"

static CMainApp theApp;

int main(int argc, char** argv) {
    // Test discovery runs this without the test environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dataHome;
    if (!dataHome.isValid()) return 2;
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    RegisterTwinfindResources();
    AfxSetAppTitle("twinfind");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
