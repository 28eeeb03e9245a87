/*
 * Turns a screen's JSON into the record of elements and scripts the runtime keeps. loadScreenFile
 * reads the file, gives the object the id the index lists and hands it to parseScreen. That one
 * fills a local record and copies it to the target only after the id and the element count have
 * passed, which keeps the target untouched on failure.
 */
#include "ScreenDef.h"

#include "PackJson.h"
#include "RuntimeLog.h"

#include <hmi-schema/HmiJsonRead.h>
#include <hmi-schema/HmiSchema.h>

#include <QJsonArray>

namespace Hmi {

bool parseScreen(const QJsonObject &o, ScreenDef *screen, QString *error)
{
    if (!screen)
        return false;
    ScreenDef s;
    static_cast<ScreenHeader &>(s) = readScreenHeader(o);
    if (!isValidScreenId(s.screenId)) {
        if (error)
            *error = QStringLiteral("invalid screenId");
        return false;
    }
    const QJsonArray elements = keyArray(o, "elements");
    // The limit counts the elements as listed, before isDrawnElement drops some, so an oversized
    // list is refused before any record is read from it.
    if (elements.size() > kMaxScreenElements) {
        if (error)
            *error = QStringLiteral("screen %1 has %2 elements, more than %3")
                         .arg(s.screenId).arg(elements.size()).arg(kMaxScreenElements);
        return false;
    }
    s.elements.reserve(elements.size());
    for (const QJsonValue &value : elements) {
        const ElementRecord e = readElementRecord(value.toObject());
        if (isDrawnElement(e))
            s.elements.append(scriptElement(e));
    }
    s.scripts = readScreenScripts(o);
    *screen = s;
    return true;
}

bool loadScreenFile(const QString &path, const QString &listedId, ScreenDef *screen, QString *error,
                    PackJsonBudget *budget)
{
    QJsonObject object;
    if (!readJsonObjectFile(path, object, QStringLiteral("cannot open %1").arg(path),
                            QStringLiteral("invalid screen JSON %1").arg(path), error, budget))
        return false;
    // A screen is the one the index lists, as in the designer: a file naming another never stands in for it.
    const QString named = keyText(object, "screenId");
    if (named != listedId) {
        logWarn(QStringLiteral("screenId mismatch %1 vs %2").arg(listedId, named));
        // A file without a name keeps the id it gave itself as its name: listed as s1 but calling
        // itself main, it becomes screen s1 with the name main.
        if (!object.contains(QLatin1String("name")))
            object.insert(QLatin1String("name"), named.isEmpty() ? listedId : named);
        object.insert(QLatin1String("screenId"), listedId);
    }
    return parseScreen(object, screen, error);
}

} // namespace Hmi
