// Dialog windows: Qt window events in, dialog messages out.
#include "platform/window/qt/qt_dialog.h"

#include "platform/window/pump.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QWindow>

#include "platform/core/mbcodes.h"
#include "platform/window/dlgtemplate.h"
#include "platform/window/listctrl.h"
#include "platform/window/qt/qt_controls.h"
#include "platform/window/qt/qt_dlgfont.h"
#include "platform/window/qt/qt_gdi.h"
#include "platform/window/qt/qt_listview.h"
#include "platform/window/qt/qtconv.h"
#include "platform/window/resources.h"
#include "platform/window/winapp.h"

namespace {
// Frame margins of the last window the window manager framed; new windows are assumed
// to get the same until theirs are known.
QMargins g_lastKnownMargins;

QString MenuText(const CString& s) { return qtconv::toQString(s); }

// A top-level window's record: the window text is the title, the icons the window's; it
// shows minimised or maximised, moves and centres by its frame.
class CTopLevelGlue final : public CWndGlue {
public:
    explicit CTopLevelGlue(CTopLevelWidget* pTop) : CWndGlue(pTop), m_pTop(pTop) {}

    // Commands not named in the switch, such as SW_SHOW, go to show(), which leaves a minimised or
    // maximised state as it is.
    void Show(int nCmdShow) override {
        switch (nCmdShow) {
        case SW_HIDE: m_pTop->hide(); break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE: m_pTop->showMinimized(); break;
        case SW_SHOWMAXIMIZED: m_pTop->showMaximized(); break;
        case SW_SHOWNORMAL:
        case SW_RESTORE: m_pTop->showNormal(); break;
        default: m_pTop->show(); break;
        }
        // Qt may already have reported the change through resizeEvent or changeEvent during the
        // call above. SendSizeIfChanged compares with the last size sent, so this call adds no
        // second WM_SIZE in that case.
        m_pTop->SendSizeIfChanged();
    }
    void Place(const RECT& r) override {
        // The minimum size has to be in force before the geometry is set, because Qt clamps
        // resize() to it.
        m_pTop->ApplyMinMaxInfo();
        m_pTop->SetOuterGeometry(qtconv::toQRect(r));
    }
    RECT Placement() const override { return WindowRect(); }
    RECT WindowRect() const override { return qtconv::fromQRect(m_pTop->OuterGeometry()); }
    void Center(const QWidget* pOwner) override { m_pTop->Center(pOwner); }
    void SetStaysOnTop(bool bOnTop) override { m_pTop->SetStaysOnTop(bOnTop); }
    CMenu* SystemMenu(bool bRevert) override { return m_pTop->SystemMenu(bRevert); }
    bool InPaint() const override { return m_pTop->InPaintEvent(); }

protected:
    void TextChanged() override { m_pTop->setWindowTitle(qtconv::toQString(Text())); }
    void IconsChanged() override {
        QIcon icon;
        // Both icons and their second pixmaps, where present, go into one QIcon, from which Qt
        // picks by size. With neither icon set the QIcon stays null, which clears the window's own
        // icon.
        for (HICON h : {Icon(false), Icon(true)}) {
            if (h) icon.addPixmap(h->pixmap);
            if (h && !h->pixmapDouble.isNull()) icon.addPixmap(h->pixmapDouble);
        }
        m_pTop->setWindowIcon(icon);
    }

private:
    CTopLevelWidget* const m_pTop;
};
}  // namespace

