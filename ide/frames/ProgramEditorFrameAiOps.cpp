// The program block frame's answers to the AI assistant: capabilities, read,
// write, text replacement, delete and build diagnostics.
#include "AiTextReplace.h"
#include "ProgramEditorFrame.h"
#include "ProgramEditorFrameAi.h"

#include <agent/base/AiOutcome.h>
#include <frames/commands/ProgramBlockCommands.h>

#include <QCoreApplication>
#include <QJsonDocument>

using namespace ProgramEditorFrameAi;

namespace {

// Every user-facing text goes through one fixed translation context, so the strings are found
// together by the translation tools. Without an installed translation Qt returns the source text
// itself.
QString trAi(const char *text)
{
    return QCoreApplication::translate("ProgramEditorFrameAi", text);
}

// Record appears only in the return type and cannot be deduced, so each caller names it. The same
// three strings thus become a read, write or delete refusal through AiOutcome::to.
template <class Record>
Record refused(const QString &code, const QString &message, const QString &hint = QString())
{
    return AiOutcome::failure(code, message, hint).template to<Record>();
}

// A text the block's document would not take: the block keeps its content, and the model hears why.
template <class Record>
Record stTextRefused(const QString &reason)
{
    // The reason is the non-empty string that setProgramLines returned; it is shown under the
    // fixed sentence, while the hint tells the model which two forms of text to send.
    return refused<Record>(QStringLiteral("st_text_refused"),
                           trAi("The block was not changed: its ST document did not take the text.\n%1").arg(reason),
                           trAi("Send one whole POU (its header, VAR sections, body and END line) or the body alone, "
                                "free of syntax errors; Read the block to see what it holds."));
}

// Kept as a plain char pointer so that trAi translates it at the moment of use. The write path
// attaches it to two refusals: ST sent to an interrupt block, and an FB/FC call inside its ladder.
const char *const kIrqHint =
    "Write LD JSON to PLC_x/IRQC/<Name> (variables_st + networks[].logic_st). Do not CALL FB/FC inside IRQC. If this "
    "IRQC was created as ST, Delete the path then Write LD JSON to recreate it as LD.";

// The shape of a block with an editor, or the content of one put off.
QString shapeOf(bool hasContent, int language)
{
    // Without content the shape is empty, which aiCapabilities turns into a record with no
    // capability set. The other callers check hasContent() first and pass true.
    if (!hasContent)
        return QString();
    // Language 0 is ladder and 1 is structured text. Any other value also gives an empty string,
    // which the read, write and patch paths answer with a "not supported" refusal.
    return language == 0 ? QStringLiteral("ld") : language == 1 ? QStringLiteral("st") : QString();
}

QJsonObject stReadMetadata(int bodyStartLine)
{
    // Line numbers count over declarations and body together, the same numbering that the line
    // parameter of an ST patch refers to as a span start.
    QJsonObject metadata{{"content_shape", "st"}, {"line_coordinate", "merged"}};
    if (bodyStartLine > 0)
        metadata.insert(QStringLiteral("body_start_line"), bodyStartLine);
    metadata.insert(QStringLiteral("read_hint"),
                    trAi("ST source file. Read line numbers are merged (PROGRAM/VAR + body). body_start_line is the first "
                         "Program Edit line in this text. Breakpoint line = Read line - (body_start_line - 1). Use "
                         "offset/limit/end_line for line ranges. StrReplace: unique old_string. Syntax: st-edit Skill."));
    return metadata;
}

// Used instead of ladderReadSupplement when the ladder read came back partial. It carries the
// layout and the errors that explain why logic_st is unavailable, and read_partial marks the
// answer as incomplete.
QJsonObject ladderPartialReadMetadata(const ProgramEditorReadResult &record)
{
    QJsonObject metadata{{"content_shape", "ld"}, {"read_partial", true}};
    // Each list or text is added only when it holds something, so a missing key means there was
    // nothing to report.
    if (!record.contentExportError.isEmpty())
        metadata.insert(QStringLiteral("content_export_error"), record.contentExportError);
    if (!record.layout.isEmpty())
        metadata.insert(QStringLiteral("layout"), record.layout);
    if (!record.errors.isEmpty())
        metadata.insert(QStringLiteral("errors"), QJsonArray::fromStringList(record.errors));
    if (!record.warnings.isEmpty())
        metadata.insert(QStringLiteral("warnings"), QJsonArray::fromStringList(record.warnings));
    if (!record.structuredErrors.empty()) {
        QJsonArray structured;
        for (const BuildMessage &message : record.structuredErrors)
            structured.append(ladderDiagnosticJson(message));
        metadata.insert(QStringLiteral("structured_errors"), structured);
    }
    // Runs on both the plain error strings and the structured messages, because the hint may
    // depend on either.
    addUserIdeHint(metadata, record.errors, record.structuredErrors);
    metadata.insert(QStringLiteral("read_hint"), trAi("logic_st unavailable until layout/sync is fixed. Use layout and "
                                                      "structured_errors; do not Write layout. Re-Read for logic_st."));
    // The content may fail to parse in this state. fromJson then yields a null document,
    // isObject() is false and the state hint is simply skipped.
    const QJsonDocument content = QJsonDocument::fromJson(record.content.toUtf8());
    if (content.isObject())
        addContentStateHint(metadata, content.object());
    return metadata;
}

} // namespace

