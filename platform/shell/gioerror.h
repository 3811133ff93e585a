// What a failed GIO call means to a caller that answers with a code of its own (opening a
// file, the trash): the file is not there, access was refused, or anything else. One
// mapping for every such caller; and a guard that frees the GError.
// Raises no notifications.
#pragma once
#include <memory>

#include "platform/core/wintypes.h"

// GLib's error as glib.h declares it: no header of this layer includes GLib, which the
// layer links privately.
typedef struct _GError GError;

struct GErrorDeleter {
    void operator()(GError* p) const;  // g_error_free
};
// Takes the error a call left in its out parameter: GError* p = nullptr; call(&p); GErrorPtr e(p);
using GErrorPtr = std::unique_ptr<GError, GErrorDeleter>;

// The caller's code for each kind of failure.
struct GioErrorCodes {
    LONG nNotFound;      // G_IO_ERROR_NOT_FOUND
    LONG nAccessDenied;  // G_IO_ERROR_PERMISSION_DENIED
    LONG nOther;         // any other error, of any domain, and no error at all
};
LONG GioErrorCode(const GError* pError, const GioErrorCodes& codes);
