// The pump: a click queued while a long loop runs is dispatched inside that loop; posted
// messages always get through; dialog keys do nothing while the pump dispatches.
#include <chrono>

#include "platform/window/pump.h"
#include "tests/window_fixture.h"

using namespace wt;

namespace {

// Records the posted messages that reach it.
class CPostedDialog : public CRecordingDialog {
public:
    using CRecordingDialog::CRecordingDialog;
    std::vector<UINT> m_posted;
    // Takes messages from WM_USER upward before the message maps see them. Lower ones go on to
    // CRecordingDialog, so a click on IDC_GO still ends up in m_log.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message >= WM_USER) {
            m_posted.push_back(message);
            return 0;
        }
        return CRecordingDialog::WindowProc(message, wParam, lParam);
    }
};

class PumpTest : public ::testing::Test {
protected:
    // The templates have to be registered before Create can build IDD_SAMPLE. Waiting for exposure
    // and running the queue once gets the first show and paint events out of the way before a test
    // starts counting.
    void SetUp() override {
        RegisterTestTemplates();
        ASSERT_TRUE(m_dlg.Create(IDD_SAMPLE));
        m_dlg.ShowWindow(SW_SHOW);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dlg.GetWidget()));
        QCoreApplication::processEvents();
    }
    // The poll switch is not part of the dialog and would stay on for later tests, which rely on
    // the bounded rate.
    void TearDown() override {
        SetPumpPollEveryCall(false);
        m_dlg.DestroyWindow();
    }

    // Queues input as the window system would, without delivering it.
    void QueueClick(QWidget* w) {
        const QPoint p = w->rect().center();
        QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, QPointF(p), QPointF(w->mapToGlobal(p)),
                                                       Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        // The buttons argument gives the state after the event: left is held after the press and
        // no longer after the release. postEvent takes ownership of both events, so nothing here
        // deletes them.
        QCoreApplication::postEvent(
            w, new QMouseEvent(QEvent::MouseButtonRelease, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::LeftButton,
                               Qt::NoButton, Qt::NoModifier));
    }

    CPostedDialog m_dlg{IDD_SAMPLE};
};

struct LoopRow {
    const char* name;
    // False leaves the bounded polling on, so the click may need many pump calls; true makes each
    // call poll.
    bool bEveryCall;
};
// The row's name, not its bytes, in test names and failures.
void PrintTo(const LoopRow& row, std::ostream* os) { *os << row.name; }

class PumpInLongLoop : public PumpTest, public ::testing::WithParamInterface<LoopRow> {};

TEST_P(PumpInLongLoop, QueuedClickRunsItsHandlerInsideTheLoop) {
    SetPumpPollEveryCall(GetParam().bEveryCall);
    QueueClick(m_dlg.GetDlgItem(IDC_GO)->GetWidget());
    // A long operation: status updates, each followed by the pump.
    CWnd* pStatus = m_dlg.GetDlgItem(IDC_NOTE);
    bool bHandledInside = false;
    // A limit on the wait, so that a pump that does not deliver the click ends in a failed
    // expectation and not in an endless loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    long nUpdates = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        pStatus->SetWindowText("Scanning...");
        PumpWaitingMessages();
        ++nUpdates;
        // The loop does not return to Qt's event loop, so a "go" found here means that OnGo ran
        // during one of the passes. The empty check comes first because back() on an empty vector
        // is undefined.
        if (!m_dlg.m_log.empty() && m_dlg.m_log.back() == "go") {
            bHandledInside = true;
            break;
        }
    }
    EXPECT_TRUE(bHandledInside) << "after " << nUpdates << " updates";
}

