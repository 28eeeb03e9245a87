/*
 * Checks scripts without running them and reports errors, warnings and the symbols they refer to.
 * The Analyzer parses the source, looks for stray "$" signs and walks the tree once, checking
 * limits, scopes, host calls and string arithmetic on the way. That walk also collects the tags
 * and references which the overlap and symbol checks need, so these come last. A parse error ends
 * the work before the walk. The free functions at the end recognise script text and placeholders,
 * turn offsets into positions and check tag ids.
 */
#include "ScriptAnalyzer.h"

#include "ScriptLexer.h"
#include "ScriptParser.h"

#include <vector>

namespace Hmi {

namespace {

// One row of the host table: the allowed argument count, which argument has to be a literal name,
// and the kind of reference recorded for it. The log flag sends a call to its own argument rules.
struct HostApiSpec
{
    const char *name;
    int minArgs;
    int maxArgs;
    int nameArg;  // -1: none
    int refKind;  // -1: none
    bool isLog;
};

// A host call without a row here is refused as unknown. Differing limits mark an optional
// argument, as with ackAlarm, which takes none or one.
const HostApiSpec hostApis[] = {
    {"read", 1, 1, 0, RefTag, false},        {"write", 2, 2, 0, RefTag, false},
    {"toggle", 1, 1, 0, RefTag, false},      {"add", 2, 2, 0, RefTag, false},
    {"goto", 1, 1, 0, RefScreen, false},     {"popup", 1, 1, 0, RefScreen, false},
    {"prev", 0, 0, -1, -1, false},           {"closePopup", 0, 0, -1, -1, false},
    {"log", 2, 2, -1, -1, true},             {"ackAlarm", 0, 1, 0, RefAlarm, false},
    {"logout", 0, 0, -1, -1, false},         {"setLanguage", 1, 1, 0, RefLanguage, false},
};

// The comparison is case-sensitive. The pointer leads into the static table and is null for an
// unknown name.
const HostApiSpec *findHostApi(const QString &name)
{
    for (const HostApiSpec &spec : hostApis) {
        if (name == QLatin1String(spec.name))
            return &spec;
    }
    return nullptr;
}

constexpr int ifDepthLimit = 8;
constexpr int exprDepthLimit = 16;

// Zero or a negative request means the fallback, and a positive one cannot exceed the cap. For
// nodes, 0 gives 512, 100 stays 100 and 5000 becomes 2048.
int effectiveLimit(int requested, int cap, int fallback)
{
    return requested > 0 ? qMin(requested, cap) : fallback;
}

// Identifies a node by its place in the source: the offset in the upper 32 bits, the length in the
// lower. Nodes with the same span share a key.
qint64 nodeKey(const ScriptAstNode &n)
{
    return (qint64(n.offset) << 32) | quint32(n.length);
}

bool isStringLiteral(const ScriptAstNode &n)
{
    return n.kind == Literal && n.value.type() == QVariant::String;
}

bool isAsciiNameChar(QChar c, bool first)
{
    const ushort u = c.unicode();
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_')
        return true;
    return !first && u >= '0' && u <= '9';
}

// Made for a single run: run() moves the result out, and the counters and scopes are not reset. It
// holds references to the source and the context, so both must outlive it.
class Analyzer
{
public:
    Analyzer(const QString &source, const ScriptAnalyzeContext &ctx) : m_src(source), m_ctx(ctx)
    {
        m_nodeLimit = effectiveLimit(ctx.maxAstNodes, 2048, 512);
        m_statementLimit = effectiveLimit(ctx.maxStatements, 512, 128);
        // The outermost scope is there from the start, so a top-level declaration finds a last
        // scope to go into.
        m_scopes.append(QSet<QString>());
    }

