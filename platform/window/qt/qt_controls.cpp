// Push buttons, check boxes, static texts and icons.
#include "platform/window/qt/qt_controls.h"

#include <QKeyEvent>
#include <QPainter>

#include "platform/window/pump.h"
#include "platform/window/qt/qt_dialog.h"
#include "platform/window/qt/qt_gdi.h"
#include "platform/window/qtconv.h"

namespace {
// A click tells the parent window: WM_COMMAND with the id and BN_CLICKED.
void SendClicked(CWndGlue* g) {
    const HWND h = g->Handle();
    CWndGlue* pParent = g->ParentGlue();
    if (!pParent) return;
    pParent->Dispatch(WM_COMMAND, MAKELONG(WORD(g->m_nID), WORD(BN_CLICKED)), reinterpret_cast<LPARAM>(h));
}
}  // namespace

CButtonWidget::CButtonWidget(QWidget* pParent)
    : QPushButton(pParent), m_pGlue(std::make_unique<CWndGlue>(this, WndKind::PushButton)) {
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { SendClicked(m_pGlue.get()); });
}

void CButtonWidget::keyPressEvent(QKeyEvent* e) {
    const bool bEnter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (bEnter && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !InMessagePump()) {
        e->accept();
        click();
        return;
    }
    QPushButton::keyPressEvent(e);
}

CCheckWidget::CCheckWidget(QWidget* pParent)
    : QCheckBox(pParent), m_pGlue(std::make_unique<CWndGlue>(this, WndKind::CheckBox)) {
    connect(this, &QCheckBox::clicked, this, [this] { SendClicked(m_pGlue.get()); });
}

CStaticWidget::CStaticWidget(QWidget* pParent)
    : QWidget(pParent), m_pGlue(std::make_unique<CWndGlue>(this, WndKind::Static)) {
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_repaintTimer.setSingleShot(true);
    m_repaintTimer.setInterval(kRepaintIntervalMs);
    connect(&m_repaintTimer, &QTimer::timeout, this, [this] { update(); });
}

void CStaticWidget::TextChanged() {
    // Status lines change millions of times in a search; the screen catches up at a
    // bounded rate and always ends with the latest text.
    if (!m_repaintTimer.isActive()) m_repaintTimer.start();
}

QString CStaticWidget::DisplayText() const {
    // A newline breaks the line only where a second line can show; in a status line one
    // line high it is part of a file name.
    const bool bLines = height() >= 2 * fontMetrics().lineSpacing();
    return qtconv::toVisibleText(m_pGlue->m_text, bLines);
}

int CStaticWidget::AlignmentFlags() const {
    int flags = Qt::AlignTop | Qt::TextWordWrap;
    flags |= (m_pGlue->m_dwStyle & 0x3) == SS_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
    if (!(m_pGlue->m_dwStyle & SS_NOPREFIX)) flags |= Qt::TextShowMnemonic;
    return flags;
}

void CStaticWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.drawText(rect(), AlignmentFlags(), DisplayText());
}

CIconWidget::CIconWidget(QWidget* pParent)
    : QWidget(pParent), m_pGlue(std::make_unique<CWndGlue>(this, WndKind::Icon)) {}

void CIconWidget::paintEvent(QPaintEvent*) {
    if (!m_hIcon) return;
    QPainter p(this);
    p.drawPixmap(QRect(0, 0, 32, 32), IconPixmap(m_hIcon, devicePixelRatioF()));
}
