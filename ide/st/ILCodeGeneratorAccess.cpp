// Variable access: references with members, indexes and dereferences become operands,
// with the address arithmetic they need; block copies, address loads and call frames.
#include "ILCodeGenerator.h"

#include <QtEndian>

#include <cstring>

#include <QRegularExpression>

#include <algorithm>

#include <plcmodel/BlockCalls.h>
#include <plcmodel/ConstantSyntax.h>
#include <plcmodel/DeviceArea.h>
#include <plcmodel/OperandSyntax.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PLCFun.h>
#include <plcmodel/ProjectLookup.h>
#include <plcmodel/TypeTable.h>
#include <plcmodel/TypeText.h>
#include <plcmodel/VarDeclarationText.h>
#include "StConstants.h"
#include "StSemanticChecks.h"
#include <st/grammar/StTree.h>
#include <plcmodel/TypeCompatibility.h>
#include <ladder/cells/userFunInfo.h>
#include <plcmodel/userfunbase.h>

namespace {

QString withoutOneStar(const QString &operand)
{
    return operand.startsWith(QLatin1Char('*')) ? operand.mid(1) : operand;
}

QString withoutStars(QString operand)
{
    while (operand.startsWith(QLatin1Char('*')))
        operand.remove(0, 1);
    return operand;
}

PLC_DataType withoutReference(const PLC_DataType &type)
{
    return type.kind() == PLC_TypeKind::Reference ? type.referencedType() : type;
}

bool isBlockKind(qint32 kind)
{
    return PLC_TypeKind::isContainer(kind);
}

// The elements' type of an array of any dimensions.
PLC_DataType innermostElement(PLC_DataType type)
{
    while (type.kind() == PLC_TypeKind::Array && !type.members().isEmpty())
        type = type.members().first().type();
    return type;
}

// The local operand form "#n" for a local variable addressed directly.
QString localOperand(const PLC_VAR_PTR &base, const QString &operand, bool indirect)
{
    if (base && isLocalVarKind(base->kind()) && !indirect && !operand.startsWith(QLatin1Char('#'))
        && !operand.startsWith(QLatin1Char('*')))
        return QStringLiteral("#%1").arg(base->id());
    return operand;
}

constexpr int kGlobalVarKind = 5;

// A variable the PLC holds at an address, used as the operand of that address: a global of the
// PLC's variable tables, or a device operand written as such (X1, D0, SM0, T3 ...).
PLC_VAR_PTR plcAddressVariable(const QString &name, const QString &address, const PLC_DataType &type)
{
    auto var = std::make_shared<PLC_Var>(name, kGlobalVarKind);
    var->setDataType(type);
    var->setAddress(address);
    return var;
}

// The type a device operand has in ST: bits (also a timer's or counter's contact) are BOOL, B
// registers BYTE, and D and SD words INT, the signed word that the PLC's own arithmetic and
// comparisons take them for.
PLC_DataType deviceOperandType(const QString &operand)
{
    if (isTimerCounterOperand(operand))
        return typeForKind(PLC_TypeKind::Bool);
    const quint16 kind = operandTypeKind(operand);
    if (kind == PLC_TypeKind::Word)
        return typeForKind(PLC_TypeKind::Int);
    return kind == PLC_TypeKind::Invalid ? PLC_DataType::invalid() : typeForKind(kind);
}

} // namespace

PLC_VAR_PTR ILCodeGenerator::plcVariableNamed(const QString &name) const
{
    if (!plc)
        return nullptr;
    if (const PLC_VAR_PTR constant = plc->namedConstant(name))
        return namedConstantOperand(*constant);
    const PLC_VAR_PTR global = plc->findVar(name, false);
    if (global) {
        const QString address = global->address().trimmed();
        if (address.isEmpty() || address == QLatin1String("<??\?>") || !plc->operandInRange(address))
            return nullptr;
        return plcAddressVariable(global->name(), address, global->dataType());
    }
    const QString operand = name.toUpper();
    if (!isDeviceOperand(operand) || hasVIndex(operand) || hasZIndex(operand) || !plc->operandInRange(operand))
        return nullptr;
    const PLC_DataType type = deviceOperandType(operand);
    return type.isValid() ? plcAddressVariable(operand, operand, type) : nullptr;
}

PLC_VAR_PTR ILCodeGenerator::resolveVariable(STParser::VariableContext *ctx, AccessUse use)
{
    if (!ctx)
        return nullptr;
    VarAccessPath path;
    path.place = use == AccessUse::Place;
    QString pathText;
    bool first = true;
    for (antlr4::tree::ParseTree *child : ctx->children) {
        if (antlr4::tree::TerminalNode *terminal = sttree::asTerminal(child)) {
            antlr4::Token *token = terminal->getSymbol();
            const QString text = QString::fromStdString(token->getText());
            const bool dereference = token->getType() == STParser::DEREF || text == QLatin1String("^");
            if (dereference && path.type.kind() != PLC_TypeKind::Pointer) {
                reportError(QStringLiteral("Error"), tr("Only pointer data type can be dereferenced by '^'"),
                            int(token->getLine()));
                return nullptr;
            }
            pathText += text;
            bool ok = true;
            if (dereference)
                ok = emitDereference(path, ctx);
            else if (first)
                ok = resolveRootName(text, path, ctx);
            else if (text != QLatin1String("."))
                ok = resolveMember(text, path, ctx);
            first = false;
            if (!ok)
                return nullptr;
        } else if (sttree::ruleIndex(child) == STParser::RuleArrayAccess) {
            auto *access = static_cast<STParser::ArrayAccessContext *>(child);
            if (path.isFbInstance && path.instanceArray.isEmpty()) {
                reportError(QStringLiteral("Error"),
                            tr("%1 takes no index: it is a function block instance").arg(pathText),
                            sourceLine(access));
                return nullptr;
            }
            if (!path.instanceArray.isEmpty() ? !emitInstanceIndex(access, path, pathText)
                                              : !emitArrayIndex(access, path, pathText, ctx))
                return nullptr;
        }
    }
    PLC_VAR_PTR operand = finishAccess(path, pathText, ctx);
    resolvedMemberKind = path.memberKind;
    return operand;
}

