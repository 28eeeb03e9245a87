// The User variables frame's answers to the AI assistant: tab directory,
// manifest, read, lint, row writes, patches, tab rename and lock.
#include "Var_formForm.h"

#include "UserVarAddressAudit.h"
#include "UserVarAllocation.h"
#include "UserVarRows.h"
#include "UserVarTreeModel.h"
#include "UserVarTreeView.h"
#include <variables/tables/VarTreeOps.h>

#include <agent/base/AiOutcome.h>
#include <app/HorizontalTabWidget.h>
#include <plcmodel/ConstantSyntax.h>
#include <project/PLC_Project.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

namespace {

// Looks the text up under one fixed translation context and returns the source text itself when no
// translation exists. Placeholders such as %1 have to be filled after this call, because the
// lookup key is the unfilled text.
QString trAi(const char *text)
{
    return QCoreApplication::translate("Var_formFormAi", text);
}

} // namespace

// ---- tab directory

namespace {

AiFrameRenameResult renameRefused(const QString &code, const QString &message, const QString &hint = QString())
{
    return AiOutcome::failure(code, message, hint).to<AiFrameRenameResult>();
}

// Kept as a raw literal so that each place that reports a locked tab decides how to turn it into a
// QString.
const char *const lockedTabHint = "Unlock with Command(action=set_user_var_lock, path=..., locked=false)";

} // namespace

