#pragma once

#include <QString>
#include <QStringList>

struct McpManifestTrust
{
    bool ok = false;
    QString error;
};

// The digest under which the user approves a manifest: SHA-256 of its compact
// JSON, 64 lower-case hexadecimal characters. Any changed value changes it.
QString mcpManifestDigest(const QString &compactManifest);

// With trust required only a manifest whose digest the user approved passes;
// its own "trusted" member grants nothing. A "signature" must match the
// manifest's content in either case.
McpManifestTrust checkMcpManifestTrust(const QString &compactManifest, bool requireTrusted,
                                       const QStringList &approvedDigests);
