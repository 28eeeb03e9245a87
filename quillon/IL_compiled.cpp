/*
 * Translates the text of an IL program into 16-bit code words for a PLC and writes them to the
 * caller's byte array. The constructors run one pass, assembleLines, which pulls lines from a
 * callback, answers repeated ones from a line cache and passes the rest to headerLine, a fixed
 * handler or a catalogue routine. Handlers read their operands from m_tokens and append words
 * through the operand chains, which choose an encoder by the operand's form. An encoder that
 * cannot read its text records an error and returns false; the pass then goes on with the next
 * line, so one run can report many errors, but bytes are written only when there were none. Along
 * the way stepMap receives the word ranges of the blocks and their networks, for which the order
 * of lines matters.
 */
#include "IL_compiled.h"

#include <quillon/codewords/FixedInstructions.h>
#include <plcmodel/PLC_TypeKind.h>
#include "ILOperandSyntax.h"
#include <plcmodel/PLC.h>
#include <plcmodel/PLCFun.h>
#include "QuillonTables.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>
#include <array>

using namespace CodeWord;
using namespace ILSyntax;

namespace {

// With n at -1 the text is translated without a plural; a count picks the plural form and replaces
// %n, as needOperands and exactOperands use it.
QString tr(const char *text, int n = -1)
{
    return QCoreApplication::translate("IL_compiled", text, nullptr, n);
}

// Type kinds whose constants take four words in the typed chain.
bool isWideKind(int kind)
{
    switch (kind) {
    case PLC_TypeKind::Dword: case PLC_TypeKind::Dint: case PLC_TypeKind::Udint: case PLC_TypeKind::Time: case PLC_TypeKind::Date:
    case PLC_TypeKind::Tod: case PLC_TypeKind::Dt:
        return true;
    default:
        return false;
    }
}

// The kind for which typedOperandChain encodes bit devices and data bits as bits. catalogueCall
// also falls back to it when a parameter has no known type.
constexpr int KindBool = PLC_TypeKind::Bool;

bool isQuote(QChar c)
{
    return c == QLatin1Char('\'') || c == QLatin1Char('"');
}

// Runs of white space between the operands are one space, the line's ends none; a text between
// quotes keeps its own, but in a comment, whose words may hold an apostrophe. Most lines come
// simplified already; only the others need a new string.
QString simplifiedLine(const QString &raw)
{
    const int n = raw.size();
    int first = 0;
    while (first < n && raw.at(first).isSpace())
        ++first;
    const bool comment = raw.midRef(first, 2) == QLatin1String("/*");
    QChar quote;
    // A blank at either end already rules out the short way. Other white space, such as a tab, is
    // found by the loop, which skips text between quotes, so 'a  b' with its two blanks still
    // counts as simple.
    bool simple = n == 0 || (raw.at(0) != QLatin1Char(' ') && raw.at(n - 1) != QLatin1Char(' '));
    for (int i = 0; simple && i < n; ++i) {
        const QChar c = raw.at(i);
        if (!quote.isNull())
            quote = c == quote ? QChar() : quote;
        else if (isQuote(c) && !comment)
            quote = c;
        else if (c == QLatin1Char(' '))
            simple = i > 0 && raw.at(i - 1) != QLatin1Char(' ');
        else if (c.isSpace())
            simple = false;
    }
    // Returning raw itself keeps its buffer shared. assembleLines compares the data pointers of
    // the two strings to learn that the line was already simplified, so a copy made here would
    // keep every line out of the line cache.
    if (simple)
        return raw;
    if (comment)
        return raw.simplified();
    QString line;
    line.reserve(n);
    quote = QChar();
    bool space = false;
    for (const QChar c : raw) {
        if (!quote.isNull()) {
            line += c;
            quote = c == quote ? QChar() : quote;
            continue;
        }
        // A blank is only noted here and written before the next character that is not white
        // space. Leading blanks are dropped because line is still empty, and trailing ones because
        // nothing follows them: "  LD   M0 " becomes "LD M0".
        if (c.isSpace()) {
            space = !line.isEmpty();
            continue;
        }
        if (std::exchange(space, false))
            line += QLatin1Char(' ');
        if (isQuote(c))
            quote = c;
        line += c;
    }
    return line;
}

// "/*" at the start and "*/" at the end, compared by hand: every new line is tested.
bool isCommentLine(const QString &text)
{
    const int n = text.size();
    return n >= 2 && text.at(0) == QLatin1Char('/') && text.at(1) == QLatin1Char('*')
        && text.at(n - 2) == QLatin1Char('*') && text.at(n - 1) == QLatin1Char('/');
}

// The entry's code, with the pulse bit when the mnemonic is its pulse form.
int callCode(const PLCFun *entry, const QString &mnemonic)
{
    // The mnemonic has to be exactly one character longer than the entry's name, so an entry whose
    // own name ends in P is not taken for a pulse form. For a pulse entry named MOV, MOVP gives
    // the code plus PulseFlag and MOV the plain code.
    const bool pulseForm = entry->pulse() && mnemonic.size() == entry->name().size() + 1
        && mnemonic.endsWith(QLatin1Char('P')) && mnemonic.startsWith(entry->name());
    return entry->code() + (pulseForm ? PulseFlag : 0);
}

// The number of a "name@(id:n)" mnemonic, which names one overload of the entry.
bool overloadIdOf(const QString &mnemonic, int *id)
{
    // Read from the end. For ADD@(id:12) n is 11, the digits start at 8 and "@(id:" at 3, which
    // gives 12. Eight characters are the least possible: a name of one, the five of "@(id:", one
    // digit and the bracket.
    const int n = mnemonic.size();
    if (n < 8 || mnemonic.at(n - 1) != QLatin1Char(')'))
        return false;
    int digits = n - 1;
    while (digits > 0 && mnemonic.at(digits - 1) >= QLatin1Char('0') && mnemonic.at(digits - 1) <= QLatin1Char('9'))
        --digits;
    const int open = digits - 5;
    // Refuses a mnemonic without digits before the bracket, or without a name before the "@".
    if (digits == n - 1 || open < 1 || mnemonic.midRef(open, 5) != QLatin1String("@(id:"))
        return false;
    *id = mnemonic.midRef(digits, n - 1 - digits).toInt();
    return true;
}

// Gives -1 for an empty list, which is no type kind; catalogueCall turns it into KindBool.
int firstKind(const QList<PLC_DataType> &types)
{
    return types.isEmpty() ? -1 : types.first().kind();
}

// First data type of parameter j, from the selected overload when there is one.
int parameterTypeKind(const PLCFun *entry, const InstructionOverload *overload, int j)
{
    // An overload's pins are matched by the parameter's name, not by position. A parameter the
    // overload does not list gives -1 and does not fall back to the entry's own types.
    if (overload) {
        const QString name = entry->param(j).name();
        for (const auto &pin : overload->pinTypes) {
            if (pin.first == name)
                return firstKind(pin.second);
        }
        return -1;
    }
    return firstKind(entry->paramTypes(j));
}

} // namespace

// What the pass needs for one mnemonic: the method that assembles it and its rows, one for each
// operand form. row and code dereference the pointer without a test, so a handler must ask only
// for forms its mnemonic has in the fixed table. The handlers for STL and the comparisons leave
// the entry unread, since those names may have no row at all.
struct IL_compiled::FixedEntry
{
    Handler handler = nullptr;
    // The mnemonic's row in each operand form it is written in.
    std::array<const FixedInstruction *, OperandFormCount> forms{};

    bool has(OperandForm form) const { return forms[std::size_t(form)] != nullptr; }
    const FixedInstruction &row(OperandForm form) const { return *forms[std::size_t(form)]; }
    int code(OperandForm form) const { return row(form).code; }
};