// A null widget, or one without a screen, gets the primary screen. With no screen at all a fixed
// 1024 x 768 area stands in, so callers can calculate without a check.
QRect WorkArea(const QWidget* pWidget) {
    QScreen* s = pWidget && pWidget->screen() ? pWidget->screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

CTopLevelWidget::CTopLevelWidget(QWidget* pOwner, Qt::WindowFlags flags)
    : QWidget(pOwner, flags), m_pGlue(std::make_unique<CTopLevelGlue>(this)) {
    InstallHelpKey();
}

CTopLevelWidget::~CTopLevelWidget() {
    // The menu deletes itself on closing and the QPointer then turns null, so this deletes just a
    // menu that is still there, while the window's members still exist.
    if (m_pMenu) delete m_pMenu.data();
}

// A visible window answers with its own margins, even when they are still null; the shared value
// serves windows that are hidden or have no native window yet. Each non-null result also updates
// that shared value, so calling this has a lasting effect.
QMargins CTopLevelWidget::FrameMargins() const {
    if (QWindow* h = windowHandle(); h && isVisible()) {
        const QMargins m = h->frameMargins();
        if (!m.isNull()) g_lastKnownMargins = m;
        return m;
    }
    return g_lastKnownMargins;
}

QRect CTopLevelWidget::OuterGeometry() const { return geometry().marginsAdded(FrameMargins()); }

void CTopLevelWidget::Center(const QWidget* pOwner) {
    if (!pOwner) pOwner = parentWidget();
    const QMargins m = FrameMargins();
    // move() places the frame while width() and height() are the client's, so the margins are
    // added before centring.
    const QSize outer(width() + m.left() + m.right(), height() + m.top() + m.bottom());
    QRect area;
    // A hidden or minimised owner has no useful place on screen; it still chooses which screen's
    // work area is used.
    if (pOwner && pOwner->isVisible() && !pOwner->isMinimized()) {
        area = pOwner->frameGeometry();
    } else {
        area = WorkArea(pOwner ? pOwner : this);
    }
    int x = area.x() + (area.width() - outer.width()) / 2;
    int y = area.y() + (area.height() - outer.height()) / 2;
    // Keep the window inside the work area, title bar first.
    const QRect work = WorkArea(pOwner ? pOwner : this);
    // The outer max() makes the left edge win when the window is too wide. With a work area 1920
    // wide at 0 and a window of 2000, x starts at -40, min() gives -80 and max() gives 0, so the
    // excess runs off the right. The next line does the same for the top, which keeps the title
    // bar in view.
    x = std::max(work.left(), std::min(x, work.left() + work.width() - outer.width()));
    y = std::max(work.top(), std::min(y, work.top() + work.height() - outer.height()));
    move(x, y);
}

CMenu* CTopLevelWidget::SystemMenu(bool bRevert) {
    if (!(m_pGlue->Style() & WS_SYSMENU)) return nullptr;
    if (bRevert) {
        // This destroys the menu object, so a pointer returned by an earlier call must not be used
        // after a revert.
        m_pSysMenu.reset();
        return nullptr;
    }
    if (!m_pSysMenu) m_pSysMenu = std::make_unique<CMenu>();
    return m_pSysMenu.get();
}

// Size and type are compared together: going from maximised to restored is reported even at an
// equal size. A minimised window counts as 0 x 0. The members start at -1 x -1 and 0xFFFF, values
// no real state gives, so the first call sends.
void CTopLevelWidget::SendSizeIfChanged() {
    const bool bMin = isMinimized();
    const UINT nType = bMin ? SIZE_MINIMIZED : isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
    const QSize s = bMin ? QSize(0, 0) : size();
    if (s == m_sentSize && nType == m_nSentType) return;
    // Stored before the dispatch, since a WM_SIZE handler that resizes the window comes back into
    // this method and must be compared with the size it is just being told.
    m_sentSize = s;
    m_nSentType = nType;
    m_pGlue->Dispatch(WM_SIZE, nType, MAKELPARAM(s.width(), s.height()));
}

void CTopLevelWidget::ApplyMinMaxInfo() {
    const QRect work = WorkArea(this);
    const QRect whole = screen() ? screen()->virtualGeometry() : work;
    // The structure is filled with defaults first, so a handler need change just the fields it
    // cares about. Of its answer, ptMinTrackSize alone is read back.
    MINMAXINFO mmi{};
    mmi.ptMaxSize = POINT{work.width(), work.height()};
    mmi.ptMaxPosition = POINT{work.x(), work.y()};
    mmi.ptMinTrackSize = POINT{0, 0};
    mmi.ptMaxTrackSize = POINT{whole.width(), whole.height()};
    m_pGlue->Dispatch(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    // A fixed-size window has had its minimum and maximum set by setFixedSize; a new minimum would
    // undo that. The message has been sent all the same.
    if (!m_bResizable) return;
    // ptMinTrackSize is a window size; without a known frame it counts as client size.
    const QMargins m = FrameMargins();
    // With a minimum track size of 400 x 300 and margins of 4 left, 4 right, 30 top and 4 bottom,
    // the client minimum becomes 392 x 266. A frame larger than the track size gives 0.
    setMinimumSize(std::max(0, int(mmi.ptMinTrackSize.x) - m.left() - m.right()),
                   std::max(0, int(mmi.ptMinTrackSize.y) - m.top() - m.bottom()));
}

bool CTopLevelWidget::event(QEvent* e) {
    // Qt's own handling runs first, so FrameKnown sees the window as the event has left it.
    const bool result = QWidget::event(e);
    if (e->type() == QEvent::Move || e->type() == QEvent::Show || e->type() == QEvent::Resize) FrameKnown();
    return result;
}

void CTopLevelWidget::SetOuterGeometry(const QRect& outer) {
    // The request and the margins assumed for it are kept so that FrameKnown can redo the sum once
    // the real frame is known.
    m_requestedOuter = outer;
    m_assumedMargins = FrameMargins();
    const QMargins& m = m_assumedMargins;
    const int cw = std::max(0, outer.width() - m.left() - m.right());
    const int ch = std::max(0, outer.height() - m.top() - m.bottom());
    // A fixed size is both minimum and maximum, so resize() alone would be clamped to the old
    // size. It has to be replaced first.
    if (!m_bResizable) setFixedSize(cw, ch);
    move(outer.topLeft());
    resize(cw, ch);
    SendSizeIfChanged();
}

void CTopLevelWidget::FrameKnown() {
    QWindow* h = windowHandle();
    if (!h || !isVisible()) return;
    const QMargins m = h->frameMargins();
    // Null margins mean that no frame has been reported yet, or that there is none; neither may
    // overwrite the value shared by the windows.
    if (m.isNull()) return;
    g_lastKnownMargins = m;
    // m_minSizeMargins starts at -1 on each side, so the first real frame passes this test. Later
    // events with the same frame do not ask WM_GETMINMAXINFO again.
    if (m_bResizable && m != m_minSizeMargins) {
        m_minSizeMargins = m;
        ApplyMinMaxInfo();
    }
    // Applies to windows placed by SetOuterGeometry and in the normal state. Say 408 x 334 was
    // asked for with no margins known: the client got all of it. When margins of 4, 4, 30 and 4
    // turn up, the client shrinks to 400 x 300. The new margins are stored before resizing,
    // because the resize event leads back here through event().
    if (m_requestedOuter.isValid() && m != m_assumedMargins && windowState() == Qt::WindowNoState) {
        // The frame turned out other than assumed: keep the outer size asked for, and
        // the frame where it stands (it may have been centred since).
        m_assumedMargins = m;
        const int cw = std::max(0, m_requestedOuter.width() - m.left() - m.right());
        const int ch = std::max(0, m_requestedOuter.height() - m.top() - m.bottom());
        if (!m_bResizable) setFixedSize(cw, ch);
        resize(cw, ch);
        SendSizeIfChanged();
    }
}

void CTopLevelWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // A minimised window is reported by changeEvent, as a state change.
    if (!isMinimized()) SendSizeIfChanged();
}

void CTopLevelWidget::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange) SendSizeIfChanged();
}