// Derives everything from the shape: a block without content or with another language gets the
// default record, an LD or ST block gets read, write, patch and catalog.
AiFrameCapabilities ProgramEditorFrame::aiCapabilities() const
{
    AiFrameCapabilities capabilities;
    const QString shape = shapeOf(hasContent(), language());
    if (shape.isEmpty())
        return capabilities;
    capabilities.canRead = true;
    capabilities.canWrite = true;
    capabilities.canPatch = true;
    // Program type 1 is the MAIN program; aiDeleteFrame refuses it by the same test, so the two
    // must change together.
    capabilities.canDelete = programType() != 1;
    capabilities.offersCatalog = true;
    capabilities.contentShape = shape;
    return capabilities;
}

// For ST the units are text lines counted from 1; for ladder they are passed on to aiReadLadder.
// Both branches fill the same result fields, and the call-site data is added at the end for either
// shape.
AiFrameReadResult ProgramEditorFrame::aiReadContent(int startUnit, int endUnit, const AiFrameContext &)
{
    if (!hasContent())
        return refused<AiFrameReadResult>(QStringLiteral("editor_not_ready"), trAi("program editor is not ready"));
    const QString shape = shapeOf(true, language());
    AiFrameReadResult result;
    result.contentKind = shape;
    if (shape == QLatin1String("st")) {
        const QStringList lines = sourceText().split(QLatin1Char('\n'));
        const int count = lines.size();
        // A start of zero or less means from the first line. A start beyond the last line is an
        // error that tells the model the real line count.
        const int first = startUnit > 0 ? startUnit : 1;
        if (first > count) {
            result.errorCode = QStringLiteral("start_line_out_of_range");
            result.errorMessage = trAi("start_line out of range; ST source has %1 lines").arg(count);
            return result;
        }
        const int last = endUnit <= 0 ? count : qMin(endUnit, count);
        result.content = first <= last ? lines.mid(first - 1, last - first + 1).join(QLatin1Char('\n')) : QString();
        result.firstLine = first;
        result.lastLine = last;
        result.totalLines = count;
        result.metadata = stReadMetadata(bodyStartLine());
    } else if (shape == QLatin1String("ld")) {
        // The editor checks the range itself; its error code and message are passed on unchanged
        // when the read fails.
        const ProgramEditorReadResult record = editor()->aiReadLadder(ownerPlc(), startUnit, endUnit);
        if (!record.ok) {
            result.errorCode = record.errorCode;
            result.errorMessage = record.errorMessage;
            return result;
        }
        // The range reported is the one the editor actually read, which may differ from the one
        // asked for.
        result.content = record.content;
        result.firstLine = record.startUnit;
        result.lastLine = record.endUnit;
        result.totalLines = record.totalUnits;
        // A complete read gets the instruction and block lookups, built from an export of exactly
        // the range that was returned. A partial read gets the diagnostics instead.
        result.metadata = record.readPartial
                              ? ladderPartialReadMetadata(record)
                              : ladderReadSupplement(editor()->aiNetworkExport(ownerPlc(), record.startUnit, record.endUnit));
    } else {
        return refused<AiFrameReadResult>(QStringLiteral("body_read_not_supported"),
                                          trAi("Editor language does not support AI read"));
    }
    result.ok = true;
    // Only types 3 and 4 receive call-site data, and only with a project and a registered command.
    // This must follow the branches above, because they assign the metadata as a whole and would
    // discard anything added earlier.
    if ((programType() == 3 || programType() == 4) && projectMag() && IdeCommands::addCallSiteAwareness.isRegistered())
        IdeCommands::addCallSiteAwareness(projectMag(), result.metadata, fullPath(true));
    return result;
}