// Built from the instruction set's fixed rows: a mnemonic's handler follows
// from the forms it is written in; the bit outputs differ only in the
// operands each accepts.
const QHash<QString, IL_compiled::FixedEntry> &IL_compiled::fixedHandlers()
{
    // Built on the first call and shared by all later ones. The entries keep pointers to the rows
    // of kFixedInstructions, and rows with the same mnemonic meet in one entry under different
    // forms.
    static const QHash<QString, FixedEntry> map = [] {
        QHash<QString, FixedEntry> m;
        for (const FixedInstruction &row : kFixedInstructions)
            m[QString::fromLatin1(row.mnemonic)].forms[std::size_t(row.form)] = &row;
        const std::pair<const char *, Handler> outputs[] = {
            {"OUT", &IL_compiled::output<Output::Out>}, {"SET", &IL_compiled::output<Output::Set>},
            {"RST", &IL_compiled::output<Output::Rst>}, {"PLS", &IL_compiled::output<Output::Pls>},
            {"PLF", &IL_compiled::output<Output::Plf>},
        };
        // The order counts: a mnemonic written in several of these forms gets the handler of the
        // first one that matches. The bit outputs are looked up by name afterwards, and only for
        // entries that still have no handler.
        const std::pair<OperandForm, Handler> byForm[] = {
            {OperandForm::Element, &IL_compiled::contact},
            {OperandForm::None, &IL_compiled::singleWord},
            {OperandForm::Level, &IL_compiled::masterControlReset},
            {OperandForm::Jump, &IL_compiled::jump},
            {OperandForm::CallFrame, &IL_compiled::callFrame},
            {OperandForm::BlockCall, &IL_compiled::blockCall},
            {OperandForm::Operands, &IL_compiled::dataInstruction},
            {OperandForm::Pointers, &IL_compiled::pointerInstruction},
            {OperandForm::Conversion, &IL_compiled::ANY_TO_ANY},
        };
        for (auto named = m.begin(); named != m.end(); ++named) {
            FixedEntry &entry = named.value();
            for (const auto &form : byForm) {
                if (!entry.handler && entry.has(form.first))
                    entry.handler = form.second;
            }
            for (const auto &output : outputs) {
                if (!entry.handler && named.key() == QLatin1String(output.first))
                    entry.handler = output.second;
            }
            // A new row whose form is in neither list stops a debug build here; in a release build
            // its null handler would be called as soon as a program used the mnemonic.
            Q_ASSERT(entry.handler);
        }
        // Added after the check above, since these names need no fixed row. For a comparison, this
        // assignment replaces a handler that its rows may have given it.
        m[QStringLiteral("STL")].handler = &IL_compiled::PLCPLF;
        for (const auto &comparison : comparisonOperatorTable())
            m[comparison.first].handler = &IL_compiled::LDComparisonCmd;
        return m;
    }();
    return map;
}

IL_compiled::IL_compiled(PLC *plc, QString il, QByteArray &out, bool recordLines)
    : IL_compiled(plc, std::move(il), out, recordLines, nullptr)
{
}

// The one constructor that sets m_caching; the others leave it as declared. With Caching::Off the
// operand cache is bypassed, and the line cache is used only under Caching::Adaptive.
IL_compiled::IL_compiled(PLC *plc, QString il, QByteArray &out, bool recordLines, Caching caching)
    : recordLines(recordLines)
    , plc(plc)
    , m_caching(caching)
{
    compiled(std::move(il), out, nullptr);
}

IL_compiled::IL_compiled(PLC *plc, QString il, QByteArray &out, bool recordLines, std::vector<int> *lineStarts)
    : recordLines(recordLines)
    , plc(plc)
{
    compiled(std::move(il), out, lineStarts);
}

IL_compiled::~IL_compiled() = default;

QString IL_compiled::errorText() const
{
    // The error's text is inserted last, so a "%1" that a user typed in an operand is not taken
    // for a placeholder and stays as written.
    QStringList lines;
    for (const Error &e : m_errors)
        lines << tr("line %1: %2").arg(e.line).arg(e.text);
    return lines.join(QLatin1Char('\n'));
}

IL_compiled::IL_compiled(PLC *plc, const std::vector<QStringView> &lines, QByteArray &out, bool recordLines,
                         std::vector<int> *lineStarts)
    : recordLines(recordLines)
    , plc(plc)
{
    // The views are handed on as they are, so the characters behind them must stay valid until the
    // constructor returns. No line is split here: one view is one line, and its place in the list
    // gives the line number in an error.
    std::size_t next = 0;
    assembleLines(
        [&](QStringView *line) {
            if (next == lines.size())
                return false;
            *line = lines[next++];
            return true;
        },
        lines.size(), out, lineStarts);
}

int IL_compiled::compiled(QString il, QByteArray &out, std::vector<int> *lineStarts)
{
    // il is held by value for the whole call, because the views given out below point into its
    // buffer. The result is 1 with or without errors; whether the text assembled shows in
    // m_errors.
    int from = 0;
    assembleLines(
        [&](QStringView *line) {
            // Lines end at a carriage return. For "A\rB" from goes 0, 2, 4 and stops at 4, beyond
            // the size of 3. An empty text, or one that ends in "\r", yields a last empty line,
            // hence the test with > and not >=. After "\r\n" the line feed begins the next line as
            // white space: simplifiedLine removes it, but such a line is not kept in the line
            // cache.
            if (from > il.size())
                return false;
            int to = il.indexOf(QLatin1Char('\r'), from);
            if (to < 0)
                to = il.size();
            *line = QStringView(il.constData() + from, to - from);
            from = to + 1;
            return true;
        },
        std::size_t(il.size() / 16), out, lineStarts);
    return 1;
}

// The lines' views stay valid for the whole pass: the line cache keeps them.
template<typename NextLine>
void IL_compiled::assembleLines(NextLine nextLine, std::size_t lines, QByteArray &out, std::vector<int> *lineStarts)
{
    // out is emptied before anything is read, so a pass that fails leaves no bytes of an earlier
    // program in it.
    out.clear();
    m_errors.clear();
    m_words.clear();
    m_labelUsed.assign(LabelCount, false);

    // Lines before the first block header belong to the block Main, which starts at word 0 and is
    // closed by FEND.
    stepmap &main = stepMap[QStringLiteral("Main")];
    main = stepmap{QStringLiteral("Main"), 0, 0, {}};
    m_block = &main;
    m_network = nullptr;
    m_endMark = Mark::Fend;
    m_endSeen = false;

    const QHash<QString, FixedEntry> &handlers = fixedHandlers();
    // m_operandCache holds places in m_operandWords, so the two have to be emptied together.
    m_areaCache.clear();
    m_operandCache.clear();
    m_operandWords.clear();
    m_lineCache.clear();
    // Sized for the text, up to the first rounds of lookups: a cache that rests holds few lines.
    m_lineCache.reserve(std::min<std::size_t>(lines, 4 * CacheUse::Round));
    m_lineNumber = 0;
    m_lineUse = CacheUse{};
    // The line after the current one is read ahead and its slot in the line cache fetched while
    // the current one assembles: in a program of new lines nearly every lookup would otherwise
    // wait for memory.
    QStringView upcoming;
    bool more = nextLine(&upcoming);
    uint upcomingHash = 0;
    bool upcomingHashed = false;
    while (more) {
        // The view and its hash are taken over before nextLine overwrites them. more already
        // speaks of the line after this one, so the last line is still assembled when nextLine
        // gives false.
        const QStringView written = upcoming;
        uint hash = upcomingHash;
        const bool hashed = upcomingHashed;
        more = nextLine(&upcoming);
        upcomingHashed = false;
        // Counted before the test for an empty line, so error messages number the lines as they
        // stand in the text, starting at 1.
        ++m_lineNumber;
        // One entry for every line, empty lines and comments included: the number of words before
        // it. Entry i thus belongs to line i + 1, and a line that gives no code has the same start
        // as the next one.
        if (lineStarts)
            lineStarts->push_back(int(m_words.size()));
        if (written.isEmpty())
            continue;
        const bool useCache = m_caching == Caching::Adaptive && m_lineUse.active();
        if (more && m_caching == Caching::Adaptive && !m_lineUse.resting()) {
            upcomingHash = m_lineCache.hashOf(upcoming);
            upcomingHashed = true;
            m_lineCache.prefetch(upcomingHash);
        }
        // There may be no hash from the round before: the first line has none, and others lack it
        // when the cache was resting at that time.
        if (useCache && !hashed)
            hash = m_lineCache.hashOf(written);
        // An instruction's words depend only on its line and the target, and a program repeats
        // most of its lines: a line that assembled without an error gives its words again. Only
        // lines already in their simplified form are kept, so the text as written is the key.
        const CachedLine *known = !useCache || m_lineCache.isEmpty() ? nullptr : m_lineCache.find(written, hash);
        if (useCache) {
            // A line of one word costs about as much to assemble as to look up.
            m_lineUse.count(known && known->count > 1);
        }
        if (known) {
            const std::size_t before = m_words.size();
            // The words are copied inside m_words itself. Growing may move the buffer, so the
            // pointers are taken only after the resize; for the same reason the cache holds places
            // and not pointers. With 50 words so far, a line kept at 10 with 3 words has words 10
            // to 12 copied to 50 to 52.
            m_words.resize(before + std::size_t(known->count));
            std::copy_n(m_words.data() + known->from, known->count, m_words.data() + before);
            // A line from the cache must still extend its block and may close it, as if it had
            // been assembled; the mark was stored for that.
            endOfInstruction(known->mark, before);
            if (recordLines)
                generatedLines.push_back(written.toString());
            continue;
        }
        // One buffer is reused for the lines, to save an allocation for each. If generatedLines
        // still shares it, Qt's implicit sharing makes a new buffer before the write, so the
        // recorded line keeps its text.
        m_line.resize(int(written.size()));
        std::copy(written.begin(), written.end(), m_line.data());
        const QString &raw = m_line;
        if (isCommentLine(raw)) {
            // The text up to the first "*/", without its stars.
            int close = -1;
            for (int i = 2; close < 0 && i + 1 < raw.size(); ++i) {
                if (raw.at(i) == QLatin1Char('*') && raw.at(i + 1) == QLatin1Char('/'))
                    close = i;
            }
            m_scratch.resize(std::max(close - 2, 0));
            QChar *kept = m_scratch.data();
            for (int i = 2; i < close; ++i) {
                if (raw.at(i) != QLatin1Char('*'))
                    *kept++ = raw.at(i);
            }
            m_scratch.resize(int(kept - m_scratch.constData()));
            static const QString networkMark = QStringLiteral("Network_");
            const int at = m_scratch.indexOf(networkMark);
            if (at >= 0) {
                const QString name = m_scratch.mid(at).trimmed();
                stepmap &net = m_block->networks[name];
                // Network positions count from the start of their block, not of the program: with
                // the block at word 41 and 60 words so far, the network starts at 19. A later
                // network of the same name in the block replaces the earlier entry.
                const int step = int(m_words.size()) - m_block->start;
                net = stepmap{name, step, step, {}};
                m_network = &net;
            }
            continue;
        }
        QString line = simplifiedLine(raw);
        if (line.isEmpty())
            continue;
        // An indented comment only separates; it names no network.
        if (isCommentLine(line))
            continue;
        const std::size_t before = m_words.size();
        // True also for a header that was refused with an error, so that the line is not reported
        // a second time as an unknown instruction. After a block header the extension below
        // changes nothing, since the new block starts and ends at this very word; after a bare
        // label it takes in the label's word.
        if (headerLine(line)) {
            if (m_words.size() > before && !m_endSeen) {
                // A bare label extends its block like any instruction.
                m_block->end = int(m_words.size());
                if (m_network)
                    m_network->end = int(m_words.size()) - m_block->start;
            }
            continue;
        }
        m_tokens.count = splitILTokens(line, m_tokens.pool);
        if (m_tokens.isEmpty())
            continue;
        const QString mnemonic = m_tokens.first();
        const int errors = m_errors.size();
        bool reached = true;
        // The fixed table is asked before the catalogue, so its handler wins for a name that both
        // know.
        const auto handler = handlers.find(mnemonic);
        if (handler != handlers.end()) {
            (this->*(handler->handler))(*handler, m_words);
        } else if (const PLCFun *entry = lookup(mnemonic, InstructionFamily::All)) {
            switch (entry->family()) {
            case InstructionFamily::Instruction:
                GetApicode(entry, line, m_words);
                break;
            case InstructionFamily::FunctionBlock:
                GetApiFbcode(entry, line, m_words);
                break;
            case InstructionFamily::Function:
                GetApiFccode(entry, line, m_words);
                break;
            default:
                fail(tr("Catalogue entry %1 cannot be called").arg(mnemonic));
                break;
            }
        } else {
            // An unknown mnemonic is neither cached nor recorded in generatedLines; other failed
            // lines are recorded.
            reached = false;
            fail(tr("Unknown instruction %1").arg(mnemonic));
        }
        // Kept only if the line gave no error, so that a faulty line is assembled again at its
        // next place and reported with that line's number. The pointers are equal only if
        // simplifiedLine returned raw unchanged. Headers and labels have left the loop before this
        // point, and must: a label from the cache would escape the test for duplicates.
        if (useCache && reached && m_errors.size() == errors && line.constData() == raw.constData()) {
            const int count = int(m_words.size() - before);
            bool added = false;
            m_lineCache.insert(written, hash, &added) = CachedLine{int(before), count, markOf(mnemonic)};
        }
        endOfInstruction(markOf(mnemonic), before);
        if (recordLines && reached)
            generatedLines.push_back(line);
    }

    if (m_errors.isEmpty()) {
        // The low byte goes first: word 0x1234 is written as 0x34, 0x12. Bits above the sixteenth
        // are dropped.
        out.resize(int(m_words.size() * 2));
        char *p = out.data();
        for (const int w : m_words) {
            *p++ = char(w & 0xFF);
            *p++ = char((w >> 8) & 0xFF);
        }
    }
    m_words.clear();
    m_tokens.clear();
    // The cached lines are views into the caller's text, which may be gone once the pass returns.
    m_lineCache.clear();
    m_operandCache.clear();
    m_operandWords.clear();
    m_block = nullptr;
    m_network = nullptr;
}

