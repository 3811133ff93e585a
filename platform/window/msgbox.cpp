// Message boxes: the exclamation icon, the application title, OK or Yes/No.
#include "platform/window/msgbox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

#include "platform/window/pump.h"
#include "platform/window/qt/qtconv.h"
#include "platform/window/winapp.h"

namespace {

// Answers a message box through the hook or a modal Qt box and returns the button code.
// AfxMessageBox tries the hook first, then gives a fixed answer if there is no application, and
// only then shows a box over the window BoxParent picks. The hook is a function-local static,
// built on first use.
MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}

// A Yes/No box has no Cancel: Esc and the close box leave it open.
class CYesNoBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void keyPressEvent(QKeyEvent* e) override {  // -> none for Esc
        if (e->key() == Qt::Key_Escape) {
            e->accept();
            return;
        }
        QMessageBox::keyPressEvent(e);
    }
    // Answering also closes the box, so m_bAnswered, set by the buttonClicked connection, tells
    // that close from one nobody answered.
    void closeEvent(QCloseEvent* e) override {  // -> none
        if (m_bAnswered)
            QMessageBox::closeEvent(e);
        else
            e->ignore();
    }

public:
    bool m_bAnswered = false;
};

// An active modal window comes first, so that the new box stands over it; null leaves the box
// without a parent.
QWidget* BoxParent() {
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    if (QWidget* w = QApplication::activeWindow()) return w;
    CWnd* pMain = AfxGetMainWnd();
    return pMain ? pMain->GetWidget() : nullptr;
}

}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) { Hook() = std::move(hook); }

int AfxMessageBox(LPCTSTR lpszText, UINT nType) {
    const CString text(lpszText ? lpszText : "");
    const CString& caption = AfxGetAppTitle();
    if (Hook()) return Hook()(text, nType, caption);
    if (!QApplication::instance()) return (nType & 0xF) == MB_YESNO ? IDNO : IDOK;

    // A box opened by a handler inside the pump would otherwise lose Tab, Enter and Esc to the
    // pump's key filter.
    const CPumpDepthSuspended suspended;
    int nResult = IDOK;
    if ((nType & 0xF) == MB_YESNO) {
        CYesNoBox box(QMessageBox::Warning, qtconv::toQString(caption), qtconv::toQString(text),
                      QMessageBox::Yes | QMessageBox::No, BoxParent());
        box.setWindowFlag(Qt::WindowCloseButtonHint, false);
        // Without this, Qt would render text that looks like HTML as markup.
        box.setTextFormat(Qt::PlainText);
        QObject::connect(&box, &QMessageBox::buttonClicked, &box, [&box](QAbstractButton*) { box.m_bAnswered = true; });
        const int r = box.exec();
        nResult = r == QMessageBox::Yes ? IDYES : IDNO;
    } else {
        QMessageBox box(QMessageBox::Warning, qtconv::toQString(caption), qtconv::toQString(text), QMessageBox::Ok,
                        BoxParent());
        box.setTextFormat(Qt::PlainText);
        box.exec();
        nResult = IDOK;
    }
    return nResult;
}
