/*
 * Checks and carries out changes to the project's pictures, and offers the same changes as
 * randomly drawn commands. Paths are cleaned first, so that checks, lookups and stored keys use
 * one spelling. Writing and removing first ask for a refusal text and then go through the store's
 * apply(), whose own refusal is passed on. The table at the end draws its arguments from a project
 * and returns closures that run the commands on whichever store they are given.
 */
#include "HmiPictureCommands.h"

#include <tavrel/store/HmiProjectCommands.h>
#include <tavrel/store/HmiProjectRename.h>
#include <tavrel/store/HmiProjectStore.h>

const char *const kHmiPictureProps[3] = {"src", "imageOn", "imageOff"};

// "  resources\pump.png " becomes "resources/pump.png". Cleaning a cleaned path changes nothing,
// so methods may hand their key on to others that clean it again.
QString HmiPictureCommands::cleanedPath(const QString &path)
{
    return QString(path.trimmed()).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString HmiPictureCommands::pathRefusal(const QString &path)
{
    const QString key = cleanedPath(path);
    if (key.isEmpty())
        return tr("A picture needs a path.");
    // Two dots are refused anywhere in the path, not only as a folder step, so "a..b.png" is
    // refused as well.
    if (key.contains(QLatin1String("..")))
        return tr("The picture path %1 leaves the HMI's folder.").arg(key);
    return QString();
}

QString HmiPictureCommands::removalRefusal(const QString &path) const
{
    const QString key = cleanedPath(path);
    const QString refusal = pathRefusal(key);
    if (!refusal.isEmpty())
        return refusal;
    if (!m_store.assets().contains(key))
        return tr("Resource %1 does not exist.").arg(key);
    // Compared without regard to case, so another spelling of the catalogue's name is kept from
    // removal too.
    if (key.compare(QLatin1String("components/catalog.xml"), Qt::CaseInsensitive) == 0)
        return tr("The component catalogue %1 is not removed.").arg(key);
    return QString();
}

// With "resources/pump.png" held, "resources/pump_2.png" is tried, then "resources/pump_3.png" and
// so on. The path is only found, not reserved: it stays free until something is written there.
QString HmiPictureCommands::freePath(const QString &wanted) const
{
    const QString path = cleanedPath(wanted);
    if (!pathRefusal(path).isEmpty())
        return QString();
    if (!m_store.assets().contains(path))
        return path;
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash >= 0 ? path.left(slash) : QString();
    // Without a slash lastIndexOf() gives -1, so mid(0) takes the whole path as the file name. The
    // dot is sought in the file name alone, so one in a folder's name does not split the path.
    const QString file = path.mid(slash + 1);
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    const QString base = dot >= 0 ? file.left(dot) : file;
    const QString suffix = dot >= 0 ? file.mid(dot + 1) : QString();
    // Needs no upper limit: the project holds finitely many pictures, so some number is free.
    for (int n = 2;; ++n) {
        QString candidate = base + QLatin1Char('_') + QString::number(n);
        if (!suffix.isEmpty())
            candidate += QLatin1Char('.') + suffix;
        if (!folder.isEmpty())
            candidate = folder + QLatin1Char('/') + candidate;
        if (!m_store.assets().contains(candidate))
            return candidate;
    }
}

HmiPictureCommandResult HmiPictureCommands::write(const QString &path, const QByteArray &bytes)
{
    const QString key = cleanedPath(path);
    const QString refusal = pathRefusal(key);
    if (!refusal.isEmpty())
        return {refusal, QString()};
    const HmiApplied applied =
        m_store.apply({tr("Edit %1").arg(key), [&](HmiProjectEdit &edit) { edit.assets().insert(key, bytes); }});
    // The path is filled only when the change was taken, so a caller cannot mistake a refused
    // write for a stored picture.
    return {applied.refusal, applied.taken() ? key : QString()};
}

HmiPictureCommandResult HmiPictureCommands::remove(const QString &path)
{
    const QString key = cleanedPath(path);
    const QString refusal = removalRefusal(key);
    if (!refusal.isEmpty())
        return {refusal, QString()};
    const HmiApplied applied =
        m_store.apply({tr("Edit %1").arg(key), [&](HmiProjectEdit &edit) { edit.assets().remove(key); }});
    return {applied.refusal, applied.taken() ? key : QString()};
}

// Goes through the screens in index order and adds one entry per matching property. The property
// is only trimmed before the comparison, while the asked path is fully cleaned.
QStringList HmiPictureCommands::users(const QString &path) const
{
    const QString key = cleanedPath(path);
    QStringList users;
    if (key.isEmpty())
        return users;
    for (const HmiScreenRef &entry : m_store.index().screens) {
        for (const HmiElement &element : m_store.documents().value(entry.screenId).elements) {
            for (const char *prop : kHmiPictureProps) {
                if (element.propString(QLatin1String(prop)).trimmed() == key)
                    users.append(entry.screenId + QLatin1Char('/') + element.id);
            }
        }
    }
    return users;
}

namespace {

// Not a readable image: a short marker and a random number, enough to make one write differ from
// another.
QByteArray drawnBytes(QRandomGenerator &random)
{
    return QByteArray("png") + QByteArray::number(random.generate());
}

// A picture's path: new, or one the project holds.
QString drawnPath(const HmiProjectStore &project, QRandomGenerator &random)
{
    const QString held = hmiDrawnPicture(project, random);
    // With a picture held, about one draw in three returns it, so writes hit existing pictures as
    // well as new paths.
    if (!held.isEmpty() && random.bounded(3u) == 0)
        return held;
    // Only twenty names, p0 to p19, so repeated draws soon meet a path that is already taken.
    return QStringLiteral("resources/p%1.png").arg(random.bounded(20u));
}

} // namespace

std::vector<HmiProjectCommand> hmiPictureCommandTable()
{
    using Use = std::optional<HmiCommandUse>;
    return {
        {QStringLiteral("write picture"),
         [](const HmiProjectStore &project, QRandomGenerator &random) -> Use {
             const QString path = drawnPath(project, random);
             const QByteArray bytes = drawnBytes(random);
             // The path and bytes are captured by value, as the closure runs after this function
             // has returned. It also makes the drawn use repeatable on another store.
             return HmiCommandUse{QStringLiteral("write ") + path, [path, bytes](HmiProjectStore &store) {
                                      return HmiPictureCommands(store).write(path, bytes).refusal;
                                  }};
         }},
        {QStringLiteral("remove picture"),
         [](const HmiProjectStore &project, QRandomGenerator &random) -> Use {
             const QString path = hmiDrawnPicture(project, random);
             // No use is drawn when the project holds no picture, as there is nothing to remove.
             if (path.isEmpty())
                 return std::nullopt;
             return HmiCommandUse{QStringLiteral("remove ") + path, [path](HmiProjectStore &store) {
                                      return HmiPictureCommands(store).remove(path).refusal;
                                  }};
         }},
        {QStringLiteral("rename picture"),
         [](const HmiProjectStore &project, QRandomGenerator &random) -> Use {
             const QString from = hmiDrawnPicture(project, random);
             if (from.isEmpty())
                 return std::nullopt;
             // The new path may be one the project already holds, even the one being renamed, so
             // such cases reach the rename as well.
             const QString to = drawnPath(project, random);
             return HmiCommandUse{QStringLiteral("rename %1 to %2").arg(from, to), [from, to](HmiProjectStore &store) {
                                      QString refusal;
                                      HmiStoreRename::make(&store, {HmiRename::Of::Resource, from, to}, &refusal);
                                      return refusal;
                                  }};
         }},
    };
}
