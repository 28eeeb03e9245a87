#include "EipDeviceScan.h"

#include <ferrule/eds/EdsLibrary.h>
#include <ferrule/editor/EipConfigWidget.h>

#include <foundation/widgets/ModernMessageBox.h>
#include <hardware/pluginapi/FieldbusServices.h>
#include <hardware/pluginapi/Fieldbusplugins.h>

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QFile>
#include <QPointer>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTimer>

#include <optional>

namespace {

constexpr quint8 kScanClass = 0x20;
constexpr quint16 kStartScan = 0x10;
constexpr quint16 kPollScan = 0x11;
constexpr int kMaxPolls = 20;

QString tr(const char *text) { return QCoreApplication::translate("EipDeviceScan", text); }

bool isRunning(const QByteArray &reply) { return reply.size() == 2 && quint8(reply[0]) == 0xFF && quint8(reply[1]) == 0x01; }

// "0x" hexadecimal; one to four hexadecimal digits; else decimal.
std::optional<quint32> readProductCode(const QString &text)
{
    const QString t = text.trimmed();
    bool ok = false;
    quint32 v = 0;
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toUInt(&ok, 16);
    else if (QRegularExpression(QStringLiteral("^[0-9A-Fa-f]{1,4}$")).match(t).hasMatch())
        v = t.toUInt(&ok, 16);
    else
        v = t.toUInt(&ok, 10);
    return ok ? std::optional<quint32>(v) : std::nullopt;
}

// Major and minor split at the first ".", "_", "-" or "/".
void splitRevision(const QString &text, QString *major, QString *minor)
{
    const int at = text.indexOf(QRegularExpression(QStringLiteral("[._/-]")));
    *major = (at < 0 ? text : text.left(at)).trimmed();
    *minor = at < 0 ? QString() : text.mid(at + 1).trimmed();
}

bool readDecimal(const QString &text, int *value)
{
    if (text.isEmpty()) {
        *value = 0;
        return true;
    }
    bool ok = false;
    *value = text.toInt(&ok, 10);
    return ok;
}

// A revision folder's name: "V2.3", "2_0", "v3".
bool readFolderRevision(QString name, int *major, int *minor)
{
    if (name.startsWith(QLatin1Char('v'), Qt::CaseInsensitive))
        name = name.mid(1);
    QString a, b;
    splitRevision(name, &a, &b);
    return !(a.isEmpty() && b.isEmpty()) && readDecimal(a, major) && readDecimal(b, minor);
}

struct Candidate
{
    QString catalog, folder, edsPath;
    int major = 0, minor = 0;
    bool above(const Candidate &o) const { return major != o.major ? major > o.major : minor > o.minor; }
};

const Candidate *highest(const QList<Candidate> &list)
{
    const Candidate *best = nullptr;
    for (const Candidate &c : list)
        if (!best || c.above(*best))
            best = &c;
    return best;
}

QString foldPath(const QString &base, QString fold)
{
    fold = fold.trimmed().replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (fold.endsWith(QLatin1Char('/')))
        fold.chop(1);
    return QDir::cleanPath(base + QLatin1Char('/') + fold);
}

void takeModuleName(EipScanMatch &match)
{
    QFile file(eipDeviceTypesPath());
    QDomDocument doc;
    if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file))
        return;
    QList<QDomElement> found;
    const QDomNodeList names = doc.elementsByTagName(QStringLiteral("ModuleName"));
    for (int i = 0; i < names.size(); ++i) {
        const QDomElement e = names.at(i).toElement();
        if (e.attribute(QStringLiteral("ethernetip")).trimmed() == match.catalog && !e.text().trimmed().isEmpty())
            found.append(e);
    }
    if (found.size() != 1)
        return;
    match.moduleName = found.first().text().trimmed();
    match.fixIO = found.first().attribute(QStringLiteral("fixIO"), QStringLiteral("0")).trimmed() == QLatin1String("1");
}

void showScanFailed(QWidget *parent, quint32 code)
{
    ModernMessageBox::information(parent, tr("Scan failed"), tr("Scan failed: %1").arg(code), QMessageBox::Close);
}

QString orDash(const QString &text) { return text.isEmpty() ? QStringLiteral("-") : text; }

void warn(EipConfigWidget *widget, const QString &text)
{
    ModernMessageBox::warning(widget, tr("EtherNet/IP Scan"), text, QMessageBox::Ok);
}

} // namespace