bool ILCodeGenerator::resolveRootName(const QString &name, VarAccessPath &path, antlr4::ParserRuleContext *ctx)
{
    if (const PLC_VAR_PTR variable = blockVariableNamed(name)) {
        if (plc && variable->kind() != PLC_VarKind::Constant && !addressInRange(*variable)) {
            reportError(QStringLiteral("Error"),
                        tr("Variable %1: %2")
                            .arg(variable->name(), outsideAreaMessage(variable->address().trimmed().toUpper())),
                        sourceLine(ctx));
            return false;
        }
        path.base = variable;
        path.type = variable->dataType();
        path.indirect = path.type.kind() == PLC_TypeKind::Pointer || path.type.kind() == PLC_TypeKind::Reference;
        return true;
    }
    for (const std::shared_ptr<userFunInfo> &instance : fbInstances) {
        if (instance && instance->instname.compare(name, Qt::CaseInsensitive) == 0) {
            path.isFbInstance = true;
            path.instanceName = instance->instname;
            path.fbInstance = instance;
            return true;
        }
    }
    if (const auto elements = instanceElements(name); !elements.empty()) {
        path.instanceArray = declaredArrayName(*elements.begin()->second);
        return true;
    }
    if (const PLC_VAR_PTR variable = plcVariableNamed(name)) {
        path.base = variable;
        path.type = variable->dataType();
        return true;
    }
    reportError(QStringLiteral("Error"), undeclaredNameMessage(name), sourceLine(ctx));
    return false;
}

// Whether a variable's address is none of the PLC's or lies inside its area: asked at every use of
// the variable, answered once for each variable (the compile holds them all while it runs).
bool ILCodeGenerator::addressInRange(const PLC_Var &variable)
{
    const auto known = checkedAddresses.find(&variable);
    if (known != checkedAddresses.end())
        return known->second;
    // The address's own test takes blanks and either case; the area's wants the plain upper case.
    const QString address = variable.address();
    const bool inRange = !isDirectPlcAddress(address) || plc->operandInRange(address.trimmed().toUpper());
    checkedAddresses.emplace(&variable, inRange);
    return inRange;
}

// The end of the area an operand names, written as the area numbers it (X and Y in octal).
QString ILCodeGenerator::outsideAreaMessage(const QString &operand) const
{
    int digits = 0;
    while (digits < operand.size() && operand.at(digits).isLetter())
        ++digits;
    const QString letters = operand.left(digits);
    const DeviceArea *area = plc ? plc->area(letters) : nullptr;
    const QString message = tr("Address %1 lies outside the device areas of the PLC").arg(operand);
    if (!area || area->length <= 0)
        return message;
    const bool octal = letters == QLatin1String("X") || letters == QLatin1String("Y");
    return message + tr(": the %1 area ends at %1%2").arg(letters, QString::number(area->length - 1, octal ? 8 : 10));
}

QString ILCodeGenerator::undeclaredNameMessage(const QString &name) const
{
    const QString operand = name.toUpper();
    if (plc && isDeviceOperand(operand) && !plc->operandInRange(operand))
        return outsideAreaMessage(operand);
    if (const PLC_VAR_PTR global = plc ? plc->findVar(name, false) : nullptr) {
        if (global->typeKind() == PLC_TypeKind::Const)
            return tr("Constant %1 has the value %2, which is neither an integer nor a REAL literal")
                .arg(global->name(), global->initialValueText());
        const QString address = global->address().trimmed().toUpper();
        if (address.isEmpty() || address == QLatin1String("<??\?>"))
            return tr("Variable %1 of the PLC's user variable table has no address: give it a device address "
                      "such as D0 in the table").arg(global->name());
        return tr("Variable %1 of the PLC's user variable table: %2").arg(global->name(), outsideAreaMessage(address));
    }
    const QString notFound = tr("Variable ") + name + tr(" not found");
    if (programType == 3 || programType == 4)
        return notFound + tr(": declare it in the block's variable panel or in the PLC's user variable table, "
                             "or write a device address such as X0 or D0");
    return notFound + tr(": declare it in the PLC's user variable table, or write a device address such as X0 or D0");
}

// The editors record a callee by its path in the project (PLC_0/FC/Add1); the text names it alone.
QString calleeName(const userFunInfo &record)
{
    const int slash = record.funpath.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? record.funpath : record.funpath.mid(slash + 1);
}

// The block an instance names, by its path first: PLCs of one project may each hold a block of
// that name.
userfunbase *ILCodeGenerator::calledBlock(const userFunInfo &record) const
{
    if (!project)
        return nullptr;
    if (userfunbase *block = project->findFunctionBlock(record.funpath, true))
        return block;
    return project->findFunctionBlock(calleeName(record), false);
}

// The members of the block an instance is: a project block's variables, or a system block's
// parameters as its instance holds them, in the widths of the overload its calls here named.
bool ILCodeGenerator::fbMemberVariables(const std::shared_ptr<userFunInfo> &instance,
                                        std::vector<PLC_VAR_PTR> &variables) const
{
    if (!instance)
        return false;
    if (userfunbase *block = project ? calledBlock(*instance) : nullptr) {
        variables = block->variables();
        return true;
    }
    const PLCFun *definition = findCatalogueDefinition(calleeName(*instance), InstructionFamily::FunctionBlock);
    if (!definition)
        return false;
    variables = catalogueBlockVariables(*definition, instance->overloadCodes.value(0));
    return true;
}

// An instance is numbered on the first use of one of its members and keeps its number.
int ILCodeGenerator::instanceNumber(const std::shared_ptr<userFunInfo> &instance)
{
    if (instance->callIndex == -1)
        instance->callIndex = nextInstanceId++;
    return instance->callIndex;
}

