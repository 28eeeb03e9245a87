// The web page in headless chromium against a display channel that sends what the page must
// survive: rows that are null, an array-like in place of a list, and a popup whose element has
// the id of one on the screen below it.
#include "PaliTestSupport.h"
#include "WebPagePeer.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>
#include <cmath>
#include <MissingPeer.h>
#include <TestScreenshots.h>

namespace {

// page_server.py serving the page's own files and greeting each display with one patch of `elements`.
class PageServer
{
public:
    ~PageServer()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    quint16 start(const QString &elementsFile)
    {
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral(QUORVANTIS_SOURCE_DIR "/palisade/tests/data/page_server.py"),
                         QStringLiteral(QUORVANTIS_SOURCE_DIR "/palisade/gateway/web"), elementsFile});
        if (!m_process.waitForStarted(10000) || !waitFor([&]() { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; }))
            return 0;
        const QByteArray line = m_process.readLine().trimmed();
        return line.startsWith("port ") ? quint16(line.mid(5).toUInt()) : 0;
    }
    QByteArray errors() { return m_process.readAllStandardError(); }

private:
    QProcess m_process;
};

} // namespace

// An element the page cannot draw as it came is drawn empty and every other one is drawn: null rows of
// each kind that has rows, a pen list that only has a length, and a popup's entry with the id of a
// screen label, which keeps its own node.
TEST(WebPage, ElementsItCannotDrawStopNoOther)
{
    QString why;
    if (!WebPagePeer::available(&why))
        QUORVANTIS_MISSING_PEER(why.toStdString());
    if (!runPython(QStringLiteral("import websockets")))
        QUORVANTIS_MISSING_PEER("python3-websockets is not installed");
    const QStringList bad = {
        R"("type":"AlarmTable","alarmRows":[null])",  R"("type":"RecipePanel","recipes":[null])",
        R"("type":"ReportPanel","reports":[null])",   R"("type":"AuditLog","auditRows":[null])",
        R"("type":"Roller","optionRows":[null])",     R"("type":"ComboBox","items":[null])",
        R"("type":"Chart","chartItems":[null])",      R"("type":"ListView","optionRows":[null])",
        R"("type":"Table","rowList":[null])",         R"("type":"Trend","penTags":{"length":1000000000})",
        R"("type":"AlarmTable","alarmRows":[{"raiseText":"t","severity":"high","message":"m"}])"};
    QStringList elements;
    for (int n = 0; n < bad.size(); ++n)
        elements.append(QStringLiteral(R"({"id":"a%1","x":%2,"y":%3,"w":185,"h":85,%4})")
                            .arg(n + 1).arg(10 + n % 4 * 195).arg(10 + n / 4 * 95).arg(bad.at(n)));
    elements += {QStringLiteral(R"({"id":"dup","type":"Label","x":10,"y":300,"w":180,"h":30,"text":"under"})"),
                 QStringLiteral(R"({"id":"dup","type":"Numeric","layer":"popup","x":400,"y":300,"w":180,"h":30,"value":5,"decimals":0})"),
                 QStringLiteral(R"({"id":"tail","type":"Label","layer":"popup","x":400,"y":340,"w":180,"h":30,"text":"shown"})"),
                 QStringLiteral(R"({"id":"after","type":"Label","x":10,"y":400,"w":200,"h":30,"text":"drawn"})")};
    LogSandbox box;
    const QString file = box.path(QStringLiteral("elements.json"));
    writeText(file, QStringLiteral("[%1]").arg(elements.join(QLatin1Char(','))).toUtf8());
    PageServer server;
    const quint16 port = server.start(file);
    ASSERT_NE(port, 0) << server.errors().toStdString();

    const auto idle = []() {};
    WebPagePeer page;
    ASSERT_TRUE(page.open(port, idle));
    EXPECT_EQ(page.command("wait after drawn 20000", 30000, idle), "ok");
    EXPECT_EQ(page.command("wait popup-tail shown 20000", 30000, idle), "ok");
    EXPECT_EQ(page.command("text dup", 30000, idle), "text under");
    EXPECT_EQ(page.command("text popup-dup", 30000, idle), "text 5");
    // A null row is an empty row below the table's heads; a good one beside it shows its texts.
    EXPECT_EQ(page.command("look a1", 30000, idle), R"(look {"text":"Time|Level|Message","fill":"","level":null})");
    EXPECT_EQ(page.command("look a11", 30000, idle), R"(look {"text":"Time|Level|Message|t|high|m","fill":"","level":null})");
    const QString shot = box.path(QStringLiteral("page.png"));
    ASSERT_EQ(page.command("shot " + shot.toUtf8(), 30000, idle), "ok");
    QuorvantisTest::keepScreenshot(QImage(shot), QStringLiteral("palisade-gateway/page-bad-elements.png"));
}

// A history trend sent whole and then in steps, as the gateway sends one whose window moves on: the page drops and
// adds the points each step names, and every sample of each pen stands where its time puts it in the window of all
// pens' times, at the height its value gives.
TEST(WebPage, ATrendDrawnInStepsStandsWhereItsTimesPutIt)
{
    QString why;
    if (!WebPagePeer::available(&why))
        QUORVANTIS_MISSING_PEER(why.toStdString());
    if (!runPython(QStringLiteral("import websockets")))
        QUORVANTIS_MISSING_PEER("python3-websockets is not installed");
    const QString frame = QStringLiteral(R"("id":"h","type":"Trend","x":10,"y":10,"w":400,"h":200,"historyMode":true,)"
                                         R"("penTags":["A","B"],"min":0,"max":100)");
    const QString patches = QStringLiteral(
        R"({"patches":[[{%1,"samples":{"A":[10,20,30,40],"B":[50,60]},"sampleTimes":{"A":[1000,2000,3000,4000],"B":[2500,3500]}}],)"
        R"([{%1,"sampleStep":{"drop":{"A":1,"B":0},"samples":{"A":[50],"B":[70]},"sampleTimes":{"A":[5000],"B":[4500]}}}],)"
        R"([{%1,"sampleStep":{"drop":{"A":2,"B":1},"samples":{"A":[60,70],"B":[]},"sampleTimes":{"A":[6000,7000],"B":[]}}}],)"
        R"([{"id":"done","type":"Label","x":10,"y":300,"w":100,"h":30,"text":"done"}]]})").arg(frame);
    LogSandbox box;
    const QString file = box.path(QStringLiteral("patches.json"));
    writeText(file, patches.toUtf8());
    PageServer server;
    const quint16 port = server.start(file);
    ASSERT_NE(port, 0) << server.errors().toStdString();
    const auto idle = []() {};
    WebPagePeer page;
    ASSERT_TRUE(page.open(port, idle));
    ASSERT_EQ(page.command("wait done done 20000", 30000, idle), "ok");
    // A: 40..70 at 4000..7000, B: 60, 70 at 3500, 4500; the window runs from 3500 to 7000.
    const auto at = [](double t) { return std::round((t - 3500) / 3500 * 1000) / 1000; };
    const QJsonArray expected{
        QJsonArray{QJsonArray{at(4000), 0.4}, QJsonArray{at(5000), 0.5}, QJsonArray{at(6000), 0.6}, QJsonArray{at(7000), 0.7}},
        QJsonArray{QJsonArray{at(3500), 0.6}, QJsonArray{at(4500), 0.7}}};
    EXPECT_EQ(page.command("pens h", 30000, idle), "pens " + QJsonDocument(expected).toJson(QJsonDocument::Compact));
}
