// A list that takes a drop as the search-paths list does: every path into a MAX_PATH
// buffer, then DragFinish. Shared by the window and shell layers' drop tests.
#pragma once
#include <string>
#include <vector>

#include "platform/window/listctrl.h"

class CDropRecordingList : public CListCtrl {
public:
    std::vector<std::string> m_dropped;
    int m_nDrops = 0;

protected:
    void OnDropFiles(HDROP hDrop);
    DECLARE_MESSAGE_MAP()
};