bool ILCodeGenerator::resolveMember(const QString &member, VarAccessPath &path, antlr4::ParserRuleContext *ctx)
{
    const int line = sourceLine(ctx);
    if (!path.instanceArray.isEmpty() && !path.isFbInstance) {
        reportError(QStringLiteral("Error"), instanceArrayMessage(path.instanceArray), line);
        return false;
    }
    if (path.isFbInstance) {
        std::vector<PLC_VAR_PTR> members;
        PLC_VAR_PTR found;
        if (fbMemberVariables(path.fbInstance, members)) {
            for (const PLC_VAR_PTR &candidate : members) {
                if (candidate && candidate->name().compare(member, Qt::CaseInsensitive) == 0) {
                    found = candidate;
                    break;
                }
            }
        }
        const PLCFun *system = project && calledBlock(*path.fbInstance)
                                   ? nullptr
                                   : findCatalogueDefinition(calleeName(*path.fbInstance), InstructionFamily::FunctionBlock);
        // Each call of a system block passes every input (an omitted one its default): a value
        // written by name would be lost at the next call.
        if (found && system && path.place) {
            reportError(QStringLiteral("Error"),
                        tr("FB member %1 of a system function block is given by its call: pass it in the call "
                           "(%1 := value)")
                            .arg(member),
                        line);
            return false;
        }
        // A member of several widths (a counter's CV) has the width of the overload its call names;
        // before a call here names one, no width is known yet.
        if (found && system && path.fbInstance->overloadCodes.isEmpty()
            && system->param(found->id()).acceptedTypes().size() > 1) {
            reportError(QStringLiteral("Error"),
                        tr("FB member %1 of a system function block has the width of the overload its call names: "
                           "read it after a call of the instance, or bind it in the call (%1 => variable)")
                            .arg(member),
                        line);
            return false;
        }
        if (!found) {
            reportError(QStringLiteral("Error"), tr("FB member ") + member + tr(" not found"), line);
            return false;
        }
        const qint32 kind = found->kind();
        if (kind != PLC_VarKind::Input && kind != PLC_VarKind::Output && kind != PLC_VarKind::InOut) {
            reportError(QStringLiteral("Error"),
                        tr("FB member ") + member + tr(" is not an input, output or inout parameter"), line);
            return false;
        }
        path.memberKind = kind;
        if (path.instanceIndex)
            return emitInstanceMemberAddress(path, found, line);
        PLC_VAR_PTR operand = newPlcVar(member, PLC_VarKind::FbInstance);
        operand->setAddress(QStringLiteral("@%1.%2").arg(instanceNumber(path.fbInstance)).arg(found->id()));
        operand->setDataType(found->dataType());
        path.base = operand;
        path.type = found->dataType();
        path.isFbInstance = false;
        return true;
    }

    path.indexed = true;
    PLC_DataType memberType;
    bool found = false;
    const qint64 offset = memberOffset(path.type, member, memberType, found);
    if (!found) {
        reportError(QStringLiteral("Error"), tr("Struct member ") + member + tr(" not found"), line);
        return false;
    }
    path.constOffset += offset;
    path.type = memberType;
    return true;
}

QString ILCodeGenerator::accessOffsetOperand(VarAccessPath &path, antlr4::ParserRuleContext *ctx)
{
    if (!path.indexRegister)
        return path.constOffset != 0 ? QString::number(path.constOffset)
                                     : (path.indexed ? QStringLiteral("0") : QString());
    const QString reg = path.indexRegister->address();
    if (path.constOffset != 0)
        emitLine(QStringLiteral("DADD %1 K%2 %1").arg(reg).arg(path.constOffset), sourceLine(ctx));
    return reg;
}

void ILCodeGenerator::emitAccessAddress(VarAccessPath &path, const QString &offset, antlr4::ParserRuleContext *ctx,
                                        const PLC_VAR_PTR &target)
{
    const QString base = localOperand(path.base, path.base->address(), path.indirect);
    const QString t = target->address();
    QString offsetOperand = QStringLiteral("K0");
    if (!offset.isEmpty() && offset != QLatin1String("0")) {
        bool constant = false;
        offset.toLongLong(&constant);
        offsetOperand = constant ? QStringLiteral("K") + offset : offset;
    }
    if (!path.indirect && isBitOperand(base)) {
        emitBitElementAddress(base, offsetOperand, t, sourceLine(ctx));
        endIndexChecks(path, !path.place, t, sourceLine(ctx));
        return;
    }
    QString line;
    if (!path.indirect)
        line = QStringLiteral("LEA %1 %2 %3").arg(base, offsetOperand, t);
    else if (offset == QLatin1String("0"))
        line = QStringLiteral("DMOV %1 %2").arg(withoutOneStar(base), t);
    else
        line = QStringLiteral("DADD %1 %2 %3").arg(withoutOneStar(base), offsetOperand, t);
    emitLine(line, sourceLine(ctx));
    endIndexChecks(path, !path.place, t, sourceLine(ctx));
}

// LEA takes no bit for its base: the address of a bit (ADR) counts its place, and the offset
// counts on in bits from there.
void ILCodeGenerator::emitBitElementAddress(const QString &bit, const QString &offset, const QString &target, int line)
{
    emitLine(QStringLiteral("ADR %1 %2").arg(bit, target), line);
    if (offset != QLatin1String("K0"))
        emitLine(QStringLiteral("DADD %1 %2 %1").arg(target, offset), line);
}

// The index checks of an access once its address is formed: a value read outside its array
// leaves the statement; a place written there points nowhere, so that the write reports the
// operand error and lands on no other element.
void ILCodeGenerator::endIndexChecks(VarAccessPath &path, bool read, const QString &pointer, int line)
{
    for (const PLC_VAR_PTR &flag : path.outOfBounds)
        pointNowhereWhere(flag, pointer, read ? statementExit : nullptr, line);
    path.outOfBounds.clear();
}

