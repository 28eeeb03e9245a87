// The user type frames' answers to the AI assistant: types read, written and
// patched as TYPE ... END_TYPE text, renamed, locked and described as JSON.
#include "UserTypeForm.h"

#include "TypeEditForm.h"
#include "UserTypeTreeModel.h"

#include <app/HorizontalTabWidget.h>
#include <frames/AiTextReplace.h>
#include <project/ProjectMag.h>
#include <frames/ProgramEditorFrameAi.h>
#include <st/forms/StEditDTUForm.h>
#include <st/forms/TypeDeclText.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QSet>

namespace {

// Free functions and class methods alike look up their texts under the one fixed context
// "UserTypeFormAi". Translations are keyed by that word, so a change here would bring up the
// source texts instead.
QString trAi(const char *text)
{
    return QCoreApplication::translate("UserTypeFormAi", text);
}

// The hints are kept as plain source text and go through trAi only where they are used, because
// constants like these are set up before a translator can be installed.
const char *const lockedHint = "Unlock with Command(action=set_user_type_lock, path=..., locked=false)";
const char *const containerHint = "Ensure GLOBAL/UserEnumForm and GLOBAL/UserStructForm are open in the project";
const char *const enumHint = "Ensure enum content is (Member1, Member2, ...); Write comment becomes file-header (* ... *); "
                             "member trailing // or (* *) stay on member lines";

// Lets a method leave with its own result type in one line: the failure is built as an AiOutcome
// and then converted to the record the caller names.
template <class Record>
Record refused(const QString &code, const QString &message, const QString &hint = QString())
{
    return AiOutcome::failure(code, message, hint).template to<Record>();
}

// TYPE name : text END_TYPE, unless the text already holds both words.
QString wrapTypeDeclaration(const QString &name, const QString &text)
{
    const QString body = text.trimmed();
    // The search ignores case and position, so a text like type Mode : (A, B); end_type comes back
    // trimmed but otherwise unchanged. A second wrapper would nest one declaration in another.
    if (body.contains(QLatin1String("TYPE"), Qt::CaseInsensitive)
        && body.contains(QLatin1String("END_TYPE"), Qt::CaseInsensitive))
        return body;
    if (body.isEmpty())
        return QStringLiteral("TYPE %1 :\nEND_TYPE").arg(name);
    // With the name Mode and the text (A, B); this gives three lines: TYPE Mode : and (A, B); and
    // END_TYPE. The empty body is handled above so that no blank line is left in between.
    return QStringLiteral("TYPE %1 :\n%2\nEND_TYPE").arg(name, body);
}

// Turns the yes-or-no answer of checkTypeBody into an outcome that callers can pass on. Writes and
// patches both run it before they touch a page, and a failure without a text of its own still gets
// a general message.
AiOutcome checkTypeDeclaration(const QString &body, const QString &name, const QString &label)
{
    QString error;
    QStringList errors;
    if (checkTypeBody(body, name, label, &error, &errors))
        return AiOutcome::success();
    return AiOutcome::failure(QStringLiteral("typedef_syntax_error"),
                              error.isEmpty() ? trAi("User data type declaration parsing error") : error,
                              trAi("Fix STRUCT or ENUM syntax (IEC ST typedef body), then retry Write or StrReplace"));
}

// The read window of lines: 1-based start, an end below 1 or past the last line reads to the end.
AiFrameReadResult readLines(const QString &text, int startUnit, int endUnit, const char *outOfRange)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Even an empty text splits into one empty line, so count is at least 1.
    const int count = lines.size();
    const int start = qMax(1, startUnit);
    if (start > count)
        return refused<AiFrameReadResult>(QStringLiteral("start_line_out_of_range"), trAi(outOfRange).arg(count));
    // With 10 lines, a window of 3 to 5 gives last = 5, while an end of 0 or 25 gives last = 10.
    const int last = endUnit < 1 || endUnit >= count ? count : endUnit;
    AiFrameReadResult result;
    result.ok = true;
    // For 3 to 5 this is mid(2, 3). An end just before the start would give a length of -1, which
    // mid takes as everything that follows; qMax turns it into no lines.
    result.content = lines.mid(start - 1, qMax(0, last - start + 1)).join(QLatin1Char('\n'));
    result.contentKind = QStringLiteral("st");
    result.firstLine = start;
    result.lastLine = last;
    result.totalLines = count;
    return result;
}