    ScriptAnalyzeResult run()
    {
        // Two limits apply. A source over this one, 4096 characters by default, gets an error but
        // is still analysed; one over the hard limit is not.
        const int sourceLimit = effectiveLimit(m_ctx.maxSourceChars, scriptHardMaxSourceChars, 4096);
        // Past the hardest limit the source can never run: it is not lexed or parsed,
        // so the work stays bounded whatever its size.
        if (m_src.size() > scriptHardMaxSourceChars) {
            scriptError(QStringLiteral("SCR-020"), QStringLiteral("source length exceeds limit"));
            eventCheck();
            return std::move(m_result);
        }
        ScriptParseResult parsed = parseScript(m_src);
        m_result.tree = std::move(parsed.root);
        // Parser messages know nothing of the screen or element, so a copy of each is labelled and
        // marked as an error before it is kept.
        for (ScriptDiag d : parsed.diagnostics) {
            d.severity = QStringLiteral("error");
            label(d);
            m_result.errors.append(d);
        }
        if (m_src.size() > sourceLimit)
            scriptError(QStringLiteral("SCR-020"), QStringLiteral("source length exceeds limit"));
        eventCheck();
        if (!parsed.diagnostics.isEmpty()) {
            // There are no exempt ranges because the tree is not relied on after a parse error, so
            // the first "$" is reported even inside a proper literal.
            placeholderScan({});
            return std::move(m_result);
        }
        // Spans of the string literals that are placeholders as a whole; a "$" inside one is
        // allowed while placeholders are.
        std::vector<std::pair<int, int>> exempt;
        m_result.tree.visit([&exempt](const ScriptAstNode &n) {
            if (isStringLiteral(n) && isWholePlaceholder(n.value.toString()))
                exempt.emplace_back(n.offset, n.length);
        });
        placeholderScan(exempt);
        // Fills the references and the tag lists. Run before it, the two checks below would see
        // empty lists and report nothing.
        walkStatement(m_result.tree);
        overlapCheck();
        if (m_ctx.checkSymbols)
            symbolCheck();
        return std::move(m_result);
    }

private:
    void label(ScriptDiag &d) const
    {
        d.screenId = m_ctx.screenId;
        d.elementId = m_ctx.elementId;
        d.scriptName = m_ctx.scriptName;
        d.instancePath = m_ctx.instancePath;
    }

    ScriptDiag make(const QString &code, const QString &message, int offset, int line, int column) const
    {
        ScriptDiag d;
        d.code = code;
        d.message = message;
        d.offset = offset;
        d.line = line;
        d.column = column;
        label(d);
        return d;
    }

    void error(const QString &code, const QString &message, const ScriptAstNode &at)
    {
        m_result.errors.append(make(code, message, at.offset, at.line, at.column));
    }

    // For errors about the script as a whole, which have no node to point at and so are placed at
    // its start.
    void scriptError(const QString &code, const QString &message)
    {
        m_result.errors.append(make(code, message, 0, 1, 1));
    }

    // An empty event is not checked. onTick is refused by name, even if the list of allowed events
    // contains it.
    void eventCheck()
    {
        const QString &ev = m_ctx.event;
        if (!ev.isEmpty() && (ev == QLatin1String("onTick") || !scriptAllowedEvents.contains(ev)))
            scriptError(QStringLiteral("SCR-030"), QStringLiteral("illegal script event '%1'").arg(ev));
    }

    // Stops at the first "$" that is not covered, so a script gets at most one such error. The
    // exempt ranges count only while placeholders are allowed.
    void placeholderScan(const std::vector<std::pair<int, int>> &exempt)
    {
        int from = 0;
        while (true) {
            const int at = m_src.indexOf(QLatin1Char('$'), from);
            if (at < 0)
                return;
            bool covered = false;
            if (m_ctx.allowPlaceholders) {
                for (const auto &range : exempt) {
                    if (at >= range.first && at < range.first + range.second) {
                        covered = true;
                        // Continues behind the literal, which skips its closing "$" as well.
                        from = range.first + range.second;
                        break;
                    }
                }
            }
            if (!covered) {
                int line = 1;
                int column = 1;
                scriptSourcePosition(m_src, at, &line, &column);
                m_result.errors.append(make(QStringLiteral("SCR-081"),
                    m_ctx.allowPlaceholders ? QStringLiteral("$placeholder$ is not a whole string literal")
                                            : QStringLiteral("unexpanded '$' placeholder in script"),
                    at, line, column));
                return;
            }
        }
    }

