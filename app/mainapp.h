// CMainApp: the application object. InitInstance starts what the program needs, runs the
// main window as a modal dialog and ends the program when it closes.
#pragma once
#include "platform/window/winapp.h"

class CMainApp : public CWinApp {
public:
    CMainApp();
    BOOL InitInstance() override;
};
