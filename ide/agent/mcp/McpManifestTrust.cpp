/*
 * Decides whether a plug-in manifest may be used, by hashing its JSON with SHA-256 and comparing
 * hex digests. Approval is tested first, on the text exactly as passed in, and a non-empty
 * signature is then checked on the parsed object.
 */
#include "McpManifestTrust.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace

QString mcpManifestDigest(const QString &compactManifest)
{
    return sha256Hex(compactManifest.toUtf8());
}

McpManifestTrust checkMcpManifestTrust(const QString &compactManifest, bool requireTrusted,
                                       const QStringList &approvedDigests)
{
    const QJsonDocument document = QJsonDocument::fromJson(compactManifest.toUtf8());
    if (!document.isObject())
        return {!requireTrusted, QStringLiteral("invalid_manifest_json")};
    QJsonObject manifest = document.object();
    const QString pluginId = manifest.value(QStringLiteral("plugin_id")).toString().trimmed();
    if (requireTrusted && !approvedDigests.contains(mcpManifestDigest(compactManifest), Qt::CaseInsensitive))
        return {false, QStringLiteral("plugin_not_trusted: ") + pluginId};
    const QString signature = manifest.value(QStringLiteral("signature")).toString().trimmed();
    if (!signature.isEmpty()) {
        // The digest cannot cover the member that holds it, so that member goes before the rest is
        // serialised and hashed.
        manifest.remove(QStringLiteral("signature"));
        const QString digest = sha256Hex(QJsonDocument(manifest).toJson(QJsonDocument::Compact));
        if (digest.compare(signature, Qt::CaseInsensitive) != 0)
            return {false, QStringLiteral("signature_mismatch: ") + pluginId};
    }
    return {true, QString()};
}
