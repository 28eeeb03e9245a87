// Assignments and control flow: IF, CASE, the three loops, EXIT, CONTINUE, RETURN, GOTO and
// labels become jumps between generated labels; the project build resolves the labels.
#include "ILCodeGenerator.h"

#include <plcmodel/ConstantSyntax.h>
#include <plcmodel/PLCFun.h>
#include <plcmodel/PLC_DataType.h>
#include "StConstants.h"
#include "StSemanticChecks.h"
#include <plcmodel/TypeCompatibility.h>
#include <plcmodel/TypeTable.h>
#include <plcmodel/TypeText.h>
#include <plcmodel/ValueLiteral.h>
#include <plcmodel/ValueText.h>
#include <st/grammar/StTree.h>

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <functional>
#include <utility>

// One label item of a CASE: the value (or range) it selects and the body it runs.
struct CaseEntry
{
    qint64 key = 0;
    STParser::CaseStatementListContext *body = nullptr;
    PLC_VAR_PTR low;
    PLC_VAR_PTR high;
    int line = 0;
};

// What every test of one CASE dispatch needs: the selector's copy and where to go when no label matches.
struct CaseDispatch
{
    PLC_VAR_PTR selector;
    QString end;
    QString notFound;
    bool chain = false;
};

namespace {

const QString kError = QStringLiteral("Error");

PLC_DataType withoutReference(const PLC_DataType &type)
{
    return type.kind() == PLC_TypeKind::Reference ? type.referencedType() : type;
}

bool isBlockKind(qint32 kind)
{
    return PLC_TypeKind::isContainer(kind);
}

// The value a CASE label stands for at compile time: a literal, or a named constant's value.
bool caseLabelValue(const PLC_VAR_PTR &label, qint64 &value)
{
    if (!label)
        return false;
    if (parseIntegerLiteral(label->address(), &value))
        return true;
    return label->kind() == PLC_VarKind::Constant && parseIntegerLiteral(label->initialValueText(), &value);
}

} // namespace

int ILCodeGenerator::endLine(antlr4::ParserRuleContext *ctx) const
{
    return ctx ? statementLineOf(ctx->getStop()) : 0;
}

StatementScope::StatementScope(ILCodeGenerator &generator, int endLine)
    : m_generator(generator), m_outer(std::exchange(generator.statementExit, &m_exit)), m_endLine(endLine)
{
}

StatementScope::~StatementScope()
{
    m_generator.statementExit = m_outer;
    // A compile that threw is given up whole.
    if (!m_exit.label.isEmpty() && std::uncaught_exceptions() == 0)
        m_generator.emitLine(m_exit.label + QLatin1Char(':'), m_endLine);
}

// A tree the parser recovered from an error may lack a part; there is nothing to visit then.
void ILCodeGenerator::visitPresent(antlr4::ParserRuleContext *ctx)
{
    if (ctx)
        visit(ctx);
}

// ---------------------------------------------------------------- assignment

// A function keeps nothing from one call to the next: its result, outputs and locals lie in storage
// the machine keeps, so its body starts by setting those it names to their initial values.
void ILCodeGenerator::emitFunctionPrologue(antlr4::ParserRuleContext *body)
{
    if (!generateCode || programType != 4 || !body || !body->getStart() || !body->getStop())
        return;
    QSet<QString> named;
    bool returnsValue = false;
    for (size_t i = body->getStart()->getTokenIndex(); tokenStream && i <= body->getStop()->getTokenIndex(); ++i) {
        const antlr4::Token *token = tokenStream->get(i);
        if (token->getType() == STParser::ID)
            named.insert(QString::fromStdString(token->getText()).toUpper());
        else if (token->getType() == STParser::RETURN)
            returnsValue = true;
    }
    for (const PLC_VAR_PTR &variable : variableList) {
        const qint32 kind = variable ? variable->kind() : qint32(PLC_VarKind::Unknown);
        if (kind != PLC_VarKind::Static && kind != PLC_VarKind::Output && kind != PLC_VarKind::ReturnValue)
            continue;
        if (tokenStream && !named.contains(variable->name().toUpper())
            && !(kind == PLC_VarKind::ReturnValue && returnsValue))
            continue;
        emitInitialValue(variable, variable->dataType(), 0, nullptr, body);
    }
}

// Statements compiled alone, their declarations given as variables.
antlrcpp::Any ILCodeGenerator::visitCodeSection(STParser::CodeSectionContext *ctx)
{
    emitFunctionPrologue(ctx);
    return visitChildren(ctx);
}

// A whole FUNCTION text, as the project's build compiles a function block of the PLC.
antlrcpp::Any ILCodeGenerator::visitFunction(STParser::FunctionContext *ctx)
{
    antlrcpp::Any result = defaultResult();
    for (antlr4::tree::ParseTree *child : ctx->children) {
        if (child == ctx->statementList())
            emitFunctionPrologue(ctx->statementList());
        result = visit(child);
    }
    return result;
}

// A variable set to its initial value (0 or the empty string where it has none), or, with a
// container, its element or member of `type` at `bitOffset`: an array or structure element by
// element and member by member, each reached as a constant index reaches it. Pointers and
// references keep what they hold.
void ILCodeGenerator::emitInitialValue(const PLC_VAR_PTR &variable, const PLC_DataType &type, qint64 bitOffset,
                                       const PLC_DataType *container, antlr4::ParserRuleContext *ctx)
{
    const qint32 kind = type.kind();
    if (PLC_TypeKind::isPointerOrReference(kind))
        return;
    if (kind == PLC_TypeKind::Array && emitInitialRepeat(variable, type, bitOffset, ctx))
        return;
    if (PLC_TypeKind::isContainer(kind)) {
        for (const PLC_TypeMember &member : type.members()) {
            PLC_DataType memberType;
            bool found = false;
            const qint64 offset = member.isNamed() ? memberOffset(type, member.name(), memberType, found) : 0;
            if (found)
                emitInitialValue(variable, memberType, bitOffset + offset, &type, ctx);
        }
        return;
    }
    const int line = sourceLine(ctx);
    const QList<qint32> formats = variable->initialValueFormats();
    QByteArray bytes = container ? memberBytesAt(variable->initialValueBytes(), *container, type, bitOffset)
                                 : variable->initialValueBytes();
    PLC_VAR_PTR value;
    if (kind == PLC_TypeKind::String) {
        // The bytes hold the text between the quotes as it was written (a literal holds no quote).
        if (const int end = bytes.indexOf('\0'); end >= 0)
            bytes.truncate(end);
        value = makeStringConstant(QLatin1Char('\'') + QString::fromUtf8(bytes) + QLatin1Char('\''));
    } else {
        const QString initial = !container         ? variable->initialValueText()
                                : formats.isEmpty() ? QString()
                                                    : formatValueBytes(bytes, type, formats.first());
        value = makeConstantFromText(initial.isEmpty() ? QStringLiteral("0") : initial, kind);
    }
    const PLC_VAR_PTR place = container ? partAt(variable, type, bitOffset, ctx) : variable;
    if (place)
        (void)emitAssign(value, place, line);
    releaseTemps();
}

// The element or member of `type` at `bitOffset` inside a variable, as a constant index reaches it.
PLC_VAR_PTR ILCodeGenerator::partAt(const PLC_VAR_PTR &variable, const PLC_DataType &type, qint64 bitOffset,
                                    antlr4::ParserRuleContext *ctx)
{
    VarAccessPath path;
    path.base = variable;
    path.type = type;
    path.constOffset = bitOffset;
    path.indexed = true;
    path.place = true;
    return finishAccess(path, variable->name(), ctx);
}