    // Reports once, at the first node over the limit (the 513th by default); the walk and the
    // count go on.
    void countNode(const ScriptAstNode &n)
    {
        if (++m_nodes > m_nodeLimit && !m_nodesReported) {
            m_nodesReported = true;
            error(QStringLiteral("SCR-020"), QStringLiteral("AST node count exceeds limit"), n);
        }
    }

    // Called for declarations, assignments, ifs and expression statements. Program and Block are
    // counted as nodes but not as statements.
    void countStatement(const ScriptAstNode &n)
    {
        if (++m_statements > m_statementLimit && !m_statementsReported) {
            m_statementsReported = true;
            error(QStringLiteral("SCR-020"), QStringLiteral("statement count exceeds limit"), n);
        }
    }

    void walkStatement(const ScriptAstNode &n)
    {
        const bool statementKind = n.kind == Program || n.kind == Declaration || n.kind == Assignment
                                || n.kind == IfStatement || n.kind == Block || n.kind == ExpressionStatement;
        // Expressions can stand where a statement is expected. They leave before countNode below,
        // because walkExpr counts them itself and they would count twice.
        if (!statementKind) {
            walkExpr(n, 1);
            return;
        }
        countNode(n);
        switch (n.kind) {
        case Program:
            for (const ScriptAstNode &child : n.children)
                walkStatement(child);
            break;
        case Declaration: {
            countStatement(n);
            // The initialiser is checked before the name is entered, so "let a = a" finds an outer
            // "a" or is reported as unknown.
            if (!n.children.empty())
                walkExpr(n.children.front(), 1);
            if (!n.text.isEmpty()) {
                QSet<QString> &inner = m_scopes.last();
                // Looks at the innermost scope alone: a second "a" in the same block is an error,
                // while one in a nested block hides the outer name.
                if (inner.contains(n.text))
                    error(QStringLiteral("SCR-002"), QStringLiteral("duplicate identifier '%1'").arg(n.text), n);
                else
                    inner.insert(n.text);
            }
            break;
        }
        case Assignment:
            countStatement(n);
            // The target must have been declared already; an assignment never creates a name.
            resolve(n);
            if (!n.children.empty())
                walkExpr(n.children.front(), 1);
            break;
        case IfStatement:
            countStatement(n);
            // Counts the ifs around this point, not all ifs. The ninth level is reported, and the
            // decrement after the children keeps ifs that merely follow one another from adding
            // up.
            if (++m_ifDepth > ifDepthLimit)
                error(QStringLiteral("SCR-020"), QStringLiteral("if nesting exceeds limit"), n);
            for (size_t i = 0; i < n.children.size(); ++i) {
                // The first child is the condition; those after it are the branches.
                if (i == 0)
                    walkExpr(n.children[i], 1);
                else
                    walkStatement(n.children[i]);
            }
            --m_ifDepth;
            break;
        case Block:
            m_scopes.append(QSet<QString>());
            for (const ScriptAstNode &child : n.children)
                walkStatement(child);
            // Names declared in the block end here, so later uses are unknown unless an outer
            // scope has them.
            m_scopes.removeLast();
            break;
        case ExpressionStatement:
            countStatement(n);
            for (const ScriptAstNode &child : n.children)
                walkExpr(child, 1);
            break;
        default:
            break;
        }
    }

