// qdCharUpper natively: the class library's Utf16Upper (Latin, Latin-1 and Cyrillic letters), the
// letters the program's texts use; Windows upper-cases through CharUpperW (QdRoutinesWindows.cpp).
#include "components/memo/QdRoutines.h"

void qdCharUpperBuff(char16_t* s, int count) {
  for (int i = 0; i < count; ++i) s[i] = Utf16Upper(s[i]);
}