// Matches on trimmed text without regard to case, so " gvl_io " finds a tab shown as "GVL_IO".
// Hidden tabs are passed over and the first match wins. An empty name or a missing tab widget
// gives null, which callers must handle before using the view.
UserVarTreeView *Var_formForm::findUserVarTabByName(const QString &tabName) const
{
    const QString wanted = tabName.trimmed();
    if (wanted.isEmpty() || !m_tabs)
        return nullptr;
    for (int i = 0; i < tabPageCount(m_tabs); ++i)
        if (m_tabs->isTabVisible(i) && m_tabs->tabText(i).trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return tabView(i);
    return nullptr;
}

// Finds the tab or adds it. outCreated is true only when this call added the page; callers rely on
// that flag to decide whether a later failure has to take the tab away again.
UserVarTreeView *Var_formForm::ensureUserVarTab(const QString &tabName, bool *outCreated)
{
    // Cleared before the early returns, so the caller gets a defined value even when null comes
    // back.
    if (outCreated)
        *outCreated = false;
    const QString name = tabName.trimmed();
    if (name.isEmpty() || !m_tabs)
        return nullptr;
    if (UserVarTreeView *view = findUserVarTabByName(name))
        return view;
    // Tabs the assistant adds carry no undo command.
    UserVarTreeView *view = addNewTab(name, false);
    if (view && outCreated)
        *outCreated = true;
    return view;
}

// Builds one "frame path/tab text" entry for each visible tab with a non-blank title, the same
// tabs findUserVarTabByName can find. Without a frame path the list stays empty, since a bare tab
// name would not be a full path.
QStringList Var_formForm::listUserVarTabCanonicalPaths() const
{
    QStringList paths;
    const QString framePath = fullPath(true).trimmed();
    if (framePath.isEmpty() || !m_tabs)
        return paths;
    for (int i = 0; i < tabPageCount(m_tabs); ++i) {
        const QString text = m_tabs->tabText(i).trimmed();
        if (m_tabs->isTabVisible(i) && !text.isEmpty())
            paths << framePath + QLatin1Char('/') + text;
    }
    return paths;
}

// Refuses in a fixed order: missing names, no tab widget, unknown tab, locked tab, then a bad or
// taken new name. The title is changed only after the last of these checks, so a refusal leaves
// the tab as it was.
AiFrameRenameResult Var_formForm::aiRenameUserVarTab(const QString &oldName, const QString &newName)
{
    const QString from = oldName.trimmed();
    const QString to = newName.trimmed();
    if (from.isEmpty() || to.isEmpty())
        return renameRefused(QStringLiteral("missing_required_params"),
                             QStringLiteral("Both old and new tab names are required"));
    if (!m_tabs)
        return renameRefused(QStringLiteral("frame_not_found"), QStringLiteral("User variable form is not available"));
    UserVarTreeView *view = findUserVarTabByName(from);
    if (!view)
        return renameRefused(QStringLiteral("path_not_found"), QStringLiteral("User variable tab %1 not found").arg(from));
    // Tested before the same-name shortcut, so a locked tab is refused even when the requested
    // name would change nothing.
    if (view->isLocked())
        return renameRefused(QStringLiteral("var_tab_locked"),
                             QStringLiteral("User variable tab %1 is locked and cannot be modified").arg(from),
                             QLatin1String(lockedTabHint));
    // Both reported paths share this prefix, trailing slash included. The old path carries the
    // name as the caller spelled it, which may differ in case from the tab's own title.
    const QString framePath = fullPath(true).trimmed() + QLatin1Char('/');
    AiFrameRenameResult result;
    result.oldPath = framePath + from;
    result.details.insert(QStringLiteral("kind"), QStringLiteral("user_var"));
    // Names that differ only in case count as equal here: asking for "gvl_io" on "GVL_IO" succeeds
    // with "unchanged" set, and the title keeps its spelling. This has to come before the conflict
    // test, which would otherwise find the tab itself.
    if (to.compare(from, Qt::CaseInsensitive) == 0) {
        result.ok = true;
        result.newPath = result.oldPath;
        result.details.insert(QStringLiteral("unchanged"), true);
        return result;
    }
    // The name becomes the last part of a slash-separated path, so a slash, a space or a dot must
    // not get in. The expression is static and is therefore built once.
    static const QRegularExpression tabNamePattern(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (!tabNamePattern.match(to).hasMatch())
        return renameRefused(QStringLiteral("invalid_name"),
                             QStringLiteral("Tab name must use ASCII letters, digits, and underscore only"),
                             QStringLiteral("Examples: GVL_IO, HMI_Soft, AlarmTab"));
    // The old and new names are known to differ by now, so a hit here is a different visible tab.
    if (findUserVarTabByName(to))
        return renameRefused(QStringLiteral("name_conflict"), QStringLiteral("Tab name %1 already exists").arg(to));
    // The lookup returned a view, but the title is set by index, so the pages are walked to find
    // the one holding that view.
    for (int i = 0; i < tabPageCount(m_tabs); ++i)
        if (tabView(i) == view)
            m_tabs->setTabText(i, to);
    result.ok = true;
    result.newPath = framePath + to;
    return result;
}

// ---- manifest and read

QJsonArray Var_formForm::exportTabVarManifest(const QString &tabName, QJsonArray *rowErrorsOut) const
{
    QJsonArray rows;
    UserVarTreeView *view = findUserVarTabByName(tabName);
    auto *model = view ? qobject_cast<UserVarTreeModel *>(view->model()) : nullptr;
    PLC_Project *plc = model ? model->plc : nullptr;
    if (!plc)
        return rows;
    auto rowError = [rowErrorsOut](const QString &text) {
        if (rowErrorsOut)
            rowErrorsOut->append(text);
    };
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex top = model->index(r, 0);
        const QString name =
            cellDataByHeader(model, top, model->nameColumnTitle(), Qt::EditRole).toString().trimmed();
        // A row without a name is skipped silently; it is not reported as an error, so a tab of
        // nameless rows still reads as empty.
        if (name.isEmpty())
            continue;
        // Runs before the validity checks, so rows that end up in the error list are registered
        // too.
        model->registerRowVariable(top);
        // A name that is itself a PLC operand, such as M0, could not be told apart from the
        // address in later edits, so the row is reported and not exported. The message counts rows
        // from 1 while r counts from 0: r = 2 is shown as row 3.
        if (!isSymbolName(name) || plc->operandInRange(name)) {
            rowError(trAi("Row %1: variable name \"%2\" is invalid or is a PLC address (e.g. M0/D0) and cannot be read "
                          "or modified by AI. Rename or delete this row in the User variable table.")
                         .arg(r + 1)
                         .arg(name));
            continue;
        }
        const PLC_DataType type = varTypeAt(model, top);
        if (!type.isValid()) {
            rowError(trAi("Row %1: variable \"%2\" has an invalid data type and cannot be read by AI.").arg(r + 1).arg(name));
            continue;
        }
        // From here on type, address and initial value come from the resolved project variable,
        // not from the cells; only the name and the comment are taken from the table.
        const PLC_VAR_PTR var = resolveRowVariable(model, top);
        if (!var) {
            rowError(trAi("Row %1: variable \"%2\" is visible in the table but cannot be resolved in the PLC project and "
                          "cannot be read by AI.")
                         .arg(r + 1)
                         .arg(name));
            continue;
        }
        QJsonObject row{{"name", name}, {"type", var->dataType().toText()}};
        // Addresses are exported in upper case without the leading percent sign, so " %m10 "
        // becomes "M10". A variable without an address gets no "at" key at all.
        QString at = var->address().trimmed().toUpper();
        if (at.startsWith(QLatin1Char('%')))
            at.remove(0, 1);
        if (!at.isEmpty())
            row.insert(QStringLiteral("at"), at);
        const QString comment =
            cellDataByHeader(model, top, model->descriptionTitle, Qt::EditRole).toString().trimmed();
        if (!comment.isEmpty())
            row.insert(QStringLiteral("comment"), comment);
        if (!var->initialValueText().isEmpty())
            row.insert(QStringLiteral("init"), var->initialValueText());
        rows.append(row);
    }
    return rows;
}

// Adds the tab's path, the tool name and a fresh manifest to a result. Because the manifest is
// read from the table at this moment, it must be called after the rows have been applied. Row
// errors are not collected here, so unreadable rows are simply missing from "vars".
void Var_formForm::addUserVarTabEntry(QJsonObject *details, const QString &tabName, const QString &updatedByTool) const
{
    const QString tab = tabName.trimmed();
    const QString framePath = fullPath(true).trimmed();
    if (!details || tab.isEmpty() || framePath.isEmpty())
        return;
    // QJsonObject insert replaces an existing value, so a second call on the same details keeps
    // just the latest entry.
    details->insert(QStringLiteral("user_var_tab_entry"),
                    QJsonObject{{"path", framePath + QLatin1Char('/') + tab},
                                {"updated_by_tool", updatedByTool.trimmed()},
                                {"vars", exportTabVarManifest(tab)}});
}

// The advice depends on the path: a patch needs a tab name in it, so a read of the whole frame
// gets the text that says so.
QJsonObject Var_formForm::userVarWriteHints(bool pathHasTab)
{
    return QJsonObject{
        {"write", pathHasTab ? trAi("Write {\"vars\":[...]} without at for IDE auto-allocation. StrReplace uses "
                                    "top-level upsert/delete/rename fields.")
                             : trAi("Write {\"vars\":[...]} on a path that includes the tab name. StrReplace requires a "
                                    "path with a tab name.")}};
}

// Announces reading, whole writes and patches, with JSON as the content shape; aiReadContent
// reports the same kind for what it returns.
AiFrameCapabilities Var_formForm::aiCapabilities() const
{
    AiFrameCapabilities capabilities;
    capabilities.canRead = true;
    capabilities.canWrite = true;
    capabilities.canPatch = true;
    capabilities.contentShape = QStringLiteral("json");
    return capabilities;
}

// Reads one tab when the context names one, otherwise every visible titled tab. The two integer
// parameters are unnamed and ignored: the content is returned whole, and the line fields hold
// fixed values. The result is ok in all cases; an absent tab, an empty one or unreadable rows are
// told through content_state in the metadata, and a tab with readable rows and no errors has no
// content_state.
AiFrameReadResult Var_formForm::aiReadContent(int, int, const AiFrameContext &context)
{
    const QString tabName = context.target.trimmed();
    const bool namedTab = !tabName.isEmpty();
    QJsonObject content;
    QJsonObject metadata;
    QJsonArray errors;
    bool empty = true;
    // An absent tab is not a failure, because a write to the same path creates it. This must be
    // settled before the export, which would return the same empty array for an absent tab as for
    // an empty one.
    if (namedTab && !findUserVarTabByName(tabName)) {
        content.insert(QStringLiteral("vars"), QJsonArray());
        metadata = QJsonObject{{"tab_empty", true},
                               {"content_state", "tab_absent"},
                               {"default_pick_hint", trAi("Tab does not exist yet — Write(path, content=...) creates and "
                                                          "writes.")},
                               {"tab_name", tabName}};
    } else {
        if (namedTab) {
            const QJsonArray vars = exportTabVarManifest(tabName, &errors);
            empty = vars.isEmpty();
            content.insert(QStringLiteral("vars"), vars);
        } else {
            QJsonArray tabs;
            // With no tab widget the loop does not run, so the content is an empty tabs array and
            // the read is reported as empty.
            for (int i = 0; m_tabs && i < tabPageCount(m_tabs); ++i) {
                const QString text = m_tabs->tabText(i).trimmed();
                if (!m_tabs->isTabVisible(i) || text.isEmpty())
                    continue;
                QJsonArray rowErrors;
                const QJsonArray vars = exportTabVarManifest(text, &rowErrors);
                // Stays true only while each tab so far has produced no variable; one exported row
                // anywhere makes the whole read non-empty.
                empty = empty && vars.isEmpty();
                // Row messages carry only a row number, and that number repeats from tab to tab,
                // so the tab title is put in front when several tabs are read together.
                for (const QJsonValue &error : rowErrors)
                    errors.append(trAi("Tab \"%1\": %2").arg(text, error.toString()));
                tabs.append(QJsonObject{{"tab", text}, {"vars", vars}});
            }
            content.insert(QStringLiteral("tabs"), tabs);
        }
        if (!errors.isEmpty())
            metadata.insert(QStringLiteral("errors"), errors);
        // Errors take precedence over emptiness. A tab whose only named row is called M0 exports
        // nothing but has one error, so it is reported as has_unreadable_rows and not as empty,
        // which would invite a plain write over it.
        if (empty && errors.isEmpty()) {
            metadata.insert(QStringLiteral("tab_empty"), true);
            metadata.insert(QStringLiteral("content_state"), QStringLiteral("tab_empty"));
            metadata.insert(QStringLiteral("default_pick_hint"),
                            trAi("Empty tab — Write {\"vars\":[...]} directly; do not ask_user to confirm the tab name."));
        } else if (!errors.isEmpty()) {
            metadata.insert(QStringLiteral("content_state"), QStringLiteral("has_unreadable_rows"));
            metadata.insert(QStringLiteral("default_pick_hint"),
                            trAi("Some variable rows could not be read; see errors[]. Rename or delete invalid names "
                                 "(e.g. M0/D0) before editing those rows."));
        }
        if (namedTab && metadata.contains(QStringLiteral("content_state")))
            metadata.insert(QStringLiteral("tab_name"), tabName);
    }
    AiFrameReadResult result;
    result.ok = true;
    result.content = aiJsonContentText(content, QJsonObject(), userVarWriteHints(namedTab));
    result.contentKind = QStringLiteral("json");
    result.firstLine = 1;
    result.lastLine = 0;
    result.totalLines = 0;
    result.metadata = metadata;
    return result;
}

// Diagnostics come from the address audit and only for a build request; without one the result is
// ok with no findings. The project is therefore required only in the build case.
AiFrameLintResult Var_formForm::aiCollectDiagnostics(ProjectMag *, bool doBuild, const AiFrameContext &context)
{
    AiFrameLintResult result;
    result.lintSupported = true;
    if (!doBuild) {
        result.ok = true;
        return result;
    }
    PLC_Project *plc = ownerProject();
    if (!plc) {
        result.errorCode = QStringLiteral("plc_not_ready");
        result.errorMessage = trAi("PLC project is not ready for user variable build lint");
        return result;
    }
    const QString tabName = context.target.trimmed();
    QJsonArray errors;
    QJsonArray warnings;
    // The audit covers the whole frame, and the tab filter is applied to its findings afterwards.
    // Without a tab name all findings are kept.
    for (const UserVarAuditFinding &finding : auditUserVarAddresses(plc, this)) {
        if (!tabName.isEmpty() && finding.tab.compare(tabName, Qt::CaseInsensitive) != 0)
            continue;
        AiFrameDiagnostic diagnostic;
        diagnostic.message = finding.message;
        diagnostic.severity = finding.severity;
        result.diagnostics.append(diagnostic);
        // Any severity other than "error", compared without case, goes to the warnings. Each
        // message is stored twice, in the typed lists of the result and in the JSON arrays used
        // for the details.
        const bool isError = finding.severity.compare(QLatin1String("error"), Qt::CaseInsensitive) == 0;
        (isError ? result.errors : result.warnings).append(finding.message);
        (isError ? errors : warnings).append(finding.message);
    }
    result.details.insert(QStringLiteral("lint_mode"), QStringLiteral("user_var_address_audit"));
    if (!errors.isEmpty()) {
        result.details.insert(QStringLiteral("errors"), errors);
        result.details.insert(QStringLiteral("lint_hint"),
                              trAi("Fix invalid, reserved (TRUE/FALSE), duplicate names, or empty addresses in this "
                                   "User variable tab via Write/StrReplace; then ReadLints(build=true) again."));
    }
    if (!warnings.isEmpty())
        result.details.insert(QStringLiteral("warnings"), warnings);
    // Warnings alone do not fail the lint: two warnings and no error still give ok.
    result.ok = errors.isEmpty();
    return result;
}

AiFrameDeleteResult Var_formForm::aiDeleteFrame(ProjectMag *)
{
    return AiOutcome::failure(QStringLiteral("not_deletable"),
                              trAi("User variable table cannot be deleted via Delete tool"))
        .to<AiFrameDeleteResult>();
}

// ---- writes

bool Var_formForm::replaceTabRows(UserVarTreeView *view, const std::vector<PLC_VAR_PTR> &vars,
                                  const QList<int> &keptRows, QString *errorOut)
{
    auto *model = view ? qobject_cast<UserVarTreeModel *>(view->model()) : nullptr;
    // With no usable model or a locked tab no row is taken out; the answer and the error text are
    // then whatever setParsedUserVarsIn gives for an empty list.
    if (!model || view->isLocked())
        return setParsedUserVarsIn(view, {}, errorOut);
    QList<QPair<int, QList<QStandardItem *>>> kept;
    // Taking a row shifts the ones below it, so the highest index goes first and the lower ones
    // stay valid. Prepending restores ascending order: for rows 1 and 4, row 4 is taken, then row
    // 1, and kept ends as 1, 4.
    for (int i = keptRows.size() - 1; i >= 0; --i)
        kept.prepend({keptRows.at(i), model->takeRow(keptRows.at(i))});
    if (!setParsedUserVarsIn(view, QList<USER_FUNC_VAR_PTR>(vars.begin(), vars.end()), errorOut))
        return false;
    for (const auto &row : kept) {
        // Returns each row to its old position, or to the end if the table is now shorter. With
        // kept rows 1 and 4 and two new variables, row 1 goes to index 1, making three rows, and
        // row 4 goes to index 3. Going upwards matters, since each insert moves the rows below it.
        const int at = qMin(row.first, model->rowCount());
        model->insertRow(at, row.second);
        // The row was out of the model while the variables were set, so its variable is registered
        // again at the new index.
        model->registerRowVariable(model->index(at, 0));
    }
    return true;
}

// Takes back a tab that a failed operation had added. Callers use it only when ensureUserVarTab
// reported the tab as created, and must not touch the view afterwards.
void Var_formForm::discardCreatedTab(UserVarTreeView *view)
{
    for (int i = 0; m_tabs && i < tabPageCount(m_tabs); ++i)
        if (tabView(i) == view) {
            removeTabPage(m_tabs, i, true);
            // Selects the left neighbour of the removed page, clamped to the pages that remain.
            // Removing index 2 of three tabs selects 1; removing index 0 gives -1, which is raised
            // to 0.
            m_tabs->setCurrentIndex(qBound(0, i - 1, qMax(0, tabPageCount(m_tabs) - 1)));
            updateRowButtons();
            // The indices have shifted after the removal, so the loop must not go on.
            return;
        }
}

namespace {

const char *const lockedTabMessage = "User variable tab %1 is locked and cannot be modified";

// Keeps the error code of the failed step and uses the fallback only when that step set none, so a
// refusal always leaves with a code if the fallback is not empty.
AiFrameWriteResult writeRefused(const AiOutcome &outcome, const char *fallbackCode)
{
    AiFrameWriteResult result = outcome.to<AiFrameWriteResult>();
    if (result.errorCode.isEmpty())
        result.errorCode = QLatin1String(fallbackCode);
    return result;
}

// Lists unreadable rows that have a name, numbered from 1, for example: row 3 ("M0"). Nameless
// rows are left out, so an empty result means that no named row is at stake. The two lists of the
// collection are read in parallel and must have the same length.
QString rowListText(const TabVarCollection &collection)
{
    QStringList rows;
    for (int i = 0; i < collection.unreadableRows.size(); ++i)
        if (!collection.unreadableNames.at(i).isEmpty())
            rows << trAi("row %1 (\"%2\")").arg(collection.unreadableRows.at(i) + 1).arg(collection.unreadableNames.at(i));
    return rows.join(QStringLiteral(", "));
}

} // namespace

// Common path for writing variables: pick or create the tab, parse, check names, merge or replace,
// allocate addresses, then change the table. Everything that can refuse the input runs before
// replaceTabRows. An empty tab name means the tab currently shown, and it never creates one.
AiFrameWriteResult Var_formForm::aiWriteUserVarRows(const QJsonArray &rows, const QString &tabName, bool allowAt,
                                                    bool replaceExisting, const QString &updatedByTool)
{
    const QString name = tabName.trimmed();
    bool created = false;
    UserVarTreeView *view = name.isEmpty() ? getCurrentVarTreeView() : ensureUserVarTab(name, &created);
    if (!view)
        return writeRefused(name.isEmpty() ? AiOutcome::failure(QStringLiteral("user_var_tab_not_found"),
                                                                trAi("No active user variable tab"))
                                           : AiOutcome::failure(QStringLiteral("create_failed"),
                                                                trAi("Failed to create user variable tab: %1").arg(name)),
                            "create_failed");
    // For the active tab the name is read from its title, since the name check, the allocation,
    // the messages and the final entry all need one.
    const QString owningTab = name.isEmpty() ? tabPageText(m_tabs, view).trimmed() : name;
    // A tab made a moment ago is not tested for a lock; only a tab that was there before can be
    // refused here.
    if (!created && view->isLocked())
        return writeRefused(AiOutcome::failure(QStringLiteral("var_tab_locked"), trAi(lockedTabMessage).arg(owningTab),
                                               trAi(lockedTabHint)),
                            "var_tab_locked");
    setCurrentTabPage(m_tabs, view);
    // A tab this write made leaves again with its failure.
    auto fail = [&](const AiOutcome &outcome, const char *fallbackCode) {
        if (created)
            discardCreatedTab(view);
        return writeRefused(outcome, fallbackCode);
    };
    PLC_Project *plc = ownerProject();
    if (!plc || !plc->project)
        return fail(AiOutcome::failure(QStringLiteral("plc_unavailable"), trAi("PLC project is null")), "plc_unavailable");
    std::vector<PLC_VAR_PTR> vars;
    AiOutcome step = parseUserVarRows(plc, rows, allowAt, &vars);
    if (!step.ok)
        return fail(step, "invalid_json");
    step = checkUserVarNames(this, owningTab, vars);
    if (!step.ok)
        return fail(step, "invalid_var_name");
    auto *model = qobject_cast<UserVarTreeModel *>(view->model());
    if (!model)
        return fail(AiOutcome::failure(QStringLiteral("user_var_model_unavailable"),
                                       trAi("User variable model not available")),
                    "user_var_model_unavailable");
    // The row numbers in this snapshot are used later by replaceTabRows, so no row may be added or
    // removed in between.
    const TabVarCollection current = collectTabVars(model);
    QList<int> keptRows = current.unreadableRows;
    if (replaceExisting) {
        // Replacing would lose rows the user is still typing: refuse, naming them.
        const QString lost = rowListText(current);
        if (!lost.isEmpty())
            return fail(AiOutcome::failure(QStringLiteral("write_failed"),
                                           trAi("User variable tab %1 holds rows that cannot be read (%2); fix or delete "
                                                "them before replacing the tab")
                                               .arg(owningTab, lost)),
                        "write_failed");
        // What is left at this point are unreadable rows without a name, and a replacing write
        // lets them go.
        keptRows.clear();
    } else {
        // The existing variables go into the merge as well, because replaceTabRows sets the whole
        // variable list of the tab; passing just the new ones would drop the rest. Unreadable rows
        // stay in keptRows and are put back.
        vars = mergeUpsertVars(current.vars, vars);
    }
    QString error;
    // Runs on the merged list and must come before the table is changed, as the rows are built
    // from these variables.
    if (!allocateUserVarAddresses(plc, this, vars, owningTab, &error))
        return fail(AiOutcome::failure(QStringLiteral("placeholder_allocate_failed"), error), "placeholder_allocate_failed");
    if (!replaceTabRows(view, vars, keptRows, &error))
        return fail(AiOutcome::failure(QStringLiteral("write_failed"),
                                       error.isEmpty() ? trAi("Failed to apply user variable content") : error),
                    "write_failed");
    AiFrameWriteResult result;
    result.ok = true;
    if (created)
        result.data.insert(QStringLiteral("created"), true);
    result.data.insert(QStringLiteral("placeholder_addresses_resolved"), true);
    // Comes after the rows are applied, so that the returned manifest shows the addresses they now
    // have.
    addUserVarTabEntry(&result.data, owningTab, updatedByTool);
    return result;
}

// Accepts a JSON object with a vars array, after aiUnwrapJsonContent has had a chance to unwrap
// it. Empty text fails as a parse error and a missing vars key fails the array test, while an
// empty vars array is accepted. The rows themselves are checked later by parseUserVarRows.
bool Var_formForm::parseUserVarWriteContent(const QString &content, QJsonArray *rowsOut, QString *errorOut)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(content.trimmed().toUtf8(), &parseError);
    const auto fail = [errorOut](const QString &text) {
        if (errorOut)
            *errorOut = text;
        return false;
    };
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return fail(trAi("User variable Write content must be a JSON object: %1").arg(parseError.errorString()));
    const QJsonObject object = aiUnwrapJsonContent(document.object());
    if (!object.value(QStringLiteral("vars")).isArray())
        return fail(trAi("User variable Write content requires a vars array"));
    if (rowsOut)
        *rowsOut = object.value(QStringLiteral("vars")).toArray();
    return true;
}

