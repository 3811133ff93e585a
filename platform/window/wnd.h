// CWnd: a window over a QWidget (the widget lives in the Qt glue, never in program code).
// It reaches its window only through the window's record (qt/qt_wndport.h), whatever the
// window's kind. Messages reach WindowProc, which looks them up in the message maps, most derived first;
// what no handler takes, and what a handler passes on with Default(), gets the widget's
// ordinary (Qt) behaviour.
//
// Calls that raise messages or notifications:
//   SetWindowPos, MoveWindow, ShowWindow  -> WM_SIZE (and WM_GETMINMAXINFO on resize)
//   DestroyWindow                          -> WM_DESTROY, then PostNcDestroy()
//   SendMessage                            -> whatever the message is, synchronously
#pragma once
#include <vector>

#include "platform/core/cstring.h"
#include "platform/window/msgmap.h"
#include "platform/window/showcmd.h"
#include "platform/window/winmsg.h"
#include "platform/core/wintypes.h"

class QWidget;
class CMenu;
class CWndGlue;
class CWndPort;

class CWnd {
public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;  // non-null while attached to a window
    HWND GetSafeHwnd() const { return m_hWnd; }
    static CWnd* FromHandle(HWND hWnd);

    // Child controls: the CWnd attached to control nID, or a temporary one the layer owns.
    CWnd* GetDlgItem(int nID) const;
    int GetDlgCtrlID() const;
    CWnd* GetParent() const;
    CWnd* GetTopLevelParent() const;

    // The text is stored at once; the screen may catch up later (painting is rate-limited).
    void SetWindowText(LPCTSTR lpszString);
    // The same; the window shares the string's buffer instead of copying it (status
    // lines are set tens of thousands of times in a search).
    void SetWindowText(const CString& text);
    void GetWindowText(CString& rString) const;
    int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const;
    int GetWindowTextLength() const;

    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;

    // Client coordinates of the parent for a child; screen coordinates for a top level,
    // where the size is the window's outer (frame) size.
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(const RECT* lpRect, BOOL bRepaint = TRUE);
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    // With &wndTopMost / &wndNoTopMost: stay-on-top on or off, without activating,
    // moving or resizing when SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE are given.
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;
    BOOL IsTopMost() const;

    void GetClientRect(RECT* lpRect) const;
    void GetWindowRect(RECT* lpRect) const;  // screen coordinates, frame included
    void ClientToScreen(POINT* lpPoint) const;
    void ScreenToClient(POINT* lpPoint) const;

    BOOL RedrawWindow(const RECT* lpRectUpdate = nullptr, void* prgnUpdate = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    void UpdateWindow();
    void Invalidate(BOOL bErase = TRUE);

    CWnd* SetFocus();
    static CWnd* GetFocus();
    BOOL DestroyWindow();

    DWORD GetStyle() const;
    DWORD GetExStyle() const;

    // Synchronous dispatch through WindowProc; PostMessage queues it for the pump.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    HICON SetIcon(HICON hIcon, BOOL bBigIcon);
    HICON GetIcon(BOOL bBigIcon) const;

    // The layer's own window menu for dialogs with WS_SYSMENU (the window manager
    // owns the title-bar menu on Linux). Choices arrive as WM_SYSCOMMAND.
    CMenu* GetSystemMenu(BOOL bRevert);

    // Attach this object to the dialog's existing control nID; its messages then go
    // through this object's message map first.
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    BOOL SubclassWindow(HWND hWnd);
    HWND UnsubclassWindow();

    // For the glue and tests only: the widget behind this window.
    QWidget* GetWidget() const;

    virtual const CMessageMap* GetMessageMap() const;
    static const CMessageMap* GetThisMessageMap();

    // Entry point of every message: maps first, then DefWindowProc.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

protected:
    // Runs the ordinary behaviour of the message being handled now.
    LRESULT Default();
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // After the last message of the window; the object may delete itself here.
    virtual void PostNcDestroy();

    // Default handlers: each runs Default().
    void OnSize(UINT nType, int cx, int cy);
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnPaint();
    void OnDestroy();
    HCURSOR OnQueryDragIcon();
    void OnDropFiles(HDROP hDropInfo);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);

private:
    friend class CWndGlue;  // attaches windows, routes notifications, ends windows
    // A notification this control raised, handled by its own map's MapNotifyReflect
    // entry if it has one; then the parent never sees it.
    BOOL ReflectNotify(NMHDR* pHdr, LRESULT* pResult);
    // The window behind m_hWnd: the only way this object reaches it (qt/qt_wndport.h).
    CWndPort* m_pPort = nullptr;
};

// A window disabled for a scope: enabled again when the scope ends, however it is left.
class CWndDisabled {
public:
    explicit CWndDisabled(CWnd* pWnd) : m_pWnd(pWnd) { m_pWnd->EnableWindow(FALSE); }
    ~CWndDisabled() { m_pWnd->EnableWindow(TRUE); }
    CWndDisabled(const CWndDisabled&) = delete;
    CWndDisabled& operator=(const CWndDisabled&) = delete;

private:
    CWnd* m_pWnd;
};

// System metrics: SM_CXVSCROLL is the style's scroll-bar extent; SM_CXICON/SM_CYICON 32.
int GetSystemMetrics(int nIndex);
COLORREF GetSysColor(int nIndex);
// VK_SHIFT, VK_CONTROL, VK_MENU: negative while held, as the input being handled saw it.
short GetKeyState(int nVirtKey);

class CMenu {
public:
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    int GetMenuItemCount() const;
    UINT GetMenuItemID(int nPos) const;  // 0 for a separator
    CString GetMenuString(int nPos) const;
    UINT GetMenuState(int nPos) const;  // MF_SEPARATOR or MF_STRING

    struct Item {
        UINT nFlags;
        UINT_PTR nID;
        CString text;
    };
    std::vector<Item> m_items;
};

// CButton: push buttons and check boxes.
class CButton : public CWnd {
public:
    int GetCheck() const;
    void SetCheck(int nCheck);
    DECLARE_MESSAGE_MAP()
};

// Painting of a minimized window's icon (OnPaint).
class CPaintDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC();
    HDC GetSafeHdc() const { return m_hDC; }
    BOOL DrawIcon(int x, int y, HICON hIcon);

private:
    CWnd* m_pWnd;
    HDC m_hDC = nullptr;
};
