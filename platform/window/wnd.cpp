// CWnd over the window records: message lookup in the maps, the ordinary behaviour of
// the messages the program sends, geometry, text, icons, menus and destruction.
#include "platform/window/wnd.h"

#include <algorithm>
#include <cstring>

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include "platform/window/dropfiles.h"
#include "platform/window/listdata.h"
#include "platform/window/pump.h"
#include "platform/window/qt/qt_controls.h"
#include "platform/window/qt/qt_dialog.h"
#include "platform/window/qt/qt_gdi.h"
#include "platform/window/qt/qt_listview.h"
#include "platform/window/qt/qt_wndglue.h"
#include "platform/window/qt/qtconv.h"
#include "platform/window/winapp.h"

const CWnd CWnd::wndTop;
const CWnd CWnd::wndBottom;
const CWnd CWnd::wndTopMost;
const CWnd CWnd::wndNoTopMost;

namespace {

// Message number under which a reflected notification runs, so Default() inside a
// reflected handler finds no Qt default of some other message.
constexpr UINT kReflectedNotify = 0x2000 + WM_NOTIFY;

const CMessageEntry* FindEntry(const CMessageMap* pMap, CMessageEntry::Kind kind, UINT nMessage, UINT nID) {
    for (; pMap; pMap = pMap->GetBase()) {
        for (const CMessageEntry& e : pMap->GetEntries()) {
            if (e.kind != kind || e.nMessage != nMessage) continue;
            if ((kind == CMessageEntry::Kind::Command || kind == CMessageEntry::Kind::Notify) && e.nID != nID) continue;
            return &e;
        }
    }
    return nullptr;
}

QWidget* ClientWidget(CWndGlue* g) {
    if (g->m_kind == WndKind::ListView) return static_cast<CListViewWidget*>(g->m_pWidget)->viewport();
    return g->m_pWidget;
}

CTopLevelWidget* TopLevelOf(CWndGlue* g) {
    return g && g->m_kind == WndKind::TopLevel ? static_cast<CTopLevelWidget*>(g->m_pWidget) : nullptr;
}

}  // namespace

bool HasCommandHandler(const CWnd* pWnd, UINT nID) {
    return pWnd && FindEntry(pWnd->GetMessageMap(), CMessageEntry::Kind::Command, BN_CLICKED, nID) != nullptr;
}

CWnd::CWnd() = default;

CWnd::~CWnd() {
    if (m_pGlue) m_pGlue->Detach(this);
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    CWndGlue* g = CWndGlue::FromHandle(hWnd);
    return g ? g->Object() : nullptr;
}

const CMessageMap* CWnd::GetThisMessageMap() {
    static const CMessageMap map(nullptr, {});
    return &map;
}

const CMessageMap* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