void CTopLevelWidget::paintEvent(QPaintEvent* e) {
    m_bInPaint = true;
    // Qt's painting is handed to Dispatch as a callable instead of being run here. It captures the
    // event, which lives just as long as this call, so it must not be kept for later. m_bInPaint
    // is what the glue's InPaint answers meanwhile.
    m_pGlue->Dispatch(WM_PAINT, 0, 0, [this, e] {
        QWidget::paintEvent(e);
        return LRESULT(0);
    });
    m_bInPaint = false;
}

void CTopLevelWidget::closeEvent(QCloseEvent* e) {
    // The handler decides; SC_CLOSE's default ends a dialog as Cancel.
    e->ignore();
    m_pGlue->Dispatch(WM_SYSCOMMAND, SC_CLOSE, 0);
}

void CTopLevelWidget::keyPressEvent(QKeyEvent* e) {
    // The keypad's Enter carries KeypadModifier; without masking it, that key would fail the
    // no-modifier test below.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool bEnter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    const bool bEsc = e->key() == Qt::Key_Escape;
    if (InMessagePump() || mods != Qt::NoModifier || (!bEnter && !bEsc)) {
        QWidget::keyPressEvent(e);
        return;
    }
    e->accept();
    const HWND hSelf = m_pGlue->Handle();
    if (bEsc) {
        m_pGlue->Dispatch(WM_COMMAND, MAKELONG(WORD(IDCANCEL), WORD(BN_CLICKED)), 0);
        return;
    }
    // Enter: the default push button, else IDOK.
    for (CWndPort* p : m_pGlue->Children()) {
        auto* pButton = qobject_cast<CButtonWidget*>(p->Widget());
        // The low four bits of a button's style hold its type. The first default button found
        // settles the matter: if it is disabled or hidden, Enter does nothing and IDOK is not
        // sent.
        if (pButton && (p->Style() & 0xF) == BS_DEFPUSHBUTTON) {
            if (pButton->isEnabled() && !pButton->isHidden()) pButton->click();
            return;
        }
    }
    if (IsHandleValid(hSelf)) m_pGlue->Dispatch(WM_COMMAND, MAKELONG(WORD(IDOK), WORD(BN_CLICKED)), 0);
}

