// Qt widgets behind the simple dialog controls: push button, check box, static text and
// icon. Each owns the window record of its control, a glue (qt_wndglue.h) of its kind:
// the buttons show the window text as their caption, the check box answers BM_GETCHECK
// and BM_SETCHECK, the static repaints with its text.
// Clicks raise WM_COMMAND / BN_CLICKED to the parent window.
#pragma once
#include <memory>

#include <QCheckBox>
#include <QPushButton>
#include <QWidget>

#include "platform/window/qt/qt_repaint.h"
#include "platform/window/qt/qt_wndglue.h"

class CButtonWidget : public QPushButton {
    Q_OBJECT
public:
    explicit CButtonWidget(QWidget* pParent);
    CWndGlue* Glue() const { return m_pGlue.get(); }
    // The face the caption is drawn in: the widget's, or the same face at a pixel size
    // whose caption fits the button where the main window's layout makes it too small.
    QFont DisplayFont() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;  // Enter clicks -> WM_COMMAND BN_CLICKED
    void paintEvent(QPaintEvent* e) override;   // -> none

private:
    std::unique_ptr<CWndGlue> m_pGlue;
};

class CCheckWidget : public QCheckBox {
    Q_OBJECT
public:
    explicit CCheckWidget(QWidget* pParent);
    CWndGlue* Glue() const { return m_pGlue.get(); }
    QFont DisplayFont() const;  // as CButtonWidget's

protected:
    void paintEvent(QPaintEvent* e) override;  // -> none

private:
    std::unique_ptr<CWndGlue> m_pGlue;
};

// Static text: draws the record's text, wrapped at its width; a static less than two lines
// high is one line that never wraps, in a face small enough for its height. SetWindowText
// stores the text at once and is repainted at a bounded rate (qt_repaint.h).
class CStaticWidget : public QWidget {
    Q_OBJECT
public:
    explicit CStaticWidget(QWidget* pParent);
    CWndGlue* Glue() const { return m_pGlue.get(); }
    void TextChanged();
    // The text as drawn: control characters as visible symbols (qtconv::toVisibleText).
    QString DisplayText() const;
    // The face it is drawn in: the widget's, or for one line that would not fit its
    // height, the same face at a pixel size whose whole line does.
    QFont DisplayFont() const;
    int AlignmentFlags() const;
    bool IsOneLine() const;

protected:
    void paintEvent(QPaintEvent* e) override;  // -> none: statics take no WM_PAINT

private:
    std::unique_ptr<CWndGlue> m_pGlue;
    CThrottledRepaint m_repaint;
};

class CIconWidget : public QWidget {
    Q_OBJECT
public:
    explicit CIconWidget(QWidget* pParent);
    CWndGlue* Glue() const { return m_pGlue.get(); }
    HICON m_hIcon = nullptr;

protected:
    void paintEvent(QPaintEvent* e) override;  // -> none

private:
    std::unique_ptr<CWndGlue> m_pGlue;
};
