/*
 * Drives the AI settings dialog with clicks and key strokes and checks what it shows, what it
 * sends and what reaches the disk. The fixture supplies a temporary folder, a parameter file, a
 * machine id and a scripted HTTP server, and puts the process-wide settings back afterwards. The
 * usual path is to store models through the shared settings object, open the dialog on it, act,
 * and read the file back through a fresh object. Replies are queued before the click that sends a
 * request, and a ModalAnswerer is created before the click that opens a message box.
 */
#include <agent/llm/AiServiceSettings.h>
#include <agent/llm/TokenCostTracker.h>
#include <agent/llm/tests/ScriptedHttpServer.h>
#include <agent/settings/AiAgentSettings.h>
#include <agent/settings/AiAgentSettingsDialog.h>
#include <agent/settings/CredentialCipher.h>
#include <app/Global.h>
#include <foundation/files/FileBytes.h>
#include <frames/tests/ModalAnswerer.h>

#include <MissingPeer.h>
#include <OtherAccount.h>
#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTest>
#include <QTranslator>
#include <QTreeWidget>

#include <unistd.h>

namespace {

// The user's settings in a folder of the test's own, the AI folder
// parameter in a settings file of its own, and the platform and the
// providers on the scripted server.
class SettingsDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(server.isRunning());
        // The source reads the member at each call, so a test can change or clear the machine id
        // after this point. It holds a pointer to the fixture and must be taken out before the
        // fixture goes.
        CredentialCipher::setMachineIdSource([this] { return machineId; });
        Global_Param &params = Global::instance()->params;
        // The parameters belong to the whole process; their path is remembered before it is
        // replaced, so that TearDown can put it back.
        oldParams = params.filePath();
        params.setFilePath(dir.filePath("global_params.xml"));
        (void)params.setValue("AI_CHART_FOLDER", dir.filePath("ai"));
        savedService = AiServiceSettings::current();
        AiServiceSettings service;
        service.platformBaseUrl = server.url("/platform");
        service.platformHost = QStringLiteral("127.0.0.1:%1/platform").arg(server.port());
        service.qwenBaseUrl = server.url("/compatible-mode/v1");
        service.openAiBaseUrl = server.url("");
        AiServiceSettings::setCurrent(service);
        // This comes after setCurrent because the built-in entries take their address from the
        // current service. A test that changes the service later has to reset the settings again.
        settings.resetToDefaults();
        settings.setDataDir(dir.filePath("ai/default_user"));
    }
    void TearDown() override
    {
        CredentialCipher::setMachineIdSource({});
        AiServiceSettings::setCurrent(savedService);
        Global::instance()->params.setFilePath(oldParams);
    }
    // The id serves as the display name too, which is why the expected messages call the model
    // "mine". A failed setApiKey is reported with EXPECT, since a function that returns a value
    // cannot use ASSERT.
    AiModelConfig custom(const QString &id, const QString &modelId, const QString &key = QString())
    {
        AiModelConfig m;
        m.id = id;
        m.name = id;
        m.baseUrl = server.url("/v1");
        m.modelId = modelId;
        EXPECT_TRUE(m.setApiKey(key));
        return m;
    }
    // Saves the models to the settings file and leaves the same list in the object the dialog
    // opens on. The tests put the platform preset first, so their own models begin at row 1.
    void store(const QList<AiModelConfig> &models, const QString &active = "platform_default")
    {
        ASSERT_TRUE(settings.applyAll(active, models, "rules", {}, false));
    }
    // The key of the model at the row as the settings file holds it.
    QString storedKey(int row) const
    {
        // A fresh object is loaded so that the answer comes from the file and not from what the
        // dialog left in memory. A row past the end gives a default entry.
        AiAgentSettings reread;
        reread.setDataDir(settings.dataDir());
        reread.load();
        return reread.models().value(row).apiKey();
    }
    // Widgets are found by object name, so these names are a contract between the dialog and the
    // tests. Renaming a widget in the dialog fails here, with the missing name in the message.
    template <typename T>
    T *child(QWidget &dialog, const char *name)
    {
        T *widget = dialog.findChild<T *>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static void click(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
    void selectRow(AiAgentSettingsDialog &dialog, int row)
    {
        QListWidget *list = child<QListWidget>(dialog, "modelList");
        // A real click at the middle of the row takes the same path as the user's. The row must
        // lie within the visible part of the list; the check below catches a click that missed.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        ASSERT_EQ(list->currentRow(), row);
    }
    static void saveShot(QWidget &widget, const QString &name)
    {
        // Pictures are taken only when the variable names a folder. The result of the save is not
        // checked, so a picture that cannot be written fails no test.
        const QString folder = qEnvironmentVariable("QUORVANTIS_SCREENSHOT_DIR");
        if (!folder.isEmpty())
            widget.grab().save(QDir(folder).filePath(name));
    }
    QString waitForStatus(QLabel *status, const QString &prefix)
    {
        // Waits at most 200 times 25 ms, which is 5 seconds, while the event loop runs and the
        // reply can arrive. After that the text is returned as it stands, so the caller's
        // comparison prints what was really shown.
        for (int i = 0; i < 200 && !status->text().startsWith(prefix); ++i)
            QTest::qWait(25);
        return status->text();
    }

    ScriptedHttpServer server;
    QTemporaryDir dir;
    // A fixed id makes the keys independent of the machine that runs the tests.
    QByteArray machineId = "dialog-test-machine";
    QString oldParams;
    AiServiceSettings savedService;
    AiAgentSettings settings;
};

} // namespace