// An array of more than two elements that all start alike, each of whole words: its first element
// set, the array is copied onto itself one element on; the copy runs front to back, so it repeats
// the first element through the rest in one instruction instead of one per element.
bool ILCodeGenerator::emitInitialRepeat(const PLC_VAR_PTR &variable, const PLC_DataType &type, qint64 bitOffset,
                                        antlr4::ParserRuleContext *ctx)
{
    const qint64 bits = elementBits(type);
    const int count = type.members().size();
    if (count <= 2 || bits <= 0 || bits % 16 != 0 || bitOffset % 16 != 0)
        return false;
    const int bytes = int(bits / 8);
    const QByteArray initial = variable->initialValueBytes();
    const QByteArray first = initial.mid(int(bitOffset / 8), bytes);
    for (int e = 1; e < count && !initial.isEmpty(); ++e) {
        if (initial.mid(int(bitOffset / 8) + e * bytes, bytes) != first)
            return false;
    }
    const PLC_DataType elementType = type.members().first().type();
    emitInitialValue(variable, elementType, bitOffset, &type, ctx);
    const int line = sourceLine(ctx);
    QString from;
    QString to;
    const PLC_VAR_PTR start = partAt(variable, elementType, bitOffset, ctx);
    const PLC_VAR_PTR next = partAt(variable, elementType, bitOffset + bits, ctx);
    if (start && next && blockCopyAddress(start, line, from) && blockCopyAddress(next, line, to))
        emitLine(QStringLiteral("MEMCPY %1 %2 K%3").arg(from, to).arg((count - 1) * bytes), line);
    releaseTemps();
    return true;
}

antlrcpp::Any ILCodeGenerator::visitAssignmentStmt(STParser::AssignmentStmtContext *ctx)
{
    const antlrcpp::Any done(nullptr);
    if (!ctx || !ctx->variable()) {
        reportError(kError, tr("Invalid assignment statement context"), 0);
        return done;
    }
    const int line = sourceLine(ctx);
    const StatementScope statement(*this, endLine(ctx));
    static const QRegularExpression directAddress(QStringLiteral("^%[A-Za-z]?[IWQMXYDT]"),
                                                  QRegularExpression::CaseInsensitiveOption);
    STParser::ExpressionContext *expression = ctx->expression();
    // Only the start of the text matters; the whole text is built only when it starts with '%'.
    if (expression && expression->getStart() && expression->getStart()->getText().rfind('%', 0) == 0
        && directAddress.match(QString::fromStdString(expression->getText()).trimmed()).hasMatch()) {
        reportError(kError,
                    tr("Direct PLC address in assignment (:= %...) is forbidden. Use a named variable bound in the "
                       "variable table instead."),
                    line);
        return done;
    }
    const PLC_VAR_PTR destination = resolveVariable(ctx->variable(), AccessUse::Place);
    if (!destination || refuseForbiddenTarget(destination, ctx->variable(), line))
        return done;
    if (ctx->REF_ASSIGN()) {
        assignReference(destination, expression, line);
        return done;
    }

    const qint32 outerKind = std::exchange(expectedKind, effectiveTypeKind(*destination));
    antlr4::tree::ParseTree *const outerExpression = std::exchange(wholeExpression, expression);
    const int errorsBefore = errorsReported;
    const antlrcpp::Any result = expression ? visit(expression) : antlrcpp::Any();
    expectedKind = outerKind;
    wholeExpression = outerExpression;
    const QString zeroDivisor = std::exchange(wholeDivisionZeroBit, QString());
    if (result.isNull()) {
        reportUnlessTold(errorsBefore, tr("Expression evaluation has no result, assigning to ") + destination->name(),
                         line);
        return done;
    }
    const PLC_VAR_PTR source = valueOfResult(result);
    if (!source) {
        reportUnlessTold(errorsBefore, tr("Expression type conversion failed, assigning to ") + destination->name(),
                         line);
        return done;
    }
    if (destination->typeKind() == PLC_TypeKind::Array || source->typeKind() == PLC_TypeKind::Array) {
        reportError(kError, tr("Array assignment not supported, assigning to ") + destination->name(), line);
        return done;
    }
    if (destination->typeKind() == PLC_TypeKind::Struct) {
        if (source->typeKind() != PLC_TypeKind::Struct)
            reportError(kError, tr("Structure assignment is on invalid type, assigning to ") + destination->name(),
                        line);
        else if (!source->dataType().equals(destination->dataType()))
            reportError(kError,
                        tr("Structure assignment is on invalid structure type, assigning to ") + destination->name(),
                        line);
        else
            (void)emitBlockCopy(source, destination, line);
        releaseTemps();
        return done;
    }
    if (destination->typeKind() == PLC_TypeKind::Bool) {
        qint64 value = 0;
        // A constant 0 or 1 is a BOOL value whatever its literal type.
        const bool literal =
            parseIntegerLiteral(source->address(), &value)
            && (source->typeKind() == PLC_TypeKind::Bool || (hasConstantValue(source) && (value == 0 || value == 1)));
        if (literal)
            emitLine((value != 0 ? QStringLiteral("SET ") : QStringLiteral("RST ")) + destination->address(), line);
        else if (source->typeKind() == PLC_TypeKind::Bool)
            emitLine(QStringLiteral("BIT_T %1 %2").arg(source->address(), destination->address()), line);
        else if (source->typeKind() == PLC_TypeKind::Reference
                 && elementTypeOf(source->dataType()).kind() == PLC_TypeKind::Bool)
            emitLine(QStringLiteral("BIT_T %1 %2").arg(operandText(source, line), destination->address()), line);
        else
            reportError(kError,
                        tr("Invalid data type assigning to %1 from %2").arg(destination->name(), source->name()), line);
        releaseTemps();
        return done;
    }

    // A BOOL variable has no number the machine's conversion would store.
    const qint32 targetKind = destination->typeKind() == PLC_TypeKind::Reference
                                  ? elementTypeOf(destination->dataType()).kind()
                                  : destination->typeKind();
    if (source->typeKind() == PLC_TypeKind::Bool && !hasConstantValue(source) && targetKind != PLC_TypeKind::Bool) {
        reportError(kError, tr("Invalid data type assigning to %1 from %2").arg(destination->name(), source->name()),
                    line);
        releaseTemps();
        return done;
    }
    const QString move = moveInstruction(source, destination, line);
    if (!move.isEmpty()) {
        const QString from = operandText(source, line);
        const QString to = operandText(destination, line);
        // A failed division leaves a quotient it writes straight into the target as it was; any other
        // line that writes the target is jumped past.
        const bool quotientLast = !ilLines.isEmpty() && ilLines.last().startsWith(QLatin1String("DIV"));
        if (retargetLastLine(move, source, from, to)) {
            if (!zeroDivisor.isEmpty() && !quotientLast) {
                leaveStatementWhereSet(zeroDivisor, line);
                ilLines.swapItemsAt(ilLines.size() - 1, ilLines.size() - 2);
            }
        } else {
            if (!zeroDivisor.isEmpty())
                leaveStatementWhereSet(zeroDivisor, line);
            emitLine(move, line);
        }
    }
    releaseTemps();
    return done;
}

// A constant and an output of a block instance written from outside would compile to a store the
// program never sees (the constant is a literal operand; the block overwrites its output).
bool ILCodeGenerator::refuseForbiddenTarget(const PLC_VAR_PTR &destination, antlr4::tree::ParseTree *target,
                                            int stLine)
{
    auto targetText = [target] { return QString::fromStdString(target->getText()); };
    if (destination->kind() == PLC_VarKind::Constant) {
        reportError(kError, tr("Assignment to the constant %1 is not allowed").arg(targetText()), stLine);
        return true;
    }
    // What an output points to is no output: a write through it reaches the place.
    if (resolvedMemberKind == PLC_VarKind::Output && !destination->name().endsWith(QLatin1Char('^'))) {
        reportError(kError,
                    tr("Output %1 of a function block instance cannot be assigned outside the block").arg(targetText()),
                    stLine);
        return true;
    }
    return false;
}

