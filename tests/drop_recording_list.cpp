/*
 * Counts drops and appends their paths in order, accumulating across drops, for tests to read.
 */
#include "tests/drop_recording_list.h"

#include "platform/window/dropfiles.h"

void CDropRecordingList::OnDropFiles(HDROP hDrop) {
    ++m_nDrops;
    // Index 0xFFFFFFFF asks for the number of dropped files, not a path.
    const UINT n = DragQueryFile(hDrop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < n; ++i) {
        char buf[MAX_PATH];
        DragQueryFile(hDrop, i, buf, sizeof buf);
        m_dropped.push_back(buf);
    }
    DragFinish(hDrop);
}

BEGIN_MESSAGE_MAP(CDropRecordingList, CListCtrl)
    MapMessage<WM_DROPFILES>(&CDropRecordingList::OnDropFiles),
END_MESSAGE_MAP()
