#pragma once

#include <QString>

// The user's approval of one MCP plug-in manifest: the file and the digest
// of its content as approved; a changed manifest needs approval again.
struct AiManifestApproval
{
    QString file;
    QString sha256;

    bool operator==(const AiManifestApproval &other) const { return file == other.file && sha256 == other.sha256; }
};
