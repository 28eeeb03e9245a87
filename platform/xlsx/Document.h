#pragma once

#include "AbstractSheet.h"
#include "Workbook.h"
#include "Worksheet.h"

#include <QObject>
#include <memory>

namespace QXlsx {

// A workbook read from or written to an .xlsx file. Only worksheets are
// kept; shared and inline strings, numbers, booleans, solid fills and the
// locked flag of cells survive a round trip.
class Document : public QObject
{
public:
    explicit Document(QObject *parent = nullptr);
    // Reads the file; a file that is missing or no workbook leaves the
    // document without a loaded package (isLoadPackage false, no sheets).
    explicit Document(const QString &fileName, QObject *parent = nullptr);
    ~Document() override;

    bool isLoadPackage() const { return m_loaded; }
    QString errorString() const { return m_error; }

    bool addSheet(const QString &name = QString(), AbstractSheet::SheetType type = AbstractSheet::ST_WorkSheet);
    bool selectSheet(const QString &name);
    QStringList sheetNames() const { return m_workbook->sheetNames(); }
    Worksheet *currentWorksheet() const;
    Workbook *workbook() const { return m_workbook.get(); }

    bool write(int row, int column, const QVariant &value, const Format &format = Format());
    QVariant read(int row, int column) const;

    bool saveAs(const QString &fileName);

private:
    bool load(const QString &fileName);

    std::unique_ptr<Workbook> m_workbook;
    Worksheet *m_current = nullptr;
    bool m_loaded = false;
    QString m_error;
};

} // namespace QXlsx