// Rows without a name are left out. An enumeration member can carry a value, a structure field a
// type and an initial value. Empty texts get no key at all, so a reader of the JSON must treat
// these keys as optional.
QJsonArray typeMembersJson(const QList<UserTypeMember> &rows, bool isEnum)
{
    QJsonArray members;
    for (const UserTypeMember &row : rows) {
        if (row.name.trimmed().isEmpty())
            continue;
        QJsonObject member{{"name", row.name.trimmed()}};
        if (isEnum && !row.init.trimmed().isEmpty())
            member.insert(QStringLiteral("value"), row.init.trimmed());
        if (!isEnum && !row.type.trimmed().isEmpty())
            member.insert(QStringLiteral("type"), row.type.trimmed());
        if (!isEnum && !row.init.trimmed().isEmpty())
            member.insert(QStringLiteral("init"), row.init.trimmed());
        members.append(member);
    }
    return members;
}

// The body replaces the page's text without an editor undo step; a table view follows it.
void setPageText(TypeEditForm *page, const QString &body)
{
    page->textForm()->setTextSilently(body);
    // View 0 is the table, and there pageText builds its answer from the table's rows. Without the
    // reload the next read would return the rows from before the write.
    if (page->currentView() == 0)
        page->loadTableFromText();
}

} // namespace

// A container path of GLOBAL/UserEnumForm and the name Mode give GLOBAL/UserEnumForm/Mode. A form
// without a path gives Mode alone, with no leading slash.
QString UserTypeForm::typePath(const QString &name) const
{
    const QString container = fullPath(true).trimmed();
    return container.isEmpty() ? name : container + QLatin1Char('/') + name;
}

// The view on show decides which side is read. In view 0 the text is rebuilt from the table's
// rows, including those that fail their checks, since collectRows hands them out too; otherwise
// the editor's text is returned as it stands.
QString UserTypeForm::pageText(TypeEditForm *page)
{
    if (page->currentView() != 0)
        return page->textForm()->toPlainText();
    QList<UserTypeMember> rows;
    page->model()->collectRows(rows, false);
    return page->membersToText(rows);
}

// Tabs are matched by their exact, case-sensitive text after trimming, and hidden tabs count as
// absent. An empty name or a missing tab widget ends the loop before its first step, so both give
// null, like an unknown name.
TypeEditForm *UserTypeForm::findTypePage(const QString &name) const
{
    const QString wanted = name.trimmed();
    for (int i = 0; m_tabs && !wanted.isEmpty() && i < tabPageCount(m_tabs); ++i)
        if (m_tabs->isTabVisible(i) && m_tabs->tabText(i).trimmed() == wanted)
            return pageAt(i);
    return nullptr;
}

// The cast gives null when no tab came back or when it is not a TypeEditForm; applyTypeText
// reports that as create_failed.
TypeEditForm *UserTypeForm::findOrCreateTypePage(const QString &name, bool *created)
{
    return qobject_cast<TypeEditForm *>(ensureTypeTab(name, created));
}

AiFrameCapabilities UserTypeForm::aiCapabilities() const
{
    AiFrameCapabilities capabilities;
    capabilities.canRead = true;
    capabilities.canWrite = true;
    capabilities.canPatch = true;
    capabilities.contentShape = QStringLiteral("st");
    return capabilities;
}

