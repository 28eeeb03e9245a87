/*
 * Resolves a backup archive path and a tool path to one sidecar snapshot, one file's text or one
 * user variable table. Both sidecar readers run through a single routine driven by a constant
 * record per kind. The file readers find an entry by its normalised path, take its bytes and
 * decipher them when they form a container. The table reader loads the project XML, then descends
 * from device to workspace, tab and rows. No state is kept between calls, so each call reads the
 * archive or side file again, and the first step that fails decides the code.
 */
#include "BackupArchiveReads.h"

#include <app/ArchiveContainer.h>
#include <app/FolderArchive.h>
#include <foundation/xml/DomReader.h>
#include <frames/AiFrameRecords.h>
#include <plcmodel/PLC_DataType.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace {

// Lets a reader report and leave in one statement, as "return fail(...)". Without a textValue the
// caller's text is emptied, so a message from an earlier call does not linger.
bool fail(QString *code, QString *text, const QString &codeValue, const QString &textValue = QString())
{
    if (code)
        *code = codeValue;
    if (text)
        *text = textValue;
    return false;
}

// The sidecars differ in their file, their texts and what counts as content.
struct SidecarKind
{
    // Must equal the context named in the record's QT_TRANSLATE_NOOP entries; otherwise the lookup
    // finds no translation and the English source is shown.
    const char *context;
    const char *prefix;  // "ld" or "json" in the codes
    const char *missing;
    const char *unreadable;
    const char *invalid;
    const char *emptyPath;
    // Holds %1, filled with the normalised tool path after translation.
    const char *notFound;
    // Whether a JSON object or array counts as content besides a non-empty string.
    bool structuredContent;
};

// The fields are set by position, so their order must follow the struct. QT_TRANSLATE_NOOP only
// marks the literals; the translation is looked up when a failure is reported, because this
// constant is built before any translator can be installed.
const SidecarKind ldSidecar{
    "BackupAiLdSidecar", "ld",
    QT_TRANSLATE_NOOP("BackupAiLdSidecar",
                      "No AI LD sidecar (.ai_ld.json) for this backup. Re-run after a new user turn so the backup "
                      "includes LD Read-shaped JSON, or use RestoreProjectBackup for whole-project rollback."),
    QT_TRANSLATE_NOOP("BackupAiLdSidecar", "Failed to open AI LD sidecar for this backup"),
    QT_TRANSLATE_NOOP("BackupAiLdSidecar", "AI LD sidecar JSON is invalid"),
    QT_TRANSLATE_NOOP("BackupAiLdSidecar", "Empty tool path for AI LD sidecar lookup"),
    QT_TRANSLATE_NOOP("BackupAiLdSidecar",
                      "No LD AI snapshot for path %1 in this backup sidecar (module may not have been LD, or export "
                      "failed at backup time)."),
    false};

// Only this kind takes structured content: {"vars": []} under "content" is accepted here, while
// the LD kind would report the same entry as not found.
const SidecarKind jsonSidecar{
    "BackupAiJsonSidecar", "json",
    QT_TRANSLATE_NOOP("BackupAiJsonSidecar",
                      "No AI JSON sidecar (.ai_json.json) for this backup. Re-run after a new user turn so the backup "
                      "includes JSON Read-shaped content, or use RestoreProjectBackup for whole-project rollback."),
    QT_TRANSLATE_NOOP("BackupAiJsonSidecar", "Failed to open AI JSON sidecar for this backup"),
    QT_TRANSLATE_NOOP("BackupAiJsonSidecar", "AI JSON sidecar JSON is invalid"),
    QT_TRANSLATE_NOOP("BackupAiJsonSidecar", "Empty tool path for AI JSON sidecar lookup"),
    QT_TRANSLATE_NOOP("BackupAiJsonSidecar",
                      "No JSON AI snapshot for path %1 in this backup sidecar (frame may not be JSON-shaped, or "
                      "export failed at backup time)."),
    true};

