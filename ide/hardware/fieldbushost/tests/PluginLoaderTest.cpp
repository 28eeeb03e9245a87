#include "PluginFolder.h"

#include <frames/tests/ModalAnswerer.h>
#include <hardware/pluginhost/FieldbusPluginManager.h>
#include <hardware/pluginapi/FieldbusServices.h>
#include <hardware/pluginapi/Fieldbusplugins.h>

#include <gtest/gtest.h>

#include <QDomElement>
#include <QLibrary>
#include <QMutex>
#include <QPointer>
#include <QWidget>

#include <PrintQt.h>

namespace {

// Warning and critical lines of the message log while it lives.
class LogCapture
{
public:
    LogCapture() { previous = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(previous); }
    static QStringList lines()
    {
        QMutexLocker lock(&mutex());
        return store();
    }
    static void clear()
    {
        QMutexLocker lock(&mutex());
        store().clear();
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type != QtWarningMsg && type != QtCriticalMsg)
            return;
        QMutexLocker lock(&mutex());
        store() << text;
    }
    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }
    static QStringList &store()
    {
        static QStringList lines;
        return lines;
    }
    QtMessageHandler previous;
};

QStringList onlyLoaderLines(const QStringList &lines)
{
    QStringList out;
    for (const QString &line : lines) {
        if (line.startsWith("[FieldbusPlugin]"))
            out << line;
    }
    return out;
}

struct FolderCase
{
    const char *name;
    std::vector<PluginFolder::Entry> files;
    QStringList keys;
    QStringList logLines;     // %1 stands for the folder
    QStringList boxes;        // "title|text", %1 stands for the folder
    QStringList versionLines;
};
// Every folder also holds a text file, which is no library and is ignored.

} // namespace

TEST(PluginLoader, FolderContentAndOutcome)
{
    const FolderCase cases[] = {
        {"two keys alike keep the first in case-insensitive order",
         {{"fbtest_alpha30b", "B_second.so"}, {"fbtest_alpha30", "a_first.so"}},
         {"Alpha"}, {}, {}, {"a_first.so Version 1.2.0"}},
        {"duplicate connect command",
         {{"fbtest_alpha30", "a.so"}, {"fbtest_beta30", "b.so"}},
         {"Alpha"},
         {"[FieldbusPlugin] \"Beta\" duplicate connect command 0x \"30\" (conflicts with \"Alpha\" ) - skipped"},
         {"error|open plugs failed connect Cmd Rejected %1/b.so"},
         {"a.so Version 1.2.0"}},
        {"reserved connect command",
         {{"fbtest_reserved11", "r.so"}},
         {},
         {"[FieldbusPlugin] \"Res\" uses reserved connect command 0x \"11\" - skipped"},
         {"error|open plugs failed connect Cmd Rejected %1/r.so"},
         {}},
        {"0x00, 0x12 and 255 twice load; blank or missing versions give no line",
         {{"fbtest_zero00", "zero.so"}, {"fbtest_cmd12", "twelve.so"}, {"fbtest_none255a", "NoneA.so"},
          {"fbtest_none255b", "noneb.so"}},
         {"NoneA", "NoneB", "Twelve", "Zero"}, {}, {},
         {"NoneA.so Version 3.0", "noneb.so Version 3.1"}},
        {"a root object without the interface",
         {{"fbtest_notaplugin", "other.so"}},
         {}, {}, {"error|open plugs failed connect cmd rejected %1/other.so"}, {}},
        {"a dependency sorting before the one it needs loads in a second pass",
         {{"fbtest_depa", "a_dep.so"}, {"fbtest_depb", "libfbtest_depb.so"}, {"fbtest_zero00", "zero.so"}},
         {"Zero"}, {}, {}, {"libfbtest_depb.so Version b 0.1"}},
        {"a dependency that never loads",
         {{"fbtest_deporphan", "orphan.so"}, {"fbtest_zero00", "zero.so"}},
         {"Zero"}, {"[FieldbusPlugin] preload dependency failed: \"orphan.so\""}, {}, {}},
    };
    FieldbusPluginManager &manager = FieldbusPluginManager::instance();
    for (const FolderCase &c : cases) {
        SCOPED_TRACE(c.name);
        PluginFolder folder(c.files);
        ASSERT_TRUE(folder.ok());
        QFile note(folder.folder() + "/readme.txt");
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        note.close();
        LogCapture log;
        LogCapture::clear();
        ModalAnswerer answerer;
        manager.loadPlugins(folder.applicationFolder(), 0);
        EXPECT_EQ(manager.pluginKeys(), c.keys);
        QStringList expectedLines;
        for (const QString &line : c.logLines)
            expectedLines << line.arg(folder.folder());
        EXPECT_EQ(onlyLoaderLines(LogCapture::lines()), expectedLines);
        QStringList expectedBoxes;
        for (const QString &box : c.boxes)
            expectedBoxes << box.arg(folder.folder());
        EXPECT_EQ(answerer.texts, expectedBoxes);
        EXPECT_EQ(manager.versionLines(), c.versionLines);
        manager.unloadPlugins();
        EXPECT_TRUE(manager.pluginKeys().isEmpty());
        EXPECT_TRUE(manager.versionLines().isEmpty());
    }
}