// Checks run in the order content, shape, interrupt rules, and only then is the block changed, so
// each refusal before the editor or setProgramLines call leaves it as it was.
AiFrameWriteResult ProgramEditorFrame::aiWriteContent(const QString &content, const AiFrameContext &context)
{
    if (!hasContent())
        return refused<AiFrameWriteResult>(QStringLiteral("editor_not_ready"), trAi("program editor is not ready"));
    // Taken before anything is written, because addInterfaceChangeReport needs the earlier pins to
    // compare with the ones after the write.
    const std::vector<PLC_VAR_PTR> interfaceBefore = panelVariables();
    // Types 5 and 6 are the interrupt blocks. They accept ladder JSON only, and no FB or FC calls
    // in it.
    const bool interrupt = programType() == 5 || programType() == 6;
    const QString shape = shapeOf(true, language());
    // Built ahead because two branches return it: ST text sent to an interrupt ladder block, and
    // any write to an interrupt block whose language is ST.
    const AiFrameWriteResult irqSt =
        refused<AiFrameWriteResult>(QStringLiteral("irq_st_not_supported"),
                                    trAi("IRQC programs must be written as LD JSON (variables_st + networks[].logic_st), "
                                         "not ST"),
                                    trAi(kIrqHint));
    if (shape == QLatin1String("ld")) {
        // For a ladder block, text that does not look like LD JSON is a shape error; an interrupt
        // block answers with the more specific refusal, whose hint also explains how to recreate
        // the block.
        if (!looksLikeLdJson(content))
            return interrupt ? irqSt
                             : refused<AiFrameWriteResult>(
                                   QStringLiteral("content_shape_mismatch"),
                                   trAi("Format mismatch: this module is ladder (LD), but the content is not LD JSON."),
                                   trAi("Write LD JSON with variables_st and networks[].logic_st. Do not send ST source "
                                        "to an LD module."));
        if (interrupt && containsFbFcCall(content))
            return refused<AiFrameWriteResult>(QStringLiteral("irq_call_forbidden"),
                                               trAi("IRQC programs must not CALL FB or FC"), trAi(kIrqHint));
        AiFrameWriteResult result = editor()->aiWriteFrameContent(content, context);
        if (result.ok)
            addInterfaceChangeReport(result.data, this, interfaceBefore);
        return result;
    }
    if (shape == QLatin1String("st")) {
        // Comes before the look at the content: an interrupt block in ST refuses even valid LD
        // JSON, since the block itself has to be deleted and written anew as ladder.
        if (interrupt)
            return irqSt;
        if (looksLikeLdJson(content))
            return refused<AiFrameWriteResult>(
                QStringLiteral("content_shape_mismatch"),
                trAi("Format mismatch: this module is structured text (ST), but the content is LD JSON."),
                trAi("Write ST source for this module. LD JSON is only for ladder modules, or for a new FB path that "
                     "does not exist yet."));
        int stripped = 0;
        // The source replaces the whole text, declarations and body.
        const QString refusal = setProgramLines(stripEmptyOutputBindings(content, &stripped).split(QLatin1Char('\n')));
        if (!refusal.isEmpty())
            return stTextRefused<AiFrameWriteResult>(refusal);
        AiFrameWriteResult result;
        result.ok = true;
        if (stripped > 0)
            result.data.insert(QStringLiteral("stripped_empty_output_bindings"), stripped);
        // Lint and interface report follow the accepted text, as both take the frame and describe
        // its new state. They add to the data and leave ok true.
        addPostWriteLint(result.data, this);
        addInterfaceChangeReport(result.data, this, interfaceBefore);
        return result;
    }
    return refused<AiFrameWriteResult>(QStringLiteral("ai_write_not_supported"),
                                       trAi("Editor language does not support AI write"));
}

