/*
 * Drives the application's dialogs from tests without a user. Steps are queued on the Qt event
 * loop before a modal dialog starts, so they run inside its loop, read the controls back as plain
 * strings and close it. SetUp moves the configuration folder to a temporary one and puts recording
 * hooks in place of message boxes and shell launches; TearDown takes them out again. Watch polls
 * from the same loop for steps that must wait for a condition. Once a dialog has been destroyed,
 * its lists can be read from the snapshot its WM_DESTROY handler took.
 */
#include "tests/app_fixture.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <cstdlib>

#include "engine/search_state.h"
#include "platform/window/fileuri.h"
#include "platform/window/listctrl.h"
#include "platform/window/msgbox.h"
#include "platform/window/pump.h"
#include "platform/window/qt/qtconv.h"
#include "platform/shell/shellapi.h"
#include "platform/window/winapp.h"
#include "res/resource.h"

namespace apptest {

namespace {

// The two state bits are independent, so the four combinations get a letter each; other bits are
// masked off first.
std::string MarkOf(UINT nState) {
    switch (nState & (LVIS_SELECTED | LVIS_DROPHILITED)) {
    case LVIS_SELECTED | LVIS_DROPHILITED: return "M";
    case LVIS_SELECTED: return "S";
    case LVIS_DROPHILITED: return "D";
    default: return ".";
    }
}

}  // namespace

WindowState ReadWindowState(CWnd& dlg) {
    WindowState s;
    auto* pPaths = static_cast<CListCtrl*>(dlg.GetDlgItem(IDC_PATH_LIST));
    auto* pResults = static_cast<CListCtrl*>(dlg.GetDlgItem(IDC_RESULT_LIST));
    for (int i = 0; i < pPaths->GetItemCount(); ++i) s.pathRows.emplace_back(pPaths->GetItemText(i, 0).GetString());
    for (int i = 0; i < pResults->GetItemCount(); ++i) {
        // A header row is told by its item data, not by its text. One string and one mark are
        // appended per row, so marks[i] belongs to resultRows[i].
        s.resultRows.emplace_back(
            pResults->GetItemData(i) == CResultListCtrl::TAG_HEADER ? "H" : pResults->GetItemText(i, 0).GetString());
        s.marks += MarkOf(pResults->GetItemState(i, LVIS_SELECTED | LVIS_DROPHILITED));
    }
    s.status1 = Text(dlg, IDC_STATUS1);
    s.status2 = Text(dlg, IDC_STATUS2);
    return s;
}

BEGIN_MESSAGE_MAP(CObservedMainDlg, CMainDlg)
    MapMessage<WM_DESTROY>(&CObservedMainDlg::OnDestroyObserved),
END_MESSAGE_MAP()

void CObservedMainDlg::OnDestroyObserved() {
    // The snapshot comes before the base handler, so it shows the lists as they stood before any
    // clean-up there.
    m_atDestroy = ReadWindowState(*this);
    m_bDestroyed = true;
    CMainDlg::OnDestroy();
}

void Later(std::function<void()> fn) { QTimer::singleShot(0, qApp, std::move(fn)); }

void Watch(std::function<bool()> fn) {
    auto* pTimer = new QTimer(qApp);
    pTimer->setInterval(0);
    QObject::connect(pTimer, &QTimer::timeout, pTimer, [pTimer, fn = std::move(fn)] {
        if (!pTimer->isActive()) return;
        if (fn()) {
            pTimer->stop();
            // Not a plain delete: the running lambda, and the fn it holds, belong to this timer's
            // connection. Whatever fn captures by reference has to live until fn returns true.
            pTimer->deleteLater();
        }
    });
    pTimer->start();
}

QWidget* ActiveModal() { return QApplication::activeModalWidget(); }

std::string Title(QWidget* pWindow) { return pWindow ? pWindow->windowTitle().toStdString() : std::string("(none)"); }

QAbstractButton* ButtonByText(QWidget* pWindow, const QString& text) {
    if (!pWindow) {
        ADD_FAILURE() << "no window to find \"" << text.toStdString() << "\" in";
        return nullptr;
    }
    for (QAbstractButton* b : pWindow->findChildren<QAbstractButton*>()) {
        if (b->text() == text) return b;
    }
    ADD_FAILURE() << "no button \"" << text.toStdString() << "\" in " << Title(pWindow);
    return nullptr;
}

QAbstractButton* Button(CWnd& dlg, int nID) {
    CWnd* p = dlg.GetDlgItem(nID);
    // Null for a missing control and for one that is not a button, without a test failure, unlike
    // ButtonByText.
    return p ? qobject_cast<QAbstractButton*>(p->GetWidget()) : nullptr;
}

std::string FocusedButtonText(QWidget* pWindow) {
    auto* b = qobject_cast<QAbstractButton*>(pWindow ? pWindow->focusWidget() : nullptr);
    return b ? b->text().toStdString() : std::string();
}

void PressKey(QWidget* pWindow, Qt::Key key, Qt::KeyboardModifiers mods) {
    // QTest hands the key to the widget it is given, so the focus widget is looked up here, with
    // the window as the fallback.
    QWidget* pTarget = pWindow && pWindow->focusWidget() ? pWindow->focusWidget() : pWindow;
    QTest::keyClick(pTarget, key, mods);
}

std::string Text(CWnd& dlg, int nID) {
    CString s;
    if (CWnd* p = dlg.GetDlgItem(nID)) p->GetWindowText(s);
    return s.GetString();
}

bool DropOnPathList(CWnd& dlg, const std::vector<std::string>& paths) {
    // What the window system does: the widget under the pointer, or the nearest parent
    // that takes drops.
    QWidget* pList = dlg.GetDlgItem(IDC_PATH_LIST)->GetWidget();
    QWidget* pTop = pList->window();
    const QPoint ptInTop = pList->mapTo(pTop, pList->rect().center());
    QWidget* pTarget = pTop->childAt(ptInTop);
    while (pTarget && !pTarget->acceptDrops()) pTarget = pTarget->isWindow() ? nullptr : pTarget->parentWidget();
    // The climb ends at the top-level window, so null means that nothing from the point upwards
    // takes drops.
    if (!pTarget) return false;
    QMimeData mime;
    QList<QUrl> urls;
    for (const std::string& p : paths)
        urls.push_back(QUrl::fromEncoded(qtconv::toBytes(FileUriFromPath(CString(p.c_str())))));
    mime.setUrls(urls);
    const QPoint pt = pTarget->mapFrom(pTop, ptInTop);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(pt, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pTarget, &enter);
    // A refused enter ends the attempt: a widget gets no drop after refusing the drag.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(pt), actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pTarget, &drop);
    return drop.isAccepted();
}

void AppTest::SetUp() {
    ASSERT_TRUE(m_dir.isValid());
    // qgetenv gives a null array for an unset variable and a merely empty one for a variable set
    // to nothing; TearDown relies on this to restore either case.
    m_savedConfigHome = qgetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath("config")));
    qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toLocal8Bit());
    SetOtherProductInstalled(true);

    g_search.Reset();
    SetPumpPollEveryCall(true);
    SetMessageBoxHook([this](const CString& text, UINT nType, const CString& caption) {
        // The low four bits hold the button set, so MB_YESNO | MB_ICONQUESTION (0x24) masks to 4
        // and still counts as a Yes/No box. The answer is read when the box appears, so a test may
        // set it after SetUp.
        m_boxes.push_back({text.GetString(), nType, caption.GetString()});
        return (nType & 0xF) == MB_YESNO ? m_nYesNoAnswer : IDOK;
    });
    SetShellExecuteHook([this](const CString& verb, const CString& file, int nShow) {
        m_sites.push_back({verb.GetString(), file.GetString(), nShow});
        // ShellExecute reports success with a value above 32.
        return INT_PTR(42);
    });

    // A test that leaves a dialog open fails here instead of hanging.
    m_watchdog.setInterval(60000);
    QObject::connect(&m_watchdog, &QTimer::timeout, [] {
        ADD_FAILURE() << "a dialog was still open after a minute: " << Title(ActiveModal());
        g_search.bAbort = 1;
        if (QWidget* w = ActiveModal()) w->close();
    });
    m_watchdog.start();
}

