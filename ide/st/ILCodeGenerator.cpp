/*
 * Lowers a parsed ST text to IL lines and keeps the state its visit functions share: variables,
 * labels, temporaries, errors and the map from source lines to IL lines. The caller sets variables
 * and mode first, runs compileTree once, then reads the results. During the visit, code goes out
 * through emitLine and faults go through reportError, which either collects diagnostic records or
 * feeds the error list and the build report. Temporaries come from the target PLC when there is
 * one, else from the object's own cursors. The free functions at the end wrap visit results,
 * retype operands, write numbers and find declaration comments.
 */
#include "ILCodeGenerator.h"

#include "BuildMessage.h"
#include <plcmodel/PLC.h>
#include "StConstants.h"
#include "StSemanticChecks.h"
#include <plcmodel/TypeCompatibility.h>

#include <BufferedTokenStream.h>
#include <Token.h>

ILCodeGenerator::ILCodeGenerator(ProjectLookup *projectManager, PLC *targetPlc, const QString &path, int offset,
                                 bool generate)
    : lineOffset(offset),
      generateCode(generate),
      pouPath(path),
      pouName(path.split(QLatin1Char('/')).last()),
      plc(targetPlc),
      project(projectManager)
{
    plcName = plc ? plc->name : QStringLiteral("Global");
}

ILCodeGenerator::~ILCodeGenerator() = default;

// Each variable is copied, so an address set here does not reach the caller's object. One without
// an address gets a placeholder made of its id: id 12 becomes #12. Null entries are dropped.
void ILCodeGenerator::setVariables(std::vector<PLC_VAR_PTR> variables)
{
    for (PLC_VAR_PTR &variable : variables) {
        if (!variable)
            continue;
        auto copy = std::make_shared<PLC_Var>(*variable);
        if (copy->address().isEmpty() || copy->address() == QLatin1String("<??\?>"))
            copy->setAddress(QStringLiteral("#%1").arg(copy->id()));
        addVariable(std::move(copy));
    }
    variables.clear();
}

// Names are matched without regard to case and the first of a name wins the lookup. A later
// duplicate still joins variableList, so the list can hold more entries than the table.
void ILCodeGenerator::addVariable(PLC_VAR_PTR variable)
{
    const QString key = variable->name().toUpper();
    if (!variablesByName.contains(key))
        variablesByName.insert(key, variable);
    variableList.push_back(std::move(variable));
}

// The spelling as written is tried first, and only a new one is upper-cased: Motor and MOTOR end
// as two cached entries for one variable. A miss is not cached, so a name declared later is still
// found.
PLC_VAR_PTR ILCodeGenerator::blockVariableNamed(const QString &name) const
{
    if (const auto known = variablesBySpelling.constFind(name); known != variablesBySpelling.constEnd())
        return known.value();
    PLC_VAR_PTR variable = variablesByName.value(name.toUpper());
    if (variable)
        variablesBySpelling.insert(name, variable);
    return variable;
}

void ILCodeGenerator::setDiagnosticsMode(bool on)
{
    diagnosticsMode = on;
    if (on) {
        diagnostics.clear();
        errorLines.clear();
    }
}

// In diagnostics mode reportError adds nothing to errorLines, so there the outcome is read from
// the diagnostics, not from the returned value.
bool ILCodeGenerator::compileTree(antlr4::tree::ParseTree *root)
{
    try {
        if (root)
            visit(root);
        // Placed after the whole visit, so a jump to it passes the last statement. It is booked on
        // the source line written last and gives that line one more IL line.
        if (!programEndLabel.isEmpty())
            emitLine(programEndLabel + QLatin1Char(':'), lastMappedLine);
    } catch (const std::exception &e) {
        reportError(QStringLiteral("Error"), tr("Parsing error: %1").arg(QString::fromLocal8Bit(e.what())), 0);
    } catch (...) {
        reportError(QStringLiteral("Error"), tr("Unknown parsing error occurred"), 0);
    }
    return !hasErrors();
}

QString ILCodeGenerator::ilText() const
{
    return ilLines.join(QLatin1Char('\r'));
}