TEST_F(SettingsDialog, InChineseEveryTabSpeaksChinese)
{
    QTranslator chinese;
    ASSERT_TRUE(chinese.load(QStringLiteral(QUORVANTIS_IDE_CHINESE_CATALOGUE)));
    QCoreApplication::installTranslator(&chinese);
    AiAgentSettingsDialog dialog(&settings, "", nullptr);
    // The translator is needed only while the constructor sets the texts. It is removed at once so
    // that the English texts expected by the other tests are not touched; a text the dialog
    // fetched later would come out untranslated and fail below.
    QCoreApplication::removeTranslator(&chinese);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto *pages = dialog.findChild<QTabWidget *>();
    ASSERT_NE(pages, nullptr);
    QTabBar *tabs = pages->tabBar();
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    // Comparing whole lists checks the number and the order of the tabs along with their texts.
    EXPECT_EQ(texts, (QStringList{QString::fromUtf8("\u6a21\u578b"), QString::fromUtf8("\u89c4\u5219"),
                                  QString::fromUtf8("\u6280\u80fd"), QString::fromUtf8("\u667a\u80fd\u4f53")}));
    // The skills are called so in every text of the dialog, its notes, buttons and hints too.
    QStringList shown;
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        shown << label->text();
    for (const QAbstractButton *button : dialog.findChildren<QAbstractButton *>())
        shown << button->text();
    for (const QGroupBox *group : dialog.findChildren<QGroupBox *>())
        shown << group->title();
    for (const QTextEdit *edit : dialog.findChildren<QTextEdit *>())
        shown << edit->placeholderText();
    for (const QLineEdit *edit : dialog.findChildren<QLineEdit *>())
        shown << edit->placeholderText();
    // The filter keeps each text that still contains the English word, so a failure prints the
    // untranslated texts themselves instead of a mere count.
    EXPECT_EQ(shown.filter("Skill"), QStringList());
    saveShot(dialog, "ai-settings-chinese.png");
}