// With a type name in the context the answer is that page's bare body. Without one it is every
// readable visible type of this container, each wrapped in TYPE ... END_TYPE. Line numbers differ
// between the two, so a line taken from the container's text does not fit a patch of a single
// type.
AiFrameReadResult UserTypeForm::aiReadContent(int startUnit, int endUnit, const AiFrameContext &context)
{
    const QString name = context.target.trimmed();
    if (!name.isEmpty()) {
        TypeEditForm *page = findTypePage(name);
        if (!page)
            return refused<AiFrameReadResult>(QStringLiteral("typedef_not_found"), trAi("Typedef not found: %1").arg(name));
        if (!page->textForm())
            return refused<AiFrameReadResult>(QStringLiteral("typedef_editor_not_ready"),
                                              trAi("Typedef ST editor is not ready"));
        AiFrameReadResult result =
            readLines(pageText(page), startUnit, endUnit, "start_line out of range; typedef has %1 lines");
        if (result.ok)
            result.metadata = QJsonObject{{"content_shape", "st"}, {"locked", page->isLocked()}, {"type_name", name}};
        return result;
    }
    QString text;
    QJsonArray names;
    for (int i = 0; m_tabs && i < tabPageCount(m_tabs); ++i) {
        const QString tab = m_tabs->tabText(i).trimmed();
        TypeEditForm *page = pageAt(i);
        // A page that is skipped is missing from names as well as from the text, so type_count
        // agrees with the types returned.
        if (!m_tabs->isTabVisible(i) || tab.isEmpty() || !page || !page->textForm())
            continue;
        names.append(tab);
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += wrapTypeDeclaration(tab, pageText(page));
    }
    const QJsonObject metadata{{"content_shape", "st"}, {"batch", true}, {"type_count", names.size()}, {"type_names", names}};
    AiFrameReadResult result;
    if (text.isEmpty()) {
        result.ok = true;
        result.contentKind = QStringLiteral("st");
        result.firstLine = 1;
        result.lastLine = 0;
        result.totalLines = 0;
    } else {
        result = readLines(text, startUnit, endUnit, "start_line out of range; typedef container has %1 lines");
    }
    if (result.ok)
        result.metadata = metadata;
    return result;
}

namespace {

// container is set only together with a successful outcome, so callers must test outcome before
// they use the pointer.
struct TypeTarget
{
    AiOutcome outcome;
    UserTypeForm *container = nullptr;
};

// Kind 1 goes to the enumeration form and any other value to the structure form. Kind 0 stands for
// an undecided body, so callers have to sort it out beforehand.
TypeTarget containerForKind(ProjectMag *project, int kind)
{
    TypeTarget target;
    if (!project) {
        target.outcome = AiOutcome::failure(QStringLiteral("project_not_ready"),
                                            trAi("Project manager is not available for typedef routing"));
        return target;
    }
    // qobject_cast gives null for a missing form as well as for one of another class, so both end
    // in the same failure.
    target.container = qobject_cast<UserTypeForm *>(kind == 1 ? project->enumForm : project->structForm);
    target.outcome = target.container ? AiOutcome::success()
                                      : AiOutcome::failure(QStringLiteral("typedef_container_missing"),
                                                           trAi("Target typedef container is not available"),
                                                           trAi(containerHint));
    return target;
}

// The body stored for a declaration: without its TYPE wrapper, an enumeration's members laid out.
AiOutcome preparedBody(UserTypeForm *container, const QString &text, const QString &name, const QString &comment,
                       QString *body)
{
    *body = stripTypeWrapper(text, name);
    // A structure is stored just as it stood inside the wrapper; only enumerations are laid out
    // anew, with the comment worked in by formatEnumBody.
    if (!container->isEnumeration())
        return AiOutcome::success();
    QString error;
    const QString formatted = formatEnumBody(*body, comment, &error);
    // The new layout replaces the body only when no error came back. After a failure the caller
    // still holds the unwrapped text and must not store it.
    if (!error.isEmpty())
        return AiOutcome::failure(QStringLiteral("typedef_enum_prepare_error"), error, trAi(enumHint));
    *body = formatted;
    return AiOutcome::success();
}

struct AppliedType
{
    AiOutcome outcome;
    bool created = false;
};

// Puts a new body into a page for single and batch writes alike. It tests the lock and the editor
// but not the syntax, so the body must already have passed checkTypeDeclaration.
AppliedType applyTypeText(UserTypeForm *container, const QString &name, const QString &body)
{
    AppliedType applied;
    TypeEditForm *page = container->findTypePage(name);
    if (page && page->isLocked()) {
        applied.outcome = AiOutcome::failure(QStringLiteral("type_locked"),
                                             trAi("Type %1 is locked and cannot be modified").arg(name));
        return applied;
    }
    // created is filled only on this path, so it stays false when an existing type is overwritten.
    if (!page)
        page = container->findOrCreateTypePage(name, &applied.created);
    if (!page) {
        applied.outcome = AiOutcome::failure(QStringLiteral("create_failed"), trAi("Failed to create typedef: %1").arg(name));
        return applied;
    }
    if (!page->textForm()) {
        applied.outcome = AiOutcome::failure(QStringLiteral("typedef_editor_not_ready"),
                                             trAi("Typedef ST editor is not ready"));
        return applied;
    }
    setPageText(page, body);
    applied.outcome = AiOutcome::success();
    return applied;
}

} // namespace