// The value just stored into a temporary by the last line goes straight to the destination.
bool ILCodeGenerator::retargetLastLine(const QString &move, const PLC_VAR_PTR &source, const QString &from,
                                       const QString &to)
{
    static const char *const moves[] = {"DMOV", "MOV", "EMOV", "TMOV", "MOVE", "$MOV"};
    if (std::none_of(std::begin(moves), std::end(moves),
                     [&](const char *m) { return move.startsWith(QLatin1String(m)); })
        || ilLines.isEmpty())
        return false;
    const QString last = ilLines.last().trimmed();
    if (last.isEmpty() || last.endsWith(QLatin1Char(':')))
        return false;
    // Read in place: the words of the line are those between blanks, and the line is rebuilt
    // only when it is retargeted.
    const int lastBlank = last.lastIndexOf(QLatin1Char(' '));
    int words = 0;
    for (int i = 0; i < last.size(); ++i)
        words += last.at(i) != QLatin1Char(' ') && (i == 0 || last.at(i - 1) == QLatin1Char(' '));
    if (words <= 2)
        return false;
    // The cheap tests first: the catalogue lookup below is a scan.
    if (last.midRef(lastBlank + 1) != from)
        return false;
    if (!source->name().startsWith(QLatin1String("TEMP_")) && !from.startsWith(QLatin1String("SD")))
        return false;
    const QStringRef firstWord = last.leftRef(last.indexOf(QLatin1Char(' ')));
    const QString mnemonic = firstWord.left(firstWord.indexOf(QLatin1Char('@'))).toString().toUpper();
    static const QStringList flowWords = {QStringLiteral("RET"), QStringLiteral("FBRET"), QStringLiteral("EXIT"),
                                          QStringLiteral("CALL")};
    if (mnemonic.startsWith(QLatin1String("JMP")) || mnemonic.startsWith(QLatin1String("CJ"))
        || flowWords.contains(mnemonic))
        return false;
    if (const PLCFun *definition =
            findInstruction(mnemonic, InstructionFamily::FunctionBlock | InstructionFamily::Function)) {
        const int position = words - 2 - (definition->extensible() ? 1 : 0);
        const QList<InstructionParam> &inputs = definition->inputParams();
        if (position < 0 || position >= definition->inputParamCount() || position >= inputs.size())
            return false;
        const qint32 attribute = inputs.at(position).attribute();
        if (attribute != 1 && attribute != 7)
            return false;
    }
    if (last.contains(QLatin1String("  "))) {
        QStringList parts = last.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        parts.last() = to;
        ilLines.last() = parts.join(QLatin1Char(' '));
    } else {
        ilLines.last() = last.left(lastBlank + 1) + to;
    }
    return true;
}

void ILCodeGenerator::assignReference(const PLC_VAR_PTR &destination, STParser::ExpressionContext *expression,
                                      int line)
{
    if (destination->typeKind() != PLC_TypeKind::Reference) {
        reportError(kError, tr("REF= assignment requires a REFERENCE  variable on the left side"), line);
        return;
    }
    const PLC_VAR_PTR source = expression ? valueOfResult(visit(expression)) : nullptr;
    if (!source) {
        releaseTemps();
        return;
    }
    if (hasConstantValue(source)) {
        reportError(kError, tr("Constant assignment is not allowed"), line);
        releaseTemps();
        return;
    }
    QString reason;
    if (checkTypeCompatibility(source->dataType(), destination->dataType().referencedType(), QString(), &reason)
        != CompatibilityScore::Exact) {
        reportError(kError, reason, line);
        releaseTemps();
        return;
    }
    if (source->typeKind() == PLC_TypeKind::Reference
        || elementTypeOf(source->dataType()).kind() == PLC_TypeKind::Pointer)
        emitLine(QStringLiteral("DMOV %1 %2").arg(source->address(), destination->address()), line);
    else
        (void)emitAddressOf(source->address(), destination->address(), line);
    releaseTemps();
}

// A condition of another type would be tested by its lowest bit only, or fail in the assembler.
bool ILCodeGenerator::isBoolCondition(const PLC_VAR_PTR &condition, const char *statement, int stLine)
{
    const PLC_DataType declared = condition->dataType();
    const PLC_DataType type = declared.kind() == PLC_TypeKind::Reference ? declared.referencedType() : declared;
    if (type.kind() == PLC_TypeKind::Bool)
        return true;
    const QString typeText = type.name().isEmpty() ? kindName(type.kind()) : type.name();
    reportError(kError, tr("%1 condition must be BOOL, not %2").arg(QLatin1String(statement), typeText), stLine);
    return false;
}

// ---------------------------------------------------------------- IF

antlrcpp::Any ILCodeGenerator::visitIfStmt(STParser::IfStmtContext *ctx)
{
    const antlrcpp::Any done(nullptr);
    const NestingLevel level(openStatements);
    if (!generateCode || !ctx)
        return done;
    const int line = sourceLine(ctx);
    // A condition read outside an array takes no branch.
    const StatementScope statement(*this, endLine(ctx));
    const QString end = newLabel();
    // The rule's children are listed once: asking for the i-th expression walks them all again.
    const std::vector<STParser::ExpressionContext *> conditions = ctx->expression();
    const std::vector<STParser::StatementListContext *> bodies = ctx->statementList();
    if (conditions.empty() || bodies.empty()) {
        reportError(kError, tr("IF statement has invalid context"), line);
        return done;
    }
    std::vector<std::pair<STParser::ExpressionContext *, STParser::StatementListContext *>> branches;
    branches.emplace_back(conditions[0], bodies[0]);
    const size_t elsifCount = ctx->ELSIF().size();
    for (size_t i = 1; i <= elsifCount; ++i) {
        if (i < conditions.size() && i < bodies.size())
            branches.emplace_back(conditions[i], bodies[i]);
        else
            reportError(kError, tr("ELSIF statement has invalid context"), line);
    }
    for (const auto &branch : branches) {
        const QString next = newLabel();
        const int conditionLine = sourceLine(branch.first);
        const int errorsBefore = errorsReported;
        const PLC_VAR_PTR condition = resultVariable(visit(branch.first), conditionLine);
        if (!condition) {
            reportUnlessTold(errorsBefore, tr("IF/ELSIF condition expression evaluation has no result"),
                             conditionLine);
            continue;
        }
        if (!isBoolCondition(condition, branch.first == conditions[0] ? "IF" : "ELSIF", conditionLine)) {
            releaseTemps();
            continue;
        }
        emitLine(QStringLiteral("JMPN %1 %2").arg(operandText(condition, conditionLine), next), conditionLine);
        visit(branch.second);
        const int bodyEnd = endLine(branch.second);
        emitLine(QStringLiteral("JMP SM0 ") + end, bodyEnd);
        emitLine(next + QLatin1Char(':'), bodyEnd);
        releaseTemps();
    }
    if (ctx->ELSE())
        visit(bodies.back());
    emitLine(end + QLatin1Char(':'), endLine(ctx));
    releaseTemps();
    return done;
}

// ---------------------------------------------------------------- CASE

