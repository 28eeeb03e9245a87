/*
 * Gives each test a temporary AI folder and a capture of the agent's logs. SetUp has to run before
 * a manifest is written, because writeManifest opens files in the plug-in folder but does not
 * create it.
 */
#pragma once

#include "ScopedAgentLogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// An AI folder of the test's own with its plug-in folder, and the agent's logs beside it.
class McpFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        logs = std::make_unique<ScopedAgentLogs>();
        ASSERT_TRUE(QDir().mkpath(pluginFolder()));
    }
    void TearDown() override { logs.reset(); }

    QString aiFolder() const { return dir.filePath("ai"); }
    QString pluginFolder() const { return dir.filePath("ai/ai_agent_plugins"); }
    // Writing a name again replaces the old content, as WriteOnly truncates.
    QString writeManifest(const QString &name, const QByteArray &content) const
    {
        const QString path = QDir(pluginFolder()).filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        return path;
    }

    QTemporaryDir dir;
    std::unique_ptr<ScopedAgentLogs> logs;
};
