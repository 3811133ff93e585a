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
#include "platform/window/msgbox.h"  // IDOK, IDCANCEL
#include "platform/window/wnd.h"

class QEventLoop;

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
    // A modeless dialog from the template (tests, tools): WM_INITDIALOG, then shown
    // only if the template has WS_VISIBLE. DestroyWindow ends it.
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    void EndDialog(int nResult);
    virtual BOOL OnInitDialog();
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    UINT GetTemplateID() const { return m_nIDTemplate; }
    BOOL IsModalRunning() const;

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual void OnOK();      // IDOK and Enter: EndDialog(IDOK)
    virtual void OnCancel();  // IDCANCEL, Esc and SC_CLOSE: EndDialog(IDCANCEL)

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;

private:
    // Builds the window, places it and sends WM_INITDIALOG; returns its answer
    // (TRUE: give the first tab stop the focus), or -1 when there is no template.
    int CreateAndInit(CWnd* pOwner, bool bModal);
    CWnd* ResolveOwner() const;
    void FocusFirstTabStop();

    QEventLoop* m_pModalLoop = nullptr;
    INT_PTR m_nModalResult = -1;
    bool m_bEndRequested = false;

    DECLARE_MESSAGE_MAP()
};
