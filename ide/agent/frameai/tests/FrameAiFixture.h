/*
 * Sets up a project in which the assistant's calls on a plug-in frame reach a plug-in with
 * scripted answers, while the variable tab they change is a real one. A test sets the plug-in's
 * answers, calls an operation on the frame, then compares the plug-in's recorded calls and the
 * tab's rows. The plug-in is a member of the fixture, so the project and its frames have to be
 * gone before it is.
 */
#pragma once

#include <agent/frameai/PluginFrameAi.h>
#include <agent/frameai/UserVarTabBind.h>

#include <hardware/pluginhost/FieldbusPluginManager.h>
#include <project/PLC_Project.h>
#include <project/PluginFramebase.h>
#include <project/tests/ProjectFixture.h>
#include <project/tests/TestBusPlugin.h>
#include <variables/frames/UserVarTreeView.h>
#include <variables/frames/Var_formForm.h>
#include <variables/frames/VariableFrames.h>

#include <PrintQt.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

// PLC_0 with the real user variable frame and the frame of a test plug-in keyed as the EtherNet/IP master.
class FrameAiFixture : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        // The variable frames must be installed before addPlc, since a PLC added without them has
        // no user variable form. Likewise the plug-in is registered before a frame is created by
        // its key.
        installVariableFrames();
        registerPluginFrameAiCommands();
        plugin.key = QStringLiteral("EthernetIP_Master");
        succeedingPlugin();
        ASSERT_TRUE(FieldbusPluginManager::instance().registerPlugin(&plugin));
        plc = addPlc(*project, QStringLiteral("PLC_0"));
        users = findUserVarForm(plc);
        ASSERT_NE(users, nullptr);
        frame = plc->createPluginFrame(plugin.key);
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override
    {
        project.reset();
        // No event loop runs here, so deletions put off with deleteLater are carried out by hand
        // while the plug-in is still registered.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The key is spelled out because a test may have changed plugin.key since SetUp.
        FieldbusPluginManager::instance().unregisterPlugin(QStringLiteral("EthernetIP_Master"));
        unregisterPluginFrameAiCommands();
        uninstallVariableFrames();
        ProjectFixture::TearDown();
    }
    // Every slot answers ok; a read gives the document.
    void succeedingPlugin(const QString &document = QStringLiteral(R"({"schema_version":1,"elements":[]})"))
    {
        // Only the ok flags, the cleared flag and the read's content and media type are set. Error
        // codes, versions and metadata from earlier use stay, so a test that needs blank answers
        // assigns fresh ones.
        plugin.readAnswer.ok = plugin.writeAnswer.ok = plugin.checkpointAnswer.ok = plugin.restoreAnswer.ok = true;
        plugin.clearAnswer.ok = plugin.clearAnswer.cleared = true;
        plugin.readAnswer.content = document;
        plugin.readAnswer.mediaType = QStringLiteral("application/vnd.tessor.eip-ai+json;schema=1");
    }
    QStringList rowNames(const QString &tab = QStringLiteral("EtherNetIP_var")) const
    {
        QStringList names;
        for (const QJsonValue &v : users->exportTabVarManifest(tab))
            names.append(v.toObject().value("name").toString() + "@" + v.toObject().value("at").toString());
        return names;
    }
    static QJsonObject json(const char *text) { return QJsonDocument::fromJson(text).object(); }
    void writeTab(const QString &tab, const char *rows)
    {
        ASSERT_TRUE(bindUserVarTab(plc, tab, QJsonDocument::fromJson(rows).array(), true).ok);
    }

    TestBusPlugin plugin;
    PLC_Project *plc = nullptr;
    Var_formForm *users = nullptr;
    PluginFramebase *frame = nullptr;
};
