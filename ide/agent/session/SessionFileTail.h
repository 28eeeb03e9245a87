#pragma once

#include <QJsonObject>
#include <QString>

// The "session" object of a session file (its id, title, model and project) read from the file's last bytes alone,
// for a list of chats that must not read every chat whole: the writer writes the file's keys sorted, "session"
// last. False where those bytes alone do not tell it: a journal beside the file (its steps may change the title),
// another layout, or an object that names no project folder (its messages name it then, and a project of no id
// tells its chats by that folder).
bool readSessionObjectFromTail(const QString &sessionFile, QJsonObject *session);
