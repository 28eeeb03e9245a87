#pragma once

#include <QString>
#include <QtGlobal>

class QSqlDatabase;
struct sqlite3;
struct sqlite3_stmt;

// A read of many rows straight from the SQLite handle of an open Qt
// connection, for a scan that must not pay for a QVariant and a UTF-16 copy of
// every value: a text column is read as the bytes SQLite holds, or as exactly
// the text QSqlQuery::value().toString() gives. The statement is a constant
// text without bound values, and it runs and fails as QSqlQuery::exec() and
// next() would: exec() steps to the first row, and a step that fails later
// ends the rows.
class SqliteRowScan
{
public:
    SqliteRowScan(const QSqlDatabase &db, const QString &statement);
    ~SqliteRowScan();
    SqliteRowScan(const SqliteRowScan &) = delete;
    SqliteRowScan &operator=(const SqliteRowScan &) = delete;

    // False when the statement cannot be prepared or its first step fails.
    bool exec();
    // The next row; false after the last one or at a failing step.
    bool next();

    qint64 integer(int column) const;
    // A text (or NULL) column as the UTF-8 bytes SQLite holds (null for NULL);
    // false, and *utf8 untouched, for a value of another type. The bytes stay
    // valid until the next step or the next read of the column.
    struct Utf8
    {
        const char *bytes = nullptr;
        int size = 0;
    };
    bool utf8Text(int column, Utf8 *utf8) const;
    // As QSqlQuery::value(column).toString() on the same row.
    QString text(int column) const;

private:
    sqlite3 *m_handle = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    QString m_text;
    // 1: the first row waits for next(); 0: step on; -1: the rows ended.
    int m_state = 0;
};
