#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

class QFileSystemWatcher;

// Watches the pack file of a persistent slot and reports when something other
// than the transfer server replaced it with a zip, once the file was quiet
// for a second.
class HmiPackWatcher : public QObject
{
    Q_OBJECT
public:
    explicit HmiPackWatcher(const QString &packPath, QObject *parent = nullptr);

    QString packPath() const { return m_packPath; }
    // Size and modification time in ms as "size:mtime"; empty for no file.
    static QByteArray fileSignature(const QString &path);
    // A change is waiting out its quiet second.
    bool isSettling() const { return m_settle.isActive(); }

public slots:
    void acceptCurrent();

signals:
    void packChanged(QString packPath);

private:
    void rearm();
    void checkPack();

    QString m_packPath;
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer m_settle;
    QByteArray m_handled;
    QByteArray m_rejected;
};
