#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>

namespace Hmi {

// A Trend element's form taken apart once, so that steps to and from it are made without reading its text again:
// the element without its samples and times, and those (by pen). Not a trend when the form is no Trend element.
struct TrendForm
{
    bool trend = false;
    QJsonObject element;
    QJsonValue samples;
    QJsonValue times;
    int size = 0;
};

TrendForm trendForm(const QByteArray &form);

// What a display that holds a Trend element's earlier form is sent of its new one: the element without its samples
// and times, and in their place "sampleStep": for every pen the count of samples to drop from the front of those it
// holds ("drop"), and the samples and times that follow them ("samples", "sampleTimes"). A trend's window moves by a
// few samples at a time, so a step carries those, not the whole window. Empty when either form is no trend, when the
// new samples do not continue the earlier ones, or when the step would be no smaller than the form itself.
QByteArray trendStep(const TrendForm &before, const TrendForm &now);

} // namespace Hmi