// The checks run in a fixed order: archive path, bytes, JSON, tool path, entry. An empty tool path
// is therefore reported only once the sidecar itself has been read. Codes are built from the kind,
// as "backup_ai_ld_sidecar_missing"; the entry is written only on success.
bool readSidecarEntry(const SidecarKind &kind, const QString &archivePath, const QString &archivePassword,
                      const QString &toolPath, QJsonObject *entry, QString *code, QString *text)
{
    auto tr = [&kind](const char *source) { return QCoreApplication::translate(kind.context, source); };
    const QString prefix = QStringLiteral("backup_ai_%1_sidecar_").arg(QLatin1String(kind.prefix));
    const QString suffix = QStringLiteral(".ai_%1.json").arg(QLatin1String(kind.prefix));
    const QString path = backupSideFilePath(archivePath, suffix);
    QByteArray bytes;
    if (path.isEmpty())
        return fail(code, text, prefix + QStringLiteral("missing"), tr(kind.missing));
    // A file beside the archive wins over the entry inside it. If it exists but cannot be opened,
    // the search ends with "unreadable" and the inner entry is not tried.
    if (QFileInfo(path).isFile()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return fail(code, text, prefix + QStringLiteral("unreadable"), tr(kind.unreadable));
        bytes = file.readAll();
    } else if (!readArchiveEntryBytes(archivePath.trimmed(), backupInnerSideEntry(suffix), archivePassword, bytes)) {
        return fail(code, text, prefix + QStringLiteral("missing"), tr(kind.missing));
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Valid JSON with an array at the top is refused too. An object without "frames" passes and
    // ends as a path that is not found.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return fail(code, text, prefix + QStringLiteral("invalid"), tr(kind.invalid));
    const QJsonObject frames = document.object().value(QStringLiteral("frames")).toObject();
    const QString key = normalizeToolPath(toolPath);
    if (key.isEmpty())
        return fail(code, text, QStringLiteral("backup_path_empty"), tr(kind.emptyPath));
    // The exact key is tried first. The scan then normalises the stored keys and ignores case, so
    // a request for "plc_0/fb/motor" finds the stored key "PLC_0\FB\Motor". It goes on past a
    // matching key whose value is an empty object or no object.
    QJsonObject found = frames.value(key).toObject();
    for (auto it = frames.begin(); found.isEmpty() && it != frames.end(); ++it)
        if (normalizeToolPath(it.key()).compare(key, Qt::CaseInsensitive) == 0)
            found = it.value().toObject();
    const QJsonValue content = found.value(QStringLiteral("content"));
    // toString() is empty for a value that is not a string, so objects and arrays pass only
    // through the second test, and numbers, booleans and null fail both.
    const bool usable = !content.toString().isEmpty()
                        || (kind.structuredContent && (content.isObject() || content.isArray()));
    if (found.isEmpty() || !usable)
        return fail(code, text, QStringLiteral("backup_path_not_in_ai_%1_sidecar").arg(QLatin1String(kind.prefix)),
                    tr(kind.notFound).arg(key));
    if (entry)
        *entry = found;
    return true;
}

// Callers mark their literals with this same context name, which lets the extraction tool collect
// them although translate() sees only a variable here.
QString entryText(const char *source)
{
    return QCoreApplication::translate("BackupArchiveEntry", source);
}

// A backed-up file's bytes as text; a container is deciphered in memory
// with the key of the block's password record.
bool decodeBackupFileBytes(const QByteArray &bytes, const QString &password, QString *content, QString *code,
                           QString *text)
{
    // Starts as the raw bytes: a file that is not a container is returned as it is, and the
    // password is not looked at.
    QByteArray plain = bytes;
    const ArchiveContainerParts parts = parseArchiveContainer(bytes);
    if (parts.ok) {
        if (password.trimmed().isEmpty())
            return fail(code, text, QStringLiteral("backup_entry_encrypted"),
                        entryText(QT_TRANSLATE_NOOP("BackupArchiveEntry", "Backup file is encrypted and no password is "
                                                                          "available on the current frame")));
        const QString key = passwordFromDigestText(password);
        // Stays false when the record yields no key, so that case ends in the same
        // "backup_decrypt_failed" as a decryption that reports failure.
        bool ok = false;
        if (!key.isEmpty())
            plain = decryptArchivePayload(parts.payload, key, &ok);
        if (!ok)
            return fail(code, text, QStringLiteral("backup_decrypt_failed"),
                        entryText(QT_TRANSLATE_NOOP("BackupArchiveEntry", "Failed to decrypt the backed-up editor file")));
    }
    if (content)
        *content = QString::fromUtf8(plain);
    return true;
}

// Answers the name as the archive spells it, since the later read is given that spelling. The
// wanted path must be normalised already; an empty one matches nothing, and among names that
// differ only in case the first listed wins.
QString findEntry(const QStringList &entries, const QString &wanted)
{
    for (const QString &name : entries)
        if (!wanted.isEmpty() && normalizeToolPath(name).compare(wanted, Qt::CaseInsensitive) == 0)
            return name;
    return QString();
}

// A missing child or attribute gives an empty string, so callers cannot tell an absent cell from a
// blank one.
QString cellValue(const QDomElement &row, const char *tag)
{
    return row.firstChildElement(QLatin1String(tag)).attribute(QStringLiteral("value")).trimmed();
}

// The first child of that tag whose attribute equals the value, ignoring case.
QDomElement childNamed(const QDomElement &parent, const QString &tag, const QString &attribute, const QString &value)
{
    for (QDomElement child = parent.firstChildElement(tag); !child.isNull(); child = child.nextSiblingElement(tag)) {
        if (child.attribute(attribute).compare(value, Qt::CaseInsensitive) == 0)
            return child;
    }
    return QDomElement();
}

} // namespace

