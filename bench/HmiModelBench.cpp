// The HMI model's pack round trip against bare QJsonDocument parsing and
// serialising of the same bytes, and a merge import of a large tag sheet.
// Targets: the round trip under 1 s and within 3x of the baseline; the merge under 1 s.
// The store's one write without a window: one tag's edit among 50,000 and its undo, a move of every element of a
// screen of 50,000 and its undo, as the designer's roads give them; the move of such a screen whose numeric entries
// hold their limits crossed as read within 3x of the plain move.

#include <tavrel/model/HmiTableSheets.h>
#include <tavrel/store/HmiProjectStore.h>

#include "LargeHmiScreen.h"

#include <tavrel/tests/HmiProjectStoreTestAccess.h>

#include <benchmark/benchmark.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace {

struct PackBytes
{
    QVector<QByteArray> screens;
    QByteArray tags;
    QByteArray connections;
};

const PackBytes &largePack()
{
    static const PackBytes pack = [] {
        PackBytes p;
        for (int s = 0; s < 200; ++s) {
            HmiDocument d = HmiDocument::makeEmpty(QStringLiteral("screen%1").arg(s), 800, 480);
            for (int e = 0; e < 200; ++e) {
                HmiElement el;
                el.id = QStringLiteral("el%1").arg(e);
                el.type = QStringLiteral("button");
                el.x = e;
                el.props.insert(QStringLiteral("text"), QStringLiteral("Button %1").arg(e));
                el.bindings.append(HmiBinding{QStringLiteral("value"), QStringLiteral("T%1").arg(e * 50 + s), {}, {}});
                HmiAction a;
                a.event = QStringLiteral("click");
                a.cmd = QStringLiteral("toggle");
                a.var = el.bindings.first().var;
                el.actions.append(a);
                d.elements.append(el);
            }
            p.screens.append(QJsonDocument(d.toJson()).toJson(QJsonDocument::Compact));
        }
        QVector<HmiTag> tags;
        for (int t = 0; t < 10000; ++t) {
            HmiTag tag;
            tag.id = QStringLiteral("T%1").arg(t);
            tag.type = t % 2 ? QStringLiteral("INT") : QStringLiteral("BOOL");
            tag.connectionId = QStringLiteral("plc%1").arg(t % 50);
            // Half the tags get their address from the connection maps on load.
            if (t % 2 == 0)
                tag.address = QStringLiteral("D%1.%2").arg(t / 16).arg(t % 16);
            tags.append(tag);
        }
        QVector<HmiConnection> connections;
        for (int c = 0; c < 50; ++c) {
            HmiConnection conn;
            conn.id = QStringLiteral("plc%1").arg(c);
            conn.driver = QStringLiteral("modbus-tcp");
            conn.host = QStringLiteral("10.0.0.%1").arg(c);
            connections.append(conn);
        }
        QVector<HmiTag> mapped = tags;
        for (int t = 1; t < mapped.size(); t += 2)
            mapped[t].address = QStringLiteral("D%1").arg(5000 + t);
        hmiRebuildConnectionMapsFromTags(mapped, &connections);
        p.tags = QJsonDocument(QJsonObject{{QStringLiteral("tags"), hmiTagsToJson(tags)}}).toJson(QJsonDocument::Compact);
        p.connections = QJsonDocument(QJsonObject{{QStringLiteral("connections"), hmiConnectionsToJson(connections)}})
                            .toJson(QJsonDocument::Compact);
        return p;
    }();
    return pack;
}

