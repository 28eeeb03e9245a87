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
    explicit Global_Param(const QString &filePath = defaultFilePath());
    ~Global_Param() override;

    // setting/global_params.xml under the application folder.
    static QString defaultFilePath();
    QString filePath() const { return m_filePath; }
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

    // Lays the file's values over the table. On any failure every value
    // keeps what it had; a damaged file is kept beside it as ".damaged" so
    // the next save cannot destroy what may still be recovered.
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

    QMap<QString, GlobalParamItem *> m_items;
    QMap<QString, QVariant> m_storedForRestart;
    QString m_filePath;
    int m_nextOrder = 0;
};
