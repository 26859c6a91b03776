#pragma once
// The locale the program formats and reads dates and numbers with.

// Without a configured locale (C or POSIX, as in a bare session) dates would show
// as "11 Dec 2026" and be cut off in the lists: the program then uses the
// Chinese (zh_CN) formats of its interface. A configured locale is kept.
// Returns whether the fallback was taken.
bool UseChineseLocaleUnlessConfigured();