// The entries come in the order of the map's keys, not in the order of declaration.
std::vector<std::tuple<QString, QString, QString>> ILCodeGenerator::userTypeDeclarations() const
{
    std::vector<std::tuple<QString, QString, QString>> result;
    result.reserve(userTypeDecls.size());
    for (const auto &entry : userTypeDecls)
        result.emplace_back(entry.first, entry.second.first, entry.second.second);
    return result;
}

void ILCodeGenerator::emitLine(const QString &line, int stLine)
{
    ilLines.append(line);
    ++ilLineCount;
    // The null test matters for the first line: lastMappedLine starts at 0, which is also a valid
    // stLine.
    if (!lastLineEntries || stLine != lastMappedLine) {
        lastLineEntries = &ilLineMap[stLine];
        lastMappedLine = stLine;
        // A source line mostly gives a few IL lines: room for them at once.
        if (lastLineEntries->empty())
            lastLineEntries->reserve(4);
    }
    lastLineEntries->push_back(ilLineCount);
}

QString ILCodeGenerator::newLabel()
{
    // Appended: every branch of a text takes labels. A path with a % goes through the placeholder
    // form, whose second arg() reads placeholders inside the path too.
    if (pouPath.contains(QLatin1Char('%')))
        return QStringLiteral("%1_labels@%2").arg(pouPath).arg(labelCounter++);
    QString label;
    // The fixed part takes 8 characters, which leaves 12 for the number, enough for any int.
    label.reserve(pouPath.size() + 20);
    label += pouPath;
    label += QLatin1String("_labels@");
    appendDecimal(label, labelCounter++);
    return label;
}

// Errors are counted in both modes, before either returns, because reportUnlessTold compares that
// count. Warnings are not counted and never enter errorLines, so they do not fail a compile.
void ILCodeGenerator::reportError(const QString &kind, const QString &message, int stLine)
{
    const bool isError = kind.compare(QLatin1String("error"), Qt::CaseInsensitive) == 0;
    if (isError)
        ++errorsReported;
    if (diagnosticsMode) {
        StDiagnostic record;
        // Lines below 1 are relative to the statement part and lie in the declarations. With an
        // offset of 20, line -2 becomes 18; the result is never below 1.
        record.line = stLine < 1 ? qMax(stLine + lineOffset, 1) : stLine;
        record.message = message.simplified();
        record.severity = isError ? QStringLiteral("error") : QStringLiteral("warning");
        diagnostics.push_back(record);
        return;
    }
    if (isError)
        errorLines.append(QStringLiteral("%1: %2 line: %3").arg(kind, message).arg(stLine));
    // A compile that generates no code keeps its errors in errorLines but sends nothing to the
    // build report.
    if (!generateCode)
        return;
    const QString place = stLine >= 0 ? tr(" Program Edit line:") + QString::number(stLine)
                                      : tr(" Variable Edit line:") + QString::number(stLine + lineOffset);
    reportBuildError(plcName, pouPath, QStringLiteral("%1: %2%3").arg(kind, message.simplified(), place));
}

void ILCodeGenerator::reportUnlessTold(int errorsBefore, const QString &message, int stLine)
{
    if (errorsReported == errorsBefore)
        reportError(QStringLiteral("Error"), message, stLine);
}

int ILCodeGenerator::statementLineOf(antlr4::Token *token) const
{
    if (!token)
        return 0;
    const int line = int(token->getLine());
    return diagnosticsMode ? line : line - lineOffset;
}

int ILCodeGenerator::sourceLine(antlr4::ParserRuleContext *ctx) const
{
    return ctx ? statementLineOf(ctx->getStart()) : 0;
}

// Raises the marks to the cursors, so that releaseTemps inside the scope cannot free registers the
// enclosing statement still uses. With the object's own counters, a mark of 812 and a cursor of
// 820 give a mark of 820 until endTempScope restores 812. Each call needs its endTempScope.
void ILCodeGenerator::beginTempScope()
{
    if (plc) {
        wordMarkStack.push_back(plc->tempWordMark());
        flagMarkStack.push_back(plc->tempFlagMark());
        plc->setTempWordMark(plc->tempCursor());
        plc->setTempFlagMark(plc->tempFlagCursor());
        return;
    }
    wordMarkStack.push_back(tempWordMark);
    flagMarkStack.push_back(tempFlagMark);
    tempWordMark = tempWordCursor;
    tempFlagMark = tempFlagCursor;
}

