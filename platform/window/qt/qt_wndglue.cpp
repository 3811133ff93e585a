// Windows and their objects: attaching, message dispatch, notification routing and
// destruction.
#include "platform/window/qt/qt_wndglue.h"

#include <vector>

#include <QWidget>

#include "platform/window/pump.h"
#include "platform/window/qt/qt_msgcontext.h"
#include "platform/window/winapp.h"

namespace {
// The window and its controls, depth first, each before its own controls.
void CollectTree(CWndPort* p, std::vector<HWND>& out) {
    out.push_back(p->Handle());
    for (CWndPort* c : p->Children()) CollectTree(c, out);
}
}  // namespace

CWndGlue::CWndGlue(QWidget* pWidget) : CWndPort(pWidget) {}

CWndGlue::~CWndGlue() { Attach(nullptr); }

void CWndGlue::AttachTemporary(std::unique_ptr<CWnd> pWnd) {
    m_pTemporary = std::move(pWnd);
    Attach(m_pTemporary.get());
}

bool CWndGlue::IsTemporary(const CWnd* pWnd) const { return pWnd && pWnd == m_pTemporary.get(); }

void CWndGlue::Attach(CWnd* pWnd) {
    CWnd* pOld = Object();
    if (pOld == pWnd) return;
    if (pOld) {
        pOld->m_hWnd = nullptr;
        pOld->m_pPort = nullptr;
    }
    SetObject(pWnd);
    if (pWnd) {
        pWnd->m_hWnd = Handle();
        pWnd->m_pPort = this;
    }
}

void CWndGlue::Detach(CWnd* pWnd) {
    if (!pWnd || Object() != pWnd) return;
    if (IsTemporary(pWnd)) {
        Attach(nullptr);
        return;
    }
    // The window lives on with an object of the layer's own; only a top-level window has
    // none yet, and a plain window is what it is then.
    if (!m_pTemporary) m_pTemporary = std::make_unique<CWnd>();
    Attach(m_pTemporary.get());
}

LRESULT CWndGlue::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) { return Dispatch(message, wParam, lParam, {}); }

LRESULT CWndGlue::Dispatch(UINT message, WPARAM wParam, LPARAM lParam, const std::function<LRESULT()>& widgetDefault) {
    // Painting runs no command; anything else may (see PumpWaitingMessages).
    if (message != WM_PAINT && message != WM_ERASEBKGND && message != WM_ICONERASEBKGND) NoteHandlerDispatch();
    CMsgContext ctx{Handle(), message, wParam, lParam, widgetDefault ? &widgetDefault : nullptr};
    const CMsgContextScope scope(ctx);
    // The handler may destroy the window, and this record with it: nothing of it is read after.
    if (CWnd* pWnd = Object()) return pWnd->WindowProc(message, wParam, lParam);
    return widgetDefault ? widgetDefault() : 0;
}

LRESULT CWndGlue::Notify(NMHDR* pHdr) {
    const HWND hSelf = Handle();
    pHdr->hwndFrom = hSelf;
    pHdr->idFrom = UINT_PTR(ID());
    LRESULT result = 0;
    if (CWnd* pWnd = Object(); pWnd && pWnd->ReflectNotify(pHdr, &result)) return result;
    if (!IsHandleValid(hSelf)) return 0;
    CWndPort* pParent = Parent();
    if (!pParent) return 0;
    return pParent->Dispatch(WM_NOTIFY, WPARAM(ID()), reinterpret_cast<LPARAM>(pHdr));
}

BOOL CWndGlue::Destroy() {
    const HWND hSelf = Handle();
    // Owned windows go first, as they would with their owner; by handle, since one may
    // take another with it.
    std::vector<HWND> owned;
    for (CWndPort* p : OwnedWindows()) owned.push_back(p->Handle());
    for (HWND h : owned) {
        CWndPort* p = FromHandle(h);
        if (CWnd* pWnd = p ? p->Object() : nullptr) pWnd->DestroyWindow();
    }
    if (!IsHandleValid(hSelf)) return FALSE;
    QWidget* w = Widget();
    w->hide();
    std::vector<HWND> handles;
    CollectTree(this, handles);
    for (HWND h : handles) {
        if (CWndPort* p = FromHandle(h)) p->Dispatch(WM_DESTROY, 0, 0);
    }
    if (!IsHandleValid(hSelf)) return TRUE;
    // Program objects (not the layer's own) get PostNcDestroy, children first.
    std::vector<CWnd*> objects;
    for (auto it = handles.rbegin(); it != handles.rend(); ++it) {
        CWndPort* p = FromHandle(*it);
        if (p && p->Object() && !p->IsTemporary(p->Object())) objects.push_back(p->Object());
    }
    CWinApp* pApp = AfxGetApp();
    if (pApp && pApp->m_pMainWnd && pApp->m_pMainWnd->GetSafeHwnd() == hSelf) pApp->m_pMainWnd = nullptr;
    // The widget takes this record with it: from here on only what was read before.
    delete w;
    for (CWnd* pWnd : objects) pWnd->PostNcDestroy();
    return TRUE;
}
