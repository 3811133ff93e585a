// DragPathsOut over Qt's drag loop: the uri-list as the drag's data, the effects mapped
// to Qt's drop actions and back.
#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QMimeData>
#include <QWidget>

#include "platform/window/dragout.h"
#include "platform/window/fileuri.h"
#include "platform/window/qt/qtconv.h"

DROPEFFECT DragPathsOut(const std::vector<CString>& paths, DROPEFFECT allowed) {
    auto* pData = new QMimeData;  // the drag takes it
    pData->setData(QStringLiteral("text/uri-list"), qtconv::toBytes(UriListFromPaths(paths)));

    // A drag needs a source object; the window under the mouse is the natural one.
    QObject* pSource = QApplication::widgetAt(QCursor::pos());
    if (!pSource) pSource = QApplication::activeWindow();
    if (!pSource) pSource = qApp;
    QDrag drag(pSource);
    drag.setMimeData(pData);

    Qt::DropActions actions;
    if (allowed & DROPEFFECT_COPY) actions |= Qt::CopyAction;
    if (allowed & DROPEFFECT_MOVE) actions |= Qt::MoveAction;
    if (allowed & DROPEFFECT_LINK) actions |= Qt::LinkAction;
    // Without modifiers the safe choice is a copy; the target or the user's keys decide.
    const Qt::DropAction proposed = (allowed & DROPEFFECT_COPY)   ? Qt::CopyAction
                                    : (allowed & DROPEFFECT_MOVE) ? Qt::MoveAction
                                                                  : Qt::LinkAction;
    switch (drag.exec(actions, proposed)) {
    case Qt::CopyAction: return DROPEFFECT_COPY;
    case Qt::MoveAction:
    case Qt::TargetMoveAction: return DROPEFFECT_MOVE;
    case Qt::LinkAction: return DROPEFFECT_LINK;
    default: return DROPEFFECT_NONE;
    }
}
