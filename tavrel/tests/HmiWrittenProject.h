#pragma once

// What a save would write of a project: every root file and screen, and the pictures' names.
#include <tavrel/store/HmiProjectStore.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QStringList>

inline QByteArray hmiWrittenProject(const HmiProjectStore &store)
{
    QByteArray all;
    for (const QString &file : store.writtenRootFiles())
        all += QJsonDocument(store.rootFileJson(file, true)).toJson(QJsonDocument::Compact);
    for (const HmiScreenRef &entry : store.index().screens)
        all += entry.screenId.toUtf8() + entry.file.toUtf8()
               + QJsonDocument(store.documents().value(entry.screenId).toJson()).toJson(QJsonDocument::Compact);
    // In name order: a hash's order differs between two copies of the same pictures.
    QStringList pictures = store.assets().keys();
    pictures.sort();
    for (const QString &picture : pictures)
        all += picture.toUtf8();
    return all;
}
