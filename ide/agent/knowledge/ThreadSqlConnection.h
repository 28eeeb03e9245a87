#pragma once

#include <QAtomicInteger>
#include <QSqlDatabase>
#include <QString>

// A thread's SQL connection name that lives exactly as long as the thread:
// a pool thread that ends takes its connection with it, and a name is never
// handed out twice, so no thread ever talks through another thread's
// connection. Use one thread_local instance per database.
class ThreadSqlConnection
{
public:
    explicit ThreadSqlConnection(const QString &prefix)
    {
        static QAtomicInteger<quint64> next(0);
        name = prefix + QString::number(++next);
    }
    ~ThreadSqlConnection() { release(); }

    // Closes and unregisters the connection; the next use registers it anew.
    void release()
    {
        if (!QSqlDatabase::contains(name))
            return;
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    QString name;
};
