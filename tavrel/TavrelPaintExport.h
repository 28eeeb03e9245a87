/*
 * Exports the marked symbols while TAVREL_PAINT_LIBRARY is defined and imports them otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(TAVREL_PAINT_LIBRARY)
#define TAVREL_PAINT_EXPORT Q_DECL_EXPORT
#else
#define TAVREL_PAINT_EXPORT Q_DECL_IMPORT
#endif
