// The HMI drawing foundation: QR encoding beside libqrencode at the same
// version and level, the scene pipeline (freeze plus drivers) on a 500 KB
// animated drawing per frame, and loading the built-in catalogue.
// Targets: QR within 3x of libqrencode and under 50 us; the scene frame under
// 20 ms; the catalogue under 10 ms.

#include <tavrel/catalog/HmiCatalog.h>

#include <hmi-schema/codes/CodeMatrix.h>
#include <hmi-schema/scene/SceneSvg.h>

#include <benchmark/benchmark.h>

#include <qrencode.h>

namespace {

QByteArray qrText(int bytes)
{
    return QByteArray("HELLO-HMI-12345").leftJustified(bytes, 'x', true);
}

void qrOurs(benchmark::State &state)
{
    const QString text = QString::fromLatin1(qrText(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(Hmi::encodeQr(text));
}

void qrLibqrencode(benchmark::State &state)
{
    const QByteArray bytes = qrText(int(state.range(0)));
    const int version = state.range(0) <= 14 ? 1 : state.range(0) <= 26 ? 2 : 6;
    for (auto _ : state) {
        QRcode *code = QRcode_encodeData(bytes.size(), reinterpret_cast<const unsigned char *>(bytes.constData()),
                                         version, QR_ECLEVEL_M);
        benchmark::DoNotOptimize(code);
        QRcode_free(code);
    }
}

// Every group animated (the worst case), or long static paths with a few
// animated groups (the usual drawing).
QByteArray animatedDrawing(bool everyGroup)
{
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 800 480\">";
    int i = 0;
    QByteArray path = "<path fill=\"none\" stroke=\"#39424E\" d=\"M0 0";
    for (int k = 0; k < 400; ++k)
        path += " L" + QByteArray::number(k % 800) + " " + QByteArray::number((k * 37) % 480);
    path += "\"/>";
    while (svg.size() < 500 * 1024) {
        if (!everyGroup && i >= 5) {
            svg += path;
            continue;
        }
        svg += "<g id=\"n" + QByteArray::number(i) + "\"><rect x=\"" + QByteArray::number(i % 800)
               + "\" y=\"10\" width=\"8\" height=\"8\" fill=\"#3D7EA6\"><animate attributeName=\"x\" "
                 "values=\"0;100;0\" dur=\"2s\" repeatCount=\"indefinite\"/></rect>"
                 "<animateTransform attributeName=\"transform\" type=\"rotate\" from=\"0 4 4\" to=\"360 4 4\" "
                 "dur=\"3s\" repeatCount=\"indefinite\"/></g>";
        ++i;
    }
    return svg + "</svg>";
}

void scenePipelineFrame(benchmark::State &state)
{
    const QByteArray svg = animatedDrawing(state.range(0) != 0);
    QVector<Hmi::SceneDriverValue> values;
    for (int i = 0; i < 20; ++i) {
        Hmi::SceneDriverValue v;
        v.node = QStringLiteral("n%1").arg(i);
        v.map = QStringLiteral("x");
        v.value = 40;
        values.append(v);
    }
    quint64 t = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Hmi::sceneRender(svg, values, t));
        t += 16;
    }
    state.SetBytesProcessed(state.iterations() * svg.size());
}

void catalogueLoad(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(HmiCatalog::loadProduct());
}

} // namespace

BENCHMARK(qrOurs)->Arg(15)->Arg(106)->Unit(benchmark::kMicrosecond);
BENCHMARK(qrLibqrencode)->Arg(15)->Arg(106)->Unit(benchmark::kMicrosecond);
BENCHMARK(scenePipelineFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(catalogueLoad)->Unit(benchmark::kMillisecond);
