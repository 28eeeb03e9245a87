/*
 * Maps a user type path to the enum or struct form of the open project and lets that form do the
 * work, either a JSON snapshot or a name lock. The folder marker inside the path selects the form
 * and the text behind it is the type name.
 */
#include "UserTypeSnapshots.h"

#include <agent/tools/ToolContext.h>

#include <agent/AgentV2Util.h>
#include <frames/AiFrameAccess.h>
#include <frames/Framebase.h>
#include <project/ProjectMag.h>

namespace AgentV2Util {

namespace {

const QString kStructMarker = QStringLiteral("/UserStructForm/");
const QString kEnumMarker = QStringLiteral("/UserEnumForm/");

// The cast gives null for a null form as well as for one without UserTypeAccess, so callers need a
// single null test.
UserTypeAccess *typeFrame(Framebase *form)
{
    return dynamic_cast<UserTypeAccess *>(form);
}

QString nameAfter(const QString &path, const QString &marker)
{
    // The marker must be present: a -1 from indexOf would yield a wrong offset. In
    // "PLC_0/UserStructForm/Motor" it starts at 5 and is 16 long, so the name begins at 21.
    const int at = path.indexOf(marker, 0, Qt::CaseInsensitive);
    return path.mid(at + marker.size()).trimmed();
}

} // namespace

QJsonObject userTypeSnapshot(const QString &rawPath, const QString &toolName)
{
    const QString path = rawPath.trimmed();
    ProjectMag *project = path.isEmpty() ? nullptr : ToolContext::findProject(nullptr);
    if (!project)
        return QJsonObject();
    UserTypeAccess *frame = nullptr;
    QString name;
    if (path.contains(kEnumMarker, Qt::CaseInsensitive)) {
        frame = typeFrame(project->enumForm);
        name = nameAfter(path, kEnumMarker);
    } else if (path.contains(kStructMarker, Qt::CaseInsensitive)) {
        frame = typeFrame(project->structForm);
        name = nameAfter(path, kStructMarker);
    }
    // A slash left in the name means the path goes deeper than a type, as "A/B" would.
    if (!frame || name.isEmpty() || name.contains(QLatin1Char('/')))
        return QJsonObject();
    QJsonObject snapshot = frame->typeSnapshotJson(name);
    if (!snapshot.isEmpty() && !toolName.trimmed().isEmpty())
        snapshot.insert(QStringLiteral("updated_by_tool"), toolName.trimmed());
    return snapshot;
}

bool setUserStructNameLocked(const QString &rawPath, bool locked)
{
    const QString path = rawPath.trimmed();
    const QString name = userTypeNameOfPath(path);
    // Enum paths lack the struct marker and stop here.
    if (!path.contains(kStructMarker, Qt::CaseInsensitive) || name.isEmpty())
        return false;
    ProjectMag *project = ToolContext::findProject(nullptr);
    UserTypeAccess *frame = project ? typeFrame(project->structForm) : nullptr;
    return frame && frame->setTypeNameLocked(name, locked);
}

} // namespace AgentV2Util
