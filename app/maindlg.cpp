// The main window. In: window messages and commands, and the engine's reports while a
// search runs. Out: the controls' texts, states and places, the dialogs, the search.
// Dropped: nothing is kept from one start to the next.
#include "app/maindlg.h"

#include "app/aboutdlg.h"
#include "app/layout.h"
#include "engine/file_entry.h"
#include "engine/search_run.h"
#include "engine/search_state.h"
#include "lists/deletefiles.h"
#include "platform/window/msgbox.h"
#include "platform/window/pump.h"
#include "platform/shell/registry.h"
#include "platform/window/resources.h"
#include "platform/shell/shellapi.h"
#include "platform/window/winapp.h"
#include "res/resource.h"

// The key of the maker's other product; its presence skips the Welcome dialog.
static const char kOtherProductKey[] = "software\\Quorvel Software\\Pixtrove";

BEGIN_MESSAGE_MAP(CMainDlg, CDialog)
    MapMessage<WM_SYSCOMMAND>(&CMainDlg::OnSysCommand), MapMessage<WM_DESTROY>(&CMainDlg::OnDestroy),
        MapMessage<WM_PAINT>(&CMainDlg::OnPaint), MapMessage<WM_QUERYDRAGICON>(&CMainDlg::OnQueryDragIcon),
        MapCommand(IDC_SEARCH, &CMainDlg::OnSearch),
        MapNotify(NM_RCLICK, IDC_PATH_LIST, &CMainDlg::OnPathListRightClick), MapCommand(IDC_CLEAR, &CMainDlg::OnClear),
        MapCommand(IDC_ABOUT, &CMainDlg::OnAbout), MapCommand(IDC_ON_TOP, &CMainDlg::OnOnTop),
        MapCommand(IDC_AUTO_SELECT, &CMainDlg::OnAutoSelect), MapCommand(ID_HELP, &CMainDlg::OnHelp),
        MapMessage<WM_SIZE>(&CMainDlg::OnSize), MapCommand(IDC_DELETE_FILES, &CMainDlg::OnDeleteFiles),
        MapMessage<WM_GETMINMAXINFO>(&CMainDlg::OnGetMinMaxInfo),
END_MESSAGE_MAP()

CMainDlg::CMainDlg(CWnd* pParent)
    : CDialog(IDD_MAIN, pParent), m_hIcon(AfxGetApp()->LoadIcon(IDI_MAIN)), m_bLayoutReady(FALSE), m_pVisited(nullptr) {
    g_search.bSearching = 0;
}

// The engine's data went in PostNcDestroy; the members go in reverse order.
CMainDlg::~CMainDlg() = default;

void CMainDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_RESULT_LIST, m_listResults);
    DDX_Control(pDX, IDC_PATH_LIST, m_listPaths);
}

BOOL CMainDlg::OnInitDialog() {
    m_listPaths.SubclassDlgItem(IDC_PATH_LIST, this);
    m_listResults.SubclassDlgItem(IDC_RESULT_LIST, this);
    m_btnOnTop.SubclassDlgItem(IDC_ON_TOP, this);
    m_btnOnTop.SendMessage(BM_SETCHECK, BST_CHECKED);

    CDialog::OnInitDialog();

    // Before the window has ever shown, so the Welcome dialog stands alone.
    RunWelcomeStep();

    CString strAboutMenu;
    LoadString(IDS_ABOUT_MENU, strAboutMenu);
    if (!strAboutMenu.IsEmpty()) {
        if (CMenu* pSysMenu = GetSystemMenu(FALSE)) {
            pSysMenu->AppendMenu(MF_SEPARATOR);
            pSysMenu->AppendMenu(MF_STRING, IDM_ABOUT_SYS, strAboutMenu);
        }
    }

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    // The image list keeps its own copies; the bitmaps go when this function ends.
    m_imageList.Create(16, 16, ILC_MASK, 2, 0);
    m_imageList.SetBkColor(GetSysColor(COLOR_WINDOW));
    CBitmap bmFolder;
    bmFolder.LoadBitmap(IDB_FOLDER);
    m_imageList.Add(&bmFolder, RGB(255, 255, 255));
    CBitmap bmFile;
    bmFile.LoadBitmap(IDB_FILE);
    m_imageList.Add(&bmFile, RGB(255, 255, 255));

    LVCOLUMN column;
    column.mask = LVCF_WIDTH;
    column.cx = MAIN_INITIAL_COLUMN_WIDTH - GetSystemMetrics(SM_CXVSCROLL);
    m_listPaths.InsertColumn(0, &column);
    m_listPaths.SetImageList(&m_imageList, LVSIL_SMALL);
    column.cx = MAIN_INITIAL_COLUMN_WIDTH - GetSystemMetrics(SM_CXVSCROLL);
    m_listResults.InsertColumn(0, &column);
    m_listResults.SetImageList(&m_imageList, LVSIL_SMALL);

    for (const CString& path : m_startPaths) m_listPaths.AppendPath(path);

    SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);

    m_bLayoutReady = TRUE;
    // It opens at the smallest size the user can make it, centred.
    MoveWindow(0, 0, MAIN_MIN_TRACK_WIDTH, MAIN_MIN_TRACK_HEIGHT, TRUE);
    CenterWindow();
    ShowWindow(SW_SHOWNORMAL);
    // The focus goes to the first tab stop, "&Help".
    return TRUE;
}

