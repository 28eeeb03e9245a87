// The names the HMI project gives its variables, checked against tags, the
// PLC's variable table and its soft devices; the project's save and load.
#include "HmiManagerFrame.h"

#include "HmiPlcPath.h"
#include "HmiScreenEditor.h"

#include <foundation/files/FileBytes.h>
#include <foundation/widgets/IpAddressEdit.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <frames/FrameHost.h>
#include <plcmodel/PLC_Var.h>
#include <project/HmiDevice.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <tavrel/editor/HmiEditCommon.h>
#include <tavrel/model/HmiBindingResolve.h>
#include <tavrel/model/HmiPlcVarTags.h>
#include <tavrel/model/HmiWidgetLimits.h>

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QRegularExpression>
#include <QSpinBox>

namespace {

// Whether the names the bindings resolve (bindings, their quality, the actions' variables, the pens and tags
// lists) differ between two runs of the same elements.
bool boundNamesDiffer(const QVector<HmiElement> &a, const QVector<HmiElement> &b)
{
    if (a.isSharedWith(b))
        return false;
    if (a.size() != b.size())
        return true;
    for (int i = 0; i < a.size(); ++i) {
        const HmiElement &x = a.at(i);
        const HmiElement &y = b.at(i);
        if (x.bindings.size() != y.bindings.size() || x.actions.size() != y.actions.size())
            return true;
        for (int n = 0; n < x.bindings.size(); ++n) {
            if (x.bindings.at(n).var != y.bindings.at(n).var || x.bindings.at(n).quality != y.bindings.at(n).quality)
                return true;
        }
        for (int n = 0; n < x.actions.size(); ++n) {
            if (x.actions.at(n).var != y.actions.at(n).var)
                return true;
        }
        for (const char *key : {"pens", "tags"}) {
            if (x.props.value(QLatin1String(key)) != y.props.value(QLatin1String(key)))
                return true;
        }
    }
    return false;
}

bool modeIsEmbedded(const HmiProjectStore &store)
{
    return store.index().mode.compare(QLatin1String("embedded"), Qt::CaseInsensitive) == 0;
}

bool connectionIsPlcLocal(const HmiConnection &connection)
{
    const QString driver = connection.driver.trimmed().toLower();
    return driver.isEmpty() || driver == QLatin1String("implicit") || driver == QLatin1String("local");
}

// A list property of "variable=value" items separated by "," or ";".
bool resolvePairsText(const std::function<bool(QString *)> &resolveName, QJsonObject *props, const QString &key)
{
    const QString text = props->value(key).toString();
    if (text.trimmed().isEmpty())
        return true;
    bool ok = true;
    bool changed = false;
    QStringList items;
    for (const QString &raw : text.split(QRegularExpression(QStringLiteral("[,;]")), Qt::SkipEmptyParts)) {
        const int eq = raw.indexOf(QLatin1Char('='));
        QString variable = (eq < 0 ? raw : raw.left(eq)).trimmed();
        const QString value = eq < 0 ? variable : raw.mid(eq + 1).trimmed();
        const QString before = variable;
        if (!variable.isEmpty() && !resolveName(&variable))
            ok = false;
        changed = changed || variable != before;
        items.append(variable + QLatin1Char('=') + value);
    }
    if (changed)
        props->insert(key, items.join(QStringLiteral(", ")));
    return ok;
}

} // namespace

QString HmiManagerFrame::plcNameForTags() const
{
    const QString name = plcProject ? plcProject->name.trimmed() : QString();
    return name.isEmpty() ? QStringLiteral("PLC_0") : name;
}

