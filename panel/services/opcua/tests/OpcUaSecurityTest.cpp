/*
 * Starts real servers over a temporary certificate folder and checks what they store there, which
 * client certificates and user logins they let in, and what they log about it. The fixture names
 * the folder in HMI_PKI_DIR, so a server has to be started after SetUp to use it. Most tests
 * follow one path: fill a config, start, wait for serving, run a client with a list of steps, and
 * read the JSON answer by position, one entry for each step. Size checks stand before the
 * indexing, because a client that failed early gives a shorter answer. State passes from one start
 * to the next through the folder, the config and the collected log.
 */
#include "OpcUaTestSupport.h"

#include <services/common/ServiceLog.h>

#include <foundation/files/tests/FileFaults.h>

#include <hmi-schema/HmiSecretHash.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QJsonDocument>
#include <QSslCertificate>
#include <gtest/gtest.h>

using namespace OpcUaTest;

namespace {

// GoogleTest builds a new fixture object for each test, so each one begins with an empty temporary
// folder and no certificate of an earlier test. The environment variable and the log sink belong
// to the whole process, so two of these tests cannot run at once in one process.
class OpcUaSecurity : public ::testing::Test
{
protected:
    // The log is emptied last, so that the tests which count lines start from zero.
    void SetUp() override
    {
        qputenv("HMI_PKI_DIR", pkiPath().toLocal8Bit());
        Hmi::setServicePluginLog(&collectLog);
        clearLog();
    }
    // Servers declared in a test body are already destroyed here, while the temporary folder still
    // exists: it goes with the fixture object, after this.
    void TearDown() override
    {
        Hmi::setServicePluginLog(nullptr);
        qunsetenv("HMI_PKI_DIR");
    }
    // Runs a server with secure endpoints once: its certificate and key then lie in the folder.
    Hmi::OpcUaServerConfig madeSecureServer(FakeHost &host)
    {
        // The returned config keeps this port. A caller that starts again uses it once more or
        // puts a new one in its place.
        Hmi::OpcUaServerConfig config = serverConfig(freePort());
        config.securityPolicies = QStringList{"Basic256Sha256"};
        Hmi::OpcUaServer server;
        server.start(config, host.hooks());
        // An EXPECT and not an ASSERT: the ASSERT macros return without a value, which does not
        // compile in a function that returns a config.
        EXPECT_TRUE(serving(server)) << server.statusJson().value("error").toString().toStdString();
        server.stop();
        return config;
    }
    // The temporary folder exists from the start, but "pki" below it does not; a server start or a
    // test's own mkpath makes it.
    QString pkiPath() const { return dir.filePath("pki"); }
    QString pkiFile(const QString &name) const { return dir.filePath("pki/" + name); }
    QTemporaryDir dir;
};

// The folder given here is the client's own store, apart from the server's. Two runs with the same
// folder show the server the same client certificate.
QJsonObject securePlan(const QString &mode, const QString &pki)
{
    return {{"mode", mode}, {"policy", "Basic256Sha256"}, {"pki", pki}};
}

} // namespace

TEST_F(OpcUaSecurity, EndpointsFollowThePolicies)
{
    SKIP_WITHOUT_CLIENT();
    struct Case
    {
        QStringList policies;
        QStringList endpoints;
    };
    // A secure policy gives two endpoints, one for each message mode, while None gives one, so
    // both policies together make three. The lists are compared in order. The case with None alone
    // has to stay first, because the cases share one folder and the certificate check below
    // expects no file from an earlier case.
    const std::vector<Case> cases = {
        {{"None"}, {"None/None"}},
        {{"Basic256Sha256"}, {"Basic256Sha256/Sign", "Basic256Sha256/SignAndEncrypt"}},
        {{"None", "Basic256Sha256"}, {"None/None", "Basic256Sha256/Sign", "Basic256Sha256/SignAndEncrypt"}},
    };
    FakeHost host;
    for (const Case &c : cases) {
        Hmi::OpcUaServerConfig config = serverConfig(freePort());
        config.securityPolicies = c.policies;
        Hmi::OpcUaServer server;
        server.start(config, host.hooks());
        ASSERT_TRUE(serving(server)) << server.statusJson().value("error").toString().toStdString();
        const QJsonArray r = runClient(url(server), {step("endpoints")});
        ASSERT_EQ(r.size(), 1);
        QStringList got;
        for (const QJsonValue &e : r[0].toArray())
            got.append(e["policy"].toString() + "/" + e["mode"].toString());
        EXPECT_EQ(got, c.endpoints) << c.policies.join(",").toStdString();
        EXPECT_EQ(QFileInfo::exists(pkiFile("server_cert.der")), c.policies.contains("Basic256Sha256"));
    }
    EXPECT_TRUE(QFileInfo(pkiFile("trusted")).isDir());
}

