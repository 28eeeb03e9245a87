/*
 * Checks how the update check builds its endpoint, compares versions, reads latest.json and
 * fetches it. The first two tests call the functions directly with tables of inputs. The third
 * runs a loopback HTTPS server from a Python script, hands its self-signed certificate to the
 * check as an extra trusted one and asks for one folder per case. That trust list outlives a
 * single fetch, so the cases that need the certificate come before the list is emptied.
 */
#include <main/OnlineUpdateCheck.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <MissingPeer.h>

namespace {

// latest.json files behind a loopback HTTPS server with a certificate of its own.
class UpdateServer
{
public:
    // Each step needs the one before: the files, then the certificate, then the server that uses
    // both. The port stays 0 when openssl fails or no number is read from the server, and the
    // fetch test takes 0 as its sign to stop.
    UpdateServer()
    {
        const QString www = temp.path() + "/www";
        put(www + "/newer/update-main/latest.json", R"({"V":"1.0.6.202701010000"})");
        put(www + "/numeric/update-main/latest.json", R"({"V":106})");
        put(www + "/broken/update-main/latest.json", "{");
        put(www + "/plain/update-main/latest.json", R"({"V":"9.9.9.9"})");
        // The pad alone is 4 * 1024 * 1024 = 4194304 bytes, far above the limit of 65536 in the
        // expected message. The JSON around it is well formed, so its size is what refuses it.
        put(www + "/huge/update-main/latest.json", R"({"V":"1.0.6.1","pad":")" + QByteArray(4 * 1024 * 1024, 'x') + R"("})");
        const QString cert = temp.path() + "/cert.pem", key = temp.path() + "/key.pem";
        QProcess openssl;
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                                  "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key,
                                  "-out", cert});
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
            return;
        QFile pem(cert);
        if (pem.open(QIODevice::ReadOnly))
            certificates = QSslCertificate::fromData(pem.readAll());
        // The first line the script prints is read as its port, so nothing else may come before it
        // on standard output.
        server.start("/usr/bin/python3", {QStringLiteral(QUORVANTIS_TEST_DATA) + "/https_server.py", www, cert, key});
        if (server.waitForStarted(10000) && server.waitForReadyRead(30000))
            port = server.readLine().trimmed().toInt();
    }
    // Members are destroyed after this body, so the process has ended before temp removes the
    // folder it serves from.
    ~UpdateServer()
    {
        server.kill();
        server.waitForFinished(10000);
    }
    QString base(const QString &folder) const { return QString("https://127.0.0.1:%1/%2").arg(port).arg(folder); }

    QTemporaryDir temp;
    QProcess server;
    QList<QSslCertificate> certificates;
    int port = 0;

private:
    static void put(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
};

} // namespace

TEST(OnlineUpdate, EndpointsComeFromThePublishVersionAndAnHttpsBase)
{
    // The blanks around the version and both slashes at the end of the base are dropped. The part
    // before the underscore, main, becomes the branch and goes into the path as update-main.
    const UpdateEndpointInfo plain = resolveUpdateEndpoint(" main_1.0.5.202611101817 ", "https://u.example//");
    ASSERT_TRUE(plain.ok);
    EXPECT_EQ(plain.branch, "main");
    EXPECT_EQ(plain.versionNumber, "1.0.5.202611101817");
    EXPECT_EQ(plain.latestJsonUrl, "https://u.example/update-main/latest.json");
    EXPECT_EQ(resolveUpdateEndpoint("main_1.0.5.202611101817", "https://u.example").latestJsonUrl,
              plain.latestJsonUrl);
    struct Refused
    {
        const char *version;
        const char *base;
        const char *error;
    };
    const Refused refused[] = {
        {"", "https://u.example", "Publish version is empty. Build with the release pipeline to enable online update."},
        {"1.0.5.2026", "https://u.example",
         "Cannot parse publish version \"1.0.5.2026\". Expected like main_1.0.2.202608071445."},
        {"main_1.0.5", "https://u.example",
         "Cannot parse publish version \"main_1.0.5\". Expected like main_1.0.2.202608071445."},
        {"main_1.0.5.1", " / ", "Update server base URL is empty."},
        {"main_1.0.5.1", "http://u.example", "Update server base URL must use https:\nhttp://u.example"},
    };
    for (const Refused &r : refused) {
        const UpdateEndpointInfo info = resolveUpdateEndpoint(r.version, r.base);
        EXPECT_FALSE(info.ok) << r.version;
        EXPECT_EQ(info.error, r.error) << r.version;
    }
}

