/*
 * Resolves access paths such as .a[3]^.b against a data type and applies the resulting bit offset
 * to a device address. resolveAccessStep() walks members and indexes up to the first "^" and hands
 * back the unread remainder, since what follows a dereference is counted from a new base.
 * resolveAccessPathType() repeats such steps until the path is used up and keeps just the type.
 * applyOperandOffset() takes a base address and one step and writes the operand text.
 */
#include "AccessPath.h"

#include "ConstantSyntax.h"
#include "MemberLayout.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace K = PLC_TypeKind;

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("AccessPath", text);
}

// Callers that need no explanation may pass a null list.
void addMessage(QStringList *messages, const QString &text)
{
    if (messages)
        messages->append(text);
}

// A failed step has ok false and an empty offset and rest. Its type is the one reached before the
// part that failed.
AccessStep failed(const PLC_DataType &type, bool dereferenced)
{
    AccessStep step;
    step.type = type;
    step.dereferenced = dereferenced;
    return step;
}

} // namespace

// Known distances are summed in bits, and indexes that are not constants are kept as expression
// text. With 16-bit elements and a lower bound of 1, [3] adds 32 while [i] gives "((i-1)*16)".
AccessStep resolveAccessStep(const PLC_DataType &type, const QString &path, QStringList *messages)
{
    const MemberLayoutRules rules;
    PLC_DataType current = type;
    bool dereferenced = false;
    qint64 constant = 0;
    QStringList terms;
    QString rest;
    QString p = path;
    // An empty path succeeds with the type unchanged and an empty offset, whereas a path that
    // leads to the very start gives "0".
    if (p.isEmpty()) {
        AccessStep step;
        step.type = current;
        step.ok = true;
        return step;
    }
    while (!p.isEmpty()) {
        if (p.startsWith(QLatin1Char('^'))) {
            if (current.kind() != K::Pointer && current.kind() != K::Reference) {
                addMessage(messages, tr("Trying to dereference a non-pointer: ") + p);
                return failed(current, dereferenced);
            }
            // The offset gathered so far locates the pointer itself, so the walk stops here. The
            // text after "^" goes into rest, to be resolved from the type pointed to.
            current = elementTypeOf(current);
            dereferenced = true;
            rest = p.mid(1);
            break;
        }
        if (p.startsWith(QLatin1Char('.'))) {
            p = p.mid(1);
            // The name ends at the nearest stop character, or at the end of the text. In ".a[2].b"
            // the name is "a" and "[2].b" remains for the next pass.
            int end = p.size();
            // A "^" ends the name too, so that .p^.b dereferences member p.
            for (QChar stop : {QLatin1Char('.'), QLatin1Char('['), QLatin1Char('^')}) {
                const int at = p.indexOf(stop);
                if (at >= 0 && at < end)
                    end = at;
            }
            const QString name = p.left(end);
            const PLC_DataType container = current.referencedType();
            if (container.kind() != K::Struct) {
                addMessage(messages, tr("Trying to access member of non-struct"));
                return failed(current, dereferenced);
            }
            qint64 offset = 0;
            const PLC_TypeMember *member = container.findMember(name, &offset, rules);
            if (!member) {
                addMessage(messages, tr("Member not found: ") + name);
                return failed(current, dereferenced);
            }
            current = member->type();
            constant += offset;
            p = p.mid(end);
            continue;
        }
        // Whatever is neither "^" nor "." must be a complete index on an array. This failure adds
        // no message, so callers have to test ok rather than look for messages.
        const int close = p.indexOf(QLatin1Char(']'));
        if (!p.startsWith(QLatin1Char('[')) || current.kind() != K::Array || close < 0 || current.members().isEmpty()
            || !current.members().first().isNamed())
            return failed(current, dereferenced);
        const QString index = p.mid(1, close - 1).trimmed();
        const qint64 elementBits = current.elementBitSize(rules);
        const qint64 low = current.arrayLowerBound();
        const qint64 high = current.arrayUpperBound();
        // A constant index can be checked against the bounds and folded into the sum. Any other
        // index is known only when the program runs, so its text goes into the expression
        // unchecked.
        if (isNumericConstant(index)) {
            const qint64 value = parseKHConstant(index);
            if (value < low || value > high) {
                addMessage(messages, tr("Array index out of range: %1, valid range is [%2..%3]")
                                         .arg(value).arg(low).arg(high));
                return failed(current, dereferenced);
            }
            constant += (value - low) * elementBits;
        } else if (low != 0) {
            terms.append(QStringLiteral("((%1-%2)*%3)").arg(index).arg(low).arg(elementBits));
        } else {
            terms.append(QStringLiteral("(%1*%2)").arg(index).arg(elementBits));
        }
        current = PLC_DataType(current.members().first().type());
        p = p.mid(close + 1);
    }
    AccessStep step;
    step.type = current;
    step.ok = true;
    step.dereferenced = dereferenced;
    step.rest = rest;
    // The offset takes one of three forms: "48" for constants alone, "(i*16)" for expressions
    // alone, or "48 + (i*16)" for both.
    if (terms.isEmpty())
        step.offset = QString::number(constant);
    else if (constant == 0)
        step.offset = terms.join(QStringLiteral(" + "));
    else
        step.offset = QString::number(constant) + QStringLiteral(" + ") + terms.join(QStringLiteral(" + "));
    return step;
}

