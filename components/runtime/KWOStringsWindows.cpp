// The Windows side of the string toolbox: the user's locale separators and currency text.
#include "components/runtime/KWOStrings.h"

#include "classlib/core/WinApi.h"

namespace {

AnsiString localeText(LCTYPE type, const char* fallback) {
  wchar_t text[16] = {};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, type, text, 16) <= 0) return AnsiString(fallback);
  return AnsiString(UnicodeString(text));
}

char localeChar(LCTYPE type, char fallback) {
  const AnsiString s = localeText(type, "");
  return s.IsEmpty() ? fallback : s[1];
}

}  // namespace

TKWOFormatSettings& KWOFormatSettings() {
  static TKWOFormatSettings settings{localeChar(LOCALE_SLIST, ';'), localeChar(LOCALE_STHOUSAND, '\xA0'), '.',
                                     localeText(LOCALE_SCURRENCY, "")};
  return settings;
}
