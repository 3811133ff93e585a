// CMainDlg: the main window. It hosts every control of template 102, owns the engine's
// visited-directory list and the shared image list, binds every command, and is the
// search front the engine reports to.
//
// Notifications: SetStatus1, SetStatus2 and PumpMessages offer a pump; at most once a frame
// (pacing.h) it dispatches every pending message, so any handler of this window (and of
// its lists) may run inside them while a search runs.
// OnInitDialog raises WM_SIZE (through MoveWindow) and may run the Welcome dialog; OnAbout,
// OnHelp and the About item of the system menu run modal dialogs.
#pragma once
#include <vector>

#include "engine/search_front.h"
#include "lists/pathlistctrl.h"
#include "lists/resultlistctrl.h"
#include "platform/window/dialog.h"
#include "platform/window/imagelist.h"

struct CFileEntry;

class CMainDlg : public CDialog, public CSearchFront {
public:
    explicit CMainDlg(CWnd* pParent = nullptr);
    ~CMainDlg() override;

    // A folder to put on the search-paths list when the window opens, as if dropped.
    void AddStartPath(const CString& path) { m_startPaths.push_back(path); }

    // The search front.
    void SetStatus1(const CString& text) override;
    void SetStatus2(const CString& text) override;
    void PumpMessages() override;
    void SetSearchControls(BOOL bIdle) override;
    int GetSearchPathCount() override;
    CString GetSearchPath(int nIndex) override;
    void DeleteAllResultRows() override;
    void AutoSelectResults() override;
    void AppendHeaderRow() override;
    void AppendFileRow(const CString& path, const CFileSeen& seen) override;
    CFileEntry*& VisitedHead() override { return m_pVisited; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;

    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnDestroy();
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnSearch();
    void OnPathListRightClick(NMHDR* pNMHDR, LRESULT* pResult);
    void OnClear();
    void OnAbout();
    void OnOnTop();
    void OnAutoSelect();
    void OnHelp();
    void OnSize(UINT nType, int cx, int cy);
    void OnDeleteFiles();
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI);

    // The Welcome step of start-up: the Welcome dialog unless the maker's other product
    // is installed.
    void RunWelcomeStep();

    CResultListCtrl m_listResults;
    CPathListCtrl m_listPaths;
    CButton m_btnOnTop;
    HICON m_hIcon;
    CImageList m_imageList;
    BOOL m_bLayoutReady;
    CFileEntry* m_pVisited;
    std::vector<CString> m_startPaths;

    DECLARE_MESSAGE_MAP()
};
