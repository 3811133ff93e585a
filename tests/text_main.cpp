// The dialog text tests run inside one QApplication with the program's resources, on the
// offscreen platform at the scale QT_SCALE_FACTOR gives (ctest runs them at 1 and at 2),
// or at the font dpi QT_FONT_DPI gives (120 and 144).
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/window/winapp.h"
#include "res/twinfind_res.h"

static CWinApp theApp;

int main(int argc, char** argv) {
    // Test discovery runs this without the test environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // A font dpi alone is a desktop's dpi setting, with Qt's own scaling off; offscreen Qt
    // would otherwise turn it into a scale factor. (ctest's ENVIRONMENT carries one
    // variable here: a list would be split on its way through test discovery.)
    if (!qEnvironmentVariableIsEmpty("QT_FONT_DPI") && qEnvironmentVariableIsEmpty("QT_ENABLE_HIGHDPI_SCALING"))
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    // Before the tests are listed: the template walk is one row per registered template.
    RegisterTwinfindResources();
    AfxSetAppTitle("text_tests");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
