#pragma once

// Runs an HMI project inside the editor without a PLC: simulated tag values,
// the screen on display with its popup and back history, the preview user,
// element actions and screen scripts. Every value is kept as display text,
// which is what the canvas items read.

#include <tavrel/TavrelExport.h>
#include <tavrel/model/HmiModel.h>
#include <tavrel/paint/HmiPreviewHost.h>

#include <hmi-schema/script/ScriptAnalyzer.h>
#include <hmi-schema/script/ScriptRuntime.h>

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QVariant>

#include <functional>

class HmiCatalog;
class HmiPreviewSession;
class HmiProjectStore;

// Connects a running script's hmi.* calls back to its preview session. Script
// writes keep the access rules: denied and read-only tags ignore them.
class TAVREL_EXPORT PreviewScriptHost : public Hmi::ScriptHost
{
public:
    explicit PreviewScriptHost(HmiPreviewSession *session) : session(session) {}

    QVariant readTag(const QString &id) override;
    void writeTag(const QString &id, const QVariant &value) override;
    void toggleTag(const QString &id) override;
    void addTag(const QString &id, double delta) override;
    void goTo(const QString &screenId) override;
    void popup(const QString &screenId) override;
    void prev() override;
    void closePopup() override;
    void log(const QString &level, const QString &text) override;
    void ackAlarm(const QString &id) override;
    void logout() override;
    void setLanguage(const QString &code) override;

private:
    HmiPreviewSession *session;
};

class TAVREL_EXPORT HmiPreviewSession : public QObject, public HmiPreviewHost
{
    Q_OBJECT
public:
    using PromptHandler = std::function<QString(const QString &current, bool password)>;

    explicit HmiPreviewSession(QObject *parent = nullptr);
    ~HmiPreviewSession() override;

    void setStore(HmiProjectStore *store);
    void setCatalog(const HmiCatalog *catalog) { componentCatalog = catalog; }
    void setPromptHandler(const PromptHandler &handler) { promptHandler = handler; }
    // The answer of the next prompt; an empty text stands for a cancelled one.
    void setQueuedPrompt(const QString &answer) { queuedPrompt = answer; }
    void setCurrentUserId(const QString &id);

    HmiProjectStore *store() const { return projectStore; }
    const HmiCatalog *catalog() const { return componentCatalog; }
    const QHash<QString, QString> &values() const { return tagValues; }
    QString value(const QString &var) const { return tagValues.value(var); }
    QString currentScreenId() const { return currentScreen; }
    QString popupScreenId() const { return popupScreen; }
    QString language() const { return languageCode; }
    QString lastScriptError() const { return scriptError; }
    QString userId() const { return currentUserId; }
    bool running() const { return isRunning; }

    bool start(const QString &screenId);
    void stop();
    // Adds a start value for every tag that has none; written values stay.
    void seedTags();

    // Operator input; ids may carry the template and popup prefixes.
    bool press(const QString &elementId);
    bool release(const QString &elementId);
    bool click(const QString &elementId);
    bool enter(const QString &elementId);
    bool select(const QString &elementId);
    bool interact(const QString &elementId, const QPointF &pos);

    bool goTo(const QString &screenId);
    bool prev();
    bool openPopup(const QString &screenId);
    bool closePopup();

    QString boundVar(const HmiElement &element, const QString &prop) const override;
    QString valueOf(const QString &var) const override;
    void toggleBool(const QString &var) override;
    void writeValue(const QString &var, const QString &text) override;
    void setValue(const QString &var, const QString &text) override;
    void runPressClick() override;
    void runEvent(const QString &event, bool flag) override;
    void gotoScreen(const QString &screenId) override;
    void ackAlarm(const QString &alarmId) override;
    void login() override;
    void logout() override;
    bool loggedIn() const override;
    QString promptInput(const QString &current, bool password) override;
    QList<Hmi::NameValue> navItems() const override;
    QList<HmiAlarmDef> alarmDefs() const override;
    const HmiRecipe *findRecipe(const QString &recipeId) const override;
    void saveRecipe(const QString &recipeId) override;
    void visitElements(const std::function<void(const HmiElement &)> &fn) override;

signals:
    void valuesChanged();
    void navigateRequested(const QString &screenId);
    void popupOpened(const QString &screenId);
    void popupClosed();
    void languageChanged(const QString &code);
    void alarmAcked(const QString &id);
    void scriptFailed(const QString &message);
    void loginRequested();
    void logoutRequested();

private:
    friend class PreviewScriptHost;
    class Batch;
    class NavScope;

    void beginNotifyBatch();
    void notifyValues();
    void endNotifyBatch();

    const HmiTag *tagFor(const QString &var) const;
    QString formatValue(const QString &var, const QVariant &value) const;
    QVariant parseValue(const QString &var, const QString &text) const;
    bool clampWrite(const QString &var, const QVariant &value, QVariant *out) const;
    void writeTagValue(const QString &var, const QVariant &value, bool fromScript);

    const HmiDocument *documentOf(const QString &screenId) const;
    QString templateScreenOf(const QString &screenId) const;
    bool findElement(const QString &elementId, HmiElement *element, QString *screenId) const;
    // Finds the element, remembers it as the last one and runs work in one batch.
    bool runInput(const QString &elementId, const std::function<bool(const HmiElement &, const QString &)> &work);
    bool pressOrRelease(const QString &elementId, bool down);
    void releaseAllMomentary();
    void writeMomentary(const QString &screenId, bool on);
    void applyLanguage(const QString &code);
    void emitNavigated(const QString &screenId);
    // Runs the open popup's onClose scripts and closes it.
    void dropPopup();
    // Leaves the current screen (its momentary variables released, onClose run)
    // and opens another with its onOpen scripts.
    void switchScreen(const QString &screenId, bool pushLeft);

    bool runEventList(const HmiElement &element, const QString &event, const QString &screenId);
    bool runAction(const HmiAction &action, const HmiElement *element, const QString &event, const QString &screenId);
    void runScreenScripts(const QString &screenId, const QString &event);
    bool runScript(const QString &source, const QString &event, const QString &screenId, const QString &elementId,
                   const QString &scriptName);
    void failScript(const QString &message);
    Hmi::ScriptAnalyzeContext makeAnalyzeContext(const QString &event, const QString &screenId,
                                                 const QString &elementId, const QString &scriptName) const;
    QVariant readTagValue(const QString &id) const;
    void addTagValue(const QString &id, double delta);

    HmiProjectStore *projectStore = nullptr;
    const HmiCatalog *componentCatalog = nullptr;
    PreviewScriptHost *scriptHost = nullptr;
    QHash<QString, QString> tagValues;
    QString currentScreen;
    QString popupScreen;
    QList<QString> history;
    QString languageCode = QStringLiteral("en");
    QString lastElementId;
    QString scriptError;
    QString queuedPrompt;
    QString currentUserId;
    int notifyDepth = 0;
    bool notifyPending = false;
    int navDepth = 0;
    bool isRunning = false;
    PromptHandler promptHandler;
};
