#pragma once

#include <QDomDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// Single items read back from a turn backup archive and its AI sidecars,
// without touching the open project or the archive. Every failure fills the
// code (and, where it has one, the text) and answers false; each out-argument
// may be null.

// The archive password is the project's own: a protected project's backup
// is packed with it and carries its side files inside as entries; an
// unprotected one is packed plain with the side files beside it.

// A tool path as a key: trimmed, '/' separators, no leading '/', no "//".
QString normalizeToolPath(const QString &path);

// "<absolute folder>/<name without its last suffix><suffix>"; empty for an empty archive path.
QString backupSideFilePath(const QString &archivePath, const QString &suffix);
// The side files ".ai_ld.json" and ".ai_json.json".
QString aiLdSidecarPath(const QString &archivePath);
QString aiJsonSidecarPath(const QString &archivePath);
// The entry inside a protected backup that holds the side file of that
// suffix (".tree_paths.json", ".ai_ld.json", ".ai_json.json").
QString backupInnerSideEntry(const QString &suffix);
// The side file beside the archive, else its entry inside the archive.
bool readBackupSideFile(const QString &archivePath, const QString &suffix, const QString &archivePassword,
                        QByteArray *bytes);
bool readAiLdSidecarEntry(const QString &archivePath, const QString &toolPath, QJsonObject *entry, QString *code,
                          QString *text, const QString &archivePassword = QString());
bool readAiJsonSidecarEntry(const QString &archivePath, const QString &toolPath, QJsonObject *entry, QString *code,
                            QString *text, const QString &archivePassword = QString());

// One backed-up file, by its path relative to the project folder, read in
// memory; a file encrypted with its block's password (the block's password
// record) is deciphered in memory, so its plain text never reaches the disk.
bool readBackupArchiveEntry(const QString &archivePath, const QString &relativeFile, const QString &password,
                            QString *content, QString *code, QString *text, QString *matchedEntry = nullptr,
                            const QString &archivePassword = QString());
bool readExtractedBackupFile(const QString &filePath, const QString &password, QString *content, QString *code,
                             QString *text);

// The backed-up "PRJ/Project.xml" and the rows of one user variable table in it.
bool loadBackupProjectXml(const QString &archivePath, QDomDocument *document, QString *code,
                          const QString &archivePassword = QString());
bool readUserVarRowsFromProjectXml(const QDomDocument &document, const QString &toolPath, QJsonArray *rows,
                                   QString *code);
// The table as compact AI JSON text: {"content_shape": "json", "content": {"vars": [...]}}.
bool readBackupUserVarTable(const QString &archivePath, const QString &toolPath, QString *text, QString *code,
                            const QString &archivePassword = QString());
// {name, type, at, init, comment} of one stored row; empty when the row has no name.
QJsonObject userVarRowToJson(const QDomElement &row);