void CMainDlg::RunWelcomeStep() {
    HKEY hKey = nullptr;
    if (RegOpenKey(HKEY_CURRENT_USER, kOtherProductKey, &hKey) == ERROR_SUCCESS) {
        RegCloseKey(hKey);
        return;
    }
    CDialog dlgWelcome(IDD_WELCOME, this);
    // "Visit our web site", Esc and the close box all lead to the site.
    if (dlgWelcome.DoModal() != IDOK) OpenMakerSite(this);
}

void CMainDlg::OnSysCommand(UINT nID, LPARAM lParam) {
    const UINT nCommand = nID & 0xFFF0;
    if (nCommand == IDM_ABOUT_SYS) {
        // From here "Visit our Web Site" only closes the dialog.
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
        return;
    }
    // Closing is how a running search is asked to stop; it ends at its next abort test.
    if (nCommand == SC_CLOSE) g_search.bAbort = 1;
    CDialog::OnSysCommand(nID, lParam);
}

void CMainDlg::OnDestroy() {
    // The program never opens the help engine; this only says its help is done with.
    WinHelp(GetSafeHwnd(), nullptr, HELP_QUIT, 0);
    CDialog::OnDestroy();
}

void CMainDlg::OnPaint() {
    if (!IsIconic()) {
        CDialog::OnPaint();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    const int cxIcon = GetSystemMetrics(SM_CXICON);
    const int cyIcon = GetSystemMetrics(SM_CYICON);
    CRect rect;
    GetClientRect(&rect);
    const int x = (rect.Width() - cxIcon + 1) / 2;
    const int y = (rect.Height() - cyIcon + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CMainDlg::OnQueryDragIcon() { return m_hIcon; }

void CMainDlg::OnSearch() { CSearchRun(*this).OnSearch(); }

void CMainDlg::OnPathListRightClick(NMHDR* pNMHDR, LRESULT* pResult) { CPathListCtrl::NoOpNotify(pNMHDR, pResult); }

void CMainDlg::OnClear() {
    // No pump here: the button is disabled while a search runs.
    GetDlgItem(IDC_STATUS1)->SetWindowText("Reset");
    GetDlgItem(IDC_STATUS2)->SetWindowText("Reset");
    m_listPaths.DeleteAllItems();
    m_listResults.DeleteAllRows();
}

void CMainDlg::OnAbout() {
    CAboutDlg dlgAbout;
    if (dlgAbout.DoModal() == IDOK) OpenMakerSite(this);
}

void CMainDlg::OnOnTop() {
    // The box has toggled its own mark before the command arrives.
    const CWnd* pInsertAfter = m_btnOnTop.SendMessage(BM_GETCHECK) == BST_CHECKED ? &wndTopMost : &wndNoTopMost;
    SetWindowPos(pInsertAfter, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

void CMainDlg::OnAutoSelect() { m_listResults.AutoSelect(); }

void CMainDlg::OnHelp() {
    CDialog dlgInstructions(IDD_INSTRUCTIONS);
    dlgInstructions.DoModal();
}

void CMainDlg::OnSize(UINT nType, int cx, int cy) {
    CDialog::OnSize(nType, cx, cy);
    // Size messages while the dialog is being built come before the controls are ready.
    if (!m_bLayoutReady) return;
    for (const LayoutStep& step : ComputeMainLayout(cx, cy, GetSystemMetrics(SM_CXVSCROLL))) {
        CWnd* pControl = GetDlgItem(step.nID);
        if (!pControl) continue;
        if (step.action == LayoutAction::Move) {
            pControl->MoveWindow(step.x, step.y, step.cx, step.cy, TRUE);
        } else {
            pControl->SendMessage(LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(int(step.nColumnWidth), 0));
        }
    }
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CMainDlg::OnGetMinMaxInfo(MINMAXINFO* lpMMI) {
    lpMMI->ptMinTrackSize.x = MAIN_MIN_TRACK_WIDTH;
    lpMMI->ptMinTrackSize.y = MAIN_MIN_TRACK_HEIGHT;
}

void CMainDlg::OnDeleteFiles() { DeleteSelectedFiles(this, m_listResults); }

void CMainDlg::PostNcDestroy() {
    if (m_pVisited) ReleaseEntries(m_pVisited);
    CDialog::PostNcDestroy();
}

// ---- The search front ------------------------------------------------------------------

// Most status updates pump nothing, and most pumps only repaint. What a handler did to
// files it tells the engine itself (touchedfiles.h), through the shell calls it makes.
void CMainDlg::SetStatus1(const CString& text) {
    GetDlgItem(IDC_STATUS1)->SetWindowText(text);
    PumpWaitingMessages();
}

void CMainDlg::SetStatus2(const CString& text) {
    GetDlgItem(IDC_STATUS2)->SetWindowText(text);
    PumpWaitingMessages();
}

// Asked every few units of work; the pump polls the window system at most once a frame.
void CMainDlg::PumpMessages() { PumpWaitingMessages(); }

void CMainDlg::SetSearchControls(BOOL bIdle) {
    GetDlgItem(IDC_SEARCH)->SetWindowText(bIdle ? "Search" : "Abort");
    GetDlgItem(IDC_CLEAR)->EnableWindow(bIdle);
}

int CMainDlg::GetSearchPathCount() { return m_listPaths.GetItemCount(); }

CString CMainDlg::GetSearchPath(int nIndex) { return m_listPaths.GetItemText(nIndex, 0); }

void CMainDlg::DeleteAllResultRows() { m_listResults.DeleteAllRows(); }

void CMainDlg::AutoSelectResults() { m_listResults.AutoSelect(); }

void CMainDlg::AppendHeaderRow() { m_listResults.AppendHeaderRow(); }

void CMainDlg::AppendFileRow(const CString& path, const CFileSeen& seen) { m_listResults.AppendFileRow(path, seen); }
