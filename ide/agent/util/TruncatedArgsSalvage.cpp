/*
 * Recovers a usable write call from tool arguments whose JSON was cut off, and keeps later calls
 * from repeating the same full write. salvageTruncatedToolArgs finds the path, then takes screens
 * through salvageScreenArgs and POU sources through a plain string read. Screens go first through
 * a strict parse of a closed prefix, with large ones split over a shared thread pool, and fall
 * back to a tolerant scanner. annotateSalvagedWrite marks a successful result as
 * truncated_salvaged; hasLandedTruncatedWrite looks for that mark in the call records, and
 * truncatedWriteBlockedResult words the refusal.
 */
#include <agent/AgentV2Util.h>
#include <agent/base/AiOutcome.h>
#include <agent/util/PlainJsonPrefix.h>
#include <agent/util/TolerantJsonScanner.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QThreadPool>

#include <cstring>
#include <future>
#include <memory>
#include <vector>

namespace AgentV2Util {

namespace {

// A large cut screen's complete widgets are parsed in slices of at least this many characters, side by side.
constexpr int kSliceChars = 128 * 1024;
constexpr int kMaxSliceThreads = 8;

// Space and the control characters 9 to 13, which is what \s matches in a pattern without Unicode
// properties. Wider Unicode spaces do not count.
bool isPatternSpace(QChar c)
{
    const ushort u = c.unicode();
    return u == ' ' || (u >= '\t' && u <= '\r');
}

// What a pattern match checks first: it finds nothing in a text with an unpaired surrogate.
bool isValidUtf16(const QString &text)
{
    // Four units at a time first: most texts hold no surrogate at all.
    const ushort *const units = reinterpret_cast<const ushort *>(text.constData());
    const int size = text.size();
    bool surrogates = false;
    int i = 0;
    // Stops at the first group that holds a surrogate, because the pair check below starts over
    // from the beginning anyway.
    for (; i + 4 <= size && !surrogates; i += 4) {
        quint64 word;
        // Copied rather than read through a cast pointer, since the characters are only guaranteed
        // 16-bit alignment.
        std::memcpy(&word, units + i, sizeof(word));
        // A lane becomes zero exactly when its unit is a surrogate: 0xD83D masks to 0xD800 and the
        // exclusive or gives 0, while 'A' gives 0xD800.
        const quint64 lanes = (word & Q_UINT64_C(0xf800f800f800f800)) ^ Q_UINT64_C(0xd800d800d800d800);
        // Tests for a zero lane: 0 - 1 borrows and sets the top bit, which ~lanes lets through.
        // For 'A', 0xD7FF & 0x27FF has no top bit. A borrow can start only in a zero lane, so the
        // yes or no for the whole word is exact.
        surrogates = ((lanes - Q_UINT64_C(0x0001000100010001)) & ~lanes & Q_UINT64_C(0x8000800080008000)) != 0;
    }
    // The last one to three units, which do not fill a word.
    for (; i < size && !surrogates; ++i)
        surrogates = (units[i] & 0xf800) == 0xd800;
    if (!surrogates)
        return true;
    const QChar *c = text.constData();
    const QChar *const end = c + text.size();
    for (; c < end; ++c) {
        if ((c->unicode() & 0xf800) != 0xd800)
            continue;
        // The end test comes before c[1], so a high surrogate as the last character is refused
        // without reading past the text.
        if (!c->isHighSurrogate() || c + 1 == end || !c[1].isLowSurrogate())
            return false;
        // Steps over the low half, which would otherwise be taken for an unpaired one on the next
        // turn.
        ++c;
    }
    return true;
}

// Returns text.size() when only spaces are left, so callers test the index before they read at it.
int skipPatternSpace(const QString &text, int i)
{
    while (i < text.size() && isPatternSpace(text.at(i)))
        ++i;
    return i;
}

// Just past the first "content" key whose value opens with open (the pattern "content"\s*:\s*<open>), or -1.
// Found by a plain search: on a long text without such a member a pattern match costs a scan of every character.
int contentValueStart(const QString &text, QChar open)
{
    static const QString key = QStringLiteral("\"content\"");
    // The key needs bare quotes on both sides, so an escaped \"content\" inside a string value
    // does not match. Nesting depth is not looked at: the first fitting member at any level
    // counts.
    for (int at = text.indexOf(key); at >= 0; at = text.indexOf(key, at + 1)) {
        int i = skipPatternSpace(text, at + key.size());
        if (i >= text.size() || text.at(i) != QLatin1Char(':'))
            continue;
        i = skipPatternSpace(text, i + 1);
        // The check over the whole text runs once, after a match, and an unpaired surrogate
        // anywhere in the text then gives -1.
        if (i < text.size() && text.at(i) == open)
            return isValidUtf16(text) ? i + 1 : -1;
    }
    return -1;
}

// Capture 1 is the value still escaped. A backslash is taken together with the character after it,
// so \" does not end the value, and a value cut before its closing quote does not match.
const QRegularExpression &commentPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\"comment\"\\s*:\\s*\"((?:\\\\.|[^\"\\\\])*)\""));
    return pattern;
}

