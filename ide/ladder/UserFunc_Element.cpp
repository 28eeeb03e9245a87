/*
 * Draws a call box with its pins and lets the user bind operands to them. Painting records where
 * each pin's name and operand lie, and the hit tests, drops and editor openings read those
 * records, so they find nothing until the box has been painted. Typed and dropped operands are
 * checked against the pin's types and end in setPinOperand, which swaps the cell for an edited
 * clone through an undo command. After that another item may show the box, so follow-up work goes
 * to the item that draws the clone.
 */
#include "UserFunc_Element.h"

#include "LDScene.h"
#include <ladder/doc/undo/LadderCommands.h>
#include "LadderParams.h"
#include "ldeditsForm.h"
#include <ladder/cells/OperandConversion.h>
#include <ladder/doc/CallBoxChecks.h>

#include <plcmodel/ConstantSyntax.h>
#include <foundation/widgets/ModernMessageBox.h>

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// One fixed context for the whole file. The pin menu relies on it: entries are built and later
// recognised by the same translated text.
QString trText(const char *text) { return QCoreApplication::translate("UserFunc_Element", text); }

const QString kUnbound = QStringLiteral("<??\?>");

// One fitting type is enough; a pin without types takes nothing.
bool fitsAnyType(const LDSceneOwner *network, const PortPtr &pin, const QString &text)
{
    return std::any_of(pin->types.begin(), pin->types.end(), [&](const PLC_DataType &t) {
        return isOperandCompatible(network, text, t, PLC_DataType::invalid());
    });
}

// The qualified form (type, "#", member) of a bare member name of one of the
// pin's enumerations, else empty; a path or a reference is never a member.
QString memberCandidate(const PortPtr &pin, const QString &text)
{
    static const QStringList notMember = {kUnbound, QStringLiteral("#"), QStringLiteral("."), QStringLiteral("["),
                                          QStringLiteral("^")};
    if (text.isEmpty() || std::any_of(notMember.begin(), notMember.end(), [&](const QString &s) { return text.contains(s); }))
        return QString();
    // The first enumeration with a match wins, and the result takes the declared spelling: "red"
    // typed for a type Color with the member Red gives "Color#Red".
    for (const PLC_DataType &t : pin->types) {
        if (t.kind() != PLC_TypeKind::Enum)
            continue;
        for (const PLC_TypeMember &m : t.members()) {
            if (m.alternative() == PLC_TypeMember::EnumValue && m.name().compare(text, Qt::CaseInsensitive) == 0)
                return t.toText() + QLatin1Char('#') + m.name();
        }
    }
    return QString();
}

} // namespace

UserFunc_Element::UserFunc_Element(CallBoxCell *box)
    : DrawnCell<CallBoxCell>(box)
{
    setAcceptHoverEvents(true);
}

// The records are keyed by the addresses of pins that the change may have replaced, so they are
// dropped rather than adjusted. Until the repaint asked for here refills them, operandRectOf
// returns empty rectangles and pinAtOperand finds no pin.
void UserFunc_Element::cellChanged()
{
    operandRects.clear();
    outputOperandRects.clear();
    pinNameRects.clear();
    extendButtonRect = QRectF();
    extendButtonHovered = false;
    update();
}

// Returns true when the pin holds the text afterwards, also when it did already; in that case no
// undo step is made. A pin that is not one of this cell's, or a changed text outside an LDScene,
// gives false. The text is not checked here: callers must have done that.
bool UserFunc_Element::setPinOperand(const PortPtr &pin, const QString &text, bool moveToNext)
{
    const std::vector<PortPtr> pins = cell()->allPortItems();
    const auto it = std::find(pins.begin(), pins.end(), pin);
    if (it == pins.end())
        return false;
    // The clone has pin objects of its own, so the pin is found again by its position, which
    // relies on clone() keeping the order.
    const size_t ordinal = size_t(it - pins.begin());
    UserFunc_Element *target = this;
    if (text != pin->Refvar) {
        auto *network = dynamic_cast<LDScene *>(scene());
        if (!network)
            return false;
        Element *copy = nullptr;
        cell()->clone(&copy);
        auto *edited = static_cast<CallBoxCell *>(copy);
        const std::vector<PortPtr> copied = edited->allPortItems();
        if (ordinal >= copied.size()) {
            // No command holds the clone yet, so it is deleted here.
            delete copy;
            return false;
        }
        // The clone alone is changed; the present cell keeps its old operand, which is what undo
        // brings back.
        copied[ordinal]->Refvar = text;
        network->pushCommand(new modfiyitem(cell(), edited, network->cells()));
        // From here the edited cell may be drawn by another item, and the next editor must open on
        // that one.
        target = dynamic_cast<UserFunc_Element *>(network->drawingOf(edited));
        // The operand is already bound, so a missing drawing costs the step to the next pin, not
        // the success.
        if (!target)
            return true;
    }
    if (moveToNext)
        openNextPinEditor(target, ordinal + 1);
    return true;
}