void BM_ModelRoundTrip(benchmark::State &state)
{
    const PackBytes &p = largePack();
    for (auto _ : state) {
        qint64 written = 0;
        for (const QByteArray &bytes : p.screens) {
            const HmiDocument d = HmiDocument::fromJson(QJsonDocument::fromJson(bytes).object());
            written += QJsonDocument(d.toJson()).toJson(QJsonDocument::Compact).size();
        }
        QVector<HmiTag> tags = hmiTagsFromJson(QJsonDocument::fromJson(p.tags).object());
        QVector<HmiConnection> connections = hmiConnectionsFromJson(QJsonDocument::fromJson(p.connections).object());
        hmiApplyConnectionMapsToTags(connections, &tags);
        hmiRebuildConnectionMapsFromTags(tags, &connections);
        written += QJsonDocument(hmiTagsToJson(tags)).toJson(QJsonDocument::Compact).size();
        written += QJsonDocument(hmiConnectionsToJson(connections)).toJson(QJsonDocument::Compact).size();
        benchmark::DoNotOptimize(written);
    }
}
BENCHMARK(BM_ModelRoundTrip)->Unit(benchmark::kMillisecond);

void BM_BareJsonRoundTrip(benchmark::State &state)
{
    const PackBytes &p = largePack();
    for (auto _ : state) {
        qint64 written = 0;
        for (const QByteArray &bytes : p.screens)
            written += QJsonDocument::fromJson(bytes).toJson(QJsonDocument::Compact).size();
        written += QJsonDocument::fromJson(p.tags).toJson(QJsonDocument::Compact).size();
        written += QJsonDocument::fromJson(p.connections).toJson(QJsonDocument::Compact).size();
        benchmark::DoNotOptimize(written);
    }
}
BENCHMARK(BM_BareJsonRoundTrip)->Unit(benchmark::kMillisecond);

void BM_TagSheetMerge(benchmark::State &state)
{
    QVector<HmiTag> tags;
    for (int t = 0; t < 10000; ++t) {
        HmiTag tag;
        tag.id = QStringLiteral("Tag%1").arg(t);
        tags.append(tag);
    }
    const HmiTableSheet sheet = hmiTagsToRows(tags);
    QVector<QStringList> rows = sheet.rows;
    for (int r = 0; r < rows.size(); ++r)
        rows[r][0] = QStringLiteral("tag%1").arg(r * 2); // half update, half add
    for (auto _ : state) {
        QVector<HmiTag> destination = tags;
        const HmiTableApplyResult result = hmiApplyTagRows(sheet.header, rows, &destination, false, QString(), {});
        benchmark::DoNotOptimize(result.updated);
    }
}
BENCHMARK(BM_TagSheetMerge)->Unit(benchmark::kMillisecond);

HmiProjectStore storeOfTags(int count)
{
    HmiProjectStore store;
    const HmiApplied filled = store.apply({QString(), [count](HmiProjectEdit &edit) {
        QVector<HmiTag> &tags = edit.tags();
        for (int i = 0; i < count; ++i) {
            HmiTag tag;
            tag.id = QStringLiteral("Tag%1").arg(i);
            tag.type = i % 3 ? QStringLiteral("INT") : QStringLiteral("BOOL");
            tag.comment = QStringLiteral("tag number %1").arg(i);
            tags.append(tag);
        }
    }});
    if (!filled.taken())
        qFatal("the tags were refused: %s", qPrintable(filled.refusal));
    return store;
}

void BM_StoreEditOfOneTagAmongFiftyThousand(benchmark::State &state)
{
    HmiProjectStore store = storeOfTags(50000);
    int edit = 0;
    for (auto _ : state) {
        const QString unit = QStringLiteral("u%1").arg(++edit);
        if (!store.apply({QStringLiteral("Edit tags.json"), [&](HmiProjectEdit &e) { e.tags()[1].unit = unit; }}).taken())
            state.SkipWithError("the edit was refused");
    }
}
BENCHMARK(BM_StoreEditOfOneTagAmongFiftyThousand)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_StoreUndoOfOneTagsEditAmongFiftyThousand(benchmark::State &state)
{
    HmiProjectStore store = storeOfTags(50000);
    for (auto _ : state) {
        state.PauseTiming();
        (void)store.apply({QStringLiteral("Edit tags.json"), [](HmiProjectEdit &e) { e.tags()[1].unit = QStringLiteral("mm"); }});
        state.ResumeTiming();
        if (!store.undo().taken())
            state.SkipWithError("the undo was refused");
    }
}
BENCHMARK(BM_StoreUndoOfOneTagsEditAmongFiftyThousand)->Unit(benchmark::kMillisecond)->Iterations(50);