antlrcpp::Any ILCodeGenerator::visitCaseStmt(STParser::CaseStmtContext *ctx)
{
    const antlrcpp::Any done(nullptr);
    const NestingLevel level(openStatements);
    if (!ctx || !generateCode)
        return done;
    const int line = sourceLine(ctx);
    // A selector read outside an array takes no branch.
    const StatementScope statement(*this, endLine(ctx));
    const QString end = newLabel();
    const QString elseLabel = newLabel();
    if (!ctx->expression()) {
        reportError(kError, tr("CASE expression is null"), line);
        visitChildren(ctx);
        return done;
    }
    const int errorsBefore = errorsReported;
    const PLC_VAR_PTR selector = valueOfResult(visit(ctx->expression()));
    // Out of temporaries, the branches would only say so again, each nested one.
    if (temporariesRanOut) {
        releaseTemps();
        return done;
    }
    if (!selector) {
        reportUnlessTold(errorsBefore, tr("CASE expression evaluation has no result"), line);
        releaseTemps();
        visitChildren(ctx);
        return done;
    }
    const PLC_DataType selectorType = withoutReference(selector->dataType());
    if (!isIntegerLike(selectorType)) {
        reportError(kError, tr("CASE selector must be an integer or enum type;  other type not supported"), line);
        releaseTemps();
        visitChildren(ctx);
        return done;
    }
    const PLC_VAR_PTR copy = allocTemp(selectorType, line);
    if (!copy) {
        releaseTemps();
        return done;
    }
    if (!emitAssign(selector, copy, line)) {
        // Without the copy no label can be tested; the compile must not pass silently.
        reportError(kError, tr("CASE selector could not be copied into a temporary register"), line);
        releaseTemps();
        visitChildren(ctx);
        return done;
    }

    std::vector<CaseEntry> entries;
    bool ranges = false;
    bool allKnown = true;
    for (STParser::CaseElementContext *element : ctx->caseElement()) {
        if (!element->caseLabel())
            continue;
        for (STParser::CaseLabelItemContext *item : element->caseLabel()->caseLabelItem()) {
            const antlrcpp::Any value = visit(item);
            CaseEntry entry;
            entry.body = element->caseStatementList();
            entry.line = sourceLine(item);
            if (value.is<std::vector<PLC_VAR_PTR>>()) {
                const auto bounds = value.as<std::vector<PLC_VAR_PTR>>();
                if (bounds.size() != 2)
                    continue;
                entry.low = bounds[0];
                entry.high = bounds[1];
                ranges = true;
            } else if (PLC_VAR_PTR single = valueOfResult(value)) {
                entry.low = single;
            } else {
                continue;
            }
            // Bisection needs the labels' real values; a label known only at run time is tested in turn.
            if (!caseLabelValue(entry.low, entry.key))
                allKnown = false;
            entries.push_back(entry);
        }
    }
    const bool chain = ranges || !allKnown;
    if (!chain)
        std::stable_sort(entries.begin(), entries.end(),
                         [](const CaseEntry &a, const CaseEntry &b) { return a.key < b.key; });

    CaseDispatch dispatch{copy, end, ctx->ELSE() ? elseLabel : end, chain};
    if (entries.empty())
        emitLine(QStringLiteral("JMP SM0 ") + dispatch.notFound, line);
    else
        emitCaseDispatch(entries, 0, int(entries.size()) - 1, dispatch);
    if (ctx->ELSE()) {
        emitLine(elseLabel + QLatin1Char(':'), line);
        visitPresent(ctx->caseStatementList());
    }
    emitLine(end + QLatin1Char(':'), endLine(ctx));
    releaseTemps();
    return done;
}

bool ILCodeGenerator::emitCaseTest(const char *name, const CaseDispatch &dispatch, const PLC_VAR_PTR &value,
                                   const QString &target, int line)
{
    bool handled = false;
    const PLC_VAR_PTR flag = emitStandardCall(QString::fromLatin1(name), {dispatch.selector, value}, line, &handled,
                                              false);
    if (!handled || !flag) {
        // Out of temporaries the shortage has been told, with the nesting that holds them.
        if (!temporariesRanOut)
            reportError(kError,
                        tr("Failed to generate %1 comparison instruction for CASE stmt").arg(QLatin1String(name)), line);
        return false;
    }
    emitLine(QLatin1String("JMP ") + flag->address() + QLatin1Char(' ') + target, line);
    return true;
}

void ILCodeGenerator::emitCaseBody(const CaseEntry &entry, const CaseDispatch &dispatch)
{
    if (entry.body)
        visit(entry.body);
    emitLine(QStringLiteral("JMP SM0 ") + dispatch.end, entry.body ? endLine(entry.body) : entry.line);
}

void ILCodeGenerator::emitCaseDispatch(const std::vector<CaseEntry> &entries, int lo, int hi,
                                       const CaseDispatch &dispatch)
{
    if (hi < lo) {
        emitLine(QStringLiteral("JMP SM0 ") + dispatch.notFound, entries[size_t(qMax(lo - 1, 0))].line);
        return;
    }
    if (dispatch.chain || hi - lo + 1 <= 3) {
        for (int i = lo; i <= hi; ++i) {
            const CaseEntry &entry = entries[size_t(i)];
            const QString next = newLabel();
            if (entry.high) {
                if (!emitCaseTest("LT", dispatch, entry.low, next, entry.line)
                    || !emitCaseTest("GT", dispatch, entry.high, next, entry.line))
                    return;
            } else if (!emitCaseTest("NE", dispatch, entry.low, next, entry.line)) {
                return;
            }
            emitCaseBody(entry, dispatch);
            emitLine(next + QLatin1Char(':'), entry.line);
        }
        emitLine(QStringLiteral("JMP SM0 ") + dispatch.notFound, entries[size_t(hi)].line);
        return;
    }
    const QString less = newLabel();
    const QString greater = newLabel();
    const int mid = lo + (hi - lo) / 2;
    const CaseEntry &pivot = entries[size_t(mid)];
    if (!emitCaseTest("LT", dispatch, pivot.low, less, pivot.line)
        || !emitCaseTest("GT", dispatch, pivot.low, greater, pivot.line))
        return;
    emitCaseBody(pivot, dispatch);
    emitLine(less + QLatin1Char(':'), pivot.line);
    emitCaseDispatch(entries, lo, mid - 1, dispatch);
    emitLine(greater + QLatin1Char(':'), pivot.line);
    emitCaseDispatch(entries, mid + 1, hi, dispatch);
}

antlrcpp::Any ILCodeGenerator::visitCaseElement(STParser::CaseElementContext *ctx)
{
    const antlrcpp::Any done(nullptr);
    const int line = sourceLine(ctx);
    const QString label = newLabel();
    if (!ctx->caseLabel()) {
        reportError(kError, tr("caseLabel is null"), line);
        visitChildren(ctx);
        return done;
    }
    const antlrcpp::Any value = visit(ctx->caseLabel());
    if (value.isNull() || !valueOfResult(value)) {
        reportError(kError,
                    value.isNull() ? tr("caseLabel evaluation has no result") : tr("Case label variable is null"),
                    line);
        visitChildren(ctx);
        return done;
    }
    emitLine(label + QLatin1Char(':'), line);
    visitPresent(ctx->caseStatementList());
    // Reached only after the CASE failed: a jump to no label would be taken for a program.
    if (caseEndLabel.isEmpty())
        reportError(kError, tr("CASE branch outside a compiled CASE statement has no end label"), line);
    else
        emitLine(QStringLiteral("JMP SM0 ") + caseEndLabel, endLine(ctx->caseStatementList()));
    return done;
}

antlrcpp::Any ILCodeGenerator::visitCaseLabel(STParser::CaseLabelContext *ctx)
{
    if (ctx->caseLabelItem().empty()) {
        reportError(kError, tr("caseLabel has no valid label item"), sourceLine(ctx));
        return antlrcpp::Any();
    }
    return visit(ctx->caseLabelItem(0));
}

antlrcpp::Any ILCodeGenerator::visitCaseLabelItem(STParser::CaseLabelItemContext *ctx)
{
    const int line = sourceLine(ctx);
    if (ctx->typedLiteral())
        return visit(ctx->typedLiteral());
    if (antlr4::tree::TerminalNode *id = ctx->ID()) {
        const QString name = QString::fromStdString(id->getText());
        if (const PLC_VAR_PTR variable = blockVariableNamed(name))
            return makeValueResult(variable);
        if (const PLC_VAR_PTR global = plcVariableNamed(name); global && global->kind() == PLC_VarKind::Constant)
            return makeValueResult(global);
        reportError(kError, tr("Unresolved case label ") + name + tr(" (use TypeName#Value for qualified enum)"), line);
        return makeValueResult(makeIntConstant(0, PLC_TypeKind::Int));
    }
    // The sign of each constant is the terminal right before it.
    std::vector<PLC_VAR_PTR> values;
    bool negate = false;
    for (antlr4::tree::ParseTree *child : ctx->children) {
        if (auto *terminal = dynamic_cast<antlr4::tree::TerminalNode *>(child)) {
            negate = terminal->getText() == "-";
            continue;
        }
        auto *constant = dynamic_cast<STParser::ConstantContext *>(child);
        if (!constant)
            continue;
        PLC_VAR_PTR value = valueOfResult(visit(constant));
        if (!value || isRealLiteral(value->address())) {
            reportError(kError, tr("caseLabelItem has no valid value"), line);
            return antlrcpp::Any();
        }
        if (negate) {
            const QString text = value->address();
            if (text.startsWith(QLatin1Char('K')))
                value->setAddress(QStringLiteral("K-") + text.mid(1));
            else if (!text.startsWith(QLatin1Char('-')))
                value->setAddress(QLatin1Char('-') + text);
        }
        negate = false;
        values.push_back(value);
    }
    if (values.empty()) {
        reportError(kError, tr("caseLabelItem has no valid value"), line);
        return antlrcpp::Any();
    }
    if (ctx->DOTDOT() && values.size() == 2)
        return antlrcpp::Any(values);
    return makeValueResult(values.front());
}

