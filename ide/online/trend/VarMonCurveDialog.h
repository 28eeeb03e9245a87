#pragma once

#include "MultiCurvesPlot.h"

#include <app/Global.h>
#include <plcmodel/PLC_Var.h>

#include <QDialog>
#include <QMap>

#include <vector>

// One plotted value: a variable and the member names that lead to it.
struct CurveEntry
{
    PLC_VAR_PTR var;
    QStringList path;
};

// A free-floating window plotting up to 8 monitored variables or members
// over wall-clock time, one sample per curve on every monitor broadcast.
class VarMonCurveDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kMaxCurves = 8;

    explicit VarMonCurveDialog(int index, QWidget *parent = nullptr);
    ~VarMonCurveDialog() override;

    void addVariables(const QList<PLC_VAR_PTR> &vars, const QList<QStringList> &paths);
    QList<PLC_VAR_PTR> variables() const;
    // Appends the window's variables to a monitor list, leaving out those already in it
    // (the same object, or one of equal name and type, whose values they then share).
    void appendVariablesTo(std::vector<PLC_VAR_PTR> &vars) const;
    MultiCurvesPlot *plot() const { return m_plot; }

    static QString curveKey(const CurveEntry &entry);
    static QString curveDisplayName(const CurveEntry &entry);
    // The number a curve shows for the value bytes of a member of that type.
    static double plottedValue(const QByteArray &bytes, const PLC_DataType &type);

signals:
    void closeDialog();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void onBroadcast(BroadcastMsg msg, const QVariant &value);
    void rebuildCurves();

    QList<CurveEntry> m_entries;
    QList<quint16> m_shown;
    QMap<int, CurveEntry> m_curveEntries;
    MultiCurvesPlot *m_plot = nullptr;
};