    void walkExpr(const ScriptAstNode &n, int depth)
    {
        countNode(n);
        // Returning at level 17 also bounds this recursion, so whatever lies deeper is neither
        // checked nor counted.
        if (depth > exprDepthLimit) {
            error(QStringLiteral("SCR-020"), QStringLiteral("expression nesting exceeds limit"), n);
            return;
        }
        switch (n.kind) {
        case IdentifierNode:
            resolve(n);
            return;
        case CtxField:
            ctxCheck(n);
            return;
        case Infix:
            stringArithmeticCheck(n);
            break;
        case HostCall:
            // Must run before the children are walked: for log it marks the "+" nodes of the text
            // as exempt, and the arithmetic check meets those nodes in the loop below.
            hostCheck(n);
            break;
        case MathCall:
            mathCheck(n);
            break;
        default:
            break;
        }
        // Only operators, conditionals and calls add a level; other nodes pass the depth on as it
        // is. Arguments are walked even if the call itself was refused.
        const bool deeper = n.kind == Unary || n.kind == Infix || n.kind == Conditional
                         || n.kind == HostCall || n.kind == MathCall;
        for (const ScriptAstNode &child : n.children)
            walkExpr(child, deeper ? depth + 1 : depth);
    }

    void resolve(const ScriptAstNode &n)
    {
        if (n.text.isEmpty())
            return;
        // Searches from the innermost scope outwards and stops at the first match.
        for (int i = m_scopes.size() - 1; i >= 0; --i) {
            if (m_scopes.at(i).contains(n.text))
                return;
        }
        error(QStringLiteral("SCR-002"), QStringLiteral("unknown identifier '%1'").arg(n.text), n);
    }

    // True tells the caller to stop, so a blacklisted member is not also reported as unknown.
    bool blacklisted(const ScriptAstNode &n)
    {
        if (!scriptBlacklistedMembers.contains(n.text))
            return false;
        error(QStringLiteral("SCR-003"), QStringLiteral("blacklisted member '%1'").arg(n.text), n);
        return true;
    }

    // A literal, or "+" of literal concatenations; the "+" nodes become exempt
    // from the string-arithmetic check. Walked without recursion.
    bool literalConcatenation(const ScriptAstNode &root)
    {
        std::vector<const ScriptAstNode *> stack{&root};
        std::vector<qint64> plusNodes;
        while (!stack.empty()) {
            const ScriptAstNode *n = stack.back();
            stack.pop_back();
            if (n->kind == Literal && n->value.isValid())
                continue;
            // Only "+" with two operands joins literals. 'a' + 1 + 'b' passes, while 'a' + x fails
            // at the identifier.
            if (n->kind == Infix && n->op == Plus && n->children.size() == 2) {
                plusNodes.push_back(nodeKey(*n));
                stack.push_back(&n->children[0]);
                stack.push_back(&n->children[1]);
                continue;
            }
            return false;
        }
        // Entered only once the whole expression has proved literal. After a failure nothing is
        // exempt, so 'a' + x as log text also gets the string arithmetic error.
        for (qint64 key : plusNodes)
            m_logConcat.insert(key);
        return true;
    }

