// CWnd over the window records: message lookup in the maps, the ordinary behaviour of
// the messages the program sends, geometry, text, icons, menus and destruction.
#include "platform/window/wnd.h"

#include <algorithm>
#include <cstring>

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include "platform/window/dropfiles.h"
#include "platform/window/pump.h"
#include "platform/window/qt/qt_gdi.h"
#include "platform/window/qt/qt_msgcontext.h"
#include "platform/window/qt/qt_wndport.h"
#include "platform/window/qt/qtconv.h"

// These four are markers, told apart by address and not by content. SetWindowPos tests for
// wndTopMost and wndNoTopMost; the other two leave the stacking as it is.
const CWnd CWnd::wndTop;
const CWnd CWnd::wndBottom;
const CWnd CWnd::wndTopMost;
const CWnd CWnd::wndNoTopMost;

namespace {

// Message number under which a reflected notification runs, so Default() inside a
// reflected handler finds no Qt default of some other message.
constexpr UINT kReflectedNotify = 0x2000 + WM_NOTIFY;

}  // namespace

CWnd::CWnd() = default;

// The object may die before its window. The window's record points back to the object, so it must
// be detached, or later messages would go to freed memory.
CWnd::~CWnd() {
    if (m_pPort) m_pPort->Detach(this);
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    CWndPort* p = CWndPort::FromHandle(hWnd);
    return p ? p->Object() : nullptr;
}

const CMessageMap* CWnd::GetThisMessageMap() {
    static const CMessageMap map(nullptr, {});
    return &map;
}

const CMessageMap* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

// Looks the entry up first, so that without one the answer is FALSE and *pResult stays untouched.
// With a window, the call goes through Dispatch under the private number and WindowProc finds the
// same entry again; without a window the handler is invoked directly.
BOOL CWnd::ReflectNotify(NMHDR* pHdr, LRESULT* pResult) {
    const CMessageEntry* e = FindMessageEntry(GetMessageMap(), CMessageEntry::Kind::NotifyReflect, pHdr->code, 0);
    if (!e) return FALSE;
    *pResult = m_pPort ? m_pPort->Dispatch(kReflectedNotify, WPARAM(pHdr->idFrom), reinterpret_cast<LPARAM>(pHdr))
                       : e->invoke(this, WPARAM(pHdr->idFrom), reinterpret_cast<LPARAM>(pHdr));
    return TRUE;
}

// Turns a message into a lookup key by its kind. WM_COMMAND splits wParam: 0x000003E9 is code 0
// (BN_CLICKED) and id 1001. WM_NOTIFY reads code and id from the header; with a null header no
// entry is sought and DefWindowProc gets the message.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const CMessageMap* pMap = GetMessageMap();
    const CMessageEntry* e = nullptr;
    if (message == WM_COMMAND) {
        e = FindMessageEntry(pMap, CMessageEntry::Kind::Command, HIWORD(wParam), LOWORD(wParam));
    } else if (message == WM_NOTIFY) {
        const auto* pHdr = reinterpret_cast<const NMHDR*>(lParam);
        if (pHdr) e = FindMessageEntry(pMap, CMessageEntry::Kind::Notify, pHdr->code, UINT(pHdr->idFrom));
    } else if (message == kReflectedNotify) {
        const auto* pHdr = reinterpret_cast<const NMHDR*>(lParam);
        e = FindMessageEntry(pMap, CMessageEntry::Kind::NotifyReflect, pHdr->code, 0);
    } else {
        e = FindMessageEntry(pMap, CMessageEntry::Kind::Message, message, 0);
    }
    if (e) return e->invoke(this, wParam, lParam);
    return DefWindowProc(message, wParam, lParam);
}

// Replays the message from the current context with its original parameters, so a handler cannot
// alter them by changing its own arguments. Returns 0 when no message is being handled or the
// current one is for another window, as after this object was detached.
LRESULT CWnd::Default() {
    CMsgContext* ctx = CurrentMsgContext();
    if (!ctx || ctx->hWnd != m_hWnd) return 0;
    return DefWindowProc(ctx->message, ctx->wParam, ctx->lParam);
}