void ILCodeGenerator::leaveStatementWhere(const PLC_VAR_PTR &flag, QString pointer, int line)
{
    if (pointer.isEmpty()) {
        const PLC_VAR_PTR scratch = allocTempOfKind(PLC_TypeKind::Dint, line);
        if (!scratch)
            return;
        pointer = scratch->address();
    }
    // Outside any statement (a text compiled for its expression alone) the access itself reports it.
    pointNowhereWhere(flag, pointer, statementExit, line);
}

// Where the flag is set the pointer points nowhere; with an exit, a word read through it reports
// the operand error and the code goes to the exit.
void ILCodeGenerator::pointNowhereWhere(const PLC_VAR_PTR &flag, const QString &pointer, StatementExit *exit,
                                        int line)
{
    const QString inside = newLabel();
    emitLine(QStringLiteral("JMPN %1 %2").arg(flag->address(), inside), line);
    emitLine(QStringLiteral("DMOV K-1 ") + pointer, line);
    if (exit) {
        if (exit->label.isEmpty())
            exit->label = newLabel();
        emitLine(QStringLiteral("MOV *%1 %1").arg(pointer), line);
        emitLine(QStringLiteral("JMP SM0 ") + exit->label, line);
    }
    emitLine(inside + QLatin1Char(':'), line);
}

PLC_VAR_PTR ILCodeGenerator::finishAccess(VarAccessPath &path, const QString &pathText, antlr4::ParserRuleContext *ctx)
{
    // An instance name without a member selects nothing that could be an operand.
    if (!path.base)
        return nullptr;
    if (path.base->kind() == PLC_VarKind::Constant && isBlockKind(path.base->dataType().kind()) && !path.indirect
        && path.type.kind() != path.base->dataType().kind())
        return constantElement(path, pathText, ctx);
    const QString offset = accessOffsetOperand(path, ctx);
    QString operand = path.base->address();
    if (!offset.isEmpty()) {
        PLC_VAR_PTR address = allocTempOfKind(PLC_TypeKind::Dint, sourceLine(ctx));
        if (!address)
            return nullptr;
        emitAccessAddress(path, offset, ctx, address);
        operand = QStringLiteral("*") + address->address();
    }
    operand = localOperand(path.base, operand, path.indirect);

    // The address is read as that of a variable without a type, which only a Kn or constant
    // type would read otherwise: those take the address first.
    PLC_VAR_PTR result;
    if (path.type.kind() == PLC_TypeKind::Kn || path.type.kind() == PLC_TypeKind::Const) {
        result = newPlcVar(pathText, path.base->kind());
        result->setAddress(operand);
        result->setDataType(path.type);
    } else {
        result = newPlcVar(pathText, path.base->kind(), path.type);
        result->setAddress(operand);
    }
    result->setNvm(path.base->nvm());
    result->setId(path.base->id());
    result->setComment(path.base->comment());
    return result;
}

// The constant of `type` at `bitOffset` in the initial values of the constant `base`; null where
// a constant cannot hold a value of that type.
PLC_VAR_PTR ILCodeGenerator::constantAt(const PLC_VAR_PTR &base, const PLC_DataType &type, qint64 bitOffset)
{
    const qint32 kind = type.kind();
    const QByteArray bytes = memberBytesAt(base->initialValueBytes(), base->dataType(), type, bitOffset);
    const int width = kindStandardBits(kind) / 8;
    if (kind == PLC_TypeKind::Bool && bytes.size() == 1)
        return makeIntConstant(bytes.at(0) & 1, PLC_TypeKind::Bool);
    if (kind == PLC_TypeKind::Real && bytes.size() == 4)
        return makeRealConstant(double(qFromLittleEndian<float>(bytes.constData())), PLC_TypeKind::Real);
    if (PLC_TypeKind::isMachineInteger(kind) && width >= 1 && width <= 4 && bytes.size() == width) {
        quint32 raw = 0;
        std::memcpy(&raw, bytes.constData(), size_t(width));
        return typedConstant(atWidth(qint64(qFromLittleEndian(raw)), kind), kind);
    }
    return nullptr;
}

// An element or member of a constant array or structure is the constant its initial values give
// it. The PLC holds no such value: by a variable index the array's elements are first laid out
// in temporaries, each by its constant, and the element is read there as from an array of
// variables, its index checked alike.
PLC_VAR_PTR ILCodeGenerator::constantElement(const VarAccessPath &path, const QString &pathText,
                                             antlr4::ParserRuleContext *ctx)
{
    const int line = sourceLine(ctx);
    const QString name = path.base->name();
    if (!path.indexRegister) {
        if (const PLC_VAR_PTR constant = constantAt(path.base, path.type, path.constOffset))
            return constant;
    } else if (const int bits = innermostElement(path.base->dataType()).bitSize(); bits == 16 || bits == 32) {
        const PLC_VAR_PTR table = constantTable(path.base, line);
        if (!table)
            return nullptr;
        // Read through its address, as a variable the PLC holds at one.
        VarAccessPath held = path;
        held.base = plcAddressVariable(name, table->address(), table->dataType());
        return finishAccess(held, pathText, ctx);
    }
    reportError(QStringLiteral("Error"),
                tr("An element of the constant %1 is read, which the PLC cannot hold as a constant (by a variable "
                   "index, only arrays of 16 or 32-bit elements): declare %1 in VAR with its initial values")
                    .arg(name),
                line);
    return nullptr;
}

// The elements of a constant array of words or double words, each moved by its constant into
// temporaries laid out as the array.
PLC_VAR_PTR ILCodeGenerator::constantTable(const PLC_VAR_PTR &constant, int line)
{
    const PLC_DataType element = innermostElement(constant->dataType());
    const int bits = element.bitSize();
    const PLC_VAR_PTR table = allocTemp(constant->dataType(), line);
    if (!table)
        return nullptr;
    const int first = table->address().mid(2).toInt();
    for (qint64 offset = 0; offset < constant->dataType().bitSize(); offset += bits) {
        const PLC_VAR_PTR value = constantAt(constant, element, offset);
        if (!value || !emitAssign(value, makeTemporary(false, first + int(offset / 16), element), line))
            return nullptr;
    }
    return table;
}

