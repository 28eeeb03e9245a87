#pragma once

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QString>

// A thread's SQL connection name that lives exactly as long as the thread:
// a pool thread that ends takes its connection with it, and a name is never
// handed out twice, so no thread ever talks through another thread's
// connection. Use one thread_local instance per database.
//
// A thread's locals are destroyed after QThread::wait() has returned to the
// thread that waits, so a pool thread ending with the application can still be
// in its destructor while the program's statics, the SQL connection list among
// them, are torn down. The destructor therefore leaves a connection alone once
// the application is closing (the process is ending; nothing is lost), and a
// thread that must end with its connection closed releases it itself first.
class ThreadSqlConnection
{
public:
    explicit ThreadSqlConnection(const QString &prefix)
    {
        static QAtomicInteger<quint64> next(0);
        name = prefix + QString::number(++next);
    }
    ~ThreadSqlConnection()
    {
        if (!QCoreApplication::closingDown())
            release();
    }

    // Registers this thread's connection under its name.
    QSqlDatabase add(const QString &driver)
    {
        registered = true;
        return QSqlDatabase::addDatabase(driver, name);
    }

    // Closes and unregisters the connection; the next use registers it anew.
    void release()
    {
        if (!registered)
            return;
        registered = false;
        if (!QSqlDatabase::contains(name))
            return;
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    QString name;

private:
    bool registered = false;
};
