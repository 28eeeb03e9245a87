/*
 * Marks the library's classes as exported while QUILLON_LIBRARY is defined, else imported.
 */
#pragma once

#include <QtGlobal>

#if defined(QUILLON_LIBRARY)
#define QUILLON_EXPORT Q_DECL_EXPORT
#else
#define QUILLON_EXPORT Q_DECL_IMPORT
#endif
