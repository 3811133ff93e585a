// CProgressWindow over a QProgressDialog that never closes, resets or waits by itself:
// the caller's Done and the object's end decide.
#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QWindow>

#include "platform/window/progresswnd.h"
#include "platform/window/qt/qtconv.h"

struct CProgressWindow::Impl {
    explicit Impl(int nTotal) : dialog(QString(), QStringLiteral("Cancel"), 0, nTotal) {}
    QProgressDialog dialog;
};

CProgressWindow::CProgressWindow() = default;
CProgressWindow::~CProgressWindow() = default;

BOOL CProgressWindow::Begin(LPCSTR lpszName, LPCSTR lpszTitle, LPCSTR lpszDefaultTitle, int nTotal) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return FALSE;
    m_pImpl = std::make_unique<Impl>(nTotal);
    QProgressDialog& dialog = m_pImpl->dialog;
    dialog.setObjectName(qtconv::toQString(lpszName));
    // Names are plain text: one that looks like markup must not be read as such.
    auto* pLabel = new QLabel;
    pLabel->setTextFormat(Qt::PlainText);
    dialog.setLabel(pLabel);
    dialog.setWindowTitle(qtconv::toQString(lpszTitle && *lpszTitle ? lpszTitle : lpszDefaultTitle));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(0);
    // Transient for the active window, not its child (see the header).
    if (QWidget* pOwner = QApplication::activeWindow()) {
        dialog.winId();
        if (dialog.windowHandle() && pOwner->windowHandle())
            dialog.windowHandle()->setTransientParent(pOwner->windowHandle());
    }
    dialog.setValue(0);
    dialog.show();
    QCoreApplication::processEvents();
    return TRUE;
}

void CProgressWindow::Label(const CString& text) {
    if (m_pImpl) m_pImpl->dialog.setLabelText(qtconv::toQString(text));
}

void CProgressWindow::Done(int nDone) {
    if (m_pImpl) m_pImpl->dialog.setValue(nDone);
}

BOOL CProgressWindow::Cancelled() {
    if (!m_pImpl) return FALSE;
    QCoreApplication::processEvents();
    return m_pImpl->dialog.wasCanceled();
}
