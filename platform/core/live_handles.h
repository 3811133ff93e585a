// The set of handles a layer has handed out and not yet taken back, so a stale,
// doubled or foreign handle is refused instead of being read or freed.
#pragma once
#include <mutex>
#include <unordered_set>

template <class H>
class CLiveHandles {
public:
    void Add(H h) {
        std::lock_guard<std::mutex> g(m_lock);
        m_live.insert(h);
    }
    bool Contains(H h) const {
        std::lock_guard<std::mutex> g(m_lock);
        return h && m_live.count(h) != 0;
    }
    // True when the handle was live; it is not any more.
    bool Remove(H h) {
        std::lock_guard<std::mutex> g(m_lock);
        return h && m_live.erase(h) != 0;
    }

private:
    mutable std::mutex m_lock;
    std::unordered_set<H> m_live;
};