// From start up to an unescaped quote or the end of the text, decoded.
QString stringValueUpToCut(const QString &text, int start)
{
    QString raw;
    for (int i = start; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"'))
            break;
        raw += c;
        // Takes the escaped character along with its backslash, so in a\"b the quote is kept,
        // while in a\\" the two backslashes pair up and the quote ends the value.
        if (c == QLatin1Char('\\') && i + 1 < text.size())
            raw += text.at(++i);
    }
    return unescapeJsonString(raw);
}

QString shownPath(const QString &path)
{
    const QString trimmed = path.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("(path)") : trimmed;
}

// Decides whether enough was recovered to be worth writing: at least one widget, or one of the
// page's own members. An object with nothing but an empty "elements" array is refused.
bool isScreenObject(const QJsonObject &screen)
{
    if (screen.isEmpty())
        return false;
    if (!screen.value(QStringLiteral("elements")).toArray().isEmpty())
        return true;
    for (const char *key : {"background", "description", "screenId", "kind"}) {
        if (screen.contains(QLatin1String(key)))
            return true;
    }
    return false;
}

// Threads kept between salvages, so that a salvage does not wait for new ones.
QThreadPool &slicePool()
{
    // The pool is never deleted, so no destructor waits for its threads at program exit.
    static QThreadPool *pool = [] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(kMaxSliceThreads);
        return made;
    }();
    return *pool;
}

bool parseJsonArray(const QString &text, QJsonArray *out)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return false;
    *out = document.array();
    return true;
}

// Parses the characters from start up to but not including end. The range holds whole elements
// with the commas between them, so brackets are enough to make an array: {"a":1},{"b":2} becomes
// [{"a":1},{"b":2}].
bool parseSlice(const QString &text, int start, int end, QJsonArray *out)
{
    QString slice;
    slice.reserve(end - start + 2);
    slice += QLatin1Char('[');
    slice += text.midRef(start, end - start);
    slice += QLatin1Char(']');
    return parseJsonArray(slice, out);
}

// Parses the complete widgets of a large screen in slices on the pool while the scan for the cut goes on. Slices
// of an "elements" array that turns out not to be the cut one are waited for and dropped.
class SliceParser
{
public:
    // Keeps a reference, so the text must outlive this object and stay unchanged while slices are
    // being parsed.
    explicit SliceParser(const QString &text) : m_text(text) {}
    // Workers write into the slices and read the text, so neither may go away before they finish.
    // A future that take() has already read is no longer valid and must not be waited on.
    ~SliceParser()
    {
        for (const std::unique_ptr<Slice> &slice : m_slices) {
            if (slice->result.valid())
                slice->result.wait();
        }
    }

