/*
 * Finds the uses of one variable in the program blocks of one PLC and returns them as plain
 * records of text and numbers. Ladder cells are checked operand by operand with
 * operandRefersToVar, which also accepts operands that go on with a dot, a bracket or a caret. ST
 * text is searched for the spellings from varSearchNames, so a match there rests on spelling
 * alone. Hits come in the order of the project's frames, and each block's pass keeps a set of seen
 * places so that none is listed twice.
 */
#include "VarReferenceFinder.h"

#include "FindDockWidget.h"

#include <frames/ProgramEditorFrame.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/UserFunc_Element.h>
#include <ladder/ldeditsForm.h>
#include <plcmodel/OperandSyntax.h>
#include <plcmodel/PLC.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <st/forms/StEditor.h>

#include <QCoreApplication>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// Both names are qualified with the PLC's name before they are compared. An empty name equals
// nothing, so a missing address cannot match.
bool sameSymbol(const PLC *plc, const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    return operandsEqual(qualifyName(a, plc->name), qualifyName(b, plc->name));
}

// Case is ignored: for PLC_0, plc_0::M1 gives M1. Text without the prefix comes back unchanged.
QString withoutPrefix(const QString &text, const QString &plcName)
{
    const QString prefix = plcName + QStringLiteral("::");
    return text.startsWith(prefix, Qt::CaseInsensitive) ? text.mid(prefix.size()) : text;
}

void ladderReferences(QList<VarReference> &out, ldeditsForm *ladder, const QString &block, const PLC *plc,
                      const PLC_VAR_PTR &var)
{
    QSet<QString> seen;
    const auto add = [&](int kind, Element *cell, const QString &description, const QString &operand, int index) {
        // The operand index is part of the key, so MOV D0 D0 gives two records for D0.
        const QString key = QStringList{block, QString::number(cell->id), operand, QString::number(index)}.join(
            QLatin1Char('|'));
        if (seen.contains(key))
            return;
        seen.insert(key);
        VarReference ref;
        ref.kind = kind;
        ref.block = block;
        ref.description = description;
        ref.location = QCoreApplication::translate("QObject", " %1 row:%2 col:%3")
                           .arg(cell->networkLabel())
                           .arg(cell->row)
                           .arg(cell->col);
        ref.operand = operand;
        ref.serial = cell->id;
        ref.index = index;
        out.append(ref);
    };
    for (LDEditbaseForm *network : ladder->networkList()) {
        for (Element *cell : network->network()->cells().elementsOfType(0)) {
            if (cell->type < LD_TYPE || cell->type > MPS_TYPE)
                continue;
            if (auto *box = dynamic_cast<CallBoxCell *>(cell)) {
                int i = 0;
                for (const PortPtr &pin : box->allPortItems()) {
                    if (!pin)
                        continue;
                    if (operandRefersToVar(plc, var, pin->Refvar)) {
                        const QString name = box->functionName();
                        add(VarReference::CallBoxPin, cell,
                            name.isEmpty() ? pin->Refvar : name + QLatin1Char(' ') + pin->Refvar, pin->Refvar, i);
                    }
                    // Null pins use up no number: for pins a, null, b the indexes are 0 for a and
                    // 1 for b.
                    ++i;
                }
                // A call box is done with its pins; the operands of its cmd are not searched as
                // well.
                continue;
            }
            for (int i = 0; i < cell->cmd.operandCount(); ++i) {
                const QString operand = cell->cmd.operandAt(i);
                if (operandRefersToVar(plc, var, operand))
                    add(VarReference::LadderOperand, cell, cell->cmd.ilText(), operand, i);
            }
        }
    }
}

