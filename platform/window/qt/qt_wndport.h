// The window behind a handle, as the window objects (wnd.h and the classes on it) see it:
// its record (the widget, id, styles, text, icons, the object its messages go to) and
// what each kind of window does. A handle is the record's address, so it stays the same
// when a program object subclasses the window.
//
// The window objects call only this interface: they never test a kind or cast. What a
// child control does is the default here; each kind's glue overrides what differs
// (qt_dialog.h: a top-level window; qt_listview.h: a list view; qt_controls.h: buttons,
// check boxes, statics and icons). CWndGlue (qt_wndglue.h) answers the part that reaches
// the objects: messages, notifications, attaching and destroying.
//
// Notifications: Dispatch, Notify and Destroy run handlers; the rest raise none.
#pragma once
#include <unordered_map>
#include <vector>

#include "platform/core/cstring.h"
#include "platform/core/wintypes.h"

class CListViewWidget;
class CMenu;
class CWnd;
class QWidget;
struct NMHDR;

class CWndPort {
public:
    explicit CWndPort(QWidget* pWidget);
    virtual ~CWndPort();
    CWndPort(const CWndPort&) = delete;
    CWndPort& operator=(const CWndPort&) = delete;

    static CWndPort* FromWidget(const QWidget* pWidget);
    static CWndPort* FromHandle(HWND hWnd);  // null once the window is gone
    HWND Handle() const { return reinterpret_cast<HWND>(const_cast<CWndPort*>(this)); }

    // ---- The record ------------------------------------------------------------------
    QWidget* Widget() const { return m_pWidget; }
    CWnd* Object() const { return m_pWnd; }
    int ID() const { return m_nID; }
    void SetID(int nID) { m_nID = nID; }
    DWORD Style() const { return m_dwStyle; }
    DWORD ExStyle() const { return m_dwExStyle; }
    void SetStyles(DWORD dwStyle, DWORD dwExStyle);
    const CString& Text() const { return m_text; }
    // Stores the text, and the window shows it as its kind shows text.
    void SetText(const CString& text);
    HICON Icon(bool bBig) const { return m_hIcon[bBig ? 1 : 0]; }
    // Stores the icon and returns the one it replaces; a top-level window shows it.
    HICON SetIcon(bool bBig, HICON hIcon);

    // ---- The tree: child controls are the child widgets that are no windows; owned
    // windows are those that are.
    CWndPort* Parent() const;
    CWndPort* FindChild(int nID) const;
    std::vector<CWndPort*> Children() const;
    std::vector<CWndPort*> OwnedWindows() const;

    // ---- The objects (CWndGlue) ----------------------------------------------------
    // The message through the object's WindowProc, now.
    virtual LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // WM_NOTIFY from this window: to its object's reflected entry, else to its parent.
    virtual LRESULT Notify(NMHDR* pHdr) = 0;
    // pWnd takes the window; the object it had lets go.
    virtual void Attach(CWnd* pWnd) = 0;
    // pWnd lets go, if it has the window; the layer's own object takes it back.
    virtual void Detach(CWnd* pWnd) = 0;
    virtual bool IsTemporary(const CWnd* pWnd) const = 0;
    // DestroyWindow: owned windows first, WM_DESTROY to the window and its controls, the
    // widgets gone, then PostNcDestroy to the program's objects. FALSE when there was
    // nothing left to destroy.
    virtual BOOL Destroy() = 0;

    // ---- By kind; a child control's here -----------------------------------------
    // The widget whose area is the client area (a list view's viewport).
    virtual QWidget* Client() const { return m_pWidget; }
    virtual void Show(int nCmdShow);
    // MoveWindow: for a child, the parent's client coordinates; for a top-level window,
    // the frame in screen coordinates.
    virtual void Place(const RECT& r);
    // Where the window stands, in Place's coordinates.
    virtual RECT Placement() const;
    // Screen coordinates, frame included.
    virtual RECT WindowRect() const;
    // CenterWindow: a child in its parent; a top-level window over pOwner, when given.
    virtual void Center(const QWidget* pOwner);
    virtual void SetStaysOnTop(bool) {}
    // The window menu's own items, of a top-level window with WS_SYSMENU; null otherwise.
    virtual CMenu* SystemMenu(bool /*bRevert*/) { return nullptr; }
    virtual bool IsChecked() const { return false; }
    virtual void SetChecked(bool) {}
    // Inside the window's paint event, where a CPaintDC may paint.
    virtual bool InPaint() const { return false; }
    // The list view of a list-view window; null for every other kind.
    virtual CListViewWidget* ListView() const { return nullptr; }

protected:
    virtual void TextChanged() {}
    virtual void IconsChanged() {}
    void SetObject(CWnd* pWnd) { m_pWnd = pWnd; }

private:
    QWidget* const m_pWidget;
    CWnd* m_pWnd = nullptr;
    int m_nID = 0;
    DWORD m_dwStyle = 0;
    DWORD m_dwExStyle = 0;
    CString m_text;
    HICON m_hIcon[2] = {nullptr, nullptr};
    // Children found by id before; checked on every use, since children come and go.
    mutable std::unordered_map<int, CWndPort*> m_childByID;
};

// True while the window record behind hWnd exists.
bool IsHandleValid(HWND hWnd);