    // The callbacks hold this, so the observer must not be used after the parser is gone.
    PlainJsonPrefix::ElementObserver observer()
    {
        return {[this](int open) { opened(open); }, [this](int start, int end) { element(start, end); }};
    }

    // The widgets of the array that opens at open, in order; false when they were not all parsed here.
    bool take(int open, QJsonArray *elements)
    {
        // Refuses an array other than the last one opened, and one too short to have filled a
        // slice; the caller then parses the whole object itself.
        if (open != m_open || m_firstSlice >= int(m_slices.size()))
            return false;
        QJsonArray rest;
        // The widgets after the last full slice are parsed on the calling thread while the pool
        // may still be working. A negative m_start means there are none.
        bool ok = m_start < 0 || parseSlice(m_text, m_start, m_end, &rest);
        for (size_t k = size_t(m_firstSlice); k < m_slices.size(); ++k) {
            // get() stands before ok so that each slice is waited for even after a failure; its
            // parsed array may be read only after that. It also uses up the future, so an array
            // can be taken only once.
            ok = m_slices[k]->result.get() && ok;
            for (const QJsonValue &element : qAsConst(m_slices[k]->parsed))
                elements->append(element);
        }
        for (const QJsonValue &element : qAsConst(rest))
            elements->append(element);
        return ok;
    }

private:
    // One unit of work: the worker fills parsed and then sets done, and the taking thread reads
    // parsed after result. The member order matters, because result is initialised from done.
    struct Slice
    {
        QJsonArray parsed;
        std::promise<bool> done;
        std::future<bool> result = done.get_future();
    };

    // Starts a new array and forgets the pending range. Slices of earlier arrays stay in the list,
    // since their workers may still be running, and m_firstSlice makes take() skip them.
    void opened(int open)
    {
        m_open = open;
        m_start = -1;
        m_firstSlice = int(m_slices.size());
    }

    // Widens the pending range to the end of this element and hands it to the pool once it is long
    // enough. With widgets of 60,000 characters joined by single commas, the range grows to
    // 60,000, 120,001 and 180,002; the third passes 131,072, so those three form one slice.
    void element(int start, int end)
    {
        if (m_start < 0)
            m_start = start;
        m_end = end;
        if (m_end - m_start < kSliceChars)
            return;
        // Held by pointer so that the slice keeps its address when the vector grows; the worker
        // has that address.
        m_slices.push_back(std::make_unique<Slice>());
        Slice *slice = m_slices.back().get();
        const QString &text = m_text;
        // The worker gets copies of the bounds, because the members change for the next range
        // while it runs.
        const int first = m_start;
        const int last = m_end;
        slicePool().start([slice, &text, first, last] { slice->done.set_value(parseSlice(text, first, last, &slice->parsed)); });
        m_start = -1;
    }

    const QString &m_text;
    std::vector<std::unique_ptr<Slice>> m_slices;
    int m_open = -1;
    // Index in m_slices of the first slice that belongs to the array opened last.
    int m_firstSlice = 0;
    // Start of the range not yet handed out, or -1 when there is none; m_end means something only
    // while this is set.
    int m_start = -1;
    int m_end = -1;
};

// The object that closing gives of the screen at brace in text. A large one is read as its members without the
// widgets plus its widgets as the slices gave them, which is the same object one parse of it gives.
bool parseClosedScreen(const QString &text, int brace, const PlainJsonPrefix::Closing &closing, SliceParser *slices,
                       QJsonObject *screen)
{
    const PlainJsonPrefix::ElementSpans &spans = closing.spans;
    // Everything up to and including the array's bracket, closed again: {"kind":"x","elements":[
    // becomes {"kind":"x","elements":[]}. Nothing after the array is in it, so the slice route
    // relies on spans.open being the array the text was cut in.
    const QString members = spans.open >= 0 ? text.mid(brace, spans.open + 1 - brace) + QStringLiteral("]}") : QString();
    QJsonArray elements;
    // A second "elements" member would leave it open which of the two the object keeps.
    if (!slices || spans.open < 0 || members.count(QLatin1String("\"elements\"")) != 1
        || !slices->take(spans.open, &elements) || !parseJsonObject(members, screen))
        return parseJsonObject(text.mid(brace, closing.kept) + closing.tail, screen);
    // Replaces the empty array that the closed members text left under this key.
    screen->insert(QStringLiteral("elements"), elements);
    return true;
}

