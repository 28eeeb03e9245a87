#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The steps a session file has taken since it was last written whole, kept beside it one JSON object a line. The
// first line names the bytes of the session file it follows, so a journal left by a stop between a whole write
// and the journal's removal is known and not replayed over the file that already holds it. Each later line is one
// save: the message count, the messages added or changed, and the changes of the other keys, down to the key or
// the array's new items that changed.
namespace SessionJournal {

QString pathOf(const QString &sessionFile);

// The deepest nesting of arrays and objects the reader (QJsonDocument::fromJson) takes, a document's own root
// counted.
constexpr int kReadableDepth = 1024;
// The content with each array or object that would lie past kReadableDepth in the session file carried as its
// compact JSON text instead, so that the file is one its reader reads; the content itself where none does.
QJsonObject withinReadableDepth(const QJsonObject &content);
// Whether the reader takes this line of a journal as the object it holds.
bool readsBack(const QByteArray &line);

// The first line of a journal following a session file of these bytes.
QByteArray headerLine(const QByteArray &sessionFileBytes);
// The line that takes a session file's content from before to after; empty when they are equal.
QByteArray stepLine(const QJsonObject &before, const QJsonObject &after);

// The session file's content with the journal's steps applied. A journal that follows other bytes is left out;
// a torn last line (a stop in the middle of an append) and a line that cannot be applied are left out with a
// note, and every other line is applied.
QJsonObject replay(const QByteArray &sessionFileBytes, const QByteArray &journal, QStringList *notes);

// The session file at this path and the journal beside it; false with a reason when the file cannot be read or is
// no JSON object.
bool read(const QString &sessionFile, QJsonObject *content, QString *error, QStringList *notes = nullptr);

} // namespace SessionJournal
