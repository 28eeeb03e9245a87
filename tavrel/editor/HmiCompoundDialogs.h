#pragma once

// Table dialogs of the screen editor's property tree for properties that
// hold a small table in one text: chart series, colour ranges, scene drivers
// and state tables. Each returns true only after OK, when the text arguments
// have been replaced.

#include <tavrel/TavrelExport.h>
#include <tavrel/HmiTheme.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QLineEdit;
class QWidget;

struct TAVREL_EXPORT HmiChartSeriesEdit
{
    QString series; // name=value pairs joined by ","
    QString colors; // colours joined by ","
};

struct TAVREL_EXPORT HmiVarBindContext
{
    QStringList variableNames;
    std::function<void(QComboBox *)> setUpCombo;
    std::function<QString(const QString &bindNeed)> browse;
    std::function<void(const QString &name)> edit;
    std::function<QString()> create;
};

struct TAVREL_EXPORT HmiSceneDriversEditContext
{
    QString src;
    QByteArray svg;
    QStringList variableNames;
};

struct TAVREL_EXPORT HmiImagePickContext
{
    std::function<void(QLineEdit *)> browse;
    std::function<void(QLineEdit *)> project;
};

TAVREL_EXPORT bool hmiEditChartSeriesDialog(QWidget *parent, HmiChartSeriesEdit *edit, const HmiTheme &theme,
                                            const HmiVarBindContext &context);
TAVREL_EXPORT bool hmiEditColorRangesDialog(QWidget *parent, QString *text, const HmiTheme &theme);
TAVREL_EXPORT bool hmiEditSceneDriversDialog(QWidget *parent, QString *text,
                                             const HmiSceneDriversEditContext &context);
TAVREL_EXPORT bool hmiEditStateTableDialog(QWidget *parent, QString *text, const HmiTheme &theme,
                                           const HmiImagePickContext &images);
