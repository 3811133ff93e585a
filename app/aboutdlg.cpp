// The About dialog and the maker's web site. In: the About command. Out: the dialog's
// result; a request to open the site. Dropped: whether the browser came up.
#include "app/aboutdlg.h"

#include "platform/shell/shellapi.h"
#include "res/maker.h"
#include "res/resource.h"

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUT) {}

void CAboutDlg::DoDataExchange(CDataExchange* pDX) { CDialog::DoDataExchange(pDX); }

void OpenMakerSite(CWnd* pOwner) {
    ShellExecute(pOwner ? pOwner->GetSafeHwnd() : nullptr, "open", MAKER_SITE, nullptr, nullptr, SW_SHOW);
}
