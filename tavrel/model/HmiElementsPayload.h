#pragma once

#include "HmiModel.h"

#include <QByteArray>
#include <QVector>

// The elements a copy puts on the clipboard: one compact JSON array of their objects.
struct TAVREL_MODEL_EXPORT HmiElementsPayload
{
    QByteArray bytes;
    // What hmiReadElementsPayload reads of bytes, made from the elements' objects before they were written:
    // a paste of exactly these bytes takes them without parsing the bytes again.
    QVector<HmiElement> elements;

    static HmiElementsPayload of(const QVector<const HmiElement *> &elements);
};

// The elements of a payload any program may have written: entries that are no objects or name no type are
// passed over, the first limit of the others read; *readable counts them all. Empty unless the bytes are a
// JSON array.
TAVREL_MODEL_EXPORT QVector<HmiElement> hmiReadElementsPayload(const QByteArray &bytes, int limit, int *readable);
