// The scene output checked by independent programs: headless Chromium plays
// the SMIL animations at set times, and rsvg-convert renders every gallery
// drawing frozen and driven.

#include <hmi-schema/HmiResources.h>
#include <hmi-schema/scene/SceneSvg.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>

#include <unistd.h>

#include <gtest/gtest.h>
#include <MissingPeer.h>

using namespace Hmi;

namespace {

// The defaults describe a run without a usable result: -1 also covers a program that did not
// start, ran out of time or crashed, so 0 always means a normal end.
struct RunResult
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

RunResult run(const QString &program, const QStringList &args, int timeoutMs)
{
    QProcess p;
    p.start(program, args);
    RunResult r;
    // Also false when the program cannot be started. The second wait lets the killed process end
    // before QProcess is destroyed; no output is kept on this path, so err is empty.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Frozen drawings are pasted into the middle of an HTML page, where an XML declaration has no
// place.
QByteArray withoutProlog(QByteArray svg)
{
    if (svg.startsWith("<?xml"))
        svg = svg.mid(svg.indexOf("?>") + 2);
    return svg;
}

// Runs Chromium over the page and compares each case's live and frozen values; empty when all agree.
QString compareWithChromium(const QString &chromium, const QTemporaryDir &dir, const QString &page, int caseCount,
                            const std::function<QString(int)> &describe)
{
    // A profile of its own per run: a run that Chromium left behind must not hold the next one's lock.
    static int runs = 0;
    const QString profile = dir.filePath(QStringLiteral("profile-%1").arg(++runs));
    // The virtual time budget lets the page's timers run ahead without real waiting, and
    // --dump-dom prints the page as the script left it.
    QStringList arguments = {QStringLiteral("--headless"), QStringLiteral("--disable-gpu"),
                             QStringLiteral("--user-data-dir=") + profile, QStringLiteral("--virtual-time-budget=5000"),
                             QStringLiteral("--dump-dom"), QUrl::fromLocalFile(page).toString()};
    // Chromium refuses to start as root with its sandbox; any other account keeps it.
    if (::geteuid() == 0)
        arguments.prepend(QStringLiteral("--no-sandbox"));
    const RunResult r = run(chromium, arguments, 120000);
    if (r.exitCode != 0)
        return QStringLiteral("chromium failed: ") + QString::fromUtf8(r.err);
    // The result is read from the text the script puts into the pre element. If the script never
    // got that far the element is empty, which gives 0 lines.
    const QRegularExpression out(QStringLiteral("<pre id=\"out\">([^<]*)</pre>"));
    const QRegularExpressionMatch m = out.match(QString::fromUtf8(r.out));
    const QStringList lines = m.captured(1).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The test searches for the words "result lines of" in this message to tell a run without an
    // answer from one with wrong values, so the two must change together.
    if (lines.size() != caseCount)
        return QStringLiteral("%1 result lines of %2").arg(lines.size()).arg(caseCount);
    // A line holds the case index, the live values and the frozen values, as in "0 73.000 73.000";
    // a transform has six numbers joined by commas.
    for (const QString &line : lines) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() != 3)
            return QStringLiteral("malformed line ") + line;
        const QStringList live = parts[1].split(QLatin1Char(',')), frozen = parts[2].split(QLatin1Char(','));
        if (live.size() != frozen.size())
            return QStringLiteral("malformed line ") + line;
        for (int k = 0; k < live.size(); ++k) {
            // The page rounds to three decimals, so exact equality cannot be asked for.
            if (qAbs(live[k].toDouble() - frozen[k].toDouble()) > 0.02)
                return describe(parts[0].toInt()) + QStringLiteral(": live ") + parts[1] + QStringLiteral(", frozen ")
                       + parts[2];
        }
    }
    return {};
}

} // namespace

