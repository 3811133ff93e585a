// Dialogs from templates: creation, placement, the modal loop and the default commands.
#include "platform/window/dialog.h"

#include <algorithm>
#include <vector>

#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/window/dlgtemplate.h"
#include "platform/window/msgbox.h"
#include "platform/window/pump.h"
#include "platform/window/qt/qt_dialog.h"
#include "platform/window/qt/qtconv.h"
#include "platform/window/winapp.h"

namespace {
// Running modal dialogs, innermost last: the pop-up last active over the main window.
std::vector<CDialog*>& ModalStack() {
    static std::vector<CDialog*> stack;
    return stack;
}
}  // namespace

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    // UpdateData runs the exchange both at WM_INITDIALOG and on OK, so a control bound the first
    // time must be passed over later.
    if (!rControl.GetSafeHwnd()) rControl.SubclassDlgItem(UINT(nIDC), pDX->m_pDlgWnd);
}

BEGIN_MESSAGE_MAP(CDialog, CWnd)
END_MESSAGE_MAP()

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() {
    auto& stack = ModalStack();
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
    // Still open (a modeless dialog never destroyed): the window goes without messages,
    // since the derived object is gone already.
    if (QWidget* w = GetWidget()) delete w;
}

// A given parent counts only while it has a window. Otherwise the innermost visible modal dialog
// owns this one, then the main window. DoModal puts this dialog on the stack before asking, hence
// the test against this.
CWnd* CDialog::ResolveOwner() const {
    if (m_pParentWnd && m_pParentWnd->GetSafeHwnd()) return m_pParentWnd->GetTopLevelParent();
    CWnd* pMain = AfxGetMainWnd();
    if (!pMain || pMain == this || !pMain->GetSafeHwnd()) return nullptr;
    const auto& stack = ModalStack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        CDialog* d = *it;
        if (d != this && d->GetSafeHwnd() && d->IsWindowVisible()) return d;
    }
    return pMain;
}

int CDialog::CreateAndInit(CWnd* pOwner, bool bModal) {
    const DialogTemplate* t = FindDialogTemplate(m_nIDTemplate);
    // An object that still has a window is refused, just like an unknown template.
    if (!t || GetSafeHwnd()) return -1;
    QWidget* pOwnerWidget = pOwner && pOwner->GetWidget() ? pOwner->GetWidget()->window() : nullptr;
    CTopLevelWidget* top = BuildDialogWindow(*t, pOwnerWidget);
    // Attached before placement, since CenterWindow and the messages sent below work through this
    // object's own window.
    top->Glue()->Attach(this);
    if (bModal) top->setWindowModality(Qt::ApplicationModal);

    if (t->style & DS_CENTER) {
        // Centred on the screen's work area, whatever the owner.
        const QRect work = WorkArea(top);
        // move() places the frame, so the frame's margins count in the size: an outer width of 400
        // in a work area 1920 wide starting at 0 gives x = 760.
        const QSize outer = top->size().grownBy(top->FrameMargins());
        top->move(work.x() + (work.width() - outer.width()) / 2, work.y() + (work.height() - outer.height()) / 2);
    } else if (t->x == 0 && t->y == 0) {
        // A template position of (0, 0) means no position of its own.
        CenterWindow(nullptr);
    } else {
        // Only the corner is needed, so the size is passed as zero; the offset is taken from the
        // top left of the owner's client area.
        const RECT r = DialogUnitsToPixels(*t, t->x, t->y, 0, 0);
        const QPoint origin = pOwnerWidget ? pOwnerWidget->mapToGlobal(QPoint(0, 0)) : QPoint(0, 0);
        top->move(origin + qtconv::toQPoint(POINT{r.left, r.top}));
    }
    top->ApplyMinMaxInfo();
    top->SendSizeIfChanged();
    // A handler of the messages raised so far may have destroyed the window.
    if (!GetSafeHwnd()) return -1;
    return int(SendMessage(WM_INITDIALOG, 0, 0));
}

