/*
 * Turns a project path, with optional content, into a plugin frame, Modbus table, HMI document,
 * interrupt form, IRQ shadow, variable tab, user type or program module. checkCreatePath decides
 * whether the path is acceptable and changes nothing in the project; createByPath runs it first,
 * then makes the item and writes the content. Both try the kinds of path in the same order and the
 * first match wins, so a new kind has to go at the same place in both. Outcomes travel in one
 * AiCreateResult, which toJson turns into the answer.
 */
#include "PLC_Project.h"
#include "ModbusNodeManager.h"
#include "PluginFramebase.h"
#include "ProjectMag.h"
#include "ProjectToolPaths.h"
#include "ShadowManager.h"
#include "SubsManager.h"
#include "UserVariableFrameLookup.h"

#include <agent/base/AiOutcome.h>
#include <frames/FolderContentFrame.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/commands/HardwareFrameCommands.h>
#include <frames/commands/HmiFrameCommands.h>
#include <hardware/pluginhost/FieldbusPluginManager.h>
#include <hardware/pluginapi/Fieldbusplugins.h>
#include <hmi-schema/HmiSchema.h>
#include <plcmodel/PLCFun.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaObject>

using AgentV2Util::HmiPathInfo;

namespace {

// The spelling here is the one used to build frame paths, and createByPath reads "Master" and
// "TCP" out of it with case-sensitive tests. Input is compared without regard to case.
const char *const kModbusLeaves[] = {"MB TCP Master", "MB COM Master", "MB TCP Slave", "MB COM Slave"};

// A Modbus table path: a PLC name and exactly one of the four table names.
bool splitModbusPath(const QString &path, QString *plcName)
{
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.size() != 2)
        return false;
    for (const char *leaf : kModbusLeaves) {
        if (segments.at(1).compare(QLatin1String(leaf), Qt::CaseInsensitive) == 0) {
            *plcName = segments.at(0);
            return true;
        }
    }
    return false;
}

// The table name of a Modbus path as the frames spell it.
QString modbusLeafOf(const QString &path)
{
    const QString segment = path.split(QLatin1Char('/'), Qt::SkipEmptyParts).value(1);
    for (const char *leaf : kModbusLeaves)
        if (segment.compare(QLatin1String(leaf), Qt::CaseInsensitive) == 0)
            return QLatin1String(leaf);
    return segment;
}

QString firstSegment(const QString &path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts).value(0);
}

// The constant false lets a checking method report and leave in one statement, as in "return
// fail(...)".
bool fail(AiCreateResult &result, const QString &code, const QString &message, const QString &hint = QString())
{
    AiOutcome::failure(code, message, hint).fill(result);
    return false;
}

// A frame's failed write as the creation's failure: "write_failed" stands in
// for an empty code, the fallback for an empty message.
void takeWriteFailure(AiCreateResult &result, const AiFrameWriteResult &write,
                      const QString &fallbackMessage = QString())
{
    AiOutcome failure = AiOutcome::of(write);
    if (failure.errorCode.isEmpty())
        failure.errorCode = QStringLiteral("write_failed");
    if (failure.message.isEmpty())
        failure.message = fallbackMessage;
    failure.fill(result);
}

// Returns the key as the plugin manager spells it, whatever case the caller used, or an empty
// string when no such plugin is loaded. Callers use the empty string as the "not loaded" test.
QString loadedPluginKey(const QString &key)
{
    for (const QString &candidate : FieldbusPluginManager::instance().pluginKeys()) {
        if (candidate.compare(key, Qt::CaseInsensitive) == 0)
            return candidate;
    }
    return QString();
}

// Accepts a null PLC, and checks the frame's class as well as its name, so a frame of another
// class under that name counts as absent.
Framebase *hardwareFrame(PLC_Project *plc)
{
    Framebase *frame = plc ? plc->findSimpleFrame(QStringLiteral("Hardwareconfig")) : nullptr;
    return isFrameOfClass(frame, "Hardwareconfig") ? frame : nullptr;
}

// Only a JSON object whose "networks" member is an array counts. The first character is looked at
// before parsing, so ordinary program text is turned away cheaply. Text starting with "[" is
// parsed but is not an object, so it gives false.
bool isLadderContent(const QString &content)
{
    const QString text = content.trimmed();
    if (!text.startsWith(QLatin1Char('{')) && !text.startsWith(QLatin1Char('[')))
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    return document.isObject() && document.object().value(QStringLiteral("networks")).isArray();
}

