// GIO failures as a caller's codes: by domain and code, never by the code's number alone.
#include <gio/gio.h>

#include <string>

#include "platform/shell/gioerror.h"
#include "tests/shell_fixture.h"

namespace {

// Three different values, so that a mix-up cannot pass: 101 for not found, 102 for permission
// denied, 103 for everything else.
constexpr GioErrorCodes kCodes{101, 102, 103};

struct GioErrorRow {
    std::string name;
    // A function and not a value, because GLib assigns quark numbers at run time.
    GQuark (*domain)();  // null: no error at all
    int nCode;
    LONG nExpected;
};
void PrintTo(const GioErrorRow& row, std::ostream* os) { *os << row.name; }

class GioErrorTest : public ::testing::TestWithParam<GioErrorRow> {};

TEST_P(GioErrorTest, MapsToTheCallersCode) {
    const GioErrorRow& row = GetParam();
    // The smart pointer owns the new error. A row without a domain passes null, which must give
    // the fallback code 103.
    GErrorPtr pError(row.domain ? g_error_new_literal(row.domain(), row.nCode, "failed") : nullptr);
    EXPECT_EQ(GioErrorCode(pError.get(), kCodes), row.nExpected);
}

// SameNumberOtherDomain puts a GIO code into the GFileError domain; a mapping that looked only at
// the number would answer 101.
INSTANTIATE_TEST_SUITE_P(
    Errors, GioErrorTest,
    ::testing::Values(GioErrorRow{"NotFound", g_io_error_quark, G_IO_ERROR_NOT_FOUND, 101},
                      GioErrorRow{"PermissionDenied", g_io_error_quark, G_IO_ERROR_PERMISSION_DENIED, 102},
                      GioErrorRow{"OtherIoError", g_io_error_quark, G_IO_ERROR_NOT_SUPPORTED, 103},
                      GioErrorRow{"SameNumberOtherDomain", g_file_error_quark, G_IO_ERROR_NOT_FOUND, 103},
                      GioErrorRow{"NoError", nullptr, 0, 103}),
    shelltest::RowName());

}  // namespace