// Restores only the marks; the cursors stay where they are until the next releaseTemps. Without an
// open scope it does nothing.
void ILCodeGenerator::endTempScope()
{
    if (wordMarkStack.empty())
        return;
    const int wordMark = wordMarkStack.back();
    wordMarkStack.pop_back();
    if (plc)
        plc->setTempWordMark(wordMark);
    else
        tempWordMark = wordMark;
    if (flagMarkStack.empty())
        return;
    const int flagMark = flagMarkStack.back();
    flagMarkStack.pop_back();
    if (plc)
        plc->setTempFlagMark(flagMark);
    else
        tempFlagMark = flagMark;
}

void ILCodeGenerator::releaseTemps()
{
    if (plc) {
        plc->releaseTemps();
        return;
    }
    tempWordCursor = tempWordMark;
    tempFlagCursor = tempFlagMark;
}

// The scope must end before the release: the other way round, the cursors would stop at the loop's
// raised marks and its registers would stay taken.
antlrcpp::Any ILCodeGenerator::closeLoop()
{
    if (!exitLabels.empty())
        exitLabels.pop_back();
    if (!continueLabels.empty())
        continueLabels.pop_back();
    endTempScope();
    releaseTemps();
    return antlrcpp::Any(nullptr);
}

// Gives back the value itself when it already fits, a new constant or temporary when it is
// converted, and null when it cannot be. Several null paths report nothing, so the caller has to
// tell the error.
PLC_VAR_PTR ILCodeGenerator::coerceToType(const PLC_VAR_PTR &value, const PLC_DataType &target, int stLine)
{
    if (!value)
        return nullptr;
    const PLC_DataType valueType = value->dataType();
    // An integer literal has no REAL reading of its own; its value is written as a REAL constant.
    if (target.kind() == PLC_TypeKind::Real && hasConstantValue(value) && isIntegerLike(valueType))
        return makeRealConstant(constRealValue(value), PLC_TypeKind::Real);
    // A reference takes the address of the value, so the value's type must match the element type
    // fully (score 10); a convertible type is refused.
    if (target.kind() == PLC_TypeKind::Reference && valueType.kind() != PLC_TypeKind::Reference) {
        if (checkTypeCompatibility(valueType, elementTypeOf(target), value->address()) != 10)
            return nullptr;
        PLC_VAR_PTR reference = allocTemp(target, stLine);
        if (reference && emitAddressOf(value->address(), reference->address(), stLine))
            return reference;
        return nullptr;
    }

    QString reason;
    const int score = checkTypeCompatibility(valueType, target, value->address(), &reason);
    if (score == 0)
        return nullptr;
    // Of the scores left, 0 has been refused and 10 needs no code. The others go through a
    // conversion into a temporary, and 5 also warns.
    if (score == 10)
        return value;
    if (score == 5)
        reportError(QStringLiteral("warning"), reason, stLine);
    if (valueType.kind() == PLC_TypeKind::Bool && target.kind() != PLC_TypeKind::Bool)
        return nullptr;
    PLC_VAR_PTR converted = allocTemp(target, stLine);
    if (!converted)
        return nullptr;
    converted->setDataType(target);
    QString warning;
    const QString conversion = buildAnyToConversion(valueType, target, operandText(value, stLine),
                                                    operandText(converted, stLine), &warning);
    if (!warning.isEmpty())
        reportError(QStringLiteral("warning"), warning, stLine);
    if (conversion.isEmpty())
        return nullptr;
    emitLine(conversion, stLine);
    return converted;
}

antlrcpp::Any makeValueResult(PLC_VAR_PTR value)
{
    return antlrcpp::Any(std::move(value));
}

// The type is tested before the cast, so results such as the nullptr of closeLoop read as no
// operand.
PLC_VAR_PTR valueOfResult(const antlrcpp::Any &result)
{
    if (result.isNull() || !result.is<PLC_VAR_PTR>())
        return nullptr;
    return result.as<PLC_VAR_PTR>();
}

PLC_VAR_PTR newPlcVar(const QString &name, qint32 varKind)
{
    return std::make_shared<PLC_Var>(name, varKind);
}

