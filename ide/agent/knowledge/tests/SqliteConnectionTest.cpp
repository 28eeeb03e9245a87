/*
 * Exercises a named SQLite connection and a row scan against real database files in a temporary
 * directory that goes away with each test. The first test follows one writable connection from
 * file to file, the second checks a read-only one, its error texts and its release. The last steps
 * a scan and a plain QSqlQuery through the same rows side by side, with the query as the
 * reference. Connection names come from uniqueName(), because Qt keeps connections in one
 * process-wide registry keyed by name.
 */
#include <agent/knowledge/SqliteConnection.h>
#include <agent/knowledge/SqliteRowScan.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writable, with one schema statement. IF NOT EXISTS matters, since the tests run this schema
// again on files that already hold the table.
SqliteConnection::Options withTable()
{
    return {false, {QStringLiteral("CREATE TABLE IF NOT EXISTS t (k TEXT PRIMARY KEY, v TEXT)")}};
}

QString valueOf(SqliteConnection &connection, const QString &key)
{
    QSqlQuery query = connection.prepared(QStringLiteral("SELECT v FROM t WHERE k = :k"), {{":k", key}});
    return query.exec() && query.next() ? query.value(0).toString() : QStringLiteral("<none>");
}

// A plain INSERT, so a key that is already there makes it fail. The error text is written only on
// failure and only if the caller passed a string.
bool put(SqliteConnection &connection, const QString &key, const QString &value, QString *error = nullptr)
{
    QSqlQuery query =
        connection.prepared(QStringLiteral("INSERT INTO t (k, v) VALUES (:k, :v)"), {{":k", key}, {":v", value}});
    if (query.exec())
        return true;
    if (error)
        *error = SqliteConnection::errorText(query);
    return false;
}

TEST(SqliteConnection, OpensWithItsSchemaKeepsAnOpenFileAndFollowsAFileMadeAnew)
{
    QTemporaryDir box;
    const QString first = box.filePath("first.db");
    SqliteConnection connection(SqliteConnection::uniqueName("sqlite_test_"), withTable());
    ASSERT_TRUE(connection.open(first));
    // The quote and semicolon would end the literal and start a second statement if the text were
    // pasted into the SQL.
    const QString text = QStringLiteral("it's'; DROP TABLE t; --");
    ASSERT_TRUE(put(connection, "a", text));
    EXPECT_EQ(valueOf(connection, "a"), text) << "values are bound, never spliced into the statement";
    // Opening the path that is already open must leave the stored row readable.
    ASSERT_TRUE(connection.open(first));
    EXPECT_EQ(valueOf(connection, "a"), text);

    QString error;
    // k is the primary key, so a second "a" is refused. The text must begin with SQLite's own
    // message, with nothing put before it.
    EXPECT_FALSE(put(connection, "a", "again", &error));
    EXPECT_TRUE(error.startsWith("UNIQUE constraint failed")) << error.toStdString();

    const QString second = box.filePath("second.db");
    ASSERT_TRUE(connection.open(second));
    EXPECT_EQ(valueOf(connection, "a"), "<none>") << "the schema is there on the other file";
    EXPECT_EQ(connection.database().databaseName(), second);

    // Deleted behind the connection's back: the next open makes the file anew, and what is
    // written there is in the file that every other connection opens.
    ASSERT_TRUE(QFile::remove(second));
    ASSERT_TRUE(connection.open(second));
    ASSERT_TRUE(put(connection, "b", "kept"));
    // Where a removed file stays usable through an open handle, the first connection could read
    // its own row back from the old file; only a second one opening the path proves where the row
    // went.
    SqliteConnection other(SqliteConnection::uniqueName("sqlite_test_"), withTable());
    ASSERT_TRUE(other.open(second));
    EXPECT_EQ(valueOf(other, "b"), "kept");
}

