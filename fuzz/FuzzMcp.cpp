// What an MCP plug-in hands the IDE: the lines a stdio plug-in writes (arriving
// in two pieces cut anywhere) and the manifest files of the plug-in folder.
// The first byte chooses: even, the bytes are a plug-in's output awaited as the
// answer to an id; odd, they are a manifest file. An answer found has that id
// and gives the model a JSON result; a manifest is accepted only with what a
// call needs, and only with its own digest approved when trust is required.
#include "FuzzFiles.h"
#include "FuzzSupport.h"

#include <agent/mcp/McpManifest.h>
#include <agent/tools/McpPluginRegistry.h>
#include <agent/tools/McpStdioSession.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace {


void readReply(const QByteArray &bytes, quint64 id, int cut)
{
    QByteArray buffer;
    const QByteArray pieces[] = {bytes.left(cut), bytes.mid(cut)};
    for (const QByteArray &piece : pieces) {
        buffer.append(piece);
        const int before = buffer.size();
        QJsonObject response;
        if (!McpStdioSession::takeResponseFrom(buffer, id, response)) {
            if (buffer.contains('\n'))
                fuzzFail("a whole line is left unread without an answer");
            continue;
        }
        if (buffer.size() >= before)
            fuzzFail("an answer was taken without consuming its line");
        const QJsonValue answered = response.value(QStringLiteral("id"));
        if (!(answered.isDouble() && answered.toDouble() == double(id))
            && !(answered.isString() && answered.toString().trimmed() == QString::number(id)))
            fuzzFail("an answer to another id was taken");
        const QJsonDocument result =
            QJsonDocument::fromJson(McpPluginRegistry::toolResultText(response, QStringLiteral("p")).toUtf8());
        if (!result.isObject() && !result.isArray())
            fuzzFail("the model gets a tool result that is not JSON");
        return;
    }
}

void readManifest(const QByteArray &bytes)
{
    const QString path = fuzzFolder().filePath(QStringLiteral("m.json"));
    if (!fuzzWriteFile(path, bytes))
        return;
    const McpManifest open = McpManifest::read(path, false, {});
    if (!open.digest().isEmpty() && open.digest().size() != 64)
        fuzzFail("a digest is not a SHA-256");
    if (open.accepted()) {
        if (open.pluginId().isEmpty())
            fuzzFail("a manifest without plugin_id is accepted");
        for (const McpToolEntry &tool : open.tools()) {
            if (tool.name.isEmpty() || tool.name != tool.name.trimmed())
                fuzzFail("a tool without a clean name");
            if (tool.transport == QLatin1String("stdio") ? tool.command.isEmpty() : tool.transport != QLatin1String("http"))
                fuzzFail("a tool that nothing can call");
        }
        if (!open.tools().isEmpty() && open.launchText().isEmpty())
            fuzzFail("an accepted manifest does not say what it runs");
    }
    if (McpManifest::read(path, true, {}).accepted())
        fuzzFail("a manifest runs without an approval");
    const McpManifest approved = McpManifest::read(path, true, {open.digest()});
    if (!open.digest().isEmpty() && approved.skipReason() != open.skipReason()
        && !approved.skipReason().startsWith(QLatin1String("signature_mismatch")))
        fuzzFail("approving the digest changes more than the trust");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzQuietApplication();
    return fuzzFolder().isValid() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const QByteArray bytes = fuzzBytes(data + 2, size - 2);
    if (data[0] & 1)
        readManifest(bytes);
    else
        readReply(bytes, 1 + (data[0] >> 1) % 4, int(qint64(data[1]) * bytes.size() / 256));
    return 0;
}