// Works in two stages. The Qt default runs when the current context is for this window and this
// very message, has such a default and has not run it yet; otherwise the switch below supplies the
// behaviour.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    CMsgContext* ctx = CurrentMsgContext();
    if (ctx && ctx->hWnd == m_hWnd && ctx->message == message && ctx->pQtDefault && !ctx->bDefaultRan) {
        // Set before the call, so that if the Qt code comes back here under the same context it
        // gets the switch and does not run the default a second time.
        ctx->bDefaultRan = true;
        return (*ctx->pQtDefault)();
    }
    CWndPort* p = m_pPort;
    if (!p) return 0;
    QWidget* w = p->Widget();
    switch (message) {
    case WM_SETTEXT: SetWindowText(reinterpret_cast<LPCTSTR>(lParam)); return TRUE;
    case WM_GETTEXT: return GetWindowText(reinterpret_cast<LPTSTR>(lParam), int(wParam));
    case WM_SETICON: return reinterpret_cast<LRESULT>(p->SetIcon(wParam == ICON_BIG, reinterpret_cast<HICON>(lParam)));
    case WM_ICONERASEBKGND:
    case WM_ERASEBKGND: {
        auto* hDC = reinterpret_cast<HDC>(wParam);
        if (hDC && hDC->pPainter) hDC->pPainter->fillRect(w->rect(), w->palette().brush(w->backgroundRole()));
        return 1;
    }
    case BM_GETCHECK: return p->IsChecked() ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK: p->SetChecked(wParam == BST_CHECKED); return 0;
    case WM_SYSCOMMAND:
        switch (UINT(wParam) & 0xFFF0) {
        // Goes by way of WM_CLOSE and does not destroy directly, so a handler for WM_CLOSE can
        // keep the window open by not calling Default().
        case SC_CLOSE: return SendMessage(WM_CLOSE);
        case SC_MINIMIZE: w->showMinimized(); return 0;
        case SC_MAXIMIZE: w->showMaximized(); return 0;
        case SC_RESTORE: w->showNormal(); return 0;
        default: return 0;
        }
    case WM_CLOSE: DestroyWindow(); return 0;
    // A handler that calls Default() after reading the drop may end up here, where the handle is
    // freed, so it must not use or finish the handle afterwards.
    case WM_DROPFILES:
        // Nobody took the drop: free it, as its owner would have.
        DragFinish(reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_GETMINMAXINFO:
    case WM_PAINT:
    default: return 0;
    }
}

void CWnd::PostNcDestroy() {}

// These handlers ignore their arguments, since Default() takes the originals from the message
// context. Called while no message for this window is being handled, they do nothing.
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnDestroy() { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
void CWnd::OnDropFiles(HDROP) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }

CWnd* CWnd::GetDlgItem(int nID) const {
    if (!m_pPort) return nullptr;
    CWndPort* p = m_pPort->FindChild(nID);
    return p ? p->Object() : nullptr;
}

int CWnd::GetDlgCtrlID() const { return m_pPort ? m_pPort->ID() : 0; }

CWnd* CWnd::GetParent() const {
    if (!m_pPort) return nullptr;
    CWndPort* p = m_pPort->Parent();
    return p ? p->Object() : nullptr;
}

CWnd* CWnd::GetTopLevelParent() const {
    if (!m_pPort) return nullptr;
    CWndPort* p = CWndPort::FromWidget(m_pPort->Widget()->window());
    return p ? p->Object() : nullptr;
}

void CWnd::SetWindowText(LPCTSTR lpszString) {
    if (!m_pPort) return;
    // The explicit CString picks the other overload; passing the bare pointer would call this one
    // again without end.
    SetWindowText(CString(lpszString ? lpszString : ""));
}

void CWnd::SetWindowText(const CString& text) {
    if (m_pPort) m_pPort->SetText(text);
}

void CWnd::GetWindowText(CString& rString) const { rString = m_pPort ? m_pPort->Text() : CString(); }

// nMaxCount includes the terminator: with 5 and the text "Search", four characters and the zero
// are written and 4 is returned. A null buffer or a count below 1 writes nothing.
int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const {
    if (!lpszStringBuf || nMaxCount <= 0) return 0;
    const CString& s = m_pPort ? m_pPort->Text() : CString();
    const int n = std::min(s.GetLength(), nMaxCount - 1);
    std::memcpy(lpszStringBuf, s.GetString(), size_t(n));
    lpszStringBuf[n] = '\0';
    return n;
}

