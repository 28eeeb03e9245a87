#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>

class QByteArray;

// The release check against the maker's update service: one small
// latest.json over https, nothing else is downloaded.
struct UpdateEndpointInfo
{
    bool ok = false;
    QString error;
    QString branch;
    QString versionNumber;
    QString publishVersion;
    QString latestJsonUrl;
};

struct UpdateCheckResult
{
    bool ok = false;
    QString error;
    UpdateEndpointInfo endpoint;
    QString serverVersion;
};

UpdateEndpointInfo resolveUpdateEndpoint(const QString &publishVersion, const QString &baseUrl);
UpdateCheckResult fetchUpdateInfo(const QString &publishVersion, const QString &baseUrl, int timeoutMs,
                                  bool interactive);
bool parseLatestJson(const QByteArray &body, QString *version, QString *error);
int compareVersions(const QString &a, const QString &b);
QList<qint64> splitVersionNumbers(const QString &text);

namespace OnlineUpdate {
// The base URL of the update service.
QString endpoint();
void setEndpoint(const QString &baseUrl);
// Certificates trusted beside the system's, for a test server of one's own.
void setExtraTrustedCertificates(const QList<QSslCertificate> &certificates);
// The folder that holds the maintenance program: the application folder.
QString programFolder();
void setProgramFolder(const QString &folder);
QString maintenanceProgramPath();
QStringList maintenanceArguments();
} // namespace OnlineUpdate
