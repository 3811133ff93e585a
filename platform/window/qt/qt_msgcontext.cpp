// The message context: one pointer, set and restored by scope.
#include "platform/window/qt/qt_msgcontext.h"

namespace {
CMsgContext* g_pContext = nullptr;
}  // namespace

CMsgContext* CurrentMsgContext() { return g_pContext; }

CMsgContextScope::CMsgContextScope(CMsgContext& ctx) : m_pPrev(g_pContext) { g_pContext = &ctx; }

CMsgContextScope::~CMsgContextScope() { g_pContext = m_pPrev; }
