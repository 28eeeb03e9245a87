/*
 * Times the same 2,000 allocation requests through PLC_MapService in two ways, as a handle call
 * for each or as a single handleBatch call for the whole list. Both benchmarks build the PLC and
 * the requests before the timed loop and make a new service in every iteration, so its
 * construction is timed too. The PLC itself is not rebuilt between iterations.
 */
#include <hardware/fieldbushost/PLC_MapService.h>

#include <plcmodel/PLC.h>
#include <plcmodel/PlcHostServices.h>

#include <benchmark/benchmark.h>

#include <memory>

// 2,000 D words handed out to one plug-in, one request at a time or as one batch.
namespace {

constexpr int kBindings = 2000;

std::unique_ptr<PLC> benchPlc()
{
    PlcHostServices::setDescriptionLocator([](const QString &family, const QString &type) {
        return QStringLiteral(QUORVANTIS_SOURCE_DIR "/data/Devicelist/Eng/%1/%2.xml").arg(family, type);
    });
    auto plc = std::make_unique<PLC>(nullptr, "QV100", "QV110", 0x110);
    plc->setMapDStart(0);
    return plc;
}

QVector<FieldbusMapRequest> allocations()
{
    QVector<FieldbusMapRequest> requests(kBindings);
    for (int i = 0; i < kBindings; ++i) {
        requests[i].pluginId = QStringLiteral("ferrule");
        requests[i].instanceId = QStringLiteral("cfg");
        // The key is the index as text, "0" to "1999", and is the only field that tells one
        // request from another.
        requests[i].bindingKey = QString::number(i);
        requests[i].plcType = QStringLiteral("INT");
    }
    return requests;
}

} // namespace

static void AllocateOneByOne(benchmark::State &state)
{
    const auto plc = benchPlc();
    const QVector<FieldbusMapRequest> requests = allocations();
    for (auto _ : state) {
        PLC_MapService service(plc.get());
        FieldbusMapReply reply;
        for (const FieldbusMapRequest &request : requests)
            service.handle(request, reply);
        // The reply is reused, so this is the value left after the last request.
        benchmark::DoNotOptimize(reply.end);
    }
}
BENCHMARK(AllocateOneByOne)->Unit(benchmark::kMillisecond);

static void AllocateAsOneBatch(benchmark::State &state)
{
    const auto plc = benchPlc();
    const QVector<FieldbusMapRequest> requests = allocations();
    for (auto _ : state) {
        PLC_MapService service(plc.get());
        QVector<FieldbusMapReply> replies;
        benchmark::DoNotOptimize(service.handleBatch(requests, replies));
    }
}
BENCHMARK(AllocateAsOneBatch)->Unit(benchmark::kMillisecond);