// The "path" member's text (the pattern "path"\s*:\s*"([^"]+)" without regard to case), or empty.
QString pathMemberValue(const QString &text)
{
    static const QString key = QStringLiteral("\"path\"");
    for (int at = text.indexOf(key, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(key, at + 1, Qt::CaseInsensitive)) {
        int i = skipPatternSpace(text, at + key.size());
        if (i >= text.size() || text.at(i) != QLatin1Char(':'))
            continue;
        i = skipPatternSpace(text, i + 1);
        if (i >= text.size() || text.at(i) != QLatin1Char('"'))
            continue;
        const int close = text.indexOf(QLatin1Char('"'), i + 1);
        // An empty value has its closing quote at i + 1 and a cut one gives -1; both send the
        // search on to the next "path" key.
        if (close > i + 1)
            return isValidUtf16(text) ? text.mid(i + 1, close - i - 1) : QString();
    }
    return QString();
}

} // namespace

QString contentStringValue(const QString &text)
{
    const int start = contentValueStart(text, QLatin1Char('"'));
    return start >= 0 ? stringValueUpToCut(text, start) : QString();
}

// The start lies just past the brace, so one step back puts the brace into the result, which runs
// to the end of the text.
QString contentObjectText(const QString &text)
{
    const int start = contentValueStart(text, QLatin1Char('{'));
    return start >= 0 ? text.mid(start - 1) : QString();
}

// Plain substring tests without regard to case. FUNCTION alone is not enough: "FUNCTION Add : INT"
// is refused until a VAR follows.
bool looksLikeStSource(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() < 8)
        return false;
    for (const char *word : {"FUNCTION_BLOCK", "END_FUNCTION_BLOCK", "END_FUNCTION", "VAR_INPUT", "VAR_OUTPUT"}) {
        if (trimmed.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    }
    return trimmed.contains(QLatin1String("FUNCTION"), Qt::CaseInsensitive)
           && trimmed.contains(QLatin1String("VAR"), Qt::CaseInsensitive);
}

bool salvageScreenArgs(const QString &argumentsText, const QString &path, QJsonObject *out)
{
    // The string form goes first and is decoded before any parsing. If it holds more than spaces,
    // the object form is not tried.
    const QString screenString = contentStringValue(argumentsText);
    // The object form is read where it stands: a copy of a long screen costs as much as reading it.
    const int objectStart = screenString.trimmed().isEmpty() ? contentValueStart(argumentsText, QLatin1Char('{')) : -1;
    if (objectStart < 0 && screenString.trimmed().isEmpty())
        return false;
    const QString &text = objectStart >= 0 ? argumentsText : screenString;
    QJsonObject screen;
    // In the string form, anything before the first brace is skipped. Without a brace the screen
    // stays empty and is refused below.
    const int brace = objectStart >= 0 ? objectStart - 1 : text.indexOf(QLatin1Char('{'));
    if (brace >= 0) {
        // A plain prefix is built by the strict parser in one pass; the tolerant scanner builds value by value.
        // Only a screen of several slices is worth the threads.
        std::unique_ptr<SliceParser> slices = text.size() - brace >= 2 * kSliceChars ? std::make_unique<SliceParser>(text) : nullptr;
        // Must live until closing() returns, since a pointer to it is passed there.
        const PlainJsonPrefix::ElementObserver observer = slices ? slices->observer() : PlainJsonPrefix::ElementObserver();
        const PlainJsonPrefix::Closing closing = PlainJsonPrefix::closing(text, brace, slices ? &observer : nullptr);
        if (closing.kept < 0 || !parseClosedScreen(text, brace, closing, slices.get(), &screen)) {
            // The scanner gets the object form as a copy that starts at the brace, hence offset 0;
            // the string form is passed whole with the brace's position.
            const QString screenText = objectStart >= 0 ? text.mid(brace) : text;
            TolerantJsonScanner(screenText, objectStart >= 0 ? 0 : brace).parseObject(&screen, true);
        }
    }
    if (!isScreenObject(screen))
        return false;
    *out = QJsonObject{{QStringLiteral("path"), path}, {QStringLiteral("content"), screen}};
    return true;
}

