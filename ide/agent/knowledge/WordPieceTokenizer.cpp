/*
 * Turns text into vocabulary ids with the settings that load() reads from JSON. encode() cleans
 * the text, cuts it into words at blanks and punctuation, and passes each word to
 * appendWordPieces(), which matches it piece by piece. load() has to succeed first: with an empty
 * vocabulary and no unknown id, encode() returns nothing.
 */
#include "WordPieceTokenizer.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

bool isCjk(uint code)
{
    // Takes a whole code point because the range from 0x20000 does not fit a QChar. Kana and
    // Hangul are outside these ranges and stay joined as words.
    return (code >= 0x4E00 && code <= 0x9FFF) || (code >= 0x3400 && code <= 0x4DBF)
           || (code >= 0x20000 && code <= 0x2A6DF) || (code >= 0xF900 && code <= 0xFAFF);
}

bool isPunctuation(QChar c)
{
    const ushort code = c.unicode();
    // Unicode classes ASCII signs such as $, + and ^ as symbols, so isPunct() alone would leave
    // "$5" in one word.
    if ((code >= 33 && code <= 47) || (code >= 58 && code <= 64) || (code >= 91 && code <= 96)
        || (code >= 123 && code <= 126))
        return true;
    return c.isPunct();
}

} // namespace

bool WordPieceTokenizer::load(const QByteArray &json, QString *error)
{
    QJsonParseError parseError;
    const QJsonObject root = QJsonDocument::fromJson(json, &parseError).object();
    const QJsonObject model = root.value(QStringLiteral("model")).toObject();
    const QString type = model.value(QStringLiteral("type")).toString();
    // A missing type is accepted. The check comes before any member changes, so a failed load
    // keeps the earlier vocabulary.
    if (parseError.error != QJsonParseError::NoError || (!type.isEmpty() && type != QLatin1String("WordPiece"))
        || !model.value(QStringLiteral("vocab")).isObject()) {
        if (error)
            *error = parseError.error != QJsonParseError::NoError
                         ? parseError.errorString()
                         : QStringLiteral("not a WordPiece tokenizer (model type \"%1\")").arg(type);
        return false;
    }
    const QJsonObject vocab = model.value(QStringLiteral("vocab")).toObject();
    m_vocab.clear();
    for (auto it = vocab.begin(); it != vocab.end(); ++it)
        m_vocab.insert(it.key(), static_cast<int32_t>(it.value().toInt()));
    const QString unknown = model.value(QStringLiteral("unk_token")).toString(QStringLiteral("[UNK]"));
    // With -1, words that cannot be matched add no id at all.
    m_unknownId = m_vocab.value(unknown, -1);
    m_prefix = model.value(QStringLiteral("continuing_subword_prefix")).toString(QStringLiteral("##"));
    m_maxWordChars = model.value(QStringLiteral("max_input_chars_per_word")).toInt(100);
    const QJsonObject normalizer = root.value(QStringLiteral("normalizer")).toObject();
    m_lowercase = normalizer.value(QStringLiteral("lowercase")).toBool(true);
    const QJsonValue strip = normalizer.value(QStringLiteral("strip_accents"));
    // A null or missing strip_accents follows the lowercase setting.
    m_stripAccents = strip.isBool() ? strip.toBool() : m_lowercase;
    return true;
}

QString WordPieceTokenizer::normalized(const QString &text) const
{
    QString out;
    out.reserve(text.size() + 16);
    const QVector<uint> codes = text.toUcs4();
    for (uint code : codes) {
        // These characters vanish without leaving a blank, so the text on both sides joins up. Tab
        // and line ends are spared here and become blanks below.
        if (code == 0 || code == 0xFFFD || (QChar::category(code) == QChar::Other_Control && code != '\t'
                                            && code != '\n' && code != '\r'))
            continue;
        if (isCjk(code)) {
            out += QLatin1Char(' ');
            out += QString::fromUcs4(&code, 1);
            out += QLatin1Char(' ');
            continue;
        }
        out += QChar::isSpace(code) ? QString(QLatin1Char(' ')) : QString::fromUcs4(&code, 1);
    }
    if (m_lowercase)
        out = out.toLower();
    if (m_stripAccents) {
        // Form D splits an accented letter into the letter and its combining mark, and the loop
        // then drops the mark.
        const QString decomposed = out.normalized(QString::NormalizationForm_D);
        out.clear();
        for (QChar c : decomposed)
            if (c.category() != QChar::Mark_NonSpacing)
                out += c;
    }
    return out;
}

void WordPieceTokenizer::appendWordPieces(const QString &word, std::vector<int32_t> &ids) const
{
    if (word.size() > m_maxWordChars) {
        if (m_unknownId >= 0)
            ids.push_back(m_unknownId);
        return;
    }
    // Pieces are gathered apart from ids, so a word that fails halfway adds one unknown id and
    // none of its matched pieces.
    std::vector<int32_t> pieces;
    int start = 0;
    while (start < word.size()) {
        int end = word.size();
        int32_t found = -1;
        // With "play" and "##ing" in the vocabulary, "playing" shrinks from 7 characters to
        // "play", then start moves to 4 and "##ing" matches the rest.
        while (end > start) {
            const QString piece = (start > 0 ? m_prefix : QString()) + word.mid(start, end - start);
            const auto it = m_vocab.constFind(piece);
            if (it != m_vocab.constEnd()) {
                found = it.value();
                break;
            }
            --end;
        }
        if (found < 0) {
            if (m_unknownId >= 0)
                ids.push_back(m_unknownId);
            return;
        }
        pieces.push_back(found);
        start = end;
    }
    ids.insert(ids.end(), pieces.begin(), pieces.end());
}

std::vector<int32_t> WordPieceTokenizer::encode(const QString &text) const
{
    std::vector<int32_t> ids;
    const QString clean = normalized(text);
    QString word;
    auto flush = [&]() {
        if (!word.isEmpty())
            appendWordPieces(word, ids);
        word.clear();
    };
    for (QChar c : clean) {
        if (c.isSpace()) {
            flush();
        } else if (isPunctuation(c)) {
            // Punctuation ends the word and is a word of its own: "don't" gives "don", "'" and
            // "t".
            flush();
            appendWordPieces(QString(c), ids);
        } else {
            word += c;
        }
    }
    // The last word has no separator behind it to flush it.
    flush();
    return ids;
}