// The order matters: split the text, pick the container, prepare the body, check it, and only then
// change a page. A failure before applyTypeText thus leaves the types as they were. The name comes
// from the path; of a single declaration only the body is used.
AiFrameWriteResult UserTypeForm::aiWriteContent(const QString &content, const AiFrameContext &context)
{
    const QString name = context.target.trimmed();
    const QList<TypeBlock> declarations = ::splitTypeBlocks(content);
    // Two or more declarations go to the batch even if the path names a type. A single one does so
    // only when the path has no name, since its own name is then the only one there is.
    if (declarations.size() > 1 || (declarations.size() == 1 && name.isEmpty()))
        return aiWriteBatch(declarations);
    if (name.isEmpty())
        return refused<AiFrameWriteResult>(
            QStringLiteral("typedef_name_required"),
            trAi("Typedef path must include type name after '/', or Write multiple TYPE declarations (separate "
                 "TYPE...END_TYPE or one IEC multi-decl TYPE block) to GLOBAL/UserEnumForm|UserStructForm"),
            trAi("Single type: Write GLOBAL/UserEnumForm/<TypeName> with body or TYPE <TypeName> : ... END_TYPE. Batch: "
                 "Write container or any type path with multiple TYPE ... END_TYPE (enums and structs may be mixed; "
                 "engine routes by declaration kind), or one TYPE block with several Name : ...; decls"));
    const QString text = declarations.size() == 1 ? declarations.first().second : content;
    UserTypeForm *target = this;
    const int kind = classifyTypeBody(text, name);
    // An undecided body stays with the form that was addressed. Otherwise the body's kind wins
    // over the path: a structure sent to the enumeration form is stored in the structure form.
    if (kind != 0) {
        const TypeTarget routed = containerForKind(m_project, kind);
        if (!routed.outcome.ok)
            return routed.outcome.to<AiFrameWriteResult>();
        target = routed.container;
    }
    QString body;
    AiOutcome step = preparedBody(target, text, name, context.comment, &body);
    if (step.ok)
        step = checkTypeDeclaration(body, name, target->typePath(name));
    if (!step.ok)
        return step.to<AiFrameWriteResult>();
    const AppliedType applied = applyTypeText(target, name, body);
    if (!applied.outcome.ok) {
        AiFrameWriteResult result = applied.outcome.to<AiFrameWriteResult>();
        // applyTypeText gives no hint for a lock, so the way to unlock is added here; other
        // failures keep the hint they came with.
        if (result.errorCode == QLatin1String("type_locked"))
            result.hint = trAi(lockedHint);
        return result;
    }
    AiFrameWriteResult result;
    result.ok = true;
    // The path is returned only when the type landed in another container than the one addressed,
    // which the caller could not tell otherwise.
    if (target != this)
        result.data.insert(QStringLiteral("path"), target->typePath(name));
    else
        result.data.insert(QStringLiteral("compact_ok_only"), true);
    if (applied.created)
        result.data.insert(QStringLiteral("created"), true);
    return result;
}