QString ILCodeGenerator::instanceArrayMessage(const QString &arrayName)
{
    return tr("%1 is an array of function block instances of one dimension: name one element, such as %1[0]")
        .arg(arrayName);
}

std::map<qint64, std::shared_ptr<userFunInfo>> ILCodeGenerator::instanceElements(const QString &arrayName) const
{
    std::map<qint64, std::shared_ptr<userFunInfo>> elements;
    for (const std::shared_ptr<userFunInfo> &record : fbInstances) {
        qint64 index = 0;
        if (record && record->isFB && instanceElementIndex(record->instname, arrayName, &index))
            elements.emplace(index, record);
    }
    return elements;
}

// An element of an array of instances: by a constant index the element's own instance; by a
// variable index the element is chosen where its member is reached.
bool ILCodeGenerator::emitInstanceIndex(STParser::ArrayAccessContext *access, VarAccessPath &path, QString &pathText)
{
    const int line = sourceLine(access);
    const std::map<qint64, std::shared_ptr<userFunInfo>> elements = instanceElements(path.instanceArray);
    const std::vector<STParser::ExpressionContext *> indexes = access->expression();
    if (elements.empty() || indexes.size() != 1 || path.isFbInstance) {
        reportError(QStringLiteral("Error"), instanceArrayMessage(path.instanceArray), line);
        return false;
    }
    const PLC_VAR_PTR index = valueOfResult(visit(indexes.front()));
    if (!index) {
        reportError(QStringLiteral("Error"), tr("Array index failed"), line);
        return false;
    }
    path.isFbInstance = true;
    if (hasConstantValue(index)) {
        const qint64 value = parseKHConstant(operandText(index, line));
        const auto element = elements.find(value);
        if (element == elements.end()) {
            reportError(QStringLiteral("Error"),
                        tr("Array index %1 is out of the bounds [%2..%3]")
                            .arg(value)
                            .arg(elements.begin()->first)
                            .arg(elements.rbegin()->first),
                        line);
            return false;
        }
        path.fbInstance = element->second;
        path.instanceName = element->second->instname;
        path.instanceArray.clear();
    } else {
        path.fbInstance = elements.begin()->second;
        path.instanceIndex = index;
        path.instanceName = path.instanceArray;
    }
    pathText += QStringLiteral("[%1]").arg(index->name());
    return true;
}

// A member of the element a variable index chooses, reached through its address: each element's
// instance is a number in the code, so the index is compared with each element's in turn. An
// index outside the array is one outside any array: a read leaves the statement, a place written
// points nowhere.
bool ILCodeGenerator::emitInstanceMemberAddress(VarAccessPath &path, const PLC_VAR_PTR &member, int line)
{
    const std::map<qint64, std::shared_ptr<userFunInfo>> elements = instanceElements(path.instanceArray);
    const PLC_VAR_PTR pointer = allocTempOfKind(PLC_TypeKind::Dint, line);
    if (!pointer)
        return false;
    emitLine(QStringLiteral("DMOV K-1 ") + pointer->address(), line);
    const bool bounded = !withinCountedRange(path.instanceIndex, elements.begin()->first, elements.rbegin()->first);
    const bool chosen = emitElementChoice(path.instanceIndex, elements, bounded ? &path.outOfBounds : nullptr, line,
                                          [&](const std::shared_ptr<userFunInfo> &element) {
                                              emitLine(QStringLiteral("LEA @%1.%2 K0 %3")
                                                           .arg(instanceNumber(element))
                                                           .arg(member->id())
                                                           .arg(pointer->address()),
                                                       line);
                                              return true;
                                          });
    if (!chosen)
        return false;
    endIndexChecks(path, !path.place, pointer->address(), line);
    PLC_VAR_PTR target = newPlcVar(QStringLiteral("%1[%2].%3").arg(path.instanceArray, path.instanceIndex->name(),
                                                                    member->name()),
                                   PLC_VarKind::Temp);
    target->setAddress(QStringLiteral("*") + pointer->address());
    target->setDataType(member->dataType());
    target->setId(-1);
    path.base = target;
    path.type = member->dataType();
    path.indirect = true;
    path.isFbInstance = false;
    path.instanceIndex = nullptr;
    path.instanceArray.clear();
    return true;
}

// Runs `body` for the element the index names, compared with each element's index in turn; an
// index that names none runs nothing. With outOfBounds, a flag set where the index lies outside.
bool ILCodeGenerator::emitElementChoice(const PLC_VAR_PTR &index,
                                        const std::map<qint64, std::shared_ptr<userFunInfo>> &elements,
                                        std::vector<PLC_VAR_PTR> *outOfBounds, int line,
                                        const std::function<bool(const std::shared_ptr<userFunInfo> &)> &body)
{
    const qint64 low = elements.begin()->first;
    const qint64 high = elements.rbegin()->first;
    const PLC_VAR_PTR rebased = emitIndexOffset(index, low, high, 1, outOfBounds, line);
    if (!rebased)
        return false;
    const qint32 kind = effectiveTypeKind(*rebased);
    const QString end = newLabel();
    for (const auto &[value, element] : elements) {
        const int words = plc ? plc->tempCursor() : tempWordCursor;
        const int flags = plc ? plc->tempFlagCursor() : tempFlagCursor;
        bool handled = false;
        const PLC_VAR_PTR other =
            emitStandardCall(QStringLiteral("NE"), {rebased, makeIntConstant(value - low, kind)}, line, &handled, false);
        if (!handled || !other) {
            reportError(QStringLiteral("Error"), tr("Array index failed"), line);
            return false;
        }
        const QString next = newLabel();
        emitLine(QStringLiteral("JMP %1 %2").arg(other->address(), next), line);
        // The flag is spent by its jump: the next element's test takes its place.
        if (plc) {
            plc->rewindTemps(words, flags);
        } else {
            tempWordCursor = words;
            tempFlagCursor = flags;
        }
        if (!body(element))
            return false;
        emitLine(QStringLiteral("JMP SM0 ") + end, line);
        emitLine(next + QLatin1Char(':'), line);
    }
    emitLine(end + QLatin1Char(':'), line);
    return true;
}