// ---------------------------------------------------------------- loops

PLC_VAR_PTR ILCodeGenerator::spillForBound(const PLC_VAR_PTR &value, int line)
{
    if (!value)
        return nullptr;
    if (hasConstantValue(value))
        return value;
    // Evaluated once: a bound the body changes, or a temporary the body reuses, must not move
    // the end of the loop.
    QString address = value->address();
    if (address.startsWith(QLatin1Char('*')))
        address.remove(0, 1);
    const PLC_VAR_PTR spill = address.startsWith(QLatin1String("SM"), Qt::CaseInsensitive)
                                  ? allocTempFlag(line)
                                  : allocTemp(value->dataType(), line);
    if (!spill) {
        reportError(kError, tr("Failed to allocate temporary register for FOR loop bound"), line);
        return nullptr;
    }
    bool copied = false;
    if (isBlockKind(withoutReference(value->dataType()).kind())) {
        copied = emitBlockCopy(value, spill, line);
    } else {
        const QString move = moveInstruction(value, spill, line);
        copied = !move.isEmpty();
        if (copied)
            emitLine(move, line);
    }
    if (!copied) {
        reportError(kError, tr("Failed to spill FOR loop bound to temporary register"), line);
        return nullptr;
    }
    return spill;
}

namespace {

bool namesVariable(antlr4::tree::ParseTree *node, const QString &name)
{
    return sttree::ruleIndex(node) == STParser::RuleVariable
           && QString::fromStdString(sttree::joinedText(node)).compare(name, Qt::CaseInsensitive) == 0;
}

bool mentions(antlr4::tree::ParseTree *node, const QString &name)
{
    if (namesVariable(node, name))
        return true;
    for (antlr4::tree::ParseTree *child : node->children) {
        if (mentions(child, name))
            return true;
    }
    return false;
}

// Whether statements may change the variable named: an assignment to it, a FOR over it, a call
// argument or an address that names it, a reference made, a write through a pointer or to a
// reference or onto it (`indirect` tells which targets may), or any call, which may write a global.
// An answer to be safe with: a loop whose counter nothing changes keeps it within its range.
bool mayChange(antlr4::tree::ParseTree *node, const QString &name, const std::function<bool(const QString &)> &indirect)
{
    const std::ptrdiff_t rule = sttree::ruleIndex(node);
    if (rule == sttree::kNotARule)
        return false;
    auto *ctx = static_cast<antlr4::ParserRuleContext *>(node);
    if (rule == STParser::RuleCallStmt || rule == STParser::RuleFunctionCall)
        return true;
    if (rule == STParser::RuleAssignmentStmt && !ctx->children.empty()) {
        const QString target = QString::fromStdString(sttree::joinedText(ctx->children[0]));
        if (sttree::tokenChild(ctx, STParser::REF_ASSIGN) || namesVariable(ctx->children[0], name)
            || target.contains(QLatin1Char('^')) || indirect(target))
            return true;
    }
    if (rule == STParser::RuleForStmt && ctx->children.size() > 1 && namesVariable(ctx->children[1], name))
        return true;
    if ((rule == STParser::RuleParameterList || (rule == STParser::RulePrimaryExpr && sttree::tokenChild(ctx, STParser::ADR)))
        && mentions(node, name))
        return true;
    for (antlr4::tree::ParseTree *child : node->children) {
        if (mayChange(child, name, indirect))
            return true;
    }
    return false;
}

// The value of a constant step, when the step is one (no step counts 1).
bool constantStep(const PLC_VAR_PTR &step, qint64 *value)
{
    *value = 1;
    return !step || (hasConstantValue(step) && parseIntegerLiteral(step->address(), value));
}

} // namespace

// Whether a write to the target may land on the counter: the target's variable is a reference
// or a pointer, shares a register with the counter, or is none of the block's (a device operand).
bool ILCodeGenerator::mayWriteCounter(const QString &target, const PLC_VAR_PTR &counter) const
{
    static const QRegularExpression selector(QStringLiteral("[\\[.^]"));
    // The D registers a variable at a D address takes; none for any other.
    auto registers = [](const PLC_VAR_PTR &v, int *first, int *last) {
        static const QRegularExpression dataWord(QStringLiteral("^D(\\d+)$"));
        const QRegularExpressionMatch match = dataWord.match(v->address());
        if (!match.hasMatch())
            return false;
        *first = match.captured(1).toInt();
        *last = *first + std::max(1, int(v->dataType().wordCount())) - 1;
        return true;
    };
    const QString base = target.section(selector, 0, 0);
    for (const PLC_VAR_PTR &v : variableList) {
        if (!v || v->name().compare(base, Qt::CaseInsensitive) != 0)
            continue;
        const qint32 kind = v->dataType().kind();
        if (PLC_TypeKind::isPointerOrReference(kind))
            return true;
        // The counter itself, which the operand resolved for the loop copies: an assignment that
        // names it is told by mayChange.
        const bool counterItself = v->name().compare(counter->name(), Qt::CaseInsensitive) == 0;
        int first = 0, last = 0, counterFirst = 0, counterLast = 0;
        if (!counterItself && registers(v, &first, &last) && registers(counter, &counterFirst, &counterLast))
            return first <= counterLast && counterFirst <= last;
        return !counterItself && !counter->address().isEmpty() && v->address() == counter->address();
    }
    return true;
}

PLC_VAR_PTR ILCodeGenerator::emitForArithmetic(const char *name, const PLC_VAR_PTR &left, const PLC_VAR_PTR &right,
                                               int line)
{
    bool handled = false;
    const PLC_VAR_PTR result = emitStandardCall(QString::fromLatin1(name), {left, right}, line, &handled, false);
    if ((!handled || !result) && !temporariesRanOut)
        reportError(kError, tr("Failed to generate comparison instruction for FOR loop"), line);
    return handled ? result : nullptr;
}

// The same with its result written into `target`, of the result's own type: the two signs of a step
// known only at run time share what each computes.
bool ILCodeGenerator::emitForArithmeticInto(const char *name, const PLC_VAR_PTR &left, const PLC_VAR_PTR &right,
                                            const PLC_VAR_PTR &target, int line)
{
    bool handled = false;
    const int refusals = int(errorLines.size());
    (void)emitStandardCallFormal(QString::fromLatin1(name), {{QStringLiteral("IN1"), left}, {QStringLiteral("IN2"), right}},
                                 {{QStringLiteral("OUT"), target}}, line, &handled, true);
    if ((!handled || int(errorLines.size()) != refusals) && !temporariesRanOut)
        reportError(kError, tr("Failed to generate comparison instruction for FOR loop"), line);
    return handled && int(errorLines.size()) == refusals;
}