// A kept key that others can read, in a folder where its mode cannot be changed, is not served with.
TEST_F(OpcUaSecurity, AKeyOthersCanReadIsNotServedWith)
{
    // The first run must succeed and store its key, so that the second one finds a kept key
    // instead of making its own.
    FakeHost host;
    const Hmi::OpcUaServerConfig config = madeSecureServer(host);
    // The mode has to be widened before the folder is frozen, since after that it can no longer be
    // changed, by the test or by the server.
    ASSERT_TRUE(QFile::setPermissions(pkiFile("server_key.der"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                    | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // Taking away the folder's write permission would not do: the owner of a file may change its
    // mode whatever the folder allows. It takes a read-only mount to hold the mode as it is.
    ReadOnlyFolder frozen(pkiPath());
    if (!frozen.mounted())
        GTEST_SKIP() << "a read-only folder needs root";
    Hmi::OpcUaServer server;
    server.start(config, host.hooks());
    EXPECT_FALSE(serving(server));
    EXPECT_EQ(server.statusJson().value("error").toString(),
              "opcua server key " + pkiFile("server_key.der") + " stays readable by others");
    server.stop();
}

// The login uses the right password, so its refusal comes from the missing UserName token and not
// from the hash check. The configured user does not stop the server from starting; it costs a log
// line.
TEST_F(OpcUaSecurity, NoneOnlyOffersNoUserLogins)
{
    SKIP_WITHOUT_CLIENT();
    FakeHost host;
    Hmi::OpcUaServerConfig c = serverConfig(freePort());
    c.users = {{"operator", Hmi::makeSecretHash("right-pass")}};
    Hmi::OpcUaServer server;
    server.start(c, host.hooks());
    ASSERT_TRUE(serving(server));
    const QJsonArray r = runClient(url(server), {
        step("endpoints"),
        step("session", {{"user", "operator"}, {"password", "right-pass"}}),
    });
    ASSERT_EQ(r.size(), 2);
    ASSERT_EQ(r[0].toArray().size(), 1);
    EXPECT_EQ(r[0][0]["policy"].toString(), "None");
    EXPECT_EQ(r[0][0]["tokens"].toArray(), QJsonArray{"Anonymous"});
    EXPECT_FALSE(r[1]["ok"].toBool());
    EXPECT_TRUE(loggedLines().contains("1 opcua user logins need Basic256Sha256"));
    EXPECT_TRUE(server.statusJson().value("clients").toArray().isEmpty());
}

// Three starts share one folder: the helper makes the pair, the second start must reuse it, and
// the third must replace it because the application name has changed.
TEST_F(OpcUaSecurity, CertificateIsMadeKeptAndRemade)
{
    FakeHost host;
    Hmi::OpcUaServerConfig config = madeSecureServer(host);
    Hmi::OpcUaServer server;
    const QByteArray cert = readAll(pkiFile("server_cert.der"));
    const QByteArray key = readAll(pkiFile("server_key.der"));
    ASSERT_FALSE(cert.isEmpty());
    ASSERT_FALSE(key.isEmpty());
    // Qt reports the rights of the owner and those of the current user apart. For a file of one's
    // own with mode 0600 both pairs are set, and a group or other bit would make the comparison
    // fail.
    EXPECT_EQ(QFileInfo(pkiFile("server_key.der")).permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    // This record says what the pair was made for. A later start with other names, or with a
    // record that lacks them, makes a new pair.
    const QJsonObject meta = QJsonDocument::fromJson(readAll(pkiFile("server_cert.json"))).object();
    EXPECT_EQ(meta.value("applicationUri").toString(), config.applicationUri);
    EXPECT_EQ(meta.value("commonName").toString(), config.applicationName);
    EXPECT_EQ(meta.value("hostName").toString(), QHostInfo::localHostName());
    const QSslCertificate parsed(cert, QSsl::Der);
    EXPECT_EQ(parsed.subjectInfo(QSslCertificate::CommonName), QStringList{"Panel Test"});
    // The names come as a multimap, with several values under the DNS key, so each one is looked
    // up on its own. On a machine that is itself called localhost a single entry satisfies both
    // checks.
    const auto alternatives = parsed.subjectAlternativeNames();
    EXPECT_TRUE(alternatives.values(QSsl::DnsEntry).contains("localhost"));
    EXPECT_TRUE(alternatives.values(QSsl::DnsEntry).contains(QHostInfo::localHostName()));

    // Unchanged names reuse both files byte for byte.
    // A port of its own for each start: another program may take the last one's port while it stands closed.
    config.listenPort = freePort();
    server.start(config, host.hooks());
    ASSERT_TRUE(serving(server)) << server.statusJson().value("error").toString().toStdString();
    server.stop();
    // The port differs from the first run and the pair is still the same, so the port is no part
    // of what a certificate is made for.
    EXPECT_EQ(readAll(pkiFile("server_cert.der")), cert);
    EXPECT_EQ(readAll(pkiFile("server_key.der")), key);

    // A new application name makes a new pair and rewrites what it was made for.
    config.applicationName = "Renamed Panel";
    config.listenPort = freePort();
    server.start(config, host.hooks());
    ASSERT_TRUE(serving(server)) << server.statusJson().value("error").toString().toStdString();
    server.stop();
    EXPECT_NE(readAll(pkiFile("server_cert.der")), cert);
    EXPECT_EQ(QJsonDocument::fromJson(readAll(pkiFile("server_cert.json"))).object().value("commonName").toString(),
              "Renamed Panel");
    EXPECT_EQ(QSslCertificate(readAll(pkiFile("server_cert.der")), QSsl::Der).subjectInfo(QSslCertificate::CommonName),
              QStringList{"Renamed Panel"});
    // The log was last emptied in SetUp, so this covers all three starts.
    EXPECT_FALSE(loggedLines().contains("1 opcua certificate kept in memory only"));
}

// A client that checks the server certificate against the endpoint it connects to finds the
// endpoints' address among its names; a certificate kept from before, made without it, is made anew.
TEST_F(OpcUaSecurity, TheCertificateNamesTheAddressTheEndpointsAdvertise)
{
    SKIP_WITHOUT_CLIENT();
    FakeHost host;
    Hmi::OpcUaServerConfig config = serverConfig(freePort());
    config.securityPolicies = QStringList{"Basic256Sha256"};
    {
        // Nobody calls stop() here: the destructor at the end of the block has to end this server,
        // because the next one starts with the same config and therefore on the same port.
        Hmi::OpcUaServer server;
        server.start(config, host.hooks());
        ASSERT_TRUE(serving(server));
    }
    // What an older runtime wrote: the same certificate, its record without the names.
    QJsonObject meta = QJsonDocument::fromJson(readAll(pkiFile("server_cert.json"))).object();
    EXPECT_TRUE(meta.value("alternativeNames").toVariant().toStringList().contains("IP:127.0.0.1"));
    meta.remove("alternativeNames");
    // The record must be closed before the next start reads it, since QFile may still hold written
    // text in its buffer.
    QFile record(pkiFile("server_cert.json"));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly | QIODevice::Truncate));
    record.write(QJsonDocument(meta).toJson());
    record.close();
    // Read before the second start, which overwrites the file.
    const QByteArray before = readAll(pkiFile("server_cert.der"));

    Hmi::OpcUaServer server;
    server.start(config, host.hooks());
    ASSERT_TRUE(serving(server));
    // Application name, address and host are as before, so the names missing from the record are
    // the reason for the new certificate.
    EXPECT_NE(readAll(pkiFile("server_cert.der")), before);
    const QJsonArray r = runClient(url(server), {step("certificate")});
    ASSERT_EQ(r.size(), 1) << QJsonDocument(r).toJson().constData();
    const QJsonObject names = r[0].toObject();
    EXPECT_EQ(names["hosts"].toArray(), QJsonArray{"127.0.0.1"}) << QJsonDocument(names).toJson().constData();
    EXPECT_TRUE(names["ip"].toArray().contains("127.0.0.1")) << QJsonDocument(names).toJson().constData();
    EXPECT_TRUE(names["dns"].toArray().contains("localhost"));
    EXPECT_EQ(names["uri"].toArray(), QJsonArray{config.applicationUri});
}

TEST_F(OpcUaSecurity, UnstorableCertificateIsKeptInMemoryAtEveryStart)
{
    // A folder in the place of the certificate file cannot be written, whoever runs the test.
    ASSERT_TRUE(QDir().mkpath(pkiFile("server_cert.der")));
    FakeHost host;
    Hmi::OpcUaServerConfig config = serverConfig(freePort());
    config.securityPolicies = QStringList{"Basic256Sha256"};
    Hmi::OpcUaServer server;
    // The count grows by one with each start, 1 and then 2: nothing was stored, so the second
    // start has to make a certificate again and says so again.
    for (int start = 1; start <= 2; ++start) {
        server.start(config, host.hooks());
        ASSERT_TRUE(serving(server));
        server.stop();
        EXPECT_EQ(loggedLines().count("1 opcua certificate kept in memory only"), start);
    }
    // A record without its certificate would describe a pair that is not in the folder.
    EXPECT_FALSE(QFileInfo::exists(pkiFile("server_cert.json")));
}

// One server object goes through four starts on one port: nothing trusted, the certificate moved
// to "trusted", trustAllClients, and no security. Each start replaces the running server, so no
// stop() is needed between them.
TEST_F(OpcUaSecurity, ClientCertificatesAreTrustedByTheListOrByTrustAll)
{
    SKIP_WITHOUT_CLIENT();
    FakeHost host;
    host.set("T1", 7);
    Hmi::OpcUaServerConfig config = serverConfig(freePort());
    config.securityPolicies = QStringList{"Basic256Sha256"};
    const QString clientPki = dir.filePath("client-pki");
    Hmi::OpcUaServer server;
    server.start(config, host.hooks());
    ASSERT_TRUE(serving(server));
    QJsonArray rr = runClient(url(server), {step("session")}, securePlan("Sign", clientPki));
    // The reference follows each later assignment to rr, so the checks below see the newest
    // answer. Being const, it yields plain QJsonValue objects, on which a member can be looked up
    // by name.
    const QJsonArray &r = rr;
    ASSERT_FALSE(r.isEmpty());
    EXPECT_FALSE(r[0]["ok"].toBool()) << QJsonDocument(r).toJson().constData();

    // The refusal is logged once however often the client tries, and its certificate
    // waits under "rejected" for the administrator.
    const QList<QSslCertificate> own =
        QSslCertificate::fromPath(clientPki + "/own/certs/client_certificate.pem", QSsl::Pem);
    // The client's first run has left its certificate in its own folder, so this can be read only
    // after that run.
    ASSERT_EQ(own.size(), 1);
    rr = runClient(url(server), {step("session")}, securePlan("SignAndEncrypt", clientPki));
    // An empty answer counts as a failure too, and the order of the two conditions keeps r[0] from
    // being read when there is none.
    EXPECT_FALSE(r.isEmpty() || r[0]["ok"].toBool()) << QJsonDocument(r).toJson().constData();
    // The thumbprint is the SHA-1 over the binary DER form in lower-case hex. Hashing the PEM text
    // would give another value and miss the file name the server chose.
    const QString thumbprint = QString::fromLatin1(QCryptographicHash::hash(own.first().toDer(),
                                                                            QCryptographicHash::Sha1).toHex());
    const QString rejected = pkiFile("rejected/" + thumbprint + ".der");
    EXPECT_EQ(readAll(rejected), own.first().toDer());
    // Two attempts, one per message mode, leave one line.
    const QStringList refusals = loggedLines().filter("opcua client certificate refused");
    ASSERT_EQ(refusals.size(), 1) << refusals.join('\n').toStdString();
    EXPECT_TRUE(refusals.first().startsWith("1 opcua client certificate refused (BadCertificateUntrusted): "))
        << refusals.first().toStdString();
    EXPECT_TRUE(refusals.first().contains("thumbprint " + thumbprint + "; kept as " + rejected))
        << refusals.first().toStdString();

    // Moved into "trusted", it is accepted from the next start on.
    ASSERT_TRUE(QFile::rename(rejected, pkiFile("trusted/client.der")));
    // The file was called client.der on its move, so the certificate is recognised by its content
    // and need not keep its thumbprint as file name.
    server.start(config, host.hooks());
    ASSERT_TRUE(serving(server));
    // The read gives 7 in both rounds although the first round wrote 9: FakeHost takes a write
    // without changing the value it serves.
    for (const char *mode : {"Sign", "SignAndEncrypt"}) {
        rr = runClient(url(server), {step("session"), step("read", {{"node", "ns=1;s=T1"}}),
                                    step("write", {{"node", "ns=1;s=T1"}, {"dataType", "Int16"}, {"value", 9}})},
                      securePlan(mode, clientPki));
        ASSERT_EQ(r.size(), 3) << mode << QJsonDocument(r).toJson().constData();
        EXPECT_TRUE(r[0]["ok"].toBool()) << mode << QJsonDocument(r).toJson().constData();
        EXPECT_EQ(r[1]["value"].toInt(), 7) << mode;
        EXPECT_EQ(r[2]["status"].toString(), "Good") << mode;
    }
    EXPECT_FALSE(loggedLines().contains("1 opcua trustAllClients: any client certificate is accepted"));

    // Any certificate with trustAllClients, which says so.
    QFile::remove(pkiFile("trusted/client.der"));
    // The trusted copy is gone by now, so nothing but this option can let the client in.
    config.trustAllClients = true;
    server.start(config, host.hooks());
    ASSERT_TRUE(serving(server));
    rr = runClient(url(server), {step("session")}, securePlan("SignAndEncrypt", clientPki));
    ASSERT_FALSE(r.isEmpty());
    EXPECT_TRUE(r[0]["ok"].toBool()) << QJsonDocument(r).toJson().constData();
    EXPECT_TRUE(loggedLines().contains("1 opcua trustAllClients: any client certificate is accepted"));

    // Without security the option changes nothing and says nothing.
    clearLog();
    config.securityPolicies = QStringList{"None"};
    server.start(config, host.hooks());
    ASSERT_TRUE(serving(server));
    server.stop();
    // The lines are joined because contains() on a list looks for a whole line, while here the
    // word may not occur anywhere.
    EXPECT_FALSE(loggedLines().join("\n").contains("trustAllClients"));
}

TEST_F(OpcUaSecurity, UserLoginsCheckTheStoredHashes)
{
    SKIP_WITHOUT_CLIENT();
    FakeHost host;
    Hmi::OpcUaServerConfig config = serverConfig(freePort());
    config.securityPolicies = QStringList{"None", "Basic256Sha256"};
    config.allowAnonymous = false;
    const QString valid = Hmi::makeSecretHash("right-pass");
    // A stored hash has the form scheme$salt$digest, so the fields 1 and 2 can be taken out to
    // build damaged entries around a correct digest.
    const QString salt = valid.section('$', 1, 1);
    const QString digest = valid.section('$', 2, 2);
    // The name "operator" occurs three times. The first entry has another scheme and the second a
    // field too many; neither may keep the third, valid one from being found.
    config.users = {{"operator", "md5$" + salt + "$" + digest},
                    {"operator", "sha256$" + salt + "$" + digest + "$extra"},
                    {"operator", valid},
                    {"viewer", Hmi::makeSecretHash("viewer-pass")}};
    Hmi::OpcUaServer server;
    server.start(config, host.hooks());
    ASSERT_TRUE(serving(server));
    const QJsonArray r = runClient(url(server), {
        step("endpoints"),
        step("session", {{"user", "operator"}, {"password", "right-pass"}}),
        step("session", {{"user", "operator"}, {"password", "wrong-pass"}}),
        step("session", {{"user", "nobody"}, {"password", "right-pass"}}),
        step("session", {{"user", "viewer"}, {"password", "viewer-pass"}}),
        step("session"),
        // Each user's own entry alone: another user's password opens nothing.
        step("session", {{"user", "viewer"}, {"password", "right-pass"}}),
        step("session", {{"user", "operator"}, {"password", "viewer-pass"}}),
    });
    ASSERT_EQ(r.size(), 8) << QJsonDocument(r).toJson().constData();
    // With allowAnonymous off, UserName is the single token left, on the endpoint without security
    // as well.
    for (const QJsonValue &endpoint : r[0].toArray())
        EXPECT_EQ(endpoint["tokens"].toArray(), QJsonArray{"UserName"}) << endpoint["policy"].toString().toStdString();
    EXPECT_TRUE(r[1]["ok"].toBool()) << QJsonDocument(r[1].toObject()).toJson().constData();
    EXPECT_FALSE(r[2]["ok"].toBool());
    // A wrong password and an unknown user, checked next, get the same status, so the answer does
    // not tell which names exist.
    EXPECT_TRUE(r[2]["error"].toString().contains("BadUserAccessDenied")) << r[2]["error"].toString().toStdString();
    EXPECT_FALSE(r[3]["ok"].toBool());
    EXPECT_TRUE(r[3]["error"].toString().contains("BadUserAccessDenied")) << r[3]["error"].toString().toStdString();
    EXPECT_TRUE(r[4]["ok"].toBool());
    EXPECT_FALSE(r[5]["ok"].toBool());
    for (int i : {6, 7}) {
        EXPECT_FALSE(r[i]["ok"].toBool()) << i;
        EXPECT_TRUE(r[i]["error"].toString().contains("BadUserAccessDenied")) << r[i]["error"].toString().toStdString();
    }
    EXPECT_FALSE(loggedLines().contains("1 opcua user logins need Basic256Sha256"));
}

// A client may pad the legacy token secret after the server nonce with zeros to whole encryption blocks
// (open62541's client does): the secret is read by its length field, over a plain and an encrypted channel.
TEST_F(OpcUaSecurity, PaddedSecretsAreReadByTheirLength)
{
    SKIP_WITHOUT_CLIENT();
    FakeHost host;
    // The secret carries a length field and the server nonce besides the password. One RSA-OAEP
    // block with SHA-1 takes 214 bytes under a 2048-bit key, so 230 characters do not fit into
    // one.
    const QString longPassword(230, QLatin1Char('p'));
    Hmi::OpcUaServerConfig config = serverConfig(freePort());
    config.securityPolicies = QStringList{"None", "Basic256Sha256"};
    config.allowAnonymous = false;
    // The client certificate from the "own" folder is new to the server; without this the secure
    // round would end at the certificate and never reach the password.
    config.trustAllClients = true;
    config.users = {{"operator", Hmi::makeSecretHash("right-pass")}, {"keeper", Hmi::makeSecretHash(longPassword)}};
    Hmi::OpcUaServer server;
    server.start(config, host.hooks());
    ASSERT_TRUE(serving(server));
    struct Case
    {
        const char *name;
        QString user;
        QString password;
        int padByte;
        QString expected; // empty: the session opens
    };
    // The last two rows differ in where they fail. Zero padding is cut off and the wrong password
    // then fails its check, while a filler byte of 1 makes the token itself invalid, even with the
    // right password.
    const std::vector<Case> cases = {
        {"padded with zeros", "operator", "right-pass", 0, ""},
        {"two padded blocks", "keeper", longPassword, 0, ""},
        {"wrong password padded", "operator", "wrong-pass", 0, "BadUserAccessDenied"},
        {"padding that is not zero", "operator", "right-pass", 1, "BadIdentityTokenInvalid"},
    };
    // The empty plan leaves the channel plain, and its missing mode shows as "None" in the labels.
    // Both rounds send the same steps and must give the same results.
    for (const QJsonObject &plan : {QJsonObject(), securePlan("SignAndEncrypt", dir.filePath("own"))}) {
        QJsonArray steps;
        for (const Case &c : cases)
            steps.append(step("session", {{"user", c.user}, {"password", c.password}, {"padSecret", c.padByte}}));
        const QJsonArray r = runClient(url(server), steps, plan);
        ASSERT_EQ(r.size(), int(cases.size())) << QJsonDocument(r).toJson().constData();
        for (size_t i = 0; i < cases.size(); ++i) {
            const QJsonValue got = r[int(i)];
            const std::string label = std::string(cases[i].name) + " over " + plan.value("mode").toString("None").toStdString();
            EXPECT_EQ(got["ok"].toBool(), cases[i].expected.isEmpty()) << label << " " << got["error"].toString().toStdString();
            EXPECT_TRUE(got["error"].toString().contains(cases[i].expected)) << label << " " << got["error"].toString().toStdString();
        }
    }
    server.stop();
}
