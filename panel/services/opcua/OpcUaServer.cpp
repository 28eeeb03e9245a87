/*
 * Runs an OPC UA server on a thread of its own and offers the configured tags as variable nodes.
 * start copies the configuration and hooks into a worker context and hands it to the thread, which
 * sets up certificates, access control and the address space, then serves clients until the stop
 * flag is set. Reads and writes arrive as callbacks that find their tag through the node context
 * and pass to the hooks. The worker and the status methods share one status object, guarded by its
 * mutex.
 */
#include "OpcUaServer.h"
#include "UaCrypto.h"

#include <services/common/ListenAddress.h>
#include <services/common/ServiceLog.h>

#include <foundation/files/FileBytes.h>
#include <hmi-schema/HmiSecretHash.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QJsonDocument>
#include <QNetworkInterface>
#include <QJsonArray>
#include <QMutexLocker>
#include <QStandardPaths>

#include <cmath>

namespace Hmi {

namespace {

// The session callbacks receive no pointer to the worker, so they look it up here. run sets it
// before the server is created and clears it after the server is deleted. It has room for one
// worker, so the session callbacks can serve one running server in the process.
std::atomic<OpcUaWorkerContext *> activeWorkerContext{nullptr};

const QString kPkiFolder = QStringLiteral("/userdata/hmi/pki");

// A failure counts as a request too, so callers must not raise the request counter themselves. The
// mutex is taken here, so they call this without holding it.
void recordFailure(OpcUaWorkerContext *w, const QString &text)
{
    QMutexLocker lock(&w->status->mutex);
    ++w->status->requests;
    ++w->status->errors;
    w->status->lastError = text;
}

// The library hands node contexts back as untyped pointers. Null, a wrong magic word or a missing
// worker all give null, which the read and write callbacks answer with an unknown node instead of
// going on.
OpcUaNodeContext *contextOf(void *nodeContext)
{
    auto *c = static_cast<OpcUaNodeContext *>(nodeContext);
    return c && c->magic == 0x4F504301 && c->worker ? c : nullptr;
}

// Session 17 gives "session-17", the same text that the client list in the status holds, so a
// write can be matched to its client. An id that is not numeric gives the plain "session".
QString sessionOrigin(const UA_NodeId *sessionId)
{
    if (sessionId && !sessionId->isString && sessionId->otherKind == 0 && !sessionId->isNull())
        return QStringLiteral("session-%1").arg(sessionId->numeric);
    return QStringLiteral("session");
}

// The client list takes only ids that pass this test, because onCloseSession finds an entry again
// by its number.
bool numericSession(const UA_NodeId *sessionId)
{
    return sessionId && !sessionId->isString && sessionId->otherKind == 0 && !sessionId->isNull();
}

// Wraps the library's own activation handler, which alone decides on the login; this function only
// adds the accepted session to the client list.
UA_StatusCode onActivateSession(UA_Server *server, UA_AccessControl *ac, const UA_NodeId *sessionId,
                                const UA_UserIdentityToken *token, void **sessionContext)
{
    OpcUaWorkerContext *w = activeWorkerContext.load();
    if (!w || !w->savedActivateSession)
        return UA_STATUSCODE_BADINTERNALERROR;
    // The saved handler must run first: a refused login must not show up among the clients.
    const UA_StatusCode rc = w->savedActivateSession(server, ac, sessionId, token, sessionContext);
    if (rc == UA_STATUSCODE_GOOD && numericSession(sessionId)) {
        QMutexLocker lock(&w->status->mutex);
        w->status->clients.append(QStringLiteral("session-%1").arg(sessionId->numeric));
    }
    return rc;
}

// Takes the session off the client list and passes the call on. The library's handler also runs
// for a session that was never listed.
void onCloseSession(UA_Server *server, UA_AccessControl *ac, const UA_NodeId *sessionId, void *sessionContext)
{
    OpcUaWorkerContext *w = activeWorkerContext.load();
    if (w && numericSession(sessionId)) {
        QMutexLocker lock(&w->status->mutex);
        // removeAll matters because activation appends without looking for an entry: a session
        // activated twice is listed twice and must vanish completely.
        w->status->clients.removeAll(QStringLiteral("session-%1").arg(sessionId->numeric));
    }
    if (w && w->savedCloseSession)
        w->savedCloseSession(server, ac, sessionId, sessionContext);
}

// The integer a value reads as through an integer node: rounded half up, keeping the low bits.
int64_t roundedInteger(const QVariant &value)
{
    // A value that cannot be read as a number gives 0 here and so reads as 0.
    const double d = value.toDouble();
    if (!std::isfinite(d))
        return 0;
    // Halves go up, also below zero: 2.5 becomes 3 and -2.5 becomes -2.
    const double r = std::floor(d + 0.5);
    // The limit lies just inside the range of int64_t. Converting a double beyond that range is
    // undefined in C++, so such values read as 0.
    if (r >= 9.2e18 || r <= -9.2e18)
        return 0;
    return int64_t(r);
}

// The names a client may reach the server by: the host, the application URI, the address the
// endpoints advertise (the listen address; loopback too when it is "any") and the interfaces'.
QStringList serverAlternativeNames(const QString &applicationUri, const QString &listenAddress)
{
    QStringList names{QStringLiteral("DNS:localhost")};
    const QString host = QHostInfo::localHostName();
    if (!host.isEmpty())
        names.append(QStringLiteral("DNS:") + host);
    names.append(QStringLiteral("URI:") + applicationUri);
    const QHostAddress listen(listenAddress);
    // Text that is no IP address is entered as a DNS name. This and the branches below choose one
    // form for the listen address.
    if (listen.isNull() && !listenAddress.trimmed().isEmpty())
        names.append(QStringLiteral("DNS:") + listenAddress.trimmed());
    else if (listen == QHostAddress::AnyIPv4 || listen == QHostAddress::AnyIPv6 || listen == QHostAddress::Any)
        names << QStringLiteral("IP:127.0.0.1") << QStringLiteral("IP:::1");
    else if (!listen.isNull())
        names.append(QStringLiteral("IP:") + listen.toString());
    for (const QHostAddress &address : QNetworkInterface::allAddresses()) {
        // Loopback is added above only where it applies, and link-local addresses are left out.
        if (address.isNull() || address.isLoopback() || address.isLinkLocal())
            continue;
        QHostAddress plain = address;
        // The scope names an interface of this machine, such as "%eth0", and has no meaning in a
        // certificate.
        plain.setScopeId(QString());
        names.append(QStringLiteral("IP:") + plain.toString());
    }
    // The listen address usually turns up among the interfaces again. The order of the remaining
    // names counts, because ensureServerCertificate compares the whole list with the stored one.
    names.removeDuplicates();
    return names;
}

// A missing, unreadable or empty file all give an empty array; ensureServerCertificate takes that
// as having no file.
QByteArray loadFileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Reuses the stored pair if server_cert.json names the same application URI, application name,
// host and alternative names, and otherwise makes a new one. A panel that gets another IP address
// therefore gets another certificate, which clients have to accept again. On false, error holds
// the reason and the server must not start.
bool ensureServerCertificate(const QString &pki, OpcUaWorkerContext &w, QByteArray *certificate, QByteArray *key,
                             QString *error)
{
    const QDir dir(pki);
    const QString certPath = dir.filePath(QStringLiteral("server_cert.der"));
    const QString keyPath = dir.filePath(QStringLiteral("server_key.der"));
    const QString metaPath = dir.filePath(QStringLiteral("server_cert.json"));
    const QString host = QHostInfo::localHostName();
    const QStringList names = serverAlternativeNames(w.config.applicationUri, w.config.listenAddress);
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QFileDevice::Permissions othersAccess = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                  | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                  | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QFile meta(metaPath);
    // A certificate made for other names (an older one without the listen address) is made anew.
    if (QFileInfo(certPath).isFile() && QFileInfo(keyPath).isFile() && meta.open(QIODevice::ReadOnly)) {
        const QJsonObject made = QJsonDocument::fromJson(meta.readAll()).object();
        if (made.value(QStringLiteral("applicationUri")).toString() == w.config.applicationUri
            && made.value(QStringLiteral("commonName")).toString() == w.config.applicationName
            && made.value(QStringLiteral("hostName")).toString() == host
            && made.value(QStringLiteral("alternativeNames")).toVariant().toStringList() == names) {
            *certificate = loadFileBytes(certPath);
            *key = loadFileBytes(keyPath);
            if (!certificate->isEmpty() && !key->isEmpty()) {
                // Setting the rights can fail, for example on a file of another owner. The key is
                // then still used if group and others have no access to it already.
                if (QFile::setPermissions(keyPath, ownerOnly) || !(QFileInfo(keyPath).permissions() & othersAccess))
                    return true;
                // A key others can read is no secret: the server does not run on it.
                *error = QStringLiteral("opcua server key %1 stays readable by others").arg(keyPath);
                certificate->clear();
                key->clear();
                return false;
            }
            // One of the two files was empty. Both are dropped, since a certificate is of use only
            // with its own key.
            certificate->clear();
            key->clear();
        }
    }
    // The file is still open if the stored names did not match, and it is written anew below.
    meta.close();
    QList<QByteArray> subject{"CN=" + w.config.applicationName.toUtf8()};
    QList<QByteArray> alternative;
    for (const QString &name : names)
        alternative.append(name.toUtf8());
    // A 2048 bit key, with the application name as common name and the collected names as
    // alternatives.
    if (UA_CreateCertificate(subject, alternative, 2048, key, certificate) != UA_STATUSCODE_GOOD) {
        *error = QStringLiteral("create certificate failed");
        return false;
    }
    const bool certStored = writeFileBytes(certPath, *certificate);
    // The certificate is public, but the private key is written for the owner only.
    const bool keyStored = writeOwnerOnlyFileBytes(keyPath, *key);
    const QByteArray made = QJsonDocument(QJsonObject{{QStringLiteral("applicationUri"), w.config.applicationUri},
                                                      {QStringLiteral("commonName"), w.config.applicationName},
                                                      {QStringLiteral("hostName"), host},
                                                      {QStringLiteral("alternativeNames"), QJsonArray::fromStringList(names)}})
                                .toJson(QJsonDocument::Compact);
    // The description is written only after both files are stored, since it is what lets the next
    // start reuse them. If storing fails, this run goes on with the pair in memory and still
    // reports success.
    if (!certStored || !keyStored || !writeFileBytes(metaPath, made))
        logWarn(QStringLiteral("opcua certificate kept in memory only"));
    logInfo(QStringLiteral("opcua server certificate made for %1").arg(names.join(QLatin1Char(' '))));
    return true;
}

// run reads the list once, before the server starts, so a certificate moved into "trusted" counts
// from the next start. Only files ending in .der are taken.
std::vector<QByteArray> loadTrustList(const QString &pki)
{
    std::vector<QByteArray> list;
    const QDir trusted(QDir(pki).filePath(QStringLiteral("trusted")));
    for (const QFileInfo &info : trusted.entryInfoList({QStringLiteral("*.der")}, QDir::Files, QDir::Unsorted))
        list.push_back(loadFileBytes(info.absoluteFilePath()));
    return list;
}

// Rejected client certificates kept for the administrator to move into "trusted"; a peer
// that offers a new one at every try fills no disk.
constexpr int kMaxRejectedCertificates = 100;
// Bounds the set of thumbprints held in memory; once it is full, further refusals are not added.
constexpr int kMaxRefusalsRemembered = 1000;

QString statusName(UA_StatusCode code)
{
    switch (code) {
    case UA_STATUSCODE_BADCERTIFICATEUNTRUSTED:
        return QStringLiteral("BadCertificateUntrusted");
    case UA_STATUSCODE_BADCERTIFICATETIMEINVALID:
        return QStringLiteral("BadCertificateTimeInvalid");
    default:
        // Other codes are shown as eight hexadecimal digits with leading zeros, so 42 gives
        // 0x0000002a.
        return QStringLiteral("0x%1").arg(code, 8, 16, QLatin1Char('0'));
    }
}

// Stores a refused certificate under its thumbprint, so the same certificate always maps to the
// same file. Each way out sets where, because the caller puts that text into its log line.
void keepRejectedCertificate(OpcUaWorkerContext &w, const QByteArray &certificate, const QString &thumbprint,
                             QString *where)
{
    QDir rejected(QDir(w.pkiFolder).filePath(QStringLiteral("rejected")));
    if (!rejected.mkpath(QStringLiteral("."))) {
        *where = QStringLiteral("not kept: %1 cannot be made").arg(rejected.path());
        return;
    }
    const QString path = rejected.filePath(thumbprint + QStringLiteral(".der"));
    // Asked before the folder is counted, so a certificate already stored is reported with its
    // path even when the folder is full.
    if (QFileInfo::exists(path)) {
        *where = QStringLiteral("kept as %1").arg(path);
        return;
    }
    // The files themselves are counted, so moving or deleting some makes room again.
    if (rejected.entryList({QStringLiteral("*.der")}, QDir::Files).size() >= kMaxRejectedCertificates) {
        *where = QStringLiteral("not kept: %1 holds %2 certificates").arg(rejected.path()).arg(kMaxRejectedCertificates);
        return;
    }
    QString error;
    if (writeFileBytes(path, certificate, &error))
        *where = QStringLiteral("kept as %1").arg(path);
    else
        *where = QStringLiteral("not kept: %1").arg(error);
}

// Wraps the library's check and returns its verdict unchanged. What is added for a refusal is a
// log line with the certificate's application URIs and, for an untrusted certificate, a copy that
// the administrator can find.
UA_StatusCode verifyClientCertificate(void *context, const UA_ByteString *certificate)
{
    auto *w = static_cast<OpcUaWorkerContext *>(context);
    if (!w || !w->savedVerifyCertificate)
        return UA_STATUSCODE_BADCERTIFICATEUNTRUSTED;
    // The configuration's context now points to the worker, so the library's function must be
    // given the context saved along with it.
    const UA_StatusCode code = w->savedVerifyCertificate(w->savedVerifyContext, certificate);
    if (code == UA_STATUSCODE_GOOD || !certificate || certificate->isEmpty())
        return code;
    const QString thumbprint = QString::fromLatin1(Ua::sha1(*certificate).toHex());
    // A client often retries at short intervals. Each remembered certificate is logged and stored
    // at its first refusal only, until the next start brings a new worker context.
    if (w->refusedCertificates.contains(thumbprint.toLatin1()))
        return code;
    if (w->refusedCertificates.size() < kMaxRefusalsRemembered)
        w->refusedCertificates.insert(thumbprint.toLatin1());
    QString where = QStringLiteral("already trusted");
    // Only an untrusted certificate is worth keeping: moving a file into "trusted" does not mend
    // one that is refused for its dates.
    if (code == UA_STATUSCODE_BADCERTIFICATEUNTRUSTED)
        keepRejectedCertificate(*w, *certificate, thumbprint, &where);
    QStringList uris;
    for (const QByteArray &uri : Ua::certificateUris(*certificate))
        uris.append(QString::fromUtf8(uri));
    logWarn(QStringLiteral("opcua client certificate refused (%1): %2 thumbprint %3; %4")
                .arg(statusName(code), uris.isEmpty() ? QStringLiteral("(no application URI)") : uris.join(' '),
                     thumbprint, where));
    return code;
}

// This and the next function replace the library's checks when trustAllClients is set; run logs a
// warning when it installs them.
UA_StatusCode acceptAnyCertificate(void *, const UA_ByteString *) { return UA_STATUSCODE_GOOD; }
UA_StatusCode acceptAnyApplicationUri(void *, const UA_ByteString *, const QByteArray *) { return UA_STATUSCODE_GOOD; }

} // namespace

// Picks the folder for keys and certificates: HMI_PKI_DIR if set, else the default above, else a
// folder in the user's data location. fallbackUsed may be null; it stays empty unless the last
// choice was taken, which is how run knows whether to warn.
QString opcUaPkiFolder(QString *fallbackUsed)
{
    const QString wanted = qEnvironmentVariableIsEmpty("HMI_PKI_DIR") ? kPkiFolder
                                                                        : QString::fromLocal8Bit(qgetenv("HMI_PKI_DIR"));
    if (fallbackUsed)
        fallbackUsed->clear();
    // mkpath also succeeds for a folder that exists already. "trusted" is created along with it,
    // so that the administrator finds the place for client certificates.
    if (QDir().mkpath(wanted)) {
        QDir(wanted).mkpath(QStringLiteral("trusted"));
        return wanted;
    }
    // Never the shared temporary folder: the private key would sit where other users can reach it.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString fallback = QDir(base).absoluteFilePath(QStringLiteral("palisade/hmi-pki"));
    (void)makeOwnerOnlyFolder(fallback);
    QDir(fallback).mkpath(QStringLiteral("trusted"));
    if (fallbackUsed)
        *fallbackUsed = fallback;
    return fallback;
}

// Derives all that the callbacks need from one configured node. The worker pointer is not set
// here; start fills it in once the contexts have their final place.
OpcUaNodeContext opcUaNodeContext(const OpcUaNode &node, bool readOnly, int allowLevel)
{
    OpcUaNodeContext c;
    c.tag = node.tag.toUtf8();
    // Without a path the tag itself serves as node id, and slashes in it form folders just the
    // same.
    c.nodeIdText = (node.path.isEmpty() ? node.tag : node.path).toUtf8();
    const int slash = c.nodeIdText.lastIndexOf('/');
    // "Line1/Motor/Speed" gets the browse name "Speed"; a text without a slash is used whole.
    c.browseName = slash < 0 ? c.nodeIdText : c.nodeIdText.mid(slash + 1);
    QString description = node.unit.isEmpty() ? node.comment
                                              : node.comment + QStringLiteral(" (") + node.unit + QLatin1Char(')');
    if (description.isEmpty())
        description = node.tag;
    c.description = description.toUtf8();
    c.scalar = uaScalarForTagType(node.type);
    // A tag type without a matching scalar is offered as Double instead of being left out.
    if (c.scalar == UaScalar::Unsupported)
        c.scalar = UaScalar::Double;
    // Being writable takes three things: "rw" in the node, a tag that can be written, and a server
    // that is not read-only. userWritable also asks for the level: with allowLevel 2 and
    // tagMinLevel 3 the node is writable in general, but not for these clients.
    c.writable = node.access == QLatin1String("rw") && node.tagWritable && !readOnly;
    c.userWritable = c.writable && allowLevel >= node.tagMinLevel;
    return c;
}

// Creates the namespace, the "HMI" folder, the folders taken from the node paths and one variable
// for each tag. It runs before startup, so clients do not meet a half-built tree. The first node
// that cannot be added ends the build with false, and run then gives up the start.
bool buildAddressSpace(OpcUaWorkerContext &w, QString *error)
{
    const QByteArray uri = w.config.applicationUri.toUtf8();
    const UA_UInt16 ns = UA_Server_addNamespace(w.server, uri.constData());
    w.namespaceIndex = ns;
    {
        // The worker uses its own copy of the index; this one is for other threads and so needs
        // the mutex.
        QMutexLocker lock(&w.status->mutex);
        w.status->namespaceIndex = ns;
    }
    const UA_NodeId organizes = UA_NODEID_NUMERIC(0, 35), folderType = UA_NODEID_NUMERIC(0, 61);
    // The null node id leaves the choice of the folder's id to the server, which returns it
    // through out.
    auto addFolder = [&](const UA_NodeId &parent, const QByteArray &name, UA_NodeId *out) {
        UA_ObjectAttributes attr;
        attr.displayName = UA_LOCALIZEDTEXT("en", name);
        return UA_Server_addObjectNode(w.server, UA_NODEID_NULL(), parent, organizes, UA_QUALIFIEDNAME(ns, name),
                                       folderType, attr, nullptr, out);
    };
    UA_NodeId hmi;
    if (addFolder(UA_NODEID_NUMERIC(0, 85), "HMI", &hmi) != UA_STATUSCODE_GOOD) {
        *error = QStringLiteral("add HMI folder failed");
        return false;
    }
    // Keyed by the whole path from the top, so "A/X" and "B/X" are two folders while "A/1" and
    // "A/2" share the folder "A". The empty key is the "HMI" folder itself.
    std::map<QByteArray, UA_NodeId> folders{{QByteArray(), hmi}};
    UA_DataSource source;
    source.read = readNodeValue;
    source.write = writeNodeValue;
    // Must be a reference: the address of the element becomes the node context of the variable, so
    // the elements may not move or go away while the server exists.
    for (OpcUaNodeContext &node : w.nodes) {
        const QList<QByteArray> parts = node.nodeIdText.split('/');
        UA_NodeId parent = hmi;
        QByteArray key;
        // Stops before the last part, which is the variable. "Line1/Motor/Speed" looks up "Line1",
        // then "Line1/Motor", and hangs "Speed" below the second.
        for (int i = 0; i + 1 < parts.size(); ++i) {
            key = key.isEmpty() ? parts[i] : key + '/' + parts[i];
            const auto found = folders.find(key);
            if (found != folders.end()) {
                parent = found->second;
                continue;
            }
            w.folderNames.push_back(parts[i]);
            UA_NodeId folder;
            if (addFolder(parent, parts[i], &folder) != UA_STATUSCODE_GOOD) {
                *error = QStringLiteral("add folder failed");
                return false;
            }
            folders[key] = folder;
            parent = folder;
        }
        UA_VariableAttributes attr;
        attr.displayName = UA_LOCALIZEDTEXT("en", node.browseName);
        attr.description = UA_LOCALIZEDTEXT("en", node.description);
        attr.dataType = UA_NODEID_NUMERIC(0, uaScalarDataType(node.scalar));
        // A value rank of -1 declares a scalar; writeNodeValue accordingly refuses arrays.
        attr.valueRank = -1;
        // The general access and that of the user are advertised separately, so a client can tell
        // a read-only node from one it lacks the level for.
        attr.accessLevel = UA_ACCESSLEVELMASK_READ | (node.writable ? UA_ACCESSLEVELMASK_WRITE : 0);
        attr.userAccessLevel = UA_ACCESSLEVELMASK_READ | (node.userWritable ? UA_ACCESSLEVELMASK_WRITE : 0);
        attr.minimumSamplingInterval = w.config.minSamplingMs;
        // The node id is the configured path and not a running number, so the ids that clients
        // store stay valid when nodes are added or reordered.
        if (UA_Server_addDataSourceVariableNode(w.server, UA_NODEID_STRING(ns, node.nodeIdText), parent,
                                                UA_NODEID_NUMERIC(0, 47), UA_QUALIFIEDNAME(ns, node.browseName),
                                                UA_NODEID_NUMERIC(0, 63), attr, source, &node, nullptr)
            != UA_STATUSCODE_GOOD) {
            *error = QStringLiteral("add variable %1 failed").arg(QString::fromUtf8(node.nodeIdText));
            return false;
        }
    }
    // Until this is set, readNodeValue reports a good status whatever the quality of the tag, so
    // reads made while nodes are still being added are not marked bad.
    w.addressSpaceReady = true;
    return true;
}

// Answers a client's read by asking the readTag hook at that moment; no value is cached here.
// Without a hook the default value is converted, and the status follows its quality.
UA_StatusCode readNodeValue(UA_Server *, const UA_NodeId *, void *, const UA_NodeId *, void *nodeContext,
                            UA_Boolean includeSourceTimeStamp, const UA_NumericRange *, UA_DataValue *value)
{
    OpcUaNodeContext *c = contextOf(nodeContext);
    if (!c || !value)
        return UA_STATUSCODE_BADNODEIDUNKNOWN;
    OpcUaWorkerContext *w = c->worker;
    ServiceTagValue read;
    if (w->readTag)
        read = w->readTag(QString::fromUtf8(c->tag));
    Ua::Variant &v = value->value;
    switch (c->scalar) {
    case UaScalar::Boolean: v = Ua::Variant::scalar(Ua::Boolean); v.b = read.value.toBool(); break;
    case UaScalar::Int16:
        v = Ua::Variant::scalar(Ua::Int16);
        // The casts keep the low 16 bits and do not clamp: 40000 reads as -25536 through an Int16
        // node.
        v.i = int16_t(uint16_t(int32_t(roundedInteger(read.value))));
        break;
    case UaScalar::UInt16:
        v = Ua::Variant::scalar(Ua::UInt16);
        // In the same way -1 reads as 65535 here.
        v.u = uint16_t(int32_t(roundedInteger(read.value)));
        break;
    case UaScalar::Int32: v = Ua::Variant::scalar(Ua::Int32); v.i = int32_t(uint32_t(roundedInteger(read.value))); break;
    case UaScalar::UInt32: v = Ua::Variant::scalar(Ua::UInt32); v.u = uint32_t(roundedInteger(read.value)); break;
    // The detour through float gives the value the precision the client will see, so 0.1 becomes
    // the nearest float.
    case UaScalar::Float: v = Ua::Variant::scalar(Ua::Float); v.d = double(float(read.value.toDouble())); break;
    case UaScalar::String: v = Ua::Variant::scalar(Ua::String); v.bytes = read.value.toString().toUtf8(); break;
    default: v = Ua::Variant::scalar(Ua::Double); v.d = read.value.toDouble(); break;
    }
    value->hasValue = true;
    value->hasStatus = true;
    value->status = w->addressSpaceReady ? uaQualityStatus(read.quality) : UA_STATUSCODE_GOOD;
    if (includeSourceTimeStamp) {
        value->hasSourceTime = true;
        // A negative tag time is sent as 0 ms.
        value->sourceTime = Ua::dateTimeFromMs(std::max<qint64>(0, read.timestampMs));
    }
    // Locked only after the hook has returned, so a slow tag read does not hold up statusJson.
    QMutexLocker lock(&w->status->mutex);
    ++w->status->requests;
    return UA_STATUSCODE_GOOD;
}

// Checks the rights, then the type, and passes the value to the requestWrite hook, whose result
// becomes the status for the client. Apart from an unknown node, each outcome is counted, failures
// through recordFailure.
UA_StatusCode writeNodeValue(UA_Server *server, const UA_NodeId *sessionId, void *, const UA_NodeId *, void *nodeContext,
                             const UA_NumericRange *, const UA_DataValue *value)
{
    OpcUaNodeContext *c = contextOf(nodeContext);
    if (!c)
        return UA_STATUSCODE_BADNODEIDUNKNOWN;
    OpcUaWorkerContext *w = c->worker;
    // The rights are checked here too and not left to the advertised access level alone. A missing
    // hook also counts as denied.
    if (!c->userWritable || w->config.readOnly || !w->requestWrite) {
        recordFailure(w, QStringLiteral("access denied"));
        return UA_STATUSCODE_BADUSERACCESSDENIED;
    }
    // The type must match the node exactly: an Int32 written to a Double node is refused, not
    // converted.
    if (!value || !value->hasValue || value->value.isArray || value->value.type != uaScalarDataType(c->scalar)) {
        recordFailure(w, QStringLiteral("type"));
        return UA_STATUSCODE_BADTYPEMISMATCH;
    }
    const Ua::Variant &v = value->value;
    QVariant converted;
    switch (c->scalar) {
    case UaScalar::Boolean: converted = v.b; break;
    case UaScalar::Int16: converted = int(int16_t(v.i)); break;
    case UaScalar::UInt16: converted = int(uint16_t(v.u)); break;
    case UaScalar::Int32: converted = int(int32_t(v.i)); break;
    // 4294967295 does not fit into an int, while a double holds every 32-bit integer exactly. The
    // narrower types above fit and go out as int.
    case UaScalar::UInt32: converted = double(uint32_t(v.u)); break;
    case UaScalar::String: converted = QString::fromUtf8(v.bytes); break;
    default: converted = v.d; break;
    }
    ExternalWriteRequest request;
    request.tag = QString::fromUtf8(c->tag);
    request.value = converted;
    // The level comes from the configuration and is the same for all sessions, whichever user has
    // logged in.
    request.level = w->config.allowLevel;
    request.source = QStringLiteral("opcua");
    request.origin = sessionOrigin(sessionId);
    request.peer = QString::fromLatin1(UA_Server_sessionPeerAddress(server, sessionId));
    QString hostError;
    // The call waits for the result, so the thread serves no other client until the hook returns.
    // The hook can still refuse what passed the checks above.
    const int result = w->requestWrite(request, &hostError);
    if (result == int(ExternalWriteStatus::Written)) {
        QMutexLocker lock(&w->status->mutex);
        ++w->status->requests;
        return UA_STATUSCODE_GOOD;
    }
    const auto status = ExternalWriteStatus(result);
    // The hook's own text is preferred for lastError; a busy result always gets the fixed word.
    if (status == ExternalWriteStatus::Denied)
        recordFailure(w, hostError.isEmpty() ? QStringLiteral("access denied") : hostError);
    else if (status == ExternalWriteStatus::Busy)
        recordFailure(w, QStringLiteral("busy"));
    else
        recordFailure(w, hostError.isEmpty() ? QStringLiteral("write failed") : hostError);
    return uaWriteStatus(status);
}

// Checks a name and password against the hashes in the configuration. The login list the library
// passes is ignored, since run fills it with names only. loginContext is the worker that run
// registered.
UA_StatusCode checkUserLogin(const QByteArray *userName, const QByteArray *password, size_t, const UA_UsernamePasswordLogin *,
                             void **, void *loginContext)
{
    if (!userName || !password || !loginContext)
        return UA_STATUSCODE_BADIDENTITYTOKENINVALID;
    auto *w = static_cast<OpcUaWorkerContext *>(loginContext);
    const QString name = QString::fromUtf8(*userName);
    const QString secret = QString::fromUtf8(*password);
    bool matched = false;
    // After a match no further hash is computed. If a name is listed twice, the password of either
    // entry is accepted.
    for (const OpcUaUser &user : w->config.users)
        if (!matched && user.name == name && verifySecretHash(user.passwordHash, secret))
            matched = true;
    return matched ? UA_STATUSCODE_GOOD : UA_STATUSCODE_BADUSERACCESSDENIED;
}

// The thread object owns the context, so the node contexts and their worker pointers live until
// stop deletes the thread.
OpcThread::OpcThread(std::unique_ptr<OpcUaWorkerContext> context) : ctx(std::move(context))
{
    setObjectName(QStringLiteral("HmiOpcUa"));
}

// Sets the server up, serves it and tears it down, all on this thread. A step that fails goes
// through fail, which leaves the reason in the status and ends the thread; nobody is told
// directly, so a caller of start learns of it from statusJson.
void OpcThread::run()
{
    OpcUaWorkerContext &w = *ctx;
    auto fail = [&](const QString &message) {
        logError(QStringLiteral("opcua server not started: %1").arg(message));
        {
            QMutexLocker lock(&w.status->mutex);
            w.status->error = message;
        }
        // Deleted before the active pointer is cleared, so a session callback made on the way
        // still finds its worker.
        UA_Server_delete(w.server);
        w.server = nullptr;
        activeWorkerContext = nullptr;
    };
    pinCurrentThreadOffCpu2();
    // The transport listens on IPv4 only: the bind of both families serves OPC UA on every IPv4 address.
    if (listenAddressOf(w.config.listenAddress) == QHostAddress::Any) {
        logWarn(QStringLiteral("opcua listens on every IPv4 address: the bind %1 takes IPv6 for the other servers "
                               "only, the OPC UA transport has no IPv6")
                    .arg(w.config.listenAddress));
        // Changes only the worker's copy of the configuration. The certificate names, the listen
        // host and the address in the status all follow from it.
        w.config.listenAddress = QStringLiteral("0.0.0.0");
    }
    // QHostAddress resolves no names, so a host name is refused here just like an IPv6 address.
    if (QHostAddress(w.config.listenAddress).protocol() != QAbstractSocket::IPv4Protocol)
        return fail(QStringLiteral("listen address %1 is no IPv4 address").arg(w.config.listenAddress));
    activeWorkerContext = &w;
    w.server = UA_Server_new();
    if (!w.server)
        return fail(QStringLiteral("UA_Server_new failed"));
    UA_ServerConfig *config = UA_Server_getConfig(w.server);
    // Decides on the whole branch below: without this policy no certificate is made or loaded.
    const bool security = w.config.securityPolicies.contains(QStringLiteral("Basic256Sha256"));
    QString fallback;
    const QString pki = opcUaPkiFolder(&fallback);
    if (!fallback.isEmpty())
        logWarn(QStringLiteral("opcua pki fallback %1").arg(fallback));
    config->listenHost = w.config.listenAddress.toUtf8();
    const UA_UInt16 port = UA_UInt16(w.config.listenPort);
    if (security) {
        QByteArray certificate, key;
        QString certificateError;
        if (!ensureServerCertificate(pki, w, &certificate, &key, &certificateError))
            return fail(certificateError);
        const std::vector<QByteArray> trust = loadTrustList(pki);
        // An empty trust list is passed as a null pointer with size 0.
        if (UA_ServerConfig_setDefaultWithSecurityPolicies(config, port, &certificate, &key,
                                                           trust.empty() ? nullptr : trust.data(),
                                                           size_t(trust.size()), nullptr, 0, nullptr, 0)
            != UA_STATUSCODE_GOOD)
            return fail(QStringLiteral("server config failed"));
        // The library's setup may offer more than was configured. Only endpoints of the two known
        // policies stay, and each only if the configuration names it, so with "Basic256Sha256"
        // alone the "None" endpoint goes.
        QList<UA_EndpointDescription> kept;
        for (const UA_EndpointDescription &e : config->endpoints) {
            const bool none = e.securityPolicyUri.endsWith("#None");
            const bool basic = e.securityPolicyUri.endsWith("#Basic256Sha256");
            if ((none && w.config.securityPolicies.contains(QStringLiteral("None")))
                || (basic && w.config.securityPolicies.contains(QStringLiteral("Basic256Sha256"))))
                kept.append(e);
        }
        config->endpoints = kept;
    } else if (UA_ServerConfig_setMinimalCustomBuffer(config, port, nullptr, 0, 0) != UA_STATUSCODE_GOOD) {
        return fail(QStringLiteral("server config failed"));
    }
    // A negative number is taken as 0, since the field is unsigned and would otherwise become
    // huge.
    config->maxSessions = uint32_t(std::max(0, w.config.maxSessions));
    const double minimum = w.config.minSamplingMs;
    // The limits are only raised: a library minimum above the configured one stays in force.
    if (config->publishingIntervalLimits.min < minimum)
        config->publishingIntervalLimits.min = minimum;
    if (config->samplingIntervalLimits.min < minimum)
        config->samplingIntervalLimits.min = minimum;
    config->applicationDescription.applicationName = UA_LOCALIZEDTEXT("en", w.config.applicationName.toUtf8());
    // Must be the URI that the certificate carries, because clients compare the two.
    config->applicationDescription.applicationUri = w.config.applicationUri.toUtf8();

    std::vector<UA_UsernamePasswordLogin> logins;
    // The configuration holds only password hashes, so the password stays empty here and
    // checkUserLogin makes the decision.
    for (const OpcUaUser &user : w.config.users)
        logins.push_back({user.name.toUtf8(), QByteArray()});
    // Only a warning: the server still starts.
    if (!w.config.users.isEmpty() && !security)
        logWarn(QStringLiteral("opcua user logins need Basic256Sha256"));
    if (UA_AccessControl_defaultWithLoginCallback(config, w.config.allowAnonymous, nullptr, nullptr,
                                                  logins.size(), logins.empty() ? nullptr : logins.data(),
                                                  checkUserLogin, &w)
        != UA_STATUSCODE_GOOD)
        return fail(QStringLiteral("access control failed"));
    // Saved after the library has installed its handlers and before they are replaced. In any
    // other order the wrappers would find nothing to call, or call themselves.
    w.savedActivateSession = config->accessControl.activateSession;
    w.savedCloseSession = config->accessControl.closeSession;
    config->accessControl.activateSession = onActivateSession;
    config->accessControl.closeSession = onCloseSession;
    if (security && w.config.trustAllClients) {
        config->certificateVerification.verifyCertificate = acceptAnyCertificate;
        config->certificateVerification.verifyApplicationURI = acceptAnyApplicationUri;
        logWarn(QStringLiteral("opcua trustAllClients: any client certificate is accepted"));
    } else if (security) {
        // Function and context are saved as a pair, because verifyClientCertificate has to call
        // the one with the other.
        w.savedVerifyCertificate = config->certificateVerification.verifyCertificate;
        w.savedVerifyContext = config->certificateVerification.context;
        // keepRejectedCertificate stores below this folder, which may be the fallback.
        w.pkiFolder = pki;
        config->certificateVerification.verifyCertificate = verifyClientCertificate;
        config->certificateVerification.context = &w;
    }

    QString error;
    if (!buildAddressSpace(w, &error))
        return fail(error);
    if (UA_Server_run_startup(w.server) != UA_STATUSCODE_GOOD)
        return fail(QStringLiteral("startup failed"));
    // The status and the log show the port that the running server reports, not the configured
    // one.
    w.boundPort = UA_Server_listenPort(w.server);
    {
        QMutexLocker lock(&w.status->mutex);
        w.status->running = true;
        w.status->listen = QStringLiteral("opc.tcp://%1:%2").arg(w.config.listenAddress).arg(w.boundPort);
        w.status->error.clear();
    }
    logInfo(QStringLiteral("opcua listening %1 ns=%2").arg(w.boundPort).arg(w.namespaceIndex));
    if (!QHostAddress(w.config.listenAddress).isLoopback())
        logWarn(QStringLiteral("opcua open to the network on %1: allowAnonymous, securityPolicies, users and "
                               "readOnly protect the tags")
                    .arg(w.config.listenAddress));
    // Waiting on the sockets for the 20 ms pause answers requests at once and still sees stop in time.
    while (!w.stopRequested->load())
        UA_Server_run_iterate(w.server, true, 20);
    {
        // Cleared before the shutdown, so the status no longer claims a running server while
        // sessions are being closed.
        QMutexLocker lock(&w.status->mutex);
        w.status->running = false;
    }
    // The active pointer is cleared last, so that closing sessions can still reach the worker and
    // leave the client list.
    UA_Server_run_shutdown(w.server);
    UA_Server_delete(w.server);
    w.server = nullptr;
    activeWorkerContext = nullptr;
}

// The thread holds a pointer to the stop flag of this object, so it must have ended before the
// members go away.
OpcUaServer::~OpcUaServer()
{
    stop();
}

// Starts the server anew with a copy of the configuration and returns without waiting for it to
// listen; whether it runs shows in statusJson.
void OpcUaServer::start(const OpcUaServerConfig &config, const ServiceHooks &hooks)
{
    // A running worker is ended first, since the flag and the status object are about to be reset.
    stop();
    // A fresh object for each start drops the counters and errors of the previous run. The worker
    // and this object share its ownership.
    status = std::make_shared<OpcUaSharedStatus>();
    auto context = std::make_unique<OpcUaWorkerContext>();
    context->config = config;
    context->readTag = hooks.readTag;
    context->requestWrite = hooks.requestWrite;
    context->status = status;
    context->stopRequested = &stopRequested;
    // stop has just set the flag. It must be cleared before the thread starts, or the serving loop
    // would end at once.
    stopRequested = false;
    for (const OpcUaNode &node : config.nodes)
        context->nodes.push_back(opcUaNodeContext(node, config.readOnly, config.allowLevel));
    thread = new OpcThread(std::move(context));
    // Done after the list is complete and before the thread starts, because contextOf rejects a
    // context without a worker and its reads would fail.
    for (OpcUaNodeContext &node : thread->context()->nodes)
        node.worker = thread->context();
    thread->start(QThread::InheritPriority);
}

// May be called repeatedly and without a start. It waits for the serving loop to see the flag,
// normally within one pause of 20 ms, longer if a hook is at work. It must not be called from a
// hook, which runs on the thread waited for, and a hook that waits for the calling thread would
// never let it return.
void OpcUaServer::stop()
{
    stopRequested.store(true);
    if (thread) {
        thread->wait();
        delete thread;
        thread = nullptr;
    }
    // The status object stays, so the last errors and counts can still be read after the stop;
    // only what describes a live server is reset.
    if (status) {
        QMutexLocker lock(&status->mutex);
        status->running = false;
        status->clients.clear();
    }
}

// Gives an empty object before the first start. All members are read under one lock, so they
// belong to the same moment.
QJsonObject OpcUaServer::statusJson() const
{
    if (!status)
        return {};
    QMutexLocker lock(&status->mutex);
    QJsonObject o;
    o.insert(QStringLiteral("running"), status->running);
    o.insert(QStringLiteral("listen"), status->listen);
    o.insert(QStringLiteral("error"), status->error);
    o.insert(QStringLiteral("lastError"), status->lastError);
    o.insert(QStringLiteral("requests"), status->requests);
    o.insert(QStringLiteral("errors"), status->errors);
    o.insert(QStringLiteral("clients"), QJsonArray::fromStringList(status->clients));
    o.insert(QStringLiteral("namespaceIndex"), status->namespaceIndex);
    return o;
}

// 0 before the first start. The worker thread fills the index in while building the address space,
// so a call right after start may come too early.
int OpcUaServer::namespaceIndex() const
{
    if (!status)
        return 0;
    QMutexLocker lock(&status->mutex);
    return status->namespaceIndex;
}

} // namespace Hmi
