#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// One tool of an accepted MCP plug-in manifest, with how to reach its plug-in.
struct McpToolEntry
{
    QString pluginId;
    QString name;
    QString description;
    QJsonObject parameters;
    QString transport; // "http" or "stdio"
    QString endpoint;
    QString command;
    QStringList args;
    QString cwd;
    // The manifest says the tool changes nothing, so read-only turns may offer it.
    bool readOnly = false;
};
