// Full repaint of one network of 100 rows by 16 columns of mixed cells, with
// and without monitoring: the time a network view needs for one refresh
// (the Time column, in ms per repaint; the target is under 16 ms).
#include <ladder/CC_Element.h>
#include <ladder/Coil_Element.h>
#include <ladder/Contacts.h>
#include <ladder/FB_Element.h>
#include <ladder/LDScene.h>
#include <ladder/doc/LDSceneOwner.h>
#include <ladder/SimpleCells.h>

#include <plcmodel/PLC.h>
#include <plcmodel/PlcHostServices.h>

#include "LadderBenchApp.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

class BenchOwner : public LDSceneOwner
{
public:
    QString networkLabel() const override { return QStringLiteral("Network_1"); }
    QString framePath() const override { return QStringLiteral("PLC/MAIN"); }
    PLC *plc() const override { return target; }
    QString plcName() const override { return QStringLiteral("PLC"); }
    int programType() const override { return 1; }
    std::vector<PLC_VAR_PTR> pouVars() const override { return {}; }
    QList<BlockCall> fbInstances() const override { return {}; }
    PLC *target = nullptr;
};

// Per row: four contacts of the four kinds, a compare box three wide, a line,
// an edge cell, an instruction box three wide and a coil at the end.
void fill(LDScene &scene)
{
    scene.insertEmptyRows(1, 99);
    for (int row = 0; row < 100; ++row) {
        const QString n = QString::number(row);
        QList<Element *> cells;
        cells << new LdCell(0, row) << new LdiCell(1, row) << new LdpCell(2, row)
              << new LdfCell(3, row);
        for (Element *c : cells)
            c->setOperands({QStringLiteral("M") + n});
        auto *compare = new CompareCell(4, row, 3);
        compare->setInstruction(QStringLiteral("LD="));
        compare->setOperands({QStringLiteral("D") + n, QStringLiteral("K10")});
        auto *box = new InstructionCell(9, row, 3);
        box->setInstruction(QStringLiteral("MOV"));
        box->setOperands({QStringLiteral("K5"), QStringLiteral("D") + n});
        auto *coil = new CoilCell(15, row);
        coil->setOperands({QStringLiteral("Y") + QString::number(row % 8)});
        cells << compare << new LineCell(7, row, 1) << new RisingEdgeCell(8, row, 1) << box
              << new LineCell(12, row, 3) << coil;
        for (Element *c : cells)
            scene.addElement(c);
    }
}

void repaint(benchmark::State &state, bool monitored)
{
    ensureBenchApplication("ide_ladder_paint_bench");
    PlcHostServices::setNotifier([](const QString &, const QString &) {});
    PLC plc(nullptr, QStringLiteral("TEST"), QStringLiteral("TEST"), 0);
    BenchOwner owner;
    owner.target = &plc;
    LDScene scene(&owner, nullptr);
    fill(scene);
    scene.setMonitoring(monitored);
    const QRectF area(0, 0, 16 * 80 + 40, 100 * 40 + 40);
    QImage image(area.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        scene.render(&painter, area, area);
    }
}

void repaintPlain(benchmark::State &state)
{
    repaint(state, false);
}
void repaintMonitored(benchmark::State &state)
{
    repaint(state, true);
}
BENCHMARK(repaintPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(repaintMonitored)->Unit(benchmark::kMillisecond);

} // namespace
