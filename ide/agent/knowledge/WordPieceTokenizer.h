#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <vector>

// The WordPiece tokenizer of a tokenizer.json file: the BERT normaliser
// (lower case and accents stripped unless switched off, Chinese characters
// split), the split at blanks and punctuation, and the greedy longest match
// against the vocabulary with its continuation prefix.
class WordPieceTokenizer
{
public:
    // False with *error when the text is no WordPiece tokenizer file.
    bool load(const QByteArray &json, QString *error);
    // The ids of the text without special tokens.
    std::vector<int32_t> encode(const QString &text) const;

private:
    QString normalized(const QString &text) const;
    void appendWordPieces(const QString &word, std::vector<int32_t> &ids) const;

    QHash<QString, int32_t> m_vocab;
    QString m_prefix = QStringLiteral("##");
    int32_t m_unknownId = -1;
    int m_maxWordChars = 100;
    bool m_lowercase = true;
    bool m_stripAccents = true;
};
