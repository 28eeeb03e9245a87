/*
 * Runs one statement through the SQLite C API on a handle borrowed from a Qt connection. exec()
 * prepares it and steps to the first row, next() hands that row out before stepping on, and the
 * column readers look at the row the statement stands on. Read columns only after next() returned
 * true. Qt owns the connection, which must stay open as long as this object lives; the object owns
 * just the statement.
 */
#include "SqliteRowScan.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

SqliteRowScan::SqliteRowScan(const QSqlDatabase &db, const QString &statement)
    : m_text(statement)
{
    const QVariant handle = db.isOpen() && db.driver() ? db.driver()->handle() : QVariant();
    // The variant holds a pointer, so constData() points at that pointer. On a mismatch m_handle
    // stays null and exec() returns false.
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        m_handle = *static_cast<sqlite3 *const *>(handle.constData());
}

SqliteRowScan::~SqliteRowScan()
{
    sqlite3_finalize(m_statement);
}

bool SqliteRowScan::exec()
{
    // An object runs its statement once; a second exec() does not rewind.
    if (!m_handle || m_statement)
        return false;
    const void *tail = nullptr;
    // The byte count includes the closing zero: "abc" gives 8. Blank text prepares without error
    // but leaves a null statement, hence the second test.
    if (sqlite3_prepare16_v2(m_handle, m_text.utf16(), int((m_text.size() + 1) * sizeof(QChar)), &m_statement,
                             &tail) != SQLITE_OK
        || !m_statement)
        return false;
    const int step = sqlite3_step(m_statement);
    m_state = step == SQLITE_ROW ? 1 : -1;
    return step == SQLITE_ROW || step == SQLITE_DONE;
}

bool SqliteRowScan::next()
{
    if (m_state == 1) {
        m_state = 0;
        return true;
    }
    if (m_state < 0 || !m_statement)
        return false;
    if (sqlite3_step(m_statement) == SQLITE_ROW)
        return true;
    // Remembering the end matters, as another sqlite3_step() could start the statement over.
    m_state = -1;
    return false;
}

qint64 SqliteRowScan::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

bool SqliteRowScan::utf8Text(int column, Utf8 *utf8) const
{
    const int type = sqlite3_column_type(m_statement, column);
    if (type == SQLITE_NULL) {
        *utf8 = Utf8{};
        return true;
    }
    if (type != SQLITE_TEXT)
        return false;
    // The text is fetched before its size so that the size counts UTF-8 bytes.
    const unsigned char *bytes = sqlite3_column_text(m_statement, column);
    if (!bytes)
        return false;
    *utf8 = Utf8{reinterpret_cast<const char *>(bytes), sqlite3_column_bytes(m_statement, column)};
    return true;
}

// The value's types as the Qt SQLite driver turns them into a QVariant.
QString SqliteRowScan::text(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(m_statement, column)),
                                   sqlite3_column_bytes(m_statement, column)))
            .toString();
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_statement, column))).toString();
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_statement, column)).toString();
    case SQLITE_NULL:
        return QString();
    default:
        return QString(reinterpret_cast<const QChar *>(sqlite3_column_text16(m_statement, column)),
                       sqlite3_column_bytes16(m_statement, column) / int(sizeof(QChar)));
    }
}