// END, or one of the blocks' end markers; told apart by length first.
IL_compiled::Mark IL_compiled::markOf(const QString &mnemonic)
{
    switch (mnemonic.size()) {
    case 3:
        return mnemonic == QLatin1String("END") ? Mark::End : Mark::None;
    case 4:
        return mnemonic == QLatin1String("FEND") ? Mark::Fend
            : mnemonic == QLatin1String("SRET")  ? Mark::Sret
            : mnemonic == QLatin1String("IRET")  ? Mark::Iret
                                                 : Mark::None;
    case 5:
        return mnemonic == QLatin1String("FBRET") ? Mark::Fbret : Mark::None;
    default:
        return Mark::None;
    }
}

// An instruction that gave words extends its block and network up to the block's end marker.
void IL_compiled::endOfInstruction(Mark mark, std::size_t wordsBefore)
{
    // A block grows until its own end marker: an SRET inside Main, whose marker is FEND, does not
    // close it. The end is moved before m_endSeen is set, so the marker still counts as part of
    // the block. Later instructions leave the block alone until beginBlock resets the flag.
    if (m_words.size() > wordsBefore && mark != Mark::End && !m_endSeen) {
        m_block->end = int(m_words.size());
        if (m_network)
            m_network->end = int(m_words.size()) - m_block->start;
        if (mark != Mark::None && mark == m_endMark)
            m_endSeen = true;
    }
}

bool IL_compiled::headerLine(const QString &line)
{
    static const QRegularExpression forms[] = {
        QRegularExpression(QStringLiteral("^P([0-9]{1,3})(?:@(.*))?$")),
        QRegularExpression(QStringLiteral("^I([0-9]{1,3})(?:@(.*))?$")),
        QRegularExpression(QStringLiteral("^FB([0-9]{1,3})(?:@(.*))?$")),
        QRegularExpression(QStringLiteral("^FC([0-9]{1,3})(?:@(.*))?$")),
    };
    // Only P{n}, I{n}, FB{n} and FC{n} can be headers.
    // Read by hand: every new line is tested.
    const QChar first = line.isEmpty() ? QChar() : line.at(0);
    const QChar second = line.size() > 1 ? line.at(1) : QChar();
    const int digitAt = first == QLatin1Char('F') && (second == QLatin1Char('B') || second == QLatin1Char('C')) ? 2
        : first == QLatin1Char('P') || first == QLatin1Char('I')                                            ? 1
                                                                                                             : 0;
    // A quick test that keeps the regular expressions away from ordinary instructions such as PLS;
    // the expressions decide. A line turned down here goes on to the mnemonic lookup.
    if (digitAt == 0 || digitAt >= line.size() || !line.at(digitAt).isDigit())
        return false;
    int form = -1;
    QRegularExpressionMatch m;
    for (int i = 0; i < 4 && form < 0; ++i) {
        m = forms[i].match(line);
        if (m.hasMatch())
            form = i;
    }
    if (form < 0)
        return false;

    const int n = m.captured(1).toInt();
    const bool hasAt = line.contains(QLatin1Char('@'));
    // Only a single "@" gives a name. "P5@" and "P5@a@b" both end with an empty name and are
    // refused below, while "P5" without "@" is a label.
    const QStringList parts = line.split(QLatin1Char('@'));
    const QString name = parts.size() == 2 ? parts.at(1) : QString();

    if (form == 0 && !hasAt) {
        // A bare P{n} is a jump label inside the current block.
        if (n >= LabelCount)
            return outOfRange(line), true;
        // Labels and subroutine headers share one list of numbers, so a bare P5 and a P5@Name in
        // the same program collide, whichever comes first.
        if (m_labelUsed[std::size_t(n)])
            return fail(tr("Duplicate label P%1").arg(n)), true;
        m_labelUsed[std::size_t(n)] = true;
        m_words.push_back(HeaderP + n);
        return true;
    }
    if (name.isEmpty()) {
        fail(tr("Block header without a name: %1").arg(line));
        return true;
    }
    switch (form) {
    case 0:
        if (n >= LabelCount)
            return outOfRange(line), true;
        if (m_labelUsed[std::size_t(n)])
            return fail(tr("Duplicate label P%1").arg(n)), true;
        m_labelUsed[std::size_t(n)] = true;
        beginBlock(name, QStringLiteral("SRET"), {HeaderP + n});
        break;
    case 1:
        if (n < FirstInterrupt || n >= FirstInterrupt + InterruptCount)
            return outOfRange(line), true;
        // The program image expects one further word after the marker.
        beginBlock(name, QStringLiteral("IRET"), {HeaderInterrupt + n - FirstInterrupt, 0});
        break;
    case 2:
    case 3:
        if (n < 1)
            return outOfRange(line), true;
        // The machine's entry tables and marker scan know no higher number.
        if (n > BlockNumberMax)
            return fail(tr("Number out of range: %1 (FB and FC numbers go up to %2)").arg(line).arg(BlockNumberMax)),
                   true;
        // FB and FC headers differ only in their base code; both kinds of block are closed by
        // FBRET.
        beginBlock(name, QStringLiteral("FBRET"), {(form == 2 ? HeaderFbBase : HeaderFcBase) + n});
        break;
    }
    return true;
}

