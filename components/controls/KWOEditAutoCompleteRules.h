// The window-free rules of the edit's auto-completion (KWOEditAutoComplete.h): which entry
// completes a typed text and which entries the drop-down list shows. Texts are compared in 16 bits
// (upper case through the 16-bit routines when not case-sensitive).
#pragma once

#include "classlib/core/SysUtils.h"

#include <vector>

// The comparison form of s: s itself, or its upper case.
UnicodeString KWOAutoCompleteKey(const UnicodeString& s, bool caseSensitive);
// The index of the first entry equal to typed (exact) or starting with it; -1 when none or when
// typed is empty and not exact.
int KWOAutoCompleteFindMatch(const std::vector<UnicodeString>& entries, const UnicodeString& typed, bool caseSensitive,
                             bool exact);
// The drop-down list: the entries sorted (case-insensitively), then from the first entry that
// starts with typed up to the first following one that does not.
std::vector<UnicodeString> KWOAutoCompletePopupItems(std::vector<UnicodeString> entries, const UnicodeString& typed,
                                                     bool caseSensitive);