// For a constant step: the counter value from which on (rising) or down to which (falling) a pass
// is the last, as it comes within one step of the end value; counted once, before the loop, and
// kept inside the counter's type, so that the test of a pass is one comparison. Null where the
// counter is no integer of at most 32 bits.
PLC_VAR_PTR ILCodeGenerator::emitForThreshold(const PLC_VAR_PTR &control, const PLC_VAR_PTR &last, qint64 step,
                                              int line)
{
    const qint32 kind = effectiveTypeKind(*control);
    qint64 low = 0;
    qint64 high = 0;
    if (!integerKindRange(kind, &low, &high))
        return nullptr;
    const qint64 reach = (step < 0 ? -step : step) - 1;
    const qint64 limit = step > 0 ? low : high;
    if (reach == 0)
        return last;
    if (reach > high - low)
        return makeIntConstant(limit, kind);
    if (hasConstantValue(last)) {
        const qint64 end = std::clamp(constIntValue(last), low, high);
        return makeIntConstant(std::clamp(step > 0 ? end - reach : end + reach, low, high), kind);
    }
    const PLC_VAR_PTR threshold = allocTemp(withoutReference(control->dataType()), line);
    if (!threshold || !emitAssign(makeIntConstant(limit, kind), threshold, line))
        return nullptr;
    const QString kept = newLabel();
    const PLC_VAR_PTR beyond = emitForArithmetic(step > 0 ? "LT" : "GT", last,
                                                 makeIntConstant(step > 0 ? low + reach : high - reach, kind), line);
    if (!beyond)
        return nullptr;
    emitLine(QStringLiteral("JMP %1 %2").arg(beyond->address(), kept), line);
    const PLC_VAR_PTR moved = emitForArithmetic(step > 0 ? "SUB" : "ADD", last, makeIntConstant(reach, kind), line);
    if (!moved || !emitAssign(moved, threshold, line))
        return nullptr;
    emitLine(kept + QLatin1Char(':'), line);
    return threshold;
}

// For a step known only at run time: whether it rises, and the counter value from which on
// (rising) or down to which (falling) a pass is the last, as emitForThreshold gives for a
// constant step. Both are counted once, before the loop, so that a pass tests one flag and one
// comparison; a counter moved past the end by the body ends the loop as well. Each sign's part
// then tests the first pass, leaving for `exit` where the counter's start lies past the end.
// From a constant start to a constant end that test is known: a step of the sign whose loop is
// not entered leaves at once, and where only one sign enters no flag is made, so that a pass
// tests one comparison as with a constant step.
// `step` is the step in the counter's type, `ownStep` as written: its sign is the step's own,
// also where the counter has none (an INT -3 counts a UINT down).
bool ILCodeGenerator::emitForRunTimeThreshold(const PLC_VAR_PTR &control, const PLC_VAR_PTR &start,
                                              const PLC_VAR_PTR &last, const PLC_VAR_PTR &step,
                                              const PLC_VAR_PTR &ownStep, const QString &exit, StepSigns *signs,
                                              PLC_VAR_PTR *threshold, int line)
{
    const PLC_DataType type = withoutReference(control->dataType());
    const qint32 kind = effectiveTypeKind(type);
    qint64 low = 0;
    qint64 high = 0;
    if (!integerKindRange(kind, &low, &high))
        return false;
    // A step of no integer type (a REAL) has the sign of its value in the counter's type.
    const bool ownSign = PLC_TypeKind::isMachineInteger(effectiveTypeKind(*ownStep));
    const PLC_VAR_PTR &signedStep = ownSign ? ownStep : step;
    const qint32 ownKind = effectiveTypeKind(*signedStep);
    qint64 ownLow = 0;
    qint64 ownHigh = 0;
    if (!integerKindRange(ownKind, &ownLow, &ownHigh))
        ownHigh = high;
    const bool knownEnd = hasConstantValue(last) && inConstantRange(constIntValue(last), kind);
    const bool knownStart = knownEnd && hasConstantValue(start) && inConstantRange(constIntValue(start), kind);
    const bool entersRising = !knownStart || constIntValue(start) <= constIntValue(last);
    const bool entersFalling = !knownStart || constIntValue(start) >= constIntValue(last);
    *threshold = allocTemp(type, line);
    const PLC_VAR_PTR beyondEnd = knownStart ? nullptr : allocTempFlag(line);
    if (!*threshold || (!knownStart && !beyondEnd))
        return false;
    // The last pass starts one step short of the end, past it by one: last + 1 - step rising,
    // last - 1 - step falling, counted round the counter's width. A step of no sign never falls; a
    // zero one makes each pass the last: beside a rising part its pass needs no threshold.
    signs->fallingIsLast = !PLC_TypeKind::isSignedInteger(ownKind) && entersRising && entersFalling;
    auto part = [&](bool up) {
        const qint64 limit = up ? low : high;
        if (!up && !PLC_TypeKind::isSignedInteger(ownKind))
            return (signs->fallingIsLast || emitAssign(makeIntConstant(limit, kind), *threshold, line))
                   && (!beyondEnd || emitForArithmeticInto("LT", control, last, beyondEnd, line));
        const PLC_VAR_PTR beside =
            knownEnd ? makeIntConstant(atWidth(constIntValue(last) + (up ? 1 : -1), kind), kind)
                     : emitForArithmetic(up ? "ADD" : "SUB", last, makeIntConstant(1, kind), line);
        if (!beside || !emitForArithmeticInto("SUB", beside, step, *threshold, line))
            return false;
        // The end moved by the step wraps round the width where it passes the type's limit: then
        // it lies on the other side of the end, and every pass from the limit on is the last. A
        // rising step of the counter's range that stays above the limit from a constant end on
        // never wraps; a falling one may be zero.
        const bool wraps = !up || !knownEnd || ownHigh > high || constIntValue(last) + 1 - ownHigh < low;
        if (wraps) {
            const PLC_VAR_PTR beyond = emitForArithmetic(up ? "GT" : "LT", *threshold, last, line);
            if (!beyond)
                return false;
            const QString kept = newLabel();
            emitLine(QStringLiteral("JMPN %1 %2").arg(beyond->address(), kept), line);
            if (!emitAssign(makeIntConstant(limit, kind), *threshold, line))
                return false;
            emitLine(kept + QLatin1Char(':'), line);
        }
        // Past the end already: the loop is not entered. Both signs' tests set one flag.
        return !beyondEnd || emitForArithmeticInto(up ? "GT" : "LT", control, last, beyondEnd, line);
    };
    if (entersRising != entersFalling) {
        signs->falls = entersFalling;
        return emitForTest(entersRising ? "LE" : "GT", signedStep, makeIntConstant(0, ownKind), exit, line)
               && part(entersRising);
    }
    signs->rising = emitForArithmetic("GT", signedStep, makeIntConstant(0, ownKind), line);
    if (!signs->rising
        || !emitStepSignBranch(signs->rising, [&] { return part(true); }, [&] { return part(false); }, line))
        return false;
    if (beyondEnd)
        emitLine(QStringLiteral("JMP %1 %2").arg(beyondEnd->address(), exit), line);
    return true;
}

// The counter advanced by the step in its own width.
bool ILCodeGenerator::emitForIncrement(const PLC_VAR_PTR &control, const PLC_VAR_PTR &step, int line)
{
    const qint32 kind = effectiveTypeKind(*control);
    qint64 stepValue = 1;
    const bool fixed = constantStep(step, &stepValue);
    if (kindStandardBits(kind) == 8) {
        // A constant step as a value of the counter's own type, a falling one wrapped round it.
        const qint64 wrapped = kind == PLC_TypeKind::Sint ? qint64(qint8(stepValue)) : qint64(quint8(stepValue));
        const PLC_VAR_PTR addend = fixed ? makeIntConstant(wrapped, kind) : step;
        const PLC_VAR_PTR sum = emitForArithmetic("ADD", control, addend, line);
        return sum && emitAssign(sum, control, line);
    }
    // A constant step as a value of the counter's width: a falling one of an unsigned counter
    // wraps round it (BY -65535 of a WORD adds 1), which the machine's constants hold.
    qint64 low = 0;
    qint64 high = 0;
    const PLC_VAR_PTR addend = fixed && integerKindRange(kind, &low, &high) ? makeIntConstant(atWidth(stepValue, kind), kind)
                               : step                                      ? step
                                                                           : makeIntConstant(1, kind);
    const bool doubleWord = isDoubleWordVar(control);
    PLC_VAR_PTR operand = addend;
    if (doubleWord && !isDoubleWordVar(addend) && !hasConstantValue(addend)) {
        operand = coerceToType(addend, typeForKind(PLC_TypeKind::Dint), line);
        if (!operand) {
            reportError(kError, tr("Failed to promote parameter type, assigning to ") + addend->name(), line);
            return false;
        }
    }
    emitLine(QStringLiteral("%1 %2 %3 %3").arg(doubleWord ? QStringLiteral("DADD") : QStringLiteral("ADD"),
                                               operandText(operand, line), operandText(control, line)),
             line);
    return true;
}

