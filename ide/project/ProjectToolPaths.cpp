/*
 * Turns the textual paths that AI tools use for parts of a project into open frames, and renames
 * what they name. The first functions normalize, compare and classify path text and touch no
 * frame; the HMI functions pair a parsed path with the frame of a PLC's or a standalone device's
 * HMI. resolveToolPath tries the path forms in a fixed order and fills a ToolPathTarget, whose
 * frame, kind and subTarget then decide where renameByPath sends the rename. Resolvers return an
 * empty string when there is no error and a "tool_error: ..." text otherwise, so the target's
 * frame has to be looked at as well. allToolPaths goes the other way and lists the paths a project
 * offers.
 */
#include "ProjectToolPaths.h"

#include "HmiDevice.h"
#include "PLC_Project.h"
#include "PluginFramebase.h"
#include "ProjectMag.h"
#include "ShadowManager.h"
#include "SubsManager.h"
#include "UserVariableFrameLookup.h"

#include <agent/base/AiOutcome.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/commands/HmiFrameCommands.h>
#include <hardware/pluginhost/FieldbusPluginManager.h>

#include <QMetaObject>

using AgentV2Util::HmiPathInfo;

namespace {

// The last segment under which normalizeProjectPath stores this path. The spelling is compared and
// written as it stands, so changing it here changes which paths match.
const QString kInterruptConfigStored = QStringLiteral("Interrupt Conig");

// Text without a slash is its own last segment; a path that ends in a slash gives an empty one.
QString lastSegment(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

// Plain substring tests, ignoring case. A needle with slashes at both ends, such as "/FB/",
// therefore matches a whole folder name but not "PLC_1/FB" with nothing after it.
bool containsAny(const QString &path, std::initializer_list<const char *> needles)
{
    for (const char *needle : needles) {
        if (path.contains(QLatin1String(needle), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The HMI project frame behind a PLC or device frame slot; stand-ins do not count.
Framebase *hmiManagerFrame(Framebase *frame)
{
    return isFrameOfClass(frame, "HmiManagerFrame") ? frame : nullptr;
}

// The cast yields null when the command returns no object or one that is not a Framebase, so
// callers need a single null check.
Framebase *openScreenEditor(Framebase *hmiFrame, const QString &screenId)
{
    return hmiFrame ? qobject_cast<Framebase *>(IdeCommands::hmiOpenScreenEditor(hmiFrame, screenId)) : nullptr;
}

// The paths of an HMI frame's screens: root, section by document kind, id.
void appendScreenPaths(Framebase *hmiFrame, const QString &fallbackRoot, QStringList &paths)
{
    const QStringList ids = IdeCommands::hmiScreenIds(hmiFrame);
    QString root = IdeCommands::hmiRootDir(hmiFrame);
    // A frame that reports no root folder is listed under the caller's root, so that its screens
    // don't get paths beginning with a slash.
    if (root.isEmpty())
        root = fallbackRoot;
    for (const QString &rawId : ids) {
        const QString id = rawId.trimmed();
        if (id.isEmpty())
            continue;
        const QString kind = IdeCommands::hmiScreenKind(hmiFrame, id);
        // Popups are filed under "dialogs", and an unknown or empty kind falls to "screens". These
        // names must agree with those in hmiCanonicalPath, or a listed path would not equal the
        // resolved one.
        const QString section = kind.compare(QLatin1String("template"), Qt::CaseInsensitive) == 0 ? "templates"
                                : kind.compare(QLatin1String("popup"), Qt::CaseInsensitive) == 0  ? "dialogs"
                                                                                                   : "screens";
        paths.append(root + QLatin1Char('/') + section + QLatin1Char('/') + id);
    }
}

// Duplicates are found by exact case, so two paths differing only in case are both kept. The
// search is linear, and the list keeps the order of insertion.
void appendUnique(QStringList &paths, const QString &path)
{
    const QString trimmed = path.trimmed();
    if (!trimmed.isEmpty() && !paths.contains(trimmed))
        paths.append(trimmed);
}

// The HMI section text of a resolved path: the section name, or
// "resources/" and the file name; empty for the root.
QString hmiSubTarget(const HmiPathInfo &info)
{
    if (info.kind == 22)
        return QStringLiteral("resources/") + info.resource;
    if (info.kind == 2 || (info.kind >= 9 && info.kind <= 21))
        return AgentV2Util::hmiSectionName(info.kind);
    return QString();
}

// Kinds that resolve to the HMI frame itself, with the section in subTarget. 3, 5 and 7 are
// neither here nor in isHmiScreenTarget, so resolveToolPath accepts no target by them alone.
bool isHmiSectionTarget(int kind)
{
    return kind == 1 || kind == 2 || (kind >= 9 && kind <= 22);
}

// The three kinds for which hmiCanonicalPath appends info.item: 4 under screens, 6 under
// templates, 8 under dialogs.
bool isHmiScreenTarget(int kind)
{
    return kind == 4 || kind == 6 || kind == 8;
}

// Has three outcomes: an error text, an empty text with target.frame set (a match), and an empty
// text with the target untouched (the path is not of this container, so the caller tries the next
// one). For a container "G/Types", "g/types" matches with an empty subTarget, "G/Types/Motor"
// gives "Motor", and "G/Types/" returns the error.
QString matchContainer(const QString &path, Framebase *frame, ToolPathTarget &target, const char *kind,
                       const char *error)
{
    if (!frame)
        return QString();
    const QString container = frame->fullPath(true).trimmed();
    if (container.isEmpty())
        return QString();
    QString name;
    if (path.compare(container, Qt::CaseInsensitive) == 0) {
        target.frame = frame;
        target.kind = QLatin1String(kind);
        target.subTarget.clear();
        return QString();
    }
    if (path.startsWith(container + QLatin1Char('/'), Qt::CaseInsensitive)) {
        name = path.mid(container.size() + 1).trimmed();
        // A deeper path is not a member of this container and is left for later rules. The colon
        // form below has no such check, so a name given after a colon may contain slashes.
        if (name.contains(QLatin1Char('/')))
            return QString();
    } else if (path.startsWith(container + QLatin1Char(':'), Qt::CaseInsensitive)) {
        name = path.mid(container.size() + 1).trimmed();
    } else {
        return QString();
    }
    // Nothing but a separator followed the container. The target is still untouched here, so the
    // caller sees an error and no frame.
    if (name.isEmpty())
        return QLatin1String(error);
    target.frame = frame;
    target.subTarget = name;
    target.kind = QLatin1String(kind);
    return QString();
}

AiFrameRenameResult renameRefusal(const char *code, const QString &message, const QString &hint = QString())
{
    return AiOutcome::failure(QLatin1String(code), message, hint).to<AiFrameRenameResult>();
}

} // namespace

// Walks up the meta-object chain, so an instance of a derived class matches its base's name too.
// Names are compared as text, with exact case and without their namespace, which spares this code
// the headers of the classes asked for. A null frame gives false.
bool isFrameOfClass(const QObject *frame, const char *className)
{
    for (const QMetaObject *meta = frame ? frame->metaObject() : nullptr; meta; meta = meta->superClass()) {
        const QByteArray name(meta->className());
        const int colons = name.lastIndexOf("::");
        if ((colons < 0 ? name : name.mid(colons + 2)) == className)
            return true;
    }
    return false;
}

// Rewrites the correctly spelled last segment to the stored one: "PLC_1/Interrupt Config" becomes
// "PLC_1/Interrupt Conig". A text without any slash is left alone, as is such a name in the middle
// of a path.
QString normalizeProjectPath(const QString &path)
{
    QString text = normalizeAiPath(path);
    const int slash = text.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0 && text.mid(slash + 1).compare(QLatin1String("Interrupt Config"), Qt::CaseInsensitive) == 0)
        text = text.left(slash + 1) + kInterruptConfigStored;
    return text;
}

bool isUnsafeToolPath(const QString &path)
{
    const QString text = normalizeProjectPath(path);
    // Three characters are needed, so "C:/x" counts as a drive path while "C:" alone does not. The
    // size test also guards the three at() calls.
    const bool drive = text.size() > 2 && text.at(0).isLetter() && text.at(1) == QLatin1Char(':')
                       && text.at(2) == QLatin1Char('/');
    if (text.startsWith(QLatin1Char('/')) || drive)
        return true;
    for (const QString &segment : text.split(QLatin1Char('/'))) {
        // Segments are trimmed before the comparison, so "PLC_1/ .. /x" is caught like
        // "PLC_1/../x". A name that merely contains dots, such as "a..b", passes.
        const QString trimmed = segment.trimmed();
        if (trimmed == QLatin1String(".") || trimmed == QLatin1String(".."))
            return true;
    }
    return false;
}

bool sameProjectPath(const QString &a, const QString &b)
{
    return normalizeProjectPath(a).compare(normalizeProjectPath(b), Qt::CaseInsensitive) == 0;
}

// The first matching rule wins, so the order matters. "PLC_1/FB/MainPump" is "fb" because the
// folder tests come before the loose search for MAIN, and the hints "typedef" and "user_var" beat
// whatever the path contains. Other hints count only at their own step, and one that is tested
// nowhere, like "program", leaves the decision to the path.
QString toolPathKind(const QString &path, const QString &hint)
{
    if (hint == QLatin1String("typedef"))
        return hint;
    if (hint == QLatin1String("user_var"))
        return hint;
    if (containsAny(path, {"/FC/", "\\FC\\"}))
        return QStringLiteral("fc");
    if (containsAny(path, {"/FB/", "\\FB\\"}))
        return QStringLiteral("fb");
    // The closing slash keeps "PLC_1/IRQC_SHANDOW/..." out of this rule, since "/IRQC/" does not
    // occur in it.
    if (containsAny(path, {"/IRQ/", "\\IRQ\\", "/IRQC/", "\\IRQC\\"}))
        return QStringLiteral("irq");
    if (containsAny(path, {"/SUB/", "\\SUB\\"}))
        return QStringLiteral("sub");
    if (containsAny(path, {"Hardwareconfig"}) || hint == QLatin1String("hardware"))
        return QStringLiteral("hardware");
    if (hint == QLatin1String("hmi"))
        return hint;
    const HmiPathInfo hmi = AgentV2Util::parseHmiPath(path);
    // With root form 2 the HMI root is a bare device name, which looks like any other single name.
    // Kind 1, the root alone, is therefore not enough here, and such a path goes on to the later
    // rules.
    if (hmi.rootForm == 1 || (hmi.rootForm == 2 && hmi.kind > 1))
        return QStringLiteral("hmi");
    if (containsAny(path, {"MAIN"}))
        return QStringLiteral("main");
    if (hint == QLatin1String("irq_shadow") || isIrqShadowPath(path))
        return QStringLiteral("irq_shadow");
    return QStringLiteral("unknown");
}

// Compares whole segments, so unlike toolPathKind it needs no slash after the folder: "PLC_1/FB"
// gives "fb" with root "PLC_1". The first segment that matches decides, and the root segment is
// tested too. Without a match the kind is empty, but root has been set all the same.
QString moduleKindOfFolder(const QString &folder, QString *root)
{
    const QStringList segments = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (root)
        *root = segments.isEmpty() ? QString() : segments.first();
    for (const QString &segment : segments) {
        const QString upper = segment.toUpper();
        if (upper == QLatin1String("FB"))
            return QStringLiteral("fb");
        if (upper == QLatin1String("FC"))
            return QStringLiteral("fc");
        // A shadow folder counts as "sub" here, whereas toolPathKind reports "irq_shadow" for a
        // path through it. The two results are not interchangeable.
        if (upper == QLatin1String("SUB") || upper == QLatin1String("IRQC_SHANDOW"))
            return QStringLiteral("sub");
        if (upper == QLatin1String("IRQC"))
            return QStringLiteral("irq");
    }
    return QString();
}

// Accepts both spellings, so the path need not have gone through normalizeProjectPath first.
bool isInterruptConfigPath(const QString &path)
{
    const QString last = lastSegment(path);
    return last.compare(kInterruptConfigStored, Qt::CaseInsensitive) == 0
           || last.compare(QLatin1String("Interrupt Config"), Qt::CaseInsensitive) == 0;
}

// The needles have no closing slash, so the folder itself matches as well as what lies below it.
bool isIrqShadowPath(const QString &path)
{
    return containsAny(path, {"/IRQC_SHANDOW", "/IRQ_SHANDOW"});
}

// Splits "PLC_1/User variable/Tab" or "PLC_1/User variable:Tab" into "PLC_1" and "Tab". The
// outputs may be null and are written only on success, so a refused path leaves the caller's
// strings as they were.
bool splitUserVarPath(const QString &path, QString *plcName, QString *tabName)
{
    // Returns 0 when the marker is absent or nothing precedes it, -1 when it is there but a part
    // is unusable, and 1 on success. The difference between 0 and -1 decides whether the other
    // form is tried.
    auto split = [&](const QString &marker, bool refuseSlash) {
        const int at = path.indexOf(marker, 0, Qt::CaseInsensitive);
        if (at < 1)
            return 0;
        const QString plc = normalizeProjectPath(path.left(at));
        const QString tab = path.mid(at + marker.size()).trimmed();
        if (plc.isEmpty() || tab.isEmpty() || (refuseSlash && tab.contains(QLatin1Char('/'))))
            return -1;
        if (plcName)
            *plcName = plc;
        if (tabName)
            *tabName = tab;
        return 1;
    };
    const int slashForm = split(QStringLiteral("/User variable/"), true);
    // A path that has the slash marker but was refused ends here: "PLC_1/User variable/a/b" must
    // not get a second reading in the colon form.
    if (slashForm != 0)
        return slashForm > 0;
    return split(QStringLiteral("/User variable:"), false) > 0;
}

// Looks for a type below the enum form first, then the struct form. The container path by itself
// is no match here, while matchContainer accepts it. The outputs are optional and are set only
// when true is returned.
bool splitUserTypePath(const ProjectMag &project, const QString &path, Framebase **form, QString *typeName)
{
    for (Framebase *candidate : {project.enumForm, project.structForm}) {
        if (!candidate)
            continue;
        const QString container = candidate->fullPath(true).trimmed();
        if (container.isEmpty())
            continue;
        QString name;
        if (path.startsWith(container + QLatin1Char('/'), Qt::CaseInsensitive)) {
            name = path.mid(container.size() + 1).trimmed();
            if (name.isEmpty() || name.contains(QLatin1Char('/')))
                continue;
        } else if (path.startsWith(container + QLatin1Char(':'), Qt::CaseInsensitive)) {
            name = path.mid(container.size() + 1).trimmed();
            if (name.isEmpty())
                continue;
        } else {
            continue;
        }
        if (form)
            *form = candidate;
        if (typeName)
            *typeName = name;
        return true;
    }
    return false;
}

// Clears the frame as well as the texts. Callers take a set frame as the sign of a match, so one
// kept from an earlier resolution would be read as a hit. The argument must not refer to this
// object's own path, which the assignment overwrites first.
void ToolPathTarget::reset(const QString &resolvedPath)
{
    *this = ToolPathTarget();
    path = resolvedPath;
}

// Builds the one spelling under which an HMI target is reported. Root "PLC_1" in form 1 with kind
// 4 and item "Start" gives "PLC_1/HMI/screens/Start"; root "Panel" in form 2 gives
// "Panel/screens/Start". A kind without a section name falls back to the base path, and kind 0 or
// an empty root gives an empty string.
QString hmiCanonicalPath(const HmiPathInfo &info)
{
    if (info.kind == 0 || info.root.isEmpty())
        return QString();
    const QString base = info.rootForm == 2 ? info.root : info.root + QStringLiteral("/HMI");
    switch (info.kind) {
    case 1: return base;
    case 4: return base + QStringLiteral("/screens/") + info.item;
    case 6: return base + QStringLiteral("/templates/") + info.item;
    case 8: return base + QStringLiteral("/dialogs/") + info.item;
    case 22: return base + QStringLiteral("/resources/") + info.resource;
    default: {
        const QString section = AgentV2Util::hmiSectionName(info.kind);
        return section.isEmpty() ? base : base + QLatin1Char('/') + section;
    }
    }
}

// The result has three states: not handled (the caller goes on with other rules), handled with an
// error code, and handled with a frame. Nothing is opened here; the frame is the HMI project frame
// even when the path names a single screen.
HmiTargetResult resolveHmiTarget(const ProjectMag *project, const HmiPathInfo &info)
{
    HmiTargetResult result;
    if (!project || info.kind == 0)
        return result;
    // Tested before the device lookup, so GLOBAL is refused in both root forms, whatever devices
    // the project has.
    if (info.root.compare(QLatin1String("GLOBAL"), Qt::CaseInsensitive) == 0) {
        result.handled = true;
        AiOutcome::failure(QStringLiteral("invalid_path"), QStringLiteral("GLOBAL/HMI is not a valid HMI AI path"),
                           QStringLiteral("Use PLC_x/HMI/... or {HmiDevice}/screens|templates|dialogs/<ScreenId>"))
            .fill(result);
        return result;
    }
    HmiDevice *device = project->findHmiDevice(info.root);
    if (info.rootForm == 1) {
        result.handled = true;
        // A device of that name takes precedence over a PLC of the same name. Its paths carry no
        // HMI segment, so the hint shows the form to write instead.
        if (device) {
            AiOutcome::failure(QStringLiteral("nested_hmi_forbidden"),
                               QStringLiteral("Standalone HMI must not nest a literal HMI segment"),
                               QStringLiteral("Write %1/screens|templates|dialogs/<ScreenId> (not %1/HMI/...)")
                                   .arg(device->name))
                .fill(result);
            return result;
        }
        PLC_Project *plc = nullptr;
        for (PLC_Project *candidate : project->plcs) {
            if (candidate->name.compare(info.root, Qt::CaseInsensitive) == 0) {
                plc = candidate;
                break;
            }
        }
        // A PLC that exists but whose HMI slot holds something other than an HmiManagerFrame ends
        // in the same error as an unknown PLC.
        result.frame = plc ? hmiManagerFrame(plc->hmiFrame()) : nullptr;
        if (!result.frame)
            AiOutcome::failure(QStringLiteral("plc_not_found"),
                               QStringLiteral("Cannot resolve PLC HMI for path: ") + info.root,
                               QStringLiteral("Use Glob to list PLC_x/HMI"))
                .fill(result);
        return result;
    }
    if (device && hmiManagerFrame(device->frame)) {
        result.handled = true;
        result.frame = device->frame;
        return result;
    }
    // A bare unknown name (kind 1) stays unhandled, as it may belong to something that is not an
    // HMI. Anything with a section or screen after the root can be reported as a missing device.
    if (info.kind != 1) {
        result.handled = true;
        AiOutcome::failure(QStringLiteral("hmi_device_not_found"),
                           QStringLiteral("Cannot resolve standalone HMI device: ") + info.root,
                           QStringLiteral("Use Glob to list HMI device roots"))
            .fill(result);
    }
    return result;
}

// Expects target.path to be set already, because the kind is derived from it. On either error the
// target's frame and kind stay as they were.
QString classifyProgramFrame(Framebase *frame, ToolPathTarget &target)
{
    auto *program = qobject_cast<ProgramEditorFrame *>(frame);
    if (!frame)
        return QStringLiteral("tool_error: frame_not_found");
    // A frame that is not a ProgramEditorFrame skips this test; an editor still without content is
    // refused.
    if (program && !program->hasContent())
        return QStringLiteral("tool_error: editor_not_ready");
    target.frame = frame;
    target.kind = toolPathKind(target.path, QStringLiteral("program"));
    return QString();
}

QString matchUserTypePath(const QString &path, Framebase *form, ToolPathTarget &target)
{
    return matchContainer(path, form, target, "typedef", "tool_error: invalid_typedef_path");
}

QString matchUserVarPath(const QString &path, Framebase *frame, ToolPathTarget &target)
{
    return matchContainer(path, frame, target, "user_var", "tool_error: invalid_user_var_path");
}

// Gathers paths from the block managers, the registered frames, the shadows, the variable tabs,
// the HMI devices and the user type forms. A block found through more than one of them is listed
// once, thanks to appendUnique. The final sort makes the result independent of that order of
// collection; it goes by character codes, so "Z" comes before "a".
QStringList ProjectMag::allToolPaths() const
{
    QStringList paths;
    auto addManagers = [&paths](std::initializer_list<SubsManager *> managers) {
        for (SubsManager *manager : managers) {
            if (!manager)
                continue;
            for (ProgramEditorFrame *block : manager->blockList())
                appendUnique(paths, block->fullPath(true));
        }
    };
    addManagers({globalSubs, globalFBs, globalFCs, globalInterrupts});
    // Matched through isFrameOfClass, so frames derived from PluginFramebase are listed without
    // being named here. A registered frame of no listed class is left out.
    static const char *const kListedClasses[] = {"ProgramEditorFrame", "Hardwareconfig", "ModbusConfig",
                                                 "ModbusSlaveConfig",  "PluginFramebase", "HmiScreenEditor",
                                                 "HSPulseForm",        "HSCForm",        "InterruptConfigForm"};
    for (PLC_Project *plc : plcs) {
        addManagers({plc->getSubPrograms(), plc->getFBs(), plc->getFCs(), plc->getInterrupts()});
        for (Framebase *frame : plc->registrationOrder()) {
            // Handled before the class list, since an HMI frame stands for several paths: its own,
            // an index and one for each screen.
            if (hmiManagerFrame(frame)) {
                appendUnique(paths, frame->fullPath(true));
                appendUnique(paths, plc->name + QStringLiteral("/HMI/index"));
                QStringList screens;
                appendScreenPaths(frame, plc->name + QStringLiteral("/HMI"), screens);
                for (const QString &screen : screens)
                    appendUnique(paths, screen);
                continue;
            }
            for (const char *className : kListedClasses) {
                if (isFrameOfClass(frame, className)) {
                    appendUnique(paths, frame->fullPath(true));
                    break;
                }
            }
        }
        if (ShadowManager *shadows = plc->shadowManager()) {
            for (Shadow *shadow : shadows->shadows())
                appendUnique(paths, shadow->fullPath(true));
        }
        if (auto *userVars = userVariableFrame<UserVarTabAccess>(plc)) {
            for (const QString &tab : userVars->listUserVarTabCanonicalPaths())
                appendUnique(paths, tab);
        }
    }
    for (HmiDevice *device : hmiDevices) {
        Framebase *frame = hmiManagerFrame(device->frame);
        if (!frame)
            continue;
        appendUnique(paths, frame->fullPath(true));
        appendUnique(paths, device->name + QStringLiteral("/index"));
        QStringList screens;
        appendScreenPaths(frame, device->name, screens);
        for (const QString &screen : screens)
            appendUnique(paths, screen);
    }
    for (Framebase *form : {enumForm, structForm}) {
        if (!form)
            continue;
        const QString container = form->fullPath(true).trimmed();
        if (container.isEmpty())
            continue;
        appendUnique(paths, container);
        // The container is listed even if the form gives no access to its types; the type names
        // are added only where the cast succeeds.
        if (auto *types = dynamic_cast<UserTypeAccess *>(form)) {
            for (const QString &name : types->visibleTypeNames()) {
                if (!name.trimmed().isEmpty())
                    appendUnique(paths, container + QLatin1Char('/') + name.trimmed());
            }
        }
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The manager's lookup comes first because the fallback rebuilds the whole path list on each call.
// That list covers more than program blocks, so a screen, a variable tab or a type at the same
// path counts as existing too. Case is ignored in the fallback.
bool ProjectMag::moduleExistsAtPath(SubsManager *manager, const QString &path) const
{
    if (manager && manager->findBlockByPath(path))
        return true;
    const QString lower = path.toLower();
    for (const QString &entry : allToolPaths()) {
        if (entry.trimmed().toLower() == lower)
            return true;
    }
    return false;
}

// The order of the rules is part of the result: plugin frames, user types, variable tabs, the
// general frame lookup, HMI paths, then program blocks. Resolving is not a pure lookup, as a
// screen path can open its editor. An empty path returns before the target is reset, so callers
// must check the returned text before they use the target.
QString ProjectMag::resolveToolPath(const QString &rawPath, ToolPathTarget &target) const
{
    const QString path = rawPath.trimmed();
    if (path.isEmpty())
        return QStringLiteral("tool_error: empty path");
    target.reset(path);

    QString plcName;
    QString key;
    // A path in plugin form is settled in this block and never reaches the later rules, even when
    // the lookup fails.
    if (splitPluginFramePath(path, &plcName, &key)) {
        PLC_Project *plc = findPlc(plcName);
        QString loadedKey;
        // The key is matched without regard to case, but the frame path is built with the loaded
        // key's own spelling and the PLC's own name, so the lookup and target.path don't depend on
        // how the caller typed them.
        for (const QString &candidate : FieldbusPluginManager::instance().pluginKeys()) {
            if (candidate.compare(key, Qt::CaseInsensitive) == 0) {
                loadedKey = candidate;
                break;
            }
        }
        if (!plc || loadedKey.isEmpty())
            return QStringLiteral("tool_error: frame_not_found");
        const QString framePath = pluginFramePath(plc->name, loadedKey);
        auto *frame = qobject_cast<PluginFramebase *>(plc->findFrameByFullPath(framePath));
        if (!frame)
            return QStringLiteral("tool_error: frame_not_found");
        target.frame = frame;
        target.path = framePath;
        target.kind = QStringLiteral("plugin");
        return QString();
    }

    // Runs before the general frame lookup so that a single type is reported with its form as the
    // frame and its name in subTarget.
    for (Framebase *form : {enumForm, structForm}) {
        const QString error = matchUserTypePath(path, form, target);
        // Stops on an error or on a match; in the second case the returned text is empty, which
        // means success. The variable tabs below use the same test.
        if (!error.isEmpty() || target.frame)
            return error;
    }
    for (PLC_Project *plc : plcs) {
        Framebase *userVars = findUserVariableFrame(plc);
        if (!dynamic_cast<UserVarTabAccess *>(userVars))
            continue;
        const QString error = matchUserVarPath(path, userVars, target);
        if (!error.isEmpty() || target.frame)
            return error;
    }
    // Refused before the frame lookup, so a frame registered under such a path is not handed out.
    // User types and variable tabs were tried earlier, and one named PlantSpec still resolves.
    if (path.endsWith(QLatin1String("/PlantSpec"), Qt::CaseInsensitive))
        return QStringLiteral("tool_error: frame_not_found");

    // A section target gets a subTarget and the canonical path; a screen gets only the canonical
    // path. For other kinds the path stays as the caller wrote it.
    auto acceptHmi = [&](Framebase *frame, const HmiPathInfo &info) {
        target.frame = frame;
        target.kind = QStringLiteral("hmi");
        const QString canonical = hmiCanonicalPath(info);
        if (isHmiSectionTarget(info.kind)) {
            target.subTarget = hmiSubTarget(info);
            if (!canonical.isEmpty())
                target.path = canonical;
        } else if (isHmiScreenTarget(info.kind) && !canonical.isEmpty()) {
            target.path = canonical;
        }
    };
    // A frame found here but matching none of the classes below is not an error: control falls
    // through to the HMI and block rules.
    if (Framebase *frame = findFrameByFullPath(path)) {
        static const std::pair<const char *, const char *> kPlainKinds[] = {
            {"Hardwareconfig", "hardware"},    {"HSPulseForm", "hsp_axis"}, {"HSCForm", "hsc"},
            {"InterruptConfigForm", "interrupt_config"}, {"ModbusConfig", "modbus"}, {"ModbusSlaveConfig", "modbus"},
            {"Shadow", "irq_shadow"},          {"UserTypeForm", "typedef"}, {"Var_formForm", "user_var"}};
        if (isFrameOfClass(frame, "HmiManagerFrame") || isFrameOfClass(frame, "HmiScreenEditor")) {
            acceptHmi(frame, AgentV2Util::parseHmiPath(path));
            return QString();
        }
        if (qobject_cast<ProgramEditorFrame *>(frame))
            return classifyProgramFrame(frame, target);
        for (const auto &entry : kPlainKinds) {
            if (isFrameOfClass(frame, entry.first)) {
                target.frame = frame;
                target.kind = QLatin1String(entry.second);
                return QString();
            }
        }
    }

    const HmiPathInfo info = AgentV2Util::parseHmiPath(path);
    const HmiTargetResult hmi = resolveHmiTarget(this, info);
    if (hmi.handled && !hmi.errorCode.isEmpty())
        return QStringLiteral("tool_error: ") + hmi.errorCode;
    // The section is not a frame of its own, so the HMI project frame stands for it and subTarget
    // tells which part is meant, for example "resources/logo.png".
    if (hmi.frame && isHmiSectionTarget(info.kind)) {
        acceptHmi(hmi.frame, info);
        target.path = hmiCanonicalPath(info);
        return QString();
    }
    if (hmi.frame && isHmiScreenTarget(info.kind)) {
        // Opens the screen's editor if the command can, and takes the path from the editor itself.
        // If none comes back, the search goes on and normally ends in frame_not_found.
        if (Framebase *editor = openScreenEditor(hmi.frame, info.item)) {
            target.frame = editor;
            target.kind = QStringLiteral("hmi");
            target.path = editor->fullPath(true);
            return QString();
        }
    }

    if (SubsManager *manager = managerForFolder(path)) {
        if (ProgramEditorFrame *block = manager->findBlockByPath(path))
            return classifyProgramFrame(block, target);
    }
    return QStringLiteral("tool_error: frame_not_found");
}

// Resolves the path, then hands the rename to the object that owns the name: the block manager,
// the type form, the HMI frame or the variable frame. Refusals made here change no names. The
// frame's class is tested before target.kind, so a program editor never reaches the branches by
// kind.
AiFrameRenameResult ProjectMag::renameByPath(const QString &path, const QString &rawNewName)
{
    const QString newName = rawNewName.trimmed();
    if (newName.isEmpty())
        return renameRefusal("missing_required_params", QStringLiteral("new_name must not be empty"));
    ToolPathTarget target;
    const QString error = resolveToolPath(path, target);
    if (!error.isEmpty()) {
        // This error comes from a container path ending in a separator, like
        // "GLOBAL/UserStructForm/". Without the separator the container resolves with an empty
        // subTarget and is refused further down, so both checks are needed.
        if (error.contains(QLatin1String("invalid_typedef_path")))
            return renameRefusal("not_renamable",
                                 QStringLiteral("UserStructForm/UserEnumForm containers cannot be renamed"),
                                 QStringLiteral("Rename a specific type: GLOBAL/UserStructForm/<TypeName>"));
        if (error.contains(QLatin1String("invalid_user_var_path")))
            return renameRefusal("not_renamable", QStringLiteral("User variable container cannot be renamed"),
                                 QStringLiteral("Rename a specific tab: PLC_x/User variable/<TabName>"));
        return renameRefusal("path_not_found", error, QStringLiteral("Use Glob or ListCatalog to verify the path"));
    }
    if (!target.frame)
        return renameRefusal("frame_not_found", QStringLiteral("No frame resolved for path"));
    if (auto *program = qobject_cast<ProgramEditorFrame *>(target.frame)) {
        const QString resolved =
            normalizeProjectPath(target.path.isEmpty() ? program->fullPath(true) : target.path);
        const QString lower = resolved.toLower();
        // The slashes on both sides demand a folder: "PLC_1/FB/Valve" passes, while blocks under
        // SUB or IRQC are refused although they resolve to the same frame class.
        if (!lower.contains(QLatin1String("/fb/")) && !lower.contains(QLatin1String("/fc/")))
            return renameRefusal("ai_rename_not_supported", QStringLiteral("Only FB and FC modules can be renamed"),
                                 QStringLiteral("Use paths like PLC_x/FB/MyBlock or PLC_x/FC/MyFunc"));
        SubsManager *manager = managerForFolder(resolved);
        if (!manager)
            return renameRefusal("path_not_found", QStringLiteral("Cannot resolve folder for path %1").arg(resolved));
        return manager->aiRenameBlock(program, newName);
    }
    if (target.kind == QLatin1String("typedef")) {
        const QString typeName = target.subTarget.trimmed();
        if (typeName.isEmpty())
            return renameRefusal(
                "not_renamable", QStringLiteral("User type container path cannot be renamed"),
                QStringLiteral("Use GLOBAL/UserStructForm/<TypeName> or GLOBAL/UserEnumForm/<TypeName>"));
        // The access interface is reached by dynamic_cast from the frame, so a form that does not
        // implement it is refused instead of being called wrongly.
        if (auto *types = dynamic_cast<UserTypeAccess *>(target.frame))
            return types->aiRenameType(typeName, newName);
        return renameRefusal("frame_not_found", QStringLiteral("User type form not available"));
    }
    // The prefix separates resources from the other HMI targets. subTarget is passed on whole,
    // "resources/" included, so aiRenameResource receives "resources/logo.png" and not the bare
    // file name.
    if (target.kind == QLatin1String("hmi") && target.subTarget.trimmed().startsWith(QLatin1String("resources"), Qt::CaseInsensitive)) {
        if (auto *resources = dynamic_cast<HmiResourceAccess *>(target.frame))
            return resources->aiRenameResource(target.subTarget, newName);
        return renameRefusal("frame_not_found", QStringLiteral("HMI project frame not available"));
    }
    if (target.kind == QLatin1String("user_var")) {
        const QString tabName = target.subTarget.trimmed();
        if (tabName.isEmpty())
            return renameRefusal("not_renamable", QStringLiteral("User variable container path cannot be renamed"),
                                 QStringLiteral("Use PLC_x/User variable/<TabName>"));
        if (auto *userVars = dynamic_cast<UserVarTabAccess *>(target.frame))
            return userVars->aiRenameUserVarTab(tabName, newName);
        return renameRefusal("frame_not_found", QStringLiteral("User variable form not available"));
    }
    // Hardware, plugin, Modbus and interrupt configuration frames end here, and so do HMI screens
    // and the HMI root, whose subTarget is empty.
    return renameRefusal("ai_rename_not_supported", QStringLiteral("This path type cannot be renamed via Rename tool"),
                         QStringLiteral("Rename supports: PLC_x/FB/<Name>, PLC_x/FC/<Name>, "
                                        "GLOBAL/UserStructForm/<Type>, GLOBAL/UserEnumForm/<Type>, "
                                        "PLC_x/User variable/<Tab>"));
}
