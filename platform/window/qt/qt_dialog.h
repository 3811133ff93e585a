// The Qt widget behind a dialog window: it turns Qt's window events into the messages
// of the dialog's map and does the dialog keys (Enter, Esc) and the window menu. Its
// record is a top-level window's glue: the window text is the title, the icons are the
// window's, it moves and centres by its frame and stays on top when asked.
//
// Messages raised: WM_SIZE (resize and minimise/restore), WM_GETMINMAXINFO (before a
// resize the layer makes, and to set the minimum size), WM_PAINT, WM_SYSCOMMAND
// (close box, Alt+F4 and the window menu), WM_COMMAND IDOK / IDCANCEL / default button.
#pragma once
#include <memory>

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include "platform/window/qt/qt_wndglue.h"

#include <QMenu>

class CMenu;

class CTopLevelWidget : public QWidget {
    Q_OBJECT
public:
    CTopLevelWidget(QWidget* pOwner, Qt::WindowFlags flags);
    ~CTopLevelWidget() override;
    CWndGlue* Glue() const { return m_pGlue.get(); }

    // Sends WM_SIZE when the client size differs from the last one sent.
    void SendSizeIfChanged();
    // Asks WM_GETMINMAXINFO and applies the minimum track size as the minimum size.
    void ApplyMinMaxInfo();
    // Frame margins, or the last ones any window of the program had while none is known.
    QMargins FrameMargins() const;
    // Places the window frame at outer (screen coordinates, frame included). The frame
    // is known only once the window is shown: the client size is corrected then, so the
    // outer size stays the one asked for.
    void SetOuterGeometry(const QRect& outer);
    bool InPaintEvent() const { return m_bInPaint; }
    // Screen coordinates, frame included.
    QRect OuterGeometry() const;
    // Over pOwner (a window), else over its owner, else in the work area; inside the work
    // area, title bar first.
    void Center(const QWidget* pOwner);

    // The program's own items of the window menu (GetSystemMenu), made on first use;
    // null without WS_SYSMENU, and after a revert.
    CMenu* SystemMenu(bool bRevert);
    // The window menu: the standard items, then the program's; null while closed.
    void PopupWindowMenu(const QPoint& globalPos);
    QMenu* WindowMenu() const { return m_pMenu; }

    // Stay-on-top on or off, keeping geometry and not activating.
    void SetStaysOnTop(bool bOnTop);

    bool m_bResizable = true;

protected:
    bool event(QEvent* e) override;                        // -> none: learns the frame margins
    void resizeEvent(QResizeEvent* e) override;            // -> WM_SIZE
    void changeEvent(QEvent* e) override;                  // -> WM_SIZE (minimised, maximised, restored)
    void paintEvent(QPaintEvent* e) override;              // -> WM_PAINT
    void closeEvent(QCloseEvent* e) override;              // -> WM_SYSCOMMAND SC_CLOSE
    void keyPressEvent(QKeyEvent* e) override;             // -> WM_COMMAND IDOK / IDCANCEL / default id
    void contextMenuEvent(QContextMenuEvent* e) override;  // -> window menu -> WM_SYSCOMMAND
    void showEvent(QShowEvent* e) override;                // learns the frame margins

private:
    void FrameKnown();

    std::unique_ptr<CWndGlue> m_pGlue;
    std::unique_ptr<CMenu> m_pSysMenu;
    QRect m_requestedOuter;
    QMargins m_assumedMargins;
    QMargins m_minSizeMargins{-1, -1, -1, -1};
    QSize m_sentSize{-1, -1};
    UINT m_nSentType = 0xFFFF;
    bool m_bInPaint = false;
    QPointer<QMenu> m_pMenu;
};

struct DialogTemplate;

// The work area of the screen the widget is on (or of the primary screen).
QRect WorkArea(const QWidget* pWidget);

// Builds the window of a template: the top-level widget and its controls in template
// order (tab order), each with the layer's own object attached. Sends no message.
CTopLevelWidget* BuildDialogWindow(const DialogTemplate& tmpl, QWidget* pOwner);

// F1 with no Shift, Ctrl or Alt in any of the program's windows -> WM_COMMAND ID_HELP
// to the main window. Installed once, with the first window.
void InstallHelpKey();