void IL_compiled::beginBlock(const QString &name, const QString &marker, const QVector<int> &header)
{
    // The block before is closed at the header, even if code followed its end marker, and the
    // header's words belong to neither block. After 40 words, a one-word header leaves the old
    // block's end at 40 and starts the new one at 41. This has to run before the header is written
    // and m_block changes.
    m_block->end = int(m_words.size());
    for (const int w : header)
        m_words.push_back(w);
    const int step = int(m_words.size());
    if (stepMap.count(name)) {
        fail(tr("Duplicate block %1").arg(name));
        // The lines after a duplicate header still need a block to extend. They get this
        // stand-alone one, so that the ranges of the first block of that name stay as they were.
        m_rejectedBlock = stepmap{name, step, step, {}};
        m_block = &m_rejectedBlock;
    } else {
        stepmap &block = stepMap[name];
        block = stepmap{name, step, step, {}};
        m_block = &block;
    }
    m_network = nullptr;
    m_endMark = markOf(marker);
    m_endSeen = false;
}

const PLCFun *IL_compiled::lookup(const QString &name, int families)
{
    // Catalogue lookups walk the PLC's lists; one pass asks for few names
    // many times.
    QHash<QString, const PLCFun *> &cache = m_lookupCache[std::size_t(families & InstructionFamily::All)];
    // A name that was not found is kept as a null pointer, so an unknown name repeated in a
    // program is searched once for each set of families.
    const auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return it.value();
    // Without a PLC the name is searched by findInstruction instead of by the target's own lookup.
    const PLCFun *entry = plc ? plc->findBlockInstruction(name, families)
                              : findInstruction(name, quint32(families));
    cache.insert(name, entry);
    return entry;
}

int IL_compiled::operandTypeKind(const PLCFun *entry, int index, const QString &operand)
{
    // The type depends on the operand only through whether it is a bit device.
    const bool bit = isBitDeviceOperand(operand);
    // Index and bit flag are packed into one number, the flag in the lowest bit: operand 3 gives 7
    // for a bit device and 6 otherwise.
    const QPair<const PLCFun *, int> key(entry, index * 2 + (bit ? 1 : 0));
    const auto it = m_typeCache.constFind(key);
    if (it != m_typeCache.constEnd())
        return it.value();
    const int kind = entry->operandType(index, operand).kind();
    m_typeCache.insert(key, kind);
    return kind;
}

// ---- errors ----------------------------------------------------------------

void IL_compiled::fail(const QString &text)
{
    // Recording an error does not stop the pass, but one is enough to leave the output empty.
    // Words a handler has already appended may therefore stay in m_words.
    m_errors.push_back(Error{m_lineNumber, text});
}

bool IL_compiled::invalidOperand(const QString &op)
{
    // Both values go into one call of arg, so a "%2" inside the operand is not replaced by the
    // mnemonic. The result is false so that an encoder can return the call directly.
    fail(tr("Invalid operand %1 of %2").arg(op, m_tokens.value(0)));
    return false;
}

bool IL_compiled::outOfRange(const QString &op)
{
    fail(tr("Number out of range: %1").arg(op));
    return false;
}

// A number past the end of a device of the target model is refused; without a device
// description only the limits of the encoding apply.
bool IL_compiled::withinDevice(const char *area, qint64 number, const QString &op)
{
    if (!plc)
        return true;
    // Looked up once an area: the name converts to a new string each time.
    const DeviceArea *device = nullptr;
    // The names are compared by content, so it does not matter whether equal literals share an
    // address. An area the model does not have is kept as a null pointer and is not looked up
    // again.
    const auto cached = std::find_if(m_areaCache.begin(), m_areaCache.end(),
                                     [&](const auto &entry) { return qstrcmp(entry.first, area) == 0; });
    if (cached != m_areaCache.end()) {
        device = cached->second;
    } else {
        device = plc->area(QLatin1String(area));
        m_areaCache.emplace_back(area, device);
    }
    // A missing area or a length of 0 sets no limit. The error is recorded here, so callers just
    // return false.
    if (device && device->length > 0 && !device->holds(number))
        return outOfRange(op);
    return true;
}

bool IL_compiled::needOperands(int count)
{
    // Token 0 is the mnemonic, so a line of three tokens has two operands.
    if (m_tokens.size() - 1 >= count)
        return true;
    fail(tr("%1 needs %n operand(s)", count).arg(m_tokens.value(0)));
    return false;
}

// A catalogue instruction encodes every operand of its line, so one operand
// too many would shift every word after it.
bool IL_compiled::exactOperands(int count)
{
    if (!needOperands(count))
        return false;
    if (m_tokens.size() - 1 == count)
        return true;
    fail(tr("%1 takes only %n operand(s)", count).arg(m_tokens.value(0)));
    return false;
}

// ---- fixed instructions ----------------------------------------------------

void IL_compiled::contact(const FixedEntry &entry, std::vector<int> &words)
{
    if (!needOperands(1))
        return;
    const QString &op = m_tokens.at(1);
    // The code word goes in before the operand is encoded. If the encoder fails, that word stays
    // behind, which does no harm because the recorded error keeps the program from being written.
    auto extended = [&](bool (IL_compiled::*encoder)(const QString &, std::vector<int> &)) {
        words.push_back(entry.code(OperandForm::BitOperand));
        (this->*encoder)(op, words);
    };
    // The special forms have to be caught before the plain bit device: Get_bit_code wants digits
    // up to the end of the text and would refuse M5Z1.
    if (isDataBitOperand(op))
        return extended(&IL_compiled::GetDbbitcode);
    if (isRefAddressOperand(op))
        return extended(&IL_compiled::GetRefAddressCode);
    if (isZIndexedOperand(op) || isVIndexedOperand(op))
        return extended(&IL_compiled::GetZVVarCode);
    if (isFBVarOperand(op))
        return extended(&IL_compiled::GetFBVarCode);
    if (isFBDataOperand(op))
        return extended(&IL_compiled::GetFBDataCode);
    if (isOffsetOperand(op)) {
        words.push_back(entry.code(OperandForm::Element));
        GetOffsetCode(op, words);
        return;
    }
    int address = 0;
    // The address is worked out first, so a refused operand adds no words. This form takes a bare
    // address as its second word, where the extended one takes a tagged operand.
    if (Get_bit_code(op, &address)) {
        words.push_back(entry.code(OperandForm::BitAddress));
        words.push_back(address);
    }
}

template<IL_compiled::Output Kind>
void IL_compiled::output(const FixedEntry &entry, std::vector<int> &words)
{
    if (!needOperands(1))
        return;
    const QString &op = m_tokens.at(1);
    // OUT with a preset starts a timer or counter. Without a third token the same operand goes on
    // to the plain bit form below.
    if (Kind == Output::Out && m_tokens.size() >= 3
        && (op.contains(QLatin1Char('T')) || op.contains(QLatin1Char('C')))) {
        const bool timer = op.contains(QLatin1Char('T'));
        qint64 n = 0;
        if (!readNumber(op, 1, 9, 10, &n)) {
            invalidOperand(op);
            return;
        }
        // The number is added to the code word itself, so one at or above the limit would turn it
        // into some other code.
        if (n >= CompactCoilLimit) {
            outOfRange(op);
            return;
        }
        const QString &preset = m_tokens.at(2);
        if (isConstant(preset)) {
            words.push_back(entry.code(timer ? OperandForm::TimerConstant : OperandForm::CounterConstant) + int(n));
            // OUT T5 K100 gives the timer code plus 5, then 100 and 0, the two halves of a 32-bit
            // preset without tags. A register preset uses the other code and a tagged pair of
            // words.
            GetKHT32Code(preset, words);
        } else {
            words.push_back(entry.code(timer ? OperandForm::TimerRegister : OperandForm::CounterRegister) + int(n));
            GetRegcode(preset, words);
        }
        return;
    }

    const bool pulse = Kind == Output::Pls || Kind == Output::Plf;
    const int extendedCode = entry.code(OperandForm::BitOperand);
    auto extended = [&](bool (IL_compiled::*encoder)(const QString &, std::vector<int> &)) {
        words.push_back(extendedCode);
        (this->*encoder)(op, words);
    };
    // PLS and PLF do not take data bits or indirect addresses. Both fall through to the test of
    // the first letter, which refuses them.
    if (!pulse && isDataBitOperand(op))
        return extended(&IL_compiled::GetDbbitcode);
    if (isZIndexedOperand(op) || isVIndexedOperand(op))
        return extended(&IL_compiled::GetZVVarCode);
    if (!pulse && isRefAddressOperand(op))
        return extended(&IL_compiled::GetRefAddressCode);
    if (isFBVarOperand(op))
        return extended(&IL_compiled::GetFBVarCode);
    if (isFBDataOperand(op))
        return extended(&IL_compiled::GetFBDataCode);

    qint64 n = 0;
    if (Kind == Output::Rst && (op.startsWith(QLatin1Char('T')) || op.startsWith(QLatin1Char('C')))
        && readNumber(op, 1, 9, 10, &n)) {
        if (n >= CompactCoilLimit) {
            outOfRange(op);
            return;
        }
        words.push_back(entry.code(OperandForm::ResetNumber));
        words.push_back((op.startsWith(QLatin1Char('T')) ? RstTimerOperand : RstCounterOperand) + int(n));
        return;
    }
    if (Kind == Output::Rst && op.startsWith(QLatin1Char('D')) && readNumber(op, 1, 4, 10, &n)) {
        words.push_back(entry.code(OperandForm::RegisterNumber));
        // The register number goes in as it is, low byte first, not as the doubled byte address
        // that GetRegcode makes: D300 is 0x12C and gives 0x2C, then 0x01.
        words.push_back(word(TagReg, int(n)));
        words.push_back(word(TagReg, int(n >> 8)));
        return;
    }
    const QChar c = op.isEmpty() ? QChar() : op.at(0);
    bool allowed = true;
    // SET and RST write S, M and Y, and the S also lets SM through; PLS and PLF write M and Y. For
    // OUT the choice is left to Get_bit_code.
    if (Kind == Output::Set || Kind == Output::Rst)
        allowed = c == QLatin1Char('S') || c == QLatin1Char('M') || c == QLatin1Char('Y');
    else if (pulse)
        allowed = c == QLatin1Char('M') || c == QLatin1Char('Y');
    if (!allowed) {
        invalidOperand(op);
        return;
    }
    int address = 0;
    if (Get_bit_code(op, &address)) {
        words.push_back(entry.code(OperandForm::BitAddress));
        words.push_back(address);
    }
}