// Chromium reads the animated value of each case at its time, and the same
// value from the frozen drawing, where both follow one rule (linear values,
// indefinite repeat, no underlying transform).
TEST(SceneReference, FreezeAgreesWithChromium)
{
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty())
        QUORVANTIS_MISSING_PEER("chromium is not installed (scripts/debian-packages.txt lists it)");
    // Times are in ms. The first two cases pin the repeat: 625 of 2500 ms is halfway from 28 to
    // 118, so 73, and 3125 is the same point one cycle later. The first rotation, at 1000 of 4000
    // ms, stands at 90 degrees about 50 50.
    const struct
    {
        const char *body;
        quint64 t;
        const char *attribute; // "transform" compares the whole matrix
    } cases[] = {
        {"<rect id=\"n\" width=\"4\" height=\"4\"><animate attributeName=\"x\" values=\"28;118;28\" dur=\"2.5s\" "
         "repeatCount=\"indefinite\"/></rect>", 625, "x"},
        {"<rect id=\"n\" width=\"4\" height=\"4\"><animate attributeName=\"x\" values=\"28;118;28\" dur=\"2.5s\" "
         "repeatCount=\"indefinite\"/></rect>", 3125, "x"},
        {"<rect id=\"n\" height=\"4\" width=\"10\"><animate attributeName=\"width\" from=\"10\" to=\"50\" dur=\"2s\" "
         "repeatCount=\"indefinite\"/></rect>", 500, "width"},
        {"<circle id=\"n\" r=\"3\" cx=\"0\"><animate attributeName=\"cx\" values=\"0;100\" dur=\"1s\" "
         "repeatCount=\"indefinite\"/></circle>", 1250, "cx"},
        {"<g id=\"n\"><rect width=\"4\" height=\"4\"/><animateTransform attributeName=\"transform\" type=\"rotate\" "
         "from=\"0 50 50\" to=\"360 50 50\" dur=\"4s\" repeatCount=\"indefinite\"/></g>", 1000, "transform"},
        {"<g id=\"n\"><rect width=\"4\" height=\"4\"/><animateTransform attributeName=\"transform\" type=\"rotate\" "
         "from=\"0\" to=\"360\" dur=\"3s\" repeatCount=\"indefinite\"/></g>", 700, "transform"},
        {"<g id=\"n\"><rect width=\"4\" height=\"4\"/><animateTransform attributeName=\"transform\" type=\"translate\" "
         "values=\"0 0;10 20\" dur=\"2s\" repeatCount=\"indefinite\"/></g>", 1000, "transform"},
    };
    QByteArray html = "<!DOCTYPE html><html><body>\n";
    QByteArray script;
    int i = 0;
    for (const auto &c : cases) {
        const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"200\">"
                               + QByteArray(c.body) + "</svg>";
        // Live and frozen copies share one page, so each element gets an id of its own: a0 and f0
        // for case 0, with sa0 on the live root, which the script needs to seek it. The svg itself
        // keeps id n for the freeze below.
        QByteArray live = QByteArray(svg).replace("id=\"n\"", "id=\"a" + QByteArray::number(i) + "\"");
        live.replace("<svg ", "<svg id=\"sa" + QByteArray::number(i) + "\" ");
        // A probe whose animated value differs from its base tells when the seek has been applied.
        live.replace("</svg>", "<rect id=\"p" + QByteArray::number(i)
                                   + "\" width=\"0\" height=\"0\"><animate attributeName=\"x\" values=\"7;7\" dur=\"1s\" "
                                     "repeatCount=\"indefinite\"/></rect></svg>");
        QByteArray frozen = withoutProlog(sceneFreezeAnimations(svg, c.t));
        // The frozen copy is read through its base values, which an animation does not alter, so a
        // leftover animation would slip past the comparison.
        ASSERT_FALSE(frozen.contains("<animate")) << c.body;
        frozen.replace("id=\"n\"", "id=\"f" + QByteArray::number(i) + "\"");
        html += live + "\n" + frozen + "\n";
        // setCurrentTime takes seconds, so 625 ms goes out as 0.625.
        script += "cases.push([" + QByteArray::number(i) + ", " + QByteArray::number(double(c.t) / 1000.0) + ", '"
                  + c.attribute + "']);\n";
        ++i;
    }
    // The pre element stands before the script because report() may fill it at once, while the
    // page is still being parsed. The live copy is read by animVal and the frozen one by baseVal.
    // Should the probes never reach 7, the element stays empty and the run counts as unanswered.
    html += "<pre id=\"out\"></pre><script>\nconst cases = [];\n" + script + R"JS(
