#pragma once

#include <QByteArray>
#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// What every fuzz target needs before its first input: an application object
// and silence from the message handler, since junk input is reported on
// every call.
inline void fuzzQuietApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        (void)new QCoreApplication(argc, argv);  // lives as long as the process
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
}

inline QByteArray fuzzBytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), int(size));
}

// A broken invariant: a finding, reported as libFuzzer reports a crash.
[[noreturn]] inline void fuzzFail(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}
