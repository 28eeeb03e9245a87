// Declarations: VAR sections into variables, type specifications, STRUCT members and
// enumeration elements of TYPE texts.
#include "ILCodeGenerator.h"

#include <plcmodel/BlockCalls.h>
#include <plcmodel/ConstantSyntax.h>
#include <plcmodel/OperandSyntax.h>
#include <plcmodel/ProjectLookup.h>
#include "StConstants.h"
#include "StSemanticChecks.h"
#include <plcmodel/TypeTable.h>
#include <plcmodel/TypeCompatibility.h>
#include <plcmodel/TypeText.h>
#include <plcmodel/VarDeclarationText.h>

#include <BufferedTokenStream.h>

#include <QSet>

#include <algorithm>

namespace {

// Turns parsed declarations into the block's variables and into member records for TYPE texts.
// visitVarBlock sets the section's kind and retain mode before its children are visited, and
// visitVarDecl reads both while it resolves the type, the address and the initial value. Accepted
// variables are numbered from variableCounter, while function block instances go to userTypeDecls
// by name. A refused declaration is reported, and its parameters may stay in the interface without
// a type. Struct and enum members are appended to structMemberList in written order.
constexpr int kMaxStringLength = 128;
// A block's variables are addressed "#0" to "#999".
constexpr int kMostBlockVariables = 1000;

// Each keyword test walks the block's children: a block of many declarations is read once.
qint32 varKindOfBlock(STParser::VarBlockContext *block)
{
    // visitVarDecl passes null when a declaration's parent is not a variable block.
    if (!block)
        return PLC_VarKind::Unknown;
    // VAR together with CONSTANT must be tested before VAR alone, or constants would be filed as
    // static variables.
    if (block->VAR() && block->CONSTANT())
        return PLC_VarKind::Constant;
    if (block->VAR())
        return PLC_VarKind::Static;
    if (block->VAR_CONSTANT())
        return PLC_VarKind::Constant;
    if (block->VAR_GLOBAL())
        return 5;
    if (block->VAR_INPUT())
        return PLC_VarKind::Input;
    if (block->VAR_OUTPUT())
        return PLC_VarKind::Output;
    if (block->VAR_IN_OUT())
        return PLC_VarKind::InOut;
    if (block->VAR_TEMP())
        return PLC_VarKind::Temp;
    return PLC_VarKind::Unknown;
}

// Gives a node's tokens run together, without the blanks that stood between them, and an empty
// text for a null node.
QString textOf(antlr4::tree::ParseTree *node)
{
    return node ? QString::fromStdString(node->getText()) : QString();
}

// Digits written on, without a gap, after an address token: the lexer ends an address number at
// its fourth digit and the rest follows as a token of its own.
QString digitsPastAddress(antlr4::BufferedTokenStream *stream, antlr4::Token *address)
{
    if (!stream || !address)
        return QString();
    QString digits;
    // Token indexes count characters and the stop index is inclusive, so the next character stands
    // one past it.
    size_t next = address->getStopIndex() + 1;
    for (size_t i = address->getTokenIndex() + 1; i < stream->size(); ++i) {
        antlr4::Token *token = stream->get(i);
        const QString text = QString::fromStdString(token->getText());
        // A token that starts later than expected was written after a gap and does not belong to
        // the address. Emptiness is tested apart because all_of holds for an empty text. For
        // D12345, read as D1234 and 5, the result is "5".
        if (token->getStartIndex() != next || text.isEmpty()
            || !std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
            break;
        digits += text;
        next = token->getStopIndex() + 1;
    }
    return digits;
}

// The whole text must be a decimal number, with a sign allowed. Text such as 16#A or a constant's
// name gives false and leaves 0 in the value.
bool readDecimal(const QString &text, qint64 &value)
{
    bool ok = false;
    value = text.toLongLong(&ok, 10);
    return ok;
}

// Reads 16#FF and 0xFF as 255 and 2#101 as 5. Underscores are dropped in the prefixed forms only.
// A number past 32 signed bits, such as 16#FFFFFFFF, fails like any unreadable text, and a failure
// sets the value to 0.
bool readEnumValue(const QString &text, qint32 &value)
{
    bool ok = false;
    if (text.startsWith(QLatin1String("16#")))
        value = QString(text.mid(3)).remove(QLatin1Char('_')).toInt(&ok, 16);
    else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = QString(text.mid(2)).remove(QLatin1Char('_')).toInt(&ok, 16);
    else if (text.startsWith(QLatin1String("2#")))
        value = QString(text.mid(2)).remove(QLatin1Char('_')).toInt(&ok, 2);
    else
        value = text.toInt(&ok, 10);
    return ok;
}

// Meant for a spec already known to be a pointer or a reference: whatever has no POINTER is named
// REFERENCE.
QString pointerWord(STParser::DataTypeSpecContext *spec)
{
    return spec->POINTER() ? ILCodeGenerator::tr("POINTER") : ILCodeGenerator::tr("REFERENCE");
}

// Has the same precondition as pointerWord and must make the same choice, or the message and the
// built type would disagree.
qint32 pointerKind(STParser::DataTypeSpecContext *spec)
{
    return spec->POINTER() ? PLC_TypeKind::Pointer : PLC_TypeKind::Reference;
}

} // namespace

// Writes the type out again with its blanks, since the node's own text would run POINTER TO INT
// together as POINTERTOINT. It calls itself for the type pointed to and for an array's element.
QString dataTypeSpecText(STParser::DataTypeSpecContext *spec)
{
    if (!spec)
        return QString();
    if (spec->POINTER())
        return QStringLiteral("POINTER TO ") + dataTypeSpecText(spec->dataTypeSpec());
    if (spec->REFERENCE())
        return QStringLiteral("REFERENCE TO ") + dataTypeSpecText(spec->dataTypeSpec());
    if (STParser::ArrayTypeSpecContext *array = spec->arrayTypeSpec()) {
        const std::vector<STParser::ExpressionContext *> bounds = array->expression();
        QStringList dimensions;
        // Bounds come as a flat list of lower and upper in turn, so 0, 3, 1, 2 gives "0..3, 1..2".
        // An unpaired last bound is left out of the text.
        for (size_t i = 0; i + 1 < bounds.size(); i += 2)
            dimensions << QStringLiteral("%1..%2").arg(textOf(bounds[i]), textOf(bounds[i + 1]));
        const QString element = array->dataTypeSpec() ? dataTypeSpecText(array->dataTypeSpec()) : textOf(array);
        return QStringLiteral("ARRAY [%1] OF %2").arg(dimensions.join(QLatin1String(", ")), element);
    }
    return textOf(spec);
}

QString ILCodeGenerator::declarationComment(antlr4::ParserRuleContext *ctx) const
{
    if (!tokenStream || !ctx || !ctx->getStop())
        return QString();
    antlr4::Token *last = ctx->getStop();
    // The token stream throws for an index outside it, so the index is checked before the hidden
    // tokens are asked for.
    if (last->getTokenIndex() >= tokenStream->size())
        return QString();
    for (antlr4::Token *hidden : tokenStream->getHiddenTokensToRight(last->getTokenIndex(), 1)) {
        // Only a comment on the line where the declaration ends belongs to it; one on the next
        // line is passed over.
        if (hidden->getLine() != last->getLine())
            continue;
        const QString text = QString::fromStdString(hidden->getText());
        if (text.startsWith(QLatin1String("//")))
            return text.mid(2).trimmed();
        // The 4 covers both delimiters: "(* ab *)" has 8 characters, so 4 are taken from position
        // 2 and trimmed to "ab".
        if (text.startsWith(QLatin1String("(*")))
            return text.mid(2, text.size() - 4).trimmed();
        return text;
    }
    return QString();
}

antlrcpp::Any ILCodeGenerator::visitVarBlock(STParser::VarBlockContext *ctx)
{
    const int saved = retainMode;
    const std::pair<STParser::VarBlockContext *, qint32> savedKind = blockKind;
    // 1 stands for RETAIN, 2 for NON_RETAIN and 0 for neither. visitVarDecl lets a declaration's
    // own keyword override it.
    retainMode = ctx->RETAIN() ? 1 : ctx->NON_RETAIN() ? 2 : 0;
    // The kind is stored together with its block, so a declaration can tell by its parent whether
    // the stored kind applies to it.
    blockKind = {ctx, varKindOfBlock(ctx)};
    antlrcpp::Any result = visitChildren(ctx);
    // Both values are restored after the children, so that one section's RETAIN or kind does not
    // carry over to what follows.
    retainMode = saved;
    blockKind = savedKind;
    return result;
}

// The spec must name a built-in type with a string token; resolveDeclaredType tests this before
// the call, and nothing here checks for null again.
bool ILCodeGenerator::resolveStringType(STParser::DataTypeSpecContext *spec, int line, PLC_DataType &type)
{
    STParser::BuiltinTypeNameContext *builtin = spec->typeName()->builtinTypeName();
    // The string token can hold other spellings than STRING, and those are refused by name.
    if (QString::fromStdString(builtin->STRING_TYPE()->getText()).compare(QLatin1String("STRING"), Qt::CaseInsensitive)
        != 0) {
        reportError(QStringLiteral("Error"), tr("Invalid builtin type name %1").arg(textOf(builtin)), line);
        return false;
    }
    type = findTypeByName(QStringLiteral("STRING"));
    STParser::ExpressionContext *lengthExpression = builtin->expression();
    // STRING without a length keeps the size that the type table gives it.
    if (!lengthExpression)
        return true;
    const PLC_VAR_PTR length = valueOfResult(visit(lengthExpression));
    if (!length)
        return true;
    if (length->kind() != PLC_VarKind::Constant && !isKnOperand(length->address())) {
        reportError(QStringLiteral("Error"), tr("Invalid length expression"), line);
        return false;
    }
    // A constant keeps its value as text in its address. Text that is no decimal number reads as 0
    // and is refused by the same test as a length of 0.
    const int bytes = length->address().toInt();
    if (bytes < 1 || bytes > kMaxStringLength) {
        reportError(QStringLiteral("Error"), tr("STRING length must be between 1 and %1").arg(kMaxStringLength), line);
        return false;
    }
    type.setByteSize(bytes);
    return true;
}

// False when the declaration ends here (a message was given); userType is set for a type
// name that the type table does not hold.
bool ILCodeGenerator::resolveDeclaredType(STParser::DataTypeSpecContext *spec, int line, PLC_DataType &type,
                                          bool &userType)
{
    userType = false;
    type = PLC_DataType::invalid();
    // A declaration without a type succeeds with an invalid type and userType false, so callers
    // must not take true to mean that the type is valid.
    if (!spec)
        return true;
    if (STParser::ArrayTypeSpecContext *array = spec->arrayTypeSpec()) {
        // buildArrayType has already reported its error, so an invalid result only ends the
        // declaration.
        type = buildArrayType(array, line);
        return type.isValid();
    }
    if (spec->POINTER() || spec->REFERENCE()) {
        STParser::DataTypeSpecContext *inner = spec->dataTypeSpec();
        // An array behind a pointer is built from its bounds, because it is written out in place
        // and is not a name to look up.
        if (inner && inner->arrayTypeSpec()) {
            const PLC_DataType array = buildArrayType(inner->arrayTypeSpec(), line);
            if (!array.isValid())
                return false;
            type = PLC_DataType(pointerKind(spec), array);
            return true;
        }
        const PLC_DataType target = findTypeByName(inner && inner->typeName() ? textOf(inner->typeName()) : textOf(inner));
        if (!target.isValid()) {
            reportError(QStringLiteral("Error"), tr("Invalid %1 TO data type").arg(pointerWord(spec)), line);
            return false;
        }
        type = PLC_DataType(pointerKind(spec), target);
        return true;
    }
    if (STParser::TypeNameContext *name = spec->typeName()) {
        // STRING is taken before the plain lookup because its text may include a length, which has
        // to be evaluated.
        if (name->builtinTypeName() && name->builtinTypeName()->STRING_TYPE())
            return resolveStringType(spec, line, type);
        type = findTypeByName(textOf(name));
        // An unknown name is no error yet: it may be a function block, which visitVarDecl looks
        // up.
        userType = !type.isValid();
        return true;
    }
    if (STParser::SubrangeTypeContext *subrange = spec->subrangeType())
        type = findTypeByName(subrange->typeName() ? textOf(subrange->typeName()) : textOf(subrange));
    else if (spec->structType() || spec->enumType())
        type = findTypeByName(QString());
    return true;
}

namespace {

// A value's literal as the variable tables write it: a STRING in double quotes where ST writes
// it in single ones ('ab'), which the tables' reader refuses, so the value would be lost.
QString valueLiteralOf(const QString &constantText, const PLC_DataType &type)
{
    // Only a single-quoted literal of a STRING is changed: 'ab' becomes "ab" by taking the text
    // between the quotes. Other values and other types pass through as they are.
    if (type.kind() != PLC_TypeKind::String || !isStringLiteral(constantText)
        || !constantText.startsWith(QLatin1Char('\'')))
        return constantText;
    return QLatin1Char('"') + constantText.mid(1, constantText.size() - 2) + QLatin1Char('"');
}

} // namespace

bool ILCodeGenerator::constantInitialValue(STParser::ExpressionContext *expression, const PLC_DataType &type,
                                           const QString &names, int line, QString &valueText)
{
    // The error count is taken before the visit, so that a failure already reported inside the
    // expression does not get a second, vaguer message.
    const int errorsBefore = errorsReported;
    const PLC_VAR_PTR value = valueOfResult(visit(expression));
    if (!value) {
        reportUnlessTold(errorsBefore, tr("Expression evaluation has no result"), line);
        return false;
    }
    if (value->kind() != PLC_VarKind::Constant && !isKnOperand(value->address())) {
        reportError(QStringLiteral("Error"), tr("Expression evaluation is not a constant"), line);
        return false;
    }
    // The rule of a constant assigned in the code: the value must fit its type, or it would be
    // stored cut to the type's width.
    const std::optional<ConstantRange> range = type.kind() == PLC_TypeKind::Bool || type.kind() == PLC_TypeKind::Enum
                                                   ? std::nullopt
                                                   : constantRangeOf(type.kind());
    // An INT with the initial value 32768 is refused here. BOOL and enum targets have no range
    // above and so skip this test.
    if (range && isIntegerLike(*value) && !inConstantRange(constIntValue(value), type.kind())) {
        reportError(QStringLiteral("Error"),
                    tr("Initial value %1 of %2 is out of range for target type %3 (%4..%5)")
                        .arg(constIntValue(value))
                        .arg(names, typeDisplayName(type))
                        .arg(range->low)
                        .arg(range->high),
                    line);
        return false;
    }
    QString reason;
    if (type.kind() == PLC_TypeKind::String
        && checkTypeCompatibility(value->dataType(), type, value->address(), &reason) != 10) {
        reportError(QStringLiteral("Error"), tr("Initial value of %1: %2").arg(names, reason), line);
        return false;
    }
    // The text is written only on success; on failure the caller's string stays as it was.
    valueText = value->address();
    return true;
}

antlrcpp::Any ILCodeGenerator::visitVarDecl(STParser::VarDeclContext *ctx)
{
    // With generateCode set nothing is declared here; the children are only visited.
    if (generateCode)
        return visitChildren(ctx);
    const int line = sourceLine(ctx);

    // The kind stored by visitVarBlock saves testing the block's keywords again for each
    // declaration. If the parent is another node, the kind is worked out from it, and a parent
    // that is no variable block gives Unknown.
    const qint32 kind = ctx->parent == blockKind.first
                            ? blockKind.second
                            : varKindOfBlock(dynamic_cast<STParser::VarBlockContext *>(ctx->parent));
    std::vector<antlr4::tree::TerminalNode *> identifiers;
    if (ctx->identifierList())
        identifiers = ctx->identifierList()->ID();
    PLC_DataType type;
    bool userType = false;
    QString typeText;
    // This comes before resolveDeclaredType, which would refuse the array because its element is
    // not in the type table.
    if (const QString element = instanceArrayElementType(ctx->dataTypeSpec()); !element.isEmpty()) {
        // Each element is an instance of its own, kept with the block's other instances.
        typeText = dataTypeSpecText(ctx->dataTypeSpec());
        // Everything after the last blank is the element's name, and it is replaced by the
        // spelling under which the block was found: "ARRAY [0..3] OF ton" becomes "ARRAY [0..3] OF
        // TON" if the catalogue holds TON.
        typeText = typeText.left(typeText.lastIndexOf(QLatin1Char(' ')) + 1) + element;
        InstanceArray array;
        if (!readInstanceArray(typeText, &array)) {
            reportError(QStringLiteral("Error"),
                        tr("%1: an array of function block instances takes one dimension with constant bounds from "
                           "0 up, such as ARRAY[0..3] OF %2")
                            .arg(typeText, element),
                        line);
            return visitChildren(ctx);
        }
        // From here the array takes the same path as a single instance, with type left invalid and
        // typeText carrying the declaration.
        userType = true;
    } else if (!resolveDeclaredType(ctx->dataTypeSpec(), line, type, userType)) {
        keepRefusedParameters(ctx, kind);
        return visitChildren(ctx);
    } else if (userType) {
        const QString written = textOf(ctx->dataTypeSpec());
        const QString known = instanceTypeName(written);
        // typeText takes the spelling that the lookup found, or stays as written when nothing was
        // found.
        typeText = known.isEmpty() ? written : known;
        // Without a project (a text read alone) no block can be looked up, and the name is kept.
        if (project && known.isEmpty()) {
            QStringList declared;
            for (antlr4::tree::TerminalNode *id : identifiers)
                declared << textOf(id);
            reportError(QStringLiteral("Error"),
                        tr("Unknown or invalid type \"%1\" for variable \"%2\"")
                            .arg(typeText, declared.join(QStringLiteral(", "))),
                        line);
            keepRefusedParameters(ctx, kind);
            return visitChildren(ctx);
        }
    }
    // One comment serves all names of the declaration.
    const QString comment = declarationComment(ctx);
    if (userType) {
        for (antlr4::tree::TerminalNode *id : identifiers) {
            const QString name = textOf(id);
            // A name already in the map is not measured against the limit again, since
            // declaredInstanceCount includes it.
            if (programType != 2 && !userTypeDecls.count(name)) {
                // The room is worked out anew for each name, because the names before it in the
                // same list have already used some.
                const qint64 room = kMostBlockInstances - declaredInstanceCount();
                InstanceArray array;
                const bool isArray = readInstanceArray(typeText, &array);
                if ((isArray ? array.count() : 1) > room) {
                    // The limit is reported once, naming the first element that has no place: with
                    // room for 2, ARRAY[0..3] fits elements 0 and 1, and element 2 is named. Later
                    // instances that do not fit are dropped without a message, while a smaller one
                    // may still fit.
                    if (!instanceLimitReported)
                        reportError(QStringLiteral("Error"),
                                    instanceLimitError(isArray ? instanceElementName(name, array.low + room) : name),
                                    line);
                    instanceLimitReported = true;
                    continue;
                }
            }
            userTypeDecls[name] = {typeText, comment};
        }
        // Instances end here: they become no variable of the block and take no number from
        // variableCounter.
        return visitChildren(ctx);
    }

    // A name already declared, earlier or in the same list, is reported and dropped.
    QStringList names;
    for (antlr4::tree::TerminalNode *id : identifiers) {
        const QString name = textOf(id);
        const PLC_VAR_PTR earlier = blockVariableNamed(name);
        // An earlier variable counts only if its name is spelled exactly the same, whatever
        // blockVariableNamed matched.
        const bool declared = names.contains(name) || (earlier && earlier->name() == name);
        if (declared)
            reportError(QStringLiteral("Error"), tr("Variable %1 is defined more than once").arg(name), line);
        else
            names << name;
    }

    // The declaration's own keyword wins: NON_RETAIN takes one variable out of a RETAIN section,
    // and RETAIN works without the section's help.
    const bool retain = ctx->RETAIN() || (retainMode == 1 && !ctx->NON_RETAIN());

    // In function blocks and functions a hardware reference can only be an input or an in-out. Any
    // other kind is reported once for each name, and the whole declaration is dropped.
    if ((programType == 3 || programType == 4) && type.isValid() && isHardwareRefType(type)
        && !isInputOrInOut(kind)) {
        for (const QString &name : names)
            reportError(QStringLiteral("Error"), hardwareRefDeclarationError(name, type, kind), line);
        return visitChildren(ctx);
    }

    // A block's variables live in its instance and the main program's in its own values: an
    // address given them was ignored unseen.
    if (ctx->AT() && ctx->ADDRESS() && (programType == 1 || programType == 3 || programType == 4)) {
        const QString owner = programType == 1 ? tr("a variable of the main program lives in the program's own "
                                                    "values")
                                               : tr("a variable of a function block or function lives in the "
                                                    "block's instance");
        // Only the address is refused. directAddress stays empty and the variables are still
        // declared, so their uses in the code do not fail as unknown names.
        reportError(QStringLiteral("Error"),
                    tr("AT %1 of %2 is not supported: %3; declare it in the PLC's user variable table to place it "
                       "at an address")
                        .arg(textOf(ctx->ADDRESS()).trimmed(), names.join(QStringLiteral(", ")), owner),
                    line);
    }
    QString directAddress;
    if (ctx->AT() && ctx->ADDRESS() && programType != 1 && programType != 3 && programType != 4) {
        const QString address = textOf(ctx->ADDRESS()).trimmed().toUpper();
        // This test must come before the validity test: the D1234 left of D12345 is well formed
        // and would be accepted as another address.
        if (const QString cut = digitsPastAddress(tokenStream, ctx->ADDRESS()->getSymbol()); !cut.isEmpty()) {
            // The address token takes four digits at most: the rest would leave a shorter address.
            reportError(QStringLiteral("Error"),
                        tr("Address %1 of %2 has more digits than an address of the PLC takes: an address number "
                           "has at most four digits")
                            .arg(address + cut, names.join(QStringLiteral(", "))),
                        line);
        } else if (isDirectPlcAddress(address)) {
            // The address is stored without its percent sign, so %M0 and M0 are kept alike.
            directAddress = address.startsWith(QLatin1Char('%')) ? address.mid(1) : address;
        } else {
            reportError(QStringLiteral("Error"),
                        tr("Invalid PLC direct address '") + address
                            + tr("'. Expected format: %X|Y<octal>, %M|D<decimal>, or %I|Q<type><decimal>"),
                        line);
        }
    }

    QString initialText;
    // The expression is evaluated once and its text serves every name in the list. If it is
    // refused, none of the names is declared normally, though parameters are kept for the
    // interface.
    if (ctx->ASSIGN() && ctx->expression()
        && !constantInitialValue(ctx->expression(), type, names.join(QStringLiteral(", ")), line, initialText)) {
        keepRefusedParameters(ctx, kind);
        return visitChildren(ctx);
    }

    const bool aggregate = type.kind() == PLC_TypeKind::Array || type.kind() == PLC_TypeKind::Struct;
    for (const QString &name : names) {
        if (!isSymbolName(name)) {
            // Device operands such as D100 are no symbol names either: they would shadow the
            // device and the declaration would otherwise vanish without a word.
            reportError(QStringLiteral("Error"),
                        tr("Variable name \"%1\" is invalid. Use a valid identifier that is not a PLC address or "
                           "reserved literal.").arg(name),
                        line);
            // Only this name is skipped; the others in the list are still declared.
            continue;
        }
        // Past the limit the numbers no longer fit the operand that addresses a block's variable;
        // a function's return value takes the number after its declared variables.
        const int most = programType == 4 ? kMostBlockVariables - 1 : kMostBlockVariables;
        // Variables of a text with programType 2 are not addressed by block numbers and have no
        // limit here.
        if (programType != 2 && variableCounter >= most) {
            // The counter moves on even for a refused variable, so the equality holds only once.
            // In a function the limit is 999: the first name past it is reported and raises the
            // counter to 1000, and the later ones are dropped silently.
            if (variableCounter++ == most)
                reportError(QStringLiteral("Error"),
                            tr("Variable %1 is one too many: a block declares at most %2 variables").arg(name).arg(most),
                            line);
            continue;
        }
        PLC_VAR_PTR variable = newPlcVar(name, kind);
        variable->setDataType(type);
        variable->setNvm(retain);
        // The number is taken only after the checks above, so a name refused for its spelling
        // leaves no gap.
        variable->setId(variableCounter++);
        // A constant's address field holds its value as text, and that is where
        // constantInitialValue and resolveStringType read it. The kind is tested first, so a
        // constant does not take a direct address.
        if (kind == PLC_VarKind::Constant)
            variable->setAddress(initialText);
        else if (!directAddress.isEmpty())
            variable->setAddress(directAddress);
        if (!initialText.isEmpty()) {
            // Arrays and structures keep the text as a list of values; a single value is first put
            // into the quoting of the variable tables.
            if (aggregate)
                variable->setInitialValueList(initialText);
            else
                variable->setInitialValueText(valueLiteralOf(initialText, type));
        }
        variable->setComment(comment);
        // The pointer is moved into the block here, so the properties must be set before this
        // line.
        addVariable(std::move(variable));
    }
    return visitChildren(ctx);
}

// A parameter whose declaration is refused stays in the block's interface without a type, so that
// a caller is told the block is in error instead of counting its arguments against the others.
void ILCodeGenerator::keepRefusedParameters(STParser::VarDeclContext *ctx, qint32 kind)
{
    // Only the kinds that a caller passes or receives are kept; a refused local variable is simply
    // dropped.
    if (kind != PLC_VarKind::Input && kind != PLC_VarKind::InOut && kind != PLC_VarKind::Output)
        return;
    if (!ctx->identifierList())
        return;
    for (antlr4::tree::TerminalNode *id : ctx->identifierList()->ID()) {
        const QString name = textOf(id);
        // A name that the block already has keeps its first declaration and is not added a second
        // time.
        if (!isSymbolName(name) || blockVariableNamed(name))
            continue;
        PLC_VAR_PTR variable = newPlcVar(name, kind);
        // The number comes from the same counter as for accepted variables, so the parameter keeps
        // its place in the order.
        variable->setId(variableCounter++);
        addVariable(std::move(variable));
    }
}

// The block an array's elements are instances of, when the type is an array of a function block of
// the project or the catalogue; empty otherwise.
QString ILCodeGenerator::instanceArrayElementType(STParser::DataTypeSpecContext *spec) const
{
    // Each step passes null on, so a missing spec, a type that is no array and an array without an
    // element type all end in the empty answer.
    STParser::ArrayTypeSpecContext *array = spec ? spec->arrayTypeSpec() : nullptr;
    STParser::DataTypeSpecContext *element = array ? array->dataTypeSpec() : nullptr;
    // A name held by the type table is an ordinary element type, even if a block has the same
    // name. An element without a type name, such as a pointer, is no instance either.
    if (!element || !element->typeName() || findTypeByName(textOf(element)).isValid())
        return QString();
    return instanceTypeName(textOf(element));
}

// Returns the spelling under which the block is found, or empty if there is none. The name is
// tried as written in the project and the catalogue, then in upper case in the catalogue alone.
// The project may be null.
QString ILCodeGenerator::instanceTypeName(const QString &written) const
{
    if ((project && project->findFunctionBlock(written, false))
        || findCatalogueDefinition(written, InstructionFamily::FunctionBlock))
        return written;
    // The catalogue names its blocks in upper case.
    const QString upper = written.toUpper();
    return findCatalogueDefinition(upper, InstructionFamily::FunctionBlock) ? upper : QString();
}

// Counts instances and not declarations: one single block and one ARRAY[0..3] make 5. A type text
// that does not read as an instance array counts as 1.
qint64 ILCodeGenerator::declaredInstanceCount() const
{
    qint64 count = 0;
    for (const auto &entry : userTypeDecls) {
        InstanceArray array;
        count += readInstanceArray(entry.second.first, &array) ? array.count() : 1;
    }
    return count;
}

// Returns an invalid type after reporting an error, so callers need no message of their own. An
// element type that cannot be found is reported only after the bounds, which means that a bounds
// error is told first.
PLC_DataType ILCodeGenerator::buildArrayType(STParser::ArrayTypeSpecContext *spec, int line)
{
    STParser::DataTypeSpecContext *elementSpec = spec->dataTypeSpec();
    PLC_DataType element;
    if (!elementSpec) {
        element = findTypeByName(textOf(spec));
    } else if (elementSpec->POINTER() || elementSpec->REFERENCE()) {
        const PLC_DataType target = findTypeByName(textOf(elementSpec->dataTypeSpec()));
        if (!target.isValid()) {
            reportError(QStringLiteral("Error"), tr("Invalid %1 TO data type").arg(pointerWord(elementSpec)), line);
            return PLC_DataType::invalid();
        }
        element = PLC_DataType(pointerKind(elementSpec), target);
    } else {
        element = findTypeByName(textOf(elementSpec));
    }

    const std::vector<STParser::ExpressionContext *> bounds = spec->expression();
    // Every dimension needs a lower and an upper bound; the loop below reads them in pairs and
    // relies on an even count.
    if (bounds.size() % 2 != 0) {
        reportError(QStringLiteral("Error"), tr("Array bounds expression count mismatch"), line);
        return PLC_DataType::invalid();
    }
    QStringList dimensions;
    for (size_t i = 0; i < bounds.size(); i += 2) {
        qint64 lower = 0;
        qint64 upper = 0;
        // The upper bound is not read if the lower one fails, so the general message below quotes
        // the source text and not the numbers.
        const bool read = readDecimal(textOf(bounds[i]), lower) && readDecimal(textOf(bounds[i + 1]), upper);
        // Only a range in the right order gets this message: -3..-1 is told about the lower bound,
        // while -1..-3 falls through and is told that the upper bound is below the lower.
        if (read && lower < 0 && upper >= lower) {
            reportError(QStringLiteral("Error"),
                        tr("Array bounds %1..%2: a lower bound below 0 is not supported; count the elements from 0")
                            .arg(lower)
                            .arg(upper),
                        line);
            return PLC_DataType::invalid();
        }
        if (!read || upper < lower) {
            const QString lowerText = textOf(bounds[i]);
            const QString upperText = textOf(bounds[i + 1]);
            // When both bounds are names, the message speaks of the lower one.
            const QString named = isSymbolName(lowerText) ? lowerText : isSymbolName(upperText) ? upperText : QString();
            QString why;
            if (!named.isEmpty())
                why = tr("%1 is a name, and the bounds of an array are numbers written out (a named constant is not "
                         "taken)").arg(named);
            else if (!read)
                why = tr("the bounds of an array are whole numbers written out");
            else
                why = tr("the upper bound is below the lower");
            reportError(QStringLiteral("Error"), tr("Invalid array bounds %1..%2: %3").arg(lowerText, upperText, why),
                        line);
            return PLC_DataType::invalid();
        }
        // The bounds are written again from their numbers, so 00..03 reaches the array builder as
        // 0..3.
        dimensions << QStringLiteral("%1..%2").arg(lower).arg(upper);
    }
    if (!element.isValid()) {
        reportError(QStringLiteral("Error"), tr("Invalid array data type"), line);
        return PLC_DataType::invalid();
    }
    // The shared builder also refuses arrays larger than any PLC's data memory.
    QString error;
    // All dimensions go to the builder in one comma-separated text, and its own error text is the
    // one reported.
    const PLC_DataType array = makeArrayType(dimensions.join(QLatin1Char(',')), element, &error);
    if (!array.isValid())
        reportError(QStringLiteral("Error"), error, line);
    return array;
}

antlrcpp::Any ILCodeGenerator::visitStructDecl(STParser::StructDeclContext *ctx)
{
    // The member is kept as source text only: its type is not looked up and its value is not
    // evaluated at this point.
    TypeMemberRecord record;
    record.name = textOf(ctx->ID());
    record.typeText = dataTypeSpecText(ctx->dataTypeSpec());
    record.valueText = textOf(ctx->expression());
    record.comment = declarationComment(ctx);
    structMemberList.push_back(record);
    return visitChildren(ctx);
}

antlrcpp::Any ILCodeGenerator::visitEnumType(STParser::EnumTypeContext *ctx)
{
    STParser::EnumElementListContext *list = ctx->enumElementList();
    if (!list)
        return visitChildren(ctx);

    QSet<QString> seen;
    std::map<qint32, QString> valueOwners;
    // Numbering starts at 0 and goes on from the last explicit value: A, B := 5, C gives 0, 5 and
    // 6.
    qint32 value = 0;
    for (STParser::EnumElementContext *element : list->enumElement()) {
        TypeMemberRecord record;
        record.name = textOf(element->ID());
        const int line = element->getStart() ? int(element->getStart()->getLine()) : 0;
        // A repeated name is marked invalid but still takes part in the counting, so the elements
        // after it keep their numbers.
        if (seen.contains(record.name)) {
            reportError(QStringLiteral("Error"), tr("Duplicate enum element name ") + record.name, line);
            record.valid = false;
        } else {
            seen.insert(record.name);
        }
        if (STParser::ExpressionContext *expression = element->expression()) {
            record.valueText = textOf(expression);
            // A separate variable is needed because readEnumValue writes 0 on failure, which would
            // restart the count. After A, B := x, C the bad B still uses up 1 and C gets 2.
            qint32 explicitValue = 0;
            if (readEnumValue(record.valueText, explicitValue)) {
                value = explicitValue;
            } else {
                reportError(QStringLiteral("Error"),
                            tr("Enum element ") + record.name + tr(" value must be an integer constant"), line);
                record.valid = false;
            }
        }
        if (record.valid) {
            // Counted values are checked as well as explicit ones: in A := 1, B := 0, C the count
            // gives C the value 1, which A already owns. Invalid elements skip the test and own no
            // value.
            const auto owner = valueOwners.find(value);
            if (owner != valueOwners.end()) {
                reportError(QStringLiteral("Error"),
                            tr("Enum element ") + record.name + tr(" has duplicate value ") + QString::number(value)
                                + tr(" (conflicts with ") + owner->second + QLatin1Char(')'),
                            line);
                record.valid = false;
            } else {
                valueOwners[value] = record.name;
            }
        }
        if (tokenStream)
            record.comment = trailingComment(tokenStream, element->getStop());
        // Invalid elements are appended too, with valid set to false. An element without an
        // expression has an empty valueText, as the counted number itself is not stored in the
        // record.
        structMemberList.push_back(record);
        ++value;
    }
    // The elements have been handled in full above, so the children are not visited and the result
    // is empty.
    return antlrcpp::Any();
}
