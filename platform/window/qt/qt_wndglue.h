// The record behind every window handle: which widget, which object receives its
// messages, its id, styles and text. A window handle is the address of this record,
// so it stays the same when a program object subclasses the window.
//
// Dispatch() is how a Qt event becomes a message: it runs the attached object's
// WindowProc with the Qt default kept aside, so Default() can run it.
// Notify() raises WM_NOTIFY: reflected to the control's own map first, else the parent.
#pragma once
#include <functional>
#include <memory>
#include <unordered_map>

#include <QPointer>

#include "platform/core/cstring.h"
#include "platform/window/msgmap.h"
#include "platform/window/wnd.h"

class QWidget;
struct CListData;

// The message being handled now, with the widget's ordinary behaviour for it.
struct CMsgContext {
    HWND hWnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    const std::function<LRESULT()>* pQtDefault;
    bool bDefaultRan = false;
    CMsgContext* pPrev = nullptr;
};
CMsgContext* CurrentMsgContext();
// The message being dispatched for the length of its dispatch, however it is left; the
// one before it comes back after.
class CMsgContextScope {
public:
    explicit CMsgContextScope(CMsgContext& ctx);
    ~CMsgContextScope();
    CMsgContextScope(const CMsgContextScope&) = delete;
    CMsgContextScope& operator=(const CMsgContextScope&) = delete;

private:
    CMsgContext& m_ctx;
};

enum class WndKind { TopLevel, PushButton, CheckBox, Static, Icon, ListView };

class CWndGlue {
public:
    CWndGlue(QWidget* pWidget, WndKind kind);
    ~CWndGlue();  // detaches the object; the widget is going
    CWndGlue(const CWndGlue&) = delete;
    CWndGlue& operator=(const CWndGlue&) = delete;

    static CWndGlue* FromWidget(const QWidget* pWidget);
    static CWndGlue* FromHandle(HWND hWnd);
    HWND Handle() { return reinterpret_cast<HWND>(this); }

    // The layer's own object for a window no program object has claimed.
    void AttachTemporary(std::unique_ptr<CWnd> pWnd);
    // A program object takes the window; the temporary one is dropped.
    void Attach(CWnd* pWnd);
    void Detach(CWnd* pWnd);
    CWnd* Object() const { return m_pWnd; }
    bool IsTemporary(const CWnd* pWnd) const { return pWnd && pWnd == m_pTemporary.get(); }

    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam, const std::function<LRESULT()>& qtDefault = {});
    LRESULT Notify(NMHDR* pHdr);

    CWndGlue* ParentGlue() const;
    CWndGlue* TopLevelGlue();
    CWndGlue* FindChild(int nID) const;

    QWidget* const m_pWidget;
    const WndKind m_kind;
    int m_nID = 0;
    DWORD m_dwStyle = 0;
    DWORD m_dwExStyle = 0;
    CString m_text;
    HICON m_hIcon[2] = {nullptr, nullptr};
    std::unique_ptr<CMenu> m_pSysMenu;
    std::unique_ptr<CListData> m_pList;

private:
    CWnd* m_pWnd = nullptr;
    std::unique_ptr<CWnd> m_pTemporary;
    // Children found by id before; checked on every use, since children come and go.
    mutable std::unordered_map<int, CWndGlue*> m_childByID;
};

// True while the window record behind hWnd exists.
bool IsHandleValid(HWND hWnd);

// Whether pWnd's message map binds command nID (searching its base maps too).
bool HasCommandHandler(const CWnd* pWnd, UINT nID);
