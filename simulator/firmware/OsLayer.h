#pragma once

// The small real-time OS interface the firmware is written against, mapped onto
// host threads, Qt synchronisation, the host clock and the host file system.

#include <QtGlobal>

#include <cstddef>
#include <cstdint>

class OSThreadWrapper;
class QMutex;
class QSemaphore;
class QFile;

using OsTaskFunction = void (*)(void *argument);

struct OsTaskDefinition {
    const char *name = nullptr;
    OsTaskFunction function = nullptr;
    int priorityClass = 3;
    quint32 stackSize = 0;
};

// Tasks
OSThreadWrapper *osTaskCreate(const char *name, int priorityClass, quint32 stackSize,
                              OsTaskFunction function, void *argument);
OSThreadWrapper *osTaskCreateFromDef(const OsTaskDefinition *definition, void *argument);
void osTaskSuspend(OSThreadWrapper *task);
void osTaskResume(OSThreadWrapper *task);
void osTaskDelete(OSThreadWrapper *task);
void osTaskExitSelf();
bool osTaskIsRunning(OSThreadWrapper *task);
bool osTaskStopRequested();

// Synchronisation; every operation ignores an absent handle.
using OsMutex = QMutex;
using OsSemaphore = QSemaphore;
OsMutex *osMutexCreate();
void osMutexDelete(OsMutex *mutex);
void osMutexLock(OsMutex *mutex);
void osMutexUnlock(OsMutex *mutex);
void osSemaphoreCreate(OsSemaphore **handle);
void osSemaphoreDelete(OsSemaphore **handle);
void osSemaphoreRelease(OsSemaphore *handle);
void osSemaphoreAcquire(OsSemaphore *handle);
// Waits at most `ms` milliseconds; false when the time ran out.
bool osSemaphoreAcquireFor(OsSemaphore *handle, int ms);

// Locks an OS-layer mutex for a scope; an absent mutex is ignored.
class OsMutexLocker
{
public:
    explicit OsMutexLocker(OsMutex *mutex) : m_mutex(mutex) { osMutexLock(m_mutex); }
    ~OsMutexLocker() { osMutexUnlock(m_mutex); }
    OsMutexLocker(const OsMutexLocker &) = delete;
    OsMutexLocker &operator=(const OsMutexLocker &) = delete;

private:
    OsMutex *m_mutex;
};

// Time, memory, random numbers
qint64 osGetTickMs();
void osMsleep(int ms);
// year % 100, month 1-12, day, hour, minute, second, day of week (0 = Sunday)
void osLocalTime(quint8 record[7]);
quint32 osRandom32();
void *osMalloc(std::size_t n);
void osFree(void *block);

// Files, with FatFs-style result codes
enum FsResult : int {
    FR_OK = 0,
    FR_DISK_ERR = 1,
    FR_NO_FILE = 4,
    FR_INVALID_OBJECT = 9,
};
enum FsOpenMode : int {
    FsModeWrite = 0x02,
    FsModeCreateNew = 0x04,
    FsModeCreateAlways = 0x08,
};

struct FsFileInfo {
    quint32 size = 0;
    quint16 date = 0;
    quint16 time = 0;
    quint8 attributes = 0;
    char name[256] = {};
};

using FsFile = QFile;

QString fsResolvePath(const char *path);
void fsSetRoot(const char *root);
QString fsRoot();
int fsOpen(FsFile **handle, const char *path, int mode);
int fsRead(FsFile *handle, void *buffer, quint32 n, quint32 *count);
int fsWrite(FsFile *handle, const void *data, quint32 n, quint32 *count);
int fsSeek(FsFile *handle, quint32 position);
int fsClose(FsFile **handle);
int fsStat(const char *path, FsFileInfo *info);
const char *fsErrorText(int code);

// Network identity of the host interface "eth0"; 0 or nothing written when absent.
quint32 netLocalIp();
quint32 netLocalMask();
void netLocalMac(quint8 mac[6]);
