#pragma once

#include "GlobalParamItem.h"

#include <QMap>
#include <QObject>
#include <QString>

// Outcome of reading or writing global_params.xml. The message is a
// translated sentence the caller can show as it is.
struct [[nodiscard]] ParamFileResult
{
    enum Status { Ok, Missing, Unreadable, Damaged, WriteFailed };
    Status status = Ok;
    QString message;
    bool ok() const { return status == Ok; }
};

// The table of the IDE's application-wide parameters, keyed by name. Every
// table holds the same keys; values change only through load and setValue.
class Global_Param : public QObject
{
    Q_OBJECT
public:
    // The user's own file over the installation's defaults.
    Global_Param();
    // Only filePath is written; defaultsFilePath, when given, is read first.
    explicit Global_Param(const QString &filePath, const QString &defaultsFilePath = QString());
    ~Global_Param() override;

    // global_params.xml in the user's configuration folder.
    static QString defaultFilePath();
    // setting/global_params.xml under the application folder: the installation's
    // defaults, shared by every user and never written by the IDE.
    static QString installationFilePath();
    QString filePath() const { return m_filePath; }
    QString defaultsFilePath() const { return m_defaultsFilePath; }
    // Values kept for a restart belong to the file they were stored in.
    void setFilePath(const QString &filePath)
    {
        m_filePath = filePath;
        m_storedForRestart.clear();
    }

    const QMap<QString, GlobalParamItem *> &items() const { return m_items; }
    GlobalParamItem *item(const QString &key) const { return m_items.value(key); }
    // The current value, invalid for a key the table does not hold.
    QVariant value(const QString &key) const;

    // Lays the defaults file's values, then the file's values over the table;
    // the result is the file's. On any failure every value keeps what it had;
    // a damaged file is kept beside it as ".damaged" so the next save cannot
    // destroy what may still be recovered (a damaged defaults file is only
    // passed over).
    ParamFileResult load();
    // Writes the whole table; the old file stays intact when writing fails.
    ParamFileResult save() const;
    // Sets one value and saves the whole table at once.
    ParamFileResult setValue(const QString &key, const QVariant &value);
    // A value the settings dialog stored for a parameter that takes effect
    // only after a restart: the table keeps its own value, and every later
    // save writes this one, so the next start still finds it. A value equal
    // to the table's own drops the kept one.
    void keepStoredUntilRestart(const QString &key, const QVariant &value);

    bool operator==(const Global_Param &other) const;
    bool operator!=(const Global_Param &other) const { return !(*this == other); }

private:
    GlobalParamItem *addItem(const QString &key, const QString &group, const QString &label,
                             const QVariant &value, bool needRestart = false,
                             const QVariant &minimum = QVariant(), const QVariant &maximum = QVariant());
    void buildTable();
    ParamFileResult readFile(const QString &filePath, bool keepDamagedCopy);

    QMap<QString, GlobalParamItem *> m_items;
    QMap<QString, QVariant> m_storedForRestart;
    QString m_filePath;
    QString m_defaultsFilePath;
    int m_nextOrder = 0;
};
