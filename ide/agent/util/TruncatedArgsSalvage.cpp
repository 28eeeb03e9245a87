#include <agent/AgentV2Util.h>
#include <agent/base/AiOutcome.h>
#include <agent/util/PlainJsonPrefix.h>
#include <agent/util/TolerantJsonScanner.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QThreadPool>

#include <future>
#include <vector>

namespace AgentV2Util {

namespace {

// A large cut screen's complete widgets are parsed in slices of at least this many characters, side by side.
constexpr int kSliceChars = 128 * 1024;
constexpr int kMaxSlices = 8;

bool isPatternSpace(QChar c)
{
    const ushort u = c.unicode();
    return u == ' ' || (u >= '\t' && u <= '\r');
}

// What a pattern match checks first: it finds nothing in a text with an unpaired surrogate.
bool isValidUtf16(const QString &text)
{
    const ushort *const units = reinterpret_cast<const ushort *>(text.constData());
    bool surrogates = false;
    for (int i = 0; i < text.size(); ++i)
        surrogates |= (units[i] & 0xf800) == 0xd800;
    if (!surrogates)
        return true;
    const QChar *c = text.constData();
    const QChar *const end = c + text.size();
    for (; c < end; ++c) {
        if ((c->unicode() & 0xf800) != 0xd800)
            continue;
        if (!c->isHighSurrogate() || c + 1 == end || !c[1].isLowSurrogate())
            return false;
        ++c;
    }
    return true;
}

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
    for (int at = text.indexOf(key); at >= 0; at = text.indexOf(key, at + 1)) {
        int i = skipPatternSpace(text, at + key.size());
        if (i >= text.size() || text.at(i) != QLatin1Char(':'))
            continue;
        i = skipPatternSpace(text, i + 1);
        if (i < text.size() && text.at(i) == open)
            return isValidUtf16(text) ? i + 1 : -1;
    }
    return -1;
}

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
    static QThreadPool *pool = [] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(kMaxSlices);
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

// The object that closing gives of the screen at brace in text. A large one is read as its members without the
// widgets plus its widgets in slices parsed side by side, which is the same object one parse of it gives.
bool parseClosedScreen(const QString &text, int brace, const PlainJsonPrefix::Closing &closing, QJsonObject *screen)
{
    const PlainJsonPrefix::ElementSpans &spans = closing.spans;
    const int count = spans.starts.size();
    const int slices = count > 0 ? qMin(kMaxSlices, (spans.ends.last() - spans.starts.first()) / kSliceChars) : 0;
    const QString members = spans.open >= 0 ? text.mid(brace, spans.open + 1 - brace) + QStringLiteral("]}") : QString();
    // A second "elements" member would leave it open which of the two the object keeps.
    if (slices < 2 || count < slices || members.count(QLatin1String("\"elements\"")) != 1)
        return parseJsonObject(text.mid(brace, closing.kept) + closing.tail, screen);
    std::vector<QJsonArray> parts(static_cast<size_t>(slices));
    const auto parseSlice = [&](int k) {
        const int first = int(qint64(count) * k / slices);
        const int last = int(qint64(count) * (k + 1) / slices) - 1;
        QString slice;
        slice.reserve(spans.ends.at(last) - spans.starts.at(first) + 2);
        slice += QLatin1Char('[');
        slice += text.midRef(spans.starts.at(first), spans.ends.at(last) - spans.starts.at(first));
        slice += QLatin1Char(']');
        return parseJsonArray(slice, &parts[size_t(k)]);
    };
    std::vector<std::promise<bool>> results(static_cast<size_t>(slices));
    for (int k = 0; k < slices; ++k)
        slicePool().start([&, k] { results[size_t(k)].set_value(parseSlice(k)); });
    bool ok = parseJsonObject(members, screen);
    QJsonArray elements;
    for (int k = 0; k < slices; ++k) {
        ok = results[size_t(k)].get_future().get() && ok;
        for (const QJsonValue &element : qAsConst(parts[size_t(k)]))
            elements.append(element);
    }
    if (!ok)
        return parseJsonObject(text.mid(brace, closing.kept) + closing.tail, screen);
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

QString contentObjectText(const QString &text)
{
    const int start = contentValueStart(text, QLatin1Char('{'));
    return start >= 0 ? text.mid(start - 1) : QString();
}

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
    const QString screenString = contentStringValue(argumentsText);
    // The object form is read where it stands: a copy of a long screen costs as much as reading it.
    const int objectStart = screenString.trimmed().isEmpty() ? contentValueStart(argumentsText, QLatin1Char('{')) : -1;
    if (objectStart < 0 && screenString.trimmed().isEmpty())
        return false;
    const QString &text = objectStart >= 0 ? argumentsText : screenString;
    QJsonObject screen;
    const int brace = objectStart >= 0 ? objectStart - 1 : text.indexOf(QLatin1Char('{'));
    if (brace >= 0) {
        // A plain prefix is built by the strict parser in one pass; the tolerant scanner builds value by value.
        const PlainJsonPrefix::Closing closing = PlainJsonPrefix::closing(text, brace);
        if (closing.kept < 0 || !parseClosedScreen(text, brace, closing, &screen)) {
            const QString screenText = objectStart >= 0 ? text.mid(brace) : text;
            TolerantJsonScanner(screenText, objectStart >= 0 ? 0 : brace).parseObject(&screen, true);
        }
    }
    if (!isScreenObject(screen))
        return false;
    *out = QJsonObject{{QStringLiteral("path"), path}, {QStringLiteral("content"), screen}};
    return true;
}

bool salvageTruncatedToolArgs(const QString &argumentsText, QJsonObject *out)
{
    if (!out)
        return false;
    *out = QJsonObject();
    const QString text = argumentsText.trimmed();
    QJsonObject parsed;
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
    if (!looksLikeStSource(content))
        return false;
    QJsonObject salvaged{{QStringLiteral("path"), path}, {QStringLiteral("content"), content}};
    const QRegularExpressionMatch commentMatch = commentPattern().match(text);
    const QString comment = commentMatch.hasMatch() ? unescapeJsonString(commentMatch.captured(1)).trimmed() : QString();
    if (!comment.isEmpty())
        salvaged.insert(QStringLiteral("comment"), comment);
    *out = salvaged;
    return true;
}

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
        if (result.value(QStringLiteral("truncated_salvaged")).toBool())
            landed = true;
        else if (fullWrite)
            landed = false;
    }
    return landed;
}

QString truncatedWriteBlockedResult(const QString &path)
{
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
    if (!parseJsonObject(resultText.trimmed(), &result) || !result.value(QStringLiteral("ok")).toBool())
        return resultText;
    result.insert(QStringLiteral("partial"), true);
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
    result.insert(QStringLiteral("mutate"), QJsonObject{{QStringLiteral("required"), true},
                                                         {QStringLiteral("message"), message},
                                                         {QStringLiteral("allowed_tools"), allowed}});
    return compactJson(result);
}

} // namespace AgentV2Util
