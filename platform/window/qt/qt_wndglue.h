// Ties a window (qt_wndport.h) to the object its messages go to: the program object that
// took it (a dialog, SubclassWindow, CListCtrl::Create), else the layer's own object of
// the window's class, which a dialog's controls start with. Each kind's glue derives
// from this one.
//
// Dispatch() is how a Qt event becomes a message: it runs the object's WindowProc with the
// widget's ordinary behaviour kept aside, so Default() can run it. Notify() raises
// WM_NOTIFY: reflected to the control's own map first, else to the parent.
#pragma once
#include <functional>
#include <memory>

#include "platform/window/qt/qt_wndport.h"
#include "platform/window/wnd.h"

class CWndGlue : public CWndPort {
public:
    explicit CWndGlue(QWidget* pWidget);
    ~CWndGlue() override;  // the object lets go: the widget is going

    // The layer's own object, attached now; it takes the window back whenever a program
    // object lets go.
    void AttachTemporary(std::unique_ptr<CWnd> pWnd);
    bool IsTemporary(const CWnd* pWnd) const override;

    // The message, with the widget's ordinary behaviour for Default() to run.
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam, const std::function<LRESULT()>& widgetDefault);
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT Notify(NMHDR* pHdr) override;
    void Attach(CWnd* pWnd) override;
    void Detach(CWnd* pWnd) override;
    BOOL Destroy() override;

private:
    std::unique_ptr<CWnd> m_pTemporary;
};
