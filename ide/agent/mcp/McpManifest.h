#pragma once

#include "McpToolEntry.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

// One MCP plug-in manifest file read and checked: its tool entries when it
// is accepted, else the reason it is skipped.
class McpManifest
{
    Q_DECLARE_TR_FUNCTIONS(McpManifest)

public:
    // The folder of the manifests inside a user's AI folder.
    static QString folderName() { return QStringLiteral("ai_agent_plugins"); }
    static McpManifest read(const QString &path, bool requireTrusted, const QStringList &approvedDigests);

    bool accepted() const { return m_skipReason.isEmpty(); }
    QString skipReason() const { return m_skipReason; }
    QString filePath() const { return m_filePath; }
    // Empty when the file is not a JSON object.
    QString digest() const { return m_digest; }
    QString pluginId() const { return m_pluginId; }
    // What the manifest makes the IDE run or contact: the command line (with
    // its working folder) of a stdio plug-in, the endpoint of an HTTP one.
    QString launchText() const { return m_launchText; }
    const QList<McpToolEntry> &tools() const { return m_tools; }

private:
    McpManifest &skip(const QString &reason);

    QString m_filePath;
    QString m_skipReason;
    QString m_digest;
    QString m_pluginId;
    QString m_launchText;
    QList<McpToolEntry> m_tools;
};
