/*
 * Reads one JSON manifest from disk and turns it into a list of tool entries that share a plugin
 * id and a transport. The checks run in a fixed order, and the first that fails empties the tool
 * list and records a reason. The digest, plugin id and launch line are filled in before the trust
 * check, so a manifest skipped from there on can still be identified and shown.
 */
#include "McpManifest.h"

#include "McpManifestTrust.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// A manifest is a small text; anything larger is not one.
constexpr qint64 maximumManifestBytes = 1024 * 1024;

// A missing value, one of another type and an empty object all become the schema of an object
// without properties, so each tool has a usable parameter description.
QJsonObject normalisedParameters(const QJsonValue &value)
{
    if (value.isObject() && !value.toObject().isEmpty())
        return value.toObject();
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("object")},
                       {QStringLiteral("properties"), QJsonObject()},
                       {QStringLiteral("required"), QJsonArray()}};
}

// One argument as a shell would need it, so the line shown is the line that runs.
QString quotedArgument(const QString &arg)
{
    // Needs at least one character, so an empty argument is quoted as '' and stays visible in the
    // line.
    static const QRegularExpression plain(QStringLiteral(R"(^[A-Za-z0-9_@%+=:,./-]+$)"));
    if (plain.match(arg).hasMatch())
        return arg;
    QString quoted = arg;
    // A single quote cannot be escaped inside single quotes, so the string is closed, an escaped
    // quote added and the string reopened: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// For http the text is the endpoint, for stdio the quoted command line. An unknown transport or a
// missing command gives an empty text, not an error; read() reports those cases itself.
QString launchTextOf(const QJsonObject &root)
{
    const QString transport = root.value(QStringLiteral("transport")).toString().trimmed().toLower();
    if (transport == QLatin1String("http"))
        return root.value(QStringLiteral("endpoint")).toString().trimmed();
    if (transport != QLatin1String("stdio"))
        return QString();
    const QString command = root.value(QStringLiteral("command")).toString().trimmed();
    if (command.isEmpty())
        return QString();
    QStringList parts{quotedArgument(command)};
    // Arguments that are not strings are left out, exactly as in read(). The two loops must stay
    // alike, or the line shown would differ from the stored arguments.
    for (const QJsonValue &arg : root.value(QStringLiteral("args")).toArray()) {
        if (arg.isString())
            parts.append(quotedArgument(arg.toString()));
    }
    QString text = parts.join(QLatin1Char(' '));
    const QString cwd = root.value(QStringLiteral("cwd")).toString().trimmed();
    if (!cwd.isEmpty())
        text += McpManifest::tr(" (in %1)").arg(cwd);
    return text;
}

} // namespace

// Leaves the path, digest, plugin id and launch text as far as they were set, and clears only the
// tools. It returns the object itself so that read() can skip and return in one statement.
McpManifest &McpManifest::skip(const QString &reason)
{
    m_skipReason = reason;
    m_tools.clear();
    return *this;
}

McpManifest McpManifest::read(const QString &path, bool requireTrusted, const QStringList &approvedDigests)
{
    McpManifest manifest;
    manifest.m_filePath = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return manifest.skip(QStringLiteral("cannot be opened"));
    // Checked before readAll(), so an oversized file is never loaded into memory. Exactly 1 MiB is
    // still accepted.
    if (file.size() > maximumManifestBytes)
        return manifest.skip(QStringLiteral("larger than 1 MiB"));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return manifest.skip(QStringLiteral("not a JSON object"));
    const QJsonObject root = document.object();
    // Written out again from the parsed document, so spacing and line breaks in the file do not
    // change the digest. The trust check gets this same text.
    const QString compact = QString::fromUtf8(document.toJson(QJsonDocument::Compact));
    manifest.m_digest = mcpManifestDigest(compact);
    manifest.m_pluginId = root.value(QStringLiteral("plugin_id")).toString().trimmed();
    manifest.m_launchText = launchTextOf(root);
    const McpManifestTrust trust = checkMcpManifestTrust(compact, requireTrusted, approvedDigests);
    if (!trust.ok)
        return manifest.skip(trust.error);
    // Only an explicit false disables the manifest; a missing key counts as enabled.
    if (!root.value(QStringLiteral("enabled")).toBool(true))
        return manifest.skip(QStringLiteral("disabled"));
    if (manifest.m_pluginId.isEmpty())
        return manifest.skip(QStringLiteral("plugin_id missing"));
    // Holds what all tools of the manifest have in common; each named tool starts below as a copy
    // of it.
    McpToolEntry base;
    base.pluginId = manifest.m_pluginId;
    base.transport = root.value(QStringLiteral("transport")).toString().trimmed().toLower();
    if (base.transport == QLatin1String("http")) {
        base.endpoint = root.value(QStringLiteral("endpoint")).toString().trimmed();
        if (base.endpoint.isEmpty())
            return manifest.skip(QStringLiteral("endpoint missing"));
    } else if (base.transport == QLatin1String("stdio")) {
        base.command = root.value(QStringLiteral("command")).toString().trimmed();
        if (base.command.isEmpty())
            return manifest.skip(QStringLiteral("command missing"));
        for (const QJsonValue &arg : root.value(QStringLiteral("args")).toArray()) {
            if (arg.isString())
                base.args.append(arg.toString());
        }
        base.cwd = root.value(QStringLiteral("cwd")).toString().trimmed();
    } else {
        return manifest.skip(QStringLiteral("unsupported transport"));
    }
    // An entry without a name is passed over without rejecting the rest. If no tools are listed,
    // the result has an empty list and no skip reason.
    for (const QJsonValue &value : root.value(QStringLiteral("tools")).toArray()) {
        const QJsonObject tool = value.toObject();
        const QString name = tool.value(QStringLiteral("name")).toString().trimmed();
        if (name.isEmpty())
            continue;
        McpToolEntry entry = base;
        entry.name = name;
        entry.description = tool.value(QStringLiteral("description")).toString().trimmed();
        entry.parameters = normalisedParameters(tool.value(QStringLiteral("parameters")));
        // A tool counts as read-only only when the manifest says so with a true value.
        entry.readOnly = tool.value(QStringLiteral("read_only")).toBool(false);
        manifest.m_tools.append(entry);
    }
    return manifest;
}