BOOL CWnd::ReflectNotify(NMHDR* pHdr, LRESULT* pResult) {
    const CMessageEntry* e = FindEntry(GetMessageMap(), CMessageEntry::Kind::NotifyReflect, pHdr->code, 0);
    if (!e) return FALSE;
    *pResult = m_pGlue ? m_pGlue->Dispatch(kReflectedNotify, WPARAM(pHdr->idFrom), reinterpret_cast<LPARAM>(pHdr))
                       : e->invoke(this, WPARAM(pHdr->idFrom), reinterpret_cast<LPARAM>(pHdr));
    return TRUE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const CMessageMap* pMap = GetMessageMap();
    const CMessageEntry* e = nullptr;
    if (message == WM_COMMAND) {
        e = FindEntry(pMap, CMessageEntry::Kind::Command, HIWORD(wParam), LOWORD(wParam));
    } else if (message == WM_NOTIFY) {
        const auto* pHdr = reinterpret_cast<const NMHDR*>(lParam);
        if (pHdr) e = FindEntry(pMap, CMessageEntry::Kind::Notify, pHdr->code, UINT(pHdr->idFrom));
    } else if (message == kReflectedNotify) {
        const auto* pHdr = reinterpret_cast<const NMHDR*>(lParam);
        e = FindEntry(pMap, CMessageEntry::Kind::NotifyReflect, pHdr->code, 0);
    } else {
        e = FindEntry(pMap, CMessageEntry::Kind::Message, message, 0);
    }
    if (e) return e->invoke(this, wParam, lParam);
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::Default() {
    CMsgContext* ctx = CurrentMsgContext();
    if (!ctx || ctx->hWnd != m_hWnd) return 0;
    return DefWindowProc(ctx->message, ctx->wParam, ctx->lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    CMsgContext* ctx = CurrentMsgContext();
    if (ctx && ctx->hWnd == m_hWnd && ctx->message == message && ctx->pQtDefault && !ctx->bDefaultRan) {
        ctx->bDefaultRan = true;
        return (*ctx->pQtDefault)();
    }
    CWndGlue* g = m_pGlue;
    if (!g) return 0;
    switch (message) {
    case WM_SETTEXT: SetWindowText(reinterpret_cast<LPCTSTR>(lParam)); return TRUE;
    case WM_GETTEXT: return GetWindowText(reinterpret_cast<LPTSTR>(lParam), int(wParam));
    case WM_SETICON: {
        const int i = wParam == ICON_BIG ? 1 : 0;
        HICON hOld = g->m_hIcon[i];
        g->m_hIcon[i] = reinterpret_cast<HICON>(lParam);
        if (g->m_kind == WndKind::TopLevel) {
            QIcon icon;
            for (HICON h : g->m_hIcon) {
                if (h) icon.addPixmap(h->pixmap);
                if (h && !h->pixmapDouble.isNull()) icon.addPixmap(h->pixmapDouble);
            }
            g->m_pWidget->setWindowIcon(icon);
        }
        return reinterpret_cast<LRESULT>(hOld);
    }
    case WM_ICONERASEBKGND:
    case WM_ERASEBKGND: {
        auto* hDC = reinterpret_cast<HDC>(wParam);
        if (hDC && hDC->pPainter) {
            hDC->pPainter->fillRect(g->m_pWidget->rect(),
                                    g->m_pWidget->palette().brush(g->m_pWidget->backgroundRole()));
        }
        return 1;
    }
    case BM_GETCHECK:
        if (g->m_kind == WndKind::CheckBox) {
            return static_cast<QCheckBox*>(g->m_pWidget)->isChecked() ? BST_CHECKED : BST_UNCHECKED;
        }
        return BST_UNCHECKED;
    case BM_SETCHECK:
        if (g->m_kind == WndKind::CheckBox) static_cast<QCheckBox*>(g->m_pWidget)->setChecked(wParam == BST_CHECKED);
        return 0;
    case WM_SYSCOMMAND:
        switch (UINT(wParam) & 0xFFF0) {
        case SC_CLOSE: return SendMessage(WM_CLOSE);
        case SC_MINIMIZE: g->m_pWidget->showMinimized(); return 0;
        case SC_MAXIMIZE: g->m_pWidget->showMaximized(); return 0;
        case SC_RESTORE: g->m_pWidget->showNormal(); return 0;
        default: return 0;
        }
    case WM_CLOSE: DestroyWindow(); return 0;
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
    if (!m_pGlue) return nullptr;
    CWndGlue* g = m_pGlue->FindChild(nID);
    return g ? g->Object() : nullptr;
}

int CWnd::GetDlgCtrlID() const { return m_pGlue ? m_pGlue->m_nID : 0; }

CWnd* CWnd::GetParent() const {
    if (!m_pGlue) return nullptr;
    CWndGlue* g = m_pGlue->ParentGlue();
    return g ? g->Object() : nullptr;
}

CWnd* CWnd::GetTopLevelParent() const {
    if (!m_pGlue) return nullptr;
    CWndGlue* g = CWndGlue::FromWidget(m_pGlue->m_pWidget->window());
    return g ? g->Object() : nullptr;
}

void CWnd::SetWindowText(LPCTSTR lpszString) {
    if (!m_pGlue) return;
    SetWindowText(CString(lpszString ? lpszString : ""));
}

void CWnd::SetWindowText(const CString& text) {
    CWndGlue* g = m_pGlue;
    if (!g) return;
    g->m_text = text;
    switch (g->m_kind) {
    case WndKind::Static: static_cast<CStaticWidget*>(g->m_pWidget)->TextChanged(); break;
    case WndKind::PushButton:
    case WndKind::CheckBox: static_cast<QAbstractButton*>(g->m_pWidget)->setText(qtconv::toQString(g->m_text)); break;
    case WndKind::TopLevel: g->m_pWidget->setWindowTitle(qtconv::toQString(g->m_text)); break;
    default: break;
    }
}

void CWnd::GetWindowText(CString& rString) const { rString = m_pGlue ? m_pGlue->m_text : CString(); }

int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const {
    if (!lpszStringBuf || nMaxCount <= 0) return 0;
    const CString& s = m_pGlue ? m_pGlue->m_text : CString();
    const int n = std::min(s.GetLength(), nMaxCount - 1);
    std::memcpy(lpszStringBuf, s.GetString(), size_t(n));
    lpszStringBuf[n] = '\0';
    return n;
}

int CWnd::GetWindowTextLength() const { return m_pGlue ? m_pGlue->m_text.GetLength() : 0; }

BOOL CWnd::EnableWindow(BOOL bEnable) {
    if (!m_pGlue) return FALSE;
    const BOOL bWasDisabled = !m_pGlue->m_pWidget->isEnabled();
    m_pGlue->m_pWidget->setEnabled(bEnable != FALSE);
    return bWasDisabled;
}

BOOL CWnd::IsWindowEnabled() const { return m_pGlue && m_pGlue->m_pWidget->isEnabled(); }

BOOL CWnd::ShowWindow(int nCmdShow) {
    if (!m_pGlue) return FALSE;
    QWidget* w = m_pGlue->m_pWidget;
    const BOOL bWasVisible = !w->isHidden();
    const bool bTop = m_pGlue->m_kind == WndKind::TopLevel;
    switch (nCmdShow) {
    case SW_HIDE: w->hide(); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        if (bTop)
            w->showMinimized();
        else
            w->show();
        break;
    case SW_SHOWMAXIMIZED:
        if (bTop)
            w->showMaximized();
        else
            w->show();
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        if (bTop)
            w->showNormal();
        else
            w->show();
        break;
    default: w->show(); break;
    }
    if (CTopLevelWidget* t = TopLevelOf(m_pGlue)) t->SendSizeIfChanged();
    return bWasVisible;
}

BOOL CWnd::IsWindowVisible() const { return m_pGlue && m_pGlue->m_pWidget->isVisible(); }
BOOL CWnd::IsIconic() const { return m_pGlue && m_pGlue->m_pWidget->isMinimized(); }
BOOL CWnd::IsZoomed() const { return m_pGlue && m_pGlue->m_pWidget->isMaximized(); }

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    CWndGlue* g = m_pGlue;
    if (!g) return;
    QWidget* w = g->m_pWidget;
    if (CTopLevelWidget* t = TopLevelOf(g)) {
        t->ApplyMinMaxInfo();
        t->SetOuterGeometry(qtconv::toQRect(RECT{x, y, x + nWidth, y + nHeight}));
    } else {
        w->setGeometry(x, y, std::max(0, nWidth), std::max(0, nHeight));
    }
    if (bRepaint) w->update();
}

void CWnd::MoveWindow(const RECT* lpRect, BOOL bRepaint) {
    if (lpRect)
        MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
    CWndGlue* g = m_pGlue;
    if (!g) return;
    QWidget* w = g->m_pWidget;
    if (g->m_kind != WndKind::TopLevel) {
        if (QWidget* p = w->parentWidget()) w->move((p->width() - w->width()) / 2, (p->height() - w->height()) / 2);
        return;
    }
    QWidget* pOwner =
        pAlternateOwner && pAlternateOwner->m_pGlue ? pAlternateOwner->m_pGlue->m_pWidget->window() : w->parentWidget();
    const QMargins m = static_cast<CTopLevelWidget*>(w)->FrameMargins();
    const QSize outer(w->width() + m.left() + m.right(), w->height() + m.top() + m.bottom());
    QRect area;
    if (pOwner && pOwner->isVisible() && !pOwner->isMinimized()) {
        area = pOwner->frameGeometry();
    } else {
        area = WorkArea(pOwner ? pOwner : w);
    }
    int x = area.x() + (area.width() - outer.width()) / 2;
    int y = area.y() + (area.height() - outer.height()) / 2;
    // Keep the window inside the work area, title bar first.
    const QRect work = WorkArea(pOwner ? pOwner : w);
    x = std::max(work.left(), std::min(x, work.left() + work.width() - outer.width()));
    y = std::max(work.top(), std::min(y, work.top() + work.height() - outer.height()));
    w->move(x, y);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    CWndGlue* g = m_pGlue;
    if (!g) return FALSE;
    QWidget* w = g->m_pWidget;
    CTopLevelWidget* t = TopLevelOf(g);
    if (t && !(nFlags & SWP_NOZORDER)) {
        if (pWndInsertAfter == &wndTopMost)
            t->SetStaysOnTop(true);
        else if (pWndInsertAfter == &wndNoTopMost)
            t->SetStaysOnTop(false);
    }
    if (!(nFlags & SWP_NOMOVE) || !(nFlags & SWP_NOSIZE)) {
        RECT r;
        GetWindowRect(&r);
        if (!t && w->parentWidget()) {
            r = qtconv::fromQRect(w->geometry());
        }
        const int nx = (nFlags & SWP_NOMOVE) ? r.left : x;
        const int ny = (nFlags & SWP_NOMOVE) ? r.top : y;
        const int nw = (nFlags & SWP_NOSIZE) ? r.right - r.left : cx;
        const int nh = (nFlags & SWP_NOSIZE) ? r.bottom - r.top : cy;
        MoveWindow(nx, ny, nw, nh, TRUE);
    }
    if (nFlags & SWP_SHOWWINDOW) {
        w->setAttribute(Qt::WA_ShowWithoutActivating, (nFlags & SWP_NOACTIVATE) != 0);
        w->show();
        w->setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
    return TRUE;
}

BOOL CWnd::IsTopMost() const { return m_pGlue && (m_pGlue->m_pWidget->windowFlags() & Qt::WindowStaysOnTopHint); }

void CWnd::GetClientRect(RECT* lpRect) const {
    if (!lpRect) return;
    *lpRect = RECT{};
    if (!m_pGlue) return;
    const QWidget* c = ClientWidget(m_pGlue);
    if (m_pGlue->m_pWidget->isMinimized()) return;
    lpRect->right = c->width();
    lpRect->bottom = c->height();
}

void CWnd::GetWindowRect(RECT* lpRect) const {
    if (!lpRect) return;
    *lpRect = RECT{};
    if (!m_pGlue) return;
    const QWidget* w = m_pGlue->m_pWidget;
    if (m_pGlue->m_kind == WndKind::TopLevel) {
        const QMargins m = static_cast<const CTopLevelWidget*>(w)->FrameMargins();
        const QRect g = w->geometry();
        *lpRect = qtconv::fromQRect(g.marginsAdded(m));
    } else {
        const QPoint tl = w->mapToGlobal(QPoint(0, 0));
        *lpRect = qtconv::fromQRect(QRect(tl, w->size()));
    }
}

void CWnd::ClientToScreen(POINT* lpPoint) const {
    if (!lpPoint || !m_pGlue) return;
    *lpPoint = qtconv::fromQPoint(ClientWidget(m_pGlue)->mapToGlobal(qtconv::toQPoint(*lpPoint)));
}

void CWnd::ScreenToClient(POINT* lpPoint) const {
    if (!lpPoint || !m_pGlue) return;
    *lpPoint = qtconv::fromQPoint(ClientWidget(m_pGlue)->mapFromGlobal(qtconv::toQPoint(*lpPoint)));
}

BOOL CWnd::RedrawWindow(const RECT* lpRectUpdate, void*, UINT flags) {
    if (!m_pGlue) return FALSE;
    QWidget* c = ClientWidget(m_pGlue);
    const QRect r = lpRectUpdate ? qtconv::toQRect(*lpRectUpdate) : c->rect();
    if (flags & (RDW_INVALIDATE | RDW_ERASE)) c->update(r);
    if ((flags & RDW_UPDATENOW) && c->isVisible()) c->repaint(r);
    return TRUE;
}

void CWnd::UpdateWindow() {
    if (!m_pGlue) return;
    QWidget* c = ClientWidget(m_pGlue);
    if (c->isVisible()) c->repaint();
}

void CWnd::Invalidate(BOOL) {
    if (m_pGlue) ClientWidget(m_pGlue)->update();
}

CWnd* CWnd::SetFocus() {
    CWnd* pOld = GetFocus();
    if (m_pGlue) m_pGlue->m_pWidget->setFocus(Qt::OtherFocusReason);
    return pOld;
}

CWnd* CWnd::GetFocus() {
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (CWndGlue* g = CWndGlue::FromWidget(w)) return g->Object();
    }
    return nullptr;
}

namespace {
void CollectTree(CWndGlue* g, std::vector<CWndGlue*>& out) {
    out.push_back(g);
    const auto children = g->m_pWidget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* w : children) {
        CWndGlue* c = CWndGlue::FromWidget(w);
        if (c && c->m_kind != WndKind::TopLevel) CollectTree(c, out);
    }
}
}  // namespace

BOOL CWnd::DestroyWindow() {
    CWndGlue* g = m_pGlue;
    if (!g) return FALSE;
    QWidget* w = g->m_pWidget;
    // Owned windows go first, as they would with their owner.
    const auto owned = w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* o : owned) {
        CWndGlue* og = CWndGlue::FromWidget(o);
        if (og && og->m_kind == WndKind::TopLevel && og->Object()) og->Object()->DestroyWindow();
    }
    if (!IsHandleValid(reinterpret_cast<HWND>(g))) return FALSE;
    w->hide();
    std::vector<CWndGlue*> tree;
    CollectTree(g, tree);
    std::vector<HWND> handles;
    for (CWndGlue* t : tree) handles.push_back(t->Handle());
    for (HWND h : handles) {
        if (CWndGlue* t = CWndGlue::FromHandle(h)) t->Dispatch(WM_DESTROY, 0, 0);
    }
    if (!IsHandleValid(reinterpret_cast<HWND>(g))) return TRUE;
    // Program objects (not the layer's temporaries) get PostNcDestroy, children first.
    std::vector<CWnd*> objects;
    for (auto it = handles.rbegin(); it != handles.rend(); ++it) {
        CWndGlue* t = CWndGlue::FromHandle(*it);
        if (t && t->Object() && !t->IsTemporary(t->Object())) objects.push_back(t->Object());
    }
    CWinApp* pApp = AfxGetApp();
    if (pApp && pApp->m_pMainWnd && pApp->m_pMainWnd->m_pGlue == g) pApp->m_pMainWnd = nullptr;
    delete w;
    for (CWnd* o : objects) o->PostNcDestroy();
    return TRUE;
}

