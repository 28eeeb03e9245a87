#pragma once

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QPushButton;

// Asks the name of a program block folder. The name is simplified; an
// empty one and one of the used names are refused.
class FoldInputDlg : public QDialog
{
    Q_OBJECT
public:
    FoldInputDlg(const QString &initialName, const QStringList &usedNames, QWidget *parent = nullptr);

    QString folderName() const;

    QLineEdit *lineEdit = nullptr;
    QPushButton *pushButtonOK = nullptr;
    QPushButton *pushButton_cancel = nullptr;

public slots:
    void on_pushButtonOK_clicked();
    void on_pushButton_cancel_clicked();

private:
    QStringList m_usedNames;
};
