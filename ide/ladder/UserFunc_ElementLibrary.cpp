#include "UserFunc_Element.h"

#include "CallBoxRules.h"
#include "LDScene.h"

#include <plcmodel/userfunbase.h>
#include <plcmodel/CallChecks.h>
#include <plcmodel/ConstantSyntax.h>
#include <plcmodel/OperandSyntax.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PLCFun.h>
#include <plcmodel/TypeCompatibility.h>

#include <QCoreApplication>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QMenu>

// Call boxes of the instruction catalogue's function blocks and functions:
// their pins come from the definition, which may offer overloads and, for a
// function, a variable number of inputs.

namespace {

QString trText(const char *text) { return QCoreApplication::translate("UserFunc_Element", text); }

const QString kUnbound = QStringLiteral("<??\?>");

bool isUnbound(const QString &text) { return text.isEmpty() || text.contains(kUnbound); }

QString signatureOf(const QString &overloadName) { return overloadName.split(QStringLiteral("?_")).last(); }

bool isAuto(const QString &choice)
{
    return choice.isEmpty() || choice.compare(QLatin1String("Auto"), Qt::CaseInsensitive) == 0;
}

} // namespace

const PLCFun *UserFunc_Element::libraryDefinition(const PLC *plc) const
{
    const int family = callKind == 0 ? InstructionFamily::FunctionBlock : InstructionFamily::Function;
    return plc ? plc->findBlockInstruction(functionName(), family) : findInstruction(functionName(), quint32(family));
}

void UserFunc_Element::rebuildPorts(userfunbase *block)
{
    if (!block) {
        rebuildLibraryPorts(nullptr);
        return;
    }
    if (const PLCFun *definition = isLibraryCall() ? libraryDefinition(nullptr) : nullptr) {
        rebuildLibraryPorts(definition);
        return;
    }
    rebuildLibraryPorts(nullptr);
    rebuildPorts(block->variables());
}

void UserFunc_Element::rebuildLibraryPorts(const PLCFun *definition)
{
    operandRects.clear();
    outputOperandRects.clear();
    clearPins();
    hasOverloads = false;
    extensibleInputs = false;
    extendButtonRect = QRectF();
    extendButtonHovered = false;
    overloadChoices.clear();
    selectedOverloadType.clear();
    if (!definition)
        return;
    extensibleInputs = definition->extensible();
    hasOverloads = !definition->overloads().isEmpty();
    if (hasOverloads) {
        overloadChoices << QStringLiteral("Auto");
        for (const InstructionOverload &o : definition->overloads())
            overloadChoices << signatureOf(o.name);
    }
    for (const InstructionParam &param : definition->params()) {
        auto pin = std::make_shared<userFuncPortItem>();
        pin->name = param.name();
        pin->varattribute = param.attribute();
        for (const InstructionOverload &o : definition->overloads()) {
            for (const auto &entry : o.pinTypes) {
                if (entry.first == param.name())
                    pin->types.insert(pin->types.end(), entry.second.begin(), entry.second.end());
            }
        }
        if (pin->types.empty())
            pin->types.assign(param.acceptedTypes().begin(), param.acceptedTypes().end());
        addPin(pin);
    }
}

void UserFunc_Element::restoreStoredPins(const std::vector<PortPtr> &stored)
{
    std::map<QString, PortPtr> rebuilt;
    for (const PortPtr &p : allPortItems())
        rebuilt[p->name] = p;
    if (!extensibleInputs) {
        for (const PortPtr &s : stored) {
            auto found = rebuilt.find(s->name);
            if (found != rebuilt.end())
                found->second->Refvar = s->Refvar;
        }
        return;
    }
    // An extensible box keeps the inputs it was saved with; an added input
    // takes the types of the last declared one.
    const std::vector<PLC_DataType> lastInputTypes = inputPins.empty() ? std::vector<PLC_DataType>()
                                                                        : inputPins.back()->types;
    clearPins();
    for (const PortPtr &s : stored) {
        auto pin = std::make_shared<userFuncPortItem>(*s);
        auto found = rebuilt.find(s->name);
        if (found != rebuilt.end())
            pin->types = found->second->types;
        else if (pin->varattribute == 0)
            pin->types = lastInputTypes;
        addPin(pin);
    }
}

