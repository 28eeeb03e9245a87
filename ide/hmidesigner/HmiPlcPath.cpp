/*
 * Resolves a typed PLC path, such as a variable name with member and index selectors, to a tag
 * type and register address, or to an error text for the user. Single lookups and whole-table
 * listings share resolveWith, which gets its variable search as a function: a linear scan for one
 * path, a hash built once for a listing. Expansion walks structures and arrays, writes out the
 * path of each scalar and sends it through resolveWith again, so a listing holds just the paths
 * that resolve on their own. The project is read and not changed.
 */
#include "HmiPlcPath.h"

#include <plcmodel/AccessPath.h>
#include <plcmodel/PLC_DataType.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/PLC_Var.h>
#include <project/PLC_Project.h>

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>

#include <functional>

namespace {

using VariableLookup = std::function<const PLC_Var *(const QString &name)>;

QString tr(const char *text)
{
    return QCoreApplication::translate("HmiPlcPath", text);
}

// Follows one reference; a reference to a reference comes back as a reference.
PLC_DataType throughReference(const PLC_DataType &type)
{
    return type.kind() == PLC_TypeKind::Reference ? type.referencedType() : type;
}

bool isAggregateType(const PLC_DataType &type)
{
    const qint32 kind = throughReference(type).kind();
    return kind == PLC_TypeKind::Array || kind == PLC_TypeKind::Struct;
}

// Letters, then optional hex digits, with nothing else: D100 gives area D and X1F gives area X,
// while D10.3 does not match because of its dot.
bool addressInKnownArea(const QString &address)
{
    static const QRegularExpression pattern(QStringLiteral("^([A-Za-z]+)([0-9A-Fa-f]*)$"));
    static const QStringList areas = {"D", "SD", "W", "SW", "R", "ZR", "X", "Y", "M", "SM", "S"};
    const QRegularExpressionMatch match = pattern.match(address);
    return match.hasMatch() && areas.contains(match.captured(1).toUpper());
}

// Length of the text before the first '.' or '[': 4 for Tank.level[2], and the whole length when
// there is no selector.
int rootLength(const QString &trimmed)
{
    const int dot = trimmed.indexOf(QLatin1Char('.'));
    const int bracket = trimmed.indexOf(QLatin1Char('['));
    if (dot < 0)
        return bracket < 0 ? trimmed.size() : bracket;
    return bracket < 0 ? dot : qMin(dot, bracket);
}

// Returns false so that a check can report and leave in one statement. Fields filled earlier, such
// as path and aggregate, stay set beside the error.
bool fail(HmiPlcPathInfo *info, const QString &error)
{
    info->error = error;
    info->resolved = false;
    return false;
}

// The checks run from the text to the variable, its type and last its address, and the first that
// fails gives the error. The info is reset at the start, so a reused one carries nothing over;
// with a null info the answer is false and nothing is looked up.
bool resolveWith(const VariableLookup &findVariable, const QString &text, HmiPlcPathInfo *info)
{
    if (!info)
        return false;
    *info = HmiPlcPathInfo();
    const QString trimmed = text.trimmed();
    info->path = trimmed;
    if (trimmed.isEmpty())
        return fail(info, tr("PLC path is empty"));
    const QString root = HmiPlcPath::rootName(trimmed);
    if (root.isEmpty())
        return fail(info, tr("PLC path is missing a root variable"));
    const PLC_Var *variable = findVariable(root);
    if (!variable)
        return fail(info, tr("Root variable %1 is not declared in the PLC variable table").arg(root));
    if (HmiPlcPath::isSystemName(variable->name()))
        return fail(info, tr("System variable %1 cannot be used in HMI bindings").arg(variable->name()));
    // The root takes the spelling of the declaration and the selectors stay as typed: "
    // motor.speed[2] " with a variable Motor gives the path Motor.speed[2].
    const QString rest = trimmed.mid(rootLength(trimmed)).trimmed();
    info->path = variable->name() + rest;
    const PLC_DataType rootType = variable->dataType();
    // This also refuses a bit selector on a plain variable, such as w.3.
    if (!isAggregateType(rootType) && !rest.isEmpty())
        return fail(info, tr("Variable %1 is not a structure or array").arg(variable->name()));

    QStringList messages;
    // A bare name has no selectors to walk, so its step is made here from the root's type with
    // empty texts, and the checks below serve both cases.
    const AccessStep step = rest.isEmpty() ? AccessStep{QString(), rootType, true, false, QString()}
                                           : resolveAccessStep(rootType, rest, &messages);
    if (!step.ok) {
        QStringList kept;
        for (const QString &message : messages) {
            if (!message.trimmed().isEmpty())
                kept.append(message.trimmed());
        }
        return fail(info, kept.isEmpty() ? tr("Cannot resolve path %1").arg(trimmed) : kept.join(QStringLiteral("; ")));
    }
    // Text left over after the walk is refused in the same way as a dereference.
    if (step.dereferenced || !step.rest.trimmed().isEmpty())
        return fail(info, tr("HMI bindings do not support pointer or reference dereference"));
    const QString offsetText = step.offset.trimmed();
    // An empty offset counts as 0. Otherwise toLongLong clears `constant` when the text is not a
    // plain number, as with an index taken from a variable.
    bool constant = offsetText.isEmpty();
    const qint64 offset = constant ? 0 : offsetText.toLongLong(&constant);
    if (!constant)
        return fail(info, tr("HMI bindings only support constant array indices (%1)").arg(offsetText));
    // Set although the path is refused just below, so that a caller can tell a structure or array
    // still to be opened from a type that has no tag type.
    info->aggregate = isAggregateType(step.type);
    if (!info->aggregate)
        info->tagType = hmiPlcTypeToTagType(step.type.kind());
    if (info->tagType.isEmpty()) {
        return fail(info, info->aggregate
                              ? tr("\"%1\" is still a structure or array; select one of its members or elements").arg(trimmed)
                              : tr("Type %2 of \"%1\" cannot be used in HMI bindings").arg(trimmed, step.type.toText()));
    }
    // The offset is in bits. A BOOL may sit at any bit, but other types must start on a 16-bit
    // word: 32 passes, 40 fails with a remainder of 8.
    if (info->tagType.compare(QLatin1String("BOOL"), Qt::CaseInsensitive) != 0 && offset % 16 != 0) {
        return fail(info, tr("\"%1\" is not word-aligned (bit offset %2); the current HMI scalar address cannot represent it")
                              .arg(trimmed)
                              .arg(offset));
    }
    const QString address = variable->address().trimmed();
    if (address.isEmpty())
        return fail(info, tr("PLC variable %1 has no register address assigned").arg(variable->name()));
    if (!addressInKnownArea(address))
        return fail(info, tr("Cannot derive a flattened member address from address %2 of PLC variable %1")
                              .arg(variable->name(), address));
    QString element;
    // Besides a failed computation, a result that is empty or still holds an index bracket is
    // refused, as it is no plain register address.
    if (!applyOperandOffset(address, step, element) || element.isEmpty() || element.contains(QLatin1Char('[')))
        return fail(info, tr("Cannot compute the register address of %1").arg(trimmed));
    info->address = element;
    // The comment of the reached type comes first; the root variable's comment stands in when that
    // is blank.
    info->description = step.type.comment().trimmed();
    if (info->description.isEmpty())
        info->description = variable->comment();
    info->resolved = true;
    info->error.clear();
    return true;
}

// The table's names, case folded, to the variable HmiPlcPath::findVariable
// picks for them (the first of a name), so a whole table resolves in one pass.
class VariableIndex
{
public:
    // Dereferences plc unchecked, so the caller must have ruled out null. Null variables and blank
    // names are left out.
    explicit VariableIndex(const PLC_Project *plc)
    {
        for (const PLC_VAR_PTR &variable : plc->globalVars) {
            const QString key = variable ? variable->name().trimmed().toCaseFolded() : QString();
            if (!key.isEmpty() && !m_byName.contains(key))
                m_byName.insert(key, variable.get());
        }
    }