TEST(SqliteConnection, ReadOnlyErrorTextsAndAFailingTableToldOnce)
{
    QTemporaryDir box;
    const QString path = box.filePath("index.db");
    {
        SqliteConnection writer(SqliteConnection::uniqueName("sqlite_test_"), withTable());
        ASSERT_TRUE(writer.open(path));
        ASSERT_TRUE(put(writer, "a", "1"));
    }
    // The writer's scope has ended by now, so the row must come from the file. A read-only
    // connection brings no schema statements.
    SqliteConnection reader(SqliteConnection::uniqueName("sqlite_test_"), {true, {}});
    EXPECT_FALSE(reader.open(QString()));
    EXPECT_FALSE(reader.open(box.filePath("missing.db"))) << "a read-only connection makes no file";
    ASSERT_TRUE(reader.open(path));
    EXPECT_EQ(valueOf(reader, "a"), "1");
    QString error;
    EXPECT_FALSE(put(reader, "b", "2", &error));
    EXPECT_TRUE(error.contains("readonly")) << error.toStdString();

    QSqlQuery broken(reader.database());
    EXPECT_FALSE(broken.exec(QStringLiteral("SELECT * FROM no_such_table")));
    EXPECT_TRUE(SqliteConnection::errorText(broken).startsWith("no such table: no_such_table"));
    // The first question about a name answers true and a repeat answers false; another name is
    // counted on its own.
    EXPECT_TRUE(reader.firstFailureOf("no_such_table"));
    EXPECT_FALSE(reader.firstFailureOf("no_such_table"));
    EXPECT_TRUE(reader.firstFailureOf("other"));

    // Copied before release(), so that the registry can be asked for the name afterwards.
    const QString name = reader.name();
    EXPECT_TRUE(QSqlDatabase::contains(name));
    reader.release();
    EXPECT_FALSE(QSqlDatabase::contains(name));
    EXPECT_NE(SqliteConnection::uniqueName("p"), SqliteConnection::uniqueName("p"));
}

// A scan reads each value as QSqlQuery would give it, text columns also as
// SQLite's bytes, and runs and fails as QSqlQuery::exec() and next() do.
TEST(SqliteConnection, ARowScanReadsValuesAsQSqlQueryGivesThem)
{
    QTemporaryDir box;
    // The column has no declared type, so SQLite converts nothing: 42 stays an integer, -1.5 a
    // real and the last value a blob.
    SqliteConnection connection(SqliteConnection::uniqueName("sqlite_test_"),
                                {false, {QStringLiteral("CREATE TABLE v (x)")}});
    ASSERT_TRUE(connection.open(box.filePath("values.db")));
    QSqlQuery insert(connection.database());
    ASSERT_TRUE(insert.exec(QString::fromUtf8("INSERT INTO v (x) VALUES ('pump'), ('Ventil \xc3\x9c'), (''), (NULL), "
                                              "(42), (-1.5), (1e300), (X'41FF42')")));
    // Text and NULL are expected as bytes, with a null pointer marking NULL apart from the empty
    // string. Numbers and the blob must be refused by utf8Text().
    const struct
    {
        bool asBytes;
        const char *bytes;
    } expected[] = {{true, "pump"}, {true, "Ventil \xc3\x9c"}, {true, ""}, {true, nullptr},
                    {false, nullptr}, {false, nullptr}, {false, nullptr}, {false, nullptr}};
    // The fixed order keeps both cursors on the same row and lets the row number index the
    // expected table.
    const QString statement = QStringLiteral("SELECT rowid, x FROM v ORDER BY rowid");
    QSqlQuery query(connection.database());
    ASSERT_TRUE(query.exec(statement));
    SqliteRowScan scan(connection.database(), statement);
    ASSERT_TRUE(scan.exec());
    int rows = 0;
    while (scan.next()) {
        ASSERT_TRUE(query.next());
        // Stops the test before an extra row could index past the eight expected entries.
        ASSERT_LT(rows, 8);
        EXPECT_EQ(scan.integer(0), query.value(0).toLongLong());
        SqliteRowScan::Utf8 utf8;
        ASSERT_EQ(scan.utf8Text(1, &utf8), expected[rows].asBytes) << rows;
        if (expected[rows].asBytes) {
            EXPECT_EQ(utf8.bytes == nullptr, expected[rows].bytes == nullptr) << rows;
            EXPECT_EQ(QByteArray(utf8.bytes, utf8.size), QByteArray(expected[rows].bytes)) << rows;
        }
        const QString text = scan.text(1);
        EXPECT_EQ(text, query.value(1).toString()) << rows;
        // QString compares null and empty as equal, so NULL and '' need this separate check.
        EXPECT_EQ(text.isNull(), query.value(1).toString().isNull()) << rows;
        ++rows;
    }
    EXPECT_EQ(rows, 8);
    EXPECT_FALSE(query.next());
    EXPECT_FALSE(scan.next()) << "the rows stay ended";

    // No rows is still a successful exec(); a missing table or an invalid database makes exec()
    // itself fail.
    SqliteRowScan none(connection.database(), QStringLiteral("SELECT x FROM v WHERE 0"));
    EXPECT_TRUE(none.exec());
    EXPECT_FALSE(none.next());
    SqliteRowScan missing(connection.database(), QStringLiteral("SELECT x FROM no_such_table"));
    EXPECT_FALSE(missing.exec());
    EXPECT_FALSE(missing.next());
    SqliteRowScan closed(QSqlDatabase(), statement);
    EXPECT_FALSE(closed.exec());
}

} // namespace
