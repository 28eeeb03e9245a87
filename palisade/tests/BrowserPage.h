#pragma once

#include <modbus/tests/ModbusPeers.h>

#include <QFileInfo>
#include <QProcessEnvironment>
#include <QString>

#include <string>

// A page of the runtime's web gateway in Debian's chromium, headless, driven
// line by line by tests/data/web_road.js (its commands are listed there).
class BrowserPage : public ScriptPeer
{
public:
    // With `appScript`, the page runs that file as its script in place of the runtime's.
    bool open(quint16 httpPort, const std::function<void()> &idle = {}, const QByteArray &host = "127.0.0.1",
              const QByteArray &appScript = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NPM_PEERS"), QStringLiteral(NPM_PEERS_DIR));
        if (!startProgram(QStringLiteral("node"), {QStringLiteral(WEB_ROAD_SCRIPT)}, env)) {
            m_openFailure = startFailure();
            return false;
        }
        const QByteArray answer = command("open http://" + host + ':' + QByteArray::number(httpPort) + "/"
                                         + (appScript.isEmpty() ? QByteArray() : ' ' + appScript),
                                     150000, idle);
        if (answer == "ok")
            m_openFailure.clear();
        else if (answer.isEmpty())
            m_openFailure = QStringLiteral("no answer to open within 150 s");
        else
            m_openFailure = QStringLiteral("open answered: ") + QString::fromUtf8(answer);
        return m_openFailure.isEmpty();
    }
    // Why the last open failed, for the test's message.
    std::string openFailure() const { return m_openFailure.toStdString(); }

    // Whether the browser and its driver are installed; why not, when they are not.
    static bool available(QString *why)
    {
        if (!QFileInfo::exists(QStringLiteral("/usr/bin/chromium")))
            *why = QStringLiteral("Debian's chromium is not installed");
        else if (!QFileInfo::exists(QStringLiteral(NPM_PEERS_DIR "/puppeteer-core/package.json")))
            *why = QStringLiteral("puppeteer-core is not installed (scripts/install-deps.sh)");
        return why->isEmpty();
    }

private:
    QString m_openFailure;
};