bool ILCodeGenerator::withinCountedRange(const PLC_VAR_PTR &index, qint64 low, qint64 high) const
{
    for (auto it = countedRanges.rbegin(); it != countedRanges.rend(); ++it) {
        if (it->counter->name() == index->name() && it->counter->address() == index->address())
            return low <= it->low && it->high <= high;
    }
    return false;
}

// A counter of a counted range moved by a constant (i + 1, 15 - i) where its own type holds every
// value that gives, so that no type the sum is computed in wraps.
bool ILCodeGenerator::shiftedCounterWithin(antlr4::tree::ParseTree *index, qint64 low, qint64 high) const
{
    static const QRegularExpression shifted(
        QStringLiteral("^(?:([A-Za-z_]\\w*)([+-])(\\d{1,9})|(\\d{1,9})([+-])([A-Za-z_]\\w*))$"));
    if (countedRanges.empty())
        return false;
    const QRegularExpressionMatch match = shifted.match(QString::fromStdString(sttree::joinedText(index)));
    if (!match.hasMatch())
        return false;
    const bool counterFirst = match.capturedLength(1) > 0;
    const QString name = match.captured(counterFirst ? 1 : 6);
    const bool minus = match.captured(counterFirst ? 2 : 5) == QLatin1String("-");
    const qint64 constant = match.captured(counterFirst ? 3 : 4).toLongLong();
    for (auto it = countedRanges.rbegin(); it != countedRanges.rend(); ++it) {
        if (it->counter->name().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        qint64 typeLow = 0;
        qint64 typeHigh = 0;
        if (!integerKindRange(effectiveTypeKind(withoutReference(it->counter->dataType())), &typeLow, &typeHigh))
            return false;
        const qint64 first = !minus ? it->low + constant : counterFirst ? it->low - constant : constant - it->high;
        const qint64 last = !minus ? it->high + constant : counterFirst ? it->high - constant : constant - it->low;
        return typeLow <= first && last <= typeHigh && low <= first && last <= high;
    }
    return false;
}

bool ILCodeGenerator::emitArrayIndex(STParser::ArrayAccessContext *access, VarAccessPath &path, QString &pathText,
                                     antlr4::ParserRuleContext *ctx)
{
    const int line = sourceLine(ctx);
    path.indexed = true;
    pathText += QLatin1Char('[');
    const std::vector<STParser::ExpressionContext *> indexes = access->expression();
    for (size_t i = 0; i < indexes.size(); ++i) {
        if (i > 0)
            pathText += QLatin1Char(',');
        const PLC_VAR_PTR index = valueOfResult(visit(indexes[i]));
        if (!index) {
            reportError(QStringLiteral("Error"), tr("Array index failed"), sourceLine(access));
            return false;
        }
        const qint64 size = elementBits(path.type);
        const qint64 low = path.type.kind() == PLC_TypeKind::Array ? path.type.arrayLowerBound() : 0;
        if (hasConstantValue(index)) {
            const QString text = operandText(index, line);
            const qint64 value = parseKHConstant(text);
            // A constant index is checked here: past the bounds it would address the
            // neighbouring variables.
            if (path.type.kind() == PLC_TypeKind::Array && !path.type.members().isEmpty()
                && (value < low || value > path.type.arrayUpperBound())) {
                reportError(QStringLiteral("Error"),
                            tr("Array index %1 is out of the bounds [%2..%3]")
                                .arg(value)
                                .arg(low)
                                .arg(path.type.arrayUpperBound()),
                            line);
                return false;
            }
            path.constOffset += (value - low) * size;
            pathText += text;
        } else {
            const bool bounded = path.type.kind() == PLC_TypeKind::Array && !path.type.members().isEmpty()
                                 && !withinCountedRange(index, low, path.type.arrayUpperBound())
                                 && !shiftedCounterWithin(indexes[i], low, path.type.arrayUpperBound());
            const PLC_VAR_PTR scaled = emitIndexOffset(index, low, path.type.arrayUpperBound(), size,
                                                       bounded ? &path.outOfBounds : nullptr, line);
            if (!scaled)
                return false;
            if (path.indexRegister)
                emitLine(QStringLiteral("DADD %1 %2 %1").arg(path.indexRegister->address(), scaled->address()), line);
            else
                path.indexRegister = scaled;
            pathText += scaled->address();
        }
        if (!path.type.members().isEmpty())
            path.type = path.type.members().first().type();
    }
    pathText += QLatin1Char(']');
    return true;
}

// The bit offset of an element from the array's start; with outOfBounds, a flag set where the
// index lies outside low..high is added to it, tested on the index rebased to 0 before it is
// scaled, so that no index wraps round onto an element.
PLC_VAR_PTR ILCodeGenerator::emitIndexOffset(const PLC_VAR_PTR &index, qint64 low, qint64 high, qint64 size,
                                             std::vector<PLC_VAR_PTR> *outOfBounds, int line)
{
    const qint32 kind = effectiveTypeKind(*index);
    if (!isIntegerLike(*index) || PLC_TypeKind::traits(kind).bits == 64) {
        reportError(QStringLiteral("Error"),
                    tr("Array index %1 is of type %2: an index must be an integer of at most 32 bits")
                        .arg(index->name(), typeDisplayName(index->dataType())),
                    line);
        return nullptr;
    }
    auto test = [&](const PLC_VAR_PTR &rebased, qint64 count) {
        const bool word = kindStandardBits(effectiveTypeKind(*rebased)) == 16;
        if (!outOfBounds || count > (word ? 0x7FFF : 0x7FFFFFFFLL))
            return true;
        // Without a catalogue (a compile of the text alone) there is no comparison to test with.
        if (!findCatalogueDefinition(QStringLiteral("GE"), InstructionFamily::Function))
            return true;
        return emitOutOfBoundsTest(rebased, count, outOfBounds, line);
    };
    if (kind == PLC_TypeKind::Int) {
        // The word multiply leaves its 32-bit product in the DINT temporary.
        PLC_VAR_PTR scaled = allocTempOfKind(PLC_TypeKind::Dint, line);
        if (!scaled)
            return nullptr;
        PLC_VAR_PTR rebased = index;
        if (low != 0) {
            rebased = allocTempOfKind(PLC_TypeKind::Int, line);
            if (!rebased)
                return nullptr;
            emitLine(QStringLiteral("SUB %1 K%2 %3").arg(operandText(index, line)).arg(low).arg(rebased->address()),
                     line);
        }
        if (!test(rebased, high - low + 1))
            return nullptr;
        emitLine(QStringLiteral("MUL %1 K%2 %3").arg(operandText(rebased, line)).arg(size).arg(scaled->address()),
                 line);
        return scaled;
    }
    // Every other index is computed in 32 bits: the word multiply refuses a double word and
    // reads an unsigned word or a byte as a signed word.
    const bool doubleWord = PLC_TypeKind::traits(kind).form == PLC_TypeKind::InstructionForm::DoubleWord;
    PLC_VAR_PTR offset = doubleWord ? index : widenedToDint(index, line);
    const qint32 offsetKind = doubleWord ? kind : qint32(PLC_TypeKind::Dint);
    auto arithmetic = [&](const char *name, qint64 constant) {
        bool handled = false;
        const PLC_VAR_PTR result = emitStandardCall(QLatin1String(name), {offset, makeIntConstant(constant, offsetKind)},
                                                    line, &handled, false);
        return handled ? result : nullptr;
    };
    // Lower bounds are never negative, so the rebased index of a value below them wraps past
    // the upper bound without sign.
    if (offset && low != 0)
        offset = arithmetic("SUB", low);
    if (offset && !test(offset, high - low + 1))
        return nullptr;
    if (offset)
        offset = arithmetic("MUL", size);
    if (!offset)
        reportError(QStringLiteral("Error"), tr("Array index failed"), line);
    return offset;
}

// Whether an index rebased to 0 lies below 0 or at or past `count` elements: one comparison of
// the rebased index read without sign, where a value below 0 is as far out as one past 2^15
// (a word) or 2^31 (a double word).
bool ILCodeGenerator::emitOutOfBoundsTest(const PLC_VAR_PTR &rebased, qint64 count,
                                          std::vector<PLC_VAR_PTR> *outOfBounds, int line)
{
    const bool word = kindStandardBits(effectiveTypeKind(*rebased)) == 16;
    const qint32 unsignedKind = word ? PLC_TypeKind::Uint : PLC_TypeKind::Udint;
    // A reference is read through into a value first; a view of it would read the reference.
    const PLC_VAR_PTR value = rebased->dataType().kind() == PLC_TypeKind::Reference
                                  ? widenedTo(rebased, unsignedKind, line)
                                  : viewAs(rebased, unsignedKind);
    if (!value)
        return false;
    bool handled = false;
    const PLC_VAR_PTR flag = emitStandardCall(QStringLiteral("GE"),
                                              {value, makeIntConstant(std::max<qint64>(count, 0), unsignedKind)},
                                              line, &handled, false);
    if (!flag) {
        reportError(QStringLiteral("Error"), tr("Array index failed"), line);
        return false;
    }
    outOfBounds->push_back(flag);
    return true;
}

bool ILCodeGenerator::emitDereference(VarAccessPath &path, antlr4::ParserRuleContext *ctx)
{
    const int line = sourceLine(ctx);
    const QString pointer = localOperand(path.base, path.base->address(), path.indirect);
    const QString offset = accessOffsetOperand(path, ctx);
    QString operand;
    if (!offset.isEmpty() && offset != QLatin1String("0")) {
        PLC_VAR_PTR value = allocTempOfKind(PLC_TypeKind::Dint, line);
        PLC_VAR_PTR location = value ? allocTempOfKind(PLC_TypeKind::Dint, line) : nullptr;
        if (!location)
            return false;
        bool constant = false;
        offset.toLongLong(&constant);
        const QString offsetOperand = constant ? QStringLiteral("K") + offset : offset;
        if (path.indirect)
            emitLine(QStringLiteral("DADD %1 %2 %3").arg(withoutOneStar(pointer), offsetOperand, location->address()), line);
        else
            emitLine(QStringLiteral("LEA %1 %2 %3").arg(pointer, offsetOperand, location->address()), line);
        // The pointer is read from the element, whatever place it leads to.
        endIndexChecks(path, true, location->address(), line);
        emitLine(QStringLiteral("DMOV *%1 %2").arg(location->address(), value->address()), line);
        operand = QStringLiteral("*") + value->address();
    } else if ((path.indirect && pointer.startsWith(QLatin1Char('*'))) || pointer.startsWith(QLatin1Char('@'))
               || (pointer.startsWith(QLatin1Char('#')) && elementTypeOf(path.type).byteSize() == 1)) {
        // The pointer is copied into a temporary: one reached through another, one an instance's
        // member holds (no operand reads through a member), and one a block's own variable holds,
        // which reaches only the word its address lies in where a one-byte value may lie in the
        // upper byte; through a temporary it reaches the byte.
        PLC_VAR_PTR value = allocTempOfKind(PLC_TypeKind::Dint, line);
        if (!value)
            return false;
        emitLine(QStringLiteral("DMOV %1 %2").arg(pointer, value->address()), line);
        operand = QStringLiteral("*") + value->address();
    } else {
        operand = pointer.startsWith(QLatin1Char('*')) ? pointer : QStringLiteral("*") + pointer;
    }

    PLC_VAR_PTR target = newPlcVar(path.base->name() + QLatin1Char('^'), PLC_VarKind::Temp);
    target->setAddress(operand);
    target->setDataType(elementTypeOf(path.type));
    target->setId(-1);
    path.base = target;
    path.type = target->dataType();
    path.constOffset = 0;
    path.indexRegister = nullptr;
    path.indirect = true;
    path.indexed = false;
    return true;
}

bool ILCodeGenerator::emitAssign(const PLC_VAR_PTR &source, const PLC_VAR_PTR &destination, int line)
{
    if (!source || !destination) {
        reportError(QStringLiteral("Error"), tr("Variable is null"), line);
        return false;
    }
    if (isBlockKind(withoutReference(destination->dataType()).kind()))
        return emitBlockCopy(source, destination, line);
    const QString move = moveInstruction(source, destination, line);
    if (move.isEmpty())
        return false;
    emitLine(move, line);
    return true;
}

bool ILCodeGenerator::emitBlockCopy(const PLC_VAR_PTR &source, const PLC_VAR_PTR &destination, int line)
{
    if (!source || !destination) {
        reportError(QStringLiteral("Error"), tr("Variable is null"), line);
        return false;
    }
    const PLC_DataType sourceType = withoutReference(source->dataType());
    const PLC_DataType destinationType = withoutReference(destination->dataType());
    if (!isBlockKind(sourceType.kind()) || !isBlockKind(destinationType.kind())) {
        reportError(QStringLiteral("Error"), tr("Block copy requires STRUCT or ARRAY types"), line);
        return false;
    }
    QString reason;
    if (checkTypeCompatibility(sourceType, destinationType, source->address(), &reason) != 10) {
        reportError(QStringLiteral("Error"),
                    reason.isEmpty() ? tr("Block copy requires matching STRUCT or ARRAY types") : reason, line);
        return false;
    }
    const int bytes = destinationType.byteSize();
    if (bytes < 1) {
        reportError(QStringLiteral("Error"), tr("Invalid byte size for MEMCPY"), line);
        return false;
    }
    QString from;
    QString to;
    if (!blockCopyAddress(source, line, from) || !blockCopyAddress(destination, line, to))
        return false;
    emitLine(QStringLiteral("MEMCPY %1 %2 K%3").arg(from, to).arg(bytes), line);
    return true;
}

bool ILCodeGenerator::blockCopyAddress(const PLC_VAR_PTR &variable, int line, QString &operand)
{
    if (!variable) {
        reportError(QStringLiteral("Error"), tr("Variable is null"), line);
        return false;
    }
    const QString text = operandText(variable, line);
    if (text.isEmpty())
        return false;
    if (text.startsWith(QLatin1Char('*'))) {
        operand = withoutStars(text);
        if (operand.isEmpty()) {
            reportError(QStringLiteral("Error"), tr("Invalid indirect address for block copy"), line);
            return false;
        }
        return true;
    }
    PLC_VAR_PTR pointer = allocTemp(PLC_DataType(PLC_TypeKind::Pointer, withoutReference(variable->dataType())), line);
    if (!pointer)
        return false;
    emitLine(QStringLiteral("LEA %1 0 %2").arg(text, pointer->address()), line);
    operand = pointer->address();
    return true;
}

bool ILCodeGenerator::emitAddressOf(const QString &operand, const QString &target, int line)
{
    if (operand.startsWith(QLatin1Char('*'))) {
        emitLine(QStringLiteral("DMOV %1 %2").arg(operand.mid(1), target), line);
        return true;
    }
    if (checkTempAddressTaken(operand, line))
        return false;
    emitLine(QStringLiteral("ADR %1 %2").arg(operand, target), line);
    return true;
}

bool ILCodeGenerator::checkTempAddressTaken(const QString &operand, int line)
{
    if ((programType != 3 && programType != 4) || !plc)
        return false;
    const QString bare = withoutStars(operand);
    if (!bare.startsWith(QLatin1String("SD"), Qt::CaseInsensitive)
        && !bare.startsWith(QLatin1String("SM"), Qt::CaseInsensitive))
        return false;
    bool ok = false;
    const int number = bare.mid(2).toInt(&ok, 10);
    if (!ok || number < plc->tempRangeBegin() || number >= plc->tempRangeEnd())
        return false;
    reportError(QStringLiteral("Error"),
                tr("In function %1, taking the address of temporary storage %2 is not allowed under SP-relative "
                   "execution; use a named variable or non-temporary storage.").arg(pouPath, operand),
                line);
    return true;
}

QString ILCodeGenerator::callFrameLine(const QString &head, int a, int b, TempFrameMark &mark, int c) const
{
    if (mark.active && plc) {
        mark.wordsUsed = qMax(0, plc->tempCursor() - mark.wordMark);
        mark.flagsUsed = qMax(0, plc->tempFlagCursor() - mark.flagMark);
    }
    return QStringLiteral("%1 K%2 K%3 K%4 K%5 K%6 K%7 K%8")
        .arg(head)
        .arg(a)
        .arg(b)
        .arg(mark.wordMark)
        .arg(mark.flagMark)
        .arg(mark.wordsUsed)
        .arg(mark.flagsUsed)
        .arg(c);
}

std::shared_ptr<userFunInfo> ILCodeGenerator::takeCallInfo(const QString &functionName)
{
    for (auto it = fbInstances.begin(); it != fbInstances.end(); ++it) {
        const std::shared_ptr<userFunInfo> &record = *it;
        if (record && !record->isFB && calleeName(*record).compare(functionName, Qt::CaseInsensitive) == 0) {
            std::shared_ptr<userFunInfo> taken = record;
            fbInstances.erase(it);
            return taken;
        }
    }
    return nullptr;
}
