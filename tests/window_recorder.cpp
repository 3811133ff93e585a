// The recording dialogs of the window tests.
#include "tests/window_fixture.h"

namespace wt {

// The six list notifications share OnListNotify, which tells them apart by their code.
BEGIN_MESSAGE_MAP(CRecordingDialog, CDialog)
    MapCommand(IDC_GO, &CRecordingDialog::OnGo), MapCommand(IDC_CHECK, &CRecordingDialog::OnCheck),
        MapNotify(LVN_ITEMCHANGED, IDC_LIST, &CRecordingDialog::OnListNotify),
        MapNotify(LVN_BEGINDRAG, IDC_LIST, &CRecordingDialog::OnListNotify),
        MapNotify(NM_RCLICK, IDC_LIST, &CRecordingDialog::OnListNotify),
        MapNotify(NM_DBLCLK, IDC_LIST, &CRecordingDialog::OnListNotify),
        MapNotify(LVN_BEGINLABELEDIT, IDC_LIST, &CRecordingDialog::OnListNotify),
        MapNotify(LVN_ENDLABELEDIT, IDC_LIST, &CRecordingDialog::OnListNotify),
        MapMessage<WM_SYSCOMMAND>(&CRecordingDialog::OnSysCommand), MapMessage<WM_SIZE>(&CRecordingDialog::OnSize),
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CHelpingDialog, CRecordingDialog)
    MapCommand(ID_HELP, &CHelpingDialog::OnHelp),
END_MESSAGE_MAP()

BOOL CRecordingDialog::OnInitDialog() {
    // The base runs first and m_onInit last, so the callback finds "init" in the log already. The
    // result is the base's; the callback cannot change it.
    const BOOL bResult = CDialog::OnInitDialog();
    m_log.push_back("init");
    if (m_onInit) m_onInit(this);
    return bResult;
}

void CRecordingDialog::OnGo() {
    m_log.push_back("go");
    if (m_bEndOnGo) EndDialog(42);
}

void CRecordingDialog::OnCheck() { m_log.push_back("check"); }

// The code decides which structure pHdr really points to, so it must be tested before the cast.
// Item changes, drags and clicks are read as NMLISTVIEW, label edits as NMLVDISPINFO.
void CRecordingDialog::OnListNotify(NMHDR* pHdr, LRESULT* pResult) {
    *pResult = 0;
    if (pHdr->code == LVN_ITEMCHANGED || pHdr->code == LVN_BEGINDRAG || pHdr->code == NM_RCLICK ||
        pHdr->code == NM_DBLCLK) {
        const auto* nm = reinterpret_cast<const NMLISTVIEW*>(pHdr);
        m_notes.push_back({pHdr->code, nm->iItem, nm->uOldState, nm->uNewState});
        return;
    }
    const auto* di = reinterpret_cast<const NMLVDISPINFO*>(pHdr);
    // Label edits carry no old and new state, so zeros fill those two places.
    m_notes.push_back({pHdr->code, di->item.iItem, 0, 0});
    if (pHdr->code == LVN_ENDLABELEDIT) {
        // A null text, which stands for a cancelled edit, is stored as "<null>" to keep it apart
        // from an edit that left an empty string.
        m_edits.push_back(di->item.pszText ? di->item.pszText : "<null>");
        *pResult = m_nEndEditAnswer;
    }
}

// Logged before the base acts, because the base may go on to OnCancel. A close then reads
// "syscommand ..." followed by "cancel".
void CRecordingDialog::OnSysCommand(UINT nID, LPARAM lParam) {
    m_log.push_back("syscommand " + std::to_string(nID));
    CDialog::OnSysCommand(nID, lParam);
}

void CRecordingDialog::OnSize(UINT nType, int cx, int cy) {
    m_sizes.push_back(std::to_string(nType) + " " + std::to_string(cx) + "x" + std::to_string(cy));
    CDialog::OnSize(nType, cx, cy);
}

void CRecordingDialog::OnOK() {
    m_log.push_back("ok");
    CDialog::OnOK();
}

void CRecordingDialog::OnCancel() {
    m_log.push_back("cancel");
    CDialog::OnCancel();
}

}  // namespace wt