int CWnd::GetWindowTextLength() const { return m_pPort ? m_pPort->Text().GetLength() : 0; }

BOOL CWnd::EnableWindow(BOOL bEnable) {
    if (!m_pPort) return FALSE;
    // The result tells whether the window was disabled before, not whether the call worked, so it
    // is read ahead of the change. Qt also counts a widget as disabled while its parent is.
    const BOOL bWasDisabled = !m_pPort->Widget()->isEnabled();
    m_pPort->Widget()->setEnabled(bEnable != FALSE);
    return bWasDisabled;
}

BOOL CWnd::IsWindowEnabled() const { return m_pPort && m_pPort->Widget()->isEnabled(); }

BOOL CWnd::ShowWindow(int nCmdShow) {
    if (!m_pPort) return FALSE;
    const BOOL bWasVisible = !m_pPort->Widget()->isHidden();
    m_pPort->Show(nCmdShow);
    return bWasVisible;
}

BOOL CWnd::IsWindowVisible() const { return m_pPort && m_pPort->Widget()->isVisible(); }
BOOL CWnd::IsIconic() const { return m_pPort && m_pPort->Widget()->isMinimized(); }
BOOL CWnd::IsZoomed() const { return m_pPort && m_pPort->Widget()->isMaximized(); }

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    if (!m_pPort) return;
    m_pPort->Place(RECT{x, y, x + nWidth, y + nHeight});
    if (bRepaint) m_pPort->Widget()->update();
}

void CWnd::MoveWindow(const RECT* lpRect, BOOL bRepaint) {
    if (lpRect)
        MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
    if (!m_pPort) return;
    const bool bOwner = pAlternateOwner && pAlternateOwner->m_pPort;
    m_pPort->Center(bOwner ? pAlternateOwner->m_pPort->Widget()->window() : nullptr);
}

// Stacking comes first, then geometry, then showing, so a window shown by this call appears
// already in place.
BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    CWndPort* p = m_pPort;
    if (!p) return FALSE;
    QWidget* w = p->Widget();
    if (!(nFlags & SWP_NOZORDER)) {
        if (pWndInsertAfter == &wndTopMost)
            p->SetStaysOnTop(true);
        else if (pWndInsertAfter == &wndNoTopMost)
            p->SetStaysOnTop(false);
    }
    if (!(nFlags & SWP_NOMOVE) || !(nFlags & SWP_NOSIZE)) {
        // A part excluded by its flag is refilled from the current placement. With SWP_NOSIZE, x
        // 50, y 60 and a window at {10, 20, 310, 220}, MoveWindow gets 50, 60, 300, 200.
        const RECT r = p->Placement();
        const int nx = (nFlags & SWP_NOMOVE) ? r.left : x;
        const int ny = (nFlags & SWP_NOMOVE) ? r.top : y;
        const int nw = (nFlags & SWP_NOSIZE) ? r.right - r.left : cx;
        const int nh = (nFlags & SWP_NOSIZE) ? r.bottom - r.top : cy;
        MoveWindow(nx, ny, nw, nh, TRUE);
    }
    if (nFlags & SWP_SHOWWINDOW) {
        // The attribute holds for this one show() and is cleared after it, or later shows would
        // not activate the window either.
        w->setAttribute(Qt::WA_ShowWithoutActivating, (nFlags & SWP_NOACTIVATE) != 0);
        w->show();
        w->setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
    return TRUE;
}

BOOL CWnd::IsTopMost() const { return m_pPort && (m_pPort->Widget()->windowFlags() & Qt::WindowStaysOnTopHint); }

void CWnd::GetClientRect(RECT* lpRect) const {
    if (!lpRect) return;
    *lpRect = RECT{};
    if (!m_pPort) return;
    const QWidget* c = m_pPort->Client();
    if (m_pPort->Widget()->isMinimized()) return;
    lpRect->right = c->width();
    lpRect->bottom = c->height();
}

void CWnd::GetWindowRect(RECT* lpRect) const {
    if (!lpRect) return;
    *lpRect = m_pPort ? m_pPort->WindowRect() : RECT{};
}