    // The name is trimmed and folded as the keys were; an unknown one gives a null pointer.
    const PLC_Var *find(const QString &name) const { return m_byName.value(name.trimmed().toCaseFolded()); }

private:
    // The pointers are borrowed from the project's table, so the index must not outlive those
    // variables.
    QHash<QString, const PLC_Var *> m_byName;
};

// Depth-first expansion of a structure or array into its bindable scalars.
class Expansion
{
public:
    Expansion(const VariableLookup &lookup, QList<HmiPlcPathInfo> *out, int allowance)
        : m_lookup(lookup), m_out(out), m_allowance(allowance)
    {
    }

    // Opens depths 0 to 8, which also ends the walk for a type that leads back to itself through
    // references. The path grows by one selector per level, and `fallback` is the root variable's
    // comment handed down unchanged.
    void expand(const PLC_DataType &aggregate, const QString &path, const QString &fallback, int depth)
    {
        if (depth > 8 || full())
            return;
        const PLC_DataType type = throughReference(aggregate);
        if (type.kind() == PLC_TypeKind::Struct) {
            for (const PLC_TypeMember &member : type.members()) {
                if (full())
                    return;
                if (member.isNamed())
                    visit(member.type(), path + QLatin1Char('.') + member.name(), fallback, depth);
            }
        } else if (type.kind() == PLC_TypeKind::Array) {
            if (type.members().isEmpty())
                return;
            const PLC_DataType element = type.members().first().type();
            // Computed in 64 bits so that wide bounds cannot overflow: -5 to 5 gives 11 elements,
            // and an upper bound below the lower one gives no pass through the loop.
            const qint64 count = qint64(type.arrayUpperBound()) - type.arrayLowerBound() + 1;
            // No more elements are tried than there is room for: with 4090 of 4096 entries taken,
            // at most 6.
            const qint64 cut = qMin<qint64>(count, qMax(0, m_allowance - m_out->size()));
            for (qint64 i = 0; i < cut && !full(); ++i)
                visit(element, path + QStringLiteral("[%1]").arg(type.arrayLowerBound() + i), fallback, depth);
        }
    }

private:
    bool full() const { return m_out->size() >= m_allowance; }

