// The headless front: records what the engine shows; see headless_front.h.
#include "engine/headless_front.h"

#include "engine/file_entry.h"
#include "platform/core/blocking.h"
#include "platform/core/touchedfiles.h"

namespace {

// A hook stands for a window's handler: it counts as one, and its calls are its own,
// never the search's.
template <class Hook>
void RunAsHandler(CHeadlessFront::Touches touches, const Hook& hook) {
    NoteHandlerRan();
    const CBlockingCallsSuspended handlersOwnCalls;
    hook();
    if (touches == CHeadlessFront::Touches::Anywhere) NoteFilesTouchedAnywhere();
}

}  // namespace

CHeadlessFront::~CHeadlessFront() { ReleaseEntries(m_pVisited); }

void CHeadlessFront::RecordStatus(int nLine, const CString& text) {
    (nLine == 1 ? m_strStatus1 : m_strStatus2) = text;
    if (m_bKeepStatusHistory) m_statusHistory.push_back({nLine, text});
    if (m_statusHook) RunAsHandler(m_statusTouches, [&] { m_statusHook(nLine, text); });
}

void CHeadlessFront::SetStatus1(const CString& text) { RecordStatus(1, text); }

void CHeadlessFront::SetStatus2(const CString& text) { RecordStatus(2, text); }

void CHeadlessFront::PumpMessages() {
    ++m_nPumps;
    if (m_pumpHook) RunAsHandler(m_pumpTouches, m_pumpHook);
}

void CHeadlessFront::SetSearchControls(BOOL bIdle) { m_controlStates.push_back(bIdle); }
