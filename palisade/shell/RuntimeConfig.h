#pragma once

#include <hmi-schema/HmiSchema.h>

#include <QString>
#include <QStringList>
#include <QVariantMap>

class QCommandLineParser;
class QCoreApplication;

namespace Hmi {

// The runtime's settings: defaults, then the command line, then runtime.json.
struct RuntimeConfig
{
    QString packPath;
    bool sim = false;
    bool offline = false;
    bool noLocal = false;
    bool noNet = false;
    bool debugHud = false;
    bool fullscreen = false;
    bool localEnabled = true;
    bool networkEnabled = true;
    bool hideCursor = false;
    QString fit = QStringLiteral("contain");
    QString platform = QStringLiteral("default");
    // Every server listens on loopback unless runtime.json names another address.
    QString bind = QStringLiteral("127.0.0.1");
    // Names besides its addresses and localhost by which browsers reach the gateway; no other Host is answered.
    QStringList hostNames;
    int httpPort = 8080;
    int wsPort = 8081;
    // Given on the command line: no runtime.json moves them.
    bool httpPortFixed = false;
    bool wsPortFixed = false;
    // Displays (WebSocket connections) one peer may hold open on the gateway; its HTTP requests under way may be as
    // many, and never fewer than a browser's load of one page takes.
    int connectionsPerPeer = 16;
    int transferPort = 47891;
    QString writePolicy = QStringLiteral("full");
    QString provider;
    bool providerExplicit = false;
    int pollMs = 100;
    bool scanOnDemand = true;
    int uiMinFrameMs = 16;
    QString plcEndpoint;
    int plcTimeoutMs = 800;
    QVariantMap simTags;
    int deviceWidth = kUnnamedDeviceWidth;
    int deviceHeight = kUnnamedDeviceHeight;
    QString fontScale = QStringLiteral("auto");
    bool kiosk = false;
    bool requireLogin = false;
    int guestLevel = 0;
    int idleTimeoutSec = 0;
    QString operatorLocale = QStringLiteral("en");
    QString historyLocale = QStringLiteral("startup");
    QString homeScreenId;
    QString missingScreen = QStringLiteral("stay");
    int maxAlarmHistory = 200;
    bool persistAlarmHistory = false;
    bool persistLogs = false;
    int logCapacity = 3600;
    bool animEnabled = true;
    bool allowAnonymousReadonly = false;
    QString templateScreenId;
    // The salted hash of the transfer password, from the runtime's private
    // settings file (never from the pack).
    QString transferUnlockHash;
};

// The options of the runtime, on a parser with the description "HMI Runtime".
void addRuntimeOptions(QCommandLineParser &parser);
// A new record with the defaults and the options of a parsed command line.
RuntimeConfig configFromParser(const QCommandLineParser &parser);
// Processes the application's arguments (help and unknown options end the program).
RuntimeConfig parseCommandLine(const QCoreApplication &app);
// A port option's value bounded to 1..65535.
int boundPort(const QString &text);

// Merges a runtime.json into the record; a missing file changes nothing.
void loadRuntimeJson(RuntimeConfig *config, const QString &path);

} // namespace Hmi