// For example "/PLC_0\FB//Motor" becomes "PLC_0/FB/Motor". A trailing '/' and the letter case are
// kept, which is why the lookups compare the results ignoring case.
QString normalizeToolPath(const QString &path)
{
    // Paths written on Windows arrive with backslashes.
    QString key = path.trimmed().replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (key.startsWith(QLatin1Char('/')))
        key.remove(0, 1);
    // One pass only halves a long run: "a////b" becomes "a//b" and needs a second pass to reach
    // "a/b".
    while (key.contains(QLatin1String("//")))
        key.replace(QLatin1String("//"), QLatin1String("/"));
    return key;
}

// Only the last suffix is dropped: "b1.prj.data" with ".ai_ld.json" gives "b1.prj.ai_ld.json" in
// the same folder. A relative archive path is resolved against the current working directory.
QString backupSideFilePath(const QString &archivePath, const QString &suffix)
{
    const QString archive = QDir::fromNativeSeparators(archivePath.trimmed());
    if (archive.isEmpty())
        return QString();
    const QFileInfo info(archive);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + suffix;
}

// readSidecarEntry builds this suffix itself from the kind's prefix, so the two must change
// together; the same holds for the JSON path below.
QString aiLdSidecarPath(const QString &archivePath)
{
    return backupSideFilePath(archivePath, QStringLiteral(".ai_ld.json"));
}

QString aiJsonSidecarPath(const QString &archivePath)
{
    return backupSideFilePath(archivePath, QStringLiteral(".ai_json.json"));
}

// ".ai_ld.json" gives "~ai_backup/side.ai_ld.json". The archive's name plays no part, so the entry
// is still found after the archive is renamed, unlike a file beside it.
QString backupInnerSideEntry(const QString &suffix)
{
    // Not hidden, so the folder packer takes it; no PLC or data folder is named so.
    return QStringLiteral("~ai_backup/side") + suffix;
}

bool readBackupSideFile(const QString &archivePath, const QString &suffix, const QString &archivePassword,
                        QByteArray *bytes)
{
    const QString path = backupSideFilePath(archivePath, suffix);
    if (path.isEmpty() || !bytes)
        return false;
    QFile file(path);
    // Unlike in readSidecarEntry, a side file that exists but cannot be opened does not end the
    // search: the entry inside the archive is tried next.
    if (file.open(QIODevice::ReadOnly)) {
        *bytes = file.readAll();
        return true;
    }
    return readArchiveEntryBytes(archivePath.trimmed(), backupInnerSideEntry(suffix), archivePassword, *bytes);
}

// The tool path and the archive password are both strings and stand in another order in
// readSidecarEntry, so the compiler would not notice a swap.
bool readAiLdSidecarEntry(const QString &archivePath, const QString &toolPath, QJsonObject *entry, QString *code,
                          QString *text, const QString &archivePassword)
{
    return readSidecarEntry(ldSidecar, archivePath, archivePassword, toolPath, entry, code, text);
}

bool readAiJsonSidecarEntry(const QString &archivePath, const QString &toolPath, QJsonObject *entry, QString *code,
                            QString *text, const QString &archivePassword)
{
    return readSidecarEntry(jsonSidecar, archivePath, archivePassword, toolPath, entry, code, text);
}

