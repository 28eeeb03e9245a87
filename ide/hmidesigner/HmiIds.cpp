#include "HmiIds.h"

#include <QCoreApplication>

#include <QTableWidget>

bool isValidHmiId(const QString &id)
{
    if (id.isEmpty())
        return false;
    for (const QChar c : id) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('_'))
            return false;
    }
    return true;
}

QString hmiScreenIdFault(const QString &id)
{
    if (!isValidHmiId(id))
        return QCoreApplication::translate("HmiManagerFrame", "Invalid screen id.");
    const int bytes = id.toUtf8().size();
    if (bytes > kMaxScreenIdBytes)
        return QCoreApplication::translate("HmiManagerFrame",
                                           "The screen id is %1 bytes long; at most %2 bytes (UTF-8) fit the "
                                           "name of its file.")
            .arg(bytes)
            .arg(kMaxScreenIdBytes);
    return QString();
}

bool isBuiltinSceneType(const QString &type)
{
    return type.trimmed().startsWith(QLatin1String("Scene_"), Qt::CaseInsensitive);
}

QString hmiFreshId(const QString &base, const QString &prefix, const std::function<bool(const QString &)> &inUse)
{
    const QString stem = isValidHmiId(base) ? base : prefix;
    if (!inUse(stem))
        return stem;
    for (int n = 2;; ++n) {
        const QString candidate = stem + QLatin1Char('_') + QString::number(n);
        if (!inUse(candidate))
            return candidate;
    }
}

QString selectedRowId(const QTableWidget *table)
{
    if (!table || table->currentRow() < 0)
        return QString();
    const QTableWidgetItem *item = table->item(table->currentRow(), 0);
    return item ? item->text() : QString();
}
