/*
 * Decides whether an operand's text fits a data type, and words the diagnostics for ladder
 * elements. isOperandCompatible is the wider test: it tries the network's variables, then the
 * PLC's, and hands what remains to isLiteralCompatible, which judges by the form of the text
 * alone. Both carry a bound type, which is Invalid for a direct operand and the pointer or
 * reference type when its element is being tested. The diagnostic functions share one numbering
 * from 1 to 18, from which they take both the name and the hint.
 */
#include "CallBoxChecks.h"

#include "LDSceneOwner.h"

#include <ladder/cells/OperandConversion.h>

#include <plcmodel/AccessPath.h>
#include <plcmodel/BuildMessage.h>
#include <plcmodel/ConstantSyntax.h>
#include <plcmodel/OperandSyntax.h>
#include <plcmodel/PLC.h>
#include <plcmodel/ValueLiteral.h>

#include <QCoreApplication>

#include <algorithm>
#include <cfloat>

namespace K = PLC_TypeKind;

namespace {

bool isIntegerConstant(const QString &text)
{
    return isHexConstant(text) || isDecimalConstant(text) || isOctalConstant(text) || isBinaryConstant(text);
}

// A bound type rules the constant out before its value is looked at. Text that has the form of an
// integer but cannot be parsed is refused as well.
bool integerInRange(const QString &text, bool noBound, qint64 low, qint64 high)
{
    if (!noBound || !isIntegerConstant(text))
        return false;
    qint64 value = 0;
    return parseIntegerLiteral(text, &value) && value >= low && value <= high;
}

// Cuts the text down to the variable's name: "arr[2].x" and "arr^.x" both give "arr". Empty text
// gives an empty name, because value(0) does not fail on a missing part.
QString rootSymbol(const QString &text)
{
    const QString first = text.split(QLatin1Char('.'), Qt::SkipEmptyParts).value(0);
    return first.split(QLatin1Char('[')).value(0).split(QLatin1Char('^')).value(0);
}

} // namespace

// Registers and bits may pass with or without a bound type, but constants pass only when the bound
// type is Invalid, since a pointer or reference needs a place to refer to.
bool isLiteralCompatible(const QString &text, const PLC_DataType &type, const PLC_DataType &bound)
{
    const bool noBound = bound.kind() == K::Invalid;
    const qint32 boundKind = bound.kind();
    switch (type.kind()) {
    case K::Bool:
        // A Bool reached through one of these types has to be named by a byte or word register; a
        // single bit operand is refused here although it passes for a plain Bool.
        if (boundKind == K::Pointer || boundKind == K::Reference || boundKind == K::Struct
            || boundKind == K::Array)
            return isBRegisterOperand(text) || isWordOperand(text);
        if (isBitOperand(text) || isTimerCounterOperand(text) || isWordBitOperand(text))
            return true;
        if (!noBound)
            return false;
        {
            // The constant forms of a Bool are compared as text in any letter case, so "true" and
            // "1" pass while "01" does not.
            const QString upper = text.toUpper();
            return upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE") || upper == QLatin1String("0")
                   || upper == QLatin1String("1");
        }
    case K::Byte:
    case K::Sint:
    case K::Usint:
        return isBRegisterOperand(text) || integerInRange(text, noBound, 0, 255);
    case K::Word:
    case K::Int:
    case K::Uint:
        return isWordOperand(text) || integerInRange(text, noBound, 0, 65535);
    case K::Dword:
    case K::Dint:
    case K::Udint:
    case K::Lint:
    case K::Ulint:
        return isWordOperand(text) || integerInRange(text, noBound, 0, 4294967295LL);
    // The range spans all of qint64, so for this type it is the parsing alone that can turn an
    // integer constant down.
    case K::Lword:
        return isWordOperand(text) || integerInRange(text, noBound, LLONG_MIN, LLONG_MAX);
    case K::Real: {
        if (isWordOperand(text))
            return true;
        if (!noBound || !isRealLiteral(text))
            return false;
        bool ok = false;
        // Parsed as a double and then held to the limits of a float, so a literal beyond about
        // 3.4e38 is refused instead of overflowing later.
        const double value = parseRealLiteral(text, &ok);
        return ok && value >= -double(FLT_MAX) && value <= double(FLT_MAX);
    }
    case K::Bcd:
        // The test for empty text is needed because all_of is true for an empty range.
        return isWordOperand(text)
               || (noBound && !text.isEmpty()
                   && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }));
    case K::String:
        if (isWordOperand(text))
            return true;
        // A byte size of zero or less means that the type sets no length limit. Otherwise the
        // length of the whole literal text is compared with it.
        return noBound && isStringLiteral(text) && (type.byteSize() <= 0 || text.size() <= type.byteSize());
    case K::Time:
    case K::Date:
    case K::Tod:
    case K::Dt:
        return isWordOperand(text) || (noBound && isTimeLiteral(text));
    // With a network, isOperandCompatible takes a pointer apart itself and does not come here with
    // one. This case answers when there is no network, or when the function is called directly.
    case K::Pointer:
        return isWordOperand(text);
    case K::Array:
    case K::Struct:
        return isWordOperand(text) || isBRegisterOperand(text);
    default:
        return false;
    }
}