DWORD CWnd::GetStyle() const {
    if (!m_pGlue) return 0;
    DWORD s = m_pGlue->m_dwStyle & ~(WS_VISIBLE | WS_DISABLED);
    if (!m_pGlue->m_pWidget->isHidden()) s |= WS_VISIBLE;
    if (!m_pGlue->m_pWidget->isEnabled()) s |= WS_DISABLED;
    if (m_pGlue->m_kind == WndKind::TopLevel && m_pGlue->m_pWidget->isMinimized()) s |= WS_MINIMIZE;
    return s;
}

DWORD CWnd::GetExStyle() const {
    if (!m_pGlue) return 0;
    DWORD s = m_pGlue->m_dwExStyle & ~WS_EX_TOPMOST;
    if (IsTopMost()) s |= WS_EX_TOPMOST;
    return s;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_pGlue) return 0;
    return m_pGlue->Dispatch(message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_pGlue) return FALSE;
    PostWindowMessage(m_hWnd, message, wParam, lParam);
    return TRUE;
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

HICON CWnd::GetIcon(BOOL bBigIcon) const { return m_pGlue ? m_pGlue->m_hIcon[bBigIcon ? 1 : 0] : nullptr; }

CMenu* CWnd::GetSystemMenu(BOOL bRevert) {
    CWndGlue* g = m_pGlue;
    if (!g || g->m_kind != WndKind::TopLevel || !(g->m_dwStyle & WS_SYSMENU)) return nullptr;
    if (bRevert) {
        g->m_pSysMenu.reset();
        return nullptr;
    }
    if (!g->m_pSysMenu) g->m_pSysMenu = std::make_unique<CMenu>();
    return g->m_pSysMenu.get();
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    if (!pParent || !pParent->m_pGlue) return FALSE;
    CWndGlue* g = pParent->m_pGlue->FindChild(int(nID));
    return g ? SubclassWindow(g->Handle()) : FALSE;
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    CWndGlue* g = CWndGlue::FromHandle(hWnd);
    if (!g || m_hWnd) return FALSE;
    g->Attach(this);
    return TRUE;
}