void AppTest::TearDown() {
    m_watchdog.stop();
    // Both hooks capture this fixture, so they have to be gone before it is.
    SetMessageBoxHook({});
    SetShellExecuteHook({});
    SetPumpPollEveryCall(false);
    // RunMain stored the address of a dialog local to the test body, which no longer exists here,
    // while the application object lives on.
    if (AfxGetApp()) AfxGetApp()->m_pMainWnd = nullptr;
    if (m_savedConfigHome.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", m_savedConfigHome);
}

void AppTest::SetOtherProductInstalled(bool bInstalled) {
    QDir key(m_dir.filePath("config/Quorvel Software/Pixtrove"));
    if (bInstalled)
        ASSERT_TRUE(QDir().mkpath(key.path()));
    else
        ASSERT_TRUE(key.removeRecursively());
}

INT_PTR AppTest::RunMain(CMainDlg& dlg, std::function<void()> steps) {
    AfxGetApp()->m_pMainWnd = &dlg;
    // Queued first because DoModal blocks until the dialog ends. The steps therefore have to end
    // it themselves, for example with Escape.
    Later(std::move(steps));
    return dlg.DoModal();
}

std::string AppTest::Path(const std::string& relative) const {
    return m_dir.filePath(QString::fromStdString(relative)).toStdString();
}

std::string AppTest::MakeFile(const std::string& relative, const std::string& content) const {
    const std::string path = Path(relative);
    QDir().mkpath(QFileInfo(QString::fromStdString(path)).path());
    QFile f(QString::fromStdString(path));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path;
    f.write(content.data(), qint64(content.size()));
    return path;
}

bool AppTest::InTrash(const std::string& name) {
    // The trash keeps a file and its .trashinfo record apart, and both must be there. The folder
    // is shared by the whole process, so tests need distinct file names.
    const QString trash = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/Trash";
    return QFileInfo::exists(trash + "/files/" + QString::fromStdString(name)) &&
           QFileInfo::exists(trash + "/info/" + QString::fromStdString(name) + ".trashinfo");
}

}  // namespace apptest
