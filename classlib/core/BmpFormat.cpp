#include "classlib/core/BmpFormat.h"

TDibImage ReadBmp(TStream*) { throw EInvalidGraphic("Bitmap image is not valid"); }
TDibImage ReadDib(const std::uint8_t*, std::size_t) { throw EInvalidGraphic("Bitmap image is not valid"); }
void WriteBmp(TStream*, const TDibImage&) { throw EInvalidGraphicOperation("not available"); }
std::vector<TIconImage> ReadIco(TStream*) { throw EInvalidGraphic("Icon image is not valid"); }
void WriteIco(TStream*, const std::vector<TIconImage>&) { throw EInvalidGraphicOperation("not available"); }
