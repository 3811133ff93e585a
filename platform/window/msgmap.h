// Message maps: one table per window class, in declaration order, chained to the base
// class's table. Lookup walks the most derived table first; the first match wins.
//
//   // header, inside the class:
//   DECLARE_MESSAGE_MAP()
//   // source:
//   BEGIN_MESSAGE_MAP(CResultListCtrl, CListCtrl)
//       MapNotifyReflect(LVN_BEGINDRAG, &CResultListCtrl::OnBeginDrag),
//       MapMessage<WM_LBUTTONDOWN>(&CResultListCtrl::OnLButtonDown),
//   END_MESSAGE_MAP()
//   BEGIN_MESSAGE_MAP(CMainDlg, CDialog)
//       MapCommand(IDC_SEARCH, &CMainDlg::OnSearch),
//       MapNotify(NM_RCLICK, IDC_PATH_LIST, &CMainDlg::OnPathListRightClick),
//   END_MESSAGE_MAP()
//
// Handler forms, by entry:
//   MapCommand(id, void (T::*)())                          BN_CLICKED from control id
//   MapNotify(code, id, void (T::*)(NMHDR*, LRESULT*))     notification sent to the parent
//   MapNotifyReflect(code, void (T::*)(NMHDR*, LRESULT*))  notification kept by the control
//   MapMessage<WM_SIZE>(void (T::*)(UINT nType, int cx, int cy))
//   MapMessage<WM_GETMINMAXINFO>(void (T::*)(MINMAXINFO*))
//   MapMessage<WM_SYSCOMMAND>(void (T::*)(UINT nID, LPARAM lParam))
//   MapMessage<WM_PAINT>(void (T::*)()), MapMessage<WM_DESTROY>(void (T::*)())
//   MapMessage<WM_QUERYDRAGICON>(HCURSOR (T::*)())
//   MapMessage<WM_DROPFILES>(void (T::*)(HDROP))
//   MapMessage<WM_LBUTTONDOWN>, MapMessage<WM_LBUTTONDBLCLK>(
//       void (T::*)(UINT nFlags, CPoint point))
// A handler that wants the control's ordinary behaviour calls the base class's handler
// of the same name (CWnd's handlers run Default()).
#pragma once
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "platform/window/winmsg.h"

class CWnd;

struct CMessageEntry {
    enum class Kind { Message, Command, Notify, NotifyReflect };
    Kind kind;
    UINT nMessage;  // WM_ number (Message), BN_ code (Command), notification code (Notify*)
    UINT nID;       // control id (Command, Notify); 0 otherwise
    // Cracks wParam/lParam for the handler and calls it on the window; returns the result.
    std::function<LRESULT(CWnd* pWnd, WPARAM wParam, LPARAM lParam)> invoke;
};

class CMessageMap {
public:
    CMessageMap(const CMessageMap* pBase, std::initializer_list<CMessageEntry> entries)
        : m_pBase(pBase), m_entries(entries) {}
    const CMessageMap* GetBase() const { return m_pBase; }
    const std::vector<CMessageEntry>& GetEntries() const { return m_entries; }

private:
    const CMessageMap* m_pBase;
    std::vector<CMessageEntry> m_entries;
};

// The first entry of pMap or its bases, most derived first, of this kind for this message
// (or code) and, for commands and notifications, this control id; null when none.
const CMessageEntry* FindMessageEntry(const CMessageMap* pMap, CMessageEntry::Kind kind, UINT nMessage, UINT nID);
// Whether the map or its bases binds command nID (BN_CLICKED).
bool MapsCommand(const CMessageMap* pMap, UINT nID);

// lParam of WM_NOTIFY points at the NMHDR; the handler's result goes through pResult.
template <class T>
CMessageEntry MapNotify(UINT nCode, UINT nID, void (T::*pmf)(NMHDR*, LRESULT*)) {
    return {CMessageEntry::Kind::Notify, nCode, nID, [pmf](CWnd* w, WPARAM, LPARAM l) {
                LRESULT result = 0;
                (static_cast<T*>(w)->*pmf)(reinterpret_cast<NMHDR*>(l), &result);
                return result;
            }};
}

template <class T>
CMessageEntry MapNotifyReflect(UINT nCode, void (T::*pmf)(NMHDR*, LRESULT*)) {
    return {CMessageEntry::Kind::NotifyReflect, nCode, 0, [pmf](CWnd* w, WPARAM, LPARAM l) {
                LRESULT result = 0;
                (static_cast<T*>(w)->*pmf)(reinterpret_cast<NMHDR*>(l), &result);
                return result;
            }};
}

