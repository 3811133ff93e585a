#include "cli/json.h"

#include <cstdio>

namespace {

// The length of the well-formed UTF-8 sequence at p (RFC 3629: no overlong forms, no
// surrogates, nothing above U+10FFFF), or 0 if there is none.
std::size_t Utf8SequenceAt(const unsigned char* p, std::size_t nLeft) {
    const unsigned char c = p[0];
    if (c < 0x80) return 1;
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the second byte's range
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;  // overlong below
        if (c == 0xED) hi = 0x9F;  // surrogates above
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
        return 0;
    }
    if (nLeft < n || p[1] < lo || p[1] > hi) return 0;
    for (std::size_t i = 2; i < n; ++i) {
        if (p[i] < 0x80 || p[i] > 0xBF) return 0;
    }
    return n;
}

void AppendEscape(std::string& rOut, unsigned nCode) {
    char sz[8];
    std::snprintf(sz, sizeof sz, "\\u%04x", nCode);
    rOut += sz;
}

}  // namespace

void AppendJsonString(std::string& rOut, const char* p, std::size_t n) {
    const auto* q = reinterpret_cast<const unsigned char*>(p);
    rOut += '"';
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = q[i];
        if (c == '"' || c == '\\') {
            rOut += '\\';
            rOut += static_cast<char>(c);
            ++i;
        } else if (c == '\n') {
            rOut += "\\n";
            ++i;
        } else if (c == '\t') {
            rOut += "\\t";
            ++i;
        } else if (c < 0x20) {
            AppendEscape(rOut, c);
            ++i;
        } else if (const std::size_t nSeq = Utf8SequenceAt(q + i, n - i)) {
            rOut.append(p + i, nSeq);
            i += nSeq;
        } else {
            AppendEscape(rOut, 0xDC00u + c);  // c is 0x80 or above here
            ++i;
        }
    }
    rOut += '"';
}