// Two passwords are at work: archivePassword opens the archive, while password is the block's
// record for a file enciphered within it. Either may be needed without the other.
bool readBackupArchiveEntry(const QString &archivePath, const QString &relativeFile, const QString &password,
                            QString *content, QString *code, QString *text, QString *matchedEntry,
                            const QString &archivePassword)
{
    const QString archive = archivePath.trimmed();
    if (archive.isEmpty() || !QFileInfo::exists(archive))
        return fail(code, text, QStringLiteral("backup_not_found"),
                    entryText(QT_TRANSLATE_NOOP("BackupArchiveEntry", "No project backup archive found at the given path")));
    const QStringList entries = listArchiveEntries(archive, archivePassword);
    // An archive that lists no entries is reported as unreadable too, apart from one that lacks
    // just the wanted file.
    if (entries.isEmpty())
        return fail(code, text, QStringLiteral("backup_archive_unreadable"),
                    entryText(QT_TRANSLATE_NOOP("BackupArchiveEntry",
                                                "Failed to list entries in the .prj.data backup archive")));
    const QString wanted = normalizeToolPath(relativeFile);
    const QString entry = findEntry(entries, wanted);
    if (entry.isEmpty())
        return fail(code, text, QStringLiteral("backup_path_not_in_archive"),
                    entryText(QT_TRANSLATE_NOOP("BackupArchiveEntry",
                                                "No archive entry matches this frame path in the backup (looked for "
                                                "relative file %1). The module may not have existed at that snapshot."))
                        .arg(wanted));
    // Set before extraction and decoding, so the caller learns which entry matched even when one
    // of those steps fails.
    if (matchedEntry)
        *matchedEntry = entry;
    QByteArray bytes;
    if (!readArchiveEntryBytes(archive, entry, archivePassword, bytes))
        return fail(code, text, QStringLiteral("backup_extract_failed"),
                    entryText(QT_TRANSLATE_NOOP("BackupArchiveEntry", "Failed to extract the backup entry from .prj.data")));
    return decodeBackupFileBytes(bytes, password, content, code, text);
}

bool readExtractedBackupFile(const QString &filePath, const QString &password, QString *content, QString *code,
                             QString *text)
{
    // Tested apart from opening, so that a missing file and one that cannot be opened get
    // different codes.
    if (!QFileInfo::exists(filePath))
        return fail(code, text, QStringLiteral("backup_entry_missing"),
                    entryText(QT_TRANSLATE_NOOP("BackupArchiveEntry",
                                                "Backup archive entry was extracted but the file is missing")));
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(code, text, QStringLiteral("backup_file_open_failed"),
                    entryText(QT_TRANSLATE_NOOP("BackupArchiveEntry", "Could not open the extracted backup file")));
    return decodeBackupFileBytes(file.readAll(), password, content, code, text);
}

bool loadBackupProjectXml(const QString &archivePath, QDomDocument *document, QString *code,
                          const QString &archivePassword)
{
    if (code)
        code->clear();
    const QString archive = archivePath.trimmed();
    if (!document || archive.isEmpty())
        return fail(code, nullptr, QStringLiteral("invalid_arguments"));
    QString entry;
    for (const QString &name : listArchiveEntries(archive, archivePassword)) {
        // Only letter case and, on Windows, the separator may differ; a leading '/' is not
        // stripped as normalizeToolPath would do. The archive's own spelling is kept for the read
        // below.
        if (QDir::fromNativeSeparators(name).compare(QLatin1String("PRJ/Project.xml"), Qt::CaseInsensitive) == 0) {
            entry = name;
            break;
        }
    }
    if (entry.isEmpty())
        return fail(code, nullptr, QStringLiteral("backup_project_xml_missing"));
    QByteArray bytes;
    if (!readArchiveEntryBytes(archive, entry, archivePassword, bytes))
        return fail(code, nullptr, QStringLiteral("backup_extract_failed"));
    QString message;
    int line = 0;
    // The line and the parser's message become part of the code, so callers must recognise this
    // failure by its prefix and not by equality.
    if (!setBoundedDomContent(*document, bytes, &message, &line))
        return fail(code, nullptr, QStringLiteral("backup_project_xml_invalid:%1:%2").arg(line).arg(message));
    return true;
}

