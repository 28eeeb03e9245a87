// The patch of a history trend whose window of an hour (3,600 samples a pen, each with its time) moves on by one
// sample, as a display that holds the window before is sent it: the time to compose it from the view (the element's
// form written, its step from the form before found) and its bytes, beside the bytes of the whole element that the
// display was sent before steps. Pens: 1 and 4.
#include "CoreBenchMain.h"

#include <palisade/gateway/PatchBuilder.h>

#include <benchmark/benchmark.h>

#include <QVariantList>
#include <QVariantMap>

namespace {

constexpr int kWindow = 3600;

class HourWindow
{
public:
    explicit HourWindow(int pens)
    {
        for (int p = 0; p < pens; ++p) {
            m_pens.append(QStringLiteral("P%1").arg(p));
            m_values.append(QList<double>());
        }
        for (int i = 0; i < kWindow; ++i)
            moveOn();
    }
    void moveOn()
    {
        ++m_time;
        for (QList<double> &values : m_values) {
            if (values.size() == kWindow)
                values.removeFirst();
            values.append(20.0 + (m_time * 7 % 613) / 10.0);
        }
    }
    Hmi::ViewSnapshot snapshot() const
    {
        QVariantMap samples;
        QVariantMap times;
        for (int p = 0; p < m_pens.size(); ++p) {
            QVariantList values;
            QVariantList stamps;
            const qint64 first = m_time - m_values.at(p).size() + 1;
            for (int i = 0; i < m_values.at(p).size(); ++i) {
                values.append(m_values.at(p).at(i));
                stamps.append(double(1.7e12 + 1000.0 * (first + i)));
            }
            samples.insert(m_pens.at(p), values);
            times.insert(m_pens.at(p), stamps);
        }
        const QVariantMap trend{{QStringLiteral("id"), QStringLiteral("trend")}, {QStringLiteral("type"), QStringLiteral("Trend")},
                                {QStringLiteral("w"), 600}, {QStringLiteral("h"), 300}, {QStringLiteral("historyMode"), true},
                                {QStringLiteral("penTags"), QStringList(m_pens)}, {QStringLiteral("samples"), samples},
                                {QStringLiteral("sampleTimes"), times}};
        Hmi::ViewSnapshot snapshot;
        snapshot.screen = QVariantMap{{QStringLiteral("screenId"), QStringLiteral("main")},
                                      {QStringLiteral("elements"), QVariantList{trend}}};
        return snapshot;
    }

private:
    QStringList m_pens;
    QList<QList<double>> m_values;
    qint64 m_time = 0;
};

void BM_TrendPatchOfAnHourMovedByOne(benchmark::State &state)
{
    HourWindow window(int(state.range(0)));
    Hmi::PatchBuilder patches;
    const QString channel = QStringLiteral("net-1");
    const double whole = patches.message(channel, window.snapshot(), false).toUtf8().size();
    double bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        window.moveOn();
        const Hmi::ViewSnapshot next = window.snapshot();
        state.ResumeTiming();
        bytes += patches.message(channel, next, false).toUtf8().size();
    }
    state.counters["patchBytes"] = bytes / double(state.iterations());
    state.counters["wholeBytes"] = whole;
}
BENCHMARK(BM_TrendPatchOfAnHourMovedByOne)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runCoreBenchmarks(argc, argv);
}
