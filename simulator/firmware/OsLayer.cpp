#include "OsLayer.h"

#include "OSThreadWrapper.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QtDebug>

#include <cstdlib>
#include <cstring>

namespace {

thread_local QString t_fileRoot;

QThread::Priority priorityOfClass(int priorityClass)
{
    switch (priorityClass) {
    case 0: return QThread::IdlePriority;
    case 1: return QThread::LowestPriority;
    case 2: return QThread::LowPriority;
    case 4: return QThread::HighPriority;
    case 5:
    case 6: return QThread::HighestPriority;
    default: return QThread::NormalPriority;
    }
}

QElapsedTimer &processClock()
{
    static QElapsedTimer clock;
    return clock;
}

QNetworkInterface hostInterface()
{
    return QNetworkInterface::interfaceFromName(QStringLiteral("eth0"));
}

const QNetworkAddressEntry *firstIpv4(const QList<QNetworkAddressEntry> &entries)
{
    for (const QNetworkAddressEntry &entry : entries) {
        if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
            return &entry;
    }
    return nullptr;
}

} // namespace

OSThreadWrapper *osTaskCreate(const char *name, int priorityClass, quint32 stackSize,
                              OsTaskFunction function, void *argument)
{
    if (!function)
        return nullptr;
    auto *task = new OSThreadWrapper(function, argument);
    task->setObjectName(QString::fromUtf8(name ? name : ""));
    if (stackSize != 0)
        task->setStackSize(stackSize);
    task->start(priorityOfClass(priorityClass));
    return task;
}

OSThreadWrapper *osTaskCreateFromDef(const OsTaskDefinition *definition, void *argument)
{
    if (!definition || !definition->function)
        return nullptr;
    return osTaskCreate(definition->name, definition->priorityClass, definition->stackSize,
                        definition->function, argument);
}

void osTaskSuspend(OSThreadWrapper *task)
{
    if (task)
        task->suspend();
}

void osTaskResume(OSThreadWrapper *task)
{
    if (task)
        task->resume();
}

void osTaskDelete(OSThreadWrapper *task)
{
    if (!task) {
        if (OSThreadWrapper *self = OSThreadWrapper::current())
            self->requestStop();
        else
            QThread::currentThread()->quit();
        return;
    }
    task->requestStop();
    if (task == OSThreadWrapper::current())
        return;
    if (task->wait(5000)) {
        delete task;
        return;
    }
    qWarning("osTaskDelete: thread %s did not exit in 5s", qPrintable(task->objectName()));
}

void osTaskExitSelf()
{
    osTaskDelete(nullptr);
}

bool osTaskIsRunning(OSThreadWrapper *task)
{
    return task && task->isRunning();
}

bool osTaskStopRequested()
{
    OSThreadWrapper *self = OSThreadWrapper::current();
    return self && self->stopRequested();
}

OsMutex *osMutexCreate()
{
    return new QMutex;
}

void osMutexDelete(OsMutex *mutex)
{
    delete mutex;
}

void osMutexLock(OsMutex *mutex)
{
    if (mutex)
        mutex->lock();
}

void osMutexUnlock(OsMutex *mutex)
{
    if (mutex)
        mutex->unlock();
}

void osSemaphoreCreate(OsSemaphore **handle)
{
    if (handle)
        *handle = new QSemaphore(0);
}

void osSemaphoreDelete(OsSemaphore **handle)
{
    if (!handle)
        return;
    delete *handle;
    *handle = nullptr;
}

void osSemaphoreRelease(OsSemaphore *handle)
{
    if (handle)
        handle->release();
}

void osSemaphoreAcquire(OsSemaphore *handle)
{
    if (handle)
        handle->acquire();
}

bool osSemaphoreAcquireFor(OsSemaphore *handle, int ms)
{
    return !handle || handle->tryAcquire(1, ms);
}

qint64 osGetTickMs()
{
    static const bool started = [] {
        processClock().start();
        return true;
    }();
    Q_UNUSED(started);
    return processClock().elapsed();
}

void osMsleep(int ms)
{
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

void osLocalTime(quint8 record[7])
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    record[0] = static_cast<quint8>(date.year() % 100);
    record[1] = static_cast<quint8>(date.month());
    record[2] = static_cast<quint8>(date.day());
    record[3] = static_cast<quint8>(time.hour());
    record[4] = static_cast<quint8>(time.minute());
    record[5] = static_cast<quint8>(time.second());
    record[6] = static_cast<quint8>(date.dayOfWeek() % 7); // Qt counts Monday 1 .. Sunday 7
}

quint32 osRandom32()
{
    return QRandomGenerator::global()->generate();
}

void *osMalloc(std::size_t n)
{
    if (n == 0)
        return nullptr;
    return std::calloc(1, n);
}

void osFree(void *block)
{
    std::free(block);
}

QString fsResolvePath(const char *path)
{
    if (!path || !*path)
        return {};
    const QString text = QString::fromUtf8(path);
    if (QFileInfo(text).isRelative() && !t_fileRoot.isEmpty())
        return t_fileRoot + QLatin1Char('/') + text;
    return text;
}

