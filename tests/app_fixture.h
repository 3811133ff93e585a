// Shared pieces of the application tests: a main window that shows its controls to the
// tests and keeps what its lists held when it went, a fixture with its own folder,
// configuration folder and recorded message boxes and opened sites, and the steps that
// drive modal dialogs from inside their loops.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include "app/maindlg.h"
#include "platform/core/cstring.h"

namespace apptest {

// What the main window's lists and status lines held.
struct WindowState {
    std::vector<std::string> pathRows;
    std::vector<std::string> resultRows;  // "H" for a header row, else the path
    std::string marks;                    // per row: 'M' marked, 'S' selected only, 'D' highlight only, '.'
    std::string status1;
    std::string status2;
};

WindowState ReadWindowState(CWnd& dlg);

class CObservedMainDlg : public CMainDlg {
public:
    using CMainDlg::m_listPaths;
    using CMainDlg::m_listResults;
    // Taken when WM_DESTROY arrives, before the window goes.
    WindowState m_atDestroy;
    bool m_bDestroyed = false;

protected:
    void OnDestroyObserved();
    DECLARE_MESSAGE_MAP()
};

// Runs fn once the innermost running event loop is idle: inside a modal dialog opened
// after this call, or inside the pump of a running search.
void Later(std::function<void()> fn);

// Calls fn at every turn of the event loop (the pump of a search included) until it
// returns true.
void Watch(std::function<bool()> fn);

QWidget* ActiveModal();
std::string Title(QWidget* pWindow);
// The push button or check box with this caption in the window; fails the test if none.
QAbstractButton* ButtonByText(QWidget* pWindow, const QString& text);
QAbstractButton* Button(CWnd& dlg, int nID);
// The caption of the push button that has the focus in the window, or "".
std::string FocusedButtonText(QWidget* pWindow);
void PressKey(QWidget* pWindow, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier);
std::string Text(CWnd& dlg, int nID);

// Delivers a drop of these paths on the search-paths list as the window system does.
bool DropOnPathList(CWnd& dlg, const std::vector<std::string>& paths);

struct MessageBoxSeen {
    std::string text;
    UINT nType;
    std::string caption;
};

struct SiteOpened {
    std::string verb;
    std::string file;
    int nShow;
};

class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Whether the maker's other product is installed (its configuration folder exists).
    void SetOtherProductInstalled(bool bInstalled);
    // Runs dlg as the application's main window; steps run inside its modal loop (or
    // inside the Welcome dialog's, which comes first when it shows).
    INT_PTR RunMain(CMainDlg& dlg, std::function<void()> steps);

    // Files under this test's folder; returns the full path.
    std::string Path(const std::string& relative) const;
    std::string MakeFile(const std::string& relative, const std::string& content) const;
    // Whether a file of this name was moved into the trash of this process's data folder.
    static bool InTrash(const std::string& name);

    QTemporaryDir m_dir;
    QByteArray m_savedConfigHome;
    std::vector<MessageBoxSeen> m_boxes;
    std::vector<SiteOpened> m_sites;
    // The answer to Yes/No boxes.
    int m_nYesNoAnswer = IDNO;
    QTimer m_watchdog;
};

}  // namespace apptest
