#pragma once

#include <QtCore/qglobal.h>

// Symbols are hidden by default; what the host, the CLI and the tests use is marked.
#if defined(VELMORA_LIBRARY)
#define VELMORA_EXPORT Q_DECL_EXPORT
#else
#define VELMORA_EXPORT Q_DECL_IMPORT
#endif