// On a shared key the value from the second object replaces the first.
void merge(QJsonObject &into, const QJsonObject &from)
{
    for (auto it = from.begin(); it != from.end(); ++it)
        into.insert(it.key(), it.value());
}

// Writes the request's content into a frame: success sets content_written
// and takes the write's data; failure turns the result into the write's
// error, the fallback message standing in for an empty one.
enum class WriteData { All, None, Paths };

// The frame must already exist. On failure this undoes nothing in the project; a caller that wants
// the new frame gone again has to remove it after seeing false.
bool writeContent(AiCreateResult &result, Framebase *frame, const QString &content, const AiFrameContext &context,
                  const QString &fallbackMessage, WriteData taken = WriteData::All)
{
    const AiFrameWriteResult write = frame->aiWriteContent(content, context);
    if (!write.ok) {
        takeWriteFailure(result, write, fallbackMessage);
        return false;
    }
    result.contentWritten = true;
    if (taken == WriteData::All)
        merge(result.data, write.data);
    for (const char *member : {"written_paths", "created_paths", "created"}) {
        if (taken == WriteData::Paths && write.data.contains(QLatin1String(member)))
            result.data.insert(QLatin1String(member), write.data.value(QLatin1String(member)));
    }
    return true;
}

// A tab or screen made sure of: ok with created or existed, else create_failed.
bool reportEnsured(AiCreateResult &result, bool present, bool created, const QString &failure)
{
    if (!present)
        return fail(result, QStringLiteral("create_failed"), failure);
    result.ok = true;
    result.created = created;
    result.existed = !created;
    return true;
}

AiFrameContext writeContext(const QString &target, const QString &comment = QString())
{
    AiFrameContext context;
    context.mode = 1;
    context.target = target;
    context.comment = comment;
    return context;
}

} // namespace

// A failure can still carry path and created, which lets the reader tell an item that was made but
// whose content was refused from one that was never made.
QJsonObject AiCreateResult::toJson() const
{
    QJsonObject json = AiOutcome::of(*this).toJson();
    if (ok) {
        json.insert(QStringLiteral("path"), path);
        json.insert(QStringLiteral("created"), created);
        if (existed)
            json.insert(QStringLiteral("existed"), true);
        if (contentWritten)
            json.insert(QStringLiteral("content_written"), true);
    } else {
        if (!suggestedCall.isEmpty())
            json.insert(QStringLiteral("suggested_call"), suggestedCall);
        if (!path.isEmpty())
            json.insert(QStringLiteral("path"), path);
        if (created)
            json.insert(QStringLiteral("created"), true);
        if (contentWritten)
            json.insert(QStringLiteral("content_written"), true);
    }
    // Merged last, so a member of data replaces a standard member of the same name. Keys such as
    // "path" or "created" put into data would win over the fields.
    merge(json, data);
    return json;
}

