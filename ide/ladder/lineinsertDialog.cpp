/*
 * Shows a small dialog with one text field and OK and Cancel buttons, and turns the text into a
 * number from 0 to maximumCount. The field accepts any text; it is judged when count() is called,
 * not when OK is pressed.
 */
#include "lineinsertDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIcon>
#include <QLineEdit>
#include <QMessageBox>

lineinsertDialog::lineinsertDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("lineinsertDialog"));
    resize(330, 43);
    auto *holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("layoutWidget"));
    holder->setGeometry(20, 10, 297, 25);
    auto *grid = new QGridLayout(holder);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(0, 0, 0, 0);
    m_lineEdit = new QLineEdit(holder);
    m_lineEdit->setObjectName(QStringLiteral("lineEdit"));
    // With this preset, pressing OK at once gives a count of 1.
    m_lineEdit->setText(tr("1"));
    grid->addWidget(m_lineEdit, 0, 0);
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, holder);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(m_buttonBox, 0, 1);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setWindowTitle(tr("Row insert"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/ambrel/images/insertrow.png")));
}

void lineinsertDialog::setTitlePrefix(const QString &text)
{
    setWindowTitle(text + QString::number(maximumCount));
}

int lineinsertDialog::count()
{
    bool ok = false;
    // Base 10 is fixed, so "010" is ten and "0x10" is no number and gives 0. "250" shows the box
    // and gives 100.
    const int value = m_lineEdit->text().toInt(&ok, 10);
    // A negative count would reach the insert operations as a huge loop bound.
    if (!ok || value < 0)
        return 0;
    if (value <= maximumCount)
        return value;
    QMessageBox::about(this, tr("error"), tr("Out of range"));
    return maximumCount;
}
