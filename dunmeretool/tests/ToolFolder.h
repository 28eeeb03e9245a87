#pragma once

#include <QString>
#include <QTemporaryDir>

// A tool base folder laid out from the installation's data files, as the
// plug-in hands it over (with a trailing separator), made the tool's base folder.
class ToolFolder
{
public:
    ToolFolder();
    ~ToolFolder();

    QString path() const;  // ends with '/'
    QString file(const QString &relative) const;
    void write(const QString &relative, const QByteArray &bytes) const;
    void remove(const QString &relative) const;

private:
    QTemporaryDir dir;
};