QVector<HmiPlcVarSnapshot> HmiManagerFrame::collectPlcVarEntries(const PLC_Project *plc, const QVector<HmiTag> *tags) const
{
    QVector<HmiPlcVarSnapshot> entries;
    if (!plc)
        return entries;
    for (const PLC_VAR_PTR &variable : plc->globalVars) {
        const QString name = variable ? variable->name().trimmed() : QString();
        if (name.isEmpty() || HmiPlcPath::isSystemName(name))
            continue;
        HmiPlcVarSnapshot entry;
        entry.name = name;
        entry.type = hmiPlcTypeToTagType(variable->dataType().kind());
        entry.address = variable->address().trimmed().isEmpty() ? name : variable->address().trimmed();
        entry.comment = variable->comment();
        entry.bindable = !entry.type.isEmpty();
        entries.append(entry);
    }
    if (!tags)
        return entries;
    for (const HmiTag &tag : *tags) {
        const QString path = tag.plcVarName.trimmed();
        if (!hmiTagOriginIsPlc(tag) || path.isEmpty() || !HmiPlcPath::hasMemberAccess(path) ||
            HmiPlcPath::findVariable(plc, tag.id))
            continue;
        HmiPlcPathInfo info;
        if (!HmiPlcPath::resolve(plc, path, &info))
            continue;
        entries.append({tag.id, info.path, info.tagType, info.address, info.description, true});
    }
    return entries;
}

HmiAddressSchema hmiPlcSoftDeviceSchema(const PLC *plc)
{
    HmiAddressSchema schema;
    if (!plc)
        return schema;
    schema.family = plc->family;
    schema.series = plc->type;
    schema.description = QStringLiteral("PLC soft-device areas");
    for (const DeviceArea *range : plc->areas) {
        const QString prefix = range->name.trimmed();
        if (prefix.isEmpty() || prefix.compare(QLatin1String("SM"), Qt::CaseInsensitive) == 0 ||
            prefix.compare(QLatin1String("SD"), Qt::CaseInsensitive) == 0)
            continue;
        // The device descriptions name bit areas BIT and register areas WORD.
        const QString kind = range->typeText.trimmed().toUpper();
        HmiAddressArea area;
        if (kind == QLatin1String("BOOL") || kind == QLatin1String("BIT")) {
            area.kind = QStringLiteral("bit");
        } else if (kind == QLatin1String("REG") || kind == QLatin1String("WORD")) {
            area.kind = QStringLiteral("word");
            area.bitAddressing = true;
        } else {
            continue;
        }
        area.prefix = area.name = prefix;
        const bool octal = prefix.compare(QLatin1String("X"), Qt::CaseInsensitive) == 0 ||
                           prefix.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
        area.radix = octal ? 8 : 10;
        area.minAddr = 0;
        area.maxAddr = range->length < 1 ? -1 : range->length - 1;
        area.bitWidth = 16;
        schema.areas.append(area);
    }
    return schema;
}

PLC_Project *HmiManagerFrame::plcForConnection(const HmiConnection &connection) const
{
    if (!connectionIsPlcLocal(connection))
        return nullptr;
    QString name = connection.driverOptions.value(QStringLiteral("plcName")).toString().trimmed();
    if (name.isEmpty())
        name = connection.id.trimmed();
    if (ProjectMag *project = ownerProject(); project && !name.isEmpty()) {
        if (PLC_Project *plc = project->findPlc(name))
            return plc;
    }
    return plcProject;
}

QString HmiManagerFrame::addressSchemaKey(const HmiConnection &connection) const
{
    if (!connectionIsPlcLocal(connection))
        return connection.driver.trimmed().toLower();
    const PLC_Project *plc = plcForConnection(connection);
    return QStringLiteral("inproc:") + (plc ? plc->name.toLower() : QString());
}

void HmiManagerFrame::refreshAddressSchema(const HmiConnection &connection)
{
    const QString key = addressSchemaKey(connection);
    if (key.isEmpty())
        return;
    const bool local = connectionIsPlcLocal(connection);
    if (addressSchemas.contains(key)) {
        if (!addressSchemas.value(key).areas.isEmpty() || (local && !plcForConnection(connection)))
            return;
    }
    if (local)
        addressSchemas.insert(key, hmiPlcSoftDeviceSchema(plcForConnection(connection)));
    else
        addressSchemas.insert(key, device ? device->addressSchemaForDriver(connection.driver) : HmiAddressSchema());
}