TEST(OnlineUpdate, VersionsCompareByNumberAndOtherwiseAsText)
{
    struct Case
    {
        const char *a;
        const char *b;
        int sign;
    };
    // Numeric parts compare as numbers, so 10 is above 9, and a shorter version counts as filled
    // up with zeros. A part that is no number turns the comparison into one of texts: in the last
    // case 'x' sorts after '5'.
    const Case cases[] = {
        {"1.0.9", "1.0.10", -1},         {"1.0.5", "1.0.5.0", 0},     {"1.0.5.1", "1.0.6-rc1", -1},
        {"1.0.6-rc1", "1.0.6-rc2", -1},  {"2.0", "1.99.99", 1},       {" 1.0.5 ", "1.0.5", 0},
        {"1.0.x", "1.0.5", 1},
    };
    for (const Case &c : cases) {
        const int result = compareVersions(c.a, c.b);
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
    // One part that is no number, here rc1, empties the whole list. Dots and dashes both separate,
    // and the empty part between two dots is skipped.
    EXPECT_EQ(splitVersionNumbers("1.0-rc1"), QList<qint64>());
    EXPECT_EQ(splitVersionNumbers("1..2-3"), QList<qint64>({1, 2, 3}));

    struct Body
    {
        const char *json;
        bool ok;
        const char *text;
    };
    const Body bodies[] = {
        {R"({"V":" 1.0.6 "})", true, "1.0.6"},
        {R"({"V":106})", false, "Field \"V\" not found in latest.json."},
        {R"({"v":"1"})", false, "Field \"V\" not found in latest.json."},
        {"", false, "Empty latest.json."},
    };
    for (const Body &b : bodies) {
        QString version, error;
        EXPECT_EQ(parseLatestJson(b.json, &version, &error), b.ok) << b.json;
        EXPECT_EQ(b.ok ? version : error, b.text) << b.json;
    }
    QString error;
    EXPECT_FALSE(parseLatestJson("[1]", nullptr, &error));
    EXPECT_TRUE(error.startsWith("Invalid latest.json: "));
}

TEST(OnlineUpdate, FetchesLatestJsonOverHttpsOnly)
{
    UpdateServer server;
    if (server.port == 0)
        QUORVANTIS_MISSING_PEER("no openssl or python3 to run a loopback HTTPS server");
    OnlineUpdate::setExtraTrustedCertificates(server.certificates);
    const QString local = "main_1.0.5.202611101817";

    const UpdateCheckResult newer = fetchUpdateInfo(local, server.base("newer") + "///", 20000, false);
    ASSERT_TRUE(newer.ok) << newer.error.toStdString();
    EXPECT_EQ(newer.serverVersion, "1.0.6.202701010000");
    EXPECT_LT(compareVersions(newer.endpoint.versionNumber, newer.serverVersion), 0);

    const UpdateCheckResult numeric = fetchUpdateInfo(local, server.base("numeric"), 20000, false);
    EXPECT_FALSE(numeric.ok);
    EXPECT_EQ(numeric.error, "Field \"V\" not found in latest.json.");

    const UpdateCheckResult redirected = fetchUpdateInfo(local, server.base("redirect"), 20000, false);
    EXPECT_FALSE(redirected.ok) << "a redirect to plain http is never followed";
    EXPECT_TRUE(redirected.error.startsWith("Failed to fetch update info:\n" + server.base("redirect")))
        << redirected.error.toStdString();

    const UpdateCheckResult huge = fetchUpdateInfo(local, server.base("huge"), 20000, false);
    EXPECT_FALSE(huge.ok) << "an answer far larger than any update info is not read to its end";
    EXPECT_EQ(huge.error, "The update info at " + server.base("huge") + "/update-main/latest.json is larger than 65536 "
                          "bytes, which no update info is; it was not read.");

    // The same folder was fetched with success above, so what makes the difference now is the
    // certificate.
    OnlineUpdate::setExtraTrustedCertificates({});
    const UpdateCheckResult untrusted = fetchUpdateInfo(local, server.base("newer"), 20000, false);
    EXPECT_FALSE(untrusted.ok) << "a certificate nobody trusts is refused";
}