AiFrameWriteResult Var_formForm::aiWriteContent(const QString &content, const AiFrameContext &context)
{
    QJsonArray rows;
    QString error;
    if (!parseUserVarWriteContent(content, &rows, &error))
        return AiOutcome::failure(QStringLiteral("invalid_json"), error,
                                  trAi("Use content={\"vars\":[{\"name\":\"MyVar\",\"type\":\"REAL\"}]}."))
            .to<AiFrameWriteResult>();
    // The two false arguments choose no explicit addresses and merging instead of replacing, so
    // variables that the content does not mention are passed on with the new ones. An empty target
    // means the active tab.
    return aiWriteUserVarRows(rows, context.target, false, false, QStringLiteral("Write"));
}

// Needs an explicit tab name; unlike a write it does not fall back to the active tab and does not
// create one.
bool Var_formForm::aiSetVarLocked(const QString &tabName, bool locked, QString *errorCode, QString *errorMessage)
{
    const auto fail = [&](const QString &code, const QString &message) {
        if (errorCode)
            *errorCode = code;
        if (errorMessage)
            *errorMessage = message;
        return false;
    };
    const QString name = tabName.trimmed();
    if (name.isEmpty())
        return fail(QStringLiteral("user_var_tab_required"), trAi("User variable lock requires path with tab name"));
    UserVarTreeView *view = findUserVarTabByName(name);
    if (!view)
        return fail(QStringLiteral("user_var_tab_not_found"), trAi("User variable tab %1 not found").arg(name));
    // Asking for the state the tab already has succeeds without a call, so no undo step is made
    // for a change that did not happen.
    if (view->isLocked() != locked)
        setVarLockedWithUndo(view, locked);
    return true;
}

