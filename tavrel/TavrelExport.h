/*
 * Exports the marked symbols while TAVREL_LIBRARY is defined and imports them otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(TAVREL_LIBRARY)
#define TAVREL_EXPORT Q_DECL_EXPORT
#else
#define TAVREL_EXPORT Q_DECL_IMPORT
#endif
