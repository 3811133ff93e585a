// GIO failures as the caller's codes: only G_IO_ERROR's domain is read, so a code of
// another domain with the same number is "other".
#include "platform/shell/gioerror.h"

#include <gio/gio.h>

LONG GioErrorCode(const GError* pError, const GioErrorCodes& codes) {
    if (g_error_matches(pError, G_IO_ERROR, G_IO_ERROR_NOT_FOUND)) return codes.nNotFound;
    if (g_error_matches(pError, G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED)) return codes.nAccessDenied;
    return codes.nOther;
}

void GErrorDeleter::operator()(GError* p) const { g_error_free(p); }
