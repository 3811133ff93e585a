// JSON text for twinfind-cli -j. Paths are bytes, JSON strings are Unicode: a byte that
// is not part of well-formed UTF-8 is written as the lone surrogate U+DC80..U+DCFF of
// its value ("\udcff" for 0xFF), as Python's "surrogateescape" error handler reads it,
// so json.loads(text) and then path.encode("utf-8", "surrogateescape") (os.fsencode on a
// UTF-8 system) gives back the bytes exactly. Well-formed UTF-8 passes as it is; quotes,
// backslashes and control characters are escaped.
#pragma once
#include <cstddef>
#include <string>

// Appends the JSON string of bytes [p, p + n), quotes included, to rOut.
void AppendJsonString(std::string& rOut, const char* p, std::size_t n);