// Opens the editor of the pin at position next on target, placed by the rectangle that this item
// recorded. After the last pin it does nothing: with three pins, an edit of ordinal 2 asks for 3
// and stops.
void UserFunc_Element::openNextPinEditor(UserFunc_Element *target, size_t next)
{
    const std::vector<PortPtr> mine = cell()->allPortItems();
    const std::vector<PortPtr> theirs = target->cell()->allPortItems();
    if (next >= mine.size() || next >= theirs.size() || !target->scene())
        return;
    // The edited cell was painted; a fresh clone has no rectangles until it is.
    QRectF rect = operandRectOf(mine[next]);
    if (rect.isEmpty() && target != this)
        rect = target->operandRectOf(theirs[next]);
    // The pin handed over is the target's own, as the old cell's pins are no longer the ones to
    // edit. Without a painted rectangle no editor opens.
    if (!rect.isEmpty())
        target->openPinEditor(rect, theirs[next]);
}

// Tries the text in a fixed order: as an operand, as a bare enumeration member, then as a new
// variable that the user agrees to declare. The first success binds the pin and returns
// setPinOperand's result. The reasons for a refusal go to the optional refusal string, and the pin
// keeps its operand.
bool UserFunc_Element::commitPinText(const PortPtr &pin, const QString &typed, QString *refusal, bool moveToNext)
{
    if (!pin)
        return false;
    // Devices are named in any case, as in ST; a variable keeps its own; ADR( ) of either alike.
    const auto caseOf = [](const QString &operand) { return isSymbolName(operand) ? operand : operand.toUpper(); };
    const QString addressed = addressedOperand(typed);
    QString text = addressed.isEmpty() ? caseOf(typed) : QStringLiteral("ADR(%1)").arg(caseOf(addressed));
    // An emptied field stands for the unbound mark, which then goes through the same type check as
    // other text.
    if (text.isEmpty())
        text = kUnbound;
    const LDSceneOwner *network = cell()->sceneOwner();
    for (const PLC_DataType &t : pin->types) {
        if (isOperandCompatible(network, text, t, PLC_DataType::invalid()))
            return setPinOperand(pin, text, moveToNext);
    }
    // Tried after the plain text, so a fitting variable with the same name as a member wins over
    // the member.
    const QString candidate = memberCandidate(pin, text);
    if (!candidate.isEmpty() && candidate != text && fitsAnyType(network, pin, candidate))
        return setPinOperand(pin, candidate, moveToNext);
    const auto *shownIn = dynamic_cast<const LDScene *>(scene());
    // Null when the item is not in an LDScene or the scene has no editor; then no declaration is
    // offered and a refusal is not reported to an editor.
    ldeditsForm *editor = shownIn ? shownIn->programEditor() : nullptr;
    if (ldeditsForm::isDeclarableName(text) && editor && !editor->namesBlockTypeOrInstance(text)) {
        // Picks the first type that a declaration here can use. For a pin taking AXIS_REF and INT,
        // in that order, the new variable becomes an INT.
        const auto usable = std::find_if(pin->types.begin(), pin->types.end(), [](const PLC_DataType &t) {
            return t.isValid() && !isHardwareConfigType(t);
        });
        QString declared;
        if (usable != pin->types.end()) {
            // A name the program does not know may be a slip of the keys: it is declared only when the user says so.
            if (ModernMessageBox::question(nullptr, trText("Declare variable"),
                                           trText("'%1' is not declared. Declare it as a new %2 variable of type %3?")
                                               .arg(text, editor->declarationScope(), usable->toText()),
                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                != QMessageBox::Yes) {
                // The user has just answered No, so the reason goes back to the caller without an
                // entry in the editor's error report.
                if (refusal)
                    *refusal = trText("'%1' was not declared; the port keeps '%2'.").arg(text, pin->Refvar);
                return false;
            }
            QString error;
            // The network knows the name after this, so the type check that failed above is run
            // again before binding.
            if (editor->declareVariable(text, *usable, &error)) {
                for (const PLC_DataType &t : pin->types) {
                    if (isOperandCompatible(network, text, t, PLC_DataType::invalid()))
                        return setPinOperand(pin, text, moveToNext);
                }
                return false;
            }
            // Set here or in the branch below, this text replaces the general refusal. If the pin
            // has neither a usable nor a hardware type it stays empty, and the general refusal
            // applies.
            declared = trText("Failed to declare variable '%1': %2").arg(text, error);
        } else if (std::any_of(pin->types.begin(), pin->types.end(), isHardwareConfigType)) {
            declared = trText("AXIS_REF, HSC_REF, and AXES_GROUP_REF variables can only be defined in hardware "
                              "configuration.");
        }
        if (!declared.isEmpty()) {
            if (refusal)
                *refusal = declared;
            editor->reportError(declared);
            return false;
        }
    }
    // Refused: the pin keeps its operand and the user learns why.
    const QString why = trText("'%1' does not fit the %2 port '%3'; the port keeps '%4'.")
                            .arg(text, pin->primaryType().toText(), pin->name, pin->Refvar);
    if (refusal)
        *refusal = why;
    if (editor)
        editor->reportError(why);
    return false;
}

// Takes a position in the item's own coordinates. The recorded keys are compared as addresses and
// not dereferenced, so an entry whose pin has left the cell matches nothing.
PortPtr UserFunc_Element::pinAtOperand(const QPointF &cellPos) const
{
    for (const auto *rects : {&operandRects, &outputOperandRects}) {
        for (const auto &entry : *rects) {
            if (!entry.second.contains(cellPos))
                continue;
            for (const PortPtr &pin : cell()->allPortItems()) {
                if (pin.get() == entry.first)
                    return pin;
            }
        }
    }
    return nullptr;
}

// The text a dropped operand binds to the pin, or empty when no pin type takes it.
QString UserFunc_Element::acceptableDrop(const PortPtr &pin, const QString &dropped) const
{
    const QString text = dropped.isEmpty() ? kUnbound : dropped;
    // Dropping what the pin already holds counts as not acceptable, which spares an undo step
    // without effect.
    if (text == pin->Refvar)
        return QString();
    const LDSceneOwner *network = cell()->sceneOwner();
    auto accepted = [&](const QString &candidate) { return fitsAnyType(network, pin, candidate); };
    // As with typing, the plain text goes before the enumeration member; unlike typing, a drop
    // does not change the case and offers no declaration.
    if (accepted(text))
        return text;
    const QString candidate = memberCandidate(pin, text);
    return !candidate.isEmpty() && candidate != text && candidate != pin->Refvar && accepted(candidate) ? candidate
                                                                                                       : QString();
}

// Shares its rule with dropOperand through acceptableDrop, so the answer given during a drag
// agrees with the drop itself. The position is mapped first, because the rectangles are in item
// coordinates.
bool UserFunc_Element::canDropOperand(const QPointF &scenePos, const QString &text) const
{
    const PortPtr pin = pinAtOperand(mapFromScene(scenePos));
    return pin && !acceptableDrop(pin, text).isEmpty();
}

bool UserFunc_Element::dropOperand(const QPointF &scenePos, const QString &text)
{
    const PortPtr pin = pinAtOperand(mapFromScene(scenePos));
    if (!pin || !dynamic_cast<LDScene *>(scene()))
        return false;
    const QString bound = acceptableDrop(pin, text);
    return !bound.isEmpty() && setPinOperand(pin, bound);
}

// Returns an empty rectangle for a null pin and for one not painted since the records were last
// cleared.
QRectF UserFunc_Element::operandRectOf(const PortPtr &pin) const
{
    if (!pin)
        return QRectF();
    auto in = operandRects.find(pin.get());
    if (in != operandRects.end())
        return in->second;
    auto out = outputOperandRects.find(pin.get());
    return out != outputOperandRects.end() ? out->second : QRectF();
}

QStringList UserFunc_Element::pinMenuEntries(const PortPtr &pin) const
{
    QStringList entries;
    // The entries that add or remove inputs need a box with extensible inputs and a pin whose
    // varattribute is 0; Properties is offered even without a pin.
    if (cell()->extensibleInputs && pin && pin->varattribute == 0)
        entries << trText("Delete") << trText("Insert front") << trText("Insert back");
    entries << trText("Properties");
    return entries;
}

void UserFunc_Element::triggerPinMenu(const PortPtr &pin, const QString &entry)
{
    if (!pin)
        return;
    // A copy, so the name stays readable if a receiver of the signal replaces the pin.
    QString name = pin->name;
    if (entry == trText("Delete"))
        emit sigExtendInputParamClick(name, false, false);
    else if (entry == trText("Insert front"))
        emit sigExtendInputParamClick(name, true, true);
    else if (entry == trText("Insert back"))
        emit sigExtendInputParamClick(name, true, false);
    else if (entry == trText("Properties"))
        emit sigProperties();
}

// Paints from back to front: selection, box, title, pins, monitored values, enable line and, on
// top, the status frame. On the way it rebuilds the rectangles that the mouse handling reads, so a
// change of layout here moves the sensitive areas with it.
void UserFunc_Element::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const LadderParams &p = LadderParams::current();
    const QRect area = rect().toRect();
    const int X = area.x(), Y = area.y(), W = area.width(), H = area.height();
    const int RW = p.cellWidth, RH = p.cellHeight, FBH = p.fbRectHeight;
    // Each side keeps one cell width for the operands and FBH for the pin's stub. With W 400, RW
    // 100 and FBH 20 the body starts at X + 120 and is 160 wide.
    const QRectF body(X + RW + FBH, Y + FBH / 2 + 2, W - 2 * (RW + FBH), H - FBH / 2 - 4);
    // The header ends at Y + RH - 2, just above the first pin row.
    const QRectF header(body.x(), body.y(), body.width(), RH - FBH / 2 - 4);
    painter->save();
    QPen pen = painter->pen();
    if (isSelected()) {
        painter->fillRect(rect(), p.selectedColor);
        pen.setWidth(p.selectedPenSize);
        pen.setColor(p.selectedFontColor);
    } else {
        pen.setWidth(p.unselectedPenSize);
        pen.setColor(p.unselectedColor);
    }
    painter->setPen(pen);
    QFont font = painter->font();
    font.setPixelSize(p.fontSize);
    painter->setFont(font);
    const QFontMetricsF metrics(font);

    // The inner save confines the brushes, and the missing outline of an unselected box, to these
    // two rectangles.
    painter->save();
    if (!isSelected())
        painter->setPen(Qt::NoPen);
    painter->setBrush(p.boxColor);
    painter->drawRect(body);
    painter->setBrush(p.boxHeadColor);
    painter->drawRect(header);
    painter->restore();

    QString title = cell()->functionName();
    // A chosen overload shows behind the name, as in ADD(INT); "Auto" in any case adds nothing.
    if (!cell()->overloadChoices.isEmpty() && !cell()->selectedOverloadType.isEmpty()
        && cell()->selectedOverloadType.compare(QLatin1String("Auto"), Qt::CaseInsensitive) != 0)
        title += QStringLiteral("(%1)").arg(cell()->selectedOverloadType);
    title += cell()->titleSuffix;
    // Shortened before the selector is laid out, so that its frame fits the text actually shown.
    title = metrics.elidedText(title, Qt::ElideRight, header.width());
    painter->drawText(header, Qt::AlignCenter, title);
    paintOverloadSelector(painter, header, metrics, title);
    if (cell()->callKind == 0 && !cell()->userFunInfo->instname.isEmpty()) {
        const QRectF nameRect(body.x(), Y, body.width(), FBH / 2 + 2);
        painter->drawText(nameRect, Qt::AlignCenter, cell()->userFunInfo->instname);
        instanceNameRect = nameRect;
    }

    operandRects.clear();
    outputOperandRects.clear();
    pinNameRects.clear();
    // Row 0 belongs to the header, so pins count from 1: with RH 80 the first lies at Y + 120.
    int left = 1;
    auto drawLeft = [&](const PortPtr &pin) {
        const int y = Y + RH / 2 + left * RH;
        painter->drawLine(X + RW, y, X + RW + FBH, y);
        const QRectF nameRect(body.x() + 3, y - metrics.height() / 2, metrics.horizontalAdvance(pin->name),
                              metrics.height());
        paintPinName(painter, pin, nameRect, Qt::AlignLeft);
        const QRectF operandRect(X, y - RH / 2, RW, RH / 2);
        // Input texts lose their left end and output texts their right, so the end next to the box
        // stays readable.
        painter->drawText(operandRect, Qt::AlignBottom | Qt::AlignRight,
                          metrics.elidedText(pin->Refvar, Qt::ElideLeft, RW));
        operandRects[pin.get()] = operandRect;
        ++left;
    };
    for (const PortPtr &pin : cell()->inputPins)
        drawLeft(pin);
    // Cleared first, so a box that cannot grow keeps no sensitive area. The button belongs to the
    // last input and is placed before the in-out pins are drawn; the adjustment takes back the 2
    // pixels that paintPinName added around the name.
    extendButtonRect = QRectF();
    if (cell()->extensibleInputs && !cell()->inputPins.empty())
        paintExtendButton(painter, pinNameRects[cell()->inputPins.back().get()].adjusted(2, 2, -2, -2));
    // These go on with the inputs' row count and so follow below them.
    for (const PortPtr &pin : cell()->inOutPins)
        drawLeft(pin);
    // Outputs have their own count and share rows with the pins on the left.
    int right = 1;
    for (const PortPtr &pin : cell()->outputPins) {
        const int y = Y + RH / 2 + right * RH;
        const int xR = X + W - RW - FBH;
        painter->drawLine(xR, y, xR + FBH, y);
        const qreal nw = metrics.horizontalAdvance(pin->name);
        const QRectF nameRect(body.right() - 3 - nw, y - metrics.height() / 2, nw, metrics.height());
        paintPinName(painter, pin, nameRect, Qt::AlignRight);
        const QRectF operandRect(xR + FBH, y - RH / 2, RW, RH / 2);
        painter->drawText(operandRect, Qt::AlignBottom | Qt::AlignLeft,
                          metrics.elidedText(pin->Refvar, Qt::ElideRight, RW));
        outputOperandRects[pin.get()] = operandRect;
        ++right;
    }
    if (cell()->monitored)
        paintMonitorValues(painter, font);
    // The enable line from the rung into the header row.
    painter->drawLine(X, Y + RH / 2, X + RW + FBH, Y + RH / 2);
    painter->drawLine(X + W - RW - FBH, Y + RH / 2, X + W, Y + RH / 2);
    const int status = cell()->syncStatus();
    // Drawn last so that nothing covers it: red for status 1, orange for other non-zero values.
    if (status != 0) {
        QPen frame(status == 1 ? QColor(220, 0, 0) : QColor(230, 140, 0));
        frame.setWidth(p.selectedPenSize);
        painter->setPen(frame);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(body);
    }
    painter->restore();
}