// The code of a step whose sign is known only at run time, by the flag that it rises: one part
// for a rising count, one for a falling one.
bool ILCodeGenerator::emitStepSignBranch(const PLC_VAR_PTR &rising, const std::function<bool()> &up,
                                         const std::function<bool()> &down, int line)
{
    const QString joined = newLabel();
    const QString falling = newLabel();
    emitLine(QStringLiteral("JMPN %1 %2").arg(rising->address(), falling), line);
    if (!up())
        return false;
    emitLine(QStringLiteral("JMP SM0 ") + joined, line);
    emitLine(falling + QLatin1Char(':'), line);
    if (!down())
        return false;
    emitLine(joined + QLatin1Char(':'), line);
    return true;
}

bool ILCodeGenerator::emitForTest(const char *name, const PLC_VAR_PTR &left, const PLC_VAR_PTR &right,
                                  const QString &target, int line)
{
    bool handled = false;
    const PLC_VAR_PTR flag = emitStandardCall(QString::fromLatin1(name), {left, right}, line, &handled, false);
    if (!handled || !flag) {
        if (!temporariesRanOut)
            reportError(kError, tr("Failed to generate comparison instruction for FOR loop"), line);
        return false;
    }
    emitLine(QLatin1String("JMP ") + flag->address() + QLatin1Char(' ') + target, line);
    return true;
}

antlrcpp::Any ILCodeGenerator::visitForStmt(STParser::ForStmtContext *ctx)
{
    const antlrcpp::Any done(nullptr);
    const NestingLevel level(openStatements);
    if (!ctx || !ctx->variable()) {
        reportError(kError, tr("Invalid FOR statement context, no variable defined"), 0);
        return done;
    }
    const int line = sourceLine(ctx);
    if (!generateCode)
        return done;
    // A bound or step read outside an array leaves the loop not entered, its counter as it was.
    const StatementScope statement(*this, endLine(ctx));
    const PLC_VAR_PTR control = resolveVariable(ctx->variable());
    if (!control || !ctx->expression(0) || !ctx->expression(1)
        || refuseForbiddenTarget(control, ctx->variable(), line))
        return done;
    // A REAL counter never lands on its end value, and the machine has no 64-bit counter.
    {
        qint64 low = 0;
        qint64 high = 0;
        const PLC_DataType type = withoutReference(control->dataType());
        if (!integerKindRange(effectiveTypeKind(type), &low, &high)) {
            reportError(kError,
                        tr("The FOR counter %1 is %2: a FOR counts with an integer of at most 32 bits "
                           "(SINT to UDINT, BYTE to DWORD)")
                            .arg(control->name(), typeDisplayName(type)),
                        line);
            return done;
        }
    }
    int errorsBefore = errorsReported;
    const PLC_VAR_PTR start = valueOfResult(visit(ctx->expression(0)));
    PLC_VAR_PTR last = valueOfResult(visit(ctx->expression(1)));
    if (!start || !last) {
        reportUnlessTold(errorsBefore, tr("FOR initial/end value evaluation has no result"), line);
        return done;
    }
    PLC_VAR_PTR step;
    if (ctx->BY()) {
        errorsBefore = errorsReported;
        step = ctx->expression(2) ? valueOfResult(visit(ctx->expression(2))) : nullptr;
        if (!step) {
            reportUnlessTold(errorsBefore, tr("FOR step value evaluation has no result"), line);
            return done;
        }
    }
    // The end value in the counter's type, so that every test of the loop compares in that type.
    const PLC_DataType counterType = withoutReference(control->dataType());
    if (!hasConstantValue(last) && isIntegerLike(counterType)
        && effectiveTypeKind(*last) != effectiveTypeKind(counterType)) {
        last = coerceToType(last, counterType, line);
        if (!last) {
            reportError(kError, tr("Failed to promote parameter type, assigning to ") + control->name(), line);
            return done;
        }
    }
    last = spillForBound(last, line);
    if (!last)
        return done;
    qint64 stepValue = 1;
    const bool fixedStep = constantStep(step, &stepValue);
    if (fixedStep && stepValue == 0) {
        reportError(kError, tr("FOR step must not be zero"), line);
        return done;
    }
    // The counter is an integer of at most 32 bits, as told above.
    PLC_VAR_PTR threshold;
    StepSigns signs;
    signs.falls = stepValue < 0;
    const PLC_VAR_PTR &rising = signs.rising;
    // A step known only at run time tests the first pass with its sign's count, before the loop.
    QString exit = fixedStep ? QString() : newLabel();
    if (fixedStep) {
        threshold = emitForThreshold(control, last, stepValue, line);
        if (!threshold)
            return done;
    } else {
        // The step in the counter's type, once: the passes add it as it is.
        const PLC_VAR_PTR ownStep = step;
        if (effectiveTypeKind(*step) != effectiveTypeKind(counterType)) {
            step = coerceToType(step, counterType, line);
            if (!step) {
                reportError(kError,
                            tr("The FOR step %1 is %2, which the counter %3 of %4 does not take: give the step "
                               "the counter's type")
                                .arg(QString::fromStdString(sttree::joinedText(ctx->expression(2))),
                                     typeDisplayName(ownStep->dataType()), control->name(),
                                     typeDisplayName(counterType)),
                            line);
                return done;
            }
        }
        // Evaluated once, as the end value is: a conversion has made the step's own copy already.
        if (step->address() == ownStep->address())
            step = spillForBound(step, line);
        if (!step)
            return done;
        // The counter starts before the step's sign is known: each sign's part tests the first pass.
        if (!emitAssign(start, control, line)
            || !emitForRunTimeThreshold(control, start, last, step, ownStep, exit, &signs, &threshold, line))
            return done;
    }
    // A counter that only the loop changes, between constants, stays within them: an index of it
    // needs no bound check where they lie inside the array.
    const bool counted = fixedStep && hasConstantValue(start) && hasConstantValue(last)
                         && !control->name().isEmpty() && ctx->statementList()
                         && !mayChange(ctx->statementList(), control->name(), [&](const QString &target) {
                                return mayWriteCounter(target, control);
                            });
    if (counted) {
        const qint64 first = constIntValue(start);
        const qint64 end = constIntValue(last);
        countedRanges.push_back({control, std::min(first, end), std::max(first, end)});
    }
    const auto uncount = sttree::onExit([&] {
        if (counted)
            countedRanges.pop_back();
    });
    beginTempScope();
    const QString head = newLabel();
    if (exit.isEmpty())
        exit = newLabel();
    const QString cont = newLabel();
    exitLabels.push_back(exit);
    continueLabels.push_back(cont);
    if (fixedStep && !emitAssign(start, control, line))
        return closeLoop();
    // The first pass of a constant step is tested here; later passes by the test before the
    // increment, so the jump back goes past it.
    if (fixedStep) {
        emitLine(newLabel() + QLatin1Char(':'), line);
        if (!emitForTest(stepValue < 0 ? "LT" : "GT", control, last, exit, line))
            return closeLoop();
    }
    emitLine(head + QLatin1Char(':'), line);

    visitPresent(ctx->statementList());
    const int bodyEnd = endLine(ctx->statementList());
    emitLine(cont + QLatin1Char(':'), bodyEnd);
    // The last pass still increments, so the control variable ends one step past the end value;
    // only the jump back is left out. A pass that goes on increments at one place, where a step to
    // the loop's next pass halts; with a step known only at run time the falling test joins it by
    // its own jump, so that a pass of either sign tests one flag and one comparison.
    // A falling pass that is always the last goes to the last increment at once.
    const QString lastPass = newLabel();
    const bool fallingTest = rising && !signs.fallingIsLast;
    const QString falling = fallingTest ? newLabel() : QString();
    const QString goesOn = fallingTest ? newLabel() : QString();
    if (rising)
        emitLine(QStringLiteral("JMPN %1 %2").arg(rising->address(), fallingTest ? falling : lastPass), bodyEnd);
    if (!emitForTest(!rising && signs.falls ? "LE" : "GE", control, threshold, lastPass, line))
        return closeLoop();
    if (fallingTest)
        emitLine(goesOn + QLatin1Char(':'), line);
    ilPassLineMap[line] = {ilLineCount + 1};
    if (!emitForIncrement(control, step, line))
        return closeLoop();
    emitLine(QStringLiteral("JMP SM0 ") + head, bodyEnd);
    if (fallingTest) {
        emitLine(falling + QLatin1Char(':'), bodyEnd);
        const PLC_VAR_PTR fallingLast = emitForArithmetic("LE", control, threshold, line);
        if (!fallingLast)
            return closeLoop();
        emitLine(QStringLiteral("JMPN %1 %2").arg(fallingLast->address(), goesOn), line);
    }
    emitLine(lastPass + QLatin1Char(':'), bodyEnd);
    if (!emitForIncrement(control, step, line))
        return closeLoop();
    emitLine(exit + QLatin1Char(':'), endLine(ctx));
    exitLabels.pop_back();
    continueLabels.pop_back();
    endTempScope();
    releaseTemps();
    return done;
}

