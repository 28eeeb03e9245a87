#pragma once

#include <QString>

// What the loop reads of a text-only reply.
namespace ReplyText {

// Asks the user something: a question mark (also the full-width one) or a Chinese request phrase.
bool looksLikeQuestion(const QString &text);
// Trimmed, white space runs as one blank, at most 240 characters: the digest stall detection compares.
QString normalizeReplyText(const QString &text);
// Shared two-character substrings over their union; 1 for equal texts, 0 when either is empty.
double replySimilarity(const QString &a, const QString &b);

} // namespace ReplyText