// The checks run from the most specific to the most general, and a miss in one only leads on to
// the next. A variable that is found but has another type therefore does not end the search.
bool isOperandCompatible(const LDSceneOwner *network, const QString &text, const PLC_DataType &type,
                         const PLC_DataType &bound)
{
    // An unbound pin passes for every type; whether it may stay unbound is for the caller to
    // decide.
    if (text.contains(QLatin1String("<??\?>")))
        return true;
    // Without a network there are no variables to look up, and pointers, references and enums are
    // not resolved either.
    if (!network)
        return isLiteralCompatible(text, type, bound);

    const QString root = rootSymbol(text);
    for (const PLC_VAR_PTR &var : network->pouVars()) {
        if (!var || var->name().compare(root, Qt::CaseInsensitive) != 0)
            continue;
        // The walk starts at the variable's type and follows the rest of the path: for
        // "motor.speed[2]" the root is "motor" and ".speed[2]" is resolved from there. The type
        // reached must equal the wanted one in full.
        PLC_DataType walked = var->dataType();
        if (resolveAccessPathType(text.mid(root.size()), walked, nullptr) && walked.equals(type))
            return true;
    }
    if (PLC *plc = network->plc()) {
        const PLC_VAR_PTR var = plc->lookupVar(text, PLC_DataType(K::Wildcard));
        // Only the kind is compared here, which is looser than the full comparison made for the
        // network's own variables.
        if (var && var->dataType().kind() == type.kind())
            return true;
    }
    switch (type.kind()) {
    case K::Pointer:
        // Where the text yields an addressed operand, that operand is tested against the element
        // type; otherwise the text itself is. The pointer type goes along as the bound type, so
        // for a pointer to Int a word register passes while the constant 5 is refused.
        if (const QString addressed = addressedOperand(text); !addressed.isEmpty())
            return isOperandCompatible(network, addressed, PLC_DataType::innermostElementType(type, false), type);
        return isOperandCompatible(network, text, PLC_DataType::innermostElementType(type, false), type);
    case K::Reference:
        return isOperandCompatible(network, text, PLC_DataType::innermostElementType(type, false), type);
    case K::Enum:
        return type.isEnumLiteral(text);
    default:
        return isLiteralCompatible(text, type, bound);
    }
}

// Recognised by the type's name, whatever its letter case or surrounding blanks.
bool isHardwareConfigType(const PLC_DataType &type)
{
    const QString text = type.toText().trimmed().toUpper();
    return text == QLatin1String("AXIS_REF") || text == QLatin1String("HSC_REF")
           || text == QLatin1String("AXES_GROUP_REF");
}

// Codes outside 1 to 18, and codes without a name, become "unknown", so a diagnostic line never
// has a gap in this place.
QString ldDiagnosticCodeName(int code)
{
    const QString name = code > 0 && code <= 18 ? buildMessageCodeName(code) : QString();
    return name.isEmpty() ? QStringLiteral("unknown") : name;
}

