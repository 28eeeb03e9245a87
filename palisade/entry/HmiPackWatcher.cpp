/*
 * Every folder or file event restarts a one-second single-shot timer, and when it runs out
 * checkPack compares the pack's size and modification time with the signatures already handled or
 * rejected. acceptCurrent records the present file as handled, so a replacement the caller already
 * knows of raises no signal.
 */
#include "HmiPackWatcher.h"

#include <palisade/shell/PackLocation.h>
#include <palisade/shell/RuntimeLog.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>

using namespace Hmi;

HmiPackWatcher::HmiPackWatcher(const QString &packPath, QObject *parent)
    : QObject(parent), m_packPath(QFileInfo(packPath).absoluteFilePath()), m_watcher(new QFileSystemWatcher(this))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(1000);
    connect(&m_settle, &QTimer::timeout, this, &HmiPackWatcher::checkPack);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &HmiPackWatcher::rearm);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &HmiPackWatcher::rearm);
    const QString folder = QFileInfo(m_packPath).absolutePath();
    QDir().mkpath(folder);
    if (!m_watcher->addPath(folder))
        logWarn(QStringLiteral("pack watcher: cannot watch %1").arg(folder));
    rearm();
    // rearm has also started the timer; without this stop, the pack found at construction could be
    // reported as a change.
    m_settle.stop();
}

QByteArray HmiPackWatcher::fileSignature(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return QByteArray();
    return QByteArray::number(info.size()) + ':' + QByteArray::number(info.lastModified().toMSecsSinceEpoch());
}

void HmiPackWatcher::acceptCurrent()
{
    m_handled = fileSignature(m_packPath);
}

void HmiPackWatcher::rearm()
{
    // QFileSystemWatcher drops a file that is removed or renamed over, so its path is added again
    // here; while no file exists, the folder watch reports its arrival.
    if (QFileInfo(m_packPath).isFile() && !m_watcher->files().contains(m_packPath))
        m_watcher->addPath(m_packPath);
    m_settle.start();
}

void HmiPackWatcher::checkPack()
{
    const QByteArray signature = fileSignature(m_packPath);
    if (signature.isEmpty() || signature == m_handled || signature == m_rejected)
        return;
    if (isZipFile(m_packPath)) {
        m_handled = signature;
        logInfo(QStringLiteral("pack watcher: %1 replaced externally, reload").arg(m_packPath));
        emit packChanged(m_packPath);
    } else {
        // Remembered so that later events on the same file do not log again; another size or time
        // gets a new check.
        m_rejected = signature;
        logWarn(QStringLiteral("pack watcher: %1 is not a zip, ignored").arg(m_packPath));
    }
}