void fsSetRoot(const char *root)
{
    t_fileRoot = root ? QString::fromUtf8(root) : QString();
}

QString fsRoot()
{
    return t_fileRoot;
}

int fsOpen(FsFile **handle, const char *path, int mode)
{
    if (!handle)
        return -1;
    *handle = nullptr;
    const QString hostPath = fsResolvePath(path);
    if (hostPath.isEmpty())
        return -1;
    QIODevice::OpenMode openMode = QIODevice::ReadOnly;
    if (mode & FsModeWrite) {
        openMode = (mode & (FsModeCreateNew | FsModeCreateAlways))
                       ? QIODevice::WriteOnly | QIODevice::Truncate
                       : QIODevice::ReadWrite;
    }
    auto *file = new QFile(hostPath);
    if (!file->open(openMode)) {
        delete file;
        return -1;
    }
    *handle = file;
    return 0;
}

int fsRead(FsFile *handle, void *buffer, quint32 n, quint32 *count)
{
    if (count)
        *count = 0;
    if (!handle)
        return -1;
    const qint64 got = handle->read(static_cast<char *>(buffer), n);
    if (got < 0)
        return -1;
    if (count)
        *count = static_cast<quint32>(got);
    return 0;
}

int fsWrite(FsFile *handle, const void *data, quint32 n, quint32 *count)
{
    if (count)
        *count = 0;
    if (!handle)
        return -1;
    const qint64 put = handle->write(static_cast<const char *>(data), n);
    if (put < 0)
        return -1;
    if (count)
        *count = static_cast<quint32>(put);
    return 0;
}

int fsSeek(FsFile *handle, quint32 position)
{
    if (!handle || !handle->seek(position))
        return -1;
    return 0;
}

int fsClose(FsFile **handle)
{
    if (handle && *handle) {
        (*handle)->close();
        delete *handle;
        *handle = nullptr;
    }
    return 0;
}

int fsStat(const char *path, FsFileInfo *info)
{
    if (!path || !info)
        return FR_INVALID_OBJECT;
    const QFileInfo file(fsResolvePath(path));
    if (!file.exists() || !file.isFile())
        return FR_NO_FILE;
    *info = FsFileInfo();
    info->size = static_cast<quint32>(file.size());
    const QByteArray name = file.fileName().toUtf8().left(255);
    std::memcpy(info->name, name.constData(), static_cast<std::size_t>(name.size()));
    return FR_OK;
}

const char *fsErrorText(int code)
{
    static const char *const texts[] = {
        "FR_OK: Success",
        "FR_DISK_ERR: Low-level hardware error",
        "FR_INT_ERR: Assertion failed",
        "FR_NOT_READY: Physical drive not ready",
        "FR_NO_FILE: File not found",
        "FR_NO_PATH: Path not found",
        "FR_INVALID_NAME: Invalid file name",
        "FR_DENIED: Access denied due to prohibited access or directory full",
        "FR_EXIST: File already exists",
        "FR_INVALID_OBJECT: Invalid file or directory object",
        "FR_WRITE_PROTECTED: Physical drive write-protected",
        "FR_INVALID_DRIVE: Invalid logical drive number",
        "FR_NOT_ENABLED: Volume has no work area",
        "FR_NO_FILESYSTEM: No valid FAT volume",
        "FR_MKFS_ABORTED: f_mkfs() aborted due to parameter error",
        "FR_TIMEOUT: Could not get a grant to access the volume within defined period",
        "FR_LOCKED: Operation rejected according to file sharing policy",
        "FR_NOT_ENOUGH_CORE: LFN working buffer could not be allocated",
        "FR_TOO_MANY_OPEN_FILES: Number of open files > _FS_SHARE",
        "FR_INVALID_PARAMETER: Invalid parameter",
    };
    if (code < 0 || code >= static_cast<int>(sizeof(texts) / sizeof(texts[0])))
        return "Unknown error";
    return texts[code];
}

quint32 netLocalIp()
{
    const QList<QNetworkAddressEntry> entries = hostInterface().addressEntries();
    const QNetworkAddressEntry *entry = firstIpv4(entries);
    return entry ? entry->ip().toIPv4Address() : 0;
}

quint32 netLocalMask()
{
    const QList<QNetworkAddressEntry> entries = hostInterface().addressEntries();
    const QNetworkAddressEntry *entry = firstIpv4(entries);
    return entry ? entry->netmask().toIPv4Address() : 0;
}

void netLocalMac(quint8 mac[6])
{
    const QNetworkInterface iface = hostInterface();
    if (!iface.isValid())
        return;
    const QStringList octets = iface.hardwareAddress().split(QLatin1Char(':'));
    if (octets.size() != 6)
        return;
    for (int i = 0; i < 6; ++i)
        mac[i] = static_cast<quint8>(octets[i].toUInt(nullptr, 16));
}