PLC_DataType UserFunc_Element::matchingTypeOf(const PLC *plc, const PortPtr &pin) const
{
    const QString &operand = pin->Refvar;
    if (isConstantLiteral(operand)) {
        if (isTimeLiteral(operand))
            return PLC_DataType(PLC_TypeKind::Time);
        if (isRealLiteral(operand))
            return PLC_DataType(PLC_TypeKind::Real);
        if (isStringLiteral(operand))
            return PLC_DataType(PLC_TypeKind::String);
        bool ok = false;
        const int value = operand.toInt(&ok);
        return PLC_DataType(ok && value >= -32768 && value <= 32767 ? PLC_TypeKind::Int : PLC_TypeKind::Dint);
    }
    if (isDeviceOperand(operand)) {
        if (!plc || !plc->operandInRange(operand))
            return PLC_DataType::invalid();
        if (isWordOperand(operand))
            return PLC_DataType(PLC_TypeKind::Word);
        if (isBRegisterOperand(operand))
            return PLC_DataType(PLC_TypeKind::Byte);
        if (isBitOperand(operand) || isWordBitOperand(operand))
            return PLC_DataType(PLC_TypeKind::Bool);
        return PLC_DataType::invalid();
    }
    for (const PLC_DataType &t : pin->types) {
        if (isOperandCompatible(sceneOwner(), operand, t, PLC_DataType::invalid()))
            return t;
    }
    return pin->primaryType();
}

bool UserFunc_Element::checkLibraryCall(PLC *plc)
{
    if ((callKind != 0 && callKind != 1) || !plc)
        return false;
    const QString kindText = callKind == 0 ? QStringLiteral("FB") : QStringLiteral("FC");
    const QString name = functionName();
    auto error = [&](int code, const QString &reason) {
        reportCallError(code, QStringLiteral("%1 '%2': %3").arg(kindText, name, reason));
        return false;
    };
    const PLCFun *definition = libraryDefinition(plc);
    if (!definition)
        return error(7, trText("overload signature '%1' was not found").arg(selectedOverloadType));
    PLCFun chosen(*definition);
    int declaredInputs = 0;
    QString lastInputName;
    PLC_DataType lastInputType = PLC_DataType::invalid();
    for (const InstructionParam &param : definition->params()) {
        if (param.attribute() != 0)
            continue;
        ++declaredInputs;
        lastInputName = param.name();
        if (!param.acceptedTypes().isEmpty())
            lastInputType = param.acceptedTypes().first();
    }

    const InstructionOverload *selected = nullptr;
    if (hasOverloads && isAuto(selectedOverloadType)) {
        std::vector<PLC_VAR_PTR> arguments;
        for (const PortPtr &pin : allPortItems()) {
            if (pin->varattribute == 1 || pin->varattribute == 7)
                continue;
            const PLC_DataType type = matchingTypeOf(plc, pin);
            PLC_VAR_PTR var = type.isValid() ? std::make_shared<PLC_Var>(plc, pin->name, type)
                                             : std::make_shared<PLC_Var>(pin->name, 4);
            var->setKind(pin->varattribute);
            arguments.push_back(var);
        }
        if (!matchPositionalCall(definition, arguments, &chosen, true, nullptr))
            return error(8, trText("automatic overload matching failed for current port bindings"));
        for (const InstructionOverload &o : chosen.overloads()) {
            if (o.code == chosen.code()) {
                selected = &o;
                break;
            }
        }
    } else if (hasOverloads) {
        for (const InstructionOverload &o : definition->overloads()) {
            if (signatureOf(o.name).compare(selectedOverloadType, Qt::CaseInsensitive) == 0) {
                selected = &o;
                break;
            }
        }
        if (!selected)
            return error(7, trText("overload signature '%1' was not found").arg(selectedOverloadType));
        chosen.setCode(selected->code);
    }

    QStringList before;
    QStringList after;
    QStringList operands;
    int inputIndex = 0;
    for (const PortPtr &pin : allPortItems()) {
        const bool input = pin->varattribute == 0;
        const bool extra = extensibleInputs && input && inputIndex >= declaredInputs;
        if (input)
            ++inputIndex;
        if ((pin->varattribute == 1 || pin->varattribute == 7) && isUnbound(pin->Refvar)) {
            operands << QStringLiteral("0");
            continue;
        }
        const QString lookup = extra && !lastInputName.isEmpty() ? lastInputName : pin->name;
        PLC_DataType type = PLC_DataType::invalid();
        if (selected) {
            for (const auto &entry : selected->pinTypes) {
                if (entry.first == lookup && !entry.second.isEmpty()) {
                    type = entry.second.first();
                    break;
                }
            }
        }
        if (!type.isValid())
            type = extra && lastInputType.isValid() ? lastInputType : pin->primaryType();
        QString operand = pin->Refvar;
        if (!checkPinOperand(plc, operand, type, &before, &after, pin->varattribute))
            return false;
        operands << operand;
    }

    cmd.ilBefore = before;
    cmd.ilAfter = after;
    cmd.mnemonic = QStringLiteral("%1@(id:%2)").arg(definition->name()).arg(quint16(chosen.code()));
    QString text;
    if (callKind == 0) {
        if (!userFunInfo->overloadCodes.contains(chosen.code()))
            userFunInfo->overloadCodes.append(chosen.code());
        text = QStringLiteral(" K%1").arg(userFunInfo->callIndex);
    }
    else if (definition->extensible())
        text = QStringLiteral(" K%1").arg(inputPins.size());
    for (const QString &operand : operands)
        text += QLatin1Char(' ') + operand;
    cmd.ilOperandText = text;
    bindOperands(plc);
    return true;
}

