#pragma once

// Display ids of elements shown over a screen that belong to another document:
// its template, an open popup, or the inside of a faceplate instance. The
// prefix keeps them apart from the screen's own ids and tells where they came from.

#include <tavrel/TavrelExport.h>

#include <QString>

namespace Hmi {

TAVREL_EXPORT QString templateElementPrefix();
TAVREL_EXPORT QString popupElementPrefix();
TAVREL_EXPORT QString faceplateElementPrefix();

TAVREL_EXPORT QString templateElementId(const QString &id);
TAVREL_EXPORT QString popupElementId(const QString &id);
TAVREL_EXPORT QString faceplateElementId(const QString &instanceId, const QString &innerId);

TAVREL_EXPORT bool isTemplateElementId(const QString &id);
TAVREL_EXPORT bool isPopupElementId(const QString &id);
TAVREL_EXPORT bool isFaceplateElementId(const QString &id);

TAVREL_EXPORT QString stripTemplateElementId(const QString &id);
TAVREL_EXPORT QString stripPopupElementId(const QString &id);

} // namespace Hmi
