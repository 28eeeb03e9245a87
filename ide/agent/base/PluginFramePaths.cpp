/*
 * Recognises and rewrites plug-in frame paths by normalising them, splitting them at "/" and
 * checking the segments' shape. The converters and the key lookup all go through
 * parsePluginFramePath, so they agree on which paths count.
 */
#include "PluginFramePaths.h"

#include <QStringList>

namespace {

bool isPluginsSegment(const QString &segment)
{
    return segment.compare(QLatin1String("plugins"), Qt::CaseInsensitive) == 0;
}

bool isDotSegment(const QString &segment)
{
    return segment == QLatin1String(".") || segment == QLatin1String("..");
}

// PLC name, "plugins", key and, in the full form, the key again.
bool matchesFrameShape(const QStringList &segments, bool toolFormAllowed)
{
    // Checked before the shape, since "PLC_0/plugins/.." has three segments and would otherwise
    // give ".." as a key.
    for (const QString &segment : segments) {
        if (isDotSegment(segment))
            return false;
    }
    const bool toolForm = toolFormAllowed && segments.size() == 3;
    // The size test must come first, as at(3) is out of range for the shorter form.
    const bool fullForm = segments.size() == 4 && segments.at(2).compare(segments.at(3), Qt::CaseInsensitive) == 0;
    return (toolForm || fullForm) && isPluginsSegment(segments.at(1)) && !segments.at(0).isEmpty()
           && !segments.at(2).isEmpty();
}

} // namespace

QString normalizeAiPath(const QString &path)
{
    QString text = path.trimmed();
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // One replace pass can leave a pair behind: "a///b" becomes "a//b" first and "a/b" on the
    // second pass.
    while (text.contains(QLatin1String("//")))
        text.replace(QLatin1String("//"), QLatin1String("/"));
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

bool parsePluginFramePath(const QString &path, QString *plcName, QString *key, QString *fragment)
{
    QString text = normalizeAiPath(path);
    QString tail;
    // The fragment is cut off before the split, so its slashes do not count as segments:
    // "PLC_0/plugins/K#a/b" gives the key "K" and the fragment "#a/b". The "#" stays in it, which
    // lets the converters simply append it.
    const int hash = text.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        tail = text.mid(hash);
        text = text.left(hash).trimmed();
    }
    const QStringList segments = text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!matchesFrameShape(segments, true))
        return false;
    if (plcName)
        *plcName = segments.at(0);
    if (key)
        *key = segments.at(2);
    if (fragment)
        *fragment = tail;
    return true;
}

bool splitPluginFramePath(const QString &path, QString *plcName, QString *key)
{
    // No fragment is cut here, so "PLC_0/plugins/K/K#x" fails because "K" and "K#x" differ.
    const QStringList segments = normalizeAiPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!matchesFrameShape(segments, false))
        return false;
    if (plcName)
        *plcName = segments.at(0);
    if (key)
        *key = segments.at(2);
    return true;
}

QString canonicalPluginFramePath(const QString &path)
{
    QString plcName, key, fragment;
    if (!parsePluginFramePath(path, &plcName, &key, &fragment))
        return path.trimmed();
    // The key keeps the spelling of the third segment, while "plugins" is always written in lower
    // case.
    return normalizeAiPath(plcName) + QLatin1String("/plugins/") + key + fragment;
}

QString buildPluginFrameFullPath(const QString &plcName, const QString &key)
{
    return normalizeAiPath(plcName) + QLatin1String("/plugins/") + key.trimmed() + QLatin1Char('/') + key.trimmed();
}

QString toPluginFrameFullPath(const QString &path)
{
    QString plcName, key, fragment;
    if (!parsePluginFramePath(path, &plcName, &key, &fragment))
        return path.trimmed();
    return buildPluginFrameFullPath(plcName, key) + fragment;
}

QString pluginKeyFromPath(const QString &path)
{
    QString key;
    return parsePluginFramePath(path, nullptr, &key) ? key : QString();
}
