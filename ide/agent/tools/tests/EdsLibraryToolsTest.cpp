/*
 * Checks how the EDS library tools treat their arguments before a plug-in frame sees them. The
 * fixture registers a test bus plug-in under the key K and creates its frame in the PLC, and the
 * attached files are handed over through the scratch data of the context. A request has to name an
 * existing, attached .eds file to get past the tool; what the frame then answers is passed back
 * with the path added. Teardown has to dismantle this in a fixed order, frames before plug-in.
 */
#include "ProjectToolsFixture.h"

#include <agent/knowledge/eds_index/EipEdsIndexService.h>
#include <agent/tools/project/EipEdsLibraryTools.h>
#include <agent/tools/ToolContext.h>
#include <hardware/pluginhost/FieldbusPluginManager.h>
#include <project/PLC_Project.h>
#include <project/PluginFramebase.h>
#include <project/tests/TestBusPlugin.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>

namespace {

// A plug-in frame standing in for the EtherNet/IP master, and .eds files to attach.
class EdsLibraryTools : public ProjectToolsFixture
{
protected:
    void SetUp() override
    {
        ProjectToolsFixture::SetUp();
        // Registration comes first, because the frame is created by looking up the key K.
        ASSERT_TRUE(FieldbusPluginManager::instance().registerPlugin(&plugin));
        QString error;
        bool existed = false;
        ASSERT_NE(plc->createPluginFrame("K", &error, &existed), nullptr) << error.toStdString();
    }
    void TearDown() override
    {
        {
            // Taking the lock and dropping it at once waits for work that still holds the index,
            // so that nothing is using it when the frames go.
            QMutexLocker settled(&EipEdsIndexService::indexLock());
        }
        // Deletions posted with deleteLater run only when these events are delivered. They are
        // flushed before the PLC is removed and again after it, so no frame outlives the plug-in
        // that is unregistered next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        project->removePlc(plc);
        // The PLC is already gone, and the null pointer keeps the base teardown from using it.
        plc = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FieldbusPluginManager::instance().unregisterPlugin("K");
        ProjectToolsFixture::TearDown();
    }
    QString file(const QString &name)
    {
        const QString path = files.filePath(name);
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write("[Device]\nCatalog = \"X\";\n");
        return path;
    }
    void attach(const QString &path)
    {
        // The whole scratch object is replaced, so attaching one file drops the one attached
        // before.
        context->scratch =
            QJsonObject{{"attached_files", QJsonArray{QJsonObject{{"path", "file:" + path}, {"local_path", path}}}}};
    }

    TestBusPlugin plugin;
    QTemporaryDir files;
};

TEST_F(EdsLibraryTools, EdsPathsAsTextRules)
{
    // All four spellings mean one file: a scheme with one or three slashes, backslashes, and outer
    // blanks with a doubled slash and a "." segment. The slash in front of a drive letter is
    // dropped.
    for (const char *given : {"file:/C:/x/y.eds", "file:///C:/x/y.eds", "C:\\x\\y.eds", " C:/x//./y.eds "})
        EXPECT_EQ(EipImportEdsFacadeTool::localEdsPath(given), "C:/x/y.eds") << given;
    // A path that starts with a slash and has no drive letter must keep that slash.
    const QString posix = files.filePath("y.eds");
    EXPECT_EQ(EipImportEdsFacadeTool::localEdsPath("file:" + posix), posix);
    EXPECT_EQ(EipImportEdsFacadeTool::localEdsPath("file://" + posix), posix);
}

TEST_F(EdsLibraryTools, OnlyAnAttachedEdsFileReachesTheFrame)
{
    const QString eds = file("pump.EDS");
    const QString text = file("notes.txt");
    // The cases fail for different reasons: the first file doesn't exist, the second is an .eds
    // file that isn't attached, and the third is attached but has the wrong suffix.
    const std::pair<QString, QString> refused[] = {
        {files.filePath("missing.eds"), "eds_path does not exist or could not be resolved"},
        {eds, "eds_path must be an attached .eds file"},
        {text, "eds_path must be an attached .eds file"},
    };
    attach(text);
    for (const auto &[path, message] : refused) {
        const QJsonObject answer = call("EipImportEds", {{"path", "PLC_0/plugins/K"}, {"eds_path", path}});
        EXPECT_EQ(answer.value("error").toString(), "invalid_path") << path.toStdString();
        EXPECT_EQ(answer.value("message").toString(), message) << path.toStdString();
    }
    // No refused request may have reached the plug-in.
    EXPECT_TRUE(plugin.aiCalls.isEmpty()) << plugin.aiCalls.join(",").toStdString();

    attach(eds);
    // Past the tool's checks the frame answers; a frame without the EDS library refuses, with the path fields.
    const QJsonObject imported = call("EipImportEds", {{"path", "PLC_0/plugins/K"}, {"eds_path", "file:" + eds}});
    // This error comes from the frame, which proves that the tool let the file through. The
    // upper-case suffix of pump.EDS was accepted too.
    EXPECT_EQ(imported.value("error").toString(), "ai_write_not_supported") << compactJson(imported).toStdString();
    EXPECT_EQ(imported.value("path").toString(), "PLC_0/plugins/K");
}

TEST_F(EdsLibraryTools, MissingArgumentsAreNamed)
{
    // A key made of blanks counts as missing.
    const QJsonObject unload = call("EipUnloadEds", {{"path", "PLC_0/plugins/K"}, {"eds_key", "   "}});
    EXPECT_EQ(unload.value("error").toString(), "missing_required_params");
    EXPECT_TRUE(compactJson(unload).contains("eds_key")) << compactJson(unload).toStdString();
    const QJsonObject import = call("EipImportEds", {});
    EXPECT_TRUE(compactJson(import).contains("path, eds_path")) << compactJson(import).toStdString();

}

} // namespace