HWND CWnd::UnsubclassWindow() {
    HWND h = m_hWnd;
    if (m_pGlue) m_pGlue->Detach(this);
    return h;
}

QWidget* CWnd::GetWidget() const { return m_pGlue ? m_pGlue->m_pWidget : nullptr; }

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

CPaintDC::CPaintDC(CWnd* pWnd) : m_pWnd(pWnd) {
    QWidget* w = pWnd ? pWnd->GetWidget() : nullptr;
    auto* t = qobject_cast<CTopLevelWidget*>(w);
    if (!t || !t->InPaintEvent()) return;  // painting happens only inside a paint event
    m_hDC = new HDC__;
    m_hDC->pWidget = w;
    m_hDC->pPainter = new QPainter(w);
}

CPaintDC::~CPaintDC() {
    if (!m_hDC) return;
    delete m_hDC->pPainter;
    delete m_hDC;
}

BOOL CPaintDC::DrawIcon(int x, int y, HICON hIcon) {
    if (!m_hDC || !hIcon) return FALSE;
    m_hDC->pPainter->drawPixmap(qtconv::toQRect(RECT{x, y, x + 32, y + 32}),
                                IconPixmap(hIcon, m_hDC->pPainter->device()->devicePixelRatioF()));
    return TRUE;
}