namespace {

// The patch record has details of its own beside the outcome, so they are attached after the
// conversion. Most refusals leave them empty.
AiFramePatchResult patchRefused(const AiOutcome &outcome, const QJsonObject &details = QJsonObject())
{
    AiFramePatchResult result = outcome.to<AiFramePatchResult>();
    result.details = details;
    return result;
}

// The unique (or, with replaceAll, every) occurrence of oldString replaced.
AiTextReplacement replaceUniqueOrAll(const QString &text, const QString &oldString, const QString &newString,
                                     bool replaceAll, int *count)
{
    // The count stays 0 on each refusal and is set only once the replacement is complete.
    AiTextReplacement result;
    *count = 0;
    // The minimum applies to replace_all alone, where a short string could match many unrelated
    // places: 7 characters are refused, 8 pass. A single replacement is guarded by the uniqueness
    // check instead.
    if (replaceAll && oldString.size() < 8) {
        result.outcome = AiOutcome::failure(QStringLiteral("replace_all_old_string_too_short"),
                                            trAi("replace_all requires old_string length >= %1 (got %2)")
                                                .arg(8)
                                                .arg(oldString.size()));
        return result;
    }
    const QList<int> found = aiOccurrences(text, oldString);
    if (found.isEmpty()) {
        result.outcome = AiOutcome::failure(QStringLiteral("old_string_not_found"), trAi("old_string not found in module body"));
        return result;
    }
    // Several matches without replace_all are refused rather than the first one taken, because the
    // model may have meant another.
    if (found.size() > 1 && !replaceAll) {
        result.outcome = AiOutcome::failure(QStringLiteral("old_string_not_unique"),
                                            trAi("old_string matches %1 times; use replace_all=true to replace all "
                                                 "identical spans, or line= as span start, or Write")
                                                .arg(found.size()));
        return result;
    }
    result.text = text;
    // Works from the last match to the first so that the offsets still to be used stay valid. With
    // matches at 4 and 20 and a text growing from 8 to 10 characters, replacing at 4 first would
    // move the second match to 22.
    for (int i = found.size() - 1; i >= 0; --i)
        result.text.replace(found.at(i), oldString.size(), newString);
    result.outcome = AiOutcome::success();
    *count = found.size();
    return result;
}

} // namespace

