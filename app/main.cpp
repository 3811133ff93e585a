// The program: the one application object and the process entry. The command line's
// folders go to the application object (see CMainApp::InitInstance).
#include "app/mainapp.h"
#include "res/twinfind_res.h"

static CMainApp theApp;

int main(int argc, char** argv) {
    RegisterTwinfindResources();
    return AfxWinMain(argc, argv);
}