// Works in two passes: the first checks each declaration and collects the bodies, the second
// writes them. A duplicate name, unknown kind, lock or syntax error in the last declaration thus
// stops the batch before the first page is touched.
AiFrameWriteResult UserTypeForm::aiWriteBatch(const QList<QPair<QString, QString>> &declarations)
{
    QSet<QString> seen;
    for (const TypeBlock &declaration : declarations) {
        // Names in IEC ST do not differ by case, so Mode and MODE count as the same type.
        const QString upper = declaration.first.trimmed().toUpper();
        if (seen.contains(upper))
            return refused<AiFrameWriteResult>(QStringLiteral("typedef_duplicate_name"),
                                               trAi("Duplicate type name in batch Write: %1").arg(declaration.first),
                                               trAi("Each TYPE ... END_TYPE declaration must use a unique type name"));
        seen.insert(upper);
    }
    struct Entry
    {
        QString name;
        QString body;
        UserTypeForm *container;
    };
    QList<Entry> entries;
    for (const TypeBlock &declaration : declarations) {
        const QString name = declaration.first.trimmed();
        // Puts the type's name in front of the message so that the caller can tell which
        // declaration of the batch failed; emptyText serves for an outcome without a message. The
        // lambda holds name by reference and is good only within this turn of the loop.
        auto typeFailure = [&name](const AiOutcome &outcome, const char *emptyText) {
            const QString message = outcome.message.isEmpty() ? trAi(emptyText).arg(name)
                                                              : trAi("Type %1: %2").arg(name, outcome.message);
            return refused<AiFrameWriteResult>(outcome.errorCode, message, outcome.hint);
        };
        const int kind = classifyTypeBody(declaration.second, name);
        // Unlike a single write, the batch does not fall back on the addressed form: it may mix
        // enumerations and structures, so each declaration has to show its own kind.
        if (kind == 0)
            return typeFailure(AiOutcome::failure(QStringLiteral("typedef_kind_unknown"),
                                                  trAi("Cannot tell whether the TYPE declaration is an ENUM or STRUCT"),
                                                  trAi("Use (Member := 0, ...) for enums or STRUCT ... END_STRUCT for "
                                                       "structs")),
                               "Type %1 failed kind detection");
        const TypeTarget target = containerForKind(m_project, kind);
        if (!target.outcome.ok)
            return typeFailure(target.outcome, "Type %1 failed kind detection");
        // applyTypeText tests the lock too, but by then earlier entries would already be written.
        // The test here keeps a locked type from leaving the batch half done.
        TypeEditForm *existing = target.container->findTypePage(name);
        if (existing && existing->isLocked())
            return refused<AiFrameWriteResult>(QStringLiteral("type_locked"),
                                               trAi("Type %1 is locked and cannot be modified").arg(name), trAi(lockedHint));
        QString body;
        AiOutcome step = preparedBody(target.container, declaration.second, name, QString(), &body);
        if (step.ok)
            step = checkTypeDeclaration(body, name, target.container->typePath(name));
        if (!step.ok)
            return typeFailure(step, "Type %1 failed validation");
        entries.append({name, body, target.container});
    }
    QJsonArray written;
    QJsonArray created;
    for (const Entry &entry : entries) {
        const AppliedType applied = applyTypeText(entry.container, entry.name, entry.body);
        if (!applied.outcome.ok) {
            // What was applied before the failure stays: name it, so the change is known.
            AiFrameWriteResult result = applied.outcome.to<AiFrameWriteResult>();
            result.hint.clear();
            result.data.insert(QStringLiteral("written_paths"), written);
            return result;
        }
        written.append(entry.container->typePath(entry.name));
        if (applied.created)
            created.append(entry.container->typePath(entry.name));
    }
    AiFrameWriteResult result;
    result.ok = true;
    result.data.insert(QStringLiteral("written_paths"), written);
    if (!created.isEmpty()) {
        result.data.insert(QStringLiteral("created"), true);
        // created_paths is added only for a mix. Three types written and all three created give
        // just created = true; three written and one created also give the path of that one.
        if (created.size() != written.size())
            result.data.insert(QStringLiteral("created_paths"), created);
    }
    return result;
}

