// The headless front: records what the engine shows; see headless_front.h.
#include "engine/headless_front.h"

#include "engine/file_entry.h"
#include "platform/core/blocking.h"

CHeadlessFront::~CHeadlessFront() {
    ReleaseEntries(m_pSizeRoot);
    ReleaseEntries(m_pVisited);
}

BOOL CHeadlessFront::RecordStatus(int nLine, const CString& text) {
    (nLine == 1 ? m_strStatus1 : m_strStatus2) = text;
    if (m_bKeepStatusHistory) m_statusHistory.push_back({nLine, text});
    if (!m_statusHook) return FALSE;
    // The hooks stand for a window's handlers: their calls are not the search's.
    const CBlockingCallsSuspended handlersOwnCalls;
    m_statusHook(nLine, text);
    return TRUE;
}

BOOL CHeadlessFront::SetStatus1(const CString& text) { return RecordStatus(1, text); }

BOOL CHeadlessFront::SetStatus2(const CString& text) { return RecordStatus(2, text); }

BOOL CHeadlessFront::PumpMessages() {
    ++m_nPumps;
    if (!m_pumpHook) return FALSE;
    const CBlockingCallsSuspended handlersOwnCalls;
    m_pumpHook();
    return TRUE;
}

void CHeadlessFront::SetSearchControls(BOOL bIdle) { m_controlStates.push_back(bIdle); }
