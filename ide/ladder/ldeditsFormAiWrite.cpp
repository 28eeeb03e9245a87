// The ladder editor's side of the AI assistant's writes: networks rebuilt
// from logic text, notes, and the variable declarations of "variables_st".
#include "ldeditsForm.h"
#include "ldeditsFormAi.h"

#include "LDEditbaseForm.h"
#include "LDScene.h"
#include "LadderAiBridge.h"
#include "LadderCommands.h"
#include "PrtSetSeletDlg.h"
#include "networkselectCtrl.h"

#include <frames/AiFrameAccess.h>
#include <frames/Framebase.h>
#include <plcmodel/PLC.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <st/VarDeclarationParser.h>

#include <QCoreApplication>
#include <QCursor>
#include <QScrollArea>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUndoStack>

namespace {
const QString &networkKey = LdAiKey::network;
const QString &logicKey = LdAiKey::logic;
const QString &noteKey = LdAiKey::note;
const QString &networksKey = LdAiKey::networks;
const QString &variablesKey = LdAiKey::variables;

QString readOnlyName(const LDEditbaseForm *network)
{
    const LDScene *scene = network ? network->ldScene() : nullptr;
    return scene && (scene->locked || scene->monitoring) ? network->networkLabel() : QString();
}

} // namespace

QMap<QString, QString> networkLogicMap(const QJsonObject &document)
{
    QMap<QString, QString> map;
    const QJsonArray networks = document.value(networksKey).toArray();
    if (!networks.isEmpty()) {
        for (const QJsonValue &v : networks) {
            if (!v.isObject())
                continue;
            const QJsonObject n = v.toObject();
            const QString key = n.value(networkKey).toString().trimmed();
            if (!key.isEmpty())
                map.insert(key, n.value(logicKey).toString());
        }
    } else if (document.contains(logicKey)) {
        const QString key = document.value(networkKey).toString().trimmed();
        if (!key.isEmpty())
            map.insert(key, document.value(logicKey).toString());
    }
    return map;
}

QMap<QString, QString> networkNoteMap(const QJsonObject &document)
{
    QMap<QString, QString> map;
    for (const QJsonValue &v : document.value(networksKey).toArray()) {
        const QJsonObject n = v.toObject();
        const QString key = n.value(networkKey).toString().trimmed();
        if (v.isObject() && n.contains(noteKey) && !key.isEmpty())
            map.insert(key, n.value(noteKey).toString());
    }
    const QString key = document.value(networkKey).toString().trimmed();
    if (document.contains(noteKey) && !key.isEmpty())
        map.insert(key, document.value(noteKey).toString());
    return map;
}

bool isNetworkValueChanged(const QMap<QString, QString> &old, const QString &canonicalName, const QString &text)
{
    for (auto it = old.cbegin(); it != old.cend(); ++it)
        if (canonicalNetworkName(it.key()) == canonicalName)
            return it.value() != text;
    return true;
}

QString networkReadOnlyMessage(const QString &name)
{
    return QCoreApplication::translate("ldeditsForm", "network_read_only: %1 is read-only and cannot be modified")
        .arg(name);
}

QString precheckChangedNetworks(const QMap<QString, QString> &newLogic, const QMap<QString, QString> &oldLogic)
{
    QStringList lines;
    for (auto it = newLogic.cbegin(); it != newLogic.cend(); ++it) {
        const QString name = canonicalNetworkName(it.key());
        if (!isNetworkValueChanged(oldLogic, name, it.value()) || it.value().trimmed().isEmpty())
            continue;
        for (const QString &problem : ldSafePrecheck(it.value()))
            lines << QStringLiteral("[%1] %2").arg(name, problem);
    }
    return lines.isEmpty() ? QString() : QStringLiteral("ld_safe_precheck_failed:\n") + lines.join(QLatin1Char('\n'));
}

