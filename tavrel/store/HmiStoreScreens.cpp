// The screens of a store: made, listed and written through one rule, so that a
// screen exists exactly when the index lists it.
#include "HmiProjectStore.h"

#include <QCoreApplication>

namespace {

// Joins folder and id as they come: no characters are checked here, so the id should have passed
// hmiScreenIdFault first.
QString screenFilePath(const QString &kind, const QString &screenId)
{
    return hmiScreenFolder(kind) + QLatin1Char('/') + screenId + QStringLiteral(".json");
}

} // namespace

// Empty means no objection. An id the index already holds in exactly this spelling also gives
// empty, so this alone does not tell whether the screen exists.
QString HmiProjectStore::screenRefusal(const QString &screenId) const
{
    const QString fault = hmiScreenIdFault(screenId);
    if (!fault.isEmpty())
        return fault;
    const int held = m.index.indexOfScreen(screenId);
    if (held < 0 || m.index.screens.at(held).screenId == screenId)
        return QString();
    const QString holder = m.index.screens.at(held).screenId;
    // The index matched two ids that differ even without case, which leaves the Unicode form as
    // the difference.
    if (holder.compare(screenId, Qt::CaseInsensitive) != 0)
        return QCoreApplication::translate("HmiManagerFrame",
                                           "The screen '%1' already exists; it is the same text in another Unicode "
                                           "form and would look the same in every list.")
            .arg(holder);
    return QCoreApplication::translate("HmiManagerFrame",
                                       "The screen '%1' already exists; screen ids must differ in more than case.")
        .arg(holder);
}

// The entry at except does not count, so a screen can keep its own file; -1 leaves none out.
QString HmiProjectStore::freeScreenFile(const QString &kind, const QString &screenId, int except) const
{
    auto named = [this, except](const QString &file) {
        for (int i = 0; i < m.index.screens.size(); ++i) {
            if (i != except && m.index.screens.at(i).file.compare(file, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    QString file = screenFilePath(kind, screenId);
    // With Main.json and main_2.json listed, the id main gets main_3.json.
    for (int n = 2; named(file); ++n)
        file = screenFilePath(kind, screenId + QLatin1Char('_') + QString::number(n));
    return file;
}