INSTANTIATE_TEST_SUITE_P(Pump, PumpInLongLoop,
                         ::testing::Values(LoopRow{"bounded_rate", false}, LoopRow{"every_call", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PumpTest, PostedMessageIsDeliveredByTheVeryNextPump) {
    PumpWaitingMessages();  // the poll interval starts now
    // The pump call above has just opened a poll interval. A pump that looked at posted messages
    // only when it polls would leave this one waiting, and the size check below would fail.
    EXPECT_TRUE(m_dlg.PostMessage(WM_USER + 7, 1, 2));
    EXPECT_TRUE(m_dlg.m_posted.empty()) << "posting does not dispatch";
    PumpWaitingMessages();
    ASSERT_EQ(m_dlg.m_posted.size(), 1u);
    EXPECT_EQ(m_dlg.m_posted[0], WM_USER + 7);
}

struct RanHandlersRow {
    const char* name;
    bool bClick;    // a click on a button: its command handler runs
    bool bRepaint;  // a repaint of the dialog: painting only
    bool bExpectRan;
};
void PrintTo(const RanHandlersRow& row, std::ostream* os) { *os << row.name; }

class PumpTellsWhetherHandlersRan : public PumpTest, public ::testing::WithParamInterface<RanHandlersRow> {};

// The return value has to separate handlers from mere painting: a click gives true, while a
// repaint is dispatched and still gives false.
TEST_P(PumpTellsWhetherHandlersRan, AnswersForTheMessagesItDispatched) {
    const RanHandlersRow& row = GetParam();
    SetPumpPollEveryCall(true);
    // Runs until a call reports that no handler ran, so a true answer further down can only come
    // from what the row queues.
    while (PumpWaitingMessages()) {
    }  // what the set-up left behind
    if (row.bClick) QueueClick(m_dlg.GetDlgItem(IDC_GO)->GetWidget());
    // update() just schedules the paint; it takes place when the pump dispatches it.
    if (row.bRepaint) m_dlg.GetWidget()->update();
    EXPECT_EQ(PumpWaitingMessages(), row.bExpectRan);
    // Counts entries instead of looking at the last one, so a handler run twice, once for the
    // press and once for the release, would be noticed.
    EXPECT_EQ(std::count(m_dlg.m_log.begin(), m_dlg.m_log.end(), "go"), row.bClick ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Pump, PumpTellsWhetherHandlersRan,
                         ::testing::Values(RanHandlersRow{"nothing_pending", false, false, false},
                                           RanHandlersRow{"repaint_only", false, true, false},
                                           RanHandlersRow{"click", true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The C++ object outlives its window here. That keeps m_posted readable, and a message delivered
// after DestroyWindow would show up in it.
TEST_F(PumpTest, PostedMessageToAGoneWindowIsDropped) {
    CPostedDialog other(IDD_PLAIN);
    ASSERT_TRUE(other.Create(IDD_PLAIN));
    other.PostMessage(WM_USER + 1);
    other.DestroyWindow();
    PumpWaitingMessages();
    EXPECT_TRUE(other.m_posted.empty());
}

struct KeyInPumpRow {
    const char* name;
    int nKey;
    Qt::KeyboardModifiers mods;
};
void PrintTo(const KeyInPumpRow& row, std::ostream* os) { *os << row.name; }

class NoDialogKeysInPump : public PumpTest, public ::testing::WithParamInterface<KeyInPumpRow> {};

// Each key has its own trace: Enter would log "go" or "ok", Escape "cancel", and Tab would take
// the focus away from the button.
TEST_P(NoDialogKeysInPump, DialogKeyQueuedDuringTheLoopDoesNothing) {
    // QApplication::focusWidget() reports the focus of the active window, so without activation
    // the last check would fail for a reason that has nothing to do with keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_dlg.GetWidget()));
    QWidget* go = m_dlg.GetDlgItem(IDC_GO)->GetWidget();
    go->setFocus();
    SetPumpPollEveryCall(true);
    QCoreApplication::postEvent(go, new QKeyEvent(QEvent::KeyPress, GetParam().nKey, GetParam().mods));
    QCoreApplication::postEvent(go, new QKeyEvent(QEvent::KeyRelease, GetParam().nKey, GetParam().mods));
    // Twenty polling calls give the press, the release and whatever they set off time to be
    // dispatched, so an empty result does not just mean that the keys are still queued.
    for (int i = 0; i < 20; ++i) PumpWaitingMessages();
    EXPECT_EQ(std::count(m_dlg.m_log.begin(), m_dlg.m_log.end(), "go"), 0);
    EXPECT_EQ(std::count(m_dlg.m_log.begin(), m_dlg.m_log.end(), "ok"), 0);
    EXPECT_EQ(std::count(m_dlg.m_log.begin(), m_dlg.m_log.end(), "cancel"), 0);
    EXPECT_EQ(QApplication::focusWidget(), go) << "Tab moved the focus";
}

INSTANTIATE_TEST_SUITE_P(Pump, NoDialogKeysInPump,
                         ::testing::Values(KeyInPumpRow{"enter", Qt::Key_Return, Qt::NoModifier},
                                           KeyInPumpRow{"escape", Qt::Key_Escape, Qt::NoModifier},
                                           KeyInPumpRow{"tab", Qt::Key_Tab, Qt::NoModifier}),
                         [](const auto& info) { return std::string(info.param.name); });

// Counts the paint events of one widget.
class CPaintCounter : public QObject {
public:
    int m_nPaints = 0;

protected:
    // Returning false lets the paint go on to the widget; true would swallow it and the static
    // would not be drawn.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++m_nPaints;
        return false;
    }
};

TEST_F(PumpTest, StaticRepaintsAtABoundedRateAndShowsTheLatestTextOnceIdle) {
    CWnd* pStatus = m_dlg.GetDlgItem(IDC_NOTE);
    QWidget* w = pStatus->GetWidget();
    CPaintCounter counter;
    w->installEventFilter(&counter);
    const int nUpdates = 100000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < nUpdates; ++i) {
        // Alternating texts make each call a real change, since setting the same text again might
        // need no repaint.
        pStatus->SetWindowText(i % 2 ? "odd" : "even");
        PumpWaitingMessages();
    }
    // The elapsed time sets the limit on paints. A run of 1000 ms allows 1000 / 20 + 3 = 53, about
    // twice the 25 that one paint per 40 ms gives; the 3 covers runs so short that the division
    // yields 0.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // The pump polls every few milliseconds; the static repaints at most every 40 ms.
    EXPECT_LE(counter.m_nPaints, ms / 20 + 3) << "in " << ms << " ms";
    pStatus->SetWindowText("final text");
    // Reset after the last SetWindowText, with no events processed in between, so a paint counted
    // from here on comes after the final text was set.
    counter.m_nPaints = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.m_nPaints > 0; }, 2000)) << "no repaint once idle";
    w->removeEventFilter(&counter);

    // grab() has the widget paint itself into a pixmap, so the comparison does not depend on what
    // the screen shows.
    const QImage shot = w->grab().toImage();
    // Size and format are copied from the shot because QImage treats images of different formats
    // as unequal, whatever their pixels.
    QImage expected(shot.size(), shot.format());
    expected.fill(w->palette().color(QPalette::Window));
    {
        // The inner block ends the painter before the image is compared.
        QPainter p(&expected);
        p.setFont(w->font());
        p.setPen(w->palette().color(QPalette::WindowText));
        p.drawText(QRect(QPoint(0, 0), shot.size()),
                   Qt::AlignTop | Qt::AlignHCenter | Qt::TextWordWrap | Qt::TextShowMnemonic,
                   QStringLiteral("final text"));
    }
    EXPECT_TRUE(shot == expected) << "the static does not draw its latest text";
}

}  // namespace