bool plcConnectRead(EipConfigWidget *widget, quint8 command, quint16 subCommand, QByteArray *payload,
                    quint32 *status, quint32 timeoutMs)
{
    if (!widget || !widget->plcConnectService) {
        if (status)
            *status = 0;
        return false;
    }
    PlcConnectRequest request;
    request.operation = PlcConnectRequest::Request;
    request.command = command;
    request.subCommand = subCommand;
    request.timeoutMs = timeoutMs;
    PlcConnectReply reply;
    const bool ok = widget->plcConnectService->execute(request, reply) && reply.ok;
    if (status)
        *status = reply.status;
    if (payload)
        *payload = ok ? reply.data : QByteArray();
    return ok;
}

EipScanMatch matchScannedDevice(const QString &deviceXmlPath, const QString &productCode, const QString &revision)
{
    EipScanMatch match;
    QFile file(deviceXmlPath);
    QDomDocument doc;
    if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file))
        return match;
    const std::optional<quint32> code = readProductCode(productCode);
    if (!code)
        return match;
    const QString base = QFileInfo(deviceXmlPath).absolutePath();
    QList<Candidate> candidates;
    for (QDomElement e = doc.documentElement().firstChildElement(QStringLiteral("Device")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("Device"))) {
        const QString prod = e.attribute(QStringLiteral("ProdCode")).trimmed();
        bool ok = false;
        const quint32 value = prod.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? prod.mid(2).toUInt(&ok, 16)
                                                                                          : prod.toUInt(&ok, 10);
        const QString catalog = e.attribute(QStringLiteral("Catalog")).trimmed();
        const QString fold = e.attribute(QStringLiteral("fold")).trimmed();
        if (!ok || value != *code || catalog.isEmpty() || fold.isEmpty())
            continue;
        const QString folder = foldPath(base, fold);
        for (const QString &name : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            Candidate c{catalog, name, firstEdsFileIn(folder + QLatin1Char('/') + name)};
            if (!c.edsPath.isEmpty() && readFolderRevision(name, &c.major, &c.minor))
                candidates.append(c);
        }
    }
    if (candidates.isEmpty())
        return match;

    const Candidate *chosen = highest(candidates);
    QString majorText, minorText;
    splitRevision(revision, &majorText, &minorText);
    int major = 0, minor = 0;
    if (!revision.trimmed().isEmpty() && readDecimal(majorText, &major) && readDecimal(minorText, &minor)) {
        // A device that names only its major revision is newer than an EDS only when its major is.
        const Candidate reported{{}, {}, {}, major, minor};
        if (minorText.isEmpty())
            minor = majorText.isEmpty() ? 0 : 255;
        const Candidate wanted{{}, {}, {}, major, minor};
        const Candidate *below = nullptr;
        for (const Candidate &c : candidates)
            if (!c.above(wanted) && (!below || c.above(*below)))
                below = &c;
        if (below) {
            match.revisionNewer = reported.above(*chosen);
            chosen = below;
        } else {
            match.revisionFallback = true;
        }
    }
    match.edsPath = chosen->edsPath;
    match.catalog = chosen->catalog;
    match.revision = chosen->folder;
    match.revisionMajor = chosen->major;
    match.revisionMinor = chosen->minor;
    match.moduleName = match.catalog;
    takeModuleName(match);
    return match;
}

bool eipScanResultText(const QByteArray &payload, QString *text)
{
    QByteArray bytes = payload;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    if (!bytes.startsWith("#ID=")) {
        if (bytes.size() < 4)
            return false;
        const quint32 n = quint32(quint8(bytes[0])) | quint32(quint8(bytes[1])) << 8 | quint32(quint8(bytes[2])) << 16
                          | quint32(quint8(bytes[3])) << 24;
        if (n == 0 || n > quint32(bytes.size() - 4))
            return false;
        bytes = bytes.mid(4, int(n));
    }
    *text = QString::fromUtf8(bytes);
    return true;
}

QList<EipScannedDevice> eipScannedDevices(const QString &text)
{
    QList<EipScannedDevice> devices;
    EipScannedDevice current;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QLatin1String("#ID="))) {
            current.productCode = line.mid(4).trimmed();
        } else if (line.startsWith(QLatin1String("Ver="))) {
            current.revision = line.mid(4).trimmed();
        } else if (line.startsWith(QLatin1String("IP="))) {
            current.ip = line.mid(3).trimmed();
            if (!current.productCode.isEmpty() && !current.ip.isEmpty())
                devices.append(current);
            current = EipScannedDevice();
        }
    }
    return devices;
}