    // Goes from general to particular: blacklisted, deprecated, unknown, wrong count, then the
    // arguments. A failure in the first four ends the check, so a call gets just one of those
    // errors.
    void hostCheck(const ScriptAstNode &n)
    {
        if (blacklisted(n))
            return;
        if (scriptDeprecatedHostApis.contains(n.text)) {
            error(QStringLiteral("SCR-031"), QStringLiteral("deprecated host api '%1'").arg(n.text), n);
            return;
        }
        const HostApiSpec *spec = findHostApi(n.text);
        if (!spec) {
            error(QStringLiteral("SCR-012"), QStringLiteral("unknown host api '%1'").arg(n.text), n);
            return;
        }
        const int argc = int(n.children.size());
        // Everything below indexes the children by position and relies on this test having passed.
        if (argc < spec->minArgs || argc > spec->maxArgs) {
            error(QStringLiteral("SCR-012"), QStringLiteral("host api '%1' has wrong arity").arg(n.text), n);
            return;
        }
        if (spec->isLog) {
            if (!isStringLiteral(n.children[0]))
                error(QStringLiteral("SCR-010"), QStringLiteral("log level must be a string literal"), n);
            if (!literalConcatenation(n.children[1]))
                error(QStringLiteral("SCR-011"), QStringLiteral("log text must be a literal or literal concatenation"),
                      n.children[1]);
            return;
        }
        // The second part covers an optional name that was left out: ackAlarm() has no arguments,
        // and index 0 would lie outside the list.
        if (spec->nameArg < 0 || spec->nameArg >= argc)
            return;
        const ScriptAstNode &arg = n.children[size_t(spec->nameArg)];
        if (!isStringLiteral(arg)) {
            // An operator or a call counts as a computed name and is reported at the argument.
            // Anything else, such as a variable or a number, is reported at the call as not being
            // a string literal.
            if (arg.kind == Unary || arg.kind == Infix || arg.kind == HostCall || arg.kind == MathCall)
                error(QStringLiteral("SCR-011"), QStringLiteral("name argument must not be computed"), arg);
            else
                error(QStringLiteral("SCR-010"), QStringLiteral("host name argument must be a string literal"), n);
            return;
        }
        // The reference carries the position of the call, not of its argument, so later symbol
        // errors point at the call. It is recorded for screens, alarms and languages too; the rest
        // of the method is about tags.
        ScriptRef ref;
        ref.kind = spec->refKind;
        ref.name = arg.value.toString();
        ref.api = n.text;
        ref.offset = n.offset;
        ref.line = n.line;
        ref.column = n.column;
        m_result.refs.append(ref);
        if (ref.kind != RefTag)
            return;
        // toggle and add are listed as writes only, so they do not count as a read of the same tag
        // in overlapCheck.
        const bool writes = n.text == QLatin1String("write") || n.text == QLatin1String("toggle")
                         || n.text == QLatin1String("add");
        if (n.text == QLatin1String("read") && !m_readTags.contains(ref.name))
            m_readTags.append(ref.name);
        if (writes && !m_writtenTags.contains(ref.name))
            m_writtenTags.append(ref.name);
        if (m_ctx.deniedTags.contains(ref.name))
            error(QStringLiteral("SCR-060"), QStringLiteral("tag '%1' is denied for script access").arg(ref.name), n);
        // Running add or toggle twice does not give the same result as running it once, so both
        // are refused in open and close events.
        if ((n.text == QLatin1String("add") || n.text == QLatin1String("toggle"))
            && scriptOpenCloseEvents.contains(m_ctx.event)) {
            error(QStringLiteral("SCR-040"),
                  QStringLiteral("non-idempotent '%1' is forbidden in %2").arg(n.text, m_ctx.event), n);
        }
        // Writing the tag that started the task could start it again. Both spellings of the event
        // name are tested.
        if (writes && (m_ctx.event == QLatin1String("onTagChange") || m_ctx.event == QLatin1String("tagChange"))
            && m_ctx.triggerTags.contains(ref.name)) {
            error(QStringLiteral("SCR-050"), QStringLiteral("onTagChange task writes its own trigger tag"), n);
        }
    }

    void mathCheck(const ScriptAstNode &n)
    {
        if (blacklisted(n))
            return;
        if (!scriptMathFunctions.contains(n.text)) {
            error(QStringLiteral("SCR-012"), QStringLiteral("unknown Math function '%1'").arg(n.text), n);
            return;
        }
        const int argc = int(n.children.size());
        const bool folding = n.text == QLatin1String("min") || n.text == QLatin1String("max");
        // min and max take 2 to 8 arguments and the other functions exactly one, so Math.max(a) is
        // refused.
        if (folding ? (argc < 2 || argc > 8) : argc != 1)
            error(QStringLiteral("SCR-012"), QStringLiteral("Math.%1 has wrong arity").arg(n.text), n);
    }

    void ctxCheck(const ScriptAstNode &n)
    {
        if (blacklisted(n))
            return;
        if (!scriptCtxFields.contains(n.text))
            error(QStringLiteral("SCR-002"), QStringLiteral("unknown ctx field '%1'").arg(n.text), n);
    }

