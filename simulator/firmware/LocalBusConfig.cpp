#include "LocalBusConfig.h"

#include "ConfigXmlDocument.h"
#include "HardwareServices.h"
#include "MessageStore.h"
#include "StoredFiles.h"

#include <QList>
#include <QtDebug>

namespace {

constexpr int kAxisBytes = 40;
constexpr int kCounterBytes = 25;
constexpr int kInterruptBytes = 48;

const quint8 *bytesOf(const QByteArray &b)
{
    return reinterpret_cast<const quint8 *>(b.constData());
}

} // namespace

QByteArray LocalBusConfig::parseParameterBytes(const char *text, int maxCount)
{
    QByteArray out;
    if (!text)
        return out;
    const QList<QByteArray> pieces = QByteArray(text).split(',');
    for (const QByteArray &piece : pieces) {
        if (out.size() >= maxCount)
            break;
        const QByteArray value = piece.trimmed();
        bool ok = false;
        const uint byte = value.toUInt(&ok, 16);
        if (ok && value.size() <= 2)
            out.append(char(byte));
    }
    return out;
}

bool LocalBusConfig::localBusLoad(const char *sectionName)
{
    if (!sectionName || !*sectionName || !verifyStoredFile(sectionName, nullptr))
        return false;
    ConfigXmlDocument document;
    (void)configXmlLoadDocument(&document, sectionName);
    if (document.resultCode() != 0) {
        qCritical("Failed to open localbus config file\n");
        diagnosisLog("Failed to open localbus config file\n");
        return false;
    }
    const ConfigXmlElement *root = document.rootElement("Hdconfig");
    if (!root)
        return false;
    auto report = [](const char *format, int value) {
        qCritical(format, value);
        diagnosisLog(format, value);
    };
    if (const ConfigXmlElement *axes = root->firstChild("Axiss")) {
        for (const ConfigXmlElement *axis = axes->firstChild("Axis"); axis; axis = axis->nextSibling("Axis")) {
            const int id = axis->intAttribute("ID", 0);
            const char *para = axis->attribute("Para");
            if (id < 0 || id > 4) {
                report("Axis ID %d invalid, use 0 to disable or 1..4\n", id);
                continue;
            }
            if (!para)
                continue;
            const QByteArray bytes = parseParameterBytes(para, kAxisBytes);
            if (!halSetAxisParams(id, bytesOf(bytes), bytes.size()))
                report("Axis %d parameter set fail\n", id);
        }
    }
    if (const ConfigXmlElement *counters = root->firstChild("Hscs")) {
        for (const ConfigXmlElement *hsc = counters->firstChild("Hsc"); hsc; hsc = hsc->nextSibling("Hsc")) {
            const int id = hsc->intAttribute("ID", -1);
            const char *para = hsc->attribute("Para");
            if ((id != 1 && id != 2) || !para)
                continue;
            const QByteArray bytes = parseParameterBytes(para, kCounterBytes);
            if (!halSetCounterParams(id, bytesOf(bytes), bytes.size()))
                report("Hsc %d parameter set fail\n", id);
        }
    }
    if (const ConfigXmlElement *interrupts = root->firstChild("iqrn")) {
        if (const char *para = interrupts->attribute("Para")) {
            const QByteArray bytes = parseParameterBytes(para, kInterruptBytes);
            halSetInterruptParams(bytesOf(bytes), bytes.size());
        }
    }
    return true;
}