bool eipAddScanResult(EipConfigWidget *widget, const QByteArray &payload)
{
    QString text;
    if (!eipScanResultText(payload, &text))
        return false;
    const QString catalogue = eipEdsLibraryRoot() + QStringLiteral("/Device.xml");
    for (const EipScannedDevice &d : eipScannedDevices(text)) {
        const EipScanMatch m = matchScannedDevice(catalogue, d.productCode, d.revision);
        if (m.edsPath.isEmpty()) {
            const QString name = QStringLiteral("Generic EtherNet/IP device");
            warn(widget, tr("No matching EDS entry was found in Device.xml for this device (product code %1, version "
                            "%2).\nA generic EtherNet/IP device has been added; please configure connections and I/O "
                            "manually.")
                             .arg(d.productCode, orDash(d.revision)));
            widget->addScannedDevice(name, d.ip, QString(), name, QString(), false);
            continue;
        }
        const QString loaded = tr("\nThe highest version EDS (revision %1.%2) has been loaded; the connection and I/O "
                                  "may be inconsistent with the hardware, please check.")
                                   .arg(m.revisionMajor)
                                   .arg(m.revisionMinor);
        if (m.revisionFallback)
            warn(widget, tr("Device version (%1) is older than all EDS versions in Device.xml for this product code.")
                                 .arg(orDash(d.revision))
                             + loaded);
        else if (m.revisionNewer)
            warn(widget, tr("Device version (%1) is newer than all EDS versions in Device.xml for this product code.")
                                 .arg(orDash(d.revision))
                             + loaded);
        widget->addScannedDevice(m.catalog, d.ip, m.edsPath, m.moduleName.isEmpty() ? m.catalog : m.moduleName,
                                 m.revision, m.fixIO);
    }
    return true;
}

bool eipScanDevices(EipConfigWidget *widget, QWidget *parent)
{
    if (!widget || !widget->plcConnectService)
        return false;
    if (widget->scanInProgress)
        return true;
    QByteArray reply;
    quint32 status = 0;
    if (!plcConnectRead(widget, kScanClass, kStartScan, &reply, &status)) {
        showScanFailed(parent, status);
        return true;
    }
    if (!isRunning(reply)) {
        showScanFailed(parent, 1);
        return true;
    }

    QProgressDialog dialog(tr("Scanning EIP devices..."), tr("Cancel"), 0, 0, parent);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(0);
    auto *timer = new QTimer(&dialog);
    timer->setInterval(widget->scanPollIntervalMs);
    timer->setProperty("scanAttempts", 0);
    widget->scanInProgress = true;
    QByteArray result;
    quint32 failure = 1;
    bool cancelled = false;
    QPointer<EipConfigWidget> guard(widget);
    auto finish = [&, timer] {
        timer->stop();
        if (guard)
            guard->scanInProgress = false;
    };
    auto cancel = [&] {
        finish();
        cancelled = true;
        dialog.reject();
    };
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, cancel);
    QObject::connect(timer, &QTimer::timeout, &dialog, [&, timer] {
        if (dialog.wasCanceled() || !guard) {
            cancel();
            return;
        }
        QByteArray answer;
        quint32 code = 0;
        const bool ok = plcConnectRead(guard, kScanClass, kPollScan, &answer, &code);
        const int attempts = timer->property("scanAttempts").toInt() + 1;
        timer->setProperty("scanAttempts", attempts);
        if (ok && answer.size() >= 2 && quint8(answer[0]) != 0xFF) {
            finish();
            result = answer;
            dialog.accept();
        } else if (ok && isRunning(answer) && attempts < kMaxPolls) {
            return;
        } else {
            finish();
            failure = ok ? 1 : code;
            dialog.reject();
        }
    });
    timer->start();
    dialog.exec();
    // The dialog's own cancel hides it without a signal of ours.
    if (dialog.wasCanceled() && result.isEmpty())
        cancelled = true;
    finish();
    if (!guard)
        return true;
    if (!result.isEmpty()) {
        // A reply that cannot be read would otherwise look like a scan that found nothing.
        if (!eipAddScanResult(guard, result))
            showScanFailed(parent, 1);
    } else if (!cancelled) {
        showScanFailed(parent, failure);
    }
    return true;
}