bool HmiManagerFrame::resolveBindingVar(HmiProjectEdit &store, const QString &rawName, QString *resolved,
                                        QStringList *messages)
{
    if (!resolved)
        return false;
    const QString name = rawName.trimmed();
    if (name.isEmpty() || hmiFindTag(store.project().tags(), name)) {
        *resolved = name;
        return true;
    }
    auto report = [messages](const QString &message) {
        if (messages)
            messages->append(message);
        return false;
    };
    const QString root = HmiPlcPath::rootName(name);
    const PLC_Var *variable = HmiPlcPath::findVariable(plcProject, root);
    if (variable && name.compare(variable->name().trimmed(), Qt::CaseInsensitive) != 0) {
        if (!HmiPlcPath::isAggregateVariable(variable))
            return report(tr("Variable %1 is not a structure or array").arg(variable->name()));
        HmiPlcPathInfo info;
        if (!HmiPlcPath::resolve(plcProject, name, &info))
            return report(info.error.isEmpty() ? tr("Cannot resolve PLC path %1").arg(name) : info.error);
        const QString connectionId = hmiEnsurePlcConnection(
            &store.connections(), plcNameForTags(),
            modeIsEmbedded(store.project()) ? QStringLiteral("local") : QStringLiteral("implicit"));
        const HmiUpsertResult upsert = hmiUpsertPlcPathTag(&store.tags(), connectionId, info.address, info.tagType, info.path,
                                                            info.description, hmiPlcSoftDeviceSchema(plcProject), 0,
                                                            plcVarNames());
        if (upsert.kind == 2)
            return report(upsert.message);
        if (upsert.kind == 3 || upsert.tagId.isEmpty())
            return report(upsert.message.isEmpty() ? tr("Cannot create a variable for PLC path %1").arg(info.path)
                                                   : upsert.message);
        *resolved = upsert.tagId;
        return true;
    }
    if (variable) {
        if (HmiPlcPath::isAggregateVariable(variable))
            return report(tr("Variable %1 is a structure or array; bind a specific member or element (e.g. %1.Member, %1[0])")
                              .arg(variable->name()));
        *resolved = variable->name().trimmed();
        return true;
    }
    if (HmiPlcPath::hasMemberAccess(name)) {
        if (hmiCanonicalDeviceAddress(name, hmiPlcSoftDeviceSchema(plcProject))) {
            *resolved = name;
            return true;
        }
        return report(tr("Root variable %1 is not declared in the PLC variable table; cannot bind path %2").arg(root, name));
    }
    *resolved = name;
    return true;
}

bool HmiManagerFrame::resolveTypedVar(const QString &name, QString *resolved, QStringList *messages)
{
    bool ok = false;
    // A PLC variable the user typed becomes a tag in a step of its own.
    const HmiApplied applied = store.apply({tr("Edit %1").arg(QStringLiteral("tags.json")), [&](HmiProjectEdit &edit) {
        ok = resolveBindingVar(edit, name, resolved, messages);
        if (!ok)
            edit.refuse(QString());
    }});
    if (ok && !applied.taken()) {
        if (messages)
            messages->append(applied.refusal);
        return false;
    }
    return ok;
}

bool HmiManagerFrame::resolveNameInPlace(HmiProjectEdit &store, QString *name, const QString &place,
                                         QStringList *messages)
{
    if (name->trimmed().isEmpty())
        return true;
    QStringList own;
    QString resolved;
    if (resolveBindingVar(store, *name, &resolved, &own)) {
        *name = resolved;
        return true;
    }
    if (messages) {
        if (own.isEmpty())
            own.append(tr("Unknown variable %1").arg(*name));
        for (const QString &message : own)
            messages->append(tr("%1: %2").arg(place, message));
    }
    return false;
}