void CWnd::ClientToScreen(POINT* lpPoint) const {
    if (!lpPoint || !m_pPort) return;
    *lpPoint = qtconv::fromQPoint(m_pPort->Client()->mapToGlobal(qtconv::toQPoint(*lpPoint)));
}

void CWnd::ScreenToClient(POINT* lpPoint) const {
    if (!lpPoint || !m_pPort) return;
    *lpPoint = qtconv::fromQPoint(m_pPort->Client()->mapFromGlobal(qtconv::toQPoint(*lpPoint)));
}

BOOL CWnd::RedrawWindow(const RECT* lpRectUpdate, void*, UINT flags) {
    if (!m_pPort) return FALSE;
    QWidget* c = m_pPort->Client();
    const QRect r = lpRectUpdate ? qtconv::toQRect(*lpRectUpdate) : c->rect();
    // update() queues a repaint that Qt may merge with others, while repaint() paints before
    // returning. RDW_UPDATENOW alone therefore paints the rectangle even if nothing was
    // invalidated.
    if (flags & (RDW_INVALIDATE | RDW_ERASE)) c->update(r);
    if ((flags & RDW_UPDATENOW) && c->isVisible()) c->repaint(r);
    return TRUE;
}

void CWnd::UpdateWindow() {
    if (!m_pPort) return;
    QWidget* c = m_pPort->Client();
    // Paints the whole client area at once, even when nothing is pending. Called from inside a
    // paint handler, repaint() could recurse without end.
    if (c->isVisible()) c->repaint();
}

void CWnd::Invalidate(BOOL) {
    if (m_pPort) m_pPort->Client()->update();
}

CWnd* CWnd::SetFocus() {
    CWnd* pOld = GetFocus();
    if (m_pPort) m_pPort->Widget()->setFocus(Qt::OtherFocusReason);
    return pOld;
}

CWnd* CWnd::GetFocus() {
    // The focused widget may be an inner part without a window record, so the walk goes up to the
    // nearest ancestor that has one.
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (CWndPort* p = CWndPort::FromWidget(w)) return p->Object();
    }
    return nullptr;
}

BOOL CWnd::DestroyWindow() { return m_pPort ? m_pPort->Destroy() : FALSE; }

DWORD CWnd::GetStyle() const {
    if (!m_pPort) return 0;
    const QWidget* w = m_pPort->Widget();
    // Visible and disabled are read live from the widget, not from the stored style. A stored
    // 0x50010000 (child, visible, tab stop) gives 0x40010000 once the enabled control is hidden.
    DWORD s = m_pPort->Style() & ~(WS_VISIBLE | WS_DISABLED);
    if (!w->isHidden()) s |= WS_VISIBLE;
    if (!w->isEnabled()) s |= WS_DISABLED;
    if (w->isWindow() && w->isMinimized()) s |= WS_MINIMIZE;
    return s;
}

DWORD CWnd::GetExStyle() const {
    if (!m_pPort) return 0;
    DWORD s = m_pPort->ExStyle() & ~WS_EX_TOPMOST;
    if (IsTopMost()) s |= WS_EX_TOPMOST;
    return s;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_pPort) return 0;
    return m_pPort->Dispatch(message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_pPort) return FALSE;
    // The message is handled later, so data that wParam or lParam points at must outlive this
    // call; TRUE means queued, not handled.
    PostWindowMessage(m_hWnd, message, wParam, lParam);
    return TRUE;
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

HICON CWnd::GetIcon(BOOL bBigIcon) const { return m_pPort ? m_pPort->Icon(bBigIcon != FALSE) : nullptr; }

CMenu* CWnd::GetSystemMenu(BOOL bRevert) { return m_pPort ? m_pPort->SystemMenu(bRevert != FALSE) : nullptr; }

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    if (!pParent || !pParent->m_pPort) return FALSE;
    CWndPort* p = pParent->m_pPort->FindChild(int(nID));
    return p ? SubclassWindow(p->Handle()) : FALSE;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    CWndPort* p = CWndPort::FromHandle(hWnd);
    // An object serves one window at a time: if already attached, it must be released with
    // UnsubclassWindow first.
    if (!p || m_hWnd) return FALSE;
    p->Attach(this);
    return TRUE;
}

