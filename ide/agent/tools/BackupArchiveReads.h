#pragma once

#include <QDomDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// Single items read back from a turn backup archive and its AI sidecars,
// without touching the open project or the archive. Every failure fills the
// code (and, where it has one, the text) and answers false; each out-argument
// may be null.

// A tool path as a key: trimmed, '/' separators, no leading '/', no "//".
QString normalizeToolPath(const QString &path);

// "<folder>/<complete base name>.ai_ld.json" / ".ai_json.json"; empty for an empty archive path.
QString aiLdSidecarPath(const QString &archivePath);
QString aiJsonSidecarPath(const QString &archivePath);
bool readAiLdSidecarEntry(const QString &archivePath, const QString &toolPath, QJsonObject *entry, QString *code,
                          QString *text);
bool readAiJsonSidecarEntry(const QString &archivePath, const QString &toolPath, QJsonObject *entry, QString *code,
                            QString *text);

// One backed-up file, by its path relative to the project folder; a file
// encrypted with its block's password is deciphered in a temporary copy.
bool readBackupArchiveEntry(const QString &archivePath, const QString &relativeFile, const QString &password,
                            QString *content, QString *code, QString *text, QString *matchedEntry = nullptr);
bool readExtractedBackupFile(const QString &filePath, const QString &password, QString *content, QString *code,
                             QString *text);

// The backed-up "PRJ/Project.xml" and the rows of one user variable table in it.
bool loadBackupProjectXml(const QString &archivePath, QDomDocument *document, QString *code);
bool readUserVarRowsFromProjectXml(const QDomDocument &document, const QString &toolPath, QJsonArray *rows,
                                   QString *code);
// The table as compact AI JSON text: {"content_shape": "json", "content": {"vars": [...]}}.
bool readBackupUserVarTable(const QString &archivePath, const QString &toolPath, QString *text, QString *code);
// {name, type, at, init, comment} of one stored row; empty when the row has no name.
QJsonObject userVarRowToJson(const QDomElement &row);
