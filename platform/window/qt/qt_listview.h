// The Qt widget behind a list-view window: keeps the list's items (CListData), draws its
// rows and turns mouse and key events into messages for the list's map, whose defaults
// (CListCtrl, which reaches this widget through its window's ListView()) do the
// selection. Also hosts the label editor; an edit the parent keeps goes back to the list
// as LVM_SETITEMTEXT.
//
// Messages raised: WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_MOUSEMOVE,
// WM_RBUTTONDOWN, WM_RBUTTONUP, WM_KEYDOWN, WM_SETFOCUS / WM_KILLFOCUS, WM_DROPFILES.
#pragma once
#include <memory>

#include <QAbstractScrollArea>
#include <QPointer>
#include <QFont>
#include <QTimer>

#include "platform/window/listdata.h"
#include "platform/window/qt/qt_wndglue.h"

#include <QLineEdit>
#include <QMimeData>

class CListViewWidget : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CListViewWidget(QWidget* pParent);
    ~CListViewWidget() override;
    CWndGlue* Glue() const { return m_pGlue.get(); }
    CListData& Data() { return m_data; }
    const CListData& Data() const { return m_data; }

    int RowHeight() const;
    int TopRow() const;
    int VisibleRows() const;           // whole rows that fit
    QRect RowRect(int nItem) const;    // viewport coordinates
    QRect LabelRect(int nItem) const;  // the text part of the row
    void EnsureVisible(int nItem);
    // Count or column changed: scroll ranges, and a repaint unless only rows from
    // nFirstRow on changed and none of them shows.
    void ItemsChanged(int nFirstRow = 0);
    // The border (WS_BORDER, client or static edge) and WS_EX_ACCEPTFILES, which makes
    // the list one of the only windows that take dropped files.
    void ApplyStyles(DWORD dwStyle, DWORD dwExStyle);
    void RepaintRows(int nFirst, int nLast);

    // Label editor over row nItem; the result is reported through FinishEdit.
    void BeginEdit(int nItem);
    void ScheduleEdit(int nItem);  // after the double-click time, unless a double click comes
    void CancelScheduledEdit();
    QLineEdit* Editor() const { return m_pEditor; }
    int EditItem() const { return m_nEditItem; }

protected:
    void paintEvent(QPaintEvent* e) override;                // -> none: the list draws itself
    void mousePressEvent(QMouseEvent* e) override;           // -> WM_LBUTTONDOWN / WM_RBUTTONDOWN
    void mouseReleaseEvent(QMouseEvent* e) override;         // -> WM_LBUTTONUP / WM_RBUTTONUP
    void mouseDoubleClickEvent(QMouseEvent* e) override;     // -> WM_LBUTTONDBLCLK
    void mouseMoveEvent(QMouseEvent* e) override;            // -> WM_MOUSEMOVE
    void keyPressEvent(QKeyEvent* e) override;               // -> WM_KEYDOWN
    void focusInEvent(QFocusEvent* e) override;              // -> WM_SETFOCUS
    void focusOutEvent(QFocusEvent* e) override;             // -> WM_KILLFOCUS
    void contextMenuEvent(QContextMenuEvent* e) override;    // -> none: NM_RCLICK went already
    void resizeEvent(QResizeEvent* e) override;              // -> none: scroll ranges
    void scrollContentsBy(int dx, int dy) override;          // -> none
    void dragEnterEvent(QDragEnterEvent* e) override;        // -> none: accepts local files
    void dragMoveEvent(QDragMoveEvent* e) override;          // -> none
    void dropEvent(QDropEvent* e) override;                  // -> WM_DROPFILES
    bool eventFilter(QObject* pObject, QEvent* e) override;  // editor keys and focus

private:
    bool AcceptsFileDrag(const QMimeData* pData) const;
    void AnswerFileDrag(QDragMoveEvent* e);
    void FinishEdit(bool bKeep);
    LRESULT MouseMessage(UINT message, QMouseEvent* e);

    std::unique_ptr<CWndGlue> m_pGlue;
    CListData m_data;
    QPointer<QLineEdit> m_pEditor;
    int m_nEditItem = -1;
    int m_nScheduledEdit = -1;
    // What the horizontal bar was last set for: rows added leave it as it is.
    int m_nBarColumnWidth = -1;
    int m_nBarViewWidth = -1;
    QFont m_barFont;
    // The row height and the font it was measured for.
    mutable int m_nRowHeight = -1;
    mutable QFont m_rowHeightFont;
    QTimer m_editTimer;
};
