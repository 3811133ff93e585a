// Repainting at a bounded rate, for the widgets whose content changes far faster than a
// screen shows it (status lines, the result list's scroll range during a search): a
// request repaints the widget once within kIntervalMs, after the latest change.
#pragma once
#include <QTimer>
#include <QWidget>

#include "platform/core/pacing.h"

class CThrottledRepaint {
public:
    static constexpr int kIntervalMs = pacing::kRepaintIntervalMs;
    explicit CThrottledRepaint(QWidget* pWidget) {
        m_timer.setSingleShot(true);
        m_timer.setInterval(kIntervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, pWidget, [pWidget] { pWidget->update(); });
    }
    CThrottledRepaint(const CThrottledRepaint&) = delete;
    CThrottledRepaint& operator=(const CThrottledRepaint&) = delete;

    void Request() {
        if (!m_timer.isActive()) m_timer.start();
    }

private:
    QTimer m_timer;
};
