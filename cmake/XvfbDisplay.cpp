/*
 * Drives an X display through child processes, in one of two ways: start() launches an Xvfb server
 * on a number that looks free, while useOwnDisplay() takes the number from DISPLAY and starts no
 * server. Both store m_number, from which name() builds the DISPLAY value for openbox and xdotool,
 * so one of them has to succeed before startWindowManager() or xdotool() is called. grab() reads
 * the file Xvfb keeps in the folder given to start(). Failing steps leave their reason in
 * m_failure.
 */
#include "XvfbDisplay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>
#include <QtEndian>

#include <functional>

namespace {

bool displayTaken(int number)
{
    // Either the socket or the lock file marks a number as used, even one left behind by a server
    // that has ended.
    return QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))
           || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number));
}

// Waits, without handling the test's own events, until the check holds or the process ends.
bool waitWhileRunning(const QProcess &process, const std::function<bool()> &check, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The check runs before the state and the time are looked at, so a condition that already
    // holds counts even if the process has ended.
    while (!check()) {
        if (process.state() == QProcess::NotRunning || timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(20);
    }
    return true;
}

void endProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    // A polite end lets Xvfb remove its socket and lock file; after a kill they would stay and
    // block the number.
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(2000);
    }
}

} // namespace

XvfbDisplay::~XvfbDisplay()
{
    // The window manager is a client of the server, so it goes first. On a borrowed display
    // m_server never ran and endProcess() returns at once.
    endProcess(m_windowManager);
    endProcess(m_server);
}

bool XvfbDisplay::start(const QString &folder, int width, int height)
{
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/Xvfb"))) {
        m_failure = QStringLiteral("Xvfb is not installed (xvfb)");
        return false;
    }
    m_folder = folder;
    // Spreads programs that run side by side: process 1234 gives 200 + 34 = 234 and tries 234, 237
    // and so on up to 432.
    const int first = 200 + int(QCoreApplication::applicationPid() % 400);
    for (int number = first; number < first + 200; number += 3) {
        if (displayTaken(number))
            continue;
        m_server.start(QStringLiteral("/usr/bin/Xvfb"),
                       {QStringLiteral(":%1").arg(number), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                        QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(width).arg(height),
                        QStringLiteral("-fbdir"), folder});
        // A program that cannot be launched would fail the same way on the next number, so the
        // search ends here.
        if (!m_server.waitForStarted(5000))
            break;
        if (waitWhileRunning(m_server, [number] { return QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)); },
                             10000)) {
            m_number = number;
            return true;
        }
        endProcess(m_server);  // another server took the number first
    }
    m_failure = QStringLiteral("no X display could be started: ") + QString::fromUtf8(m_server.readAllStandardError());
    return false;
}

bool XvfbDisplay::useOwnDisplay()
{
    // Accepts ":99" and ":99.0", both giving 99, but not "localhost:10.0", because name() can only
    // rebuild the local form.
    static const QRegularExpression local(QStringLiteral("^:(\\d+)(\\.\\d+)?$"));
    const QRegularExpressionMatch match = local.match(qEnvironmentVariable("DISPLAY"));
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !match.hasMatch()) {
        m_failure = QStringLiteral("the test program runs on no X display (Xvfb, from xvfb)");
        return false;
    }
    m_number = match.captured(1).toInt();
    return true;
}

bool XvfbDisplay::startWindowManager()
{
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/openbox"))) {
        m_failure = QStringLiteral("openbox is not installed");
        return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), name());
    m_windowManager.setProcessEnvironment(environment);
    m_windowManager.start(QStringLiteral("/usr/bin/openbox"), {QStringLiteral("--sm-disable")});
    // Running once it owns the screen's window manager selection.
    const bool up = m_windowManager.waitForStarted(5000)
                    && waitWhileRunning(m_windowManager, [this] {
                           // get_desktop fails until a window manager announces its desktops on
                           // the screen, so its exit code shows readiness.
                           bool ok = false;
                           xdotool({QStringLiteral("get_desktop")}, &ok);
                           return ok;
                       }, 10000);
    if (!up)
        m_failure = QStringLiteral("openbox did not come up: ") + QString::fromUtf8(m_windowManager.readAllStandardError());
    return up;
}

QByteArray XvfbDisplay::xdotool(const QStringList &arguments, bool *ok) const
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), name());
    tool.setProcessEnvironment(environment);
    tool.start(QStringLiteral("xdotool"), arguments);
    const bool done = tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    // Tells a failed run from one that succeeded and printed nothing, as both return an empty
    // array.
    if (ok)
        *ok = done;
    return done ? tool.readAllStandardOutput() : QByteArray();
}

QImage XvfbDisplay::grab() const
{
    // The frame buffer file is an XWD image: a header of big-endian 32-bit
    // fields, the window name, the colour map, then the pixels of the screen.
    QFile file(m_folder + QStringLiteral("/Xvfb_screen0"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // The fixed part of an XWD header is 25 fields of 4 bytes; the highest one read below is 19,
    // at bytes 76 to 79.
    if (bytes.size() < 100)
        return {};
    const auto field = [&bytes](int index) { return qFromBigEndian<quint32>(bytes.constData() + 4 * index); };
    const quint32 headerSize = field(0), width = field(4), height = field(5), bitsPerPixel = field(11),
                  bytesPerLine = field(12), colours = field(19);
    // Each colour map entry takes 12 bytes: a header of 160 and 256 colours put the pixels at 160
    // + 3072 = 3232. The sum is 64-bit so that large fields cannot wrap around and pass the size
    // check.
    const qint64 start = qint64(headerSize) + qint64(colours) * 12;
    if (bitsPerPixel != 32 || width == 0 || height == 0 || start + qint64(bytesPerLine) * height > bytes.size())
        return {};
    // QImage only wraps the memory it is given, so copy() has to take the pixels before bytes is
    // destroyed.
    return QImage(reinterpret_cast<const uchar *>(bytes.constData() + start), int(width), int(height), int(bytesPerLine),
                  QImage::Format_RGB32)
        .copy();
}

XvfbDisplay *XvfbDisplay::ownDesktop(QString *failure)
{
    // On success the caller owns the object, and deleting it ends the window manager.
    auto *display = new XvfbDisplay;
    if (display->useOwnDisplay() && display->startWindowManager())
        return display;
    *failure = display->failure();
    delete display;
    return nullptr;
}