antlrcpp::Any ILCodeGenerator::visitWhileStmt(STParser::WhileStmtContext *ctx)
{
    const antlrcpp::Any done(nullptr);
    const NestingLevel level(openStatements);
    if (!generateCode || !ctx)
        return done;
    const int line = sourceLine(ctx);
    // A condition read outside an array ends the loop.
    const StatementScope statement(*this, endLine(ctx));
    const QString head = newLabel();
    const QString exit = newLabel();
    exitLabels.push_back(exit);
    continueLabels.push_back(head);
    emitLine(head + QLatin1Char(':'), line);
    const int errorsBefore = errorsReported;
    const antlrcpp::Any result = ctx->expression() ? visit(ctx->expression()) : antlrcpp::Any();
    if (result.isNull()) {
        reportUnlessTold(errorsBefore, tr("WHILE condition expression evaluation has no result"), line);
        exitLabels.pop_back();
        continueLabels.pop_back();
        return done;
    }
    const PLC_VAR_PTR condition = valueOfResult(result);
    if (!condition || !isBoolCondition(condition, "WHILE", sourceLine(ctx->expression()))) {
        if (!condition)
            reportUnlessTold(errorsBefore, tr("Condition variable is null"), line);
        exitLabels.pop_back();
        continueLabels.pop_back();
        releaseTemps();
        return done;
    }
    emitLine(QStringLiteral("JMPN %1 %2").arg(operandText(condition, line), exit), line);
    visitPresent(ctx->statementList());
    emitLine(QStringLiteral("JMP SM0 ") + head, endLine(ctx->statementList()));
    emitLine(exit + QLatin1Char(':'), endLine(ctx));
    exitLabels.pop_back();
    continueLabels.pop_back();
    releaseTemps();
    return done;
}

antlrcpp::Any ILCodeGenerator::visitRepeatStmt(STParser::RepeatStmtContext *ctx)
{
    const antlrcpp::Any done(nullptr);
    const NestingLevel level(openStatements);
    if (!generateCode || !ctx)
        return done;
    const int line = sourceLine(ctx);
    // An end condition read outside an array ends the loop after the pass that ran.
    const StatementScope statement(*this, endLine(ctx));
    const QString head = newLabel();
    const QString exit = newLabel();
    const QString cont = newLabel();
    exitLabels.push_back(exit);
    continueLabels.push_back(cont);
    emitLine(head + QLatin1Char(':'), line);
    visitPresent(ctx->statementList());
    emitLine(cont + QLatin1Char(':'), line);
    const int errorsBefore = errorsReported;
    const PLC_VAR_PTR condition = ctx->expression() ? valueOfResult(visit(ctx->expression())) : nullptr;
    if (!condition) {
        reportUnlessTold(errorsBefore, tr("REPEAT condition expression evaluation has no result"), line);
        exitLabels.pop_back();
        continueLabels.pop_back();
        releaseTemps();
        visitChildren(ctx);
        return done;
    }
    const int untilLine = sourceLine(ctx->expression());
    (void)isBoolCondition(condition, "REPEAT UNTIL", untilLine);
    emitLine(QStringLiteral("JMP %1 %2").arg(operandText(condition, untilLine), exit), untilLine);
    emitLine(QStringLiteral("JMP SM0 ") + head, untilLine);
    emitLine(exit + QLatin1Char(':'), endLine(ctx));
    exitLabels.pop_back();
    continueLabels.pop_back();
    releaseTemps();
    return done;
}

antlrcpp::Any ILCodeGenerator::visitExitStmt(STParser::ExitStmtContext *ctx)
{
    if (exitLabels.empty())
        reportError(kError, tr("EXIT statement not inside a loop"), sourceLine(ctx));
    else
        emitLine(QStringLiteral("JMP SM0 ") + exitLabels.back(), sourceLine(ctx));
    releaseTemps();
    return antlrcpp::Any(nullptr);
}

antlrcpp::Any ILCodeGenerator::visitContinueStmt(STParser::ContinueStmtContext *ctx)
{
    if (continueLabels.empty())
        reportError(kError, tr("CONTINUE statement not inside a loop"), sourceLine(ctx));
    else
        emitLine(QStringLiteral("JMP SM0 ") + continueLabels.back(), sourceLine(ctx));
    releaseTemps();
    return antlrcpp::Any(nullptr);
}

// ---------------------------------------------------------------- RETURN, GOTO, labels

antlrcpp::Any ILCodeGenerator::visitReturnStmt(STParser::ReturnStmtContext *ctx)
{
    const int line = sourceLine(ctx);
    if (STParser::ExpressionContext *expression = ctx->expression(); expression && generateCode) {
        // A value read outside an array is not stored; the block still returns.
        const StatementScope statement(*this, line);
        // The value of RETURN x is the function's result: it is stored before the block returns.
        const auto returnVariable = std::find_if(variableList.begin(), variableList.end(), [](const PLC_VAR_PTR &v) {
            return v && v->kind() == PLC_VarKind::ReturnValue;
        });
        if (returnVariable == variableList.end()) {
            reportError(kError, tr("RETURN with a value needs a function with a return type"), line);
        } else if (const PLC_VAR_PTR value = valueOfResult(visit(expression))) {
            (void)emitAssign(value, *returnVariable, line);
        } else {
            reportError(kError, tr("Expression evaluation has no result, assigning to ") + (*returnVariable)->name(),
                        line);
        }
    }
    // A block returns to its caller; a program, which no one calls, ends its pass of this scan.
    if (programType == 3 || programType == 4) {
        emitLine(QStringLiteral("FBRET"), line);
    } else {
        if (programEndLabel.isEmpty())
            programEndLabel = newLabel();
        emitLine(QStringLiteral("JMP SM0 ") + programEndLabel, line);
    }
    releaseTemps();
    return antlrcpp::Any(nullptr);
}

antlrcpp::Any ILCodeGenerator::visitGotoStmt(STParser::GotoStmtContext *ctx)
{
    if (ctx->ID())
        emitLine(QStringLiteral("JMP SM0 ") + QString::fromStdString(ctx->ID()->getText()), sourceLine(ctx));
    else
        reportError(kError, tr("GOTO statement missing label"), sourceLine(ctx));
    releaseTemps();
    return antlrcpp::Any(nullptr);
}

antlrcpp::Any ILCodeGenerator::visitLabelStmt(STParser::LabelStmtContext *ctx)
{
    if (ctx->ID())
        emitLine(QString::fromStdString(ctx->ID()->getText()) + QLatin1Char(':'), sourceLine(ctx));
    else
        reportError(kError, tr("Label statement missing label name"), sourceLine(ctx));
    releaseTemps();
    return antlrcpp::Any(nullptr);
}

antlrcpp::Any ILCodeGenerator::visitEmptyStmt(STParser::EmptyStmtContext *)
{
    return antlrcpp::Any(nullptr);
}
