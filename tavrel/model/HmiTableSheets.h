#pragma once

// Tags, alarms, users and locale texts as spreadsheet-shaped tables: export
// writes the canonical titles, import finds columns by their accepted titles.
// Failures are issue codes: "missing_id", "no_rows", "missing_key",
// "no_language" and "null_dest".

#include <tavrel/TavrelExport.h>
#include <tavrel/model/HmiModel.h>

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

struct TAVREL_EXPORT HmiTableSheet
{
    QStringList header;
    QVector<QStringList> rows;
};

// The export macro and a standard attribute cannot share one declaration.
struct [[nodiscard]] HmiTableApplyResult;
struct TAVREL_EXPORT HmiTableApplyResult
{
    bool ok = false;
    QString error;
    int imported = 0;
    int added = 0;
    int updated = 0;
    int skipped = 0;
};

TAVREL_EXPORT HmiTableSheet hmiTagsToRows(const QVector<HmiTag> &tags);
TAVREL_EXPORT HmiTableSheet hmiAlarmsToRows(const QVector<HmiAlarmDef> &alarms);
TAVREL_EXPORT HmiTableSheet hmiUsersToRows(const QVector<HmiUser> &users);
TAVREL_EXPORT HmiTableSheet hmiLocalesToRows(const HmiLocales &locales);

TAVREL_EXPORT HmiTableApplyResult hmiApplyTagRows(const QStringList &header, const QVector<QStringList> &rows,
                                                  QVector<HmiTag> *destination, bool replace,
                                                  const QString &defaultConnectionId,
                                                  const QHash<QString, HmiAddressSchema> &schemas);
TAVREL_EXPORT HmiTableApplyResult hmiApplyAlarmRows(const QStringList &header, const QVector<QStringList> &rows,
                                                    QVector<HmiAlarmDef> *destination, bool replace);
TAVREL_EXPORT HmiTableApplyResult hmiApplyUserRows(const QStringList &header, const QVector<QStringList> &rows,
                                                   QVector<HmiUser> *destination, bool replace);
TAVREL_EXPORT HmiTableApplyResult hmiApplyLocaleRows(const QStringList &header, const QVector<QStringList> &rows,
                                                     HmiLocales *destination, bool replace);

TAVREL_EXPORT QString hmiTagRowsIssue(const QStringList &header, const QVector<QStringList> &rows);
TAVREL_EXPORT QString hmiAlarmRowsIssue(const QStringList &header, const QVector<QStringList> &rows);
TAVREL_EXPORT QString hmiUserRowsIssue(const QStringList &header, const QVector<QStringList> &rows);
TAVREL_EXPORT QString hmiLocaleRowsIssue(const QStringList &header, const QVector<QStringList> &rows);
