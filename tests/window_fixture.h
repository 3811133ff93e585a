// Shared pieces of the window tests: test templates, a dialog that records what
// reaches it, and input helpers over QTest.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QPainter>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "platform/window/dialog.h"
#include "platform/window/dlgtemplate.h"
#include "platform/window/listctrl.h"
#include "platform/window/msgbox.h"
#include "platform/window/resources.h"
#include "platform/window/winapp.h"

namespace wt {

// These ids tie a dialog to the template registered under the same number in
// RegisterTestTemplates, so a new template needs a number of its own.
constexpr UINT IDD_SAMPLE = 9001;
constexpr UINT IDD_PLAIN = 9002;      // OK only, owned, centred over its owner
constexpr UINT IDD_FALLBACK = 9003;   // a font this system lacks
constexpr UINT IDD_DEFBUTTON = 9004;  // a default push button that is not IDOK
constexpr UINT IDD_SIZABLE = 9005;    // a sizing frame, as the main window has
constexpr UINT IDI_TEST = 9100;

// Control ids may repeat from one template to another, as IDC_GO does, but within one template
// they differ, because GetDlgItem finds a control by this number alone.
constexpr int IDC_GO = 1101;
constexpr int IDC_CHECK = 1102;
constexpr int IDC_LABEL = 1103;
constexpr int IDC_NOTE = 1104;
constexpr int IDC_LIST = 1105;
constexpr int IDC_OTHER = 1106;

// The face of the sample template; fonts-dejavu-core provides it.
inline const char* const kKnownFont = "DejaVu Sans";

// XPM text: 4 by 4 pixels, 2 colours, 1 character per pixel. It draws a red frame around a
// transparent 2 by 2 middle.
inline const char* const kTestIconXpm[] = {
    "4 4 2 1", "  c None", "x c #FF0000", "xxxx", "x  x", "x  x", "xxxx",
};

// Registered once, before any test makes a dialog.
inline void RegisterTestTemplates() {
    // An inline function has one static across all source files, so test fixtures can call this in
    // each SetUp and the registrations still run a single time.
    static bool bDone = false;
    if (bDone) return;
    bDone = true;
    // The sample template's Icon control refers to this resource by its id.
    RegisterIconResource(IDI_TEST, kTestIconXpm);
    // Styles shared by the controls below. Without WS_VISIBLE a control would start hidden and
    // could take neither focus nor input.
    const DWORD child = WS_CHILD | WS_VISIBLE;
    // The list has LVS_EDITLABELS, which the label edit tests rely on, and no column header, so
    // row 0 starts at the top of the viewport. OK is the default button here, and the Help button
    // sends ID_HELP.
    RegisterDialogTemplate(DialogTemplate{
        IDD_SAMPLE,
        "Sample",
        0,
        0,
        200,
        150,
        kKnownFont,
        8,
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
        0,
        {
            {DialogControlKind::Static, IDC_LABEL, "&Label text", 7, 7, 80, 8, child | SS_LEFT | WS_GROUP, 0},
            {DialogControlKind::PushButton, int(ID_HELP), "&Help", 140, 7, 50, 14, child | WS_TABSTOP, 0},
            {DialogControlKind::ListView, IDC_LIST, "", 7, 20, 120, 90,
             child | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_EDITLABELS, WS_EX_STATICEDGE},
            {DialogControlKind::AutoCheckBox, IDC_CHECK, "&Check", 140, 30, 50, 10, child | WS_TABSTOP, 0},
            {DialogControlKind::Static, IDC_NOTE, "Centred\nsecond line", 7, 114, 120, 16, child | SS_CENTER, 0},
            {DialogControlKind::Icon, -1, "", 150, 50, 20, 20, child | SS_ICON, 0, IDI_TEST},
            {DialogControlKind::PushButton, IDC_GO, "&Go", 140, 90, 50, 14, child | WS_TABSTOP, 0},
            {DialogControlKind::PushButton, IDOK, "OK", 80, 130, 50, 14, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
            {DialogControlKind::PushButton, IDCANCEL, "Cancel", 140, 130, 50, 14, child | WS_TABSTOP, 0},
        }});
    // OK is the only button, so this dialog has no Cancel control. The text has the id -1 because
    // nothing needs to look it up.
    RegisterDialogTemplate(DialogTemplate{
        IDD_PLAIN,
        "Plain",
        0,
        0,
        100,
        50,
        kKnownFont,
        8,
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
        0,
        {
            {DialogControlKind::Static, -1, "Plain text", 5, 5, 90, 8, child, 0},
            {DialogControlKind::PushButton, IDOK, "OK", 25, 30, 50, 14, child | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
        }});
    // The face name is made up so that font lookup has to fall back to another face. The OK button
    // goes without BS_DEFPUSHBUTTON here.
    RegisterDialogTemplate(
        DialogTemplate{IDD_FALLBACK,
                       "Fallback",
                       0,
                       0,
                       100,
                       50,
                       "No Such Face Anywhere",
                       8,
                       WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER,
                       0,
                       {
                           {DialogControlKind::PushButton, IDOK, "OK", 20, 20, 40, 14, child | WS_TABSTOP, 0},
                       }});
    // This template has a sizing frame with minimize and maximize boxes, and neither an OK nor a
    // Cancel button among its controls.
    RegisterDialogTemplate(
        DialogTemplate{IDD_SIZABLE,
                       "Sizable",
                       0,
                       0,
                       150,
                       100,
                       kKnownFont,
                       8,
                       WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | DS_CENTER,
                       WS_EX_APPWINDOW,
                       {
                           {DialogControlKind::PushButton, IDC_GO, "&Go", 5, 5, 50, 14, child | WS_TABSTOP, 0},
                       }});
    // The default style sits on the last control, IDC_OTHER, while IDC_GO comes first in the
    // order. A default chosen by position or by IDOK would therefore give a different button.
    RegisterDialogTemplate(
        DialogTemplate{IDD_DEFBUTTON,
                       "Default",
                       0,
                       0,
                       120,
                       60,
                       kKnownFont,
                       8,
                       WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                       0,
                       {
                           {DialogControlKind::PushButton, IDC_GO, "&Go", 5, 30, 50, 14, child | WS_TABSTOP, 0},
                           {DialogControlKind::AutoCheckBox, IDC_CHECK, "Check", 5, 5, 50, 10, child | WS_TABSTOP, 0},
                           {DialogControlKind::PushButton, IDC_OTHER, "Other", 60, 30, 50, 14,
                            child | WS_TABSTOP | BS_DEFPUSHBUTTON, 0},
                       }});
}

// One notification as the parent saw it.
struct Note {
    // An LVN_ or NM_ notification code; it decides whether the two states below carry anything.
    UINT code;
    int item;
    // Both states are the row's whole state before and after, not just the bits that changed. The
    // list tests expect zero in both for clicks and drags.
    UINT oldState;
    UINT newState;
    bool operator==(const Note& o) const {
        return code == o.code && item == o.item && oldState == o.oldState && newState == o.newState;
    }
};

// Gives short text for test failures: a change of row 1 with both states zero reads "changed 1
// 0>0". States are printed as decimal bit masks.
inline std::string ToString(const Note& n) {
    std::string s;
    switch (n.code) {
    case LVN_ITEMCHANGED: s = "changed"; break;
    case LVN_BEGINDRAG: s = "begindrag"; break;
    case NM_RCLICK: s = "rclick"; break;
    case NM_DBLCLK: s = "dblclk"; break;
    case LVN_BEGINLABELEDIT: s = "beginedit"; break;
    case LVN_ENDLABELEDIT: s = "endedit"; break;
    // An unlisted code is printed by its number, so an unexpected notification still shows up in a
    // comparison.
    default: s = "code" + std::to_string(n.code); break;
    }
    return s + " " + std::to_string(n.item) + " " + std::to_string(n.oldState) + ">" + std::to_string(n.newState);
}

// Joins the notes in order of arrival, as in "changed 1 0>0, rclick 1 0>0". An empty vector gives
// an empty string, which is how a test states that nothing was sent.
inline std::string ToString(const std::vector<Note>& notes) {
    std::string s;
    for (const Note& n : notes) s += (s.empty() ? "" : ", ") + ToString(n);
    return s;
}

// Input, as the window system would deliver it.
inline void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // The button argument is the one that caused the event, and buttons are those held once it has
    // happened. sendEvent returns after the widget has handled the event, so a test can check the
    // outcome on its next line.
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

// Two calls in a row stay two single clicks, however fast they come: Qt makes double clicks from
// window system input, which sendEvent goes around. A double click has to be sent as its own event
// type.
inline void Click(QWidget* w, QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier,
                  Qt::MouseButton button = Qt::LeftButton) {
    SendMouse(w, QEvent::MouseButtonPress, pos, button, button, mods);
    // By the time of a release the button is no longer held, hence NoButton.
    SendMouse(w, QEvent::MouseButtonRelease, pos, button, Qt::NoButton, mods);
}

// A dialog that records the commands and list notifications that reach it.
class CRecordingDialog : public CDialog {
public:
    explicit CRecordingDialog(UINT nIDTemplate = IDD_SAMPLE, CWnd* pParent = nullptr) : CDialog(nIDTemplate, pParent) {}

    BOOL OnInitDialog() override;
    // The cast is unchecked. Only the sample template has IDC_LIST, so call this on a dialog made
    // from that one, after its window exists.
    CListCtrl* List() { return static_cast<CListCtrl*>(GetDlgItem(IDC_LIST)); }

    std::vector<Note> m_notes;
    std::vector<std::string> m_log;    // commands and messages, in order
    std::vector<std::string> m_sizes;  // WM_SIZE as "type WxH"
    std::vector<std::string> m_edits;  // texts reported by LVN_ENDLABELEDIT ("<null>" when cancelled)
    // Handed back as the parent's answer when a label edit ends. It starts as FALSE, so a test
    // that wants an edit kept must set it first.
    LRESULT m_nEndEditAnswer = FALSE;
    bool m_bEndOnGo = false;
    std::function<void(CRecordingDialog*)> m_onInit;  // runs inside OnInitDialog

protected:
    // The framework reaches these handlers through the message map, so a new one needs a map entry
    // as well as a declaration.
    void OnGo();
    void OnCheck();
    // The code in pHdr tells which larger structure it heads, and the answer to the list goes back
    // through pResult.
    void OnListNotify(NMHDR* pHdr, LRESULT* pResult);
    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnSize(UINT nType, int cx, int cy);
    void OnOK() override;
    void OnCancel() override;

    DECLARE_MESSAGE_MAP()
};

// The same dialog, also handling the help command.
class CHelpingDialog : public CRecordingDialog {
public:
    using CRecordingDialog::CRecordingDialog;
    // Counts the help commands handled by this class.
    int m_nHelp = 0;

protected:
    // Writes to the same m_log as the base class, so a test can see where help came among the
    // other commands.
    void OnHelp() {
        ++m_nHelp;
        m_log.push_back("help");
    }
    // Handlers added in a derived class need a message map of its own beside the one in the base
    // class.
    DECLARE_MESSAGE_MAP()
};

// Dialogs run modally from the test body are driven from inside their loop.
inline void WhenOpen(std::function<void()> fn) { QTimer::singleShot(0, qApp, std::move(fn)); }

}  // namespace wt