// Returns true when the name is refused, the reverse of fail, so callers stop on true. Spaces
// around the name are ignored for the test, but one inside it is refused, and so is ASCII
// punctuation: Motor_1 passes, Motor-1 does not. An empty name passes and must be caught by the
// caller.
bool rejectNonAsciiName(AiCreateResult &result, const QString &name, const QString &path)
{
    const QString trimmed = name.trimmed();
    bool plain = true;
    for (QChar c : trimmed) {
        const ushort u = c.unicode();
        // The ranges are spelled out because Qt's own letter test would also accept letters
        // outside ASCII.
        if (!((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_'))
            plain = false;
    }
    if (plain)
        return false;
    fail(result, QStringLiteral("invalid_path"),
         QStringLiteral("Path name must not use Chinese or other non-ASCII characters: ") + name,
         QStringLiteral("Module and tab names must use ASCII letters, digits, and underscores only (no Chinese). "
                        "Examples: PLC_0/FB/MyBlock, PLC_0/User variable/GVL_IO_HMI."));
    result.path = path;
    return true;
}

// True means refused, as in rejectNonAsciiName. Only the family asked for is searched, so a
// function block name is not compared with the standard functions.
bool rejectStandardLibraryName(AiCreateResult &result, const QString &name, bool functionBlock, const QString &path)
{
    const PLCFun *definition = findInstruction(
        name.trimmed(), functionBlock ? InstructionFamily::FunctionBlock : InstructionFamily::Function);
    if (!definition)
        return false;
    // The catalog's own spelling is used from here on, so the suggested lookup works even when the
    // request wrote the name differently.
    const QString catalogName = definition->name();
    const char *kind = functionBlock ? "FB" : "FC";
    fail(result, QStringLiteral("stdlib_name_reserved"),
         QStringLiteral("%1 is a built-in standard %2 type, not a project module path. Do not Write %3.")
             .arg(catalogName, QLatin1String(kind), path),
         (functionBlock ? QStringLiteral("Use in VAR: MyInst : %1; then access instance pins. ")
                        : QStringLiteral("Call standard FC %1 directly in ST body (not as a project module path). "))
                 .arg(catalogName)
             + QStringLiteral("Use ListCatalog(name=\"%1\") for pins and call syntax.").arg(catalogName));
    result.data.insert(QStringLiteral("catalog_kind"), functionBlock ? QStringLiteral("std_fb") : QStringLiteral("std_fc"));
    result.data.insert(QStringLiteral("catalog_name"), catalogName);
    if (!definition->stText().trimmed().isEmpty())
        result.data.insert(QStringLiteral("call_template"), definition->stText().trimmed());
    result.suggestedCall = QJsonObject{{QStringLiteral("tool"), QStringLiteral("ListCatalog")},
                                       {QStringLiteral("arguments"), QJsonObject{{QStringLiteral("name"), catalogName}}}};
    return true;
}

// The suggested call lists the root the path began with, so the caller can look for a valid folder
// from there.
void reportCannotInferKind(AiCreateResult &result, const QString &path, const QString &root)
{
    fail(result, QStringLiteral("cannot_infer_kind"), QStringLiteral("Cannot infer module kind from path ") + path,
         QStringLiteral(
             "See directory_catalog for valid Write paths and tools. Writable: FB/FC/SUB modules, user variable tabs "
             "(PLC_x/User variable/TabName), user types (GLOBAL/UserEnumForm/<Name>, GLOBAL/UserStructForm/<Name>), or "
             "Modbus leaves (PLC_x/MB TCP|COM Master|Slave), HMI documents (PLC_x/HMI/screens|templates|dialogs/"
             "<ScreenId> or {HmiDevice}/screens|templates|dialogs/<ScreenId>), IRQC programs (PLC_x/IRQC/<Name>), or "
             "Interrupt Conig (PLC_x/Hardwareconfig/Interrupt Conig)."));
    result.suggestedCall = globSuggestion(root);
}

QJsonObject globSuggestion(const QString &path)
{
    return QJsonObject{{QStringLiteral("tool"), QStringLiteral("Glob")},
                       {QStringLiteral("arguments"), QJsonObject{{QStringLiteral("path"), path}}}};
}

// Returns true with result.ok set, or false with the reason in result. The branches run from
// special paths to general ones: the module rules at the end take any folder and name, so a
// special path that got that far would be judged as a module.
bool ProjectMag::checkCreatePath(const AiCreateRequest &request, AiCreateResult &result) const
{
    // Clears whatever the caller's object held, so no member of an earlier answer survives into
    // this one.
    result = AiCreateResult();
    const QString path = normalizeProjectPath(request.path);
    const QString src = request.srcPath.trimmed();
    const QString useGlob = QStringLiteral("Use Glob to list PLC names under the project");
    // An empty path is allowed when a source path is given, since an IRQ shadow can take its PLC
    // from that source.
    if (path.isEmpty() && src.isEmpty())
        return fail(result, QStringLiteral("invalid_path"), QStringLiteral("Path must not be empty"));
    // Created items become files below the project folder: no path may climb out of it.
    if (isUnsafeToolPath(path) || isUnsafeToolPath(src))
        return fail(result, QStringLiteral("invalid_path"),
                    QStringLiteral("Tool paths must not hold \".\" or \"..\" segments or start at a root: ") + path,
                    QStringLiteral("Use a project path from Glob, such as PLC_0/FB/<Name>"));

    QString plcName;
    QString key;
    // The PLC is looked up before the plugin key, so a path with both wrong reports plc_not_found.
    if (splitPluginFramePath(path, &plcName, &key)) {
        if (!findPlc(plcName))
            return fail(result, QStringLiteral("plc_not_found"),
                        QStringLiteral("Cannot resolve PLC for plugin path: ") + plcName, useGlob);
        if (loadedPluginKey(key).isEmpty())
            return fail(result, QStringLiteral("plugin_not_loaded"), QStringLiteral("Fieldbus plugin is not loaded: ") + key,
                        QStringLiteral("Use Glob to list loaded plugin paths"));
        return result.ok = true;
    }
    if (splitModbusPath(path, &plcName)) {
        if (!findPlc(plcName))
            return fail(result, QStringLiteral("plc_not_found"),
                        QStringLiteral("Cannot resolve PLC for Modbus path: ") + plcName, useGlob);
        return result.ok = true;
    }
    const HmiPathInfo hmi = AgentV2Util::parseHmiPath(path);
    // These kinds name a screen folder without a screen, so the message shows the path with the
    // missing <ScreenId> added.
    if (hmi.kind == 3 || hmi.kind == 5 || hmi.kind == 7)
        return fail(result, QStringLiteral("invalid_path"),
                    QStringLiteral("Create an HMI document at ") + path + QStringLiteral("/<ScreenId>"),
                    QStringLiteral("Example: PLC_0/HMI/screens/Home, PLC_0/HMI/templates/Shell, or HMI_0/dialogs/Help"));
    // The panel's one rule of a screen id, as every other road of the designer takes it.
    if ((hmi.kind == 4 || hmi.kind == 6 || hmi.kind == 8) && !Hmi::isValidScreenId(hmi.item))
        return fail(result, QStringLiteral("invalid_path"), QStringLiteral("Invalid HMI screen id: ") + hmi.item,
                    QStringLiteral("screenId: letters, digits and underscore only, at most %1 bytes (UTF-8)")
                        .arg(Hmi::kMaxScreenIdBytes));
    // An HMI path whose target is not handled is not an error yet: it goes on to the tests below.
    if (hmi.kind != 0) {
        const HmiTargetResult target = resolveHmiTarget(this, hmi);
        if (target.handled) {
            if (target.frame)
                return result.ok = true;
            return fail(result, target.errorCode.isEmpty() ? QStringLiteral("frame_not_found") : target.errorCode,
                        target.message, target.hint);
        }
    }
    if (isInterruptConfigPath(path)) {
        plcName = firstSegment(path);
        PLC_Project *plc = findPlc(plcName);
        if (!plc)
            return fail(result, QStringLiteral("plc_not_found"),
                        QStringLiteral("Cannot resolve PLC for Interrupt Conig path: ") + plcName, useGlob);
        if (!hardwareFrame(plc))
            return fail(result, QStringLiteral("hardwareconfig_not_found"),
                        QStringLiteral("Hardwareconfig is not available for PLC ") + plcName);
        return result.ok = true;
    }
    // A source path makes a shadow request of any path that none of the branches above has
    // claimed, even one shaped like a module path. So src_path must be left empty when creating
    // modules, tabs or types.
    if (!src.isEmpty() || isIrqShadowPath(path)) {
        if (src.isEmpty())
            return fail(result, QStringLiteral("missing_required_params"),
                        QStringLiteral("IRQ shadow requires src_path (source IRQ program path)"),
                        QStringLiteral("Example: Write path with src_path (e.g. path=\"PLC0\", "
                                       "src_path=\"GLOBAL/IRQC/MyIrq\")"));
        // With path PLC0 and source GLOBAL/IRQC/MyIrq the PLC is PLC0. With an empty path, the
        // first segment of the source has to name the PLC.
        plcName = firstSegment(path.isEmpty() ? src : path);
        PLC_Project *plc = findPlc(plcName);
        if (!plc || !plc->shadowManager())
            return fail(result, QStringLiteral("plc_not_found"), QStringLiteral("Cannot resolve PLC for IRQ shadow: ") + plcName);
        return result.ok = true;
    }
    QString tabName;
    if (splitUserVarPath(path, &plcName, &tabName)) {
        if (rejectNonAsciiName(result, tabName, path))
            return false;
        PLC_Project *plc = findPlc(plcName);
        if (!plc)
            return fail(result, QStringLiteral("plc_not_found"),
                        QStringLiteral("Cannot resolve PLC for user variable tab: ") + plcName, useGlob);
        if (!userVariableFrame<UserVarTabAccess>(plc))
            return fail(result, QStringLiteral("user_var_form_not_found"),
                        QStringLiteral("User variable form not available for PLC ") + plcName);
        return result.ok = true;
    }
    Framebase *form = nullptr;
    QString typeName;
    if (splitUserTypePath(*this, path, &form, &typeName)) {
        if (rejectNonAsciiName(result, typeName, path))
            return false;
        // The cast also gives null for a null form, so one test covers both a missing form and one
        // of the wrong type. createByPath relies on it when it uses the cast form unchecked.
        if (!dynamic_cast<UserTypeAccess *>(form))
            return fail(result, QStringLiteral("typedef_form_not_found"), QStringLiteral("User type form is not available"));
        return result.ok = true;
    }

    const int slash = path.lastIndexOf(QLatin1Char('/'));
    // Covers both no slash (-1) and a slash in first place (0). "MyFb" gives -1 and is refused,
    // while GLOBAL/FB/MyFb splits into folder GLOBAL/FB and name MyFb.
    if (slash < 1)
        return fail(result, QStringLiteral("invalid_path"),
                    QStringLiteral("Path must include at least a folder and name, e.g. GLOBAL/FB/MyFb"),
                    QStringLiteral("Use Glob to inspect available directory structure"));
    const QString folder = path.left(slash);
    const QString name = path.mid(slash + 1);
    if (name.isEmpty())
        return fail(result, QStringLiteral("invalid_path"), QStringLiteral("Path must not end empty after the last slash"));
    if (rejectNonAsciiName(result, name, path))
        return false;
    QString root;
    const QString kind = moduleKindOfFolder(folder, &root);
    if (kind.isEmpty()) {
        reportCannotInferKind(result, path, root);
        return false;
    }
    // These numbers must agree with what SubsManager::type returns, as the comparison below
    // depends on it. Any kind other than fb, fc and irq becomes 2.
    const int moduleType = kind == QLatin1String("fb") ? 3 : kind == QLatin1String("fc") ? 4 : kind == QLatin1String("irq") ? 5 : 2;
    SubsManager *manager = managerForFolder(folder);
    if (!manager) {
        fail(result, QStringLiteral("folder_not_found"), QStringLiteral("Cannot resolve folder ") + folder,
             QStringLiteral("Use Glob to list valid directories"));
        result.suggestedCall = globSuggestion(root);
        return false;
    }
    if (manager->type() != moduleType)
        return fail(result, QStringLiteral("kind_mismatch"),
                    QStringLiteral("Folder ") + folder + QStringLiteral(" does not accept this module kind"),
                    QStringLiteral("Ensure the path folder matches the module kind to create"));
    // Only function blocks and functions share names with the standard library, so the other
    // module kinds skip this lookup.
    if ((moduleType == 3 || moduleType == 4)
        && rejectStandardLibraryName(result, name, moduleType == 3, normalizeProjectPath(folder + QLatin1Char('/') + name)))
        return false;
    return result.ok = true;
}

// Answers whether a request would be accepted without creating anything. Some refusals come only
// during creation, such as runtime_locked for the interrupt form while monitoring is active.
AiCreateResult ProjectMag::checkCreateRequest(const AiCreateRequest &request) const
{
    AiCreateResult result;
    result.ok = checkCreatePath(request, result);
    return result;
}

AiCreateResult ProjectMag::createByPath(const AiCreateRequest &request)
{
    AiCreateResult result;
    // The check is repeated here for callers that did not ask first. The branches below depend on
    // it: several use the PLC, its shadow manager or the type form without testing for null.
    if (!checkCreatePath(request, result))
        return result;
    // Drops the ok set by the check, so that success is reported only after the item really
    // exists.
    result = AiCreateResult();
    const QString path = normalizeProjectPath(request.path);
    const QString src = request.srcPath.trimmed();
    const bool hasContent = !request.content.trimmed().isEmpty();

    QString plcName;
    QString key;
    if (splitPluginFramePath(path, &plcName, &key)) {
        PLC_Project *plc = findPlc(plcName);
        QString message;
        bool existed = false;
        // existed reports whether the frame was there beforehand. It decides below whether a
        // failed write may remove the frame.
        PluginFramebase *frame = plc->createPluginFrame(loadedPluginKey(key), &message, &existed);
        if (!frame) {
            fail(result, QStringLiteral("create_failed"),
                 message.isEmpty() ? QStringLiteral("Failed to create plugin frame") : message);
            return result;
        }
        Framebase *base = frame;
        result.ok = true;
        result.created = !existed;
        result.existed = existed;
        result.path = base->fullPath(true);
        result.data.insert(QStringLiteral("kind"), QStringLiteral("plugin"));
        result.data.insert(QStringLiteral("plugin_name"), loadedPluginKey(key));
        // A message that comes with a frame is a warning and not a failure, so it is passed on
        // beside the success.
        if (!message.isEmpty())
            result.data.insert(QStringLiteral("initialization_warning"), message);
        if (hasContent
            && !writeContent(result, base, request.content, writeContext(QString(), request.comment),
                             QStringLiteral("Plugin frame ready but content write failed"))) {
            // Only a frame made by this call is taken away again. One that was there before stays,
            // since it may hold the user's settings.
            if (!existed)
                plc->removePluginFrame(base);
            result.created = result.existed = false;
        }
        return result;
    }
    if (splitModbusPath(path, &plcName)) {
        PLC_Project *plc = findPlc(plcName);
        const QString leaf = modbusLeafOf(path);
        // The two flags come from the table name: "MB COM Slave" gives master false and tcp false,
        // "MB TCP Master" gives both true.
        const bool master = leaf.endsWith(QLatin1String("Master"));
        const bool tcp = leaf.contains(QLatin1String("TCP"));
        const QString framePath = plc->name + QLatin1Char('/') + leaf;
        Framebase *frame = plc->findFrameByFullPath(framePath);
        const bool existed = frame != nullptr;
        // Stays null when the table was already there, which later also tells the failure path
        // that there is no new node to remove.
        ModbusNodeManager *manager = existed ? nullptr : plc->addModbus(master, true);
        if (manager) {
            manager->addNode(tcp);
            // Looked up again, because the first search ran before the node was added.
            frame = plc->findFrameByFullPath(framePath);
        }
        if (!frame) {
            fail(result, QStringLiteral("create_failed"), QStringLiteral("Modbus configuration is not available for PLC ") + plcName);
            return result;
        }
        result.ok = true;
        result.created = !existed;
        result.existed = existed;
        result.path = frame->fullPath(true);
        result.data.insert(QStringLiteral("kind"), QStringLiteral("modbus"));
        if (hasContent
            && !writeContent(result, frame, request.content, writeContext(QString(), request.comment),
                             QStringLiteral("Modbus frame ready but content write failed"))) {
            // Takes back the node added above when its content is refused. A table that existed
            // before the call is left in place.
            if (manager)
                manager->removeNode(tcp);
            result.created = result.existed = false;
        }
        return result;
    }
    const HmiPathInfo hmi = AgentV2Util::parseHmiPath(path);
    if (hmi.kind != 0) {
        const HmiTargetResult target = resolveHmiTarget(this, hmi);
        if (target.handled && !target.frame) {
            fail(result, target.errorCode.isEmpty() ? QStringLiteral("frame_not_found") : target.errorCode, target.message,
                 target.hint);
            return result;
        }
        if (target.handled && (hmi.kind == 4 || hmi.kind == 6 || hmi.kind == 8)) {
            const QString documentKind = hmi.kind == 4 ? "page" : hmi.kind == 6 ? "template" : "popup";
            // A new screen with content is made and written as one step: one undo takes it away whole.
            const bool createsWithContent = hasContent && !IdeCommands::hmiScreenIds(target.frame).contains(hmi.item);
            bool created = false;
            QString refusal;
            AiFrameWriteResult write;
            // The write's answer taken into the creation's: its data, and why not when it was refused.
            const auto takeWrite = [&] {
                if (!write.ok) {
                    takeWriteFailure(result, write);
                    if (!write.suggestedCall.isEmpty())
                        result.suggestedCall = write.suggestedCall;
                }
                merge(result.data, write.data);
                result.contentWritten = write.ok;
            };
            QObject *editorObject =
                createsWithContent
                    ? IdeCommands::hmiCreateScreenWithContent(target.frame, hmi.item, documentKind, request.content,
                                                              &write, &refusal)
                    : IdeCommands::hmiEnsureScreenEditor(target.frame, hmi.item, &created, documentKind, &refusal);
            // No editor and no refusal text means that the content was turned down, not the
            // screen. The reason is then in write, which is why this comes before the
            // create_failed report.
            if (createsWithContent && !editorObject && refusal.isEmpty()) {
                takeWrite();
                return result;
            }
            // Only the ensure call sets created through its pointer, so a screen made together
            // with its content has to be marked here.
            created = created || (createsWithContent && editorObject);
            auto *editor = qobject_cast<Framebase *>(editorObject);
            const auto *content = dynamic_cast<const FolderContentFrame *>(target.frame);
            // Unread content in the folder frame turns a missing editor into read_only instead of
            // the general create_failed.
            if (!editor && content && content->contentUnread()) {
                fail(result, QStringLiteral("read_only"), refusal);
                return result;
            }
            const QString failure = QStringLiteral("Failed to create HMI screen ") + hmi.item;
            if (!reportEnsured(result, editor, created, refusal.isEmpty() ? failure : failure + QStringLiteral(": ") + refusal))
                return result;
            result.path = editor->fullPath(true);
            result.data.insert(QStringLiteral("kind"), QStringLiteral("hmi"));
            result.data.insert(QStringLiteral("screenId"), hmi.item);
            // A screen created with content has been written already; writing it again here would
            // add a second change after the single undo step.
            if (hasContent && !createsWithContent)
                write = editor->aiWriteContent(request.content, writeContext(QString()));
            if (hasContent)
                takeWrite();
            return result;
        }
        // The remaining HMI paths name parts that come with the device, so nothing is created and
        // the answer says existed.
        if (target.handled) {
            const QString canonical = hmiCanonicalPath(hmi);
            result.ok = true;
            result.existed = true;
            result.path = canonical.isEmpty() ? target.frame->fullPath(true) : canonical;
            result.data.insert(QStringLiteral("kind"), QStringLiteral("hmi"));
            if (hasContent) {
                // The section tells the device frame which part the content belongs to. Kind 22
                // adds the resource's name after "resources/", and kind 1 leaves the section
                // empty.
                const QString section = hmi.kind == 22 ? QStringLiteral("resources/") + hmi.resource
                                        : hmi.kind == 1 ? QString()
                                                        : AgentV2Util::hmiSectionName(hmi.kind);
                const AiFrameWriteResult write = target.frame->aiWriteContent(request.content, writeContext(section));
                result.ok = write.ok;
                result.contentWritten = write.ok;
                if (!write.ok) {
                    takeWriteFailure(result, write);
                    if (!write.suggestedCall.isEmpty())
                        result.suggestedCall = write.suggestedCall;
                }
                merge(result.data, write.data);
            }
            return result;
        }
    }
    if (isInterruptConfigPath(path)) {
        plcName = firstSegment(path);
        PLC_Project *plc = findPlc(plcName);
        Framebase *hardware = hardwareFrame(plc);
        // This also covers a null PLC, because hardwareFrame returns null for it, so plc can be
        // used freely below.
        if (!hardware) {
            fail(result, QStringLiteral("hardwareconfig_not_found"),
                 QStringLiteral("Hardwareconfig is not available for PLC ") + plcName);
            return result;
        }
        if (plc->online) {
            fail(result, QStringLiteral("runtime_locked"),
                 QStringLiteral("Interrupt Conig cannot be created or written while monitoring is active"));
            return result;
        }
        const QString interruptPath = hardware->fullPath(true) + QStringLiteral("/Interrupt Conig");
        // Has to be read before the command runs: afterwards the form is found in either case, and
        // created could not be told from existed.
        const bool had = plc->findFrameByFullPath(interruptPath) != nullptr;
        // The new form is the hardware library's own type: it is looked up by its path.
        IdeCommands::hardwareNewInterrupt(hardware);
        Framebase *frame = plc->findFrameByFullPath(interruptPath);
        if (!frame) {
            fail(result, QStringLiteral("create_failed"), QStringLiteral("Failed to create Interrupt Conig"));
            return result;
        }
        result.ok = true;
        result.created = !had;
        result.existed = had;
        result.path = frame->fullPath(true);
        result.data.insert(QStringLiteral("kind"), QStringLiteral("interrupt_config"));
        // A refused write leaves the new form in place, unlike the plugin and Modbus branches,
        // which take back what they made.
        if (hasContent)
            writeContent(result, frame, request.content, writeContext(QString()),
                         QStringLiteral("Interrupt Conig ready but content write failed"));
        return result;
    }
    if (!src.isEmpty() || isIrqShadowPath(path)) {
        PLC_Project *plc = findPlc(firstSegment(path.isEmpty() ? src : path));
        // The check has already made sure of the PLC and its shadow manager. What can still fail
        // is adding the shadow for this source, which comes back as null.
        Shadow *shadow = plc->shadowManager()->addShadow(src);
        if (!shadow) {
            fail(result, QStringLiteral("create_failed"), QStringLiteral("Failed to add IRQ shadow from ") + src);
            return result;
        }
        result.ok = true;
        result.created = true;
        result.path = shadow->fullPath(true);
        result.data.insert(QStringLiteral("kind"), QStringLiteral("irq_shadow"));
        result.data.insert(QStringLiteral("src_path"), src);
        result.data.insert(QStringLiteral("irq_id"), int(shadow->irqId()));
        return result;
    }
    QString tabName;
    if (splitUserVarPath(path, &plcName, &tabName)) {
        PLC_Project *plc = findPlc(plcName.trimmed());
        UserVarTabAccess *userVars = userVariableFrame<UserVarTabAccess>(plc);
        if (!userVars) {
            fail(result, QStringLiteral("user_var_form_not_found"),
                 QStringLiteral("User variable form not available for PLC ") + plcName);
            return result;
        }
        Framebase *frame = findUserVariableFrame(plc);
        // Set before the tab is ensured, so a failure names the path it was meant for as well.
        result.path = normalizeProjectPath(frame->fullPath(true) + QLatin1Char('/') + tabName);
        bool created = false;
        const bool present = userVars->ensureUserVarTab(tabName, &created) != nullptr;
        if (!reportEnsured(result, present, created, QStringLiteral("Failed to create user variable tab ") + tabName))
            return result;
        result.data.insert(QStringLiteral("kind"), QStringLiteral("user_var"));
        result.data.insert(QStringLiteral("tab_name"), tabName);
        // The write goes to the whole variable form, and the context's target picks the tab. If it
        // fails, the tab stays.
        if (hasContent)
            writeContent(result, frame, request.content, writeContext(tabName),
                         QStringLiteral("Tab ready but content write failed"), WriteData::None);
        return result;
    }
    Framebase *form = nullptr;
    QString typeName;
    if (splitUserTypePath(*this, path, &form, &typeName)) {
        auto *types = dynamic_cast<UserTypeAccess *>(form);
        result.path = normalizeProjectPath(form->fullPath(true) + QLatin1Char('/') + typeName);
        bool created = false;
        const bool present = types->ensureTypeTab(typeName, &created) != nullptr;
        if (!reportEnsured(result, present, created, QStringLiteral("Failed to create user type ") + typeName))
            return result;
        result.data.insert(QStringLiteral("kind"),
                           types->isEnumerationForm() ? QStringLiteral("user_enum") : QStringLiteral("user_struct"));
        result.data.insert(QStringLiteral("type_name"), typeName);
        // As with variable tabs, the form does the writing and the type name selects the entry. Of
        // the write's data only the path lists are passed on.
        if (hasContent)
            writeContent(result, form, request.content, writeContext(typeName, request.comment),
                         QStringLiteral("Type ready but content write failed"), WriteData::Paths);
        return result;
    }

    // The check has proved that the slash, the kind and the manager exist, so they are worked out
    // again here without error branches.
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString folder = path.left(slash);
    const QString name = path.mid(slash + 1);
    const QString kind = moduleKindOfFolder(folder);
    SubsManager *manager = managerForFolder(folder);
    const QString candidate = normalizeProjectPath(folder + QLatin1Char('/') + name);
    result.data.insert(QStringLiteral("kind"), kind);
    // An existing module counts as success but is left untouched: the request's content is not
    // written, and contentWritten stays false to show it.
    if (moduleExistsAtPath(manager, candidate)) {
        result.ok = true;
        result.existed = true;
        result.path = candidate;
        return result;
    }
    // 0 is ladder and 1 is structured text, as content_shape reports below. Interrupt programs
    // (type 5) always start as ladder, and function blocks (type 3) do so when the content is
    // ladder JSON. A function (type 4) starts as structured text whatever its content looks like.
    const int language = manager->type() == 5 ? 0 : manager->type() == 3 && isLadderContent(request.content) ? 0 : 1;
    ProgramEditorFrame *block = manager->newBlock(name, folder, language, request.comment);
    if (!block) {
        fail(result, QStringLiteral("create_failed"), QStringLiteral("Failed to create module"));
        return result;
    }
    result.ok = true;
    result.created = true;
    result.path = block->fullPath(true);
    result.data.insert(QStringLiteral("content_shape"), language == 0 ? QStringLiteral("ld") : QStringLiteral("st"));
    // The language was fixed when the block was made, so the content is written to a block of
    // matching shape. A refused write turns the result into an error but keeps the new module.
    if (hasContent)
        writeContent(result, block, request.content, writeContext(QString()),
                     QStringLiteral("Module created but content write failed"));
    return result;
}
