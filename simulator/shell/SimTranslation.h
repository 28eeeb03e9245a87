#pragma once

#include <QString>
#include <QStringList>

class QTranslator;

// The language of the simulator's texts. They are written in Chinese; any
// other language gets the English catalogue. The IDE passes its own language
// with --language; a simulator started by hand follows the desktop's.
class SimTranslation
{
public:
    // The value of --language (either "--language X" or "--language=X"), or
    // the desktop's locale name when the option is absent.
    static QString languageOf(const QStringList &arguments);
    // Installs the catalogue of that language into the application and
    // returns it (the application owns it); null when it cannot be loaded.
    static QTranslator *install(const QString &language);
    static bool isChinese(const QString &language);
};
