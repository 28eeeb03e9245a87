#include <agent/context/ContextManager.h>
#include <agent/context/ContextText.h>

#include <agent/AgentV2Util.h>
#include <agent/attachments/AttachFolderListing.h>
#include <agent/attachments/HmiCaptureFiles.h>
#include <agent/attachments/refs/AttachmentRefs.h>
#include <agent/attachments/ExternalAttachmentText.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMimeDatabase>

namespace AgentV2 {

namespace {

using namespace ContextText;

constexpr int kContentBudget = 49152;

// The file an entry names: its "local_path", else the file of its reference.
QFileInfo entryFile(const QJsonObject &entry)
{
    const QString local = trimmedMember(entry, "local_path");
    return QFileInfo(local.isEmpty() ? ContextManager::localPathFromRef(trimmedMember(entry, "path")) : local);
}

// How the model is told of the entry's file: its own reference, a screen capture's without where it lies.
QString entryRef(const QJsonObject &entry, const QFileInfo &file)
{
    const QString path = trimmedMember(entry, "path");
    return path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) || !hmiCaptureLocalPath(path).isEmpty()
               ? path
               : ContextManager::fileRef(file.filePath());
}

bool isSvgImage(const QJsonObject &entry)
{
    if (isSvgMime(trimmedMember(entry, "mime")) || isSvgSuffix(QFileInfo(trimmedMember(entry, "name")).suffix())
        || isSvgSuffix(QFileInfo(trimmedMember(entry, "path")).suffix()))
        return true;
    const QString local = trimmedMember(entry, "local_path");
    return !local.isEmpty() && isSvgFile(QFileInfo(local));
}

QString cutToBudget(const QString &block, int &budget, bool charge)
{
    const QString cut = block.left(std::max(0, budget));
    if (charge)
        budget = std::max(0, budget - int(cut.size()));
    return cut;
}

} // namespace

QString ContextManager::fileRef(const QString &file)
{
    return fileReference(QFileInfo(QString(file).replace(QLatin1Char('\\'), QLatin1Char('/'))));
}

QString ContextManager::localPathFromRef(const QString &reference)
{
    const QString text = reference.trimmed();
    return text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) ? localPathOfFileRef(text) : text;
}

