// CMainApp: the application object. InitInstance starts what the program needs, runs the
// main window as a modal dialog, with the folders of the command line on its search-paths
// list, and ends the program when it closes.
#pragma once
#include "platform/window/winapp.h"

class CMainApp : public CWinApp {
public:
    CMainApp();
    BOOL InitInstance() override;
};