TEST(PluginLoader, OnlyFoldersAndLibrariesTheOwnerAloneCanChange)
{
    FieldbusPluginManager &manager = FieldbusPluginManager::instance();
    LogCapture log;
    {
        PluginFolder folder({{"fbtest_zero00", "zero.so"}, {"fbtest_cmd12", "twelve.so"}});
        ASSERT_TRUE(folder.ok());
        ASSERT_TRUE(QFile::setPermissions(folder.path("twelve.so"), PluginFolder::ownerOnly() | QFileDevice::WriteOther));
        LogCapture::clear();
        manager.loadPlugins(folder.applicationFolder(), 0);
        EXPECT_EQ(manager.pluginKeys(), QStringList{"Zero"});
        EXPECT_EQ(onlyLoaderLines(LogCapture::lines()),
                  QStringList{"[FieldbusPlugin] library writable by other users, skipped: \"" + folder.path("twelve.so")
                              + "\""});
        manager.unloadPlugins();
    }
    {
        PluginFolder folder(std::vector<PluginFolder::Entry>{{"fbtest_zero00", "zero.so"}});
        ASSERT_TRUE(folder.ok());
        ASSERT_TRUE(QFile::setPermissions(folder.folder(), PluginFolder::ownerOnly() | QFileDevice::WriteGroup));
        LogCapture::clear();
        manager.loadPlugins(folder.applicationFolder(), 0);
        EXPECT_TRUE(manager.pluginKeys().isEmpty());
        EXPECT_EQ(onlyLoaderLines(LogCapture::lines()).size(), 1);
        manager.unloadPlugins();
    }
    // No folder at all: nothing is found and nothing is said.
    QTemporaryDir empty;
    LogCapture::clear();
    manager.loadPlugins(empty.path(), 0);
    EXPECT_TRUE(manager.pluginKeys().isEmpty());
    EXPECT_TRUE(onlyLoaderLines(LogCapture::lines()).isEmpty());
    manager.unloadPlugins();
}

TEST(PluginLoader, LanguageVersionsAndUnloading)
{
    PluginFolder folder({{"fbtest_none255a", "a.so"}, {"fbtest_none255b", "B.so"}, {"fbtest_depb", "c.so"}});
    ASSERT_TRUE(folder.ok());
    FieldbusPluginManager &manager = FieldbusPluginManager::instance();
    for (int language : {1, 0}) {
        SCOPED_TRACE(language);
        manager.loadPlugins(folder.applicationFolder(), language);
        const QString expected = language ? "zh_CN" : "en_US";
        for (const QString &key : manager.pluginKeys()) {
            auto *root = dynamic_cast<QObject *>(manager.plugin(key));
            ASSERT_NE(root, nullptr);
            EXPECT_EQ(root->property("locale").toString(), expected);
            // The language comes first of all, before the key is read.
            EXPECT_TRUE(root->property("calls").toString().startsWith("29 2 ")) << root->property("calls").toString().toStdString();
        }
        EXPECT_EQ(manager.versionLines(), (QStringList{"a.so Version 3.0", "B.so Version 3.1", "c.so Version b 0.1"}));
        manager.unloadPlugins();
    }

    // One version line per file name, whatever its letter case.
    QLibrary library(folder.path("c.so"));
    ASSERT_TRUE(library.load());
    manager.recordLibraryVersion("c.so", &library);
    manager.recordLibraryVersion("C.SO", &library);
    EXPECT_EQ(manager.versionLines(), QStringList{"c.so Version b 0.1"});
    library.unload();

    manager.loadPlugins(folder.applicationFolder(), 0);
    QPointer<QObject> root = dynamic_cast<QObject *>(manager.plugin("NoneA"));
    ASSERT_FALSE(root.isNull());
    manager.unloadPlugins();
    EXPECT_TRUE(root.isNull()) << "unloading destroys the plug-in";
    manager.unloadPlugins();
    EXPECT_FALSE(manager.isLoaded());
    EXPECT_EQ(manager.plugin("NoneA"), nullptr);
    manager.loadPlugins(folder.applicationFolder(), 0);
    EXPECT_EQ(manager.pluginKeys(), (QStringList{"NoneA", "NoneB"}));
    manager.unloadPlugins();
}