void UserFunc_Element::paintMonitorValues(QPainter *painter, const QFont &font)
{
    const LadderParams &p = LadderParams::current();
    painter->save();
    painter->setFont(font);
    painter->setPen(monitorOnColor());
    const QFontMetricsF metrics(font);
    const qreal lineHeight = metrics.height();
    // A value may be much wider than its operand: eight cells, but 400 pixels at least, so cells
    // of 40 give 400 and cells of 100 give 800.
    const qreal room = std::max(p.cellWidth * 8.0, 400.0);
    // Each value sits just above its operand, growing away from the box.
    auto draw = [&](const std::map<const userFuncPortItem *, QRectF> &rects, bool leftSide) {
        for (const auto &[pin, operand] : rects) {
            const auto bound = cell()->pinBindings.find(pin);
            // Pins without a binding, or whose value has type kind 0, show no value.
            if (bound == cell()->pinBindings.end() || !bound->second || bound->second->typeKind() == 0)
                continue;
            const QString text = bound->second->valueText(cell()->displayFormat());
            const QRectF area(leftSide ? operand.right() - room : operand.x(), operand.y() - lineHeight - 0.5, room,
                              lineHeight);
            painter->drawText(area, (leftSide ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                              metrics.elidedText(text, Qt::ElideRight, room));
        }
    };
    draw(operandRects, true);
    draw(outputOperandRects, false);
    painter->restore();
}

void UserFunc_Element::paintPinName(QPainter *painter, const PortPtr &pin, const QRectF &nameRect,
                                    Qt::Alignment side)
{
    // The recorded area is 2 pixels larger on each side than the text; paintExtendButton's caller
    // counts on that figure.
    pinNameRects[pin.get()] = nameRect.adjusted(-2, -2, 2, 2);
    if (pin != hoveredPin) {
        painter->drawText(nameRect, Qt::AlignVCenter | side, pin->name);
        return;
    }
    painter->save();
    painter->setPen(QPen(QColor(255, 196, 0, 255), 1));
    painter->setBrush(QColor(255, 228, 120, 72));
    painter->drawRoundedRect(nameRect.adjusted(-2, -1, 2, 1), 2, 2);
    painter->setPen(QColor(148, 89, 0, 255));
    // With the origin at the name's centre, the enlargement by 12 % spreads evenly instead of
    // pushing the name sideways.
    painter->translate(nameRect.center());
    painter->scale(1.12, 1.12);
    painter->drawText(QRectF(-nameRect.width() / 2, -nameRect.height() / 2, nameRect.width(), nameRect.height()),
                      Qt::AlignCenter, pin->name);
    painter->restore();
}

void UserFunc_Element::paintOverloadSelector(QPainter *painter, const QRectF &header, const QFontMetricsF &metrics,
                                             const QString &title)
{
    // No choice of overload while monitoring. The hover state and the cursor are reset here as
    // well, because the area they belong to disappears.
    if (cell()->overloadChoices.isEmpty() || cell()->monitored) {
        overloadSelectorRect = QRectF();
        if (overloadSelectorHovered) {
            overloadSelectorHovered = false;
            unsetCursor();
        }
        return;
    }
    qreal h = metrics.height();
    for (const QString &choice : cell()->overloadChoices)
        h = std::max(h, metrics.tightBoundingRect(choice).height());
    // The tallest text sets the height, but the selector stays within the header.
    h = std::min(h, header.height() - 2.0);
    const qreal tw = std::floor(metrics.horizontalAdvance(title));
    const qreal titleX = std::floor(header.x() + (header.width() - tw) * 0.5);
    // Four pixels wider than the centred title on each side: a header at x 120, 160 wide, with a
    // title of 60 gives 166 to 234.
    overloadSelectorRect = QRectF(titleX - 4, header.y() + (header.height() - h) * 0.5 + 2.0, tw + 8, h);
    const QRectF &r = overloadSelectorRect;
    const qreal mark = std::min(r.height() - 1.0, 8.0);
    // The corner mark is at most 8 pixels and is left out when 3 or less remain: a selector 12
    // high gets 8, one 4 high gets none.
    if (mark > 3.0) {
        painter->save();
        QPainterPath triangle;
        triangle.setFillRule(Qt::OddEvenFill);
        triangle.moveTo(r.right() - mark, r.top());
        triangle.lineTo(r.right(), r.top());
        triangle.lineTo(r.right(), r.top() + mark);
        triangle.closeSubpath();
        painter->setPen(QPen(QColor(255, 255, 255, 180), 0.8));
        painter->setBrush(QColor(255, 195, 0, 255));
        painter->drawPath(triangle);
        painter->restore();
    }
    if (overloadSelectorHovered) {
        painter->save();
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(QColor(255, 225, 90, 95), 4));
        painter->drawRoundedRect(r.adjusted(-1, -1, 1, 1), 2, 2);
        painter->setPen(QPen(QColor(255, 215, 0, 185), 1.3));
        painter->drawRoundedRect(r, 2, 2);
        painter->restore();
    }
}

