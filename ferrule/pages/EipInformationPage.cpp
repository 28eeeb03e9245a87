/*
 * Fills nine read-only labels from a device and the [Device] section of its EDS file. setDevice
 * reads the file into a map of lower-cased keys, then picks a text for each label through
 * firstEdsValue, trying several spellings of a key. ID and version prefer the device's own keying
 * and use the file only where that is blank. The labels are a snapshot: nothing here follows later
 * changes of the device, so setDevice must be called again to show them.
 */
#include "EipDevicePages.h"

#include <ferrule/model/EipDeviceItem.h>

#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

EipInformationPage::EipInformationPage(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    auto *form = new QFormLayout;
    form->setSpacing(8);
    form->setHorizontalSpacing(16);
    const QString titles[9] = {tr("Device Name:"), tr("Vendor:"), tr("Class:"),
                               tr("Type:"),        tr("ID:"),     tr("Version:"),
                               tr("Model:"),       tr("Description:"), tr("Configuration Version:")};
    // The index ties each title to its label and to the texts array in setDevice, so the three
    // must keep one order.
    for (int i = 0; i < 9; ++i) {
        labels[i] = new QLabel(QStringLiteral("--"), this);
        labels[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(titles[i], labels[i]);
    }
    layout->addLayout(form);
    layout->addStretch();
}

void EipInformationPage::clear()
{
    for (QLabel *label : labels)
        label->setText(QStringLiteral("--"));
}

// Reads line by line and keeps only key = value lines inside [Device]. A key that occurs twice
// keeps its last value. An empty map alone doesn't tell a missing file from one without the
// section; readable does.
EipEdsDeviceMap EipInformationPage::readEdsDeviceSection(const QString &path, bool *readable)
{
    EipEdsDeviceMap map;
    QFile file(path);
    const bool opened = !path.isEmpty() && file.open(QIODevice::ReadOnly | QIODevice::Text);
    if (readable)
        *readable = opened;
    if (!opened)
        return map;
    bool inDevice = false;
    for (const QString &raw : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('$')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Cuts off the brackets, so "[Device]" and "[ device ]" both match. Any other section
            // header switches the reading off again.
            inDevice = line.mid(1, line.size() - 2).trimmed().compare(QLatin1String("Device"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // eq is -1 without an equals sign and 0 without a key; neither line can be stored.
        if (!inDevice || eq <= 0)
            continue;
        QString value = line.mid(eq + 1);
        // The order of stripping matters: comment, then semicolon, then quotes. From VendCode =
        // 12; $ note the value goes from "12; $ note" to "12;" to "12", stored under "vendcode".
        // With the comment still there, the semicolon would not be at the end.
        const int comment = value.indexOf(QLatin1Char('$'));
        if (comment >= 0)
            value.truncate(comment);
        value = value.trimmed();
        if (value.endsWith(QLatin1Char(';')))
            value = value.left(value.size() - 1).trimmed();
        // The size check keeps a lone quote from counting as both the opening and the closing one.
        if (value.size() > 1 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        map[line.left(eq).trimmed().toLower()] = value.trimmed();
    }
    return map;
}

// The order of keys is the order of preference, and a blank value counts as absent: with vendname
// empty and vendor set to "Pumps", the result is "Pumps". Keys are lower-cased to match the map.
// Returns an empty string when none fits.
QString EipInformationPage::firstEdsValue(const EipEdsDeviceMap &map, const QStringList &keys)
{
    for (const QString &key : keys) {
        const auto it = map.find(key.toLower());
        if (it != map.end() && !it->second.trimmed().isEmpty())
            return it->second.trimmed();
    }
    return QString();
}

void EipInformationPage::setDevice(EipDeviceItem *device)
{
    m_device = device;
    if (!m_device) {
        clear();
        return;
    }
    bool readable = false;
    const EipEdsDeviceMap eds = readEdsDeviceSection(device->edsPath, &readable);
    auto value = [&eds](std::initializer_list<const char *> keys) {
        QStringList list;
        for (const char *k : keys)
            list.append(QString::fromLatin1(k));
        return firstEdsValue(eds, list);
    };
    // The device's own text wins; the file is asked only when that text is blank.
    auto keyed = [&value](const QString &own, std::initializer_list<const char *> keys) {
        const QString t = own.trimmed();
        return t.isEmpty() ? value(keys) : t;
    };
    const EipElectronicKeying &k = device->keying;
    const QString vendorId = keyed(k.vendorId, {"vendcode", "vendorid"});
    const QString productCode = keyed(k.productCode, {"prodcode", "productcode"});
    const QString major = keyed(k.majorRevision, {"majrev", "majorrev", "majorrevision"});
    const QString minor = keyed(k.minorRevision, {"minrev", "minorrev", "minorrevision"});
    auto orZero = [](const QString &t) { return t.isEmpty() ? QStringLiteral("0") : t; };
    // A single missing half becomes 0: vendor "12" without a product code gives "12_0". With both
    // missing the text stays empty and shows as "--", not as an ID of 0_0. The version below
    // follows the same rule.
    const QString id = vendorId.isEmpty() && productCode.isEmpty()
                           ? QString()
                           : QStringLiteral("%1_%2").arg(orZero(vendorId), orZero(productCode));
    const QString version = major.isEmpty() && minor.isEmpty()
                                ? QString()
                                : tr("Major Revision = %1, Minor Revision = %2").arg(orZero(major), orZero(minor));
    const QString fileName = QFileInfo(device->edsPath).fileName();
    QString description = value({"helpstring", "description", "comment"});
    // Both names go into one arg call, which replaces the markers in a single pass, so a "%2"
    // inside a file name is not taken for a marker.
    if (description.isEmpty())
        description = !device->edsPath.isEmpty() && !readable
                          // Without this the fallback would read like the device's own identity.
                          ? tr("The EDS file %1 could not be read.").arg(fileName)
                          : tr("Ethernet/IP Target imported from EDS File: %1 Device: %2").arg(fileName, device->name);
    auto orDash = [](const QString &t) { return t.trimmed().isEmpty() ? QStringLiteral("--") : t; };
    auto orText = [](const QString &t, const QString &fallback) { return t.trimmed().isEmpty() ? fallback : t; };
    // Same order as the titles in the constructor. Vendor, ID and version fall back to a dash,
    // while type and model fall back to what the device itself holds.
    const QString texts[9] = {orDash(device->name.trimmed()),
                              orDash(value({"vendname", "vend_name", "vendor", "manufacturer"})),
                              orText(value({"class", "classification"}), tr("Ethernet/IP Target")),
                              orText(value({"prodtype", "devicetype", "type"}), k.deviceType),
                              orDash(id),
                              orDash(version),
                              orText(value({"prodname", "model", "productname"}), device->name),
                              description,
                              orDash(value({"configversion", "configurationrevision", "revision"}))};
    for (int i = 0; i < 9; ++i)
        labels[i]->setText(texts[i]);
}
