/*
 * Exports the marked symbols while TAVREL_MODEL_LIBRARY is defined and imports them otherwise.
 */
#pragma once

#include <QtGlobal>

#if defined(TAVREL_MODEL_LIBRARY)
#define TAVREL_MODEL_EXPORT Q_DECL_EXPORT
#else
#define TAVREL_MODEL_EXPORT Q_DECL_IMPORT
#endif