// The patch is made on a copy of the page's text, and the page changes only after the whole result
// has passed the syntax check. Unlike a write, it neither creates a type nor moves on to the other
// container.
AiFramePatchResult UserTypeForm::aiApplyContentPatch(const QJsonObject &patchArgs, const AiFrameContext &context)
{
    const QString name = context.target.trimmed();
    if (name.isEmpty())
        return refused<AiFramePatchResult>(QStringLiteral("typedef_name_required"),
                                           trAi("Typedef StrReplace requires path with type name"));
    TypeEditForm *page = findTypePage(name);
    if (!page)
        return refused<AiFramePatchResult>(QStringLiteral("typedef_not_found"), trAi("Typedef not found: %1").arg(name));
    if (page->isLocked())
        return refused<AiFramePatchResult>(QStringLiteral("type_locked"),
                                           trAi("Type %1 is locked and cannot be modified").arg(name), trAi(lockedHint));
    if (!page->textForm())
        return refused<AiFramePatchResult>(QStringLiteral("typedef_editor_not_ready"), trAi("Typedef editor is not ready"));
    const QString oldString = patchArgs.value(QStringLiteral("old_string")).toString();
    const QString newString = patchArgs.value(QStringLiteral("new_string")).toString();
    const QJsonValue lineValue = patchArgs.value(QStringLiteral("line"));
    // A line that is absent, sent as a string or not a whole number becomes 0, which selects the
    // search by unique text.
    const int line = lineValue.isDouble() ? lineValue.toInt() : 0;
    // A read of the single type returns this same text, so strings and line numbers taken from
    // there fit.
    const QString text = pageText(page);
    QString replaced;
    if (line > 0) {
        const AiTextReplacement span = aiReplaceAnchoredSpan(text, line, oldString, newString);
        if (!span.outcome.ok)
            return span.outcome.to<AiFramePatchResult>();
        replaced = span.text;
    } else {
        // Without a line the old text is the only anchor, so it must be non-empty and occur
        // exactly once. Two matches are refused rather than the first one taken.
        if (oldString.isEmpty())
            return refused<AiFramePatchResult>(
                QStringLiteral("line_required"),
                trAi("typedef StrReplace requires non-empty old_string that uniquely matches one span, or parameter "
                     "line (1-based span start) with old_string."),
                trAi("Default: StrReplace(path, old_string, new_string) without line — use enough context for "
                     "uniqueness; Write for full rewrites."));
        const QList<int> found = aiOccurrences(text, oldString);
        if (found.isEmpty())
            return refused<AiFramePatchResult>(
                QStringLiteral("old_string_not_found"), trAi("old_string not found in typedef body"),
                trAi("Use Read(path) and match old_string exactly; lengthen old_string for uniqueness, or add line= as "
                     "span start"));
        if (found.size() > 1)
            return refused<AiFramePatchResult>(
                QStringLiteral("old_string_not_unique"),
                trAi("old_string matches %1 times; use line= as span start to disambiguate, or Write").arg(found.size()),
                trAi("Lengthen old_string for a unique match (omit line), or add line= as span start, or Write with "
                     "full content from Read"));
        replaced = text;
        // With a match at position 12 and an old text of 3 characters, positions 12 to 14 give way
        // to the new text.
        replaced.replace(found.first(), oldString.size(), newString);
    }
    // The new text may have brought a TYPE ... END_TYPE wrapper with it, while the page holds the
    // bare body.
    const QString body = stripTypeWrapper(replaced, name);
    const AiOutcome check = checkTypeDeclaration(body, name, page->typeName());
    if (!check.ok)
        return check.to<AiFramePatchResult>();
    setPageText(page, body);
    AiFramePatchResult result;
    result.ok = true;
    result.replacements = 1;
    result.details.insert(QStringLiteral("compact_ok_only"), true);
    return result;
}

AiFrameDeleteResult UserTypeForm::aiDeleteFrame(ProjectMag *)
{
    return refused<AiFrameDeleteResult>(QStringLiteral("not_deletable"),
                                        trAi("User type definitions cannot be deleted via Delete tool"));
}

// A build, a request without a type name and a type that is not found or has no text go to the
// base class. Otherwise only this type's text is checked, as the view on show has it.
AiFrameLintResult UserTypeForm::aiCollectDiagnostics(ProjectMag *project, bool doBuild, const AiFrameContext &context)
{
    const QString name = context.target.trimmed();
    TypeEditForm *page = findTypePage(name);
    const QString text = page && page->textForm() ? pageText(page).trimmed() : QString();
    if (doBuild || name.isEmpty() || text.isEmpty())
        return Framebase::aiCollectDiagnostics(project, doBuild, context);
    return ProgramEditorFrameAi::syntaxLint(3, text);
}

// ---- services of single types