bool HmiManagerFrame::resolveElementBindings(HmiProjectEdit &store, QVector<HmiElement> *elements,
                                             QStringList *messages)
{
    bool ok = true;
    static const QStringList writing = {"write", "toggle", "add", "sub", "momentary"};
    static const QStringList pairKeys = {QStringLiteral("pens"), QStringLiteral("tags")};
    for (int i = 0; i < elements->size(); ++i) {
        // An element that names no variable is only read: a screen whose names all stand is left shared
        // with the project, and no label is made for each of its elements.
        const HmiElement &read = elements->at(i);
        if (read.bindings.isEmpty() && read.actions.isEmpty()
            && std::all_of(pairKeys.cbegin(), pairKeys.cend(), [&read](const QString &key) {
                   return read.props.value(key).toString().trimmed().isEmpty();
               }))
            continue;
        // Resolved on copies: an element is written, and its list copied, only where a name changes.
        const QString label = tr("element %1").arg(read.id.isEmpty() ? read.type : read.id);
        for (int b = 0; b < elements->at(i).bindings.size(); ++b) {
            const HmiBinding &binding = elements->at(i).bindings.at(b);
            QString var = binding.var;
            QString quality = binding.quality;
            ok &= resolveNameInPlace(store, &var, tr("%1 / %2").arg(label, binding.prop), messages);
            ok &= resolveNameInPlace(store, &quality, tr("%1 / %2 quality").arg(label, binding.prop), messages);
            if (var != binding.var || quality != binding.quality) {
                HmiBinding &written = (*elements)[i].bindings[b];
                written.var = var;
                written.quality = quality;
            }
        }
        for (int a = 0; a < elements->at(i).actions.size(); ++a) {
            const HmiAction &action = elements->at(i).actions.at(a);
            if (!writing.contains(action.cmd))
                continue;
            QString var = action.var;
            ok &= resolveNameInPlace(store, &var, tr("%1 / action %2").arg(label, action.cmd), messages);
            if (var != action.var)
                (*elements)[i].actions[a].var = var;
        }
        for (const QString &key : pairKeys) {
            if (elements->at(i).props.value(key).toString().trimmed().isEmpty())
                continue;
            const QString place = tr("%1 / %2").arg(label, key);
            QJsonObject props = elements->at(i).props;
            ok &= resolvePairsText([&](QString *name) { return resolveNameInPlace(store, name, place, messages); },
                                   &props, key);
            if (props != elements->at(i).props)
                (*elements)[i].props = props;
        }
    }
    return ok;
}

bool HmiManagerFrame::resolveProjectBindings(HmiProjectEdit &store, QStringList *messages)
{
    bool ok = true;
    const QHash<QString, HmiDocument> documents = store.project().documents();
    for (auto it = documents.cbegin(); it != documents.cend(); ++it) {
        QVector<HmiElement> elements = it->elements;
        QStringList own;
        ok &= resolveElementBindings(store, &elements, &own);
        // Only a screen whose names the resolution changed is written (and weighed again).
        if (boundNamesDiffer(elements, it->elements))
            store.document(it.key()).elements = elements;
        if (messages) {
            for (const QString &message : own)
                messages->append(tr("%1: %2").arg(it.key(), message));
        }
    }
    for (HmiAlarmDef &alarm : store.alarms())
        ok &= resolveNameInPlace(store, &alarm.var, tr("alarm %1").arg(alarm.id), messages);
    for (HmiRecipe &recipe : store.recipes()) {
        for (HmiRecipeParam &param : recipe.params)
            ok &= resolveNameInPlace(store, &param.var, tr("recipe %1").arg(recipe.id), messages);
    }
    for (HmiTrendDef &trend : store.trends()) {
        for (HmiTrendPen &pen : trend.pens)
            ok &= resolveNameInPlace(store, &pen.var, tr("trend %1").arg(trend.id), messages);
    }
    for (Hmi::TaskDef &task : store.tasks()) {
        for (QString &tag : task.tags)
            ok &= resolveNameInPlace(store, &tag, tr("task %1").arg(task.id), messages);
    }
    for (HmiTag &tag : store.tags())
        ok &= resolveNameInPlace(store, &tag.qualityVar, tr("variable %1 quality").arg(tag.id), messages);
    return ok;
}