void IL_compiled::singleWord(const FixedEntry &entry, std::vector<int> &words)
{
    words.push_back(entry.code(OperandForm::None));
}

// STL adds no words, so it does not move the end of its block. The line still counts as assembled
// and is recorded in generatedLines.
void IL_compiled::PLCPLF(const FixedEntry &, std::vector<int> &)
{
}

void IL_compiled::jump(const FixedEntry &entry, std::vector<int> &words)
{
    if (!needOperands(2))
        return;
    const QString &condition = m_tokens.at(1);
    const QString &target = m_tokens.at(2);
    words.push_back(entry.code(OperandForm::Jump));
    // A constant condition is reduced to 0 or 1, so K5 jumps as K1 does. Each kind of condition
    // takes two words, which makes a jump five words long in every case; a distance counted from
    // the end of the instruction relies on that.
    if (isConstant(condition)) {
        qint64 v = 0;
        if (!parseIntegerConstant(condition, &v)) {
            invalidOperand(condition);
            return;
        }
        words.push_back(word(TagConst, v != 0 ? 1 : 0));
        words.push_back(word(TagConst, 0));
    } else if (isRefAddressOperand(condition)) {
        GetRefAddressCode(condition, words);
    } else if (isFBVarOperand(condition)) {
        GetFBVarCode(condition, words);
    } else if (isFBDataOperand(condition)) {
        GetFBDataCode(condition, words);
    } else if (isDataBitOperand(condition)) {
        GetDbbitcode(condition, words);
    } else {
        Getfunbitcode(condition, words);
    }
    // The target is the signed number of code words to skip from the end of
    // the instruction.
    qint64 t = 0;
    // Only a plain decimal target is taken; a hexadecimal or time literal is refused although
    // constantValue could read it.
    if (!isDecimalConstant(target) || !constantValue(target, &t)) {
        fail(tr("Invalid jump target %1").arg(target));
        return;
    }
    if (t < -32768 || t > 32767) {
        fail(tr("Number out of range: %1 (a jump reaches up to 32767 code words forward and 32768 back)").arg(target));
        return;
    }
    // The distance goes out in two's complement, low byte first: -3 is 0xFFFD and gives 0xFD, then
    // 0xFF.
    words.push_back(word(TagConst, int(t)));
    words.push_back(word(TagConst, int(t >> 8)));
}

void IL_compiled::callFrame(const FixedEntry &entry, std::vector<int> &words)
{
    if (!needOperands(CallFrameConstants))
        return;
    words.push_back(entry.code(OperandForm::CallFrame));
    for (int i = 1; i <= CallFrameConstants; ++i) {
        if (!GetKHTCode(m_tokens.at(i), 0, words))
            return;
    }
    // The called block's number indexes the machine's entry tables.
    qint64 block = 0;
    if (constantValue(m_tokens.at(1), &block) && (block < 1 || block > BlockNumberMax)) {
        fail(tr("Number out of range: %1 (FB and FC numbers go up to %2)").arg(m_tokens.at(1)).arg(BlockNumberMax));
        return;
    }
    const QString &countText = m_tokens.at(CallFrameConstants);
    qint64 count = 0;
    // The last of the leading constants says how many arguments follow. It is read behind its
    // prefix letter, so K3 gives 3. Nine digits at most keep the count within an int.
    if (!readNumber(countText, 1, 9, 10, &count)) {
        invalidOperand(countText);
        return;
    }
    if (!needOperands(CallFrameConstants + int(count)))
        return;
    // Exactly count arguments are encoded; operands after them are ignored.
    for (int i = 0; i < count; ++i) {
        if (!generalOperand(m_tokens.at(CallFrameConstants + 1 + i), Chain::CallFrame, words))
            return;
    }
}

void IL_compiled::dataInstruction(const FixedEntry &entry, std::vector<int> &words)
{
    const FixedInstruction &row = entry.row(OperandForm::Operands);
    // Operands beyond the row's number are ignored, unlike in catalogue instructions, where
    // exactOperands refuses them.
    if (!needOperands(row.operands))
        return;
    words.push_back(row.code);
    for (int i = 1; i <= row.operands; ++i) {
        if (!generalOperand(m_tokens.at(i), Chain::General, words))
            return;
    }
}

void IL_compiled::pointerInstruction(const FixedEntry &entry, std::vector<int> &words)
{
    const FixedInstruction &row = entry.row(OperandForm::Pointers);
    words.push_back(row.code);
    if (!needOperands(row.operands))
        return;
    for (int i = 1; i <= row.operands; ++i) {
        if (!generalOperand(m_tokens.at(i), Chain::Pointer, words))
            return;
    }
}

// The call frame's code follows only when the line carries two operands.
void IL_compiled::blockCall(const FixedEntry &entry, std::vector<int> &words)
{
    // With fewer than two operands the line gives the single code word and no error.
    const FixedInstruction &row = entry.row(OperandForm::BlockCall);
    words.push_back(row.code);
    if (m_tokens.size() < 3)
        return;
    words.push_back(CallFb);
    for (int i = 1; i <= row.operands; ++i) {
        if (!GetKHTCode(m_tokens.at(i), 0, words))
            return;
    }
}

void IL_compiled::ANY_TO_ANY(const FixedEntry &entry, std::vector<int> &words)
{
    if (!needOperands(4))
        return;
    // Both constants are checked before the code is written. Mode 1 then holds them to two words
    // each, so a value above 65535 is refused and not widened.
    for (int i = 1; i <= 2; ++i) {
        if (!isConstant(m_tokens.at(i))) {
            invalidOperand(m_tokens.at(i));
            return;
        }
    }
    words.push_back(entry.code(OperandForm::Conversion));
    if (!GetKHTCode(m_tokens.at(1), 1, words) || !GetKHTCode(m_tokens.at(2), 1, words))
        return;
    if (generalOperand(m_tokens.at(3), Chain::General, words))
        generalOperand(m_tokens.at(4), Chain::General, words);
}

void IL_compiled::masterControlReset(const FixedEntry &entry, std::vector<int> &words)
{
    // The device steps over exactly one word after the code, so the nesting
    // level travels bare instead of as a two-word operand.
    if (!needOperands(1))
        return;
    const QString &level = m_tokens.at(1);
    qint64 n = 0;
    if (!isConstant(level) || !parseIntegerConstant(level, &n)) {
        invalidOperand(level);
        return;
    }
    if (n < 0 || n > 0xFFFF) {
        outOfRange(level);
        return;
    }
    words.push_back(entry.code(OperandForm::Level));
    words.push_back(int(n));
}

// ---- catalogue instructions ------------------------------------------------

void IL_compiled::LDComparisonCmd(const FixedEntry &, std::vector<int> &words)
{
    if (!exactOperands(2))
        return;
    const QString &mnemonic = m_tokens.first();
    // The fixed table supplies only the handler of a comparison; its code and operand types come
    // from the catalogue.
    const PLCFun *entry = lookup(mnemonic, InstructionFamily::Instruction);
    if (!entry) {
        fail(tr("Unknown instruction %1").arg(mnemonic));
        return;
    }
    words.push_back(callCode(entry, mnemonic));
    for (int i = 1; i < m_tokens.size(); ++i) {
        const QString &op = m_tokens.at(i);
        // Mode 0 lets the value decide the width of a constant: 100 takes two words and 40000
        // takes four. This is the only caller that allows offset operands.
        if (!typedOperand(op, operandTypeKind(entry, i - 1, op), 0, true, words))
            return;
    }
}