// "PLC_0/User variable/Axis/X" names the table "Axis/X" of the device "PLC_0". The rows are
// emptied before the path is checked, so a failure leaves an empty array and no rows of an earlier
// call.
bool readUserVarRowsFromProjectXml(const QDomDocument &document, const QString &toolPath, QJsonArray *rows,
                                   QString *code)
{
    if (code)
        code->clear();
    if (!rows)
        return fail(code, nullptr, QStringLiteral("invalid_arguments"));
    *rows = QJsonArray();
    // Empty parts are dropped, so "/PLC_0//User variable/Main" still gives three. Only '/'
    // separates here; backslashes are not converted.
    const QStringList parts = toolPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() < 3)
        return fail(code, nullptr, QStringLiteral("invalid_user_var_path"));
    const QString userVariable = QStringLiteral("User variable");
    if (parts.at(1).trimmed().compare(userVariable, Qt::CaseInsensitive) != 0)
        return fail(code, nullptr, QStringLiteral("not_user_var_path"));
    // A table name may itself contain '/', so everything from the third part on is joined again.
    // The check below catches a blank third part; a missing one has already failed the size check.
    const QString table = parts.mid(2).join(QLatin1Char('/')).trimmed();
    if (table.isEmpty())
        return fail(code, nullptr, QStringLiteral("user_var_tab_required"));

    const QString plcName = parts.at(0).trimmed();
    // Without a "devices" element the parent is null and the search under it finds nothing, which
    // ends as "backup_plc_not_found" as well.
    const QDomElement device = childNamed(document.documentElement().firstChildElement(QStringLiteral("devices")),
                                          QStringLiteral("device"), QStringLiteral("name"), plcName);
    if (device.isNull())
        return fail(code, nullptr, QStringLiteral("backup_plc_not_found"));
    // The workspace frame is stored under "<PLC>/User variable"; the PLC part
    // is the PLC's own name, which the project file keeps on the device.
    QDomElement workspace;
    for (QDomElement w = device.firstChildElement(QStringLiteral("workspace_frame")); !w.isNull() && workspace.isNull();
         w = w.nextSiblingElement(QStringLiteral("workspace_frame"))) {
        // The part before the first '/' is not compared: "PLC_9/User variable" under the device
        // "PLC_0" is still taken. The first match ends the loop.
        const QStringList nameParts = w.attribute(QStringLiteral("name")).split(QLatin1Char('/'));
        if (nameParts.size() >= 2 && nameParts.mid(1).join(QLatin1Char('/')).compare(userVariable, Qt::CaseInsensitive) == 0)
            workspace = w;
    }
    if (workspace.isNull())
        return fail(code, nullptr, QStringLiteral("backup_user_var_workspace_missing"));
    const QDomElement tab =
        childNamed(workspace, QStringLiteral("user_var_tab"), QStringLiteral("tab_name"), table);
    if (tab.isNull())
        return fail(code, nullptr, QStringLiteral("backup_user_var_tab_missing"));
    // A tab without this element gives no rows and still succeeds, so an empty array means an
    // empty table. Rows without a name are skipped.
    const QDomElement list = tab.firstChildElement(QStringLiteral("Var_formForm"));
    for (QDomElement row = list.firstChildElement(QStringLiteral("row")); !row.isNull();
         row = row.nextSiblingElement(QStringLiteral("row"))) {
        const QJsonObject object = userVarRowToJson(row);
        if (!object.isEmpty())
            rows->append(object);
    }
    return true;
}

bool readBackupUserVarTable(const QString &archivePath, const QString &toolPath, QString *text, QString *code,
                            const QString &archivePassword)
{
    if (code)
        code->clear();
    if (!text)
        return fail(code, nullptr, QStringLiteral("invalid_arguments"));
    QDomDocument document;
    QJsonArray rows;
    // The order matters: the row reader clears the code on entry, so it must not run after a
    // failed load, whose code would be lost.
    if (!loadBackupProjectXml(archivePath, &document, code, archivePassword) || !readUserVarRowsFromProjectXml(document, toolPath, &rows, code))
        return false;
    *text = aiJsonContentText(QJsonObject{{QStringLiteral("vars"), rows}});
    return true;
}

QJsonObject userVarRowToJson(const QDomElement &row)
{
    // The cells as the user variable table writes them: each a child element
    // whose "value" holds the text; the type is the row's data type element.
    const QString name = cellValue(row, "LabelColumnCommentID");
    if (name.isEmpty())
        return QJsonObject();
    QJsonObject object{{QStringLiteral("name"), name}};
    // A blank value leaves its key out, so a row with only a name becomes {"name": ...}, and
    // readers must take a missing key as blank.
    auto put = [&object](const char *key, const QString &value) {
        if (!value.isEmpty())
            object.insert(QLatin1String(key), value);
    };
    // Elementary types are stored by kind without a name: the type's own text names them.
    const PLC_DataType type(row);
    put("type", type.isValid() ? type.toText().trimmed() : QString());
    put("at", cellValue(row, "AddressColumnId"));
    put("init", cellValue(row, "InitValueColumnId"));
    // The second cell counts only when the first is blank; if both are filled, its text is not
    // reported.
    QString comment = cellValue(row, "ValueColumnCommentID");
    if (comment.isEmpty())
        comment = cellValue(row, "Discription");
    put("comment", comment);
    return object;
}
