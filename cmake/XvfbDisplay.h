#pragma once

#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

// An X server of the test's own (Xvfb) for programs that the IDE starts, so
// that their windows take real input (xdotool) and can be looked at: the
// screen is read from the frame buffer file Xvfb keeps in a folder. Or the
// display the test program itself runs on (xvfb-run's), for its own windows.
class XvfbDisplay
{
public:
    ~XvfbDisplay();

    // A free display number, a screen of that size and its frame buffer in the
    // folder; false with failure() when Xvfb is missing or does not come up.
    bool start(const QString &folder, int width = 1280, int height = 800);
    // The display of this program's own windows, without a server of its own
    // (no frame buffer to grab); false with failure() when it runs on none.
    bool useOwnDisplay();
    // A window manager on the display (openbox), as a desktop has one.
    bool startWindowManager();
    // This program's own display with a window manager on it; null with the reason in *failure.
    static XvfbDisplay *ownDesktop(QString *failure);
    QString name() const { return QStringLiteral(":%1").arg(m_number); }
    QString failure() const { return m_failure; }
    // The whole screen as it is now.
    QImage grab() const;
    // Runs xdotool on the display; its output, or empty with *ok false.
    QByteArray xdotool(const QStringList &arguments, bool *ok = nullptr) const;

private:
    QProcess m_server;
    QProcess m_windowManager;
    QString m_folder;
    QString m_failure;
    int m_number = 0;
};