void CTopLevelWidget::contextMenuEvent(QContextMenuEvent* e) {
    if (!(m_pGlue->Style() & WS_SYSMENU)) {
        e->ignore();
        return;
    }
    if (e->reason() == QContextMenuEvent::Mouse) {
        // Only the dialog's own background, not its controls.
        if (childAt(e->pos())) {
            e->ignore();
            return;
        }
        PopupWindowMenu(e->globalPos());
    } else {
        PopupWindowMenu(mapToGlobal(QPoint(0, 0)));
    }
    e->accept();
}

void CTopLevelWidget::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Called for its side effect: it records this window's margins for windows placed later.
    FrameMargins();
}

void CTopLevelWidget::PopupWindowMenu(const QPoint& globalPos) {
    if (m_pMenu) m_pMenu->close();
    auto* pMenu = new QMenu(this);
    pMenu->setAttribute(Qt::WA_DeleteOnClose);
    // The queued choice carries the handle, not a pointer, and looks the window up again when it
    // arrives; a window gone by then is not found and nothing is sent.
    const HWND hSelf = m_pGlue->Handle();
    auto add = [pMenu, hSelf](const QString& text, UINT nCommand, bool bEnabled) {
        QAction* a = pMenu->addAction(text);
        a->setEnabled(bEnabled);
        // Keeps the command with the action, so it can be read from the menu's actions; the
        // connection below uses its own copy.
        a->setData(QVariant::fromValue(uint(nCommand)));
        // After the menu has closed, as a choice from a window menu arrives.
        QObject::connect(
            a, &QAction::triggered, pMenu->parent(),
            [hSelf, nCommand] {
                if (CWndPort* p = CWndPort::FromHandle(hSelf)) p->Dispatch(WM_SYSCOMMAND, nCommand, 0);
            },
            Qt::QueuedConnection);
    };
    const bool bMin = isMinimized();
    const bool bMax = isMaximized();
    const DWORD style = m_pGlue->Style();
    add(QStringLiteral("&Restore"), SC_RESTORE, bMin || bMax);
    add(QStringLiteral("Mi&nimize"), SC_MINIMIZE, (style & WS_MINIMIZEBOX) && !bMin);
    add(QStringLiteral("Ma&ximize"), SC_MAXIMIZE, (style & WS_MAXIMIZEBOX) && !bMax);
    pMenu->addSeparator();
    add(QStringLiteral("&Close\tAlt+F4"), SC_CLOSE, true);
    if (m_pSysMenu) {
        // The program's items are read anew at each opening, so changes to them show the next
        // time. They are added enabled, and a choice arrives as WM_SYSCOMMAND with the item's ID.
        for (const CMenu::Item& item : m_pSysMenu->m_items) {
            if (item.nFlags & MF_SEPARATOR) {
                pMenu->addSeparator();
            } else {
                add(MenuText(item.text), UINT(item.nID), true);
            }
        }
    }
    m_pMenu = pMenu;
    // popup() returns at once, while the menu is still open, so m_pMenu has to be set before it.
    pMenu->popup(globalPos);
}

