/*
 * Fills the $name$ placeholders of a faceplate with the parameters of one instance. The element
 * function sends its strings down one of three paths: free text, name fields, and scripts, which
 * are parsed first and analysed again after replacement. SCR-080 reports a parameter that is
 * missing or has an unfit value, SCR-081 a "$" that does not form an allowed placeholder. A field
 * that fails keeps its old content, so callers learn of failures from the diagnostics list alone.
 */
#include "FaceplateExpansion.h"

#include "ScriptParser.h"

#include <algorithm>

namespace Hmi {

namespace {

// One string literal of a script that is a placeholder from end to end. The span covers the whole
// literal token, quotes included, and counts from the start of the unexpanded source.
struct PlaceholderUse
{
    int pos = 0;
    int len = 0;
    QString name;
    // Set when the literal names something, such as the tag of a write; its value must then also
    // pass isValidNameValue.
    bool nameMode = false;
    int line = 1;
    int column = 1;
};

// Accepts 1 to 64 characters: an ASCII letter or underscore first, then also digits and dots.
// "P1.Speed" passes; "1P", "a b" and an empty value do not.
bool isValidNameValue(const QString &value)
{
    if (value.isEmpty() || value.size() > 64)
        return false;
    for (int i = 0; i < value.size(); ++i) {
        const ushort u = value.at(i).unicode();
        const bool letter = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_';
        const bool rest = (u >= '0' && u <= '9') || u == '.';
        if (!(letter || (i > 0 && rest)))
            return false;
    }
    return true;
}

// These are the calls whose first argument is a name. They mirror the rows with a name argument in
// the analyser's host table, so a new call of that kind belongs in both places.
bool isNamingHostCall(const QString &name)
{
    static const QStringList naming = {"read", "write", "toggle", "add", "goto", "popup", "ackAlarm", "setLanguage"};
    return naming.contains(name);
}

// Resolves one placeholder; a failure adds its diagnostic and gives false.
bool resolve(const QString &name, bool nameMode, const QVariantMap &params, QString *value, int line, int column,
             int offset, QVector<ScriptDiag> *diags)
{
    auto refuse = [&](const QString &message) {
        if (diags)
            diags->append(makeDiagAt(QStringLiteral("SCR-080"), message.arg(name), line, column, offset));
        return false;
    };
    // Asked first because value() of an absent key converts to an empty string, which would look
    // like a parameter deliberately left empty.
    if (!params.contains(name))
        return refuse(QStringLiteral("missing faceplate parameter '%1'"));
    *value = params.value(name).toString();
    // The output has been written by now even if a check below refuses it, so callers may use it
    // only after true.
    if (hasForbiddenParamChars(*value))
        return refuse(QStringLiteral("faceplate parameter '%1' contains forbidden characters"));
    if (nameMode && !isValidNameValue(*value))
        return refuse(QStringLiteral("faceplate parameter '%1' is not a valid name"));
    return true;
}

} // namespace

bool hasForbiddenParamChars(const QString &value)
{
    // Single characters are enough to refuse here; the comment marks need the pair tests below, so
    // "a/b" passes and "a//b" does not.
    for (QChar c : value) {
        switch (c.unicode()) {
        case '"': case '\'': case '\\': case ';': case '$': case '\n': case '\r':
            return true;
        default:
            break;
        }
    }
    return value.contains(QLatin1String("//")) || value.contains(QLatin1String("/*"))
        || value.contains(QLatin1String("*/"));
}

ScriptDiag makeDiagAt(const QString &code, const QString &message, int line, int column, int offset)
{
    ScriptDiag d;
    d.code = code;
    d.message = message;
    d.line = line;
    d.column = column;
    d.offset = offset;
    return d;
}

QString expandFaceplateText(const QString &text, const QVariantMap &params, QVector<ScriptDiag> *diags)
{
    if (text.isEmpty() || !text.contains(QLatin1Char('$')))
        return text;
    // Returning the original text throws away whatever was already built. A text field has no
    // place in a script, hence the fixed position 1, 1, 0.
    auto fail = [&](const QString &code, const QString &message) {
        if (diags)
            diags->append(makeDiagAt(code, message, 1, 1, 0));
        return text;
    };
    QString out;
    int pos = 0;
    while (true) {
        const int open = text.indexOf(QLatin1Char('$'), pos);
        if (open < 0) {
            out += text.midRef(pos);
            return out;
        }
        out += text.midRef(pos, open - pos);
        // Each "$" pairs with the next one. With a = 1 and b = 2, "$a$ of $b$" gives "1 of 2",
        // while "5$" has no partner and fails.
        const int close = text.indexOf(QLatin1Char('$'), open + 1);
        if (close < 0)
            return fail(QStringLiteral("SCR-081"), QStringLiteral("unexpanded '$' in text field"));
        QString name;
        if (!isWholePlaceholder(text.mid(open, close - open + 1), &name))
            return fail(QStringLiteral("SCR-081"), QStringLiteral("$placeholder$ is not a whole token"));
        if (!params.contains(name))
            return fail(QStringLiteral("SCR-080"), QStringLiteral("missing faceplate parameter '%1'").arg(name));
        const QString value = params.value(name).toString();
        if (hasForbiddenParamChars(value))
            return fail(QStringLiteral("SCR-080"),
                        QStringLiteral("faceplate parameter '%1' contains forbidden characters").arg(name));
        out += value;
        // Goes on behind the closing sign, which would otherwise be taken for the start of a new
        // placeholder. The inserted value is not scanned again.
        pos = close + 1;
    }
}

QString expandFaceplateNameField(const QString &text, const QVariantMap &params, QVector<ScriptDiag> *diags)
{
    // A fixed name without "$" passes through unchecked.
    if (text.isEmpty() || !text.contains(QLatin1Char('$')))
        return text;
    QString name;
    // Partial use such as "Tank_$n$" is refused here, although a text field would accept it.
    if (!isWholePlaceholder(text, &name)) {
        if (diags)
            diags->append(makeDiagAt(QStringLiteral("SCR-081"), QStringLiteral("$placeholder$ is not a whole name field"), 1, 1, 0));
        return text;
    }
    QString value;
    return resolve(name, true, params, &value, 1, 1, 0, diags) ? value : text;
}

FaceplateScriptExpansion expandFaceplateScript(const QString &source, const QVariantMap &params,
                                               const ScriptAnalyzeContext &context)
{
    FaceplateScriptExpansion result;
    result.source = source;
    if (source.isEmpty())
        return result;
    // Past the hardest limit a source is refused unparsed, as the analyser does.
    if (source.size() > scriptHardMaxSourceChars) {
        // The analyser is called just for its messages; it applies the same limit and returns
        // before parsing.
        result.diagnostics = analyzeScript(source, context).errors;
        return result;
    }
    const ScriptParseResult parsed = parseScript(source);
    if (!parsed.diagnostics.isEmpty()) {
        result.diagnostics = parsed.diagnostics;
        return result;
    }
    QVector<PlaceholderUse> uses;
    parsed.root.visit([&uses](const ScriptAstNode &n) {
        auto take = [&uses](const ScriptAstNode &literal, bool nameMode) {
            QString name;
            if (literal.kind != Literal || literal.value.type() != QVariant::String
                || !isWholePlaceholder(literal.value.toString(), &name))
                return;
            uses.append({literal.offset, literal.length, name, nameMode, literal.line, literal.column});
        };
        // Literals directly under Program are not gathered, so a "$" in one of them is refused by
        // the scan below.
        if (n.kind == Program)
            return;
        // In write('$tag$', '$v$') the first literal must become a valid name; the second only has
        // to be free of forbidden characters.
        for (size_t i = 0; i < n.children.size(); ++i)
            take(n.children[i], i == 0 && n.kind == HostCall && isNamingHostCall(n.text));
    });
    // Tree order: uses were gathered parent by parent, so sort by position.
    std::sort(uses.begin(), uses.end(), [](const PlaceholderUse &a, const PlaceholderUse &b) { return a.pos < b.pos; });

    // Before anything is replaced, each "$" must lie inside a gathered literal. One in code, in a
    // comment or in part of a string ends the expansion with the source unchanged.
    int from = 0;
    while (true) {
        const int at = source.indexOf(QLatin1Char('$'), from);
        if (at < 0)
            break;
        const auto inside = std::find_if(uses.cbegin(), uses.cend(), [at](const PlaceholderUse &u) {
            return at >= u.pos && at < u.pos + u.len;
        });
        if (inside != uses.cend()) {
            // Jumps over the whole literal, so its closing "$" is not looked at separately.
            from = inside->pos + inside->len;
            continue;
        }
        int line = 1;
        int column = 1;
        scriptSourcePosition(source, at, &line, &column);
        result.diagnostics.append(makeDiagAt(QStringLiteral("SCR-081"),
                                             QStringLiteral("$placeholder$ is not a whole string literal"), line,
                                             column, at));
        return result;
    }

    struct Replacement
    {
        int pos;
        int len;
        QString text;
    };
    QVector<Replacement> replacements;
    // The first parameter that fails, in source order, ends the work; result.source still holds
    // the original.
    for (const PlaceholderUse &use : qAsConst(uses)) {
        QString value;
        if (!resolve(use.name, use.nameMode, params, &value, use.line, use.column, use.pos, &result.diagnostics))
            return result;
        // Keeps the quote style of the source. The value cannot end the string early, because
        // resolve() refuses both quotes and the backslash.
        const QChar q = source.at(use.pos);
        const QChar quote = (q == QLatin1Char('\'') || q == QLatin1Char('"')) ? q : QLatin1Char('\'');
        replacements.append({use.pos, use.len, quote + value + quote});
    }
    QString expanded = source;
    // Runs from the last to the first, because a value of another length shifts everything behind
    // it; the offsets still to be used lie in front and stay right.
    for (int i = replacements.size() - 1; i >= 0; --i) {
        const Replacement &r = replacements.at(i);
        if (r.pos < 0 || r.len < 0 || r.pos + r.len > expanded.size())
            continue;
        expanded.replace(r.pos, r.len, r.text);
    }
    ScriptAnalyzeContext ctx = context;
    // No "$" may be left after expansion, so the analyser now reports any it finds.
    ctx.allowPlaceholders = false;
    result.source = expanded;
    // The source is the expanded text even when errors follow, so look at the diagnostics before
    // using it. Warnings are not passed on.
    result.diagnostics = analyzeScript(expanded, ctx).errors;
    return result;
}

void expandFaceplateElement(Element *element, const QVariantMap &params, const ScriptAnalyzeContext &context,
                            QVector<ScriptDiag> *diags)
{
    if (!element)
        return;
    // Only string properties are expanded; numbers, lists and other types stay as they are.
    for (auto it = element->props.begin(); it != element->props.end(); ++it) {
        if (it.value().type() == QVariant::String)
            it.value() = expandFaceplateText(it.value().toString(), params, diags);
    }
    for (Binding &b : element->bindings) {
        b.var = expandFaceplateNameField(b.var, params, diags);
        b.quality = expandFaceplateNameField(b.quality, params, diags);
        b.expr = expandFaceplateText(b.expr, params, diags);
    }
    for (Action &a : element->actions) {
        a.var = expandFaceplateNameField(a.var, params, diags);
        a.screenId = expandFaceplateNameField(a.screenId, params, diags);
        if (a.value.type() != QVariant::String)
            continue;
        const QString text = a.value.toString();
        // A script command whose text does not look like a script is expanded as plain text and
        // not analysed.
        if (a.cmd == QLatin1String("script") && looksLikeJsSubset(text)) {
            ScriptAnalyzeContext ctx = context;
            // The event decides which rules apply: the caller's comes first, then that of the
            // action, and "click" if both are empty.
            if (ctx.event.isEmpty())
                ctx.event = a.event.isEmpty() ? QStringLiteral("click") : a.event;
            ctx.allowPlaceholders = false;
            const FaceplateScriptExpansion expansion = expandFaceplateScript(text, params, ctx);
            if (diags)
                *diags += expansion.diagnostics;
            // On any diagnostic the action keeps its unexpanded script, since the returned source
            // may be expanded text that was rejected.
            if (expansion.diagnostics.isEmpty())
                a.value = expansion.source;
        } else {
            a.value = expandFaceplateText(text, params, diags);
        }
    }
}

} // namespace Hmi