// Ladder patches replace the logic of one network and rewrite the whole document; ST patches
// replace spans of text. Both build the full new content first and set it in a single step, so a
// refusal on the way changes nothing.
AiFramePatchResult ProgramEditorFrame::aiApplyContentPatch(const QJsonObject &patchArgs, const AiFrameContext &context)
{
    if (!hasContent())
        return patchRefused(AiOutcome::failure(QStringLiteral("editor_not_ready"), trAi("program editor is not ready")));
    const std::vector<PLC_VAR_PTR> interfaceBefore = panelVariables();
    const QString shape = shapeOf(true, language());
    // A missing or non-string argument reads as an empty string, so an absent old_string and an
    // empty one are treated alike.
    const QString oldString = patchArgs.value(QStringLiteral("old_string")).toString();
    const QString newString = patchArgs.value(QStringLiteral("new_string")).toString();
    if (shape == QLatin1String("ld")) {
        const QString network = patchArgs.value(QStringLiteral("network")).toString().trimmed();
        if (network.isEmpty()) {
            QJsonObject details;
            addInsertionPointHint(details, shape);
            return patchRefused(AiOutcome::failure(QStringLiteral("network_required"),
                                                   trAi("Ladder StrReplace requires parameter network (e.g. Network_1)"),
                                                   trAi("If the user did not specify a section key, ask_user once — do "
                                                        "not list all network names in speak.")),
                                details);
        }
        // The range 1 to 0 asks for the whole block. When that read fails, the plain network
        // export serves as the base for the patch.
        const ProgramEditorReadResult current = editor()->aiReadLadder(ownerPlc(), 1, 0);
        const QString document = current.ok ? current.content : editor()->aiNetworkExport(ownerPlc(), 1, 0);
        QJsonParseError error;
        QJsonDocument parsed = QJsonDocument::fromJson(document.toUtf8(), &error);
        // Both conditions are needed: a JSON array parses without error but has no networks to
        // patch.
        if (error.error != QJsonParseError::NoError || !parsed.isObject())
            return patchRefused(AiOutcome::failure(QStringLiteral("invalid_ladder_content"),
                                                   trAi("Ladder body is not valid JSON: %1").arg(error.errorString()),
                                                   trAi("Use Read(path) to get current content before Write")));
        QJsonObject root = parsed.object();
        QJsonArray networks = root.value(QStringLiteral("networks")).toArray();
        int target = -1;
        // The test on target ends the loop at the first match, so with duplicate keys the first
        // network is the one changed.
        for (int i = 0; i < networks.size() && target < 0; ++i)
            if (networks.at(i).isObject() && networks.at(i).toObject().value(QStringLiteral("network")).toString() == network)
                target = i;
        if (target < 0 && !oldString.isEmpty())
            // A key that names no network is a typing error unless the patch asks to insert (empty old_string).
            return patchRefused(AiOutcome::failure(QStringLiteral("network_not_found"),
                                                   trAi("Network %1 not found in this ladder block").arg(network),
                                                   trAi("Use a network key from Read content, or an empty old_string to "
                                                        "append a new network")));
        if (target >= 0) {
            QJsonObject entry = networks.at(target).toObject();
            // old_string must equal the entire logic_st, not just occur in it. An empty one skips
            // the comparison and replaces the logic whatever it was.
            if (!oldString.isEmpty() && entry.value(QStringLiteral("logic_st")).toString() != oldString)
                return patchRefused(AiOutcome::failure(QStringLiteral("ld_logic_st_mismatch"),
                                                       trAi("logic_st on %1 does not match old_string").arg(network),
                                                       trAi("Use Read to get current logic_st for that network, or omit "
                                                            "old_string")));
            // Only logic_st is overwritten; the other keys of the network stay. The entry and the
            // array are copies, so each has to be put back into its parent for the change to
            // count.
            entry.insert(QStringLiteral("logic_st"), newString);
            networks.replace(target, entry);
        } else {
            networks.append(QJsonObject{{"network", network}, {"logic_st", newString}});
        }
        root.insert(QStringLiteral("networks"), networks);
        // Three cases: without the key the declarations stay, with a blank value they are removed,
        // and otherwise they are replaced as a whole.
        if (patchArgs.contains(QStringLiteral("variables_st"))) {
            const QString variables = patchArgs.value(QStringLiteral("variables_st")).toString().trimmed();
            if (variables.isEmpty())
                root.remove(QStringLiteral("variables_st"));
            else
                root.insert(QStringLiteral("variables_st"), variables);
        }
        QString written = QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented));
        // The note is set on the serialized text, after the networks went back into the root, so a
        // network appended by this patch is already in it.
        if (patchArgs.contains(QStringLiteral("note")))
            setNetworkNote(written, network, patchArgs.value(QStringLiteral("note")).toString(), &written);
        const AiFrameWriteResult write = editor()->aiWriteFrameContent(written, context);
        if (!write.ok) {
            // A read-only network keeps its own code; any other failure is reported as
            // ladder_replace_failed, with the editor's message left intact.
            QString code = write.errorCode == QLatin1String("network_read_only") ? write.errorCode
                                                                                 : QStringLiteral("ladder_replace_failed");
            QString hint = write.hint;
            // The general advice replaces the editor's hint except for read-only networks and
            // failed prechecks, whose own hints are kept.
            if (code == QLatin1String("ladder_replace_failed") && !write.message.startsWith(QLatin1String("ld_safe_precheck_failed")))
                hint = trAi("Use Read to get current logic_st, then Write the full LD JSON");
            return patchRefused(AiOutcome::failure(code, write.message, hint));
        }
        AiFramePatchResult result;
        result.ok = true;
        result.replacements = 1;
        // The names come from the write result, not from the patch arguments, so the report lists
        // what the editor says has changed.
        addChangedNetworks(result.details,
                           [&write] {
                               QStringList names;
                               for (const QJsonValue &name : write.data.value(QStringLiteral("changed_networks")).toArray())
                                   names << name.toString();
                               return names;
                           }());
        addInterfaceChangeReport(result.details, this, interfaceBefore);
        return result;
    }
    if (shape != QLatin1String("st"))
        return patchRefused(AiOutcome::failure(QStringLiteral("ai_patch_not_supported"),
                                               trAi("Editor language does not support AI patch")));
    QString source = sourceText();
    // A blank source falls back to the exported text, which then serves both for the search and
    // for the context of a failed patch.
    if (source.trimmed().isEmpty())
        source = aiContentText(context);
    const bool replaceAll = patchArgs.value(QStringLiteral("replace_all")).toBool();
    // A line that is absent or not positive leaves the patch unanchored, and old_string alone has
    // to find the span.
    const bool anchored = hasPositiveInt(patchArgs, QStringLiteral("line"));
    const int line = anchored ? patchArgs.value(QStringLiteral("line")).toInt() : 0;
    AiTextReplacement replaced;
    // Starts at 1 because an anchored replacement changes one span and does not touch the count;
    // replaceUniqueOrAll overwrites it.
    int count = 1;
    // The order of cases matters: line with replace_all is refused first, then line selects the
    // span, then old_string does. With neither, line_required is returned, even if replace_all was
    // set.
    if (anchored && replaceAll) {
        replaced.outcome = AiOutcome::failure(QStringLiteral("replace_all_with_line_forbidden"),
                                              trAi("replace_all cannot be combined with line="));
    } else if (anchored) {
        replaced = aiReplaceAnchoredSpan(source, line, oldString, newString);
    } else if (!oldString.isEmpty()) {
        replaced = replaceUniqueOrAll(source, oldString, newString, replaceAll, &count);
    } else {
        replaced.outcome = AiOutcome::failure(QStringLiteral("line_required"),
                                              trAi("ST StrReplace requires non-empty old_string that uniquely matches one "
                                                   "span, or parameter line (1-based span start) with old_string."));
    }
    if (!replaced.outcome.ok) {
        QJsonObject details;
        if (replaced.outcome.errorCode == QLatin1String("line_required"))
            addInsertionPointHint(details, shape);
        QString hint;
        // Receives the unchanged source and the error code, and fills both the details and the
        // hint.
        addStPatchContext(details, &hint, source, oldString, replaced.outcome.errorCode, line);
        // The outcome is copied so that its hint can be exchanged: the one from the patch context
        // replaces whatever hint the replacement had set, even when it is empty.
        AiOutcome outcome = replaced.outcome;
        outcome.hint = hint;
        return patchRefused(outcome, details);
    }
    int stripped = 0;
    // The stripping runs over the whole text, so the count can include empty bindings that were
    // there before and lie outside the replaced span.
    const QString refusal = setProgramLines(stripEmptyOutputBindings(replaced.text, &stripped).split(QLatin1Char('\n')));
    if (!refusal.isEmpty())
        return stTextRefused<AiFramePatchResult>(refusal);
    AiFramePatchResult result;
    result.ok = true;
    result.replacements = count;
    if (stripped > 0)
        result.details.insert(QStringLiteral("stripped_empty_output_bindings"), stripped);
    if (replaceAll)
        result.details.insert(QStringLiteral("replace_all"), true);
    addPostWriteLint(result.details, this);
    if (anchored)
        result.details.insert(QStringLiteral("line"), line);
    addInterfaceChangeReport(result.details, this, interfaceBefore);
    return result;
}