QString cleanEmptyOutputBindings(const QString &text, int *count)
{
    static const QRegularExpression afterComma(QStringLiteral(",\\s*[A-Za-z_][A-Za-z0-9_]*\\s*=>\\s*(?=[,);])"));
    static const QRegularExpression onlyArgument(QStringLiteral("\\(\\s*[A-Za-z_][A-Za-z0-9_]*\\s*=>\\s*(?=\\))"));
    static const QRegularExpression ownLine(
        QStringLiteral("(?:\\r?\\n)[ \\t]*[A-Za-z_][A-Za-z0-9_]*\\s*=>\\s*,[ \\t]*(?=\\r?\\n)"));
    QString result = text;
    int total = 0;
    for (int pass = 0; pass < 32; ++pass) {
        int removed = 0;
        const struct
        {
            const QRegularExpression &pattern;
            const char *replacement;
        } steps[] = {{afterComma, ""}, {onlyArgument, "("}, {ownLine, "\n"}};
        for (const auto &step : steps) {
            QRegularExpressionMatchIterator it = step.pattern.globalMatch(result);
            int found = 0;
            while (it.hasNext()) {
                it.next();
                ++found;
            }
            if (found) {
                result.replace(step.pattern, QLatin1String(step.replacement));
                removed += found;
            }
        }
        total += removed;
        if (removed == 0)
            break;
    }
    if (count)
        *count = total;
    return result;
}

int cleanNetworkLogicTexts(QJsonObject &document)
{
    int total = 0;
    const QString top = document.value(logicKey).toString();
    if (!top.isEmpty()) {
        int n = 0;
        const QString cleaned = cleanEmptyOutputBindings(top, &n);
        if (n) {
            document.insert(logicKey, cleaned);
            total += n;
        }
    }
    QJsonArray networks = document.value(networksKey).toArray();
    bool changed = false;
    for (int i = 0; i < networks.size(); ++i) {
        QJsonObject n = networks.at(i).toObject();
        const QString logic = n.value(logicKey).toString();
        if (!networks.at(i).isObject() || logic.isEmpty())
            continue;
        int count = 0;
        const QString cleaned = cleanEmptyOutputBindings(logic, &count);
        if (count) {
            n.insert(logicKey, cleaned);
            networks.replace(i, n);
            total += count;
            changed = true;
        }
    }
    if (changed)
        document.insert(networksKey, networks);
    return total;
}

QStringList collectVariablesSt(const QJsonObject &document)
{
    QStringList texts;
    const QString top = document.value(variablesKey).toString().trimmed();
    if (!top.isEmpty())
        texts << top;
    for (const QJsonValue &v : document.value(networksKey).toArray()) {
        const QString text = v.toObject().value(variablesKey).toString().trimmed();
        if (v.isObject() && !text.isEmpty())
            texts << text;
    }
    return texts;
}

