// Message-map lookup: the most derived table first, the first match wins.
#include "platform/window/msgmap.h"

// Finds the handler entry for a message, command or notification, moving to the base table only
// when the current one has no match.
const CMessageEntry* FindMessageEntry(const CMessageMap* pMap, CMessageEntry::Kind kind, UINT nMessage, UINT nID) {
    // Plain messages and reflected notifications match whatever nID the caller passes.
    const bool bById = kind == CMessageEntry::Kind::Command || kind == CMessageEntry::Kind::Notify;
    for (; pMap; pMap = pMap->GetBase()) {
        for (const CMessageEntry& e : pMap->GetEntries()) {
            if (e.kind == kind && e.nMessage == nMessage && (!bById || e.nID == nID)) return &e;
        }
    }
    return nullptr;
}

bool MapsCommand(const CMessageMap* pMap, UINT nID) {
    return FindMessageEntry(pMap, CMessageEntry::Kind::Command, BN_CLICKED, nID) != nullptr;
}
