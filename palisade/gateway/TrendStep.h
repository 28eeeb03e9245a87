#pragma once

#include <QByteArray>
#include <QHash>
#include <QPair>
#include <QVector>

namespace Hmi {

// A Trend element's form taken apart once, on its text, so that steps to and from it are made without reading it
// again: the element's other members, and its samples and times as the places of each value in the text, by pen.
// Not a trend when the form is no Trend element (or no JSON object).
struct TrendForm
{
    // Where one value lies in the text.
    using Place = QPair<int, int>;

    bool trend = false;
    QByteArray text;
    // The members but the samples and times, as they are written ("key":value,...).
    QByteArray rest;
    // Each pen by its key as written (quoted), in the order written.
    bool hasSamples = false;
    bool samplesByPen = false;
    QVector<QByteArray> pens;
    QHash<QByteArray, QVector<Place>> samples;
    bool hasTimes = false;
    bool timesByPen = false;
    QHash<QByteArray, QVector<Place>> times;
};

// Whether the form is a Trend element's.
bool isTrendForm(const QByteArray &form);
TrendForm trendForm(const QByteArray &form);

// What a display that holds a Trend element's earlier form is sent of its new one: the element without its samples
// and times, and in their place "sampleStep": for every pen the count of samples to drop from the front of those it
// holds ("drop"), and the samples and times that follow them ("samples", "sampleTimes"). A trend's window moves by a
// few samples at a time, so a step carries those, not the whole window. Empty when either form is no trend, when the
// new samples do not continue the earlier ones, or when the step would be no smaller than the form itself. Values are
// told equal by their text: both forms come from the one writer.
QByteArray trendStep(const TrendForm &before, const TrendForm &now);

} // namespace Hmi