void CTopLevelWidget::SetStaysOnTop(bool bOnTop) {
    // Nothing to do when the flag already matches; this spares a visible window being hidden and
    // shown again.
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == bOnTop) return;
    const bool bVisible = isVisible();
    const QRect geo = geometry();
    const Qt::WindowStates state = windowState();
    // Changing a window flag re-creates the native window hidden.
    setWindowFlag(Qt::WindowStaysOnTopHint, bOnTop);
    // A hidden window needs just the flag and must not be shown by this call.
    if (!bVisible) return;
    setGeometry(geo);
    setWindowState(state);
    // The attribute keeps show() from taking the focus from the window in use; its former value is
    // put back for later shows.
    const bool bWasNoActivate = testAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    show();
    setAttribute(Qt::WA_ShowWithoutActivating, bWasNoActivate);
}

namespace {

class CHelpKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* pObject, QEvent* e) override {  // F1 -> WM_COMMAND ID_HELP
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() != Qt::Key_F1) return false;
        if (k->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) return false;
        // The filter sits on the application and sees key presses for QWindow objects too. Those
        // fail the cast and go on, so F1 is acted on when it reaches a widget.
        auto* w = qobject_cast<QWidget*>(pObject);
        if (!w || !CWndPort::FromWidget(w->window())) return false;
        CWnd* pMain = AfxGetMainWnd();
        if (pMain && pMain->GetSafeHwnd()) pMain->SendMessage(WM_COMMAND, MAKELONG(WORD(ID_HELP), WORD(BN_CLICKED)), 0);
        // The key is consumed even when there is no main window to send the command to.
        return true;
    }
};

// A control widget of kind Widget, with the layer's own Object attached later.
template <class Widget, class Object>
Widget* NewControl(QWidget* pParent, QWidget*& w, CWndGlue*& g, std::unique_ptr<CWnd>& pTemp) {
    auto* p = new Widget(pParent);
    // The caller gets the widget and its record by their common types for the shared setup, while
    // the return value keeps the concrete type for calls such as setDefault or ApplyStyles.
    w = p;
    g = p->Glue();
    pTemp = std::make_unique<Object>();
    return p;
}

Qt::WindowFlags FlagsFor(const DialogTemplate& t, bool bOwned) {
    Qt::WindowFlags f = bOwned ? Qt::Dialog : Qt::Window;
    // Turns off Qt's default title bar and buttons, so the window asks for just those its style
    // bits name.
    f |= Qt::CustomizeWindowHint;
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME. Comparing with the whole mask keeps a
    // window with a border alone from getting a title bar.
    if ((t.style & WS_CAPTION) == WS_CAPTION) f |= Qt::WindowTitleHint;
    if (t.style & WS_SYSMENU) f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (t.style & WS_MINIMIZEBOX) f |= Qt::WindowMinimizeButtonHint;
    if (t.style & WS_MAXIMIZEBOX) f |= Qt::WindowMaximizeButtonHint;
    if (t.exStyle & WS_EX_TOPMOST) f |= Qt::WindowStaysOnTopHint;
    return f;
}

}  // namespace

