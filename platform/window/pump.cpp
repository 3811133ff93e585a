// The message pump of long operations, and posted messages.
// In: calls from the engine's status updates, millions per search. Out: pending
// window-system events and posted messages dispatched. Dropped: polls closer together
// than kPollInterval (16 ms) while nothing of ours is posted.
#include "platform/window/pump.h"

#include <chrono>
#include <cstdint>

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include "platform/core/blocking.h"
#include "platform/core/pacing.h"
#include "platform/core/touchedfiles.h"
#include "platform/window/qt/qt_wndport.h"

namespace {

// One frame of a 60 Hz screen: a poll repaints what changed (status lines, rows), and
// repainting more often than the screen shows costs the search time for nothing. Input
// waits at most this long, well under what a person notices.
constexpr auto kPollInterval = std::chrono::milliseconds(pacing::kPollIntervalMs);

int g_nPumpDepth = 0;
bool g_bPollEveryCall = false;
long g_nPostedPending = 0;
std::chrono::steady_clock::time_point g_lastPoll;

const QEvent::Type kPostedMessageEvent = QEvent::Type(QEvent::registerEventType());

class CPostedMessage : public QEvent {
public:
    CPostedMessage(HWND h, UINT m, WPARAM w, LPARAM l)
        : QEvent(kPostedMessageEvent), hWnd(h), message(m), wParam(w), lParam(l) {}
    ~CPostedMessage() override { --g_nPostedPending; }
    HWND hWnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class CPostReceiver : public QObject {
protected:
    void customEvent(QEvent* e) override {  // -> the posted message
        if (e->type() != kPostedMessageEvent) return;
        auto* p = static_cast<CPostedMessage*>(e);
        if (CWndPort* pPort = CWndPort::FromHandle(p->hWnd)) pPort->Dispatch(p->message, p->wParam, p->lParam);
    }
};

CPostReceiver* PostReceiver() {
    static QPointer<CPostReceiver> pReceiver;
    if (!pReceiver && QCoreApplication::instance()) {
        pReceiver = new CPostReceiver;
        pReceiver->setParent(QCoreApplication::instance());
    }
    return pReceiver;
}

// Inside the pump the dialog manager is not consulted: Tab, Enter, Esc and mnemonics
// do nothing as dialog keys (the label editor still gets its own Enter and Esc).
class CNoDialogKeys : public QObject {
protected:
    bool eventFilter(QObject* pObject, QEvent* e) override {  // -> none
        if (g_nPumpDepth == 0) return false;
        if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride) return false;
        if (qobject_cast<QLineEdit*>(pObject)) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        if (e->type() == QEvent::ShortcutOverride) {
            if (k->modifiers() & Qt::AltModifier) {
                e->accept();  // no mnemonic: the key goes on as an ordinary key press
                return true;
            }
            return false;
        }
        switch (k->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape: return true;
        default: return false;
        }
    }
};

void InstallNoDialogKeys() {
    static bool bInstalled = false;
    if (bInstalled || !QCoreApplication::instance()) return;
    bInstalled = true;
    auto* f = new CNoDialogKeys;
    f->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(f);
}

// The pump depth for the length of one dispatch, however it is left.
class CPumpDepth {
public:
    CPumpDepth() { ++g_nPumpDepth; }
    ~CPumpDepth() { --g_nPumpDepth; }
    CPumpDepth(const CPumpDepth&) = delete;
    CPumpDepth& operator=(const CPumpDepth&) = delete;
};

}  // namespace

bool InMessagePump() { return g_nPumpDepth > 0; }

CPumpDepthSuspended::CPumpDepthSuspended() : m_nDepth(g_nPumpDepth) { g_nPumpDepth = 0; }

CPumpDepthSuspended::~CPumpDepthSuspended() { g_nPumpDepth = m_nDepth; }

void PostWindowMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CPostReceiver* r = PostReceiver();
    if (!r) return;
    ++g_nPostedPending;
    QCoreApplication::postEvent(r, new CPostedMessage(hWnd, message, wParam, lParam));
}

// The one generation of handlers the engine reads (touchedfiles.h).
void NoteHandlerDispatch() { NoteHandlerRan(); }

bool PumpWaitingMessages() {
    if (g_nPostedPending <= 0 && !g_bPollEveryCall) {
        const auto now = std::chrono::steady_clock::now();
        if (now - g_lastPoll < kPollInterval) return false;
        g_lastPoll = now;
    }
    if (!QCoreApplication::instance()) return false;
    InstallNoDialogKeys();
    const std::uint32_t nBefore = GetHandlerGeneration();
    {
        const CPumpDepth depth;
        const CBlockingCallsSuspended handlersOwnCalls;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    // Counted across the dispatch: a pump nested in a handler must not hide that one ran.
    return GetHandlerGeneration() != nBefore;
}

void SetPumpPollEveryCall(bool bEveryCall) { g_bPollEveryCall = bEveryCall; }
