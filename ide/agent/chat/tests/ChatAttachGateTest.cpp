#include "ChatCloudFixture.h"
#include "ChatModalAnswer.h"

#include <agent/attachments/AttachDocPrewarm.h>
#include <agent/attachments/AttachDocSidecar.h>
#include <agent/chat/ChartComposerInputShell.h>
#include <agent/chat/ChartSessionPane.h>
#include <agent/knowledge/AttachDocIndexUtil.h>
#include <agent/knowledge/EmbeddingEngine.h>
#include <agent/llm/AiServiceSettings.h>
#include <agent/llm/tests/ScriptedHttpServer.h>
#include <agent/session/AgentSession.h>
#include <agent/settings/ChartUserRegistry.h>

#include <TestScreenshots.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QMutex>
#include <QPlainTextEdit>
#include <QProcess>
#include <QThreadPool>
#include <QToolButton>
#include <QUuid>

#include <functional>
#include <memory>

// A signed-in pane whose attached documents need vectors of the tiny model
// before a send may go out, with the agent's requests on a scripted server.
class AttachGate : public ChatCloudFixture
{
protected:
    static void SetUpTestSuite()
    {
        if (modelBox)
            return;
        modelBox = new QTemporaryDir;
        QProcess python;
        python.start("/usr/bin/python3", {QUORVANTIS_TINY_MODEL_SCRIPT, modelBox->filePath("model"), "384"});
        ASSERT_TRUE(python.waitForFinished(120000) && python.exitCode() == 0)
            << python.readAllStandardError().toStdString();
    }
    void SetUp() override
    {
        ChatCloudFixture::SetUp();
        ASSERT_TRUE(server.route("/cloud/v1/chat/completions", completionReply("Noted.")));
        signIn("gate-user", "gate-key");
        static EmbeddingEngine engine(modelBox->filePath("model"));
        AttachDocIndexUtil::useEmbeddingEngine(&engine);
        document = dir.filePath("pump-notes.txt");
        QFile file(document);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("The pump starts when the tank is below 20 percent.\n");
    }
    void TearDown() override
    {
        AttachDocPrewarm::pool().waitForDone();
        AttachDocIndexUtil::useEmbeddingEngine(nullptr);
        ChatCloudFixture::TearDown();
    }
    static bool waitFor(const std::function<bool()> &predicate, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (!predicate() && timer.elapsed() < timeoutMs)
            QTest::qWait(10);
        return predicate();
    }
    QMutex *extractionOf(const QString &path) const
    {
        return AttachDocSidecar::keyMutex(AttachDocIndexUtil::docKey(QFileInfo(path)));
    }

    static QTemporaryDir *modelBox;
    QString document;
};

QTemporaryDir *AttachGate::modelBox = nullptr;