void IL_compiled::GetApicode(const PLCFun *entry, QString &, std::vector<int> &words)
{
    const QString &mnemonic = m_tokens.first();
    words.push_back(callCode(entry, mnemonic));
    const int count = entry->inputParamCount();
    // An extensible entry takes count operands or more, others exactly count. The loop below
    // encodes each operand on the line, so this test is what keeps surplus ones out.
    if (entry->extensible() ? !needOperands(count) : !exactOperands(count))
        return;
    for (int i = 1; i < m_tokens.size(); ++i) {
        const QString &op = m_tokens.at(i);
        const int kind = operandTypeKind(entry, i - 1, op);
        // The parameter's type, not the value, decides the width: 5 for a Dint parameter takes
        // four words, while 40000 for one that is not wide takes two.
        if (!typedOperand(op, kind, isWideKind(kind) ? 2 : 1, false, words))
            return;
    }
}

void IL_compiled::GetApiFbcode(const PLCFun *entry, QString &, std::vector<int> &words)
{
    catalogueCall(entry, true, words);
}

void IL_compiled::GetApiFccode(const PLCFun *entry, QString &, std::vector<int> &words)
{
    catalogueCall(entry, false, words);
}

void IL_compiled::catalogueCall(const PLCFun *entry, bool functionBlock, std::vector<int> &words)
{
    const QString &mnemonic = m_tokens.first();
    const InstructionOverload *overload = nullptr;
    int id = 0;
    if (overloadIdOf(mnemonic, &id))
        overload = entry->overloadById(id);
    // Without an id, or when the entry has no overload with that id, the entry's own code is used.
    words.push_back(overload ? overload->code : entry->code());

    int first = 1;
    if (functionBlock) {
        // A function block's first operand is a constant of its own and no parameter, so
        // parameters are counted from the second operand on.
        if (!needOperands(1) || !GetKHTCode(m_tokens.at(1), 0, words))
            return;
        first = 2;
    }
    const bool extensible = entry->extensible();
    const int inputs = entry->inputParamCount();
    for (int i = first; i < m_tokens.size(); ++i) {
        const int j = i - first;
        int kind = KindBool;
        // An extensible entry repeats the type of parameter 0. For a function the first operand
        // stays Bool: if parameter 0 is Dint, a constant 5 takes two words as the first operand
        // and four as the second or third. For a function block the type already holds from j = 0.
        if (extensible) {
            if (functionBlock || j > 0)
                kind = parameterTypeKind(entry, overload, 0);
        } else {
            // For an entry with fixed parameters, operands after the last input are left out
            // without an error.
            if (j >= inputs)
                break;
            kind = parameterTypeKind(entry, overload, j);
        }
        if (kind < 0)
            kind = KindBool;
        if (!typedOperand(m_tokens.at(i), kind, isWideKind(kind) ? 2 : 1, false, words))
            return;
    }
}

// ---- operand chains --------------------------------------------------------

template<typename Encode>
bool IL_compiled::cachedOperand(const QString &text, int typeKind, int mode, std::vector<int> &words, Encode encode)
{
    if (m_caching == Caching::Off)
        return encode();
    // The same text can encode differently for another type or mode, so both become the first two
    // characters of the key. The kind -1 from generalOperand becomes 0xFFFF. The key's buffer is
    // shared by all calls, so encode must not lead back into this method before the key has been
    // stored.
    m_operandKey.resize(text.size() + 2);
    QChar *key = m_operandKey.data();
    key[0] = QChar(ushort(typeKind));
    key[1] = QChar(ushort(mode));
    std::copy(text.begin(), text.end(), key + 2);
    const QStringView keyText(m_operandKey);
    const uint hash = m_operandCache.hashOf(keyText);
    if (const CachedWords *known = m_operandCache.find(keyText, hash)) {
        // Places are kept instead of pointers, because m_operandWords may move when it grows.
        const int *first = m_operandWords.data() + known->from;
        words.insert(words.end(), first, first + known->count);
        return true;
    }
    const std::size_t before = words.size();
    const int errors = m_errors.size();
    const bool ok = encode();
    // A failed operand is not kept, so its next use fails again and is reported for its own line.
    if (ok && m_errors.size() == errors) {
        bool added = false;
        // The key is copied because m_operandKey is overwritten by the next operand. The size is
        // read before the words are appended, which makes it the place where they begin.
        m_operandCache.insertCopy(keyText, hash, &added) =
            CachedWords{int(m_operandWords.size()), int(words.size() - before)};
        m_operandWords.insert(m_operandWords.end(), words.begin() + std::ptrdiff_t(before), words.end());
    }
    return ok;
}

// Constants come first in both chains and read quickly; they seldom repeat,
// so they stay out of the cache.
bool IL_compiled::generalOperand(const QString &op, Chain chain, std::vector<int> &words)
{
    if (chain != Chain::Pointer && isConstant(op))
        return generalOperandChain(op, chain, words);
    return cachedOperand(op, -1, int(chain), words, [&] { return generalOperandChain(op, chain, words); });
}

bool IL_compiled::typedOperand(const QString &op, int typeKind, int constantMode, bool allowOffset,
                               std::vector<int> &words)
{
    if (isConstant(op))
        return GetKHTCode(op, constantMode, words);
    // The 0x100 keeps these keys apart from those of generalOperand, whose mode is the bare chain
    // number. Mode 2 without offsets gives 0x104, mode 0 with offsets 0x101.
    return cachedOperand(op, typeKind, 0x100 + constantMode * 2 + (allowOffset ? 1 : 0), words,
                         [&] { return typedOperandChain(op, typeKind, constantMode, allowOffset, words); });
}

bool IL_compiled::generalOperandChain(const QString &op, Chain chain, std::vector<int> &words)
{
    // This chain has no test for bit devices, real constants or Kn groups. They reach GetRegcode,
    // which refuses them.
    if (chain == Chain::Pointer) {
        if (isRefAddressOperand(op))
            return GetRefAddressCode(op, words);
        if (isFBVarOperand(op))
            return GetFBVarCode(op, words);
        if (isFBDataOperand(op))
            return GetFBDataCode(op, words);
        if (isConstant(op))
            return GetKHTCode(op, 0, words);
        return GetRegcode(op, words);
    }
    if (isConstant(op)) {
        // The machine widens a call argument's 2-word constant with zeros, so a negative argument
        // carries its upper bits in the 4-word form.
        qint64 v = 0;
        const bool negativeArgument = chain == Chain::CallFrame && constantValue(op, &v) && v < 0;
        // In a call frame -1 goes out as four words with 0xFF in each; as an ordinary operand it
        // takes two.
        return GetKHTCode(op, negativeArgument ? 2 : 0, words);
    }
    if (isRealConstant(op))
        return GetECode(op, words);
    if (isKnOperand(op))
        return GetKnCode(op, words);
    // Outside a call frame a data bit is not recognised here and ends as an invalid operand in
    // GetRegcode.
    if (chain == Chain::CallFrame && isDataBitOperand(op))
        return GetDbbitcode(op, words);
    if (isBitDeviceOperand(op))
        return Getfunbitcode(op, words);
    if (isRefAddressOperand(op))
        return GetRefAddressCode(op, words);
    if (isFBVarOperand(op))
        return GetFBVarCode(op, words);
    if (isFBDataOperand(op))
        return GetFBDataCode(op, words);
    // The register encoder comes last and also serves as the refusal: what no test above has
    // claimed and is no register is reported there.
    return GetRegcode(op, words);
}

bool IL_compiled::typedOperandChain(const QString &op, int typeKind, int constantMode, bool allowOffset,
                                    std::vector<int> &words)
{
    if (isConstant(op))
        return GetKHTCode(op, constantMode, words);
    if (isRealConstant(op))
        return GetECode(op, words);
    if (isStringLiteral(op))
        return GetStringCode(op, words);
    if (isKnOperand(op))
        return GetKnCode(op, words);
    // Bits are accepted only where the parameter is Bool. M0 for a parameter of another type
    // passes down the chain and is refused by GetRegcode.
    if (typeKind == KindBool && isBitDeviceOperand(op))
        return Getfunbitcode(op, words);
    if (typeKind == KindBool && isDataBitOperand(op))
        return GetDbbitcode(op, words);
    if (isRefAddressOperand(op))
        return GetRefAddressCode(op, words);
    if (isFBVarOperand(op))
        return GetFBVarCode(op, words);
    if (isFBDataOperand(op))
        return GetFBDataCode(op, words);
    if (isZIndexedOperand(op) || isVIndexedOperand(op))
        return GetZVVarCode(op, words);
    if (isLabelOperand(op))
        return GetfunPcode(op, words);
    if (allowOffset && isOffsetOperand(op))
        return GetOffsetCode(op, words);
    return GetRegcode(op, words);
}

