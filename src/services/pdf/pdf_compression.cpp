// The PDF writer compresses every page, font and picture with zlib's default level, which costs
// a quarter of a report's time. At the fastest level a report is made in a third less time and
// its file is a tenth larger: for reports by the hundred, and a coach waiting for them, the
// better trade (bench/report/bench_report_all.cpp measures it).
//
// Qt's writer calls deflateInit_ through the dynamic linker, which looks the name up in the
// program and its libraries, this one before zlib: the definition below is the one it gets.
// Elsewhere (macOS binds each call to its own library, Windows has no such lookup) the writer
// keeps zlib's level. Nothing else of the application calls deflateInit_; the other users of
// zlib (images, the backups) call other functions and keep their levels.
#include "velmora_export.h"

#if defined(__ELF__)

#include <zlib.h>

extern "C" VELMORA_EXPORT int deflateInit_(z_streamp stream, int level, const char *version, int streamSize)
{
    const int chosen = level == Z_DEFAULT_COMPRESSION ? Z_BEST_SPEED : level;
    return deflateInit2_(stream, chosen, Z_DEFLATED, MAX_WBITS, 8, Z_DEFAULT_STRATEGY, version, streamSize);
}

#endif
