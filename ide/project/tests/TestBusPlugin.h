/*
 * Stands in for a field bus plug-in so that a test can script the host's side of the conversation.
 * The public fields work in two directions: some are set beforehand and returned as answers,
 * others are filled by the calls and read afterwards. Nearly all methods ignore which widget they
 * are given, so one instance holds a single shared state however many config widgets it creates.
 * The AI methods go through one private helper that logs the call before handing back the prepared
 * answer.
 */
#pragma once

#include <hardware/pluginapi/Fieldbusplugins.h>

#include <QByteArray>
#include <QDomDocument>
#include <QDir>
#include <QDomElement>
#include <QFile>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QWidget>

// A plug-in that answers with neutral values and records what the host
// handed it.
class TestBusPlugin : public QObject, public Fieldbusplugins
{
    Q_OBJECT
    Q_INTERFACES(Fieldbusplugins)
public:
    QString addActionText() const override { return "Add K bus"; }
    QString pluginKey() const override { return key; }
    QString displayName() const override { return "K Bus"; }
    // The result and the message are independent: initError is copied out even when initOk is
    // true, so a failure test sets both fields. A null error pointer is accepted.
    bool initialize(QObject *, QString *error) override
    {
        if (error)
            *error = initError;
        return initOk;
    }
    // The widget belongs to the parent passed in; the plug-in keeps no pointer to it.
    QWidget *createConfigWidget(QWidget *parent) override { return new QWidget(parent); }
    QString sectionName() const override { return "kbus"; }
    void onActive(QWidget *, bool) override {}
    void aboutToClose(QWidget *) override { ++closed; }
    // Pairs with save: an element written there and passed here leaves "bus settings" in opened. A
    // missing attribute gives an empty string.
    void open(QWidget *, const QDomElement &element, const QString &) override { opened = element.attribute("content"); }
    void save(QWidget *, QDomDocument *, QDomElement *element, const QString &folder) override
    {
        element->setAttribute("content", "bus settings");
        // Like a real plug-in, it also keeps a file of its own in its folder.
        QDir().mkpath(folder);
        // QFile creates a file but not its directory, so the folder has to exist by now. Opening
        // write-only truncates, so repeated saves leave one copy of the text. If opening fails,
        // the file is skipped but the attribute stays set.
        QFile file(folder + "/bus.txt");
        if (file.open(QIODevice::WriteOnly))
            file.write("bus file");
    }
    // hasError is written unconditionally, so the caller must pass a valid pointer.
    QString checkConfig(QWidget *, bool *hasError) override
    {
        *hasError = checkError;
        return checkText;
    }
    bool supportsDownload() const override { return true; }
    bool supportsScan() const override { return scan; }
    QList<FieldbusPluginAction> customActions() const override { return {}; }
    void triggerCustomAction(QWidget *, const QString &) override {}
    bool scanDevices(QWidget *widget, QWidget *parent) override
    {
        // Logged whatever scan says, since that flag only feeds supportsScan. The pointers are not
        // owned.
        scans.append(qMakePair(widget, parent));
        return scanResult;
    }
    QByteArray downloadData(QWidget *) override { return payload; }
    QWidget *createDownloadOptionsWidget(QWidget *, QWidget *) override { return nullptr; }
    void downloadAttachedDevices(QWidget *) override {}
    int prepareUpload(QWidget *) override { return 0; }
    int upload(QWidget *) override { return 0; }
    void applyUpload(QWidget *) override {}
    void onConnectionChanged(QWidget *, bool, QObject *) override {}
    void copy(QWidget *) override {}
    void paste(QWidget *) override {}
    void cut(QWidget *) override {}
    void deleteItem(QWidget *widget) override
    {
        ++deleted;
        // Overwritten on each call, so it describes the latest deletion only. A null widget or an
        // unset property gives false, while deleted still goes up.
        deleteConfirmed = widget && widget->property(FieldbusDeleteConfirmedProperty).toBool();
    }
    void setLanguage(const QLocale &) override {}
    void setMapService(QWidget *, IFieldbusMapService *service) override { map = service; }
    IFieldbusMapService *mapService(QWidget *) const override { return map; }
    void setPlcConnectService(QWidget *, IPlcConnectService *service) override { connect = service; }
    IPlcConnectService *plcConnectService(QWidget *) const override { return connect; }
    // The AI slots answer what the test sets and note each call by name.
    FieldbusAiCapabilities aiCapabilities(QWidget *) override { return noted("capabilities", capabilitiesAnswer); }
    FieldbusAiReadResult aiReadContent(QWidget *, int, int, const QString &, int) override
    {
        return noted("read", readAnswer);
    }
    // Only the content is kept; the other text argument is dropped.
    FieldbusAiResult aiWriteContent(QWidget *, const QString &content, const QString &) override
    {
        written = content;
        return noted("write", writeAnswer);
    }
    FieldbusAiClearResult aiClear(QWidget *) override { return noted("clear", clearAnswer); }
    // The checkpoint object is left untouched; only the status comes back.
    FieldbusAiStatus aiSaveCheckpoint(QWidget *, FieldbusAiCheckpoint *) override
    {
        return noted("checkpoint", checkpointAnswer);
    }
    FieldbusAiStatus aiRestoreCheckpoint(QWidget *, const FieldbusAiCheckpoint &) override
    {
        return noted("restore", restoreAnswer);
    }
    // Import and unload share writeAnswer with aiWriteContent, so a test that needs different
    // results must change it between calls.
    FieldbusAiResult aiImportEds(QWidget *, const QString &) override { return noted("import", writeAnswer); }
    FieldbusAiResult aiUnloadEds(QWidget *, const QString &) override { return noted("unload", writeAnswer); }
    // Shares readAnswer with aiReadContent.
    FieldbusAiReadResult aiListEds(QWidget *, const QString &query) override
    {
        listQuery = query;
        return noted("list", readAnswer);
    }

    QString key = QStringLiteral("K");
    // Slot names in call order, repeats included: a read followed by a write gives "read",
    // "write". Nothing here clears it.
    QStringList aiCalls;
    QString written;
    QString listQuery;
    FieldbusAiCapabilities capabilitiesAnswer;
    FieldbusAiReadResult readAnswer;
    FieldbusAiResult writeAnswer;
    FieldbusAiClearResult clearAnswer;
    FieldbusAiStatus checkpointAnswer;
    FieldbusAiStatus restoreAnswer;

    bool initOk = true;
    bool scan = false;
    bool scanResult = false;
    QList<QPair<QWidget *, QWidget *>> scans;
    QString initError;
    QByteArray payload;
    QString checkText;
    bool checkError = false;
    QString opened;
    int closed = 0;
    int deleted = 0;
    bool deleteConfirmed = false;
    IFieldbusMapService *map = nullptr;
    // This name hides QObject::connect within the class, so signal connections made here need the
    // QObject:: prefix.
    IPlcConnectService *connect = nullptr;

private:
    // A template because the slots return different answer types; each caller gets a copy, so the
    // prepared field stays as set.
    template <typename Answer>
    Answer noted(const char *slot, const Answer &answer)
    {
        aiCalls.append(QLatin1String(slot));
        return answer;
    }
};