// Returns true only when a write was rebuilt. On false, *out is an empty object, and that includes
// arguments that parse whole and need no salvage.
bool salvageTruncatedToolArgs(const QString &argumentsText, QJsonObject *out)
{
    if (!out)
        return false;
    *out = QJsonObject();
    const QString text = argumentsText.trimmed();
    QJsonObject parsed;
    // The look at the ending comes first, so a text that is plainly cut does not cost a full
    // parse.
    if (!PlainJsonPrefix::endsCut(text) && parseJsonObject(text, &parsed))
        return false;
    if (text.size() < 16 || !text.startsWith(QLatin1Char('{')))
        return false;
    const QString path = pathMemberValue(text).trimmed();
    if (path.isEmpty())
        return false;
    if (isHmiDocumentPath(path))
        return salvageScreenArgs(text, path, out);
    if (!isPouPath(path))
        return false;
    const int contentStart = contentValueStart(text, QLatin1Char('"'));
    if (contentStart < 0)
        return false;
    const QString content = stringValueUpToCut(text, contentStart);
    // A source cut before it shows any ST declaration is given up rather than written as a file.
    if (!looksLikeStSource(content))
        return false;
    QJsonObject salvaged{{QStringLiteral("path"), path}, {QStringLiteral("content"), content}};
    // The comment is optional: one that is missing, blank or itself cut off does not stop the
    // salvage.
    const QRegularExpressionMatch commentMatch = commentPattern().match(text);
    const QString comment = commentMatch.hasMatch() ? unescapeJsonString(commentMatch.captured(1)).trimmed() : QString();
    if (!comment.isEmpty())
        salvaged.insert(QStringLiteral("comment"), comment);
    *out = salvaged;
    return true;
}

// Replays the records in order, so they must run from oldest to newest; the last one that changes
// the state decides. A salvaged Write gives true, a plain Upsert after it leaves that as it is,
// and a successful StrReplace or unmarked full Write clears it. Failed calls change nothing.
bool hasLandedTruncatedWrite(const QJsonArray &records, const QString &path)
{
    const QString wanted = path.trimmed();
    if (wanted.isEmpty())
        return false;
    bool landed = false;
    for (const QJsonValue &value : records) {
        const QJsonObject record = value.toObject();
        const QString name = record.value(QStringLiteral("name")).toString().trimmed();
        QJsonObject arguments;
        const QString recordPath = parseToolArgs(record.value(QStringLiteral("arguments")).toString(), &arguments)
                                       ? arguments.value(QStringLiteral("path")).toString().trimmed()
                                       : QString();
        // Records whose arguments do not parse have no path here and are passed over.
        if (recordPath.isEmpty() || !samePath(recordPath, wanted))
            continue;
        const bool ok = record.value(QStringLiteral("ok")).toBool();
        if (name.compare(QLatin1String("StrReplace"), Qt::CaseInsensitive) == 0) {
            if (ok)
                landed = false;
            continue;
        }
        const bool fullWrite = name.compare(QLatin1String("Write"), Qt::CaseInsensitive) == 0
                               || name.compare(QLatin1String("Create"), Qt::CaseInsensitive) == 0;
        const bool upsert = name.compare(QLatin1String("Upsert"), Qt::CaseInsensitive) == 0;
        QJsonObject result;
        if ((!fullWrite && !upsert) || !ok
            || !parseJsonObject(record.value(QStringLiteral("result")).toString().trimmed(), &result))
            continue;
        // This is the mark that annotateSalvagedWrite puts into the result. An Upsert can set the
        // state through it too, but an unmarked Upsert does not clear it.
        if (result.value(QStringLiteral("truncated_salvaged")).toBool())
            landed = true;
        else if (fullWrite)
            landed = false;
    }
    return landed;
}