// Deletes the block this frame belongs to; after success the frame no longer exists, and the
// caller must not use it either.
AiFrameDeleteResult ProgramEditorFrame::aiDeleteFrame(ProjectMag *project)
{
    if (programType() == 1)
        return refused<AiFrameDeleteResult>(QStringLiteral("not_deletable"), trAi("MAIN program cannot be deleted"));
    // The project passed in takes precedence, and the frame's own is used only when none is given.
    ProjectMag *owner = project ? project : projectMag();
    if (!owner || !IdeCommands::deleteProgramBlock.isRegistered())
        return refused<AiFrameDeleteResult>(QStringLiteral("no_project_opened"), trAi("Project manager not available"));
    // Read while the frame still exists, as the failure message after the delete call needs it.
    const QString path = fullPath(true);
    // The block manager destroys this frame: nothing below may touch it.
    if (!IdeCommands::deleteProgramBlock(owner, this))
        return refused<AiFrameDeleteResult>(QStringLiteral("path_not_found"), trAi("Cannot resolve folder for path %1").arg(path));
    // Built from local values only, since no member may be read once the block is gone.
    AiFrameDeleteResult result;
    result.ok = true;
    result.deleted = true;
    return result;
}

// Supplies the whole text for the syntax lint and for ST patches with a blank source. With neither
// deferred content nor an editor the text is empty.
QString ProgramEditorFrame::aiContentText(const AiFrameContext &)
{
    // A text put off is exported as the ST editor's text is: whole.
    if (deferredContent())
        return sourceText();
    return editor() ? editor()->aiNetworkExport(ownerPlc(), 1, 0) : QString();
}

