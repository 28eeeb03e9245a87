#pragma once

#include <tavrel/TavrelModelExport.h>

#include <hmi-schema/HmiSchema.h>

#include <QString>

#include <functional>

// The id rule of every HMI project item is the format's own, Hmi::isValidId.

// A fresh id for a new item: the base when it is a valid id, else the
// kind's prefix; then the first of stem, stem_2, stem_3, ... not in use.
TAVREL_MODEL_EXPORT QString hmiFreshId(const QString &base, const QString &prefix,
                                       const std::function<bool(const QString &)> &inUse);

// A fresh screen id: the base when the panel takes it, else "Screen"; then the
// first of stem, stem_2, stem_3, ... not in use, the stem cut at a character
// so that the number fits the id's byte bound.
TAVREL_MODEL_EXPORT QString hmiFreshScreenId(const QString &base, const std::function<bool(const QString &)> &inUse);