// ---- encoders --------------------------------------------------------------

bool IL_compiled::Get_bit_code(const QString &text, int *address)
{
    qint64 n = 0;
    auto decimal = [&](int from) { return readNumber(text, from, 4, 10, &n); };
    // SM has to be tested before the switch, where its first letter would send it to the S relays
    // and fail on the M.
    if (text.startsWith(QLatin1String("SM"))) {
        if (!decimal(2))
            return invalidOperand(text);
        if (!withinDevice("SM", n, text))
            return false;
        *address = BitBaseSM + int(n);
        return true;
    }
    if (text.isEmpty())
        return invalidOperand(text);
    switch (text.at(0).unicode()) {
    case 'S':
        if (!decimal(1))
            return invalidOperand(text);
        // The limit of the encoding is tested first and holds without a PLC as well: a higher
        // number would run into the addresses of another area.
        if (n >= SRelayCount)
            return outOfRange(text);
        if (!withinDevice("S", n, text))
            return false;
        *address = BitBaseS + int(n);
        return true;
    case 'X':
    case 'Y':
        // X and Y are numbered in octal: X17 is input 15 and gives BitBaseX + 15.
        if (!readNumber(text, 1, 4, 8, &n))
            return invalidOperand(text);
        if (n >= XYRelayCount)
            return outOfRange(text);
        if (!withinDevice(text.at(0) == QLatin1Char('X') ? "X" : "Y", n, text))
            return false;
        *address = (text.at(0) == QLatin1Char('X') ? BitBaseX : BitBaseY) + int(n);
        return true;
    case 'T':
    case 'C': {
        if (!decimal(1))
            return invalidOperand(text);
        const bool timer = text.at(0) == QLatin1Char('T');
        if (n >= (timer ? TimerContactCount : CounterContactCount))
            return outOfRange(text);
        if (!withinDevice(timer ? "T" : "C", n, text))
            return false;
        *address = (timer ? BitBaseT : BitBaseC) + int(n);
        return true;
    }
    case 'M':
        if (!decimal(1))
            return invalidOperand(text);
        // M numbers from FirstSpecialM on are the SM relays under another name: M with
        // FirstSpecialM + 3 has the address of SM3 and is checked against the SM area.
        if (n >= FirstSpecialM ? !withinDevice("SM", n - FirstSpecialM, text) : !withinDevice("M", n, text))
            return false;
        *address = n >= FirstSpecialM ? BitBaseSM + int(n) - FirstSpecialM : BitBaseM + int(n);
        return true;
    default:
        return invalidOperand(text);
    }
}

bool IL_compiled::Get_Knbit_code(const QString &text, int *start)
{
    qint64 n = 0;
    int g = 0;
    if (text.startsWith(QLatin1String("SM"))) {
        if (!readNumber(text, 2, 4, 10, &n))
            return invalidOperand(text);
        if (!withinDevice("SM", n, text))
            return false;
        g = KnAreaM | (FirstSpecialM + int(n));
        // Here SM is written as its M number, the other way round than in Get_bit_code. n is
        // raised to match, so that the test at the end sees the number that is really encoded.
        n += FirstSpecialM;
    } else if (text.startsWith(QLatin1Char('S'))) {
        if (!readNumber(text, 1, 4, 10, &n))
            return invalidOperand(text);
        if (n >= SRelayCount)
            return outOfRange(text);
        if (!withinDevice("S", n, text))
            return false;
        g = KnAreaS | int(n);
    } else if (text.startsWith(QLatin1Char('X')) || text.startsWith(QLatin1Char('Y'))) {
        if (!readNumber(text, 1, 4, 8, &n))
            return invalidOperand(text);
        if (n >= XYRelayCount)
            return outOfRange(text);
        if (!withinDevice(text.startsWith(QLatin1Char('X')) ? "X" : "Y", n, text))
            return false;
        g = (text.startsWith(QLatin1Char('X')) ? KnAreaX : KnAreaY) | int(n);
    } else if (text.startsWith(QLatin1Char('M'))) {
        if (!readNumber(text, 1, 4, 10, &n))
            return invalidOperand(text);
        if (n >= FirstSpecialM ? !withinDevice("SM", n - FirstSpecialM, text) : !withinDevice("M", n, text))
            return false;
        g = KnAreaM | int(n);
    } else {
        return invalidOperand(text);
    }
    if (n >= 0x4000)   // the number must not reach the area bits
        return outOfRange(text);
    *start = g;
    return true;
}

bool IL_compiled::GetKnCode(const QString &text, std::vector<int> &words)
{
    // Three characters, such as K4M, leave no room for a device number.
    if (text.size() <= 3 || !isKnOperand(text))
        return invalidOperand(text);
    const int d = text.at(1).digitValue();
    int g = 0;
    if (!Get_Knbit_code(text.mid(2), &g))
        return false;
    words.push_back(word(TagBit, g));
    // The group's digit goes above the low byte, into the tag's half of the word: K4M0 adds 4 <<
    // 9, or 0x800. The low byte holds the upper part of g with the area bits.
    words.push_back((TagConst << 8) | (d << 9) | (g >> 8));
    return true;
}

bool IL_compiled::GetRegcode(const QString &text, std::vector<int> &words)
{
    qint64 n = 0;
    int a = 0;
    int tag2 = TagReg;
    int tag1 = TagReg;
    const char *area = nullptr;
    // B numbers bytes, so it takes a digit more than the word registers.
    if (text.startsWith(QLatin1String("SD")) && readNumber(text, 2, 4, 10, &n)) {
        // Registers are addressed by byte: a word register takes two, a timer or counter value
        // four, and B counts bytes already. D300 is byte 600 or 0x258 and gives 0x58, then 0x02;
        // T3 is byte 12. Timers and counters differ from data registers only in the second word's
        // tag.
        a = SdByteBase + 2 * int(n);
        area = "SD";
    } else if (!text.isEmpty() && readNumber(text, 1, text.startsWith(QLatin1Char('B')) ? 5 : 4, 10, &n)) {
        switch (text.at(0).unicode()) {
        case 'D': a = 2 * int(n); area = "D"; break;
        case 'T': a = 4 * int(n); tag2 = TagRegTimer; area = "T"; break;
        case 'C': a = 4 * int(n); tag2 = TagRegCounter; area = "C"; break;
        case 'B': a = int(n); tag1 = tag2 = TagBReg; area = "B"; break;
        default: return invalidOperand(text);
        }
    } else {
        return invalidOperand(text);
    }
    if (!withinDevice(area, n, text))
        return false;
    // Five digits let B reach 99999, so B70000 gets this far without a PLC and is stopped here;
    // two bytes could not hold it.
    if (a > 0xFFFF)
        return outOfRange(text);
    words.push_back(word(tag1, a));
    words.push_back(word(tag2, a >> 8));
    return true;
}

bool IL_compiled::readConstant(const QString &text, qint64 *v)
{
    // A text that has the form of a constant but no value is reported as out of range, any other
    // as invalid.
    if (!constantValue(text, v))
        return isConstant(text) ? outOfRange(text) : invalidOperand(text);
    // Constants travel in at most 32 bits, signed or not.
    if (*v < -2147483648LL || *v > 0xFFFFFFFFLL)
        return outOfRange(text);
    return true;
}

bool IL_compiled::GetKHTCode(const QString &text, int mode, std::vector<int> &words)
{
    qint64 v = 0;
    if (!readConstant(text, &v))
        return false;
    // Mode 2 always gives four words and mode 1 always two; mode 0 goes by the value. 40000 takes
    // four words in mode 0, because two would read as negative in signed 16 bits, but two words,
    // 0x40 and 0x9C, in mode 1.
    const bool wide = mode == 2 || (mode == 0 && (v < -32768 || v > 32767));
    if (wide) {
        // The tag of the first word marks the long form; the other three look like ordinary
        // constant words. 100000 is 0x186A0 and gives 0xA0, 0x86, 0x01, 0x00.
        words.push_back(word(TagConst32, int(v)));
        words.push_back(word(TagConst, int(v >> 8)));
        words.push_back(word(TagConst, int(v >> 16)));
        words.push_back(word(TagConst, int(v >> 24)));
    } else {
        // Reached by mode 1 with a value that does not fit. In mode 0 such a value has already
        // gone the wide way.
        if (v < -32768 || v > 0xFFFF)
            return outOfRange(text);
        words.push_back(word(TagConst, int(v)));
        words.push_back(word(TagConst, int(v >> 8)));
    }
    return true;
}

bool IL_compiled::GetKHT32Code(const QString &text, std::vector<int> &words)
{
    qint64 v = 0;
    if (!readConstant(text, &v))
        return false;
    // Full 16-bit halves without tags, low half first: 100000 gives 0x86A0, then 1. Readable only
    // right after a code that expects them, as in OUT with a constant preset.
    words.push_back(int(v & 0xFFFF));
    words.push_back(int((v >> 16) & 0xFFFF));
    return true;
}

