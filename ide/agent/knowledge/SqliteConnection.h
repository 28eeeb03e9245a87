#pragma once

#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstddef>
#include <initializer_list>
#include <utility>

// One SQLite connection of the knowledge indexes under a name of its own:
// opened on a file with the same flags and schema each time, its statements
// prepared with bound values, its errors as texts, and a failing table told
// once. A per-thread connection is a thread_local instance under
// uniqueName(): a pool thread that ends takes its connection with it, and a
// name is never handed out twice, so no thread ever talks through another
// thread's connection.
//
// A thread's locals are destroyed after QThread::wait() has returned to the
// thread that waits, so a pool thread ending with the application can still be
// in its destructor while the program's statics, the SQL connection list among
// them, are torn down. The destructor therefore leaves a connection alone once
// the application is closing (the process is ending; nothing is lost), and a
// thread that must end with its connection closed releases it itself first.
class SqliteConnection
{
public:
    struct Options
    {
        bool readOnly = false;
        // Run on every (re)open: a connection re-pointed to another file, or to one
        // made anew, finds its tables.
        QStringList schema;

        // A read-write connection with these schema statements.
        template<std::size_t N>
        static Options withSchema(const char *const (&statements)[N])
        {
            Options options;
            for (const char *statement : statements)
                options.schema << QLatin1String(statement);
            return options;
        }
    };
    using Binding = std::pair<QString, QVariant>;

    // A name never handed out before.
    static QString uniqueName(const QString &prefix);

    SqliteConnection(const QString &name, const Options &options);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    // Opens the file at path, or keeps the connection that is open on it. A file
    // deleted behind the connection's back is opened anew: writes into the
    // unlinked one would be seen by no other connection.
    bool open(const QString &path);
    // The connection; with open true a closed one is opened on its file.
    QSqlDatabase database(bool open = false) const;
    const QString &name() const { return m_name; }
    // Closes and unregisters the connection; the next open registers it anew.
    void release();

    // A statement prepared on this connection with its values bound, not yet run.
    QSqlQuery prepared(const QString &statement, std::initializer_list<Binding> values) const;
    // True for the first failure of a table of the open file; later ones are not told again.
    bool firstFailureOf(const QString &table);

    // The first non-blank of the error's texts.
    static QString errorText(const QSqlQuery &query);

private:
    QString m_name;
    Options m_options;
    bool m_registered = false;
    QSet<QString> m_failedTables;
};