QString ContextManager::imageDataUrl(const QJsonObject &entry, QString *notes)
{
    const QFileInfo file = entryFile(entry);
    if (!file.exists() || !file.isFile())
        return QString();
    if (file.size() > kMaxAttachedImageBytes) {
        if (notes)
            *notes += tr("\n[Attached image skipped: %1 is larger than %2 bytes; do not Read this path: %3]")
                          .arg(file.fileName(), QString::number(kMaxAttachedImageBytes), entryRef(entry, file));
        return QString();
    }
    QFile input(file.filePath());
    if (!input.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = input.readAll();
    QString mime = trimmedMember(entry, "mime");
    if (mime.isEmpty())
        mime = QMimeDatabase().mimeTypeForFile(file).name();
    if (!mime.startsWith(QLatin1String("image/")) || isSvgMime(mime) || isSvgFile(file))
        return QString();
    return QStringLiteral("data:%1;base64,%2").arg(mime, QString::fromLatin1(bytes.toBase64()));
}

QString ContextManager::injectAttachedFile(const QJsonObject &entry, int &budget, bool compact)
{
    if (budget <= 0)
        return QString();
    const QFileInfo file = entryFile(entry);
    if (!file.exists() || !file.isFile())
        return QString();
    const QString ref = entryRef(entry, file);
    QString block = QStringLiteral("\n--- file: %1 ---\npath: %2\nsize_bytes: %3\nread_only: true\n")
                        .arg(file.fileName(), ref, QString::number(file.size()));
    if (compact) {
        block += tr("injected: stub\ntruncated: true\ncontent: omitted this round — use SearchAttachDoc(query=..., "
                    "path=\"%1\") then Read(path=\"%1\", offset=start_line, limit=…) if needed.\n--- end file ---\n")
                     .arg(ref);
        return cutToBudget(block, budget, true);
    }
    ExternalAttachmentText::Limits limits;
    limits.lineCutAboveChars = 16384;
    limits.maxInlineChars = 204800;
    limits.maxLines = 200;
    limits.maxChars = budget;
    limits.maxFileBytes = 67108864;
    const ExternalAttachmentText::LimitedResult text = ExternalAttachmentText::extractLimited(file, limits);
    if (text.ok && text.tooLargeToInline) {
        block += tr("format: %1\ntext_chars: %2\ntext_lines: %3\ncontent: not injected because the document is large; "
                    "use SearchAttachDoc(query=..., path=\"%4\") first, then Read(path=\"%4\", offset=start_line, "
                    "limit=200) on the hits you need.\n")
                     .arg(text.format, QString::number(text.textChars), QString::number(text.lineCount), ref)
                 + QStringLiteral("--- end file ---\n");
        return cutToBudget(block, budget, false);
    }
    if (text.ok) {
        budget = std::max(0, budget - int(text.text.size()));
        return block
               + QStringLiteral("injected: %1\ntruncated: %2\ncontent:\n%3\n--- end file ---\n")
                     .arg(text.truncated ? QStringLiteral("preview") : QStringLiteral("full"),
                          text.truncated ? QStringLiteral("true") : QStringLiteral("false"), text.text);
    }
    block += text.error.isEmpty() ? tr("content: unavailable; file could not be opened or parsed.\n--- end file ---\n")
                                  : tr("content: unavailable; %1\n--- end file ---\n").arg(text.error);
    return cutToBudget(block, budget, false);
}

QString ContextManager::injectAttachedFolders(const QJsonObject &extras, int &budget, bool compact)
{
    const QJsonArray folders = extras.value(QStringLiteral("attached_folders")).toArray();
    if (folders.isEmpty() || budget <= 0)
        return QString();
    QString block = tr("\n[Attached folders — directory context, one level, no file bodies; use "
                       "ListAttachFolder(path=\"folder:...\") to page or go deeper; raster images listed there are paths "
                       "only — ViewAttachImage to load pixels; SVG files are XML text — Read them]\n");
    for (const QJsonValue &value : folders) {
        QString path = trimmedMember(value.toObject(), "path");
        if (!value.isObject() || path.isEmpty())
            continue;
        AttachFolderListing::Options options;
        options.limit = 50;
        const QJsonObject listing = AttachFolderListing::list(path, options);
        if (!trimmedMember(listing, "path").isEmpty())
            path = listing.value(QStringLiteral("path")).toString();
        block += QStringLiteral("\n--- folder: %1 ---\n").arg(path);
        block += compact ? tr("listing: omitted this round — use ListAttachFolder(path=\"%1\") if needed.\n--- end folder "
                              "---\n")
                               .arg(path)
                         : QStringLiteral("listing:\n%1\n--- end folder ---\n")
                               .arg(QString::fromUtf8(QJsonDocument(listing).toJson(QJsonDocument::Compact)));
    }
    return cutToBudget(block, budget, true);
}

QJsonValue ContextManager::buildUserContent(const QString &text, const QJsonObject &extras, bool compact)
{
    const QJsonArray files = extras.value(QStringLiteral("attached_files")).toArray();
    const QJsonArray folders = extras.value(QStringLiteral("attached_folders")).toArray();
    if (files.isEmpty() && folders.isEmpty())
        return QJsonValue::Null;
    QString content = text;
    if (!files.isEmpty())
        content += AgentV2Util::attachedFilesHeader();
    int budget = kContentBudget;
    QJsonArray images;
    for (const QJsonValue &value : files) {
        if (!value.isObject())
            continue;
        const QJsonObject entry = value.toObject();
        const bool image = trimmedMember(entry, "kind").toLower() == QLatin1String("image");
        if (!image || isSvgImage(entry)) {
            content += injectAttachedFile(entry, budget, compact);
        } else if (compact) {
            content += tr("\n[Attached image omitted this round: %1; do not Read this path: %2]\n")
                           .arg(entry.value(QStringLiteral("name")).toString(), entry.value(QStringLiteral("path")).toString());
        } else {
            const QString url = imageDataUrl(entry, &content);
            if (url.isEmpty())
                continue;
            images.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("image_url")},
                                      {QStringLiteral("image_url"), QJsonObject{{QStringLiteral("url"), url}}}});
            content += tr("\n[Attached image — already visible in this message as image content; do not "
                          "Read/SearchAttachDoc/Grep this path: %1]\n")
                           .arg(entry.value(QStringLiteral("path")).toString());
        }
    }
    content += injectAttachedFolders(extras, budget, compact);
    if (images.isEmpty())
        return content;
    QJsonArray parts{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), content}}};
    for (const QJsonValue &image : qAsConst(images))
        parts.append(image);
    return parts;
}

QString ContextManager::userContentText(const QString &text, const QJsonArray &files)
{
    if (files.isEmpty())
        return text;
    const QJsonValue content = buildUserContent(text, QJsonObject{{QStringLiteral("attached_files"), files}}, false);
    if (content.isString())
        return content.toString();
    QString joined;
    for (const QJsonValue &part : content.toArray()) {
        if (part.toObject().value(QStringLiteral("type")).toString() == QLatin1String("text"))
            joined += part.toObject().value(QStringLiteral("text")).toString();
    }
    return joined.isEmpty() ? text : joined;
}

} // namespace AgentV2
