// Push buttons, check boxes, static texts and icons.
#include "platform/window/qt/qt_controls.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QtMath>
#include <functional>

#include "platform/window/pump.h"
#include "platform/window/qt/qt_gdi.h"
#include "platform/window/qt/qtconv.h"

namespace {
// A click tells the parent window: WM_COMMAND with the id and BN_CLICKED.
void SendClicked(CWndGlue* g) {
    const HWND h = g->Handle();
    CWndPort* pParent = g->Parent();
    if (!pParent) return;
    pParent->Dispatch(WM_COMMAND, MAKELONG(WORD(g->ID()), WORD(BN_CLICKED)), reinterpret_cast<LPARAM>(h));
}

// A push button or check box: the window text is its caption.
class CButtonGlue : public CWndGlue {
public:
    explicit CButtonGlue(QAbstractButton* pButton) : CWndGlue(pButton), m_pButton(pButton) {}

protected:
    void TextChanged() override { m_pButton->setText(qtconv::toQString(Text())); }
    QAbstractButton* const m_pButton;
};

class CCheckGlue final : public CButtonGlue {
public:
    using CButtonGlue::CButtonGlue;
    bool IsChecked() const override { return m_pButton->isChecked(); }
    void SetChecked(bool bChecked) override { m_pButton->setChecked(bChecked); }
};

// A static: a new text is drawn at the next throttled repaint.
class CStaticGlue final : public CWndGlue {
public:
    explicit CStaticGlue(CStaticWidget* pStatic) : CWndGlue(pStatic), m_pStatic(pStatic) {}

protected:
    void TextChanged() override { m_pStatic->TextChanged(); }

private:
    CStaticWidget* const m_pStatic;
};

// The face as it is, or at the largest smaller pixel size for which fits() holds. The main
// window's layout sizes its controls in pixels, made for the face at 96 dpi; at a higher
// dpi the face grows and its text would be cut.
QFont Fitted(QFont font, const std::function<bool(const QFont&)>& fits) {
    if (fits(font)) return font;
    for (int nPixels = QFontInfo(font).pixelSize() - 1; nPixels > 1; --nPixels) {
        font.setPixelSize(nPixels);
        if (fits(font)) break;
    }
    return font;
}

// A button's caption, drawn in its contents rectangle as the style lays it out, fits.
bool CaptionFits(const QAbstractButton* w, const QStyleOptionButton& opt, QStyle::SubElement contents, int nFlags,
                 const QFont& font) {
    const QRect room = w->style()->subElementRect(contents, &opt, w);
    return room.contains(QFontMetrics(font, w).boundingRect(room, nFlags | Qt::TextShowMnemonic, opt.text));
}

// A push button or check box drawn by its style, its caption in face.
void DrawInFace(QAbstractButton* w, QStyleOptionButton opt, const QFont& face, QStyle::ControlElement element) {
    QStylePainter p(w);
    p.setFont(face);
    opt.fontMetrics = QFontMetrics(face, w);
    p.drawControl(element, opt);
}
}  // namespace

CButtonWidget::CButtonWidget(QWidget* pParent) : QPushButton(pParent), m_pGlue(std::make_unique<CButtonGlue>(this)) {
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { SendClicked(m_pGlue.get()); });
}

QFont CButtonWidget::DisplayFont() const {
    QStyleOptionButton opt;
    initStyleOption(&opt);
    return Fitted(font(), [&](const QFont& f) {
        return CaptionFits(this, opt, QStyle::SE_PushButtonContents, Qt::AlignCenter, f);
    });
}

void CButtonWidget::paintEvent(QPaintEvent*) {
    QStyleOptionButton opt;
    initStyleOption(&opt);
    DrawInFace(this, opt, DisplayFont(), QStyle::CE_PushButton);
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

CCheckWidget::CCheckWidget(QWidget* pParent) : QCheckBox(pParent), m_pGlue(std::make_unique<CCheckGlue>(this)) {
    connect(this, &QCheckBox::clicked, this, [this] { SendClicked(m_pGlue.get()); });
}

QFont CCheckWidget::DisplayFont() const {
    QStyleOptionButton opt;
    initStyleOption(&opt);
    return Fitted(font(), [&](const QFont& f) {
        return CaptionFits(this, opt, QStyle::SE_CheckBoxContents, Qt::AlignLeft | Qt::AlignVCenter, f);
    });
}

void CCheckWidget::paintEvent(QPaintEvent*) {
    QStyleOptionButton opt;
    initStyleOption(&opt);
    DrawInFace(this, opt, DisplayFont(), QStyle::CE_CheckBox);
}

CStaticWidget::CStaticWidget(QWidget* pParent)
    : QWidget(pParent), m_pGlue(std::make_unique<CStaticGlue>(this)), m_repaint(this) {
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

void CStaticWidget::TextChanged() {
    // Status lines change millions of times in a search; the screen catches up at a
    // bounded rate and always ends with the latest text.
    m_repaint.Request();
}

bool CStaticWidget::IsOneLine() const { return height() < 2 * fontMetrics().lineSpacing(); }

QString CStaticWidget::DisplayText() const {
    // A newline breaks the line only where a second line can show; in a status line one
    // line high it is part of a file name.
    return qtconv::toVisibleText(m_pGlue->Text(), !IsOneLine());
}

QFont CStaticWidget::DisplayFont() const {
    // A one-line static of the main window's layout is 12 pixels high: a whole line of the
    // face, descenders included, must fit.
    if (!IsOneLine() || height() <= 0) return font();
    const QString text = DisplayText();
    const int flags = AlignmentFlags();
    return Fitted(font(), [&](const QFont& f) {
        const QFontMetricsF fm(f, this);
        return qCeil(std::max(fm.height(), fm.boundingRect(QRectF(rect()), flags, text).height())) <= height();
    });
}

int CStaticWidget::AlignmentFlags() const {
    // One line never wraps: a wrapped status line would show only its first part.
    int flags = Qt::AlignTop | (IsOneLine() ? Qt::TextSingleLine : Qt::TextWordWrap);
    flags |= (m_pGlue->Style() & 0x3) == SS_CENTER ? Qt::AlignHCenter : Qt::AlignLeft;
    if (!(m_pGlue->Style() & SS_NOPREFIX)) flags |= Qt::TextShowMnemonic;
    return flags;
}

void CStaticWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.setFont(DisplayFont());
    p.drawText(rect(), AlignmentFlags(), DisplayText());
}

CIconWidget::CIconWidget(QWidget* pParent) : QWidget(pParent), m_pGlue(std::make_unique<CWndGlue>(this)) {}

void CIconWidget::paintEvent(QPaintEvent*) {
    if (!m_hIcon) return;
    QPainter p(this);
    p.drawPixmap(QRect(0, 0, 32, 32), IconPixmap(m_hIcon, devicePixelRatioF()));
}
