/*
 * Keeps one named entry in Qt's SQL connection list and points it at one file after another.
 * open() adds the name on first use and runs the schema on each fresh open. database() and
 * prepared() look the connection up by name, so no handle is held as a member. prepared() and
 * firstFailureOf() do not open the file, so open() has to come first.
 */
#include "SqliteConnection.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlError>

namespace {

const QString kDriver = QStringLiteral("QSQLITE");

} // namespace

QString SqliteConnection::uniqueName(const QString &prefix)
{
    static QAtomicInteger<quint64> next(0);
    // One counter serves all prefixes: "a" and then "b" give "a1" and "b2".
    return prefix + QString::number(++next);
}

SqliteConnection::SqliteConnection(const QString &name, const Options &options)
    : m_name(name)
    , m_options(options)
{
}

SqliteConnection::~SqliteConnection()
{
    if (!QCoreApplication::closingDown())
        release();
}

bool SqliteConnection::open(const QString &path)
{
    if (path.isEmpty())
        return false;
    QSqlDatabase db;
    if (m_registered && QSqlDatabase::contains(m_name)) {
        db = QSqlDatabase::database(m_name, false);
        // Paths are compared as texts, so another spelling of the same file closes and reopens it.
        if (db.isOpen() && db.databaseName() == path && QFileInfo::exists(path))
            return true;
        db.close();
    } else {
        db = QSqlDatabase::addDatabase(kDriver, m_name);
        m_registered = true;
        // The option must be set before the open to take effect; it stays with the name when
        // open() is called again.
        if (m_options.readOnly)
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    }
    db.setDatabaseName(path);
    if (!db.open())
        return false;
    QSqlQuery query(db);
    for (const QString &statement : m_options.schema)
        query.exec(statement);
    return true;
}

QSqlDatabase SqliteConnection::database(bool open) const
{
    return QSqlDatabase::database(m_name, open);
}

void SqliteConnection::release()
{
    if (!m_registered)
        return;
    m_registered = false;
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        // The handle must go out of scope before removeDatabase(), which expects no copy or query
        // of the connection in use.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

QSqlQuery SqliteConnection::prepared(const QString &statement, std::initializer_list<Binding> values) const
{
    QSqlQuery query(database());
    query.prepare(statement);
    for (const Binding &value : values)
        query.bindValue(value.first, value.second);
    return query;
}

bool SqliteConnection::firstFailureOf(const QString &table)
{
    // The file is part of the key, so the same table in another file is told again.
    const QString key = database().databaseName() + QLatin1Char('|') + table;
    if (m_failedTables.contains(key))
        return false;
    m_failedTables.insert(key);
    return true;
}

QString SqliteConnection::errorText(const QSqlQuery &query)
{
    const QSqlError error = query.lastError();
    for (const QString &text : {error.text(), error.databaseText(), error.driverText()}) {
        if (!text.trimmed().isEmpty())
            return text.trimmed();
    }
    return QStringLiteral("SQL error type=%1").arg(int(error.type()));
}