// Every element moved by one, as an arrow key on the whole selection writes it, or turned by 90 degrees, as a
// rotation does.
void moveOrRotateAll(HmiProjectStore &store, bool rotate, int step)
{
    HmiDocument document = store.documents().value(QStringLiteral("Large"));
    for (HmiElement &element : document.elements) {
        if (rotate)
            hmiTurnElement(&element, 90);
        else
            element.x += step % 2 ? 1 : -1;
    }
    if (!store.apply({QStringLiteral("Edit"), [&](HmiProjectEdit &edit) {
            if (!edit.writeScreen(document))
                edit.refuse(QStringLiteral("no screen"));
        }}).taken())
        qFatal("the move was refused");
}

void BM_StoreMoveOrRotationOfFiftyThousandElements(benchmark::State &state)
{
    HmiProjectStore store;
    QString refusal;
    if (!store.addScreen(largeHmiScreen(50000), &refusal))
        qFatal("the screen was refused: %s", qPrintable(refusal));
    int step = 0;
    for (auto _ : state)
        moveOrRotateAll(store, state.range(0) == 1, ++step);
    state.SetLabel(state.range(0) == 1 ? "rotation" : "move");
    state.counters["history_MB"] = double(store.historyBytes()) / (1024.0 * 1024.0);
    state.counters["steps_kept"] = store.undoCount();
}
BENCHMARK(BM_StoreMoveOrRotationOfFiftyThousandElements)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(40);

// The same move of a screen whose numeric entries (a quarter of its elements) hold a minimum not below their maximum
// as the project was read: each stands as read, and the move is checked against the screen before it.
void BM_StoreMoveOfFiftyThousandElementsWithLimitsReadCrossed(benchmark::State &state)
{
    HmiProjectStore store;
    QString refusal;
    if (!store.addScreen(largeHmiScreen(50000), &refusal))
        qFatal("the screen was refused: %s", qPrintable(refusal));
    for (HmiElement &element : hmiTestContent(store).documents[QStringLiteral("Large")].elements) {
        if (element.type == QLatin1String("Numeric"))
            element.props = QJsonObject{{QStringLiteral("min"), 0}, {QStringLiteral("max"), 0}};
    }
    int step = 0;
    for (auto _ : state)
        moveOrRotateAll(store, false, ++step);
}
BENCHMARK(BM_StoreMoveOfFiftyThousandElementsWithLimitsReadCrossed)->Unit(benchmark::kMillisecond)->Iterations(5);

// A move's or a rotation's undo, each after stepsBefore such steps, which the undone one goes on from.
void undoOfAMoveOrRotation(benchmark::State &state, bool rotate, int stepsBefore)
{
    HmiProjectStore store;
    QString refusal;
    if (!store.addScreen(largeHmiScreen(50000), &refusal))
        qFatal("the screen was refused: %s", qPrintable(refusal));
    int step = 0;
    while (step < stepsBefore)
        moveOrRotateAll(store, rotate, ++step);
    for (auto _ : state) {
        state.PauseTiming();
        moveOrRotateAll(store, rotate, ++step);
        state.ResumeTiming();
        if (!store.undo().taken())
            state.SkipWithError("the undo was refused");
    }
}

void BM_StoreUndoOfAMoveOfFiftyThousandElements(benchmark::State &state)
{
    undoOfAMoveOrRotation(state, false, 0);
}
BENCHMARK(BM_StoreUndoOfAMoveOfFiftyThousandElements)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StoreUndoOfARotationOfFiftyThousandElements(benchmark::State &state)
{
    undoOfAMoveOrRotation(state, true, 1);
}
BENCHMARK(BM_StoreUndoOfARotationOfFiftyThousandElements)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
