/*
 * Turns a block's variables into declaration text and judges the addresses such text may hold.
 * buildVarDeclarationText sorts the variables into sections by kind, appendVarSection splits a
 * section into retained and other variables, and declarationLine writes one variable, asking
 * isDirectPlcAddress whether its address earns an AT part. checkDirectAddressUse goes the other
 * way: it takes text already written and refuses direct addresses in it. Nothing is kept between
 * calls but its two compiled patterns.
 */
#include "VarDeclarationText.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

using RE = QRegularExpression;

QString declarationLine(const PLC_VAR_PTR &variable)
{
    // Both values go into one arg call, which replaces the marks in a single pass, so a percent
    // mark inside a name is not taken for a placeholder.
    QString line = QStringLiteral("    %1 : %2").arg(variable->name(), variable->dataType().toText());
    const QString address = variable->address().trimmed().toUpper();
    // An address of another form, such as the @5.2 of a block member, gets no AT part. "d100" and
    // "%D100" both come out as "%D100".
    if (isDirectPlcAddress(address))
        line += QStringLiteral(" AT ") + (address.startsWith(QLatin1Char('%')) ? address : QLatin1Char('%') + address);
    const QString initial = variable->initialValueText();
    if (!initial.isEmpty())
        line += QStringLiteral(":= ") + initial;
    line += QLatin1Char(';');
    // The comment runs to the end of its line, so it has to follow the semicolon, and the line
    // break has to come last.
    if (!variable->comment().isEmpty())
        line += QStringLiteral("//") + variable->comment();
    return line + QLatin1Char('\n');
}

} // namespace

void appendVarSection(QString &text, const QString &keyword, const std::vector<PLC_VAR_PTR> &variables)
{
    QString retained;
    QString others;
    for (const PLC_VAR_PTR &variable : variables) {
        if (variable)
            (variable->nvm() ? retained : others) += declarationLine(variable);
    }
    // Retained variables come first, in a section of their own: "VAR" becomes "VAR RETAIN". A
    // group without variables writes nothing, not even its keyword.
    if (!retained.isEmpty())
        text += keyword + QStringLiteral(" RETAIN\n") + retained + QStringLiteral("END_VAR\n");
    if (!others.isEmpty())
        text += keyword + QLatin1Char('\n') + others + QStringLiteral("END_VAR\n");
}

QString emptyPouDeclarationText()
{
    // Written out in full, because buildVarDeclarationText leaves empty sections out and would
    // return an empty text here.
    return QStringLiteral("VAR_INPUT\nEND_VAR\n\nVAR_OUTPUT\nEND_VAR\n\nVAR\nEND_VAR\n\n");
}

QString buildVarDeclarationText(const std::vector<PLC_VAR_PTR> &variables, const QList<ExtraVarEntry> &extra)
{
    struct Section
    {
        const char *keyword;
        QList<qint32> kinds;
        std::vector<PLC_VAR_PTR> variables;
    };
    // The order of this table is the order of the sections in the text. A return value is listed
    // among the outputs.
    Section sections[] = {
        {"VAR_INPUT", {PLC_VarKind::Input}, {}},
        {"VAR_OUTPUT", {PLC_VarKind::Output, PLC_VarKind::ReturnValue}, {}},
        {"VAR_IN_OUT", {PLC_VarKind::InOut}, {}},
        {"VAR", {PLC_VarKind::Static}, {}},
        {"VAR_TEMP", {PLC_VarKind::Temp}, {}},
        {"VAR CONSTANT", {PLC_VarKind::Constant}, {}},
    };
    for (const PLC_VAR_PTR &variable : variables) {
        for (Section &section : sections) {
            // Null entries are passed over, and a variable whose kind stands in no row does not
            // reach the text.
            if (variable && section.kinds.contains(variable->kind()))
                section.variables.push_back(variable);
        }
    }
    QString text;
    for (const Section &section : sections)
        appendVarSection(text, QLatin1String(section.keyword), section.variables);
    if (!extra.isEmpty()) {
        // These entries get a VAR section of their own, even when the static variables have
        // already written one.
        text += QStringLiteral("VAR\n");
        for (const ExtraVarEntry &entry : extra) {
            text += QStringLiteral("    %1 : %2;").arg(entry.name, entry.typeText);
            if (!entry.comment.isEmpty())
                text += QStringLiteral("//") + entry.comment;
            text += QLatin1Char('\n');
        }
        text += QStringLiteral("END_VAR\n");
    }
    return text;
}

bool checkDirectAddressUse(const QString &text, QString *error, bool checkAt)
{
    static const RE atBinding(QStringLiteral("\\bAT\\s+%[A-Za-z]?[MXYDB]"), RE::CaseInsensitiveOption);
    static const RE assignment(QStringLiteral("(?::=|=>)\\s*%[A-Za-z]?[MXYDB]"), RE::CaseInsensitiveOption);
    const QString t = text.trimmed();
    // Both forms write the address after a percent sign; most texts have none.
    if (!t.contains(QLatin1Char('%')))
        return true;
    // Callers that pass checkAt as false let AT bindings through, but the assignment test below
    // still applies to them.
    if (checkAt && atBinding.match(t).hasMatch()) {
        if (error)
            *error = QCoreApplication::translate(
                "VarDeclarationText", "Direct PLC address binding (AT %...) is forbidden. Declare a named variable "
                                      "and bind the address in the variable table instead.");
        return false;
    }
    if (assignment.match(t).hasMatch()) {
        if (error)
            *error = QCoreApplication::translate(
                "VarDeclarationText", "Direct PLC address in assignment (:= %... or => %...) is forbidden. Use a "
                                      "named variable that is bound to the address in the variable table.");
        return false;
    }
    return true;
}

// Read a character at a time, without a pattern: every use of a variable in a compile asks it.
bool isDirectPlcAddress(const QString &text)
{
    const QString t = text.trimmed();
    int at = t.startsWith(QLatin1Char('%')) ? 1 : 0;
    if (at >= t.size())
        return false;
    // Letters in either case, ASCII ones alone.
    auto upper = [&t](int i) {
        const char16_t c = t.at(i).unicode();
        return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
    };
    const char16_t area = upper(at++);
    // A run of 1 to `most` digits up to `highest`, where the text goes on with none.
    auto digits = [&](int most, char16_t highest) {
        // The whole run is read before its length is judged, so D12345 fails on five digits
        // instead of passing as D1234.
        const int first = at;
        while (at < t.size() && t.at(at).unicode() >= u'0' && t.at(at).unicode() <= highest)
            ++at;
        return at > first && at - first <= most;
    };
    if (area == u'D')
        return digits(4, u'9') && at == t.size();
    // X and Y count in octal: X17 passes, while in X18 the run stops before the 8 and the end of
    // the text is not reached.
    if (area == u'X' || area == u'Y')
        return digits(3, u'7') && at == t.size();
    if (area != u'I' && area != u'Q' && area != u'M')
        return false;
    // The size letter may be left out, so M100 and MW100 both pass.
    if (at < t.size() && (upper(at) == u'X' || upper(at) == u'B' || upper(at) == u'W' || upper(at) == u'D'))
        ++at;
    if (!digits(4, u'9'))
        return false;
    if (at < t.size() && t.at(at) == QLatin1Char('.')) {
        ++at;
        return digits(4, u'9') && at == t.size();
    }
    return at == t.size();
}