    void visit(const PLC_DataType &type, const QString &path, const QString &fallback, int depth)
    {
        if (isAggregateType(type)) {
            expand(type, path, fallback, depth + 1);
            return;
        }
        HmiPlcPathInfo info;
        // A scalar that cannot be bound is dropped without a message; the listing goes on with the
        // next.
        if (!resolveWith(m_lookup, path, &info))
            return;
        if (info.description.isEmpty())
            info.description = type.comment().trimmed();
        if (info.description.isEmpty())
            info.description = fallback;
        m_out->append(info);
    }

    // Held by reference: the lookup given to the constructor must outlive the expansion.
    const VariableLookup &m_lookup;
    QList<HmiPlcPathInfo> *m_out;
    int m_allowance;
};

} // namespace

// Several PLC kinds share one tag type, for instance Byte and Word both become UINT. An empty
// result means that the kind cannot be bound, and resolveWith relies on that.
QString hmiPlcTypeToTagType(int kind)
{
    switch (kind) {
    case PLC_TypeKind::Bool: return QStringLiteral("BOOL");
    case PLC_TypeKind::Byte:
    case PLC_TypeKind::Usint:
    case PLC_TypeKind::Word:
    case PLC_TypeKind::Uint: return QStringLiteral("UINT");
    case PLC_TypeKind::Sint:
    case PLC_TypeKind::Int: return QStringLiteral("INT");
    case PLC_TypeKind::Dword:
    case PLC_TypeKind::Lword:
    case PLC_TypeKind::Udint:
    case PLC_TypeKind::Ulint: return QStringLiteral("UDINT");
    case PLC_TypeKind::Dint:
    case PLC_TypeKind::Lint:
    case PLC_TypeKind::Enum: return QStringLiteral("DINT");
    case PLC_TypeKind::Real: return QStringLiteral("REAL");
    case PLC_TypeKind::Lreal: return QStringLiteral("LREAL");
    case PLC_TypeKind::String: return QStringLiteral("STRING");
    default: return QString();
    }
}