// ---- StrReplace patch

namespace {

// A name claimed by one patch operation; false when empty or claimed before.
bool claimPatchName(QSet<QString> &claimed, const QString &name)
{
    // Names are compared in upper case, so "Foo" and "FOO" count as the same variable.
    const QString upper = name.trimmed().toUpper();
    if (upper.isEmpty() || claimed.contains(upper))
        return false;
    claimed.insert(upper);
    return true;
}

// One requested rename, with both names trimmed and non-empty by the time it is stored.
struct PatchRename
{
    QString from;
    QString to;
};

AiFramePatchResult patchRefused(const QString &code, const QString &message, const QString &hint = QString())
{
    return AiOutcome::failure(code, message, hint).to<AiFramePatchResult>();
}

// Skips null entries and ignores case. Only the stored name is trimmed, so callers must pass a
// name that is trimmed already. Returns null when nothing matches.
PLC_VAR_PTR findVarNamed(const std::vector<PLC_VAR_PTR> &vars, const QString &name)
{
    for (const PLC_VAR_PTR &var : vars)
        if (var && var->name().trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return var;
    return nullptr;
}

} // namespace

// Applies deletes, renames and upserts to one tab as a single change. The request is checked for
// shape first, then for operations that collide with each other, then against the tab's variables,
// and only then are variables altered. A tab created for the patch is removed again when a later
// step fails.
AiFramePatchResult Var_formForm::aiApplyContentPatch(const QJsonObject &patchArgs, const AiFrameContext &context)
{
    const QString tabName = context.target.trimmed();
    if (tabName.isEmpty())
        return patchRefused(QStringLiteral("user_var_tab_required"),
                            trAi("User variable StrReplace requires path with tab name"),
                            trAi("Use path like PLC_0/User variable/<TabName>. Pass one or more top-level upsert, delete, "
                                 "or rename arrays."));
    const QStringList keys{QStringLiteral("upsert"), QStringLiteral("delete"), QStringLiteral("rename")};
    bool anyKey = false;
    for (const QString &key : keys) {
        if (!patchArgs.contains(key))
            continue;
        anyKey = true;
        if (!patchArgs.value(key).isArray())
            return patchRefused(QStringLiteral("invalid_user_var_patch"),
                                trAi("User variable upsert, delete, and rename fields must be arrays"));
    }
    if (!anyKey)
        return patchRefused(QStringLiteral("user_var_patch_required"),
                            trAi("User variable StrReplace requires upsert, delete, or rename"),
                            trAi("Example: upsert=[{\"name\":\"foo\",\"type\":\"INT\"}], delete=[\"oldName\"], or "
                                 "rename=[{\"from\":\"old\",\"to\":\"new\"}]."));
    // A missing key gives an empty array here, so the code below need not ask which of the three
    // were sent.
    const QJsonArray upserts = patchArgs.value(QStringLiteral("upsert")).toArray();
    const QJsonArray deletes = patchArgs.value(QStringLiteral("delete")).toArray();
    const QJsonArray renames = patchArgs.value(QStringLiteral("rename")).toArray();
    // Placed before ensureUserVarTab, so a request such as delete=[] does not create a tab.
    if (upserts.isEmpty() && deletes.isEmpty() && renames.isEmpty())
        return patchRefused(QStringLiteral("empty_user_var_patch"), trAi("User variable StrReplace contains no operations"));

    bool created = false;
    UserVarTreeView *view = ensureUserVarTab(tabName, &created);
    if (!view)
        return patchRefused(QStringLiteral("create_failed"), trAi("Failed to create user variable tab: %1").arg(tabName));
    if (!created && view->isLocked())
        return patchRefused(QStringLiteral("var_tab_locked"), trAi(lockedTabMessage).arg(tabName), trAi(lockedTabHint));
    auto fail = [&](const QString &code, const QString &message, const QString &hint = QString()) {
        if (created)
            discardCreatedTab(view);
        return patchRefused(code, message, hint);
    };
    // Adapts the outcome of a helper to the local fail, keeping its message and hint and filling
    // in a code if it has none.
    auto failWith = [&](const AiOutcome &outcome, const char *fallbackCode) {
        return fail(outcome.errorCode.isEmpty() ? QLatin1String(fallbackCode) : outcome.errorCode, outcome.message,
                    outcome.hint);
    };
    auto *model = qobject_cast<UserVarTreeModel *>(view->model());
    if (!model)
        return fail(QStringLiteral("user_var_model_unavailable"), trAi("User variable model not available"));
    PLC_Project *plc = ownerProject();
    if (!plc || !plc->project)
        return fail(QStringLiteral("plc_unavailable"), trAi("PLC project is null"));
    std::vector<PLC_VAR_PTR> upsertVars;
    // Parsed before the collision checks because those use the names of the resulting variables.
    // Explicit addresses are not allowed in a patch.
    const AiOutcome parsed = parseUserVarRows(plc, upserts, false, &upsertVars);
    if (!parsed.ok)
        return failWith(parsed, "invalid_user_var_patch");
    TabVarCollection current = collectTabVars(model);

    // Each name may belong to one operation only, which makes the result independent of the order
    // of operations. Deleting A while renaming A to B is refused, and so is swapping A and B with
    // two renames, since the second one claims B again.
    QSet<QString> claimed;
    QStringList deleteNames;
    for (const QJsonValue &item : deletes) {
        const QString name = item.toString().trimmed();
        if (!item.isString() || name.isEmpty())
            return fail(QStringLiteral("invalid_user_var_patch"), trAi("Each delete item must be a non-empty variable name"));
        if (!claimPatchName(claimed, name))
            return fail(QStringLiteral("user_var_patch_conflict"),
                        trAi("Variable \"%1\" is touched by more than one patch operation").arg(name));
        deleteNames << name;
    }
    QList<PatchRename> renameList;
    for (const QJsonValue &item : renames) {
        if (!item.isObject())
            return fail(QStringLiteral("invalid_user_var_patch"), trAi("Each rename item must be an object with from and to"));
        const PatchRename rename{item.toObject().value(QStringLiteral("from")).toString().trimmed(),
                                 item.toObject().value(QStringLiteral("to")).toString().trimmed()};
        if (rename.from.isEmpty() || rename.to.isEmpty())
            return fail(QStringLiteral("invalid_user_var_patch"), trAi("Each rename item requires non-empty from and to"));
        // For a change of case such as foo to Foo both ends are the same key, so it is claimed
        // once; a second claim would make the rename collide with itself.
        const bool sameName = rename.from.toUpper() == rename.to.toUpper();
        if (!claimPatchName(claimed, rename.from) || (!sameName && !claimPatchName(claimed, rename.to)))
            return fail(QStringLiteral("user_var_patch_conflict"),
                        trAi("Rename \"%1\" to \"%2\" conflicts with another patch operation").arg(rename.from, rename.to));
        renameList << rename;
    }
    for (const PLC_VAR_PTR &var : upsertVars)
        if (!claimPatchName(claimed, var->name()))
            return fail(QStringLiteral("user_var_patch_conflict"),
                        trAi("An upsert variable is duplicated or conflicts with another patch operation"));

    // Collects every name the patch introduces, upserts and rename targets alike, for one common
    // name check.
    std::vector<PLC_VAR_PTR> candidates = upsertVars;
    QList<PLC_VAR_PTR> renameSources;
    for (const PatchRename &rename : renameList) {
        const PLC_VAR_PTR source = findVarNamed(current.vars, rename.from);
        if (!source)
            return fail(QStringLiteral("rename_source_not_found"),
                        trAi("Cannot rename missing variable \"%1\"").arg(rename.from));
        const PLC_VAR_PTR target = findVarNamed(current.vars, rename.to);
        // A hit on the source itself is allowed, because a rename that only changes case finds its
        // own variable.
        if (target && target != source)
            return fail(QStringLiteral("duplicate_var_name"),
                        trAi("Cannot rename \"%1\" to \"%2\" because the target name already exists")
                            .arg(rename.from, rename.to));
        // The check needs the new name, but the source is still the variable in use, so a copy is
        // renamed for it. The original is remembered and gets its name only after all names have
        // passed.
        auto candidate = std::make_shared<PLC_Var>(*source);
        candidate->setName(rename.to);
        candidates.push_back(candidate);
        renameSources << source;
    }
    const AiOutcome names = checkUserVarNames(this, tabName, candidates);
    if (!names.ok)
        return failWith(names, "invalid_var_name");

    int replacements = 0;
    for (int i = 0; i < renameList.size(); ++i) {
        // renameSources was filled in step with renameList, one entry per rename, so the same
        // index belongs to both.
        renameSources.at(i)->setName(renameList.at(i).to);
        ++replacements;
    }
    for (const QString &name : deleteNames) {
        const PLC_VAR_PTR found = findVarNamed(current.vars, name);
        // A delete of a name that is not there is ignored and not counted, whereas a rename of a
        // missing variable refuses the whole patch.
        if (!found)
            continue;
        // The pointer came from this same vector, so the search cannot miss and erase gets a valid
        // position.
        current.vars.erase(std::find(current.vars.begin(), current.vars.end(), found));
        ++replacements;
    }
    std::vector<PLC_VAR_PTR> vars = mergeUpsertVars(current.vars, upsertVars);
    // Upserts count whether they add or update. One rename, one upsert and one delete that finds
    // nothing give 2.
    replacements += int(upsertVars.size());
    // Reached only by patches made of deletes that all missed. On a tab created for the patch this
    // also removes the tab again.
    if (replacements == 0)
        return fail(QStringLiteral("no_matching_variables"), trAi("No matching variables were changed"));
    QString error;
    if (!allocateUserVarAddresses(plc, this, vars, tabName, &error))
        return fail(QStringLiteral("placeholder_allocate_failed"), error);
    setCurrentTabPage(m_tabs, view);
    // The merged list becomes the full content of the tab, while the rows that could not be read
    // are carried over by their index.
    if (!replaceTabRows(view, vars, current.unreadableRows, &error))
        return fail(QStringLiteral("write_failed"),
                    error.isEmpty() ? trAi("Failed to apply user variable StrReplace") : error);
    AiFramePatchResult result;
    result.ok = true;
    result.replacements = replacements;
    result.details.insert(QStringLiteral("merge_by"), QStringLiteral("var_name"));
    if (created)
        result.details.insert(QStringLiteral("created"), true);
    addUserVarTabEntry(&result.details, tabName, QStringLiteral("StrReplace"));
    return result;
}