    // Walked without recursion: an infix chain may be thousands of nodes deep.
    static bool stringValued(const ScriptAstNode &root)
    {
        std::vector<const ScriptAstNode *> stack{&root};
        while (!stack.empty()) {
            const ScriptAstNode *n = stack.back();
            stack.pop_back();
            if (isStringLiteral(*n))
                return true;
            if (n->kind == CtxField && scriptStringCtxFields.contains(n->text))
                return true;
            // Only operators are looked into. A variable, a host call or a conditional is not
            // known to be a string here and does not count as one.
            if (n->kind == Infix && n->children.size() == 2) {
                stack.push_back(&n->children[0]);
                stack.push_back(&n->children[1]);
            }
        }
        return false;
    }

    void stringArithmeticCheck(const ScriptAstNode &n)
    {
        // The range test relies on the arithmetic operators standing together from Plus to Percent
        // in the enum; a new operator placed between them would be checked too.
        if (n.children.size() != 2 || n.op < Plus || n.op > Percent)
            return;
        if (m_logConcat.contains(nodeKey(n)))
            return;
        // Strings are found at any depth of an operator chain, so 'a' + 1 + 2 gives two errors,
        // one for each "+".
        if (stringValued(n.children[0]) || stringValued(n.children[1]))
            error(QStringLiteral("SCR-062"), QStringLiteral("string values cannot participate in arithmetic"), n);
    }

    // Relevant to open and close events alone. The tag lists keep no positions, so the warning
    // points at the start of the script.
    void overlapCheck()
    {
        if (!scriptOpenCloseEvents.contains(m_ctx.event))
            return;
        for (const QString &tag : qAsConst(m_writtenTags)) {
            if (!m_readTags.contains(tag))
                continue;
            ScriptDiag d = make(QStringLiteral("SCR-041"),
                                QStringLiteral("onOpen/onClose writes tag '%1' that this script also reads").arg(tag),
                                0, 1, 1);
            d.severity = QStringLiteral("warning");
            m_result.warnings.append(d);
        }
    }

    // Tags are checked even against an empty list, alarms only if some are known, and languages
    // not at all. Inside an instance, a screen name without "/" is accepted unchecked.
    void symbolCheck()
    {
        for (const ScriptRef &ref : qAsConst(m_result.refs)) {
            // A faceplate's placeholder names no symbol yet; each instance is checked once expanded.
            if (m_ctx.allowPlaceholders && isWholePlaceholder(ref.name))
                continue;
            QString what;
            if (ref.kind == RefTag && !m_ctx.knownTags.contains(ref.name))
                what = QStringLiteral("Tag");
            else if (ref.kind == RefScreen && !m_ctx.knownScreens.contains(ref.name)
                     && !(!m_ctx.instancePath.isEmpty() && !ref.name.contains(QLatin1Char('/'))))
                what = QStringLiteral("Screen");
            else if (ref.kind == RefAlarm && !m_ctx.knownAlarms.isEmpty() && !m_ctx.knownAlarms.contains(ref.name))
                what = QStringLiteral("Alarm");
            if (what.isEmpty())
                continue;
            // Repeated uses of a missing symbol are each reported, at their own call.
            m_result.errors.append(make(QStringLiteral("SCR-090"),
                QStringLiteral("referenced %1 '%2' is not in the symbol table").arg(what, ref.name),
                ref.offset, ref.line, ref.column));
        }
    }