void CDialog::FocusFirstTabStop() {
    const DialogTemplate* t = FindDialogTemplate(m_nIDTemplate);
    if (!t) return;
    for (const DialogControlTemplate& c : t->controls) {
        if (!(c.style & WS_TABSTOP)) continue;
        CWnd* p = GetDlgItem(c.nID);
        QWidget* w = p ? p->GetWidget() : nullptr;
        if (w && !w->isHidden() && w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

INT_PTR CDialog::DoModal() {
    m_bEndRequested = false;
    // Stays the result when the dialog goes away without EndDialog.
    m_nModalResult = -1;
    ModalStack().push_back(this);
    const int nInit = CreateAndInit(ResolveOwner(), true);
    // OnInitDialog may already have called EndDialog; the loop is then skipped and that result is
    // returned.
    if (nInit >= 0 && !m_bEndRequested && GetSafeHwnd()) {
        QWidget* w = GetWidget();
        if (w->isHidden()) w->show();
        w->activateWindow();
        if (nInit) FocusFirstTabStop();
        QEventLoop loop;
        m_pModalLoop = &loop;
        {
            const CPumpDepthSuspended suspended;
            // Tested again because showing and focusing can run handlers that call EndDialog
            // before the loop starts, and exec() would not remember an earlier exit().
            if (!m_bEndRequested) loop.exec(QEventLoop::DialogExec);
        }
        m_pModalLoop = nullptr;
    }
    auto& stack = ModalStack();
    // Taken out by value, so nothing depends on this dialog being the last entry.
    stack.erase(std::remove(stack.begin(), stack.end(), this), stack.end());
    if (GetSafeHwnd()) DestroyWindow();
    return nInit < 0 ? -1 : m_nModalResult;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    m_nIDTemplate = nIDTemplate;
    m_pParentWnd = pParentWnd;
    m_bEndRequested = false;
    const int nInit = CreateAndInit(ResolveOwner(), false);
    if (nInit < 0 || !GetSafeHwnd()) return FALSE;
    const DialogTemplate* t = FindDialogTemplate(m_nIDTemplate);
    if (t && (t->style & WS_VISIBLE) && GetWidget()->isHidden()) GetWidget()->show();
    if (nInit) FocusFirstTabStop();
    return TRUE;
}

// Does not destroy the window: it stores the result and stops the loop, and DoModal then destroys
// the window and returns the stored value. With no loop running the window is only hidden, so a
// modeless dialog still needs DestroyWindow.
void CDialog::EndDialog(int nResult) {
    m_nModalResult = nResult;
    m_bEndRequested = true;
    if (m_pModalLoop) {
        m_pModalLoop->exit(nResult);
    } else if (GetSafeHwnd()) {
        ShowWindow(SW_HIDE);
    }
}

BOOL CDialog::IsModalRunning() const { return m_pModalLoop != nullptr; }

BOOL CDialog::OnInitDialog() {
    // Runs the exchange in the loading direction, which is also when DDX_Control first attaches
    // its controls.
    UpdateData(FALSE);
    // A help button shows only while some window handles the help command.
    if (CWnd* pHelp = GetDlgItem(int(ID_HELP))) {
        const CWnd* pMain = AfxGetMainWnd();
        // Either this dialog's own message map or the main window's is enough.
        const bool bHandled =
            MapsCommand(GetMessageMap(), ID_HELP) || (pMain && MapsCommand(pMain->GetMessageMap(), ID_HELP));
        pHelp->ShowWindow(bHandled ? SW_SHOW : SW_HIDE);
    }
    return TRUE;
}

BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}

void CDialog::OnOK() {
    // The exchange comes first, while the controls still exist for DoDataExchange to read.
    UpdateData(TRUE);
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: return OnInitDialog();
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            if (LOWORD(wParam) == IDOK) {
                OnOK();
                return 0;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                OnCancel();
                return 0;
            }
        }
        // Other commands end here and are not passed on to CWnd.
        return 0;
    // Goes out as a click on the Cancel button rather than a direct OnCancel() call, so code
    // handling that command sees the close as well.
    case WM_CLOSE:
        // A dialog closes as Cancel.
        SendMessage(WM_COMMAND, MAKELONG(WORD(IDCANCEL), WORD(BN_CLICKED)), 0);
        return 0;
    default: return CWnd::DefWindowProc(message, wParam, lParam);
    }
}