bool IL_compiled::GetECode(const QString &text, std::vector<int> &words)
{
    float f = 0.0f;
    if (!parseRealConstant(text, &f))
        return outOfRange(text);
    quint32 bits = 0;
    static_assert(sizeof bits == sizeof f, "IEEE single");
    // The bit pattern is copied, not the value converted: 1.5 is 0x3FC00000 and gives 0x00, 0x00,
    // 0xC0, 0x3F. The second word's tag is what sets a real apart from an integer constant.
    memcpy(&bits, &f, sizeof bits);
    words.push_back(word(TagConst, int(bits)));
    words.push_back(word(TagReal, int(bits >> 8)));
    words.push_back(word(TagConst, int(bits >> 16)));
    words.push_back(word(TagConst, int(bits >> 24)));
    return true;
}

bool IL_compiled::GetDbbitcode(const QString &text, std::vector<int> &words)
{
    int w = 0;
    int bit = 0;
    if (!parseDataBit(text, &w, &bit))
        return invalidOperand(text);
    if (!withinDevice("D", w, text))
        return false;
    // The word's byte address is spread over both words and the bit number sits in the second
    // one's tag: word 10, bit 3 gives 20 in the first word, and TagDataBit | 3 above a zero byte
    // in the second.
    const int a = 2 * w;
    words.push_back(word(TagReg, a));
    words.push_back(((TagDataBit | bit) << 8) | ((a >> 8) & 0xFF));
    return true;
}

bool IL_compiled::GetRefAddressCode(const QString &text, std::vector<int> &words)
{
    qint64 n = 0;
    if (text.startsWith(QLatin1String("*SD")) || text.startsWith(QLatin1String("*D"))) {
        const bool sd = text.startsWith(QLatin1String("*SD"));
        if (!readNumber(text, sd ? 3 : 2, 4, 10, &n))
            return invalidOperand(text);
        if (!withinDevice(sd ? "SD" : "D", n, text))
            return false;
        // The address is that of the register holding the pointer, in bytes as in GetRegcode:
        // *D100 gives 200. After "*#" the number is taken as it stands.
        const int a = (sd ? SdByteBase : 0) + 2 * int(n);
        words.push_back(word(TagIndirectWord, a));
        words.push_back(word(TagConst, a >> 8));
        return true;
    }
    if (text.startsWith(QLatin1String("*#"))) {
        if (!readNumber(text, 2, 5, 10, &n))
            return invalidOperand(text);
        if (n > 0xFFFF)
            return outOfRange(text);
        words.push_back(word(TagIndirectBit, int(n)));
        words.push_back(word(TagConst, int(n >> 8)));
        return true;
    }
    return invalidOperand(text);
}

bool IL_compiled::GetFBVarCode(const QString &text, std::vector<int> &words)
{
    qint64 n = 0;
    if (!text.startsWith(QLatin1Char('#')) || !readNumber(text, 1, 3, 10, &n))
        return invalidOperand(text);
    // Low byte first: #300 gives 0x2C, then 0x01. Three digits are the most that is read.
    words.push_back(word(TagFbVar, int(n)));
    words.push_back(word(TagConst, int(n >> 8)));
    return true;
}

bool IL_compiled::GetFBDataCode(const QString &text, std::vector<int> &words)
{
    int x = 0;
    int y = 0;
    if (!parseFBData(text, &x, &y))
        return invalidOperand(text);
    // Instance and member numbers are one byte each in the operand.
    if (x > 0xFF || y > 0xFF) {
        fail(tr("Number out of range: %1 (function block instances and their members are numbered up to 255)")
                 .arg(text));
        return false;
    }
    // The second number of the operand goes first, under the tag, and the first number follows.
    words.push_back(word(TagFbData, y));
    words.push_back(word(TagConst, x));
    return true;
}

bool IL_compiled::GetZVVarCode(const QString &text, std::vector<int> &words)
{
    // Two characters are an index register by itself, such as Z1, whose two words come ready from
    // a table. Longer texts are a device followed by its index register.
    if (text.size() == 2) {
        const auto &map = text.at(0) == QLatin1Char('Z') ? zRegisterCodeMap() : vRegisterCodeMap();
        const auto it = map.find(text);
        if (it == map.end())
            return invalidOperand(text);
        words.push_back(it->second.first);
        words.push_back(it->second.second);
        return true;
    }
    if (!isZIndexedOperand(text) && !isVIndexedOperand(text))
        return invalidOperand(text);
    // The last two characters name the index register and the rest the device. D100Z3 splits into
    // D100 and Z3: byte address 200 and register code 2 * 3 + 0 = 6; V3 would give 7.
    const int k = text.back().digitValue();
    const int v = text.at(text.size() - 2) == QLatin1Char('V') ? 1 : 0;
    const QString device = text.left(text.size() - 2);
    bool numbered = false;
    const qint64 n = indexedBaseNumber(text, &numbered);
    // A number too long for the reader is out of range, not register 0.
    if (!numbered)
        return outOfRange(text);
    int area = IndexedAreaBit;
    // Byte addresses are worked out wide: a device without a length takes any
    // number, and 4 * n must not wrap past the check below.
    qint64 a = 0;
    // SD has to come before the next test, which takes whatever begins with S.
    if (device.startsWith(QLatin1String("SD"))) {
        if (!withinDevice("SD", n, text))
            return false;
        area = IndexedAreaData;
        a = SdByteBase + 2 * n;
    } else if (device.startsWith(QLatin1String("SM")) || device.startsWith(QLatin1Char('S'))
               || device.startsWith(QLatin1Char('X')) || device.startsWith(QLatin1Char('Y'))
               || device.startsWith(QLatin1Char('M'))) {
        int bit = 0;
        // Get_bit_code reads the number again from the device text, since X and Y count in octal,
        // and it reports range errors itself.
        if (!Get_bit_code(device, &bit))
            return false;
        a = bit;
    } else if (device.startsWith(QLatin1Char('T')) || device.startsWith(QLatin1Char('C'))) {
        const bool timer = device.startsWith(QLatin1Char('T'));
        if (!withinDevice(timer ? "T" : "C", n, text))
            return false;
        area = timer ? IndexedAreaTimer : IndexedAreaCounter;
        a = 4 * n;
    } else if (device.startsWith(QLatin1Char('D'))) {
        if (!withinDevice("D", n, text))
            return false;
        area = IndexedAreaData;
        a = 2 * n;
    } else {
        return invalidOperand(text);
    }
    if (a > 0xFFFF)
        return outOfRange(text);
    // The area is added to the tag of the first word and the register code fills the upper byte of
    // the second, which leaves one byte in each for the address.
    words.push_back(word(TagIndexed + area, int(a)));
    words.push_back(((2 * k + v) << 8) | int((a >> 8) & 0xFF));
    return true;
}

bool IL_compiled::GetfunPcode(const QString &text, std::vector<int> &words)
{
    qint64 n = 0;
    if (!text.startsWith(QLatin1Char('P')) || !readNumber(text, 1, 3, 10, &n))
        return invalidOperand(text);
    if (n >= LabelCount)
        return outOfRange(text);
    // Labels are passed as twice their number: P5 gives 10, then 0.
    const int a = 2 * int(n);
    words.push_back(word(TagLabel, a));
    words.push_back(word(TagConst, a >> 8));
    return true;
}

bool IL_compiled::Getfunbitcode(const QString &text, std::vector<int> &words)
{
    int b = 0;
    if (!Get_bit_code(text, &b))
        return false;
    // The tagged form of a bit address, for places where an operand may be of several kinds.
    // contact and output write the same address bare.
    words.push_back(word(TagBit, b));
    words.push_back(word(TagConst, b >> 8));
    return true;
}

bool IL_compiled::GetOffsetCode(const QString &text, std::vector<int> &words)
{
    int n = 0;
    qint64 i = 0;
    if (!parseOffsetOperand(text, &n, &i))
        return invalidOperand(text);
    // The number has 10 bits and the index 38 in this layout; anything larger would spill into the
    // tag or be cut off.
    if (n > 0x3FF || i >= (qint64(1) << 38))
        return outOfRange(text);
    words.push_back(word(TagOffset, n));
    // The low byte holds six bits of the index above two bits of the number. For number 0x2A5 and
    // index 0x100020003 it is 1 << 2 | 2 = 6, the first word carries 0xA5, and 0x0002 and 0x0003
    // follow. The upper half of the index goes first, the other way round than in GetKHT32Code.
    words.push_back((TagConst << 8) | int(((i >> 32) & 0x3F) << 2) | ((n >> 8) & 3));
    words.push_back(int((i >> 16) & 0xFFFF));
    words.push_back(int(i & 0xFFFF));
    return true;
}

bool IL_compiled::GetStringCode(const QString &text, std::vector<int> &words)
{
    // invalidOperand runs only when the text is no string literal, and its false then becomes the
    // result.
    return encodeStringLiteral(text, words) || invalidOperand(text);
}