// The type is both input and result. It moves on after each successful step, so on failure it
// holds the last type reached, not the original one.
bool resolveAccessPathType(const QString &path, PLC_DataType &type, QStringList *messages)
{
    QString text = path;
    while (!text.isEmpty()) {
        const AccessStep step = resolveAccessStep(type, text, messages);
        if (!step.ok)
            return false;
        type = step.type;
        // A step that consumed nothing would repeat forever, so it ends the loop as a failure.
        if (step.rest == text)
            return false;
        text = step.rest;
    }
    return true;
}

// Returns false just for an empty base. A word device is split into word and bit: D10 with offset
// 35 gives D12.3, as 35 is two words of 16 bits and 3 bits.
bool applyOperandOffset(const QString &base, const AccessStep &step, QString &operand)
{
    if (base.isEmpty()) {
        operand.clear();
        return false;
    }
    static const QRegularExpression device(QStringLiteral("([A-Za-z]+)([0-9A-Fa-f]*)"));
    const QRegularExpressionMatch match = device.match(base);
    const QString bracketed = base + QLatin1Char('[') + step.offset + QLatin1Char(']');
    qint64 g = 0;
    if (!step.offset.isEmpty()) {
        bool isNumber = false;
        g = step.offset.toLongLong(&isNumber);
        // An offset with a variable index cannot be computed here, so it stays as text in brackets
        // behind the base, as in D10[(i*16)].
        if (!isNumber) {
            operand = bracketed;
            return true;
        }
    }
    if (!match.hasMatch()) {
        operand = step.offset.isEmpty() ? base : bracketed;
        return true;
    }
    const QString area = match.captured(1).toUpper();
    const bool octal = area == QLatin1String("X") || area == QLatin1String("Y");
    bool numberOk = false;
    // X and Y count in octal, both when read and when written: X17 with offset 1 is X20.
    const qint64 number = match.captured(2).toLongLong(&numberOk, octal ? 8 : 10);
    static const QStringList wordAreas = {QStringLiteral("D"), QStringLiteral("SD"), QStringLiteral("W"),
                                          QStringLiteral("SW"), QStringLiteral("R"), QStringLiteral("ZR")};
    static const QStringList bitAreas = {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("M"),
                                         QStringLiteral("SM"), QStringLiteral("S")};
    if (numberOk && wordAreas.contains(area)) {
        operand = area + QString::number(number + g / 16);
        // A BOOL names its bit even when that is bit 0, giving D10.0. Other types at a word
        // boundary stay plain D10.
        if (g % 16 > 0 || step.type.kind() == K::Bool)
            operand += QLatin1Char('.') + QString::number(g % 16);
        return true;
    }
    // In these areas each number is one bit, so the offset is added directly: M10 with offset 5 is
    // M15.
    if (numberOk && bitAreas.contains(area)) {
        operand = area + QString::number(number + g, octal ? 8 : 10);
        return true;
    }
    // For other areas, or a number that cannot be read, a zero or empty offset leaves the base as
    // it was and any other is appended in brackets.
    operand = (step.offset.isEmpty() || step.offset == QLatin1String("0")) ? base : bracketed;
    return true;
}
