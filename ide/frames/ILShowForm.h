#pragma once

#include "Framebase.h"

#include <QStringList>

class QAction;
class QTextEdit;

// The IL listing of a PLC: the text of its last build or import, which can be
// annotated with the program step at which each instruction starts.
class ILShowForm : public Framebase
{
    Q_OBJECT
public:
    explicit ILShowForm(PLC *plc, QWidget *parent = nullptr);
    ~ILShowForm() override;

    void setIlText(const QString &text);
    void setIlLines(const QStringList &lines);
    QString text() const;

public slots:
    void on_actionclean_triggered();
    void on_actionShowSteps_triggered();

private:
    QTextEdit *m_textEdit = nullptr;
    QAction *m_actionClean = nullptr;
    QAction *m_actionShowSteps = nullptr;
};