TEST_F(AttachGate, TheSendWaitsForTheIndexAndASecondSendIsIgnored)
{
    ChartSessionPane pane(registry.get(), QUuid::createUuid().toString(QUuid::WithoutBraces), "New chat");
    pane.resize(700, 500);
    pane.show();
    ASSERT_TRUE(waitForHistory(&pane));
    const QString reference = "file:" + QFileInfo(document).absoluteFilePath();
    QString backslashed = reference;
    backslashed.replace('/', '\\');
    const QString text = "Check [@" + reference + "] [@" + backslashed + "] [@file:" + dir.filePath("gone.pdf") + "]";
    QMutex *extraction = extractionOf(document);
    extraction->lock();
    pane.composer()->setPlainText(text);
    QTest::keyClick(pane.composer(), Qt::Key_Return);

    EXPECT_TRUE(pane.gateRunning);
    ASSERT_TRUE(pane.findChild<QWidget *>("ChartAttachIndexGateRow"));
    EXPECT_TRUE(pane.findChild<QLabel *>("ChartAttachIndexGateLabel")->text().startsWith("Indexing attachment"));
    EXPECT_TRUE(pane.composer()->isReadOnly());
    EXPECT_EQ(pane.composer()->toPlainText(), text) << "held in the composer";
    EXPECT_TRUE(pane.session()->messages().isEmpty());
    QTest::keyClick(pane.composer(), Qt::Key_Return);
    EXPECT_TRUE(pane.session()->messages().isEmpty()) << "a second send while the gate runs is ignored";
    EXPECT_EQ(pane.findChildren<QWidget *>("ChartAttachIndexGateRow").size(), 1);
    QuorvantisTest::keepScreenshot(&pane, "chat/pane_attach_index_gate.png");
    EXPECT_FALSE(pane.actionButton()->isEnabled()) << "nothing is sent or stopped while the message waits";
    QLabel *status = pane.findChild<QLabel *>("ChartAttachIndexGateLabel");
    const struct {
        int current;
        int total;
        const char *file;
        const char *text;
    } states[] = {
        {0, 0, "", "Indexing attachments for search (semantic + keyword)\u2026\nElapsed 3s / timeout 60s"},
        {2, 0, "a.txt", "Indexing attachments for search (semantic + keyword)\u2026\nElapsed 3s / timeout 60s"},
        {2, 3, "", "Indexing attachment 2/3: (file)\nElapsed 3s / timeout 60s"},
        {1, 1, "pump-notes.txt", "Indexing attachment 1/1: pump-notes.txt\nElapsed 3s / timeout 60s"},
    };
    for (const auto &state : states) {
        pane.updateAttachIndexStatus(state.current, state.total, state.file, 3, 60);
        EXPECT_EQ(status->text(), QString::fromUtf8(state.text));
    }

    extraction->unlock();
    ASSERT_TRUE(waitFor([&pane] { return !pane.session()->messages().isEmpty(); }, 20000));
    EXPECT_FALSE(pane.gateRunning);
    EXPECT_TRUE(waitFor([&pane] { return !pane.findChild<QWidget *>("ChartAttachIndexGateRow"); }, 2000));
    const QJsonObject user = pane.session()->messages().at(0).toObject();
    const QJsonArray files = user.value("attached_files").toArray();
    ASSERT_EQ(files.size(), 1) << "one entry for the file, none for the missing ones";
    EXPECT_EQ(files.at(0).toObject().value("local_path").toString(), QFileInfo(document).absoluteFilePath());
    EXPECT_TRUE(pane.composer()->toPlainText().isEmpty());
    EXPECT_FALSE(pane.composer()->isReadOnly());
    pane.shutdown();
}

TEST_F(AttachGate, NoToTheTimeOutQuestionKeepsTheMessageEditable)
{
    ChartSessionPane pane(registry.get(), QUuid::createUuid().toString(QUuid::WithoutBraces), "New chat");
    pane.resize(700, 500);
    pane.show();
    ASSERT_TRUE(waitForHistory(&pane));
    pane.attachIndexGateTimeoutMs = 800;
    const QString text = "Summarise [@file:" + QFileInfo(document).absoluteFilePath() + "]";
    QMutex *extraction = extractionOf(document);
    extraction->lock();
    pane.composer()->setPlainText(text);
    {
        ModalAnswer answer(QMessageBox::No);
        QTest::keyClick(pane.composer(), Qt::Key_Return);
        EXPECT_TRUE(waitFor([&pane] { return !pane.gateRunning; }, 5000));
        ASSERT_EQ(answer.texts().size(), 1);
        EXPECT_TRUE(answer.texts().at(0).startsWith("Semantic index is not ready yet (waited 1 seconds)."));
    }
    EXPECT_TRUE(waitFor([&pane] { return !pane.findChild<QWidget *>("ChartAttachIndexGateRow"); }, 2000));
    EXPECT_EQ(pane.composer()->toPlainText(), text);
    EXPECT_FALSE(pane.composer()->isReadOnly());
    EXPECT_TRUE(pane.inputShell()->isEnabled());
    EXPECT_TRUE(pane.session()->messages().isEmpty()) << "nothing is recorded";
    extraction->unlock();
    pane.shutdown();
}
