// Qt widgets behind the simple dialog controls: push button, check box, static text and
// icon. Each owns the window record (CWndGlue) of its control.
// Clicks raise WM_COMMAND / BN_CLICKED to the parent window.
#pragma once
#include <memory>

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "platform/window/qt/qt_wndglue.h"

class CButtonWidget : public QPushButton {
    Q_OBJECT
public:
    explicit CButtonWidget(QWidget* pParent);
    CWndGlue* Glue() const { return m_pGlue.get(); }

protected:
    void keyPressEvent(QKeyEvent* e) override;  // Enter clicks -> WM_COMMAND BN_CLICKED

private:
    std::unique_ptr<CWndGlue> m_pGlue;
};

class CCheckWidget : public QCheckBox {
    Q_OBJECT
public:
    explicit CCheckWidget(QWidget* pParent);
    CWndGlue* Glue() const { return m_pGlue.get(); }

private:
    std::unique_ptr<CWndGlue> m_pGlue;
};

// Static text: draws the record's text, wrapped at its width. SetWindowText stores the
// text at once and asks for a repaint at most every kRepaintIntervalMs.
class CStaticWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRepaintIntervalMs = 40;
    explicit CStaticWidget(QWidget* pParent);
    CWndGlue* Glue() const { return m_pGlue.get(); }
    void TextChanged();
    // The text as drawn: control characters as visible symbols (qtconv::toVisibleText).
    QString DisplayText() const;
    int AlignmentFlags() const;

protected:
    void paintEvent(QPaintEvent* e) override;  // -> none: statics take no WM_PAINT

private:
    std::unique_ptr<CWndGlue> m_pGlue;
    QTimer m_repaintTimer;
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