HWND CWnd::UnsubclassWindow() {
    // Read before Detach, because m_hWnd is non-null only while attached.
    HWND h = m_hWnd;
    if (m_pPort) m_pPort->Detach(this);
    return h;
}

QWidget* CWnd::GetWidget() const { return m_pPort ? m_pPort->Widget() : nullptr; }

int GetSystemMetrics(int nIndex) {
    switch (nIndex) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
        QScreen* s = QGuiApplication::primaryScreen();
        if (!s) return 0;
        return nIndex == SM_CXSCREEN ? s->geometry().width() : s->geometry().height();
    }
    case SM_CXVSCROLL:
        return QApplication::style() ? QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
    case SM_CXICON:
    // Matches the 32 by 32 square that CPaintDC::DrawIcon paints; a handler that centres an icon
    // by these metrics relies on the two agreeing.
    case SM_CYICON: return 32;
    default: return 0;
    }
}

COLORREF GetSysColor(int nIndex) {
    const QPalette p = QApplication::palette();
    switch (nIndex) {
    case COLOR_WINDOW: return qtconv::fromQColor(p.color(QPalette::Base));
    case COLOR_WINDOWTEXT: return qtconv::fromQColor(p.color(QPalette::Text));
    case COLOR_HIGHLIGHT: return qtconv::fromQColor(p.color(QPalette::Highlight));
    case COLOR_BTNFACE: return qtconv::fromQColor(p.color(QPalette::Button));
    default: return 0;
    }
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem) {
    // A separator drops the id and text given with it; other items are stored as plain MF_STRING,
    // whatever further flags came in.
    if (nFlags & MF_SEPARATOR) {
        m_items.push_back({MF_SEPARATOR, 0, CString()});
    } else {
        m_items.push_back({MF_STRING, nIDNewItem, CString(lpszNewItem ? lpszNewItem : "")});
    }
    return TRUE;
}

int CMenu::GetMenuItemCount() const { return int(m_items.size()); }

UINT CMenu::GetMenuItemID(int nPos) const {
    if (nPos < 0 || nPos >= int(m_items.size())) return UINT(-1);
    return m_items[size_t(nPos)].nFlags & MF_SEPARATOR ? 0 : UINT(m_items[size_t(nPos)].nID);
}

CString CMenu::GetMenuString(int nPos) const {
    if (nPos < 0 || nPos >= int(m_items.size())) return CString();
    return m_items[size_t(nPos)].text;
}

UINT CMenu::GetMenuState(int nPos) const {
    if (nPos < 0 || nPos >= int(m_items.size())) return UINT(-1);
    return m_items[size_t(nPos)].nFlags;
}

BEGIN_MESSAGE_MAP(CButton, CWnd)
END_MESSAGE_MAP()

int CButton::GetCheck() const { return int(const_cast<CButton*>(this)->SendMessage(BM_GETCHECK)); }

void CButton::SetCheck(int nCheck) { SendMessage(BM_SETCHECK, WPARAM(nCheck)); }

// Outside painting m_hDC stays null, so DrawIcon returns FALSE and the destructor has nothing to
// free. Keep the object local to the paint handler, because its QPainter must end before the paint
// event does.
CPaintDC::CPaintDC(CWnd* pWnd) : m_pWnd(pWnd) {
    CWndPort* p = pWnd ? CWndPort::FromHandle(pWnd->GetSafeHwnd()) : nullptr;
    if (!p || !p->InPaint()) return;  // painting happens only inside a paint event
    m_hDC = new HDC__;
    m_hDC->pWidget = p->Widget();
    m_hDC->pPainter = new QPainter(p->Widget());
}

CPaintDC::~CPaintDC() {
    if (!m_hDC) return;
    delete m_hDC->pPainter;
    delete m_hDC;
}

BOOL CPaintDC::DrawIcon(int x, int y, HICON hIcon) {
    if (!m_hDC || !hIcon) return FALSE;
    // The square is in logical units, and the pixmap is asked for at the device's pixel ratio to
    // stay sharp: at ratio 2 the 32 units cover 64 device pixels.
    m_hDC->pPainter->drawPixmap(qtconv::toQRect(RECT{x, y, x + 32, y + 32}),
                                IconPixmap(hIcon, m_hDC->pPainter->device()->devicePixelRatioF()));
    return TRUE;
}