bool HmiManagerFrame::materializePlcTags(HmiProjectStore &target, const QString &label, QString *error, bool strict)
{
    bool made = true;
    QString why;
    // Automatic tags, with the bindings that name them, are one change of the project.
    const HmiApplied applied = target.apply({label, [&](HmiProjectEdit &store) {
        QStringList problems;
        if (!resolveProjectBindings(store, &problems) && strict) {
            why = problems.join(QLatin1Char('\n'));
            made = false;
            store.refuse(why);
            return;
        }
        const HmiMaterializeReport report = hmiMaterializePlcVarTags(
            &store.tags(), &store.connections(), hmiCollectReferencedVarNames(store.project()),
            collectPlcVarEntries(plcProject, &store.tags()), plcNameForTags(), hmiPlcSoftDeviceSchema(plcProject), 0,
            modeIsEmbedded(store.project()) ? QStringLiteral("local") : QStringLiteral("implicit"));
        // Automatic tags take their widgets' range, which the runtime limits writes to.
        hmiFollowWidgetRanges(&store.tags(), hmiWidgetRanges(store.project()));
        if (!report.ok) {
            why = report.message;
            made = !strict;
            if (strict)
                store.refuse(why);
        }
    }});
    if (made && !applied.taken()) {
        why = applied.refusal;
        made = false;
    }
    if (error && !why.isEmpty())
        *error = why;
    return made;
}

namespace {

QString underRoot(const QString &folder, const QString &root)
{
    QString target = QDir::fromNativeSeparators(folder);
    if (!target.endsWith(QLatin1Char('/')))
        target += QLatin1Char('/');
    return target + root;
}

} // namespace

bool HmiManagerFrame::saveProject(const QString &folder, QString *error, bool projectForm)
{
    std::optional<HmiProjectStore> written = writtenStore(projectForm, error);
    if (!written)
        return false;
    const QString target = underRoot(folder, hmiRootDir());
    const bool held = holdScratchWriter(
        target, [copy = *written, removed = removedResourcePaths, target, projectForm](QString *why) mutable {
            return writePack(copy, removed, target, projectForm, why);
        });
    const bool saved = held || writePack(*written, removedResourcePaths, target, projectForm, error);
    if (saved)
        removedResourcePaths.clear();
    return saved;
}

std::optional<HmiProjectStore> HmiManagerFrame::writtenStore(bool projectForm, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // What did not read whole is shown read-only and never written, into the project as into a pack: a
    // save would drop what could not be read.
    if (contentUnread())
        return fail(readOnlyText());
    // A pack takes the Home page the load made: the panel starts on it.
    HmiProjectStore written = projectForm && storeAsRead ? *storeAsRead : store;
    // The PLC's tags its bindings name, with their connection (the local one of an embedded panel), are made in
    // the project as the bindings are: the write checks them, and makes into what it writes only what a road left
    // out. A connection no tag reads through is not made: the project written is the one the designer shows.
    QString problems;
    if (!materializePlcTags(written, QString(), &problems, true)) {
        // The project's own save has no other place that shows why the HMI was not written.
        if (projectForm)
            showWarning(problems);
        return fail(problems);
    }
    // A store the write would refuse fails the save here, as a save in place does; within the project's
    // save the pack and its UI font (a run of fontTools) are then written by the save's worker from a copy
    // of the store, and the save tells if that fails.
    const QString refusal = written.saveRefusal();
    if (!refusal.isEmpty())
        return fail(refusal);
    return written;
}

bool HmiManagerFrame::loadProject(const QString &folder, QString *error)
{
    // A folder that does not read whole is shown as far as it reads, read-only: its files stay as they
    // are, so nothing of it may seem edited.
    const QString path = underRoot(folder, hmiRootDir());
    HmiProjectStore loaded;
    QString loadError;
    const bool whole = loaded.loadFromFolder(path, &loadError);
    if (!whole)
        loaded.loadReadablePart(path);
    failedLoadFolder = whole ? QString() : path;
    failedLoadError = whole ? QString() : loadError;
    showStore(std::move(loaded));
    noteReadInInventory(path);
    // A store that read whole may still hold what the designer cannot show: that is no whole read either.
    if (error && contentUnread())
        *error = failedLoadError;
    return !contentUnread();
}

