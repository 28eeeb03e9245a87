#pragma once

#include <QByteArray>

#include <vector>

// IL lines, one per instruction form and operand kind, with their exact code
// words and the IL that the decoder gives back for those words (the line
// itself unless the case says otherwise: the words carry values, not the
// literal's spelling, and headers carry no names).
struct AssemblyCase
{
    const char *name;
    const char *il;
    std::vector<int> words;
    const char *decoded = nullptr;
    // False where the decoded text does not assemble to the same words: a
    // block header without its name, a call marker without its unused operand.
    bool decodesToSameWords = true;
};

const std::vector<AssemblyCase> &assemblyCases();

// The 16-bit words of a byte array written low byte first.
inline std::vector<int> wordsOf(const QByteArray &bytes)
{
    std::vector<int> words;
    for (int i = 0; i + 1 < bytes.size(); i += 2)
        words.push_back(quint8(bytes.at(i)) | quint8(bytes.at(i + 1)) << 8);
    return words;
}