template <class T>
CMessageEntry MapCommand(UINT nID, void (T::*pmf)()) {
    return {CMessageEntry::Kind::Command, BN_CLICKED, nID, [pmf](CWnd* w, WPARAM, LPARAM) {
                (static_cast<T*>(w)->*pmf)();
                return LRESULT(0);
            }};
}

// One cracker per message the program binds.
template <UINT Msg>
struct MessageCracker;

template <UINT Msg, class T, class Fn>
CMessageEntry MapMessage(Fn T::*pmf) {
    return {CMessageEntry::Kind::Message, Msg, 0, [pmf](CWnd* w, WPARAM wp, LPARAM lp) {
                return MessageCracker<Msg>::Call(static_cast<T*>(w), pmf, wp, lp);
            }};
}

template <>
struct MessageCracker<WM_SIZE> {
    template <class T>
    static LRESULT Call(T* t, void (T::*pmf)(UINT, int, int), WPARAM wp, LPARAM lp) {
        (t->*pmf)(UINT(wp), short(LOWORD(DWORD_PTR(lp))), short(HIWORD(DWORD_PTR(lp))));
        return 0;
    }
};
template <>
struct MessageCracker<WM_GETMINMAXINFO> {
    template <class T>
    static LRESULT Call(T* t, void (T::*pmf)(MINMAXINFO*), WPARAM, LPARAM lp) {
        (t->*pmf)(reinterpret_cast<MINMAXINFO*>(lp));
        return 0;
    }
};
template <>
struct MessageCracker<WM_SYSCOMMAND> {
    template <class T>
    static LRESULT Call(T* t, void (T::*pmf)(UINT, LPARAM), WPARAM wp, LPARAM lp) {
        (t->*pmf)(UINT(wp), lp);
        return 0;
    }
};
template <UINT Msg>
struct VoidCracker {
    template <class T>
    static LRESULT Call(T* t, void (T::*pmf)(), WPARAM, LPARAM) {
        (t->*pmf)();
        return 0;
    }
};
template <>
struct MessageCracker<WM_PAINT> : VoidCracker<WM_PAINT> {};
template <>
struct MessageCracker<WM_DESTROY> : VoidCracker<WM_DESTROY> {};
template <>
struct MessageCracker<WM_QUERYDRAGICON> {
    template <class T>
    static LRESULT Call(T* t, HCURSOR (T::*pmf)(), WPARAM, LPARAM) {
        return reinterpret_cast<LRESULT>((t->*pmf)());
    }
};
template <>
struct MessageCracker<WM_DROPFILES> {
    template <class T>
    static LRESULT Call(T* t, void (T::*pmf)(HDROP), WPARAM wp, LPARAM) {
        (t->*pmf)(reinterpret_cast<HDROP>(wp));
        return 0;
    }
};
// Button messages: wParam holds the MK_ flags; lParam the client point, x low, y high.
template <UINT Msg>
struct MouseCracker {
    template <class T>
    static LRESULT Call(T* t, void (T::*pmf)(UINT, CPoint), WPARAM wp, LPARAM lp) {
        (t->*pmf)(UINT(wp), CPoint(short(LOWORD(DWORD_PTR(lp))), short(HIWORD(DWORD_PTR(lp)))));
        return 0;
    }
};
template <>
struct MessageCracker<WM_LBUTTONDOWN> : MouseCracker<WM_LBUTTONDOWN> {};
template <>
struct MessageCracker<WM_LBUTTONDBLCLK> : MouseCracker<WM_LBUTTONDBLCLK> {};

inline constexpr LPARAM MAKELPARAM(int lo, int hi) { return LPARAM(MAKELONG(WORD(lo), WORD(hi))); }

#define DECLARE_MESSAGE_MAP()                          \
public:                                                \
    static const CMessageMap* GetThisMessageMap();     \
    const CMessageMap* GetMessageMap() const override; \
                                                       \
private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                         \
    const CMessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const CMessageMap* theClass::GetThisMessageMap() {                                 \
        using ThisClass = theClass;                                                    \
        (void)sizeof(ThisClass);                                                       \
        static const CMessageMap map(baseClass::GetThisMessageMap(), {
#define END_MESSAGE_MAP() \
    });                   \
    return &map;          \
    }
