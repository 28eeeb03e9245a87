#pragma once

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The "file:" and "folder:" references of attachments, the turn's record of
// what the user attached ("attached_files" and "attached_folders") and the
// image tests. Paths are compared by their canonical form (links resolved,
// letter case kept), so neither a case variant nor a link inside an attached
// folder reaches a file outside it.

// The images of one turn, shared by the image viewer and the screen capture.
constexpr int kMaxTurnImages = 8;
constexpr qint64 kMaxAttachedImageBytes = 10485760;

QString localPathOfFileRef(const QString &reference);
QString localPathOfFolderRef(const QString &reference);
QString fileRefLocalPath(const QString &reference);
QString attachmentEntryLocalPath(const QJsonObject &entry);
QString entryReference(const QFileInfo &file);
// The given text trimmed when it is a "file:" reference, else "file:" and the absolute path.
QString fileReference(const QFileInfo &file, const QString &given = QString());

// The canonical absolute path of an existing file, else the cleaned absolute path.
QString attachmentPathKey(const QString &path);
// Whether path lies inside folder where both really are, links resolved.
bool isUnderFolder(const QString &path, const QString &folder);
bool isPathAttached(const QString &path, const QJsonObject &turnRecord);
bool isAttachedImage(const QString &path, const QJsonObject &turnRecord);
bool hasAttachedRoots(const QJsonObject &turnRecord);
int attachedImageCount(const QJsonObject &turnRecord);

bool isRasterImageSuffix(const QString &suffix);
bool isSvgSuffix(const QString &suffix);
bool isSvgMime(const QString &mime);
bool isRasterImageMime(const QString &mime);
bool isSvgFile(const QFileInfo &file);
bool isRasterImageFile(const QFileInfo &file);

QJsonObject imageAttachmentEntry(const QFileInfo &file, const QString &reference, const QString &mime);
// What a message says of its references: every existing "file:" file and
// "folder:" folder once, in reference order; the others are left out.
QJsonArray fileAttachmentsJson(const QStringList &references);
QJsonArray folderAttachmentsJson(const QStringList &references);
void mergeAttachedFiles(QJsonObject *turnRecord, const QJsonArray &entries);
