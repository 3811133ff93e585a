// Shell patterns over path bytes, as a shell matches file names: "*" and "?" stand for
// any bytes but "/", "[...]" for one of a set, "\" quotes the next byte. A leading dot
// needs no dot in the pattern (the callers decide about hidden names themselves).
// Bytes, not text: a name that is not valid UTF-8 matches byte for byte.
// Raises no notifications.
#pragma once

// Whether pszText matches pszPattern as a whole.
bool MatchesPattern(const char* pszText, const char* pszPattern);
