/*
 * Lets the user pick another model from the PLC's own family and writes the choice back to the PLC
 * only on OK. The constructor builds the widgets, reads the XML device list into the combo box,
 * connects the slots by name and then selects the PLC's present type. Each combo entry carries its
 * description as item data, so changing the selection needs no second look at the file. Without a
 * PLC or a readable list the box stays empty, and OK just closes the dialog.
 */
#include "ModfiyPLCTypeDialog.h"

#include "PLC_Project.h"

#include <app/PathHelpers.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>

ModfiyPLCTypeDialog::ModfiyPLCTypeDialog(PLC_Project *plc, QWidget *parent, const QString &deviceListFile)
    : QDialog(parent), m_plc(plc)
{
    setObjectName(QStringLiteral("ModfiyPLCTypeDialog"));
    resize(304, 230);
    setWindowTitle(tr("Replace Device"));
    setWindowIcon(QIcon(QStringLiteral(":/ambrel/images/replaceplc.png")));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);

    auto *layout = new QGridLayout(this);
    auto *familyLabel = new QLabel(tr("Family"), this);
    familyLabel->setObjectName(QStringLiteral("label"));
    m_family = new QLineEdit(this);
    m_family->setObjectName(QStringLiteral("lineEdit_family"));
    m_family->setReadOnly(true);
    m_family->setStyleSheet(QStringLiteral("background-color: rgb(240, 240, 240);"));
    auto *typeLabel = new QLabel(tr("Type"), this);
    typeLabel->setObjectName(QStringLiteral("label_type"));
    m_models = new QComboBox(this);
    m_models->setObjectName(QStringLiteral("comboBox"));
    m_description = new QTextBrowser(this);
    m_description->setObjectName(QStringLiteral("textBrowser"));
    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setObjectName(QStringLiteral("pushButton_ok"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("pushButton_cancel"));
    layout->addWidget(familyLabel, 0, 0);
    layout->addWidget(m_family, 0, 1);
    layout->addWidget(typeLabel, 1, 0);
    layout->addWidget(m_models, 1, 1);
    layout->addWidget(m_description, 2, 0, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons, 3, 0, 1, 2);

    if (m_plc)
        m_family->setText(m_plc->family);
    QString path = deviceListFile;
    // A path given by the caller is used as it is, with no fallback if it cannot be opened; the
    // search below is only for an empty one.
    if (path.isEmpty()) {
        // The installation keeps the list in its language folder when the folder itself has none.
        path = QCoreApplication::applicationDirPath() + QStringLiteral("/Devicelist/Devicelist.xml");
        if (!QFile::exists(path))
            path = deviceListDir() + QStringLiteral("/Devicelist.xml");
    }
    fillModels(path);
    // This finds the slots by their names, on_<object name>_<signal>, so the object names set
    // above are part of the wiring: renaming "comboBox" or "pushButton_ok" would silently
    // disconnect its slot. It must run after the widgets are made and named.
    QMetaObject::connectSlotsByName(this);
    // The box is not editable, so a type that the list does not hold leaves the current entry, the
    // first one, selected.
    if (m_plc)
        m_models->setCurrentText(m_plc->type);
    // Called directly because selecting an entry that is already current emits no signal: with the
    // PLC's type at index 0 the description would otherwise depend on fillModels alone.
    on_comboBox_currentIndexChanged(m_models->currentIndex());
}

// Families are the root's child elements and models are theirs, whatever the tags are called; only
// the attributes decide. Listed names are simplified before comparing, so " A   1 " matches a PLC
// family "A 1", while the PLC's own text is compared unchanged. The search goes on after a match,
// so a family listed twice adds the models of both.
void ModfiyPLCTypeDialog::fillModels(const QString &path)
{
    QFile file(path);
    QDomDocument document;
    if (!m_plc || !file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return;
    const QSignalBlocker quiet(m_models);
    for (QDomElement family = document.documentElement().firstChildElement(); !family.isNull();
         family = family.nextSiblingElement()) {
        if (family.attribute(QStringLiteral("Family")).simplified() != m_plc->family)
            continue;
        for (QDomElement model = family.firstChildElement(); !model.isNull(); model = model.nextSiblingElement()) {
            const QString description = model.text().simplified();
            const QString name = model.attribute(QStringLiteral("name")).simplified();
            if (name.isEmpty())
                continue;
            m_models->addItem(name, description);
            if (name == m_plc->type)
                m_description->setText(description);
        }
    }
}

void ModfiyPLCTypeDialog::on_comboBox_currentIndexChanged(int index)
{
    // An empty box reports index -1, which leaves the description as it is.
    if (index >= 0)
        m_description->setText(m_models->itemData(index).toString());
}

void ModfiyPLCTypeDialog::on_pushButton_ok_clicked()
{
    // With no model listed the PLC keeps the type it has.
    if (m_plc && m_models->currentIndex() >= 0)
        m_plc->setDeviceType(m_models->currentText());
    accept();
}

void ModfiyPLCTypeDialog::on_pushButton_cancel_clicked()
{
    reject();
}