AiFrameLintResult ProgramEditorFrame::aiCollectDiagnostics(ProjectMag *project, bool doBuild, const AiFrameContext &context)
{
    AiFrameLintResult result;
    result.lintSupported = true;
    // Without a build only the syntax of the text is checked, which needs no editor and no PLC
    // project and therefore comes before those checks.
    if (!doBuild)
        return syntaxLint(programType(), aiContentText(context));
    if (!hasContent() || !plcProject()) {
        // lintSupported stays true here: the block can be linted, just not at this moment. The
        // unsupported case below sets it to false.
        result.errorCode = QStringLiteral("editor_not_ready");
        // The project argument only chooses between the two messages; the build itself runs on the
        // frame's own data.
        result.errorMessage = project ? trAi("Program editor or PLC is not ready for build lint")
                                      : trAi("Project manager not available for build lint");
        return result;
    }
    const ProgramCompileDiagnostics compiled = compileDiagnostics();
    if (!compiled.supported) {
        result.lintSupported = false;
        result.errorCode = QStringLiteral("compile_diagnostics_not_supported");
        result.errorMessage = trAi("This editor does not support compile diagnostics");
        return result;
    }
    const QString shape = shapeOf(true, language());
    if (!shape.isEmpty())
        result.details.insert(QStringLiteral("content_shape"), shape);
    // The lists are returned as typed fields and, further down, again as JSON in the details.
    result.errors = compiled.errors;
    result.warnings = compiled.warnings;
    result.buildMessages = compiled.ladder;
    result.diagnostics = compiled.positioned;
    // Positioned diagnostics carry their severity as text, so "Error" and "error" both count.
    bool errorAt = false;
    for (const AiFrameDiagnostic &diagnostic : compiled.positioned)
        errorAt = errorAt || diagnostic.severity.compare(QLatin1String("error"), Qt::CaseInsensitive) == 0;
    // An error in either list makes the result not ok; warnings alone do not. With no plain errors
    // and one positioned "Error" it is false, with three warnings and nothing else it is true.
    result.ok = !errorAt && compiled.errors.isEmpty();
    addCompileLists(result.details, compiled.errors, compiled.warnings, compiled.ladder);
    addMergedDiagnostics(result.details, compiled.positioned);
    return result;
}
