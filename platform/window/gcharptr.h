// A string GLib allocated, freed with g_free when it goes: for the URI and path calls of
// this layer and the shell's. Raises no notifications.
#pragma once
#include <glib.h>

#include <memory>

struct GFreeDeleter {
    void operator()(void* p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;