bool HmiManagerFrame::takeUploadedProject(const QString &folder, QString *error)
{
    HmiProjectStore loaded;
    if (!loaded.loadFromFolder(underRoot(folder, hmiRootDir()), error))
        return false;
    // One step of the project's history, as every other change: Undo gives back the project it replaced.
    const HmiApplied applied = store.apply({tr("Upload from the panel"), [&loaded](HmiProjectEdit &edit) {
        edit.replaceContent(loaded.content());
    }});
    if (!applied.taken()) {
        if (error)
            *error = applied.refusal;
        return false;
    }
    failedLoadFolder.clear();
    failedLoadError.clear();
    if (ProjectMag *project = ownerProject())
        noteReadInInventory(underRoot(project->folder, hmiRootDir()));
    return true;
}

void HmiManagerFrame::noteReadInInventory(const QString &path)
{
    ProjectMag *project = ownerProject();
    if (!project)
        return;
    // Every road that writes the project carries an unread folder as it lies; once it reads whole again
    // (a later restore, an upload), the saves write it again.
    if (contentUnread())
        project->inventory().markUnread(path + QLatin1Char('/'));
    else
        project->inventory().markReadAgain(path + QLatin1Char('/'));
}

void HmiManagerFrame::showStore(HmiProjectStore &&loaded)
{
    typedSecretUsers.clear();
    storeAsRead.reset();
    const QStringList listed = screenIds();
    for (int i = listed.size() - 1; i >= 0; --i)
        deleteScreen(listed.at(i));
    store = std::move(loaded);
    removedResourcePaths.clear();
    reloadComponentCatalog();
    // The project opened is the project read: its screens are shown as listed, nothing of it written.
    // Refreshing every page and validating the whole project per created
    // editor made the load quadratic in the screen count.
    creatingLoadedEditors = true;
    QStringList untaken;
    for (const HmiScreenRef &ref : store.index().screens) {
        if (plcProject || device)
            showScreenEditor(store.documents().value(ref.screenId));
        else
            untaken.append(ref.screenId);
    }
    creatingLoadedEditors = false;
    // A listed screen the designer cannot show would be missing from the next save: the HMI is then unread.
    if (!untaken.isEmpty() && !contentUnread()) {
        failedLoadFolder = store.sourceFolder;
        failedLoadError = tr("the designer cannot take the screen %1").arg(untaken.join(QStringLiteral(", ")));
    }
    refreshAllViews();
    const QVector<HmiFinding> findings = validationFindings(QString());
    for (HmiScreenEditor *editor : qAsConst(screenEditors)) {
        if (editor)
            editor->setProjectWarnings(findings);
    }
    refreshLocalesLanguageBox();
    refreshNavTable();
    syncUserSettingsControls();
    refreshRuntimePage();
    for (const HmiConnection &connection : store.connections())
        refreshAddressSchema(connection);
    refreshListPages();
    showReadOnlyState();
    // A new HMI (a folder without its index) starts on a Home page; a project saved without screens opens as the
    // designer showed it, without one.
    const bool fresh = store.sourceFolder.isEmpty() || !QFileInfo::exists(store.sourceFolder + QStringLiteral("/index.json"));
    if (store.index().screens.isEmpty() && !contentUnread() && fresh) {
        HmiProjectStore asRead = store;
        ensureStartupScreen();
        storeAsRead = std::move(asRead);
    }
}

void HmiManagerFrame::refreshPages()
{
    refreshScreensPage();
    refreshTemplatesPage();
    refreshDialogsPage();
    refreshNavTable();
    refreshListPages();
    refreshLocalesLanguageBox();
    syncUserSettingsControls();
    refreshRuntimePage();
    showReadOnlyState();
}

QStringList HmiManagerFrame::contentFiles(const QString &projectFolder) const
{
    if (contentUnread())
        return {};
    // What the pack writer writes for this store: the files its index and its tables name. Anything else
    // there (the user's notes, a draft screen, a font of the user's) is not the designer's.
    const QString root = underRoot(projectFolder, hmiRootDir());
    const QDir project(projectFolder);
    QStringList files;
    for (const QString &file : (storeAsRead ? *storeAsRead : store).packFiles())
        files.append(project.relativeFilePath(root + QLatin1Char('/') + file));
    return files;
}

