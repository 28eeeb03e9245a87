// Preloaded into a child IDE of a test: flock() of a file or folder below QUORVANTIS_NOLOCK_FOLDER answers
// ENOLCK, as a network share without a lock service answers every lock.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <unistd.h>

static int belowNoLockFolder(int descriptor)
{
    const char *folder = getenv("QUORVANTIS_NOLOCK_FOLDER");
    if (!folder || !*folder)
        return 0;
    char link[64];
    char path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return 0;
    path[length] = '\0';
    const size_t prefix = strlen(folder);
    return strncmp(path, folder, prefix) == 0 && (path[prefix] == '/' || path[prefix] == '\0');
}

int flock(int descriptor, int operation)
{
    static int (*system)(int, int);
    if (!system)
        system = (int (*)(int, int))dlsym(RTLD_NEXT, "flock");
    if (belowNoLockFolder(descriptor)) {
        errno = ENOLCK;
        return -1;
    }
    return system(descriptor, operation);
}