QStringList splitVarBlocks(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    static const QRegularExpression block(
        QStringLiteral("(?:VAR_(?:INPUT|OUTPUT|IN_OUT|TEMP|GLOBAL|CONSTANT)|VAR(?:\\s+(?:CONSTANT|RETAIN))*)\\s+.*?\\s*END_VAR"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QStringList blocks;
    QRegularExpressionMatchIterator it = block.globalMatch(trimmed);
    while (it.hasNext()) {
        const QString b = it.next().captured(0).trimmed();
        if (!b.isEmpty())
            blocks << b;
    }
    if (blocks.isEmpty())
        blocks << QStringLiteral("VAR\r\n") + trimmed + QStringLiteral("\r\nEND_VAR");
    return blocks;
}

QString joinVarBlocks(const QStringList &texts)
{
    QStringList blocks;
    for (const QString &t : texts)
        blocks += splitVarBlocks(t);
    return blocks.join(QStringLiteral("\r\n"));
}

bool ldeditsForm::aiApplyVariablesSt(PLC *, const QString &text, QString *error)
{
    QString ignored;
    QString &err = error ? *error : ignored;
    err.clear();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        err = QStringLiteral("variables_st is empty");
        return false;
    }
    if (!projectMag()) {
        err = QStringLiteral("project manager not available");
        return false;
    }
    std::vector<PLC_VAR_PTR> vars;
    std::vector<ExtraVarEntry> instances;
    QString parseError;
    if (!parseVarDeclarationText(projectMag(), trimmed, hostFullPath(), vars, instances, &parseError, programKind())) {
        err = parseError.isEmpty() ? QStringLiteral("variables_st parse failed") : parseError;
        return false;
    }
    m_pendingInstanceDecls = QList<ExtraVarEntry>(instances.begin(), instances.end());
    if (programKind() == 1 || programKind() == 5) {
        if (programKind() == 5 && !instances.empty()) {
            err = QStringLiteral("IRQC variables_st must not declare FB/FC instances; use scalar vars in User variable "
                                 "table only");
            return false;
        }
        if (!plcProject()) {
            err = QStringLiteral("PLC project not available; cannot apply variables_st to User variable");
            return false;
        }
        auto *userVars = dynamic_cast<UserVarTabAccess *>(plcProject()->findSimpleFrame(QStringLiteral("User variable")));
        if (!userVars) {
            err = QStringLiteral("User variable form not available");
            return false;
        }
        return userVars->appendParsedUserVarsForMainProgram(vars, &err);
    }
    if (programKind() == 3 || programKind() == 4) {
        if (!m_varPanel) {
            err = QStringLiteral("Local variable editor not available for this FB/FC module");
            return false;
        }
        setVariables(vars);
        return true;
    }
    err = QStringLiteral("variables_st is not supported for this program type; declare variables in User variable "
                         "(MAIN/IRQC) or module vars (FB/FC)");
    return false;
}

void ldeditsForm::prunePendingInstanceDecls()
{
    if (m_pendingInstanceDecls.isEmpty())
        return;
    // Instances the panel declares or a call box names are no longer pending.
    QList<ExtraVarEntry> gathered = panelInstanceEntries();
    gathered += m_program->callBoxInstanceEntries();
    QList<ExtraVarEntry> kept;
    for (const ExtraVarEntry &p : m_pendingInstanceDecls) {
        const bool placed = std::any_of(gathered.begin(), gathered.end(), [&p](const ExtraVarEntry &g) {
            return g.name.compare(p.name, Qt::CaseInsensitive) == 0;
        });
        if (!placed)
            kept << p;
    }
    m_pendingInstanceDecls = kept;
}

AiFrameWriteResult ldeditsForm::aiWriteFrameContent(const QString &content, const AiFrameContext &)
{
    const ProgramEditorReadResult before = aiReadContent(nullptr, 1, 0);
    QString error;
    int changed = 0;
    QStringList names;
    QStringList warnings;
    AiFrameWriteResult result;
    if (aiWriteContent(nullptr, before.ok ? before.content : QString(), content, &error, &changed, &names, &warnings)) {
        result.ok = true;
        result.writtenUnits = changed;
        if (!names.isEmpty())
            result.data.insert(QStringLiteral("changed_networks"), QJsonArray::fromStringList(names));
        // A rung written but wired incompletely must not read as a plain success.
        if (!warnings.isEmpty()) {
            result.data.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(warnings));
            result.hint = QStringLiteral("[Must continue \u2014 Read the networks named in warnings and review their "
                                         "rungs; Write them again where a rung is incomplete]");
        }
        return result;
    }
    result.message = error;
    if (error.startsWith(QLatin1String("network_read_only"))) {
        result.errorCode = QStringLiteral("network_read_only");
        result.hint = QStringLiteral("Unlock or stop monitoring the ladder network before Write");
    } else if (error.startsWith(QLatin1String("ld_safe_precheck_failed"))) {
        result.errorCode = QStringLiteral("ladder_write_failed");
        result.hint = QStringLiteral("Fix each [Network_N] LD-Safe error (assign pin NOT/AND to an intermediate "
                                     "variable; move IF-body BOOL AND to top level; omit empty =>); then Write again");
    } else {
        result.errorCode = QStringLiteral("ladder_write_failed");
        result.hint = QStringLiteral("Read(path) for current content, then Write the full LD JSON");
    }
    return result;
}