function matrix(list) {
  let m = new DOMMatrix();
  for (let k = 0; k < list.numberOfItems; ++k) {
    const t = list.getItem(k).matrix;
    m = m.multiply(new DOMMatrix([t.a, t.b, t.c, t.d, t.e, t.f]));
  }
  return [m.a, m.b, m.c, m.d, m.e, m.f];
}
function read(el, attr, anim) {
  const v = el[attr][anim ? 'animVal' : 'baseVal'];
  return attr === 'transform' ? matrix(v) : [v.value];
}
for (const [i, t] of cases) {
  const s = document.getElementById('sa' + i);
  s.pauseAnimations();
  s.setCurrentTime(t);
}
// Headless Chromium applies a seek in a later task, and with --dump-dom it may never draw a frame,
// so the page polls on timers, which the virtual time budget runs, until every probe is animated.
function report() {
  if (!cases.every(([i]) => document.getElementById('p' + i).x.animVal.value === 7))
    return setTimeout(report, 10);
  const lines = cases.map(([i, t, attr]) =>
    i + ' ' + read(document.getElementById('a' + i), attr, true).map(v => v.toFixed(3)).join(',') + ' '
      + read(document.getElementById('f' + i), attr, false).map(v => v.toFixed(3)).join(','));
  document.getElementById('out').textContent = lines.join('\n');
}
report();
</script></body></html>
)JS";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString page = dir.filePath(QStringLiteral("scenes.html"));
    {
        // The inner block closes the file, so all of it is written out before Chromium opens the
        // page.
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(html);
    }
    // Chromium on a loaded machine now and then dumps the page before its frames sampled the
    // seek; such a run shows base values, so a run is repeated a few times before the values count.
    QString mismatch;
    // Turns true on the first run that agrees, or that fails in another way than by its line
    // count, and stays true.
    bool answered = false;
    // Stops at the first full agreement; after four tries the last mismatch is the one reported.
    for (int attempt = 0; attempt < 4; ++attempt) {
        mismatch = compareWithChromium(chromium, dir, page, i, [&](int index) {
            return QString::fromLatin1(cases[index].body) + QStringLiteral(" at ") + QString::number(cases[index].t);
        });
        answered = answered || !mismatch.contains(QLatin1String("result lines of"));
        if (mismatch.isEmpty())
            break;
    }
    ASSERT_TRUE(answered) << "headless Chromium ran no script of the page: " << mismatch.toStdString();
    EXPECT_TRUE(mismatch.isEmpty()) << mismatch.toStdString();
}

// Every gallery drawing, frozen at three times and driven through each
// allowed map, still renders.
TEST(SceneReference, GalleryRendersFrozenAndDriven)
{
    const QString rsvg = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    if (rsvg.isEmpty())
        QUORVANTIS_MISSING_PEER("rsvg-convert is not installed (librsvg2-bin)");
    initSchemaResources();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList drawings = QDir(QStringLiteral(":/hmi/gallery/scenes")).entryList({QStringLiteral("*.svg")});
    // Pins the gallery's size: a listing that came back empty would otherwise pass without testing
    // anything, and a new drawing means a new number here.
    ASSERT_EQ(drawings.size(), 26);
    for (const QString &name : drawings) {
        QFile file(QStringLiteral(":/hmi/gallery/scenes/") + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray svg = file.readAll();
        const QStringList nodes = sceneSvgNodeIds(svg);
        ASSERT_FALSE(nodes.isEmpty()) << name.toStdString();
        QVector<QByteArray> outputs;
        // With no values sceneRender only freezes; a drawing without animations comes back as it
        // was.
        for (quint64 t : {0ull, 700ull, 1900ull})
            outputs.append(sceneRender(svg, {}, t));
        for (const QString &map : sceneAllowedMaps()) {
            QVector<SceneDriverValue> values;
            for (const QString &node : nodes) {
                SceneDriverValue v;
                v.node = node;
                v.map = map;
                // Clamped to 1 by sceneApplyDriversToElement. With the default range 0..100, x and
                // y shift by 100 and spin gives 100 degrees, while height and width keep their
                // size.
                v.value = 63;
                v.on = true;
                values.append(v);
            }
            outputs.append(sceneRender(svg, values, 1234));
        }
        // All renderings of one drawing, three frozen and seven driven, go to a single
        // rsvg-convert call that writes one PDF; the file is overwritten for the next drawing.
        QStringList args{QStringLiteral("-f"), QStringLiteral("pdf"), QStringLiteral("-o"),
                         dir.filePath(QStringLiteral("out.pdf"))};
        for (int k = 0; k < outputs.size(); ++k) {
            const QString path = dir.filePath(QStringLiteral("%1-%2.svg").arg(name).arg(k));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(outputs[k]);
            args << path;
        }
        const RunResult r = run(rsvg, args, 60000);
        EXPECT_EQ(r.exitCode, 0) << name.toStdString() << ": " << r.err.constData();
        // Messages count as failures too, even when the exit code is 0.
        EXPECT_TRUE(r.err.isEmpty()) << name.toStdString() << ": " << r.err.constData();
    }
}
