/*
 * Checks and produces the eleven-member keying object: a mode, five check flags and five value
 * strings. eipAiValidateKeying takes a written object as a whole or refuses it, so it is never
 * merged with keying already in place. eipAiKeyingTemplate answers a refusal with a full object to
 * copy, filled by eipAiKeyingToJson from the device's own keying where a device item is found. The
 * two name arrays tie the halves together, since the validation loops walk them by index.
 */
#include "EipAiKeying.h"

#include "EipAiConnectionElements.h"

#include <ferrule/model/EipConnection.h>
#include <ferrule/model/EipDeviceItem.h>

#include <QDomElement>
#include <QStringList>

#include <memory>

// Index i here pairs with index i in kEipAiKeyingValues, e.g. 1 is checkVendorId and vendorId.
// Reordering one array alone would make the last loop of eipAiValidateKeying test the wrong value.
const char *const kEipAiKeyingChecks[5] = {"checkDeviceType", "checkVendorId", "checkProductCode",
                                           "checkMajorRevision", "checkMinorRevision"};
const char *const kEipAiKeyingValues[5] = {"deviceType", "vendorId", "productCode", "majorRevision", "minorRevision"};

namespace {

// Returns false so that a caller can report and leave in one statement; a null error just drops
// the text.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = QStringLiteral("invalid_param: ") + text;
    return false;
}

} // namespace

bool eipAiValidateKeying(const QJsonObject &keying, QString *error)
{
    if (keying.isEmpty())
        return fail(error, QStringLiteral("general.electronic_keying must be omitted or fully specified; empty object "
                                          "is not allowed"));
    if (!keying.value(QStringLiteral("mode")).isString())
        return fail(error, QStringLiteral("electronic_keying.mode is required (strict or compatible)"));
    const QString mode = keying.value(QStringLiteral("mode")).toString();
    if (mode != QLatin1String("strict") && mode != QLatin1String("compatible"))
        return fail(error, QStringLiteral("electronic_keying.mode must be strict or compatible"));
    // Absent members are gathered over both loops and named in one message, while a wrong type
    // ends the check at once. An object holding just a valid mode gets all ten other names listed.
    QStringList missing;
    for (const char *name : kEipAiKeyingChecks) {
        // A JSON null is not undefined, so it counts as present and fails the type test instead of
        // being listed as missing.
        const QJsonValue v = keying.value(QLatin1String(name));
        if (v.isUndefined())
            missing.append(QLatin1String(name));
        else if (!v.isBool())
            return fail(error, QStringLiteral("electronic_keying.%1 must be a boolean").arg(QLatin1String(name)));
    }
    for (const char *name : kEipAiKeyingValues) {
        const QJsonValue v = keying.value(QLatin1String(name));
        if (v.isUndefined())
            missing.append(QLatin1String(name));
        else if (!v.isString())
            return fail(error, QStringLiteral("electronic_keying.%1 must be a string").arg(QLatin1String(name)));
    }
    if (!missing.isEmpty())
        return fail(error, QStringLiteral("general.electronic_keying is incomplete; missing: %1. Omit the field to keep "
                                          "EDS defaults, or provide a complete object.")
                               .arg(missing.join(QStringLiteral(", "))));
    // Runs last because it relies on both members of a pair being present and of the right type.
    // With checkVendorId true and vendorId "  ", the trimmed value is empty and the object is
    // refused; with the check false a blank value passes.
    for (int i = 0; i < 5; ++i)
        if (keying.value(QLatin1String(kEipAiKeyingChecks[i])).toBool()
            && keying.value(QLatin1String(kEipAiKeyingValues[i])).toString().trimmed().isEmpty())
            return fail(error, QStringLiteral("electronic_keying.%1 is required when %2 is true")
                                   .arg(QLatin1String(kEipAiKeyingValues[i]), QLatin1String(kEipAiKeyingChecks[i])));
    return true;
}

QJsonObject eipAiKeyingToJson(const EipElectronicKeying &k)
{
    // Mode 1 is strict and any other number is written as compatible, so the text is one that
    // eipAiValidateKeying accepts.
    return {{QStringLiteral("mode"), k.mode == 1 ? QStringLiteral("strict") : QStringLiteral("compatible")},
            {QStringLiteral("checkDeviceType"), k.checkDeviceType},
            {QStringLiteral("deviceType"), k.deviceType},
            {QStringLiteral("checkVendorId"), k.checkVendorId},
            {QStringLiteral("vendorId"), k.vendorId},
            {QStringLiteral("checkProductCode"), k.checkProductCode},
            {QStringLiteral("productCode"), k.productCode},
            {QStringLiteral("checkMajorRevision"), k.checkMajorRevision},
            {QStringLiteral("majorRevision"), k.majorRevision},
            {QStringLiteral("checkMinorRevision"), k.checkMinorRevision},
            {QStringLiteral("minorRevision"), k.minorRevision}};
}

QJsonObject eipAiKeyingTemplate(const QDomElement &device, const QHash<int, EipDeviceItem *> &liveDevices)
{
    // Owns an item that eipAiEdsContext may place in it, so it has to outlive the use of context
    // below.
    std::unique_ptr<EipDeviceItem> holder;
    const EipDeviceItem *context = eipAiEdsContext(device, liveDevices, holder);
    // Stays at its default values when no context is found, so the template still has all eleven
    // members.
    EipElectronicKeying keying;
    if (context)
        keying = context->keying;
    return {{QStringLiteral("hint"),
             QStringLiteral("Omit general.electronic_keying to keep EDS defaults. To change keying, provide a complete "
                            "object (mode, all check*, all value fields). To disable checks, set all check* to false "
                            "explicitly — do not send an empty object.")},
            {QStringLiteral("electronic_keying_template"), eipAiKeyingToJson(keying)}};
}