PLC_VAR_PTR newPlcVar(const QString &name, qint32 varKind, const PLC_DataType &type)
{
    return std::make_shared<PLC_Var>(name, varKind, type);
}

// Works on a copy, because the variable is shared: changing its kind in place would retype it for
// every other holder.
PLC_VAR_PTR viewAs(const PLC_VAR_PTR &variable, qint32 kind)
{
    auto view = std::make_shared<PLC_Var>(*variable);
    view->setTypeKind(kind);
    return PLC_VAR_PTR(view);
}

// The result must not be null. Where the widths differ it comes back unchanged, so the caller
// cannot count on getting the kind it asked for.
PLC_VAR_PTR resultInKind(const PLC_VAR_PTR &result, qint32 kind)
{
    const qint32 own = effectiveTypeKind(*result);
    return own != kind && kindStandardBits(own) == kindStandardBits(kind) ? viewAs(result, kind) : result;
}

void appendDecimal(QString &text, qint64 number)
{
    // Filled from the end: -305 is written as 5, 0, 3, then the sign. The longest number takes 19
    // digits and a sign.
    char digits[24];
    char *at = digits + sizeof digits;
    // Negated as unsigned, so that the lowest number has its digits too.
    quint64 rest = number < 0 ? 0 - quint64(number) : quint64(number);
    // The body runs once even for 0, which gives the digit 0 and not an empty text.
    do {
        *--at = char('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (number < 0)
        *--at = '-';
    text += QLatin1String(at, int(digits + sizeof digits - at));
}

QString commentOnLine(const std::vector<antlr4::Token *> &tokens, int line)
{
    for (antlr4::Token *token : tokens) {
        if (!token || (line != 0 && int(token->getLine()) != line))
            continue;
        const QString text = QString::fromStdString(token->getText());
        if (text.startsWith(QLatin1String("//")))
            return text.mid(2).trimmed();
        // The length test keeps out the three characters (*), which pass both other tests with one
        // shared star.
        if (text.startsWith(QLatin1String("(*")) && text.endsWith(QLatin1String("*)")) && text.size() >= 4)
            return text.mid(2, text.size() - 4).trimmed();
    }
    return QString();
}

namespace {

std::vector<antlr4::Token *> hiddenTokensRightOf(antlr4::BufferedTokenStream *stream, antlr4::Token *token)
{
    // The stream throws for an index past its tokens, so that case ends here with an empty list.
    if (!stream || !token || token->getTokenIndex() >= stream->size())
        return {};
    return stream->getHiddenTokensToRight(token->getTokenIndex(), 1);
}

} // namespace

QString trailingComment(antlr4::BufferedTokenStream *stream, antlr4::Token *token)
{
    if (!stream || !token)
        return QString();
    const QString own = commentOnLine(hiddenTokensRightOf(stream, token), int(token->getLine()));
    if (!own.isEmpty())
        return own;
    // In "a : INT, // speed" the comma stands between the declaration and its comment. Only the
    // next visible token is looked at: anything but a comma ends the search, as a comment after it
    // belongs to something else.
    for (size_t i = token->getTokenIndex() + 1; i < stream->size(); ++i) {
        antlr4::Token *next = stream->get(i);
        if (next->getChannel() != antlr4::Token::DEFAULT_CHANNEL)
            continue;
        if (next->getText() != ",")
            return QString();
        return commentOnLine(hiddenTokensRightOf(stream, next), int(next->getLine()));
    }
    return QString();
}

// The index is the same code that languageName takes, so both tables must keep one order: code 1
// gives .st here and ST there. A new language needs an entry in both and a higher bound in both
// checks.
QString languageFileSuffix(int code)
{
    static const char *const suffixes[] = {".xml", ".st", ".lt", ".FB", ".SF"};
    return code >= 0 && code < 5 ? QString::fromLatin1(suffixes[code]) : QStringLiteral(".UNKNOWN");
}

QString languageName(int code)
{
    static const char *const names[] = {"LD", "ST", "IL", "FBD", "SFC"};
    return code >= 0 && code < 5 ? QString::fromLatin1(names[code]) : QStringLiteral("UNKNOWN");
}