QString ldDiagnosticFixHint(int code)
{
    // The position in the table is the code, and the null entry only fills place 0. A new hint
    // belongs at the end, with the limit of 18 raised both below and in ldDiagnosticCodeName.
    static const char *const hints[] = {
        nullptr,
        "LookupBlockPins for the callee, then rewrite the CALL in logic_st and Write the full LD JSON to rebuild the "
        "network.",
        "Restore or re-create the missing FB/FC source, then re-bind this call.",
        "Bind the port to a valid variable; ReadLints may auto-create the binding.",
        "Change the bound variable or literal to match the port data type.",
        "Use a memory/register output target, not an input (X) variable.",
        "INOUT ports cannot be constants, enum literals, or input variables; bind a writable variable.",
        "LookupBlockPins / Read the FB/FC interface, adjust port bindings in logic_st, then Write.",
        "Adjust named port bindings in logic_st so overload matching can resolve, then Write.",
        "ListCatalog for the block; if it exists, fix the CALL name in logic_st; if missing, create/restore the "
        "FB/FC module first.",
        "Fix the operand or port binding in logic_st, then Write the full LD JSON to rebuild.",
        "Reduce nested subroutine calls or restructure the program; this limit cannot be fixed by logic_st alone.",
        "Fix in LD editor: connect the element to the left power rail/rung, or delete the orphan.",
        "Fix in LD editor: contact input and output share the same wire point; remove the bypass or rewire.",
        "Fix in LD editor: place a component on the row above this vertical branch.",
        "Fix in LD editor: move the output/FB block away from column 0; outputs cannot start the rung.",
        "Fix in LD editor: ensure each FOR has a matching NEXT in the same network.",
        "Fix in LD editor: add LD contacts or parallel branches before this output on the rung.",
        "OUTPUT ports cannot be constants or enum literals; bind a writable variable.",
    };
    // Guards the table access: code 0 would hand a null pointer to the translation, and a code
    // above 18 would read past the end.
    if (code <= 0 || code > 18)
        return QString();
    return QCoreApplication::translate("ElementBuildDiagnostic", hints[code]);
}

// Network "3", row 2, column -1 and type "FB" give "at network 3 row 2 [FB]" between the code name
// and the message.
QString formatElementDiagnostic(int code, const QString &network, int row, int column, const QString &typeName,
                                const QString &message, const QString &severity, bool withHint)
{
    // Any severity other than "warning", an empty one included, is labelled as an error.
    const bool warning = severity.compare(QLatin1String("warning"), Qt::CaseInsensitive) == 0;
    const QString label = warning ? QStringLiteral("Warning") : QStringLiteral("Error");
    QString location;
    // Row and column are given only together with a network, and a negative value leaves its part
    // out.
    if (!network.isEmpty()) {
        location = QStringLiteral("at network %1").arg(network);
        if (row >= 0)
            location += QStringLiteral(" row %1").arg(row);
        if (column >= 0)
            location += QStringLiteral(" col %1").arg(column);
    }
    const QString typePart = typeName.isEmpty() ? QString() : QStringLiteral(" [%1]").arg(typeName);
    // A warning gets no hint, even when the caller asks for one.
    const QString hint = warning || !withHint ? QString() : ldDiagnosticFixHint(code);
    const QString tail = hint.isEmpty() ? QString() : QStringLiteral(" \u2014 ") + hint;
    // All parts go into one arg call, which replaces the markers in a single pass. A percent sign
    // followed by a digit in the message is therefore kept as text; chained calls could replace
    // it.
    if (!location.isEmpty())
        return QStringLiteral("%1: %2 %3%4: %5%6")
            .arg(label, ldDiagnosticCodeName(code), location, typePart, message, tail);
    return QStringLiteral("%1: %2%3: %4%5").arg(label, ldDiagnosticCodeName(code), typePart, message, tail);
}