QString truncatedWriteBlockedResult(const QString &path)
{
    // The advice follows the kind of document: Upsert for screens, StrReplace for other files. The
    // %1 stays in the translated text and is filled in last.
    const QString hint
        = isHmiDocumentPath(path.trimmed())
              ? QCoreApplication::translate(
                    "AgentV2Util",
                    "A truncated partial Write already landed on \"%1\". Full Write/Create is blocked to avoid another "
                    "truncation loop. Use Upsert for remaining widgets (one or a batch). Reuse ids already on the page "
                    "(same id updates; a new id appends). Then ReadLints.")
              : QCoreApplication::translate(
                    "AgentV2Util",
                    "A truncated partial Write already landed on \"%1\". Full Write/Create is blocked to avoid another "
                    "truncation loop. Use StrReplace to continue from the truncation point (small chunks), then "
                    "ReadLints.");
    return toolErrorJson(QStringLiteral("full_write_after_truncated_salvage_forbidden"),
                         QCoreApplication::translate("AgentV2Util",
                                                     "Full Write/Create blocked after truncated partial write."),
                         hint.arg(shownPath(path)));
}

QString annotateSalvagedWrite(const QString &resultText, const QString &path)
{
    QJsonObject result;
    // A failed write, or a result that is not a JSON object, goes back exactly as it came, so it
    // never carries the salvage mark.
    if (!parseJsonObject(resultText.trimmed(), &result) || !result.value(QStringLiteral("ok")).toBool())
        return resultText;
    result.insert(QStringLiteral("partial"), true);
    // hasLandedTruncatedWrite reads this key from the recorded result, so the name must stay the
    // same in both places.
    result.insert(QStringLiteral("truncated_salvaged"), true);
    const bool screen = isHmiDocumentPath(path.trimmed());
    const QString message
        = (screen ? QCoreApplication::translate(
                        "AgentV2Util",
                        "Partial screen write from truncated LLM tool arguments. Closed widgets were kept. Do NOT Write "
                        "the full page again on \"%1\". Continue ONLY with Upsert in small batches (≤12–15 widgets; "
                        "layout first, then bindings/skins). Reuse ids already on the page (same id updates; a new id "
                        "appends). Then ReadLints.")
                  : QCoreApplication::translate(
                        "AgentV2Util",
                        "Partial write from truncated LLM tool arguments (syntax may be incomplete — OK). Do NOT "
                        "Write/Create the full file again on \"%1\" (will hit the same truncation). Continue ONLY with "
                        "StrReplace to append/fix the remaining ST, then ReadLints."))
              .arg(shownPath(path));
    const QJsonArray allowed = screen ? QJsonArray{QStringLiteral("Upsert"), QStringLiteral("ReadLints")}
                                      : QJsonArray{QStringLiteral("StrReplace"), QStringLiteral("ReadLints"),
                                                   QStringLiteral("LookupBlockPins")};
    result.insert(QStringLiteral("hint"), message);
    // Repeats the hint in structured form, next to the list of tools that may carry on with the
    // document.
    result.insert(QStringLiteral("mutate"), QJsonObject{{QStringLiteral("required"), true},
                                                         {QStringLiteral("message"), message},
                                                         {QStringLiteral("allowed_tools"), allowed}});
    return compactJson(result);
}

} // namespace AgentV2Util
