#pragma once

#include "ScriptedHttpServer.h"

#include <agent/llm/AiServiceSettings.h>

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QTemporaryDir>

// A scripted server, the agent logs and the token file in a folder of the
// test's own, and the deployment's addresses pointed at the server: the
// platform under /platform, the Qwen service under /compatible-mode.
class TransportFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString conversationLog(const QString &id) const;
    QList<QJsonObject> conversationLines(const QString &id) const;
    // Every file the test wrote under its folder, one text.
    QString everyLogText() const;

    ScriptedHttpServer server;
    QTemporaryDir dir;
    AiServiceSettings savedSettings;
    QByteArray savedDataHome;
};