void stReferences(QList<VarReference> &out, QTextDocument *body, const QString &block, const PLC *plc,
                  const PLC_VAR_PTR &var)
{
    QSet<QString> seen;
    for (const QString &name : varSearchNames(var, plc)) {
        // Escaped, so a dot in a name is a literal dot; the word boundaries keep M1 from matching
        // in M10.
        const QRegularExpression expression(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(name)),
                                            QRegularExpression::CaseInsensitiveOption);
        for (const QTextCursor &match : allMatchesInDocument(body, expression)) {
            QTextCursor start(match);
            // Line and column are taken at the start of the match: M1 in "M10 := M1;" has offset 7
            // in its block, so column 8.
            start.setPosition(match.selectionStart());
            const int line = start.blockNumber() + 1;
            const int column = start.positionInBlock() + 1;
            const QString text = match.selectedText();
            const QString key = QStringList{block, QString::number(line), QString::number(column), text}.join(
                QLatin1Char('|'));
            // Names that differ only in case, which varSearchNames keeps apart, find the same text
            // twice.
            if (seen.contains(key))
                continue;
            seen.insert(key);
            VarReference ref;
            ref.kind = VarReference::StText;
            ref.block = block;
            ref.description = text;
            ref.location = QStringLiteral("St code line: %1 pos: %2").arg(line).arg(column);
            ref.operand = text;
            ref.line = line;
            ref.column = column;
            ref.length = text.size();
            out.append(ref);
        }
    }
}

} // namespace

// Name PLC_0::Motor at M5 on PLC_0 gives PLC_0::Motor, M5, Motor, in that order; repeats are
// dropped by exact comparison. A null variable gives an empty list, a null PLC only the name and
// the address.
QStringList varSearchNames(const PLC_VAR_PTR &var, const PLC *plc)
{
    QStringList names;
    if (!var)
        return names;
    const auto add = [&names](const QString &text) {
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty() && !names.contains(trimmed))
            names.append(trimmed);
    };
    add(var->name());
    add(var->address());
    const QString plcName = plc ? plc->name : QString();
    if (!plcName.isEmpty()) {
        add(withoutPrefix(var->name(), plcName));
        if (!var->address().isEmpty())
            add(withoutPrefix(var->address(), plcName));
    }
    return names;
}

bool operandRefersToVar(const PLC *plc, const PLC_VAR_PTR &var, const QString &operand)
{
    if (!plc || !var || operand.isEmpty())
        return false;
    const QString name = var->name();
    const QString address = var->address();
    if (sameSymbol(plc, operand, name) || (!address.isEmpty() && sameSymbol(plc, operand, address)))
        return true;
    // Cuts the operand at the first dot, bracket or caret: Tank.level[2] gives Tank. The whole
    // operand was compared first, so a variable whose own name has a dot still matches above.
    QString base = operand.section(QLatin1Char('.'), 0, 0);
    base = base.section(QLatin1Char('['), 0, 0);
    base = base.section(QLatin1Char('^'), 0, 0);
    const bool baseIsVar = sameSymbol(plc, base, name) || (!address.isEmpty() && sameSymbol(plc, base, address));
    if (baseIsVar) {
        for (const QChar c : {QLatin1Char('.'), QLatin1Char('['), QLatin1Char('^')}) {
            if (operand == base || operand.startsWith(base + c))
                return true;
        }
    }
    // Last resort: the PLC's own lookup must lead to this very variable, not just to one with the
    // same name.
    PLC_VAR_PTR found = plc->findScopedVar(operand, var->dataType());
    if (!found)
        found = plc->findVar(base, true);
    return found && found == var;
}

QList<VarReference> findVarReferences(ProjectMag *project, const PLC_VAR_PTR &var, PLC_Project *plc)
{
    QList<VarReference> out;
    if (!project || !plc || !var)
        return out;
    for (ProgramEditorFrame *frame : project->programFrames()) {
        if (!frame || frame->plcProject() != plc || !frame->hasContent() || frame->isPasswordProtected())
            continue;
        const QString block = frame->fullPath(true);
        // A block whose editor is put off is read in a document of its body, as that editor would show it.
        if (const std::optional<ProgramEditorFrame::PutOffText> text = frame->putOffText()) {
            // May live on the stack: the records copy text and numbers and keep no cursor into the
            // document.
            QTextDocument shown;
            shown.setPlainText(text->body);
            stReferences(out, &shown, block, plc, var);
        } else if (auto *ladder = dynamic_cast<ldeditsForm *>(frame->editor())) {
            ladderReferences(out, ladder, block, plc, var);
        } else if (auto *st = dynamic_cast<StEditor *>(frame->editor())) {
            if (st->editForm())
                stReferences(out, st->editForm()->document(), block, plc, var);
        }
    }
    return out;
}