void HmiManagerFrame::contentFolderMoved(const QString &folder)
{
    store.sourceFolder = underRoot(folder, hmiRootDir());
}

bool HmiManagerFrame::reloadFromDisk(const QString &folder, QString *error)
{
    ProjectMag *project = ownerProject();
    FrameHost *host = project ? FrameHost::of(project->mainWindow) : nullptr;
    if (!host)
        return loadProject(folder, error);
    const QList<Framebase *> shown = host->openFrames();
    Framebase *current = host->currentFrame();
    auto screenOf = [this](Framebase *frame) {
        auto *editor = qobject_cast<HmiScreenEditor *>(frame);
        return editor ? screenEditors.key(editor) : QString();
    };
    // The screens of the editors shown, in the order of their tabs.
    QStringList reopened;
    for (Framebase *frame : shown) {
        const QString id = screenOf(frame);
        if (!id.isEmpty())
            reopened.append(id);
    }
    const QString currentScreen = screenOf(current);
    if (!loadProject(folder, error))
        return false;
    for (const QString &id : qAsConst(reopened)) {
        if (HmiScreenEditor *editor = screenEditors.value(id))
            host->activateFrame(editor);
    }
    // Showing the editors again moved the current tab; it goes back where it was.
    if (!currentScreen.isEmpty())
        current = screenEditors.value(currentScreen);
    if (current && host->openFrames().contains(current) && host->currentFrame() != current)
        host->activateFrame(current);
    return true;
}

void HmiManagerFrame::refreshLocalesLanguageBox()
{
    if (!defaultLanguageCombo.built())
        return;
    const QSignalBlocker blocker(defaultLanguageCombo);
    const QString current = store.locales().defaultLang;
    defaultLanguageCombo->clear();
    defaultLanguageCombo->addItems(store.locales().languages);
    int index = -1;
    for (int i = 0; i < defaultLanguageCombo->count() && index < 0; ++i) {
        if (defaultLanguageCombo->itemText(i).compare(current, Qt::CaseInsensitive) == 0)
            index = i;
    }
    if (index < 0 && !current.isEmpty()) {
        defaultLanguageCombo->addItem(current);
        index = defaultLanguageCombo->count() - 1;
    }
    defaultLanguageCombo->setCurrentIndex(index);
}

void HmiManagerFrame::refreshRuntimePage()
{
    if (!startupLanguageCombo.built())
        return;
    {
        const QSignalBlocker a(projectIdEdit), b(alarmHistoryMaxSpin), c(keepAlarmHistoryCheck),
            d(operationLogLimitSpin), e(keepOperationLogCheck), f(keyboardCombo);
        refreshLanguageCombos();
        const HmiRuntimeSettings &runtime = store.runtime();
        projectIdEdit->setText(runtime.projectId);
        hmiShowNumberWithin(alarmHistoryMaxSpin, runtime.alarmHistoryMax, HmiRuntimeSettings::kAlarmHistoryLowest,
                            HmiRuntimeSettings::kAlarmHistoryHighest);
        keepAlarmHistoryCheck->setChecked(runtime.persistAlarmHistory);
        hmiShowNumberWithin(operationLogLimitSpin, runtime.logCapacity, HmiRuntimeSettings::kLogCapacityLowest,
                            HmiRuntimeSettings::kLogCapacityHighest);
        keepOperationLogCheck->setChecked(runtime.persistLogs);
        const int keyboard = keyboardCombo->findData(runtime.keyboard);
        keyboardCombo->setCurrentIndex(keyboard < 0 ? 0 : keyboard);
        if (deviceAddressEdit) {
            const QSignalBlocker g(deviceAddressEdit);
            // A host that is no address (none saved) shows the empty address the runtime reads as 127.0.0.1.
            deviceAddressEdit->clear();
            deviceAddressEdit->setIP(runtime.runtimeHost.trimmed());
        }
    }
    refreshDefaultTemplateCombo();
}
