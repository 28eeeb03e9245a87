#pragma once

// The project's commands on its pictures: write one (a new file or new bytes for one) and remove one, each one
// change of the document through HmiProjectStore::apply and one step of its history, whichever road gives it
// (the Resources page, the gallery, the assistant's tools, a test). The files on disk follow at the next save.

#include <tavrel/TavrelModelExport.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

class HmiProjectStore;

// The element properties that name a picture of the project.
TAVREL_MODEL_EXPORT extern const char *const kHmiPictureProps[3];

struct [[nodiscard]] HmiPictureCommandResult
{
    // Empty when made; else why not, and nothing changed.
    QString refusal;
    // The picture's path in the project, as written.
    QString path;
    bool taken() const { return refusal.isEmpty(); }
};

class TAVREL_MODEL_EXPORT HmiPictureCommands
{
    Q_DECLARE_TR_FUNCTIONS(HmiPictureCommands)
public:
    explicit HmiPictureCommands(HmiProjectStore &store) : m_store(store) {}

    // The path the project holds a picture under: trimmed, with forward slashes.
    static QString cleanedPath(const QString &path);
    // Why no picture may be written under that path (none, or one leaving the pack's folder); empty when one may.
    static QString pathRefusal(const QString &path);
    // Why that picture cannot be removed (no such picture, or the component catalogue); empty when it can.
    QString removalRefusal(const QString &path) const;
    // The wanted path when no picture holds it, else the first of name_2, name_3, ... beside it; empty for a
    // path no picture may take.
    QString freePath(const QString &wanted) const;
    // The step "Edit <path>".
    HmiPictureCommandResult write(const QString &path, const QByteArray &bytes);
    HmiPictureCommandResult remove(const QString &path);
    // "<screen>/<element>" of each element that shows the picture.
    QStringList users(const QString &path) const;

private:
    HmiProjectStore &m_store;
};