void UserFunc_Element::paintExtendButton(QPainter *painter, const QRectF &lastName)
{
    const LadderParams &p = LadderParams::current();
    qreal g = std::max(p.cellHeight * 0.44, 8.0);
    const QPointF centre(lastName.x() + lastName.width() + g * 0.5 + 5.0,
                         lastName.y() + lastName.height() * 0.5 + 5.0);
    auto square = [&centre](qreal side) { return QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side); };
    // Taken before the hover growth below, so the sensitive area stays the same size while the
    // button swells. With cells 50 high, g is 22 and the area 26 wide; the hovered circle is drawn
    // at 23.5.
    extendButtonRect = square(g).adjusted(-2, -2, 2, 2);
    if (extendButtonHovered)
        g += 1.5;
    const QRectF r = square(g);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (extendButtonHovered) {
        painter->setPen(QPen(QColor(255, 215, 0, 185), 1));
        painter->setBrush(QColor(255, 225, 90, 95));
        painter->drawRoundedRect(r.adjusted(-1, -1, 1, 1), 2, 2);
    }
    // The control is drawn, not loaded: the add-input image is not shipped.
    painter->setPen(QPen(QColor(186, 133, 0, 255), 1));
    painter->setBrush(QColor(255, 218, 58, 255));
    painter->drawEllipse(r);
    painter->setPen(QPen(QColor(225, 230, 236, 255), 1.5));
    // Follows the grown g, so the plus sign swells with its circle.
    const qreal arm = g * 0.22;
    painter->drawLine(QPointF(centre.x() - arm, centre.y()), QPointF(centre.x() + arm, centre.y()));
    painter->drawLine(QPointF(centre.x(), centre.y() - arm), QPointF(centre.x(), centre.y() + arm));
    painter->restore();
}
