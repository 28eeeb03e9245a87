/*
 * Checks the rows of the user variable tabs and passes the results on as build messages. One pass
 * over the rows judges names, types and addresses and collects the address ranges it can read; a
 * second pass compares those ranges in pairs across all tabs. Row problems are errors and overlaps
 * are warnings, and the caller of the reporting step learns only whether there was an error.
 */
#include "UserVarAudit.h"

#include "UserVarAddress.h"

#include <plcmodel/BuildMessage.h>
#include <plcmodel/ConstantSyntax.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PLC_TypeKind.h>

#include <QCoreApplication>
#include <QHash>
#include <QSet>

namespace {

QString tr_(const char *text)
{
    // The context string is part of the lookup key for translations, so changing it would lose the
    // existing ones.
    return QCoreApplication::translate("UserVarAddressAudit", text);
}

// A row's address as the second pass needs it, with the end already widened to the size of its
// type.
struct AuditedAddress
{
    QString tab;
    QString name;
    QString address;
    UserVarRegion region = UserVarRegion::None;
    int first = 0;
    int last = 0;
};

bool isHardwareReference(const PLC_DataType &type)
{
    if (!type.isValid())
        return false;
    // Either spelling of the type is enough, whatever its case, so the type's name and its text
    // are both compared.
    for (const QString &text : {type.name(), type.toText()}) {
        const QString upper = text.trimmed().toUpper();
        if (upper == QLatin1String("AXIS_REF") || upper == QLatin1String("HSC_REF")
            || upper == QLatin1String("AXES_GROUP_REF"))
            return true;
    }
    return false;
}

QString addressDisplay(const AuditedAddress &entry)
{
    // The text is rebuilt from the region and numbers, so a message shows the widened range: D10
    // with span 2 reads "D10..D11".
    const QString letter = formatAllocatedAddress(entry.region, 0).left(1);
    if (entry.region == UserVarRegion::None)
        return entry.address;
    if (entry.first == entry.last)
        return letter + QString::number(entry.first);
    return letter + QString::number(entry.first) + QStringLiteral("..") + letter + QString::number(entry.last);
}

bool overlap(const AuditedAddress &a, const AuditedAddress &b)
{
    // M collides only with M, while B and D collide with each other. Both ends are inclusive:
    // D10..D11 meets B11, but not B12.
    const bool sameSpace = a.region == UserVarRegion::M ? b.region == UserVarRegion::M
                                                        : a.region != UserVarRegion::None && b.region != UserVarRegion::M
                                                              && b.region != UserVarRegion::None;
    return sameSpace && a.first <= b.last && b.first <= a.last;
}

} // namespace

QList<UserVarAuditFinding> auditUserVariables(const PLC &plc, const QString &framePath,
                                              const std::vector<UserVarTab> &tabs)
{
    QList<UserVarAuditFinding> findings;
    QList<AuditedAddress> addresses;
    // Upper-case name to the title of the tab that had it first. It is declared outside the tab
    // loop so that duplicates are found across tabs as well as within one.
    QHash<QString, QString> firstTabOf;
    QSet<QString> reported;
    for (const UserVarTab &shown : tabs) {
        const QString tab = shown.title.trimmed();
        const QString path = framePath.isEmpty() ? tab : framePath + QLatin1Char('/') + tab;
        auto add = [&](const QString &severity, const QString &message) {
            findings.append({tab, path, severity, message});
        };
        for (const UserVarRow &row : shown.rows) {
            const QString name = row.name.trimmed();
            if (name.isEmpty())
                continue;
            const QString upper = name.toUpper();
            // A bad name does not end the row's checks; its duplicates and its address are still
            // looked at.
            if (!isSymbolName(name)) {
                add(QStringLiteral("error"),
                    upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE")
                        ? tr_("Variable name '%1' in tab '%2' is reserved (TRUE/FALSE are BOOL literals)").arg(name, tab)
                        : tr_("Variable name '%1' in tab '%2' is invalid").arg(name, tab));
            }
            if (!firstTabOf.contains(upper)) {
                firstTabOf.insert(upper, tab);
            } else if (!reported.contains(upper)) {
                // A name is reported at its second appearance only; a third or fourth adds no
                // further error.
                reported.insert(upper);
                add(QStringLiteral("error"), tr_("Variable name '%1' in tab '%2' is duplicated (also defined in tab "
                                                 "'%3'); names must be unique across all tabs")
                                                 .arg(name, tab, firstTabOf.value(upper)));
            }
            const PLC_DataType &type = row.type;
            if (!type.isValid())
                continue;
            if (isHardwareReference(type)) {
                add(QStringLiteral("error"),
                    tr_("Variable '%1' (%2) in tab '%3' is a hardware reference (AXIS_REF/HSC_REF/AXES_GROUP_REF) and "
                        "can only be defined in hardware configuration, not in User variable table.")
                        .arg(name, type.toText().trimmed(), tab));
                continue;
            }
            // A row whose name the PLC knows as a constant needs no register, so it leaves before
            // the test for an empty address.
            const PLC_VAR_PTR known = plc.lookupVar(name, type);
            if (known && known->kind() == PLC_VarKind::Constant)
                continue;
            const QString address = row.address.trimmed();
            if (address.isEmpty()) {
                add(QStringLiteral("error"), tr_("Variable '%1' in tab '%2' has an empty address").arg(name, tab));
                continue;
            }
            AuditedAddress entry{tab, name, address.toUpper()};
            // Text that is not a user register yields no finding and takes no part in the overlap
            // check.
            if (!parseUserVarAddress(address, entry.region, entry.first, entry.last))
                continue;
            const int span = userVarRegisterSpan(type);
            // This must widen a single address as the allocator does, or the audit and the
            // allocation would disagree about which registers are taken.
            if (entry.first == entry.last && span > 1)
                entry.last = entry.first + span - 1;
            addresses.append(entry);
        }
    }
    for (int i = 0; i < addresses.size(); ++i) {
        // Starting at i + 1 visits each pair once and never compares a row with itself. The
        // warning is filed under the tab of the earlier row, and three rows on one register give
        // three warnings.
        for (int j = i + 1; j < addresses.size(); ++j) {
            const AuditedAddress &a = addresses.at(i);
            const AuditedAddress &b = addresses.at(j);
            if (!overlap(a, b))
                continue;
            findings.append({a.tab, framePath.isEmpty() ? a.tab : framePath + QLatin1Char('/') + a.tab,
                             QStringLiteral("warning"),
                             tr_("Address conflict: '%1' (%2) in tab '%3' overlaps '%4' (%5) in tab '%6'")
                                 .arg(a.name, addressDisplay(a), a.tab, b.name, addressDisplay(b), b.tab)});
        }
    }
    return findings;
}

bool reportUserVarAudit(const QString &plcName, const QList<UserVarAuditFinding> &findings)
{
    bool error = false;
    for (const UserVarAuditFinding &finding : findings) {
        const bool isError = finding.severity.compare(QLatin1String("error"), Qt::CaseInsensitive) == 0;
        // The loop goes on after an error so that every finding is reported; warnings alone leave
        // the result false.
        error = error || isError;
        BuildMessage message;
        message.setText((isError ? QStringLiteral("Error:") : QStringLiteral("Warning:")) + finding.message);
        reportBuildMessage(plcName, finding.path, message);
    }
    return error;
}
