// CAboutDlg: the About dialog on template 100. It adds nothing to the dialog base: its
// buttons end it with IDOK ("Visit our Web Site") or IDCANCEL ("OK").
#pragma once
#include "platform/window/dialog.h"

class CAboutDlg : public CDialog {
public:
    CAboutDlg();

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    DECLARE_MESSAGE_MAP()
};

// Opens the maker's web site in the browser, owned by pOwner; the outcome is not examined.
void OpenMakerSite(CWnd* pOwner);
