#pragma once

#include <QCoreApplication>
#include <QString>

// The one text for a keyword written where a declaration names a variable (VAR on : BOOL;), in the
// editor's check as in the compiler's: both refuse it there.
inline QString keywordAsNameMessage(const QString &word)
{
    return QCoreApplication::translate("StKeywordName",
                                       "\"%1\" is a keyword of Structured Text and names no variable: choose another "
                                       "name")
        .arg(word);
}
