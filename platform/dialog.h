// CDialog: a modal dialog built from a template registered by resource id.
//
// DoModal runs a nested event loop until EndDialog; it returns what EndDialog was given.
// Owner: a dialog constructed without a parent is owned by the main window, or by the
// pop-up last active over it. Placement: DS_CENTER centres on the screen; otherwise the
// dialog opens centred over its owner, or in the screen's work area when the owner is
// hidden or minimised. Keys: Enter clicks the focused push button, else the default push
// button, else OnOK(); Esc calls OnCancel(). Tab order is template order; mnemonics work.
// A button with id ID_HELP shows only while some window maps that command. F1 with no
// modifier, in any of the program's windows, sends ID_HELP to the main window.
//
// Messages raised: WM_INITDIALOG (OnInitDialog) before the dialog shows, WM_SIZE,
// WM_SYSCOMMAND SC_CLOSE from the close box and Alt+F4, WM_DESTROY when it ends,
// then PostNcDestroy().
#pragma once
#include "platform/wnd.h"

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_pDlgWnd(pDlgWnd), m_bSaveAndValidate(bSaveAndValidate) {}
    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
};

// Attaches rControl to control nIDC unless it is attached already.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    virtual INT_PTR DoModal();
    void EndDialog(int nResult);
    virtual BOOL OnInitDialog();
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    UINT GetTemplateID() const { return m_nIDTemplate; }
    BOOL IsModalRunning() const;

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual void OnOK();      // IDOK and Enter: EndDialog(IDOK)
    virtual void OnCancel();  // IDCANCEL, Esc and SC_CLOSE: EndDialog(IDCANCEL)

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;

    DECLARE_MESSAGE_MAP()
};