AiFrameRenameResult UserTypeForm::aiRenameType(const QString &typeName, const QString &newName)
{
    const QString from = typeName.trimmed();
    const QString to = newName.trimmed();
    if (from.isEmpty() || to.isEmpty())
        return refused<AiFrameRenameResult>(QStringLiteral("missing_required_params"),
                                            trAi("Both old and new type names are required"));
    if (!m_tabs)
        return refused<AiFrameRenameResult>(QStringLiteral("frame_not_found"), trAi("User type form is not available"));
    int index = -1;
    for (int i = 0; i < tabPageCount(m_tabs) && index < 0; ++i)
        if (m_tabs->isTabVisible(i) && m_tabs->tabText(i).compare(from, Qt::CaseInsensitive) == 0)
            index = i;
    TypeEditForm *page = pageAt(index);
    if (!page)
        return refused<AiFrameRenameResult>(QStringLiteral("path_not_found"), trAi("Type %1 not found").arg(from));
    if (page->isLocked())
        return refused<AiFrameRenameResult>(QStringLiteral("type_locked"),
                                            trAi("Type %1 is locked and cannot be modified").arg(from), trAi(lockedHint));
    const QString kind = m_enumeration ? QStringLiteral("user_enum") : QStringLiteral("user_struct");
    AiFrameRenameResult result;
    result.oldPath = fullPath(true) + QLatin1Char('/') + from;
    result.details.insert(QStringLiteral("kind"), kind);
    // Names that differ only in case count as the same: renaming Mode to MODE succeeds with
    // unchanged set, and the tab keeps its text.
    if (to.compare(from, Qt::CaseInsensitive) == 0) {
        result.ok = true;
        result.newPath = result.oldPath;
        result.details.insert(QStringLiteral("unchanged"), true);
        return result;
    }
    if (!isTypeNameValid(to, index))
        return refused<AiFrameRenameResult>(QStringLiteral("invalid_name"), trAi("Invalid or duplicate type name: %1").arg(to),
                                            trAi("Type names must be ASCII identifiers starting with a letter (max 20 "
                                                 "chars)"));
    // The tab text is the name findTypePage searches by. It is set before updateType and
    // notifyTypesChanged run, so that both meet the new name on the tab.
    m_tabs->setTabText(index, to);
    page->updateType();
    notifyTypesChanged();
    result.ok = true;
    result.newPath = fullPath(true) + QLatin1Char('/') + to;
    return result;
}

// True means that the page was found and the lock request was passed on; its effect is not checked
// here. On failure the code and the message are written only to the pointers that were given.
bool UserTypeForm::aiSetTypeLocked(const QString &name, bool locked, QString *errorCode, QString *errorMessage)
{
    const auto fail = [&](const QString &code, const QString &message) {
        if (errorCode)
            *errorCode = code;
        if (errorMessage)
            *errorMessage = message;
        return false;
    };
    if (name.trimmed().isEmpty())
        return fail(QStringLiteral("typedef_name_required"), trAi("Typedef lock requires path with type name"));
    TypeEditForm *page = findTypePage(name);
    if (!page)
        return fail(QStringLiteral("typedef_not_found"), trAi("Typedef not found: %1").arg(name.trimmed()));
    requestTypeLock(page, locked);
    return true;
}

// Sets the lock directly instead of going through requestTypeLock. A page already in the wanted
// state is left alone and still counts as success; false means that no such type was found.
bool UserTypeForm::setTypeNameLocked(const QString &name, bool locked)
{
    TypeEditForm *page = findTypePage(name);
    if (!page)
        return false;
    if (page->isLocked() != locked)
        setTypeLocked(page, locked);
    return true;
}

// An unknown type or a container without a path gives an empty object. The rows are listed under
// members for an enumeration and under fields for a structure.
QJsonObject UserTypeForm::typeSnapshotJson(const QString &name) const
{
    TypeEditForm *page = findTypePage(name);
    if (!page || fullPath(true).trimmed().isEmpty())
        return QJsonObject();
    QList<UserTypeMember> rows;
    page->members(rows, false);
    return QJsonObject{{"path", fullPath(true).trimmed() + QLatin1Char('/') + name.trimmed()},
                       {"kind", m_enumeration ? "enum" : "struct"},
                       {"name", name.trimmed()},
                       {"locked", page->isLocked()},
                       {m_enumeration ? "members" : "fields", typeMembersJson(rows, m_enumeration)}};
}

// Joins the non-empty member comments into one text, separated by spaces. An unknown type leaves
// rows empty and so gives an empty string.
QString UserTypeForm::typeMemberCommentText(const QString &name) const
{
    TypeEditForm *page = findTypePage(name);
    QList<UserTypeMember> rows;
    if (page)
        page->members(rows, false);
    QStringList comments;
    for (const UserTypeMember &row : rows)
        if (!row.comment.trimmed().isEmpty())
            comments << row.comment.trimmed();
    return comments.join(QLatin1Char(' '));
}