    const QString &m_src;
    const ScriptAnalyzeContext &m_ctx;
    ScriptAnalyzeResult m_result;
    int m_nodeLimit = 512;
    int m_statementLimit = 128;
    int m_nodes = 0;
    int m_statements = 0;
    bool m_nodesReported = false;
    bool m_statementsReported = false;
    int m_ifDepth = 0;
    // Innermost scope last; the first entry lasts for the whole run.
    QVector<QSet<QString>> m_scopes;
    QStringList m_readTags;
    QStringList m_writtenTags;
    // Keys of the "+" nodes in log texts that stringArithmeticCheck has to let pass.
    QSet<qint64> m_logConcat;
};

} // namespace

ScriptAnalyzeResult analyzeScript(const QString &source, const ScriptAnalyzeContext &context)
{
    return Analyzer(source, context).run();
}

// A guess from the text, without parsing: "hmi." or "Math." counts anywhere, even inside quotes.
// In faceplates it decides whether an action is expanded as a script or as plain text.
bool looksLikeJsSubset(const QString &source)
{
    const QString t = source.trimmed();
    if (t.contains(QLatin1String("hmi.")) || t.contains(QLatin1String("Math.")))
        return true;
    for (const char *start : {"let ", "var ", "const ", "if (", "if("}) {
        if (t.startsWith(QLatin1String(start)))
            return true;
    }
    // Later statements are found only directly behind a line break or semicolon; an indented "let"
    // on a later line does not count.
    for (const char *inner : {"\nlet ", "\nvar ", "\nconst ", "\nif (", ";let ", ";var ", ";const "}) {
        if (t.contains(QLatin1String(inner)))
            return true;
    }
    return false;
}

void scriptSourcePosition(const QString &source, int offset, int *line, int *column)
{
    *line = 1 + source.leftRef(offset).count(QLatin1Char('\n'));
    // The guard matters at offset 0, because a start index of -1 makes lastIndexOf search from the
    // end of the text.
    const int lastFeed = offset > 0 ? source.lastIndexOf(QLatin1Char('\n'), offset - 1) : -1;
    *column = offset - lastFeed;
}

// Accepts "$", a name of 1 to 32 characters and "$", hence the lengths 3 to 34. "$Tag_1$" gives
// "Tag_1"; "$$", "$1a$" and "$a.b$" fail. The name may be null and is written only on success.
bool isWholePlaceholder(const QString &text, QString *name)
{
    const int n = text.size();
    if (n <= 2 || n > 34 || text.at(0) != QLatin1Char('$') || text.at(n - 1) != QLatin1Char('$'))
        return false;
    for (int i = 1; i < n - 1; ++i) {
        if (!isAsciiNameChar(text.at(i), i == 1))
            return false;
    }
    if (name)
        *name = text.mid(1, n - 2);
    return true;
}

// Returns the first broken rule as a message, or an empty string if there is none. An empty id
// also gives an empty string and so passes here.
QString tagIdRuleError(const TagDef &tag)
{
    const QString &id = tag.id;
    if (id.isEmpty())
        return QString();
    if (!isValidId(id))
        return QStringLiteral("tag id '%1' is invalid; use letters, digits, and underscore only").arg(id);
    const bool session = tag.scope.compare(QLatin1String("session"), Qt::CaseInsensitive) == 0;
    const bool internal = tag.kind.compare(QLatin1String("internal"), Qt::CaseInsensitive) == 0;
    if (session && !internal)
        return QStringLiteral("session tag '%1' must be kind=internal").arg(id);
    if (session && tag.persist)
        return QStringLiteral("session tag '%1' must not persist").arg(id);
    // A session tag that gets this far is internal, so both prefix rules apply to it: "HMI_x"
    // passes this one and fails the next, "HMI_S_x" passes both.
    if (internal && !id.startsWith(QLatin1String("HMI_")))
        return QStringLiteral("internal tag '%1' must use HMI_ prefix").arg(id);
    if (session && !id.startsWith(QLatin1String("HMI_S_")))
        return QStringLiteral("session tag '%1' must use HMI_S_ prefix").arg(id);
    return QString();
}

// One diagnostic for each tag that breaks a rule, in the order of the tags. The tag id travels in
// elementId, as there is no script position to give.
QVector<ScriptDiag> validateTagIds(const QVector<TagDef> &tags)
{
    QVector<ScriptDiag> out;
    for (const TagDef &tag : tags) {
        const QString message = tagIdRuleError(tag);
        if (message.isEmpty())
            continue;
        ScriptDiag d;
        d.code = QStringLiteral("SCR-070");
        d.message = message;
        d.elementId = tag.id;
        out.append(d);
    }
    return out;
}

} // namespace Hmi
