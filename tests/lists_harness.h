// A small dialog hosting both lists as the main window hosts them, with recorders for
// the notifications the tests count, and helpers that fill rows and read their states.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "lists/pathlistctrl.h"
#include "lists/resultlistctrl.h"
#include "platform/window/dialog.h"
#include "platform/window/dlgtemplate.h"

namespace liststest {

constexpr UINT IDD_LISTS_HOST = 9105;
constexpr int IDC_PATHS = 1000;
constexpr int IDC_RESULTS = 1009;

// The two list controls with the styles of the main window's template.
constexpr DWORD PATH_LIST_STYLE = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_NOLABELWRAP |
                                  LVS_EDITLABELS | LVS_ALIGNLEFT | LVS_NOCOLUMNHEADER;
constexpr DWORD PATH_LIST_EXSTYLE = WS_EX_STATICEDGE | WS_EX_ACCEPTFILES;
static_assert(PATH_LIST_STYLE == 0x50814A81 && PATH_LIST_EXSTYLE == 0x00020010, "the template's styles");
constexpr DWORD RESULT_LIST_STYLE =
    WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SHAREIMAGELISTS;
constexpr DWORD RESULT_LIST_EXSTYLE = WS_EX_STATICEDGE;

void RegisterHostTemplate();

// One LVN_ITEMCHANGED as the result list saw it.
struct ItemChange {
    int nItem;
    UINT uOld;
    UINT uNew;
};

// The result list with a recorder in front of its own handler of LVN_ITEMCHANGED.
class CRecordingResultList : public CResultListCtrl {
public:
    std::vector<ItemChange> m_changes;
    // Highlights the item-changed rule took off rows the list view had deselected.
    int HighlightsDropped() const;

protected:
    void OnItemChangedRecorded(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

// The host window: the path list, the result list, and what reached it as the parent.
class CListsHostDlg : public CDialog {
public:
    CListsHostDlg() : CDialog(IDD_LISTS_HOST) {}
    BOOL OnInitDialog() override;

    CPathListCtrl m_paths;
    CRecordingResultList m_results;
    std::vector<UINT> m_parentNotifications;  // codes of notifications that reached the parent
    int m_nRightClicks = 0;
    LRESULT m_lastRightClickResult = -1;

protected:
    void OnPathRightClick(NMHDR* pNMHDR, LRESULT* pResult);
    void OnAnyNotify(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()
};

// What a search saw of a file numbered nInode on one device of the kernel's own: rows
// that name no real file, seen as distinct files of one file system, as Auto Select
// wants them to mark them.
CFileSeen SeenOnOneDevice(std::uint64_t nInode);
// What the search would see of the file at path now (unknown when it cannot be examined).
CFileSeen SeenNow(const std::string& path);

// Row descriptions: "H" is a header row; any other word is a file row with that text,
// seen as a file of its own on one device (SeenOnOneDevice).
std::vector<std::string> Words(const std::string& rows);
void FillResults(CResultListCtrl& list, const std::string& rows);
// Row texts exactly; with headers (tag 0) as "H"; and that joined by spaces.
std::vector<std::string> Texts(const CListCtrl& list);
std::vector<std::string> ResultRowList(const CListCtrl& list);
std::string ResultRows(const CListCtrl& list);

// Row states as one letter per row: '.' neither bit, 'M' marked (SELECTED and
// DROPHILITED), 'S' selected only, 'D' drop-highlighted only.
std::string MarkStates(const CListCtrl& list);
void SetMarkStates(CListCtrl& list, const std::string& states);

// Mouse input on the list's viewport, in the list's client coordinates.
QWidget* Viewport(const CListCtrl& list);
QPoint RowPoint(const CListCtrl& list, int nRow, bool bOnImage = false);
QPoint BelowLastRow(const CListCtrl& list);
void Click(CListCtrl& list, QPoint pt, Qt::KeyboardModifiers mods = Qt::NoModifier);
void DoubleClick(CListCtrl& list, QPoint pt);
void RightClick(CListCtrl& list, QPoint pt);
// Press, move past the drag distance, release.
void PressAndDrag(CListCtrl& list, QPoint pt);
// Scrolls the list by its scroll bar's arrows until row nRow is wholly in view.
void ScrollIntoView(CListCtrl& list, int nRow);

// The shell's progress window of a delete, while it shows; and a press on its Cancel.
bool TrashProgressShowing();
void PressTrashCancel();

// A fixture whose host dialog lives for one test.
class ListsHostTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    CListsHostDlg m_dlg;
};

}  // namespace liststest
