#pragma once

#include <QByteArray>

namespace Hmi {

// What a display that holds a Trend element's earlier form is sent of its new one: the element without its samples
// and times, and in their place "sampleStep": for every pen the count of samples to drop from the front of those it
// holds ("drop"), and the samples and times that follow them ("samples", "sampleTimes"). A trend's window moves by a
// few samples at a time, so a step carries those, not the whole window. Empty when either form is no trend, when the
// new samples do not continue the earlier ones, or when the step would be no smaller than the form itself.
QByteArray trendStep(const QByteArray &before, const QByteArray &now);

} // namespace Hmi