bool ldeditsForm::aiWriteContent(PLC *plc, const QString &baseline, const QString &text, QString *error,
                                 int *changeCount, QStringList *changedNames, QStringList *warnings)
{
    QString ignored;
    QString &err = error ? *error : ignored;
    err.clear();
    if (changeCount)
        *changeCount = 0;
    if (changedNames)
        changedNames->clear();
    if (warnings)
        warnings->clear();
    PLC *target = plc ? plc : targetPlc();

    QJsonParseError parseError;
    const QJsonDocument newDocument = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !newDocument.isObject()) {
        err = QStringLiteral("invalid_ld_ai_json: ") + parseError.errorString();
        return false;
    }
    const QJsonDocument oldDocument = QJsonDocument::fromJson(baseline.toUtf8());
    const QJsonObject oldObject = oldDocument.isObject() ? oldDocument.object() : QJsonObject();
    const QMap<QString, QString> oldLogic = networkLogicMap(oldObject);
    const QMap<QString, QString> oldNotes = networkNoteMap(oldObject);
    QJsonObject document = newDocument.object();
    cleanNetworkLogicTexts(document);
    const QMap<QString, QString> newLogic = networkLogicMap(document);
    const QMap<QString, QString> newNotes = networkNoteMap(document);
    if (newLogic.isEmpty()) {
        err = QStringLiteral("no_network_logic_st_in_content");
        return false;
    }

    // Everything is checked before anything changes, and a failure of a later
    // step takes back what the write did: a refused write leaves the program
    // and its declarations as they were.
    QList<QPair<QString, QString>> noteChanges;   // canonical name, note as written
    QList<QPair<QString, QString>> logicChanges;  // canonical name, logic text
    for (auto it = newNotes.cbegin(); it != newNotes.cend(); ++it) {
        const QString name = canonicalNetworkName(it.key());
        if (isNetworkValueChanged(oldNotes, name, it.value()))
            noteChanges << qMakePair(name, it.value());
    }
    for (auto it = newLogic.cbegin(); it != newLogic.cend(); ++it) {
        const QString name = canonicalNetworkName(it.key());
        if (isNetworkValueChanged(oldLogic, name, it.value()))
            logicChanges << qMakePair(name, it.value());
    }
    for (const auto &changes : {noteChanges, logicChanges}) {
        for (const auto &change : changes) {
            if (!readOnlyName(findNetworkByLabel(change.first)).isEmpty()) {
                err = networkReadOnlyMessage(change.first);
                return false;
            }
        }
    }
    const QString precheck = precheckChangedNetworks(newLogic, oldLogic);
    if (!precheck.isEmpty()) {
        err = precheck;
        return false;
    }
    for (const auto &change : noteChanges)
        if (!canEnsureNetwork(this, change.first, &err))
            return false;
    for (const auto &change : logicChanges)
        if (!change.second.trimmed().isEmpty() && !canEnsureNetwork(this, change.first, &err))
            return false;

    const std::vector<PLC_VAR_PTR> savedUserVars = plcProject() ? plcProject()->globalVars : std::vector<PLC_VAR_PTR>();
    const std::vector<PLC_VAR_PTR> savedPanelVars = panelVariables();
    const QList<ExtraVarEntry> savedPending = m_pendingInstanceDecls;
    const auto restoreDeclarations = [&] {
        // The rows the write added to the User variable table go too, or the
        // next save would bring their variables back.
        auto *userVars = plcProject() ? dynamic_cast<UserVarTabAccess *>(
                                            plcProject()->findSimpleFrame(QStringLiteral("User variable")))
                                      : nullptr;
        if (userVars) {
            QStringList added;
            for (const PLC_VAR_PTR &var : plcProject()->globalVars) {
                const bool earlier = std::any_of(savedUserVars.begin(), savedUserVars.end(),
                                                 [&var](const PLC_VAR_PTR &saved) { return saved == var; });
                if (var && !earlier)
                    added << var->name();
            }
            userVars->removeUserVarsByName(added);
        }
        if (plcProject())
            plcProject()->globalVars = savedUserVars;
        setVariables(savedPanelVars);
        m_pendingInstanceDecls = savedPending;
    };
    bool variablesApplied = false;
    const QString variables = joinVarBlocks(collectVariablesSt(document));
    if (!variables.isEmpty()) {
        QString applyError;
        if (!aiApplyVariablesSt(target, variables, &applyError)) {
            restoreDeclarations();
            err = QStringLiteral("variables_st_apply_failed: ") + applyError;
            return false;
        }
        variablesApplied = true;
    }

    // Each changed logic text is built into a network of its own first; they
    // replace the program's networks only when every one was built.
    QList<QPair<QString, LDEditbaseForm *>> rebuilt;
    QStringList remarks;
    const auto discard = [&] {
        for (const auto &r : rebuilt)
            delete r.second;
        restoreDeclarations();
    };
    for (const auto &change : logicChanges) {
        if (change.second.trimmed().isEmpty())
            continue;
        LDEditbaseForm *current = findNetworkByLabel(change.first);
        QString exported;
        if (current) {
            bool failed = false;
            exported = current->networkAiText(target, &failed);
            if (failed || exported.isEmpty()) {
                discard();
                err = QStringLiteral("export_network_failed: ") + change.first;
                return false;
            }
        } else {
            exported = QString::fromUtf8(QJsonDocument(QJsonObject{{networkKey, change.first},
                                                                   {logicKey, QString()},
                                                                   {QStringLiteral("elements"), QJsonArray()}})
                                             .toJson());
        }
        const QJsonDocument exportedDocument = QJsonDocument::fromJson(exported.toUtf8());
        if (!exportedDocument.isObject()) {
            discard();
            err = QStringLiteral("invalid_exported_network_json: ") + change.first;
            return false;
        }
        QJsonObject object = exportedDocument.object();
        object.insert(logicKey, change.second);
        LDEditbaseForm *fresh = newNetworkWidget();
        fresh->hide();
        rebuilt << qMakePair(change.first, fresh);
        QString message;
        if (!fresh->ldScene()->rebuildFromAiJson(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)),
                                                 target, &message)) {
            discard();
            err = QStringLiteral("rebuild_failed: ") + change.first + QStringLiteral(" \u2014 ") + message;
            return false;
        }
        if (!message.isEmpty())
            remarks << QStringLiteral("[%1] %2").arg(change.first, message);
    }

    // Nothing below can fail.
    QSet<QString> changed;
    int notes = 0;
    int logic = 0;
    for (const auto &change : noteChanges) {
        ensureNetworkExists(this, change.first, &err);
        findNetworkByLabel(change.first)->setNote(change.second);
        changed.insert(change.first);
        ++notes;
    }
    // A note takes no undo step.
    if (notes > 0)
        m_program->markChanged();
    for (const auto &r : rebuilt) {
        ensureNetworkExists(this, r.first, &err);
        LDEditbaseForm *old = findNetworkByLabel(r.first);
        r.second->setNote(old->note());
        r.second->ldScene()->unbuilt = old->ldScene()->unbuilt;
        m_program->replaceNetworkAt(int(m_networks.indexOf(old)), r.second->network());
        changed.insert(r.first);
        ++logic;
    }
    for (const auto &change : logicChanges) {
        if (!change.second.trimmed().isEmpty())
            continue;
        LDEditbaseForm *network = findNetworkByLabel(change.first);
        if (!network)
            continue;
        network->ldScene()->clearNetwork();
        changed.insert(change.first);
        ++logic;
    }
    err.clear();
    if (logic == 0 && notes == 0 && !variablesApplied) {
        err = QStringLiteral("no_logic_st_changes_detected");
        return false;
    }
    if (logic > 0)
        prunePendingInstanceDecls();
    QStringList names(changed.begin(), changed.end());
    std::sort(names.begin(), names.end(), networkNameLess);
    if (changeCount)
        *changeCount = notes + logic;
    if (changedNames)
        *changedNames = names;
    if (warnings)
        *warnings = remarks;
    return true;
}

void ldeditsForm::ensureNetworkVisible(LDEditbaseForm *network)
{
    if (network && m_networks.contains(network))
        m_scrollArea->ensureWidgetVisible(network, 0, 0);
}

void ldeditsForm::showNetworkManager()
{
    if (!m_networkManager)
        m_networkManager = new networkselectCtrl(this);
    m_networkManager->setWindowFlags(Qt::Popup);
    const QSize size = m_networkManager->sizeHint();
    const QPoint corner = QCursor::pos();
    m_networkManager->setGeometry(corner.x() - size.width(), corner.y(), size.width(), size.height());
    m_networkManager->show();
}

void ldeditsForm::print()
{
    PrtSetSeletDlg dialog(m_networks, this);
    dialog.exec();
}
