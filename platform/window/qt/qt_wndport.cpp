// Window records: the live set behind the handles, the tree, and what a child control does.
#include "platform/window/qt/qt_wndport.h"

#include <algorithm>
#include <unordered_set>

#include <QVariant>
#include <QWidget>

#include "platform/window/showcmd.h"
#include "platform/window/qt/qtconv.h"

namespace {
// Holds what window records have in common: the live set that validates handles, the stored
// styles, text and icons, the walk through the widget tree, and a child control's default
// behaviour. The constructor stores the record's address in a widget property, and FromWidget
// reads it back and accepts it if the live set still has it. Tree queries go through FromWidget,
// so widgets without a record are passed over. Setters store the value first and then call a
// virtual hook, where a derived kind can update its display.
constexpr const char* kPortProperty = "twinfind_glue";
std::unordered_set<const CWndPort*>& LiveRecords() {
    static std::unordered_set<const CWndPort*> live;
    return live;
}

// The direct child widgets that carry a record, windows (owned) or not (controls).
std::vector<CWndPort*> ChildRecords(const QWidget* pWidget, bool bWindows) {
    std::vector<CWndPort*> found;
    const auto children = pWidget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* w : children) {
        CWndPort* p = CWndPort::FromWidget(w);
        if (p && w->isWindow() == bWindows) found.push_back(p);
    }
    return found;
}
}  // namespace

bool IsHandleValid(HWND hWnd) { return hWnd && LiveRecords().count(reinterpret_cast<const CWndPort*>(hWnd)) != 0; }

CWndPort::CWndPort(QWidget* pWidget) : m_pWidget(pWidget) {
    LiveRecords().insert(this);
    m_pWidget->setProperty(kPortProperty, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
}

// The record must be destroyed before its widget, because the property is cleared through
// m_pWidget.
CWndPort::~CWndPort() {
    LiveRecords().erase(this);
    m_pWidget->setProperty(kPortProperty, QVariant());
}

CWndPort* CWndPort::FromWidget(const QWidget* pWidget) {
    if (!pWidget) return nullptr;
    const QVariant v = pWidget->property(kPortProperty);
    if (!v.isValid()) return nullptr;
    auto* p = reinterpret_cast<CWndPort*>(v.value<quintptr>());
    return LiveRecords().count(p) ? p : nullptr;
}

CWndPort* CWndPort::FromHandle(HWND hWnd) { return IsHandleValid(hWnd) ? reinterpret_cast<CWndPort*>(hWnd) : nullptr; }

void CWndPort::SetStyles(DWORD dwStyle, DWORD dwExStyle) {
    m_dwStyle = dwStyle;
    m_dwExStyle = dwExStyle;
}

void CWndPort::SetText(const CString& text) {
    m_text = text;
    TextChanged();
}

// The replaced handle goes back to the caller and is not freed here. IconsChanged runs after the
// store, so an override reads the new icon.
HICON CWndPort::SetIcon(bool bBig, HICON hIcon) {
    HICON& slot = m_hIcon[bBig ? 1 : 0];
    HICON hOld = slot;
    slot = hIcon;
    IconsChanged();
    return hOld;
}

// Climbs past ancestors that have no record. Children looks one level down, so a control inside a
// plain container widget finds its parent here but is not in that parent's Children.
CWndPort* CWndPort::Parent() const {
    for (QWidget* w = m_pWidget->parentWidget(); w; w = w->parentWidget()) {
        if (CWndPort* p = FromWidget(w)) return p;
    }
    return nullptr;
}

CWndPort* CWndPort::FindChild(int nID) const {
    // Status lines are looked up at every update of a search: remember where they are.
    if (auto it = m_childByID.find(nID); it != m_childByID.end()) {
        CWndPort* p = it->second;
        // Membership is tested before p is dereferenced, since the cached record may be gone. A
        // failed check drops the entry and falls through to a fresh scan, where the first child
        // with the id wins.
        if (LiveRecords().count(p) && p->m_nID == nID && p->m_pWidget->parentWidget() == m_pWidget) return p;
        m_childByID.erase(it);
    }
    for (CWndPort* p : Children()) {
        if (p->m_nID == nID) {
            m_childByID[nID] = p;
            return p;
        }
    }
    return nullptr;
}

std::vector<CWndPort*> CWndPort::Children() const { return ChildRecords(m_pWidget, false); }

std::vector<CWndPort*> CWndPort::OwnedWindows() const { return ChildRecords(m_pWidget, true); }

void CWndPort::Show(int nCmdShow) {
    if (nCmdShow == SW_HIDE)
        m_pWidget->hide();
    else
        m_pWidget->show();
}

void CWndPort::Place(const RECT& r) {
    // Right and bottom are exclusive: left 10 and right 110 give width 100. A reversed pair, such
    // as left 10 and right 4, gives 0 instead of -6.
    m_pWidget->setGeometry(r.left, r.top, std::max(0, int(r.right - r.left)), std::max(0, int(r.bottom - r.top)));
}

RECT CWndPort::Placement() const {
    // Qt's geometry is relative to the parent widget, so a widget without one is reported in
    // screen coordinates by WindowRect.
    return m_pWidget->parentWidget() ? RECT(qtconv::fromQRect(m_pWidget->geometry())) : WindowRect();
}

RECT CWndPort::WindowRect() const {
    const QPoint topLeft = m_pWidget->mapToGlobal(QPoint(0, 0));
    return qtconv::fromQRect(QRect(topLeft, m_pWidget->size()));
}

void CWndPort::Center(const QWidget*) {
    if (QWidget* p = m_pWidget->parentWidget())
        m_pWidget->move((p->width() - m_pWidget->width()) / 2, (p->height() - m_pWidget->height()) / 2);
}