TEST(PluginInterface, EverySlotInOrderThroughTheInterface)
{
    PluginFolder folder(std::vector<PluginFolder::Entry>{{"fbtest_zero00", "zero.so"}});
    ASSERT_TRUE(folder.ok());
    FieldbusPluginManager &manager = FieldbusPluginManager::instance();
    manager.loadPlugins(folder.applicationFolder(), 0);
    Fieldbusplugins *plugin = manager.plugin("Zero");
    ASSERT_NE(plugin, nullptr);
    auto *root = dynamic_cast<QObject *>(plugin);
    root->setProperty("calls", QString());

    QWidget *widget = plugin->createConfigWidget(nullptr);
    QDomDocument document;
    QDomElement element = document.createElement("plugin_frame");
    bool hasError = true;
    FieldbusAiCheckpoint checkpoint;
    plugin->addActionText();
    plugin->pluginKey();
    plugin->displayName();
    plugin->initialize(nullptr, nullptr);
    root->setProperty("calls", "1 2 3 4 ");
    delete plugin->createConfigWidget(nullptr);
    plugin->sectionName();
    plugin->onActive(widget, true);
    plugin->aboutToClose(widget);
    plugin->open(widget, element, "f");
    plugin->save(widget, &document, &element, "f");
    plugin->checkConfig(widget, &hasError);
    plugin->supportsDownload();
    plugin->supportsScan();
    plugin->customActions();
    plugin->triggerCustomAction(widget, "x");
    EXPECT_EQ(plugin->connectCommand(), 0);
    plugin->scanDevices(widget, nullptr);
    plugin->downloadData(widget);
    plugin->createDownloadOptionsWidget(widget, nullptr);
    plugin->downloadAttachedDevices(widget);
    plugin->prepareUpload(widget);
    plugin->upload(widget);
    plugin->applyUpload(widget);
    plugin->onConnectionChanged(widget, true, nullptr);
    plugin->copy(widget);
    plugin->paste(widget);
    plugin->cut(widget);
    plugin->deleteItem(widget);
    plugin->setLanguage(QLocale::c());
    plugin->setMapService(widget, nullptr);
    plugin->mapService(widget);
    plugin->setPlcConnectService(widget, nullptr);
    plugin->plcConnectService(widget);
    const QList<int> abi = {
        plugin->aiCapabilities(widget).abiVersion,
        plugin->aiReadContent(widget, 1, 0, QString(), 0).abiVersion,
        plugin->aiWriteContent(widget, "{}", QString()).abiVersion,
        plugin->aiClear(widget).abiVersion,
        plugin->aiSaveCheckpoint(widget, &checkpoint).abiVersion,
        plugin->aiRestoreCheckpoint(widget, checkpoint).abiVersion,
        plugin->aiImportEds(widget, "x.eds").abiVersion,
    };
    const FieldbusAiResult patch = plugin->aiApplyContentPatch();
    plugin->aiUnloadEds(widget, "k");
    plugin->aiListEds(widget, "q");
    delete widget;

    QString expected;
    for (int slot = 1; slot <= 43; ++slot) {
        if (slot != 41) // the interface's own body, which the plug-in does not replace
            expected += QString::number(slot) + " ";
    }
    EXPECT_EQ(root->property("calls").toString(), expected);
    EXPECT_EQ(abi, (QList<int>{2, 2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(checkpoint.abiVersion, 2);
    EXPECT_EQ(patch.abiVersion, 2);
    EXPECT_FALSE(patch.ok);
    EXPECT_EQ(patch.errorCode, "ai_not_supported");
    EXPECT_EQ(patch.errorMessage, "This fieldbus plugin does not support AI write");

    QPointer<QObject> alive = root;
    manager.unloadPlugins();
    EXPECT_TRUE(alive.isNull()) << "slot 0: the loader's unload destroys the root object";
}
