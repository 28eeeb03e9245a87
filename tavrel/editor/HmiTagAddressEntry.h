#pragma once

// The address section of the tag editor: register area, offset and bit from
// the connection's address schema, or the whole address typed when the
// schema lists no areas.

#include <tavrel/TavrelExport.h>
#include <tavrel/model/HmiModel.h>

#include <QString>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QSpinBox;
class QWidget;
struct HmiTagEditContext;

TAVREL_EXPORT QString hmiAddressExamples(const HmiAddressSchema &schema, const QString &driver);
TAVREL_EXPORT QString hmiExplainAddressError(const QString &error, const HmiAddressSchema &schema,
                                             const QString &driver, const QString &connectionId);
TAVREL_EXPORT QString hmiSelectedAreaPrefix(const QComboBox *areaList);

class HmiTagAddressSection
{
public:
    // Adds the five rows to the form, in order.
    HmiTagAddressSection(QWidget *dialog, QFormLayout *form, const HmiTag &opening, const HmiTagEditContext &context,
                         const QComboBox *connectionList, const QComboBox *typeList);

    void refresh();
    void initialFill();
    void clearMarks();
    // Fills the candidate's address members, or marks a field, warns and
    // returns false.
    bool resolveAndCheck(HmiTag *candidate, const HmiAddressSchema &schema, const QString &driver,
                         const QString &connectionId);

private:
    HmiAddressSchema schemaOfChosenConnection() const;
    QString chosenDriver() const;
    void updateBitRow();
    void updatePreview();
    int previewBit() const;

    QWidget *m_dialog;
    QFormLayout *m_form;
    const HmiTag m_opening;
    const HmiTagEditContext &m_context;
    const QComboBox *m_connections;
    const QComboBox *m_type;
    HmiAddressSchema m_schema;
    bool m_bitShown = false;
    QComboBox *m_area = nullptr;
    QLineEdit *m_offset = nullptr;
    QSpinBox *m_bit = nullptr;
    QLineEdit *m_address = nullptr;
    QLabel *m_composed = nullptr;
};