namespace HmiPlcPath {

// Looks at the text alone; whether the variable or member exists is not checked.
bool hasMemberAccess(const QString &path)
{
    const QString trimmed = path.trimmed();
    return trimmed.contains(QLatin1Char('.')) || trimmed.contains(QLatin1Char('['));
}

// Gives motor for motor[3].on, and an empty name for a path that starts with a selector.
QString rootName(const QString &path)
{
    const QString trimmed = path.trimmed();
    return trimmed.left(rootLength(trimmed)).trimmed();
}

bool isSystemName(const QString &name)
{
    return name.startsWith(QLatin1String("SM"), Qt::CaseInsensitive) ||
           name.startsWith(QLatin1String("SD"), Qt::CaseInsensitive);
}

// Scans the table in order, ignoring case and outer blanks, and returns the first match.
// VariableIndex must pick the same variable, or listings and single lookups would disagree.
const PLC_Var *findVariable(const PLC_Project *plc, const QString &name)
{
    const QString wanted = name.trimmed();
    if (!plc || wanted.isEmpty())
        return nullptr;
    for (const PLC_VAR_PTR &variable : plc->globalVars) {
        if (variable && variable->name().trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return variable.get();
    }
    return nullptr;
}

bool isAggregateVariable(const PLC_Var *variable)
{
    return variable && isAggregateType(variable->dataType());
}

// A null project is no special case: findVariable returns null for it and the error says the root
// is not declared.
bool resolve(const PLC_Project *plc, const QString &text, HmiPlcPathInfo *info)
{
    return resolveWith([plc](const QString &name) { return findVariable(plc, name); }, text, info);
}

namespace {

enum class ScalarVariables { Listed, Skipped };

QList<HmiPlcPathInfo> collectPaths(const PLC_Project *plc, int limit, ScalarVariables scalars)
{
    QList<HmiPlcPathInfo> list;
    if (!plc)
        return list;
    const int allowance = limit < 1 ? 4096 : limit;
    // Built after the null check, and kept alive with `lookup` until the loop ends, since the
    // lookup and each Expansion refer to them.
    const VariableIndex index(plc);
    const VariableLookup lookup = [&index](const QString &name) { return index.find(name); };
    for (const PLC_VAR_PTR &variable : plc->globalVars) {
        if (list.size() >= allowance)
            break;
        // resolveWith would refuse system variables one scalar at a time; skipping them here saves
        // the expansion.
        if (!variable || variable->name().trimmed().isEmpty() || isSystemName(variable->name()))
            continue;
        if (isAggregateVariable(variable.get())) {
            Expansion(lookup, &list, allowance).expand(variable->dataType(), variable->name(), variable->comment(), 0);
        } else if (scalars == ScalarVariables::Listed) {
            HmiPlcPathInfo info;
            if (resolveWith(lookup, variable->name(), &info))
                list.append(info);
        }
    }
    return list;
}

} // namespace

QList<HmiPlcPathInfo> collectVariables(const PLC_Project *plc, int limit)
{
    return collectPaths(plc, limit, ScalarVariables::Listed);
}

QList<HmiPlcPathInfo> collectMemberPaths(const PLC_Project *plc, int limit)
{
    return collectPaths(plc, limit, ScalarVariables::Skipped);
}

} // namespace HmiPlcPath
