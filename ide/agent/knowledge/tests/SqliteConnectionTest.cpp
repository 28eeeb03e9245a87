#include <agent/knowledge/SqliteConnection.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

SqliteConnection::Options withTable()
{
    return {false, {QStringLiteral("CREATE TABLE IF NOT EXISTS t (k TEXT PRIMARY KEY, v TEXT)")}};
}

QString valueOf(SqliteConnection &connection, const QString &key)
{
    QSqlQuery query = connection.prepared(QStringLiteral("SELECT v FROM t WHERE k = :k"), {{":k", key}});
    return query.exec() && query.next() ? query.value(0).toString() : QStringLiteral("<none>");
}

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
    const QString text = QStringLiteral("it's'; DROP TABLE t; --");
    ASSERT_TRUE(put(connection, "a", text));
    EXPECT_EQ(valueOf(connection, "a"), text) << "values are bound, never spliced into the statement";
    ASSERT_TRUE(connection.open(first));
    EXPECT_EQ(valueOf(connection, "a"), text);

    QString error;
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
    EXPECT_TRUE(reader.firstFailureOf("no_such_table"));
    EXPECT_FALSE(reader.firstFailureOf("no_such_table"));
    EXPECT_TRUE(reader.firstFailureOf("other"));

    const QString name = reader.name();
    EXPECT_TRUE(QSqlDatabase::contains(name));
    reader.release();
    EXPECT_FALSE(QSqlDatabase::contains(name));
    EXPECT_NE(SqliteConnection::uniqueName("p"), SqliteConnection::uniqueName("p"));
}

} // namespace
