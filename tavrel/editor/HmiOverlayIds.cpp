/*
 * Builds, recognises and strips the id prefixes of overlay elements; the three prefix functions
 * are the single source of the literals.
 */
#include "HmiOverlayIds.h"

namespace {

// An id without the prefix comes back unchanged, and at most one layer is cut: with "tpl/",
// "tpl/tpl/a" gives "tpl/a".
QString stripPrefix(const QString &id, const QString &prefix)
{
    return id.startsWith(prefix, Qt::CaseSensitive) ? id.mid(prefix.size()) : id;
}

} // namespace

namespace Hmi {

QString templateElementPrefix() { return QStringLiteral("tpl/"); }
QString popupElementPrefix() { return QStringLiteral("pop/"); }
QString faceplateElementPrefix() { return QStringLiteral("fp/"); }

QString templateElementId(const QString &id) { return templateElementPrefix() + id; }
QString popupElementId(const QString &id) { return popupElementPrefix() + id; }

// Instance "pump1" and inner id "valve" give "fp/pump1/valve"; a slash inside either id would blur
// where the instance ends.
QString faceplateElementId(const QString &instanceId, const QString &innerId)
{
    return faceplateElementPrefix() + instanceId + QLatin1Char('/') + innerId;
}

bool isTemplateElementId(const QString &id) { return id.startsWith(templateElementPrefix(), Qt::CaseSensitive); }
bool isPopupElementId(const QString &id) { return id.startsWith(popupElementPrefix(), Qt::CaseSensitive); }
bool isFaceplateElementId(const QString &id) { return id.startsWith(faceplateElementPrefix(), Qt::CaseSensitive); }

QString stripTemplateElementId(const QString &id) { return stripPrefix(id, templateElementPrefix()); }
QString stripPopupElementId(const QString &id) { return stripPrefix(id, popupElementPrefix()); }

} // namespace Hmi
