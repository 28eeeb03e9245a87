#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

// Writes a file the user chose, whole, through a temporary file beside it: on
// any failure the file that stood at path stays as it was and a warning box
// names the path and the reason. False when nothing was written.
bool saveExportFile(QWidget *parent, const QString &path, const QByteArray &bytes);
