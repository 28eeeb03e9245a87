#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// Sets an environment variable for one scope and restores the previous state.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    bool m_wasSet;
    QByteArray m_old;
};

// Debian's python3, which has fontTools, first on the search path.
inline QByteArray pathWithDebianPython()
{
    return QByteArray("/usr/bin:") + qgetenv("PATH");
}

// The built-in font copied out, to be named by HMI_FONT_TTF: it then ranks
// first and subsets in a fraction of the time of the large system fonts.
inline QString copyOfBuiltinUiFont(const QTemporaryDir &dir)
{
    const QString path = dir.path() + QStringLiteral("/builtin-ui.ttf");
    QFile::remove(path);
    QFile::copy(QStringLiteral(":/hmi/fonts/ui-fallback.ttf"), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// Both of the above for a test that saves packs.
struct FastUiFontEnv
{
    QTemporaryDir dir;
    ScopedEnv path{"PATH", pathWithDebianPython()};
    ScopedEnv font{"HMI_FONT_TTF", copyOfBuiltinUiFont(dir).toUtf8()};
};
