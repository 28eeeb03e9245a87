/*
 * Gives each of the four kinds of project data the same three operations: export to a sheet,
 * import into a destination the caller owns, and a check of a sheet on its own. A sheet's two
 * parts are passed separately to import and check, so an exported sheet can be fed straight back.
 * Import reports through a result struct, while the check returns just a text.
 */
#pragma once

// Tags, alarms, users and locale texts as spreadsheet-shaped tables: export
// writes the canonical titles, import finds columns by their accepted titles.
// Failures are issue codes: "missing_id", "no_rows", "missing_key",
// "no_language" and "null_dest".

#include <tavrel/TavrelModelExport.h>
#include <tavrel/model/HmiModel.h>

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

struct TAVREL_MODEL_EXPORT HmiTableSheet
{
    // Titles are kept apart from the data, so the first entry of rows is already a data row.
    QStringList header;
    QVector<QStringList> rows;
};

// The export macro and a standard attribute cannot share one declaration.
struct [[nodiscard]] HmiTableApplyResult;
struct TAVREL_MODEL_EXPORT HmiTableApplyResult
{
    // Starts false, so a result that nobody filled in reads as a failure with zero counts, not as
    // an empty success.
    bool ok = false;
    QString error;
    int imported = 0;
    int added = 0;
    int updated = 0;
    int skipped = 0;
};

TAVREL_MODEL_EXPORT HmiTableSheet hmiTagsToRows(const QVector<HmiTag> &tags);
TAVREL_MODEL_EXPORT HmiTableSheet hmiAlarmsToRows(const QVector<HmiAlarmDef> &alarms);
TAVREL_MODEL_EXPORT HmiTableSheet hmiUsersToRows(const QVector<HmiUser> &users);
TAVREL_MODEL_EXPORT HmiTableSheet hmiLocalesToRows(const HmiLocales &locales);

// Tag import alone takes a default connection id and address schemas; the other three need just
// the sheet, the destination and the replace flag.
TAVREL_MODEL_EXPORT HmiTableApplyResult hmiApplyTagRows(const QStringList &header, const QVector<QStringList> &rows,
                                                  QVector<HmiTag> *destination, bool replace,
                                                  const QString &defaultConnectionId,
                                                  const QHash<QString, HmiAddressSchema> &schemas);
TAVREL_MODEL_EXPORT HmiTableApplyResult hmiApplyAlarmRows(const QStringList &header, const QVector<QStringList> &rows,
                                                    QVector<HmiAlarmDef> *destination, bool replace);
TAVREL_MODEL_EXPORT HmiTableApplyResult hmiApplyUserRows(const QStringList &header, const QVector<QStringList> &rows,
                                                   QVector<HmiUser> *destination, bool replace);
TAVREL_MODEL_EXPORT HmiTableApplyResult hmiApplyLocaleRows(const QStringList &header, const QVector<QStringList> &rows,
                                                     HmiLocales *destination, bool replace);

// The four checks receive no destination and take their input by const reference, so they can run
// before an import without touching the project.
TAVREL_MODEL_EXPORT QString hmiTagRowsIssue(const QStringList &header, const QVector<QStringList> &rows);
TAVREL_MODEL_EXPORT QString hmiAlarmRowsIssue(const QStringList &header, const QVector<QStringList> &rows);
TAVREL_MODEL_EXPORT QString hmiUserRowsIssue(const QStringList &header, const QVector<QStringList> &rows);
TAVREL_MODEL_EXPORT QString hmiLocaleRowsIssue(const QStringList &header, const QVector<QStringList> &rows);