void InstallHelpKey() {
    static CHelpKeyFilter* pFilter = nullptr;
    // Before the application object exists nothing is recorded, so a later call can still install
    // the filter.
    if (pFilter || !QCoreApplication::instance()) return;
    pFilter = new CHelpKeyFilter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(pFilter);
}

CTopLevelWidget* BuildDialogWindow(const DialogTemplate& t, QWidget* pOwner) {
    auto* top = new CTopLevelWidget(pOwner, FlagsFor(t, pOwner != nullptr));
    CWndGlue* tg = top->Glue();
    tg->SetStyles(t.style, t.exStyle);
    tg->SetText(t.caption ? t.caption : "");
    // Set before the controls are made; as children they inherit it.
    top->setFont(DialogFont(t.fontName, t.fontPointSize));
    top->m_bResizable = (t.style & WS_THICKFRAME) != 0;

    // The template's size is the client area. The frame comes on top of it, so no margins are
    // taken off here.
    const RECT client = DialogUnitsToPixels(t, 0, 0, t.cx, t.cy);
    if (top->m_bResizable) {
        top->resize(client.right, client.bottom);
    } else {
        top->setFixedSize(client.right, client.bottom);
    }

    QWidget* pPrevTab = nullptr;
    for (const DialogControlTemplate& c : t.controls) {
        const RECT r = DialogUnitsToPixels(t, c.x, c.y, c.cx, c.cy);
        QWidget* w = nullptr;
        CWndGlue* g = nullptr;
        std::unique_ptr<CWnd> pTemp;
        switch (c.kind) {
        case DialogControlKind::PushButton:
            // setDefault sets Qt's own default mark, while Enter in keyPressEvent goes by the
            // record's style. Both come from c.style and have to stay in step.
            NewControl<CButtonWidget, CButton>(top, w, g, pTemp)->setDefault((c.style & 0xF) == BS_DEFPUSHBUTTON);
            break;
        case DialogControlKind::AutoCheckBox: NewControl<CCheckWidget, CButton>(top, w, g, pTemp); break;
        case DialogControlKind::Static: NewControl<CStaticWidget, CWnd>(top, w, g, pTemp); break;
        case DialogControlKind::Icon:
            NewControl<CIconWidget, CWnd>(top, w, g, pTemp)->m_hIcon = LoadIconResource(c.nIconID);
            break;
        case DialogControlKind::ListView: {
            NewControl<CListViewWidget, CListCtrl>(top, w, g, pTemp)->ApplyStyles(c.style, c.exStyle);
            break;
        }
        }
        const bool bFocusable = c.kind == DialogControlKind::PushButton || c.kind == DialogControlKind::AutoCheckBox ||
                                c.kind == DialogControlKind::ListView;
        g->SetID(c.nID);
        g->SetStyles(c.style, c.exStyle);
        g->SetText(c.text ? c.text : "");
        // Attached after the ID, styles and text are set, so the object meets a record that is
        // already filled in.
        g->AttachTemporary(std::move(pTemp));
        if (c.kind == DialogControlKind::Icon) {
            w->setGeometry(
                QRect(qtconv::toQPoint(POINT{r.left, r.top}), QSize(32, 32)));  // an icon control takes the icon's size
        } else {
            w->setGeometry(qtconv::toQRect(r));
        }
        // Buttons and lists without WS_TABSTOP still take the focus when clicked.
        if (bFocusable)
            w->setFocusPolicy((c.style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
        else
            w->setFocusPolicy(Qt::NoFocus);
        w->setEnabled(!(c.style & WS_DISABLED));
        // A control hidden here explicitly stays hidden when the dialog is shown; the others
        // appear along with it.
        w->setVisible((c.style & WS_VISIBLE) != 0);
        if (c.style & WS_TABSTOP) {
            // Controls without WS_TABSTOP are left out of the chain: for button, label, list the
            // order set is button to list.
            if (pPrevTab) QWidget::setTabOrder(pPrevTab, w);
            pPrevTab = w;
        }
    }
    // The window is returned still hidden; showing it is left to the caller.
    return top;
}
