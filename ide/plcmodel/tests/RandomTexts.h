#pragma once

#include <QString>
#include <QStringList>

#include <random>

// `count` texts of up to `longest` characters drawn from `alphabet`, the same for one seed: the
// inputs of a test that compares a quick reading of texts with a plain one.
inline QStringList randomTexts(const QString &alphabet, int count, int longest, unsigned seed)
{
    std::mt19937 random(seed);
    QStringList texts;
    for (int n = 0; n < count; ++n) {
        QString text;
        const int length = int(random() % unsigned(longest + 1));
        for (int i = 0; i < length; ++i)
            text += alphabet.at(int(random() % unsigned(alphabet.size())));
        texts << text;
    }
    return texts;
}
