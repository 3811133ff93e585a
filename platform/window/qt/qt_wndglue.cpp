// Window records, the message context and notification routing.
#include "platform/window/qt/qt_wndglue.h"

#include "platform/window/listctrl.h"
#include "platform/window/listdata.h"
#include "platform/window/pump.h"
#include "platform/window/qt/qt_dialog.h"

#include <unordered_set>

#include <QVariant>
#include <QWidget>

namespace {
// Links each Qt widget to a record and to the CWnd object that handles its messages. A record
// joins the live set on construction and leaves it on destruction, and handles and widget
// properties are checked against that set before they are used as records. Dispatch puts a message
// context on a stack and runs the object's WindowProc. Notify tries the control's own object
// first, then dispatches WM_NOTIFY to the nearest ancestor with a record. The live set and the
// context stack are unlocked globals, so calls must stay on one thread.
constexpr const char* kGlueProperty = "twinfind_glue";
std::unordered_set<const CWndGlue*>& LiveRecords() {
    static std::unordered_set<const CWndGlue*> live;
    return live;
}
CMsgContext* g_pContext = nullptr;
}  // namespace

CMsgContext* CurrentMsgContext() { return g_pContext; }

// Links ctx by address, so it must outlive the scope. Nested dispatches form a stack, which
// unwinds correctly because scopes end in reverse order.
CMsgContextScope::CMsgContextScope(CMsgContext& ctx) : m_ctx(ctx) {
    ctx.pPrev = g_pContext;
    g_pContext = &ctx;
}

CMsgContextScope::~CMsgContextScope() { g_pContext = m_ctx.pPrev; }

// The handle serves as a lookup key and is not dereferenced, so a stale one can be tested.
bool IsHandleValid(HWND hWnd) { return hWnd && LiveRecords().count(reinterpret_cast<const CWndGlue*>(hWnd)) != 0; }

CWndGlue::CWndGlue(QWidget* pWidget, WndKind kind) : m_pWidget(pWidget), m_kind(kind) {
    LiveRecords().insert(this);
    m_pWidget->setProperty(kGlueProperty, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
}

// Needs the widget still alive, since it clears the property on it. The attached object's
// back-pointers are nulled here, before the member m_pTemporary is destroyed.
CWndGlue::~CWndGlue() {
    LiveRecords().erase(this);
    m_pWidget->setProperty(kGlueProperty, QVariant());
    if (m_pWnd) {
        m_pWnd->m_hWnd = nullptr;
        m_pWnd->m_pGlue = nullptr;
        m_pWnd = nullptr;
    }
}

CWndGlue* CWndGlue::FromWidget(const QWidget* pWidget) {
    if (!pWidget) return nullptr;
    const QVariant v = pWidget->property(kGlueProperty);
    if (!v.isValid()) return nullptr;
    auto* p = reinterpret_cast<CWndGlue*>(v.value<quintptr>());
    return LiveRecords().count(p) ? p : nullptr;
}

CWndGlue* CWndGlue::FromHandle(HWND hWnd) { return IsHandleValid(hWnd) ? reinterpret_cast<CWndGlue*>(hWnd) : nullptr; }

void CWndGlue::AttachTemporary(std::unique_ptr<CWnd> pWnd) {
    m_pTemporary = std::move(pWnd);
    Attach(m_pTemporary.get());
}

// Clears the old object's pointers before setting the new one's, so two objects do not claim the
// same handle. Null leaves the window without an object, and Dispatch then falls back to the Qt
// default.
void CWndGlue::Attach(CWnd* pWnd) {
    if (m_pWnd == pWnd) return;
    if (m_pWnd) {
        m_pWnd->m_hWnd = nullptr;
        m_pWnd->m_pGlue = nullptr;
    }
    m_pWnd = pWnd;
    if (pWnd) {
        pWnd->m_hWnd = Handle();
        pWnd->m_pGlue = this;
    }
}

void CWndGlue::Detach(CWnd* pWnd) {
    // An object that no longer holds the window must not unseat the one that does.
    if (m_pWnd != pWnd || !pWnd) return;
    if (m_pTemporary.get() == pWnd) {
        Attach(nullptr);
        return;
    }
    // The window lives on with an object of the layer's own, as a dialog's controls start.
    if (!m_pTemporary) {
        switch (m_kind) {
        case WndKind::ListView: m_pTemporary = std::make_unique<CListCtrl>(); break;
        case WndKind::PushButton:
        case WndKind::CheckBox: m_pTemporary = std::make_unique<CButton>(); break;
        default: m_pTemporary = std::make_unique<CWnd>(); break;
        }
    }
    Attach(m_pTemporary.get());
}

LRESULT CWndGlue::Dispatch(UINT message, WPARAM wParam, LPARAM lParam, const std::function<LRESULT()>& qtDefault) {
    // Painting runs no command; anything else may (see PumpWaitingMessages).
    if (message != WM_PAINT && message != WM_ERASEBKGND && message != WM_ICONERASEBKGND) NoteHandlerDispatch();
    // ctx is declared before the scope, so it is still alive when the scope's destructor reads
    // pPrev. It holds the address of qtDefault, which is valid until this call returns.
    CMsgContext ctx{Handle(), message, wParam, lParam, qtDefault ? &qtDefault : nullptr};
    const CMsgContextScope current(ctx);
    if (CWnd* pWnd = m_pWnd) return pWnd->WindowProc(message, wParam, lParam);
    return qtDefault ? qtDefault() : 0;
}

LRESULT CWndGlue::Notify(NMHDR* pHdr) {
    // Taken before any handler runs, because a reflected handler may destroy this record. The
    // check after it uses this local copy, and no member is read until it passes.
    const HWND hSelf = Handle();
    pHdr->hwndFrom = hSelf;
    pHdr->idFrom = UINT_PTR(m_nID);
    LRESULT result = 0;
    if (m_pWnd && m_pWnd->ReflectNotify(pHdr, &result)) return result;
    if (!IsHandleValid(hSelf)) return 0;
    CWndGlue* pParent = ParentGlue();
    if (!pParent) return 0;
    return pParent->Dispatch(WM_NOTIFY, WPARAM(m_nID), reinterpret_cast<LPARAM>(pHdr));
}

CWndGlue* CWndGlue::ParentGlue() const {
    for (QWidget* w = m_pWidget->parentWidget(); w; w = w->parentWidget()) {
        if (CWndGlue* g = FromWidget(w)) return g;
    }
    return nullptr;
}

CWndGlue* CWndGlue::TopLevelGlue() {
    if (m_kind == WndKind::TopLevel) return this;
    CWndGlue* g = FromWidget(m_pWidget->window());
    return g ? g : this;
}

CWndGlue* CWndGlue::FindChild(int nID) const {
    // Status lines are looked up at every update of a search: remember where they are.
    if (auto it = m_childByID.find(nID); it != m_childByID.end()) {
        CWndGlue* g = it->second;
        // The live check comes first because g may point to a destroyed record. Id and parent are
        // compared too, as the child may have been renumbered or moved, or its address reused by
        // another record.
        if (LiveRecords().count(g) && g->m_nID == nID && g->m_pWidget->parentWidget() == m_pWidget) return g;
        m_childByID.erase(it);
    }
    const auto children = m_pWidget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* w : children) {
        CWndGlue* g = FromWidget(w);
        if (g && g->m_kind != WndKind::TopLevel && g->m_nID == nID) {
            m_childByID[nID] = g;
            return g;
        }
    }
    return nullptr;
}
