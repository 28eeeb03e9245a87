#pragma once

#include <QString>

class QImage;

// Images dropped, pasted or edited in the chat are written as PNG files into
// "corvid-ai-dropped-images" under the user's own cache folder (owner-only),
// one sub-folder per session, so that deleting a session deletes its images.

// The folder of a session's images; the common folder for an empty id; empty for an id that is no plain name.
QString droppedImagesFolder(const QString &sessionId = QString());
// Returns the "file:" token of the new file, empty on failure.
QString saveDroppedImage(const QImage &image, const QString &stem, const QString &sessionId = QString());
// Removes the session's image folder; true when nothing of it is left.
bool removeDroppedImagesOfSession(const QString &sessionId);
