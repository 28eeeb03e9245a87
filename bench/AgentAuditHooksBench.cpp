// What the audit hooks compute before they ask a model, without the model's
// time: the layout audit's geometry of four screens of 200 elements with two
// renders at 1024 px and their PNG data, the HMI digest of a project of 24
// screens with its page navigation report, and the checklist audit's evidence
// of 20 written modules. Targets: the layout run under 300 ms, the digest
// under 100 ms, the evidence under 50 ms.
#include "QtBenchMain.h"

#include <agent/hooks/HmiLayoutAuditHook.h>
#include <agent/hooks/HmiPageNav.h>
#include <agent/hooks/HmiProjectDigest.h>
#include <agent/hooks/WrittenCodeEvidence.h>
#include <tavrel/catalog/HmiCatalog.h>
#include <tavrel/editor/HmiScreenCapture.h>
#include <tavrel/model/HmiModel.h>

#include <QBuffer>
#include <QJsonDocument>

namespace {

using namespace AgentV2;

// Builds synthetic screens, project texts and tool records, then times the audit functions over
// them. Each benchmark prepares its input ahead of its timed loop, so generating elements, loading
// the catalogue and serialising the input JSON do not count towards the result. Containers that
// the measured functions fill are created inside the loop, so a round starts empty and repeats the
// full work. Nothing reads the results afterwards, so they go through DoNotOptimize, which keeps
// the compiler from dropping the calls.
QString json(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A grid of labels and buttons, some of them overlapping their neighbours.
HmiDocument screen(int index)
{
    HmiDocument document = HmiDocument::makeEmpty(QStringLiteral("S%1").arg(index), 1024, 600);
    // The 200 elements fill 20 columns and 10 rows: element 45 lies in column 5, row 2, at x 250,
    // y 116. The last column starts at x 950 and the last row at y 522, so even the largest
    // element stays inside 1024 by 600.
    for (int i = 0; i < 200; ++i) {
        HmiElement element;
        element.id = QStringLiteral("e%1").arg(i);
        element.type = i % 2 ? QStringLiteral("Button") : QStringLiteral("Label");
        element.x = (i % 20) * 50;
        element.y = (i / 20) * 58;
        // Columns are 50 apart, so a width of 48 leaves a gap while every seventh element, 60
        // wide, runs 10 into its right neighbour: element 7 spans 350 to 410 and element 8 starts
        // at 400. Rows are 58 apart and heights reach 48 at most, so overlaps occur only within a
        // row.
        element.w = i % 7 ? 48 : 60;
        element.h = i % 2 ? 48 : 30;
        element.props = QJsonObject{{"text", element.id}};
        document.elements.append(element);
    }
    return document;
}

QString pngDataUrl(const QImage &image)
{
    QByteArray png;
    // The buffer writes straight into png, so the bytes are complete for toBase64 once save
    // returns, without closing the buffer. If save fails on a null image, the URL keeps its prefix
    // and has no data after it.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,%1").arg(QString::fromLatin1(png.toBase64()));
}

void BM_LayoutAuditFourScreens(benchmark::State &state)
{
    QVector<HmiDocument> screens;
    for (int i = 0; i < 4; ++i)
        screens.append(screen(i));
    const HmiCatalog catalog = HmiCatalog::loadProduct();
    for (auto _ : state) {
        QStringList findings;
        QStringList images;
        for (const HmiDocument &document : screens) {
            findings << layoutGeometryFindings(document.screenId, elementBoxes(document), document.width, document.height);
            // Geometry runs on all four screens, but only the first two are rendered and encoded,
            // so images ends each round with two entries.
            if (images.size() < 2) {
                HmiScreenCaptureRequest request;
                // The request holds plain pointers; the document and the catalogue both outlive
                // the capture call.
                request.document = &document;
                request.catalog = &catalog;
                request.maxSide = 1024;
                images << pngDataUrl(hmiCaptureScreenImage(request));
            }
        }
        benchmark::DoNotOptimize(findings);
        benchmark::DoNotOptimize(images);
    }
}

// Makes the content of one page: 40 buttons that share one variable binding and jump to the next
// screen. The jumps form a ring, so S0 leads to S1 and S23 wraps round to S0. The modulus 24 has
// to match the number of screens the digest benchmark adds, or some jumps would name screens that
// do not exist.
QJsonObject screenContent(int index)
{
    QJsonArray elements;
    for (int i = 0; i < 40; ++i)
        elements.append(QJsonObject{{"id", QStringLiteral("b%1").arg(i)},
                                    {"type", "Button"},
                                    {"props", QJsonObject{{"text", QStringLiteral("Go %1").arg(i)}, {"fill", "#fff"}}},
                                    {"bindings", QJsonArray{QJsonObject{{"prop", "value"}, {"var", "Run"}}}},
                                    {"actions", QJsonArray{QJsonObject{{"event", "click"},
                                                                       {"cmd", "gotoScreen"},
                                                                       {"screenId", QStringLiteral("S%1").arg((index + 1) % 24)}}}}});
    return {{"content_shape", "json"},
            {"content", QJsonObject{{"screenId", QStringLiteral("S%1").arg(index)}, {"kind", "page"}, {"elements", elements}}},
            {"catalog", QJsonObject{{"bindable_vars", QJsonArray{"Run", "Stop", QStringLiteral("V%1").arg(index)}}}}};
}

void BM_HmiDigestOf24Screens(benchmark::State &state)
{
    // Pairs of project path and serialised content, made once so that the loop does not time their
    // serialisation.
    QVector<QPair<QString, QString>> texts;
    for (int i = 0; i < 24; ++i)
        texts.append({QStringLiteral("P1/HMI/screens/S%1").arg(i), json(screenContent(i))});
    for (auto _ : state) {
        // One digest collects all 24 screens before the navigation report reads it, since a jump
        // can point to a screen that is added later. Reusing it across rounds would measure
        // updates of a filled digest instead of a first build.
        QJsonObject digest;
        QStringList bindable;
        for (const auto &text : texts)
            addHmiPathDigest(digest, &bindable, text.first, text.second);
        QStringList findings;
        benchmark::DoNotOptimize(buildPageNavReport(digest, &findings));
    }
}

void BM_EvidenceOf20Modules(benchmark::State &state)
{
    // Each module leaves two records, a Write of the whole body and a StrReplace on the same path,
    // so 20 modules give 40 records over 20 distinct paths.
    QJsonArray records;
    for (int i = 0; i < 20; ++i) {
        const QString path = QStringLiteral("PLC_0/FB/FB_%1").arg(i);
        QString body = QStringLiteral("FUNCTION_BLOCK FB_%1\nVAR\n    t : TON;\nEND_VAR\n").arg(i);
        for (int line = 0; line < 200; ++line)
            body += QStringLiteral("t(IN := x%1, PT := T#1s);\n").arg(line);
        // The arguments are a JSON string inside the record, not a nested object, so the measured
        // functions start from serialised text.
        records.append(QJsonObject{{"name", "Write"}, {"ok", true}, {"arguments", json({{"path", path}, {"content", body}})}});
        records.append(QJsonObject{{"name", "StrReplace"},
                                   {"ok", true},
                                   {"arguments", json({{"path", path}, {"old_string", "x1"}, {"new_string", "y1"}})}});
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(changeSummary(records, QString()));
        benchmark::DoNotOptimize(writtenPaths(records, QString()));
        benchmark::DoNotOptimize(traceCodeBodies(records, QString()));
    }
}

} // namespace

BENCHMARK(BM_LayoutAuditFourScreens)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HmiDigestOf24Screens)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EvidenceOf20Modules)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runQtBenchmarks(argc, argv);
}