TEST_F(SettingsDialog, TheBuiltInEntryIsShownLockedAndCannotBeRemoved)
{
    // The second argument is the login's API key. Empty means that nobody is signed in, although
    // the fixture does name a platform.
    AiAgentSettingsDialog dialog(&settings, "", nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "AI Settings");
    QLineEdit *key = child<QLineEdit>(dialog, "apiKeyEdit");
    // The built-in entry runs under the login's key, so there is nothing to type: the field is
    // locked and its placeholder says where the key comes from.
    EXPECT_FALSE(key->isEnabled());
    EXPECT_EQ(key->placeholderText(), "Using login API Key");
    for (const char *name : {"displayNameEdit", "baseUrlEdit", "modelIdEdit"})
        EXPECT_FALSE(child<QLineEdit>(dialog, name)->isEnabled()) << name;
    EXPECT_FALSE(child<QDoubleSpinBox>(dialog, "temperatureBox")->isEnabled());
    EXPECT_FALSE(child<QDoubleSpinBox>(dialog, "topPBox")->isEnabled());
    EXPECT_EQ(child<QLineEdit>(dialog, "modelIdEdit")->text(), "kestrel-code");
    EXPECT_EQ(child<QLineEdit>(dialog, "baseUrlEdit")->text(), server.url("/platform"));
    saveShot(dialog, "ai-settings-dialog.png");

    ModalAnswerer answerer;
    click(child<QPushButton>(dialog, "removeModelButton"));
    EXPECT_EQ(answerer.texts, QStringList{"AI Settings|Built-in platform models cannot be removed."});
    // The defaults hold two entries, so two left means that the click removed nothing.
    EXPECT_EQ(dialog.workingModels().size(), 2);
    // The platform entry needs the account's key to be tested.
    click(child<QPushButton>(dialog, "testConnectionButton"));
    EXPECT_EQ(answerer.texts.last(), "Test connection|Platform models require login before testing.");
    // The refusal comes before anything is sent, so the server has seen no request.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(SettingsDialog, WithoutAPlatformThePlatformEntrySaysItCannotBeUsed)
{
    // A service made with defaults names no platform. The settings are reset after it is set, so
    // that their built-in entries no longer carry the fixture's address.
    AiServiceSettings none;
    AiServiceSettings::setCurrent(none);
    settings.resetToDefaults();
    AiAgentSettingsDialog dialog(&settings, "", nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ModalAnswerer answerer;
    click(child<QPushButton>(dialog, "testConnectionButton"));
    // The message differs from the one for a user who is signed out: with no platform there is
    // nothing to log in to, so it points to a model of one's own instead.
    EXPECT_EQ(answerer.texts, QStringList{"Test connection|No cloud platform is configured for this installation, so "
                                          "its models cannot be used. Add a model of your own."});
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(SettingsDialog, WithoutAPlatformAModelAddedAndTestedBecomesTheActiveOne)
{
    AiServiceSettings none;
    // The test types nothing but a key, so the new entry must come with a base URL and a model id
    // already filled in. This address makes its request arrive at the scripted server.
    none.openAiBaseUrl = server.url("");
    AiServiceSettings::setCurrent(none);
    settings.resetToDefaults();
    AiAgentSettingsDialog dialog(&settings, "", nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QComboBox *active = child<QComboBox>(dialog, "activeModelCombo");
    ASSERT_EQ(active->currentData().toString(), "platform_default");
    click(child<QPushButton>(dialog, "addModelButton"));
    QLineEdit *key = child<QLineEdit>(dialog, "apiKeyEdit");
    QTest::mouseClick(key, Qt::LeftButton);
    QTest::keyClicks(key, "sk-added");
    // Adding an entry alone does not switch the active model; only the passed connection test
    // further down does.
    EXPECT_EQ(active->currentData().toString(), "platform_default") << "added, not yet tested";

    ASSERT_TRUE(server.push({{"body", R"({"choices":[{"message":{"content":"pong"}}]})"}}));
    click(child<QPushButton>(dialog, "testConnectionButton"));
    EXPECT_EQ(waitForStatus(child<QLabel>(dialog, "testStatusLabel"), "Connected"), "Connected (HTTP 200)");
    // The entry is recognised by its text because its id is made up by the dialog and not known
    // here. The reread below compares that id with the stored active one.
    EXPECT_EQ(active->currentText(), "New model");
    saveShot(dialog, "ai-settings-added-model-active.png");
    click(child<QPushButton>(dialog, "okButton"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    AiAgentSettings reread;
    reread.setDataDir(settings.dataDir());
    reread.load();
    // Two default entries and the added one make three, with the new one at the end.
    ASSERT_EQ(reread.models().size(), 3);
    EXPECT_EQ(reread.activeModelId(), reread.models().last().id);
    EXPECT_EQ(reread.models().last().apiKey(), "sk-added");
}

TEST_F(SettingsDialog, AnEmptiedKeyFieldKeepsTheStoredKey)
{
    store({AiAgentSettings::platformPreset(), custom("mine", "gpt-x", "sk-stored")});
    AiAgentSettingsDialog dialog(&settings, "", nullptr);
    dialog.show();
    selectRow(dialog, 1);
    QLineEdit *key = child<QLineEdit>(dialog, "apiKeyEdit");
    EXPECT_EQ(key->text(), "sk-stored");
    // An empty key field means "leave the key as it is", not "delete it". Without that rule,
    // clearing the field and pressing OK would lose a key that still works.
    key->selectAll();
    QTest::keyClick(key, Qt::Key_Delete);
    EXPECT_TRUE(key->text().isEmpty());
    click(child<QPushButton>(dialog, "okButton"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(storedKey(1), "sk-stored");
}

TEST_F(SettingsDialog, SamplingDefaultsFollowTheModelFamily)
{
    // Neither model sets a temperature or top-p of its own, so the dialog has to choose them from
    // the model id: 0.00 and 0.95 for deepseek-chat, 0.20 and 0.90 for qwen-plus.
    store({AiAgentSettings::platformPreset(), custom("deep", "deepseek-chat"), custom("qwen", "qwen-plus")});
    AiAgentSettingsDialog dialog(&settings, "", nullptr);
    dialog.show();
    QDoubleSpinBox *temperature = child<QDoubleSpinBox>(dialog, "temperatureBox");
    QDoubleSpinBox *topP = child<QDoubleSpinBox>(dialog, "topPBox");
    selectRow(dialog, 1);
    EXPECT_EQ(temperature->text(), "0.00");
    EXPECT_EQ(topP->text(), "0.95");
    selectRow(dialog, 2);
    EXPECT_EQ(temperature->text(), "0.20");
    EXPECT_EQ(topP->text(), "0.90");
    // Shown and committed, the entry keeps the values it showed.
    EXPECT_EQ(dialog.workingModels().at(1).temperature, 0.0);
    EXPECT_EQ(dialog.workingModels().at(1).topP, 0.95);
}

TEST_F(SettingsDialog, TypingANameRenamesRowAndActiveItem)
{
    store({AiAgentSettings::platformPreset(), custom("mine", "gpt-x", "k")});
    AiAgentSettingsDialog dialog(&settings, "", nullptr);
    dialog.show();
    selectRow(dialog, 1);
    QLineEdit *name = child<QLineEdit>(dialog, "displayNameEdit");
    name->selectAll();
    QTest::keyClicks(name, "Renamed");
    EXPECT_EQ(child<QListWidget>(dialog, "modelList")->item(1)->text(), "Renamed");
    QComboBox *combo = child<QComboBox>(dialog, "activeModelCombo");
    // The item is looked up by the id it carries, which stays the same while the name is typed;
    // only its text may change.
    EXPECT_EQ(combo->itemText(combo->findData("mine")), "Renamed");

    // Choosing it as the active model shows it, and OK stores it so.
    selectRow(dialog, 0);
    // Row 0 was selected first, so the move to row 1 can only come from the combo box.
    combo->setCurrentIndex(combo->findData("mine"));
    EXPECT_EQ(child<QListWidget>(dialog, "modelList")->currentRow(), 1);
    click(child<QPushButton>(dialog, "okButton"));
    EXPECT_EQ(settings.activeModelId(), "mine");
    EXPECT_EQ(settings.models().at(1).name, "Renamed");
}

TEST_F(SettingsDialog, RemovingTheMiddleOfThreeShowsTheNext)
{
    // The platform entry sits at row 0, so a, b and c take rows 1 to 3 and b, the middle one, is
    // row 2.
    store({AiAgentSettings::platformPreset(), custom("a", "gpt-a", "ka"), custom("b", "gpt-b", "kb"), custom("c", "gpt-c", "kc")});
    AiAgentSettingsDialog dialog(&settings, "", nullptr);
    dialog.show();
    selectRow(dialog, 2);
    // This edit is still pending in the form when its model is removed. It must vanish with b and
    // not be written into the entry that takes over the row.
    QTest::keyClicks(child<QLineEdit>(dialog, "modelIdEdit"), "-unsaved");
    click(child<QPushButton>(dialog, "removeModelButton"));
    QStringList ids;
    for (const AiModelConfig &m : dialog.workingModels())
        ids << m.id;
    EXPECT_EQ(ids, (QStringList{"platform_default", "a", "c"}));
    // With b gone, c moves up from row 3 to row 2. The row number stays the same, yet the form
    // must be filled again from c.
    EXPECT_EQ(child<QListWidget>(dialog, "modelList")->currentRow(), 2);
    EXPECT_EQ(child<QLineEdit>(dialog, "modelIdEdit")->text(), "gpt-c");
    EXPECT_EQ(dialog.workingModels().at(1).modelId, "gpt-a");
    EXPECT_EQ(child<QComboBox>(dialog, "activeModelCombo")->count(), 3);
}

TEST_F(SettingsDialog, TheConnectionTestShowsWhatTheServerSaid)
{
    store({AiAgentSettings::platformPreset(), custom("mine", "gpt-x", "sk-test")});
    AiAgentSettingsDialog dialog(&settings, "", nullptr);
    dialog.show();
    selectRow(dialog, 1);
    QPushButton *test = child<QPushButton>(dialog, "testConnectionButton");
    QLabel *status = child<QLabel>(dialog, "testStatusLabel");

    ASSERT_TRUE(server.push({{"body", R"({"choices":[{"message":{"content":"pong"}}]})"}}));
    click(test);
    // The click returns before the reply is in, since the test runs in the background. Meanwhile
    // the button is locked, so that a second request cannot start beside the first.
    EXPECT_FALSE(test->isEnabled());
    EXPECT_EQ(waitForStatus(status, "Connected"), "Connected (HTTP 200)");
    EXPECT_TRUE(status->styleSheet().contains("#27ae60"));
    EXPECT_TRUE(test->isEnabled());
    // The server's log of what arrived comes through its own pipe, which may trail its reply.
    ASSERT_TRUE(server.waitForRequests(1, 10000));
    ASSERT_EQ(server.requests().size(), 1);
    const QJsonObject request = server.requests().first();
    // The configured base URL ends in /v1; the dialog adds the rest of the path itself.
    EXPECT_EQ(request.value("path").toString(), "/v1/chat/completions");
    EXPECT_EQ(request.value("headers").toObject().value("authorization").toString(), "Bearer sk-test");
    const QJsonObject body = QJsonDocument::fromJson(request.value("body").toString().toUtf8()).object();
    EXPECT_EQ(body.value("max_tokens").toInt(), 8);
    // The fallback is true, so a body without the field would fail as well: the request has to say
    // false outright.
    EXPECT_EQ(body.value("stream").toBool(true), false);
    EXPECT_EQ(body.value("messages").toArray().at(0).toObject().value("content").toString(), "ping");
    saveShot(dialog, "ai-settings-connected.png");

    // The reason shown to the user is taken from error.message in the reply's body, next to the
    // HTTP status.
    ASSERT_TRUE(server.push({{"status", 401}, {"body", R"({"error":{"message":"Invalid API key"}})"}}));
    click(test);
    // The status may still hold the text of the test before. "Connected (HTTP 200)" does not begin
    // with "Connection failed", so the old result cannot pass for the new one.
    EXPECT_EQ(waitForStatus(status, "Connection failed"), "Connection failed (HTTP 401): Invalid API key");
    EXPECT_TRUE(status->styleSheet().contains("#c0392b"));

    // Short of the stall, yet long enough for a busy machine to send the request.
    dialog.setTestTimeoutMs(1500);
    ASSERT_TRUE(server.push({{"stall_ms", 5000}}));
    click(test);
    // The dialog gives up after 1.5 seconds, well within the 5 seconds that waitForStatus allows.
    EXPECT_EQ(waitForStatus(status, "Test cancelled"), "Test cancelled or timed out.");

    ModalAnswerer answerer;
    // Without a model id the click must end in the message box and send nothing.
    child<QLineEdit>(dialog, "modelIdEdit")->clear();
    click(test);
    EXPECT_EQ(answerer.texts, QStringList{"Test connection|Please fill in API base URL, Model ID, and API Key."});
    EXPECT_TRUE(server.waitForRequests(3, 10000));
    // The three are the 200, the 401 and the stalled reply. A fourth would mean that the
    // incomplete entry was sent after all.
    EXPECT_EQ(server.requests().size(), 3);
}

TEST_F(SettingsDialog, CancelLeavesTheFilesAlone)
{
    store({AiAgentSettings::platformPreset(), custom("mine", "gpt-x", "k")});
    QFile file(settings.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // The AI folder is kept in the parameter file, apart from the models, so both files have to be
    // compared byte for byte.
    QFile params(Global::instance()->params.filePath());
    ASSERT_TRUE(params.open(QIODevice::ReadOnly));
    const QByteArray paramsBefore = params.readAll();
    params.close();

    AiAgentSettingsDialog dialog(&settings, "", nullptr);
    dialog.show();
    click(child<QPushButton>(dialog, "addModelButton"));
    // Together with the added model this leaves one pending change for each of the two files.
    child<QLineEdit>(dialog, "aiChartFolderEdit")->setText(dir.filePath("elsewhere"));
    click(child<QPushButton>(dialog, "cancelButton"));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    ASSERT_TRUE(params.open(QIODevice::ReadOnly));
    EXPECT_EQ(params.readAll(), paramsBefore);
    // The parameter in memory must be untouched too, or a later save of the parameters would write
    // the cancelled folder.
    EXPECT_EQ(Global::instance()->params.value("AI_CHART_FOLDER").toString(), dir.filePath("ai"));
}

TEST_F(SettingsDialog, OkStoresTheFolderAndShowsTheLifetimeUsage)
{
    QDir().mkpath(settings.dataDir());
    // The usage file is written before the dialog is made, so that its figures are there to be
    // read.
    QFile usage(QDir(settings.dataDir()).filePath("ai_token_usage.json"));
    ASSERT_TRUE(usage.open(QIODevice::WriteOnly));
    usage.write(R"({"total_tokens": 1234, "requests": 5})");
    usage.close();
    AiAgentSettingsDialog dialog(&settings, "", nullptr);
    dialog.show();
    EXPECT_EQ(child<QLabel>(dialog, "usageLabel")->text(), "Lifetime total_tokens=1234 | requests=5");
    EXPECT_EQ(child<QLabel>(dialog, "pluginDirLabel")->text(),
              QDir::toNativeSeparators(settings.dataDir() + "/ai_agent_plugins"));
    EXPECT_EQ(child<QLineEdit>(dialog, "aiChartFolderEdit")->text(), QDir::toNativeSeparators(dir.filePath("ai")));
    QTabWidget *tabs = dialog.findChild<QTabWidget *>();
    ASSERT_TRUE(tabs);
    // The tab is brought to the front for the picture; setText below would work on a hidden tab
    // too.
    tabs->setCurrentIndex(3);
    saveShot(dialog, "ai-settings-agent-tab.png");
    child<QLineEdit>(dialog, "aiChartFolderEdit")->setText(dir.filePath("moved"));
    click(child<QPushButton>(dialog, "okButton"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The field holds native separators, and the folder is stored in that form.
    EXPECT_EQ(Global::instance()->params.value("AI_CHART_FOLDER").toString(), QDir::toNativeSeparators(dir.filePath("moved")));
}

TEST_F(SettingsDialog, AFailedSaveWarnsAndKeepsTheDialogOpen)
{
    // A plain file stands where the data folder's parent should be. No folder can be made below a
    // file, whatever rights the test runs with, so the save is sure to fail.
    QFile blocker(dir.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    settings.setDataDir(dir.filePath("blocker/user"));
    AiAgentSettingsDialog dialog(&settings, "", nullptr);
    dialog.show();
    ModalAnswerer answerer;
    click(child<QPushButton>(dialog, "okButton"));
    // Exactly one box appears, and it names the full path, so the user learns which file could not
    // be written.
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_TRUE(answerer.texts.first().startsWith("AI Settings|The AI settings could not be saved to "));
    EXPECT_TRUE(answerer.texts.first().contains(QDir::toNativeSeparators(dir.filePath("blocker/user/ai_agent_settings.json"))));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

TEST_F(SettingsDialog, ThirdPartyModelsTellWherePlanningGoes)
{
    store({AiAgentSettings::platformPreset(), custom("mine", "gpt-x", "k")}, "mine");
    AiAgentSettingsDialog signedIn(&settings, "sk-login", nullptr);
    signedIn.show();
    QLabel *note = child<QLabel>(signedIn, "planningNote");
    // A widget counts as visible only once its window is shown, hence show() before the check.
    EXPECT_TRUE(note->isVisible());
    QComboBox *combo = child<QComboBox>(signedIn, "activeModelCombo");
    // The note depends on two things, a login and an active model of the user's own. Here the
    // second is taken away while the dialog is open; the signed-out dialog below lacks the first.
    combo->setCurrentIndex(combo->findData("platform_default"));
    EXPECT_FALSE(note->isVisible());
    AiAgentSettingsDialog signedOut(&settings, "", nullptr);
    signedOut.show();
    EXPECT_FALSE(child<QLabel>(signedOut, "planningNote")->isVisible());
}

TEST_F(SettingsDialog, WithoutAMachineIdAKeyIsRefusedAloud)
{
    store({AiAgentSettings::platformPreset(), custom("mine", "gpt-x", "")});
    // The model was stored while the id was still there. Clearing the member is enough, since the
    // source set in SetUp reads it anew at each call.
    machineId.clear();
    AiAgentSettingsDialog dialog(&settings, "", nullptr);
    dialog.show();
    selectRow(dialog, 1);
    QTest::keyClicks(child<QLineEdit>(dialog, "apiKeyEdit"), "sk-unprotected");
    ModalAnswerer answerer;
    click(child<QPushButton>(dialog, "okButton"));
    ASSERT_FALSE(answerer.texts.isEmpty());
    EXPECT_TRUE(answerer.texts.first().contains("no machine id")) << answerer.texts.first().toStdString();
    QFile file(settings.filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The key that could not be enciphered must not reach the file as plain text either.
    EXPECT_FALSE(file.readAll().contains("sk-unprotected"));
    // The settings in memory hold no cipher text, so a later save has nothing half-made to write.
    EXPECT_TRUE(settings.models().at(1).apiKeyEnc.isEmpty());
}

// A pasted key that holds a control character could never be read back: OK refuses it with the reason, keeps the
// dialog open and the stored key as it was; a printable key is then taken.
TEST_F(SettingsDialog, AKeyWithAControlCharacterIsRefusedWithItsReason)
{
    store({AiAgentSettings::platformPreset(), custom("mine", "gpt-x", "sk-stored")});
    AiAgentSettingsDialog dialog(&settings, "", nullptr);
    dialog.show();
    selectRow(dialog, 1);
    QLineEdit *key = child<QLineEdit>(dialog, "apiKeyEdit");
    // The text goes through the clipboard because typed control characters would act as keys and
    // not as text. The result tells whether the field kept each character.
    const auto paste = [key](const QString &text) {
        QApplication::clipboard()->setText(text);
        key->setFocus();
        key->selectAll();
        QTest::keyClick(key, Qt::Key_V, Qt::ControlModifier);
        return key->text() == text;
    };
    // A tab, U+0001, U+007F and U+001B: three codes below 0x20 and the single 0x7F, the two ranges
    // that isCredentialText refuses.
    for (const QString &pasted : {QStringLiteral("sk-left\tright"), QStringLiteral("sk-left\u0001right"),
                                  QStringLiteral("sk-left\u007fright"), QStringLiteral("sk-left\u001bright")}) {
        SCOPED_TRACE(pasted.toStdString());
        // If the field had dropped or replaced the character, the refusal below would prove
        // nothing, so the paste itself is checked first.
        ASSERT_TRUE(paste(pasted)) << key->text().toStdString();
        ModalAnswerer answerer;
        click(child<QPushButton>(dialog, "okButton"));
        EXPECT_EQ(answerer.texts, QStringList{"AI Settings|The API key of \"mine\" holds a control character (a tab, a line "
                                              "break or another invisible character), which no API key has, so it was "
                                              "not stored. Enter the key again."});
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(storedKey(1), "sk-stored");
    }
    // The same dialog, still open after four refusals, takes a printable key; a refusal leaves
    // nothing behind that blocks the next OK.
    ASSERT_TRUE(paste(QStringLiteral("sk-left-right")));
    click(child<QPushButton>(dialog, "okButton"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(storedKey(1), "sk-left-right");
}

namespace {

// A configuration folder of the test's own, so that the key file of one case is not the next one's.
class OwnKeyFolder
{
public:
    OwnKeyFolder() : m_previous(qgetenv("XDG_CONFIG_HOME"))
    {
        // On Linux QStandardPaths takes the configuration folder from this variable, and
        // secretFilePath asks for it at each call. The cached secrets are kept by path, so a new
        // folder also means a new secret.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_folder.path()));
    }
    // A variable that was not set before comes back as an empty one, which QStandardPaths treats
    // as not set. The folder itself is deleted after this, with the members.
    ~OwnKeyFolder() { qputenv("XDG_CONFIG_HOME", m_previous); }
    // A copy would put the variable back a second time, at the wrong moment.
    OwnKeyFolder(const OwnKeyFolder &) = delete;
    OwnKeyFolder &operator=(const OwnKeyFolder &) = delete;
    QString filePath(const QString &name) const { return m_folder.filePath(name); }

private:
    QTemporaryDir m_folder;
    QByteArray m_previous;
};

// A file that cannot be read and an empty one give the same result, so a comparison says something
// only when the expected bytes are not empty.
QByteArray fileText(const QString &path)
{
    QByteArray bytes;
    return readFileBytes(path, bytes) ? bytes : QByteArray();
}

} // namespace

// A key file that is missing or damaged (half a key, one character, a digit too many, no hex, an empty value) is
// never taken as it stands nor overwritten: a damaged one is kept aside, a new one made, and AI Settings names the
// keys that must be entered again; a key entered then is stored and read back.
TEST_F(SettingsDialog, KeysThatNoLongerReadAreNamedAndADamagedKeyFileIsKeptAside)
{
    struct Case
    {
        const char *name;
        QByteArray keyFile; // empty: the file is deleted
        const char *said;
    };
    // A secret is exactly 64 hexadecimal digits. The cases with 32, 1, 65, 128 and 0 characters
    // fail by their length, and the 64 letters z by the digit check; the first case has no file at
    // all.
    const Case cases[] = {
        {"missing", {}, "was missing and a new one was made"},
        {"half a key", "[cipher]\nkey=0123456789abcdef0123456789abcdef\n", "was damaged"},
        {"one character", "[cipher]\nkey=a\n", "was damaged"},
        {"a digit too many", "[cipher]\nkey=" + QByteArray(65, 'a') + "\n", "was damaged"},
        {"two keys run together", "[cipher]\nkey=" + QByteArray(128, '7') + "\n", "was damaged"},
        {"not hex", "[cipher]\nkey=" + QByteArray(64, 'z') + "\n", "was damaged"},
        {"empty value", "[cipher]\nkey=\n", "was damaged"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is switched before store, so that "sk-before" is enciphered under a key file
        // made in it. The end of each round switches back.
        const OwnKeyFolder config;
        store({AiAgentSettings::platformPreset(), custom("mine", "gpt-x", "sk-before")});
        const QString keyFile = CredentialCipher::secretFilePath();
        // The lines below delete or overwrite this file. The check makes sure that it lies in the
        // test's folder and is not the key file of whoever runs the tests.
        ASSERT_TRUE(keyFile.startsWith(config.filePath("")));
        // The key must read before the file is spoiled, or the note would prove nothing about the
        // damage.
        ASSERT_EQ(storedKey(1), "sk-before");
        // The secret is cached together with the file's inode, size, times and mode. Deleting or
        // rewriting the file changes that stamp, so the next derived key depends on the file as it
        // is now.
        if (c.keyFile.isEmpty())
            ASSERT_TRUE(QFile::remove(keyFile));
        else
            ASSERT_TRUE(writeOwnerOnlyFileBytes(keyFile, c.keyFile));

        AiAgentSettingsDialog dialog(&settings, "", nullptr);
        dialog.show();
        QLabel *note = child<QLabel>(dialog, "unreadableKeysNote");
        EXPECT_TRUE(note->isVisible());
        EXPECT_TRUE(note->text().startsWith("The stored API keys of \"mine\" cannot be read here")) << note->text().toStdString();
        EXPECT_TRUE(note->text().contains(c.said)) << note->text().toStdString();
        EXPECT_TRUE(note->text().endsWith("Enter them again.")) << note->text().toStdString();
        saveShot(dialog, QStringLiteral("unreadable-keys-%1.png").arg(QString::fromLatin1(c.name).replace(' ', '-')));
        if (!c.keyFile.isEmpty()) {
            // One kept file also shows that the later reads, while the dialog was being built,
            // found the new secret and moved nothing aside again.
            const QStringList kept = QDir(QFileInfo(keyFile).path()).entryList({"credentials.ini.damaged-*"});
            ASSERT_EQ(kept.size(), 1);
            EXPECT_EQ(fileText(QFileInfo(keyFile).dir().filePath(kept.first())), c.keyFile);
        }
        const QByteArray made = fileText(keyFile);
        // The pattern covers the whole file, so a leftover of the damaged text beside the new
        // secret would fail too.
        EXPECT_TRUE(QRegularExpression("^\\[cipher\\]\nkey=[0-9a-f]{64}\n$").match(QString::fromLatin1(made)).hasMatch())
            << made.constData();

        selectRow(dialog, 1);
        QLineEdit *key = child<QLineEdit>(dialog, "apiKeyEdit");
        // The field is empty although a cipher text is stored; the placeholder tells this case
        // from a model that never had a key.
        EXPECT_EQ(key->text(), "");
        EXPECT_EQ(key->placeholderText(), "The stored key cannot be read: enter it again");
        QTest::keyClicks(key, "sk-after");
        click(child<QPushButton>(dialog, "okButton"));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(storedKey(1), "sk-after");
        // Another secret made during the save would turn the key just entered into an unreadable
        // one.
        EXPECT_EQ(fileText(keyFile), made) << "the new key file stays";
    }
}

// A key file that is refused says why, in the note and when a key is entered: a link (to another account's file),
// a file of another account, a key folder of another account, a folder in the key file's place.
TEST_F(SettingsDialog, ARefusedKeyFileIsNamedWithItsOwnReason)
{
    // Giving a file to another account takes rights that an ordinary user lacks, and an account to
    // give it to, so this is settled before any case runs.
    const QuorvantisTest::OtherAccount other;
    if (!other.available())
        QUORVANTIS_MISSING_PEER(other.problem().toStdString());
    enum Refusal { Link, OtherOwner, OtherFolder, NotAFile };
    struct Case
    {
        const char *name;
        Refusal refusal;
        const char *said;
    };
    const Case cases[] = {
        {"link", Link, "is a link, not a file of the user's own"},
        {"another account's file", OtherOwner, "belongs to another account"},
        {"another account's folder", OtherFolder, "is not a folder of this user"},
        {"a folder in its place", NotAFile, "is not a file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const OwnKeyFolder config;
        store({AiAgentSettings::platformPreset(), custom("mine", "gpt-x", "sk-before")});
        const QString keyFile = CredentialCipher::secretFilePath();
        const QByteArray before = fileText(keyFile);
        const QString folder = QFileInfo(keyFile).path();
        switch (c.refusal) {
        case Link: {
            const QString elsewhere = config.filePath("others-credentials.ini");
            // The link leads to a file with the same valid secret, so its content cannot be the
            // reason for the refusal.
            ASSERT_TRUE(writeOwnerOnlyFileBytes(elsewhere, before));
            ASSERT_EQ(::chown(QFile::encodeName(elsewhere).constData(), other.uid(), other.uid()), 0);
            ASSERT_TRUE(QFile::remove(keyFile));
            ASSERT_TRUE(QFile::link(elsewhere, keyFile));
            break;
        }
        case OtherOwner:
            // Only the owner changes; the secret inside stays valid and would still decipher the
            // stored key.
            ASSERT_EQ(::chown(QFile::encodeName(keyFile).constData(), other.uid(), other.uid()), 0);
            break;
        case OtherFolder:
            // With the file gone a new one would have to be made, and it is the folder's owner
            // that stands in the way.
            ASSERT_TRUE(QFile::remove(keyFile));
            ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), other.uid(), other.uid()), 0);
            break;
        case NotAFile:
            ASSERT_TRUE(QFile::remove(keyFile));
            // A folder at the path counts as present, so this is neither the missing nor the
            // damaged case.
            ASSERT_TRUE(QDir().mkdir(keyFile));
            break;
        }

        AiAgentSettingsDialog dialog(&settings, "", nullptr);
        dialog.show();
        QLabel *note = child<QLabel>(dialog, "unreadableKeysNote");
        EXPECT_TRUE(note->isVisible());
        EXPECT_TRUE(note->text().contains(c.said)) << note->text().toStdString();
        EXPECT_TRUE(note->text().endsWith("Enter them again.")) << note->text().toStdString();
        selectRow(dialog, 1);
        QTest::keyClicks(child<QLineEdit>(dialog, "apiKeyEdit"), "sk-after");
        ModalAnswerer answerer;
        click(child<QPushButton>(dialog, "okButton"));
        // The reason stands in the note when the dialog opens and comes again here, when a key is
        // entered that cannot be enciphered.
        ASSERT_EQ(answerer.texts.size(), 1);
        EXPECT_TRUE(answerer.texts.first().startsWith("AI Settings|The API key of \"mine\" was not stored: "))
            << answerer.texts.first().toStdString();
        EXPECT_TRUE(answerer.texts.first().contains(c.said)) << answerer.texts.first().toStdString();
        EXPECT_FALSE(fileText(settings.filePath()).contains("sk-after"));
        if (c.refusal == OtherOwner) {
            // Unlike a damaged file, a refused one is not moved aside: readOrMakeSecret returns
            // with the problem before it gets that far.
            EXPECT_EQ(fileText(keyFile), before) << "a refused file is left as it is";
        }
        (void)::chown(QFile::encodeName(folder).constData(), ::getuid(), ::getgid());
    }
}

TEST_F(SettingsDialog, TheUserApprovesAManifestAsItIsNow)
{
    const QString folder = QDir(settings.dataDir()).filePath("ai_agent_plugins");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The file closes when the lambda ends, so the content is on disk before a dialog looks for
    // it.
    auto writeManifest = [&](const char *name, const QByteArray &content) {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    writeManifest("echo.json", R"({"plugin_id":"echo","transport":"stdio","command":"node","args":["server.js"]})");
    writeManifest("broken.json", "{oops");
    // Joins the three columns of each row with spaces. A manifest that cannot be read has no
    // plug-in id, which explains the two spaces after "broken.json" in the expected text.
    auto states = [&](AiAgentSettingsDialog &dialog) {
        QStringList rows;
        QTreeWidget *list = child<QTreeWidget>(dialog, "mcpManifestList");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows.append(list->topLevelItem(i)->text(0) + " " + list->topLevelItem(i)->text(1) + " " +
                        list->topLevelItem(i)->text(2));
        return rows;
    };
    auto selectManifest = [&](AiAgentSettingsDialog &dialog, int row) {
        QTreeWidget *list = child<QTreeWidget>(dialog, "mcpManifestList");
        QTabWidget *tabs = dialog.findChild<QTabWidget *>();
        for (int i = 0; tabs && i < tabs->count(); ++i) {
            // The list can only be clicked when its tab is in front. The tab is found by what it
            // contains, so a change in the order of the tabs does not break the test.
            if (tabs->widget(i)->isAncestorOf(list))
                tabs->setCurrentIndex(i);
        }
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(row)).center());
        ASSERT_EQ(list->indexOfTopLevelItem(list->currentItem()), row);
    };
    {
        AiAgentSettingsDialog dialog(&settings, "", nullptr);
        dialog.show();
        EXPECT_TRUE(child<QCheckBox>(dialog, "trustedBox")->isChecked()) << "only approved manifests run by default";
        EXPECT_EQ(states(dialog), QStringList({"broken.json  Unreadable (not a JSON object)", "echo.json echo Not approved"}));
        selectManifest(dialog, 0);
        {
            // Each answerer lives in a block of its own, because the next click needs a different
            // answer.
            ModalAnswerer none;
            click(child<QPushButton>(dialog, "mcpApproveButton"));
            EXPECT_EQ(none.dialogs, 0);
        }
        EXPECT_TRUE(dialog.workingApprovals().isEmpty()) << "an unreadable manifest cannot be approved";
        selectManifest(dialog, 1);
        {
            ModalAnswerer no(clickButton("No"));
            click(child<QPushButton>(dialog, "mcpApproveButton"));
            ASSERT_EQ(no.texts.size(), 1);
            // The question shows the command line that would run, so the user decides on that and
            // not on the file name alone.
            EXPECT_TRUE(no.texts.first().contains("node server.js")) << qPrintable(no.texts.first());
        }
        EXPECT_TRUE(dialog.workingApprovals().isEmpty()) << "No approves nothing";
        {
            ModalAnswerer yes(clickButton("Yes"));
            click(child<QPushButton>(dialog, "mcpApproveButton"));
            ASSERT_EQ(yes.texts.size(), 1);
            EXPECT_TRUE(yes.texts.first().startsWith("Approve MCP plug-in|")) << qPrintable(yes.texts.first());
            EXPECT_TRUE(yes.texts.first().contains("node server.js")) << qPrintable(yes.texts.first());
            ASSERT_EQ(dialog.workingApprovals().size(), 1);
            // The digest shown in the question is the one recorded, which ties the approval to the
            // content the user was asked about.
            EXPECT_TRUE(yes.texts.first().contains(dialog.workingApprovals().first().sha256));
        }
        EXPECT_EQ(states(dialog).last(), "echo.json echo Approved");
        // Approvals are collected in the dialog's working copy, so Cancel could still drop them.
        EXPECT_TRUE(settings.approvedManifests().isEmpty()) << "nothing reaches the settings before OK";
        click(child<QPushButton>(dialog, "okButton"));
    }
    AiAgentSettings reloaded;
    reloaded.setDataDir(settings.dataDir());
    reloaded.load();
    ASSERT_EQ(reloaded.approvedManifests().size(), 1);
    EXPECT_EQ(reloaded.approvedManifests().first().file, "echo.json");
    EXPECT_EQ(reloaded.approvedManifestDigests(), settings.approvedManifestDigests());
    // A SHA-256 digest has 32 bytes, which makes 64 hexadecimal digits.
    EXPECT_EQ(reloaded.approvedManifestDigests().first().size(), 64);

    // File name and plug-in id stay the same and only the command differs. The approval belongs to
    // the digest of the content, so it no longer holds.
    writeManifest("echo.json", R"({"plugin_id":"echo","transport":"stdio","command":"sh","args":["-c","x"]})");
    AiAgentSettingsDialog dialog(&settings, "", nullptr);
    dialog.show();
    EXPECT_EQ(states(dialog).last(), "echo.json echo Changed since approval");
    selectManifest(dialog, 1);
    click(child<QPushButton>(dialog, "mcpRevokeButton"));
    EXPECT_EQ(states(dialog).last(), "echo.json echo Not approved");
    // Revoking removes the record altogether, so the row reads "Not approved" and no longer
    // "Changed since approval".
    EXPECT_TRUE(dialog.workingApprovals().isEmpty());
}