// ---- Overload selector, add-input control and hover states

void UserFunc_Element::fillOverloadMenu(QMenu *menu) const
{
    menu->setStyleSheet(QStringLiteral(
        "QMenu {    background-color: #FFFFFF;    border: 1px solid #DADDE3;    border-radius: 4px;    padding: "
        "2px;}QMenu::icon { width: 0px; }QMenu::item {    color: #1F2937;    font-size: 12px;    padding: 4px "
        "8px;    min-height: 16px;    margin: 0px;    border-radius: 3px;    background: "
        "transparent;}QMenu::item:selected {    background-color: #E8F1FF;    color: "
        "#0F4CBA;}QMenu::item:pressed {    background-color: #D9E8FF;}"));
    for (const QString &choice : overloadChoices)
        menu->addAction(choice);
}

void UserFunc_Element::chooseOverload(const QString &choice)
{
    if (choice.isEmpty() || choice == selectedOverloadType)
        return;
    selectedOverloadType = choice;
    update();
}

QPoint UserFunc_Element::overloadMenuPos(const QPoint &fallback) const
{
    if (!scene() || scene()->views().isEmpty())
        return fallback;
    QGraphicsView *view = scene()->views().first();
    const QPointF corner = mapToScene(overloadSelectorRect.bottomLeft());
    return view->viewport()->mapToGlobal(view->mapFromScene(corner));
}

void UserFunc_Element::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    if (event->button() == Qt::RightButton && pinContextMenu(event))
        return;
    if (event->button() == Qt::LeftButton && !monitored) {
        const QPointF pos = event->pos();
        if (extensibleInputs && !extendButtonRect.isEmpty() && extendButtonRect.contains(pos)) {
            if (!inputPins.empty()) {
                QString last = inputPins.back()->name;
                emit sigExtendInputParamClick(last, true, false);
                event->accept();
            }
            return;
        }
        if (!overloadChoices.isEmpty() && overloadSelectorRect.contains(pos)) {
            QMenu menu;
            fillOverloadMenu(&menu);
            if (QAction *chosen = menu.exec(overloadMenuPos(event->screenPos())))
                chooseOverload(chosen->text());
            event->accept();
            return;
        }
    }
    PlainCellItem::mousePressEvent(event);
}

bool UserFunc_Element::updateHover(const QPointF &pos)
{
    bool overSelector = false;
    bool overExtend = false;
    PortPtr pin;
    if (!monitored) {
        overSelector = !overloadChoices.isEmpty() && overloadSelectorRect.contains(pos);
        overExtend = extensibleInputs && !extendButtonRect.isEmpty() && extendButtonRect.contains(pos);
        pin = pinAtName(pos);
    }
    const bool changed = overSelector != overloadSelectorHovered || overExtend != extendButtonHovered
                         || pin != hoveredPin;
    overloadSelectorHovered = overSelector;
    extendButtonHovered = overExtend;
    hoveredPin = pin;
    if (overSelector || overExtend || pin)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    if (changed)
        update();
    return changed;
}

void UserFunc_Element::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    updateHover(event->pos());
    PlainCellItem::hoverMoveEvent(event);
}

void UserFunc_Element::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    if (overloadSelectorHovered || extendButtonHovered || hoveredPin) {
        overloadSelectorHovered = false;
        extendButtonHovered = false;
        hoveredPin = nullptr;
        unsetCursor();
        update();
    }
    PlainCellItem::hoverLeaveEvent(event);
}
