/*
 * Asks an update service over https which version it offers and compares version texts.
 * fetchUpdateInfo has resolveUpdateEndpoint turn the publish version and base URL into the address
 * of a latest.json, downloads it under a time and size limit, and passes the body to
 * parseLatestJson. A failure at any of these steps comes back as ok = false with a translated
 * message. compareVersions is left to the caller. The OnlineUpdate functions keep process-wide
 * settings, of which fetchUpdateInfo itself reads only the extra certificates; the base URL is a
 * parameter.
 */
#include "OnlineUpdateCheck.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("OnlineUpdateCheck", text);
}

// Returned by reference, so that the getter and the setter work on the same static. Nothing locks
// it.
QString &endpointSetting()
{
    // The maker's service is named by the release build; other builds have none and say so.
#ifdef QUORVANTIS_UPDATE_URL
    static QString url = QStringLiteral(QUORVANTIS_UPDATE_URL);
#else
    static QString url;
#endif
    return url;
}

QList<QSslCertificate> &extraCertificates()
{
    static QList<QSslCertificate> certificates;
    return certificates;
}

// A latest.json names one version: far below this. A larger answer is no update info and is not read on.
constexpr qint64 kMaxLatestJsonBytes = 64 * 1024;

QString &programFolderSetting()
{
    static QString folder;
    return folder;
}

} // namespace

namespace OnlineUpdate {

QString endpoint() { return endpointSetting(); }
void setEndpoint(const QString &baseUrl) { endpointSetting() = baseUrl; }
void setExtraTrustedCertificates(const QList<QSslCertificate> &certificates) { extraCertificates() = certificates; }

QString programFolder()
{
    // An empty setting means the application's own folder, so setting an empty folder undoes an
    // earlier one.
    return programFolderSetting().isEmpty() ? QCoreApplication::applicationDirPath() : programFolderSetting();
}

void setProgramFolder(const QString &folder) { programFolderSetting() = folder; }

QString maintenanceProgramPath()
{
    return programFolder() + QStringLiteral("/QuorvantisMaintenance.exe");
}

QStringList maintenanceArguments()
{
    // Made absolute, because a relative folder would depend on the working directory of the
    // program that receives it.
    return {QStringLiteral("--update"), QStringLiteral("--install-dir"), QDir(programFolder()).absolutePath()};
}

} // namespace OnlineUpdate

UpdateEndpointInfo resolveUpdateEndpoint(const QString &publishVersion, const QString &baseUrl)
{
    // Filled step by step: a result rejected for its base URL still carries the branch and version
    // number already parsed.
    UpdateEndpointInfo info;
    info.publishVersion = publishVersion.trimmed();
    if (info.publishVersion.isEmpty()) {
        info.error = tr("Publish version is empty. Build with the release pipeline to enable online update.");
        return info;
    }
    static const QRegularExpression pattern(QStringLiteral("^(.+)_(\\d+\\.\\d+\\.\\d+\\.\\d+(?:\\.\\d+)*)$"));
    const QRegularExpressionMatch match = pattern.match(info.publishVersion);
    if (!match.hasMatch()) {
        info.error = tr("Cannot parse publish version \"%1\". Expected like main_1.0.2.202608071445.")
                         .arg(info.publishVersion);
        return info;
    }
    info.branch = match.captured(1);
    info.versionNumber = match.captured(2);
    QString base = baseUrl.trimmed();
    // The path added below starts with a slash of its own. A base of nothing but slashes ends up
    // empty and is refused next.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (base.isEmpty()) {
        info.error = tr("Update server base URL is empty.");
        return info;
    }
    // The answer decides whether an installer runs: it comes over https only.
    if (QUrl(base).scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
        info.error = tr("Update server base URL must use https:\n%1").arg(base);
        return info;
    }
    info.latestJsonUrl = base + QStringLiteral("/update-") + info.branch + QStringLiteral("/latest.json");
    info.ok = true;
    return info;
}

