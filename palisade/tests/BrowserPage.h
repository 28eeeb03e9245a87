#pragma once

#include <modbus/tests/ModbusPeers.h>

#include <QFileInfo>
#include <QProcessEnvironment>
#include <QString>

// A page of the runtime's web gateway in Debian's chromium, headless, driven
// line by line by tests/data/web_road.js (its commands are listed there).
class BrowserPage : public ScriptPeer
{
public:
    bool open(quint16 httpPort, const std::function<void()> &idle = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NPM_PEERS"), QStringLiteral(NPM_PEERS_DIR));
        return startProgram(QStringLiteral("node"), {QStringLiteral(WEB_ROAD_SCRIPT)}, env)
               && command("open http://127.0.0.1:" + QByteArray::number(httpPort) + "/", 150000, idle) == "ok";
    }

    // Whether the browser and its driver are installed; why not, when they are not.
    static bool available(QString *why)
    {
        if (!QFileInfo::exists(QStringLiteral("/usr/bin/chromium")))
            *why = QStringLiteral("Debian's chromium is not installed");
        else if (!QFileInfo::exists(QStringLiteral(NPM_PEERS_DIR "/puppeteer-core/package.json")))
            *why = QStringLiteral("puppeteer-core is not installed (scripts/install-deps.sh)");
        return why->isEmpty();
    }
};