// Blocks its caller, but in a local event loop: timers, paint events and other slots still run
// meanwhile, so callers must expect to be re-entered. timeoutMs limits the whole exchange,
// redirects included. interactive adds only the wait cursor.
UpdateCheckResult fetchUpdateInfo(const QString &publishVersion, const QString &baseUrl, int timeoutMs,
                                  bool interactive)
{
    UpdateCheckResult result;
    result.endpoint = resolveUpdateEndpoint(publishVersion, baseUrl);
    if (!result.endpoint.ok) {
        result.error = result.endpoint.error;
        return result;
    }
    if (interactive)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString url = result.endpoint.latestJsonUrl;
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    // Redirects are followed, but not from https to http, which keeps the https rule of
    // resolveUpdateEndpoint for the whole chain.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (!extraCertificates().isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        // setCaCertificates replaces the list, so the default authorities are taken first and the
        // extra ones added to them.
        QList<QSslCertificate> authorities = ssl.caCertificates();
        authorities += extraCertificates();
        ssl.setCaCertificates(authorities);
        request.setSslConfiguration(ssl);
    }
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    bool tooLarge = false;
    // Nothing reads from the reply before the loop ends, so bytesAvailable is all that has arrived
    // so far. The flag is set before abort, which itself finishes the reply and so quits the loop.
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [reply, &tooLarge] {
        if (reply->bytesAvailable() > kMaxLatestJsonBytes && !tooLarge) {
            tooLarge = true;
            reply->abort();
        }
    });
    timer.start(timeoutMs);
    // For a reply that has already finished, the signal would not come again and the loop would
    // run until the timeout.
    if (!reply->isFinished())
        loop.exec();
    // Override cursors stack, so the one set above is taken off here once, ahead of all the
    // returns that follow.
    if (interactive)
        QApplication::restoreOverrideCursor();
    if (!reply->isFinished()) {
        reply->abort();
        reply->deleteLater();
        result.error = tr("Timed out while fetching update info:\n%1").arg(url);
        return result;
    }
    // Tested before the reply's error: the abort leaves an error too, and the user would read of a
    // cancelled operation instead of the size.
    if (tooLarge) {
        reply->deleteLater();
        result.error = tr("The update info at %1 is larger than %2 bytes, which no update info is; it was not read.")
                           .arg(url).arg(kMaxLatestJsonBytes);
        return result;
    }
    if (reply->error() != QNetworkReply::NoError) {
        result.error = tr("Failed to fetch update info:\n%1\n\n%2").arg(url, reply->errorString());
        reply->deleteLater();
        return result;
    }
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    QString error;
    if (parseLatestJson(body, &result.serverVersion, &error))
        result.ok = true;
    else
        result.error = error;
    return result;
}

// Both out parameters may be null. version is written on success only, error on failure only.
bool parseLatestJson(const QByteArray &body, QString *version, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (body.isEmpty())
        return fail(tr("Empty latest.json."));
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parse);
    if (parse.error != QJsonParseError::NoError || !document.isObject())
        return fail(tr("Invalid latest.json: %1")
                        .arg(parse.error != QJsonParseError::NoError ? parse.errorString() : tr("not an object")));
    // toString gives an empty text for anything but a JSON string, so {"V": 12} is reported like a
    // missing field.
    const QString text = document.object().value(QStringLiteral("V")).toString().trimmed();
    if (text.isEmpty())
        return fail(tr("Field \"V\" not found in latest.json."));
    if (version)
        *version = text;
    return true;
}

// Splits at dots and hyphens and skips empty parts: "1.0-3" gives 1, 0, 3. One part that is no
// number, or too large for 64 bits, empties the whole list, which tells compareVersions to compare
// as text. A time stamp part such as 202608071445 does not fit in 32 bits.
QList<qint64> splitVersionNumbers(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[.\\-]"));
    QList<qint64> numbers;
    for (const QString &part : text.split(separators, Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 value = part.toLongLong(&ok, 10);
        if (!ok)
            return {};
        numbers.append(value);
    }
    return numbers;
}

int compareVersions(const QString &a, const QString &b)
{
    const QString left = a.trimmed();
    const QString right = b.trimmed();
    const QList<qint64> x = splitVersionNumbers(left);
    const QList<qint64> y = splitVersionNumbers(right);
    // Without numbers on both sides the order is that of the characters: "1.10" comes before
    // "1.9b", since '1' sorts before '9'.
    if (x.isEmpty() || y.isEmpty()) {
        const int order = QString::compare(left, right, Qt::CaseSensitive);
        return order < 0 ? -1 : order > 0 ? 1 : 0;
    }
    // Compared number by number, a missing one counting as 0: "1.10" is above "1.9", and "1.2"
    // equals "1.2.0".
    for (int i = 0; i < qMax(x.size(), y.size()); ++i) {
        const qint64 p = x.value(i, 0);
        const qint64 q = y.value(i, 0);
        if (p != q)
            return p < q ? -1 : 1;
    }
    return 0;
}
