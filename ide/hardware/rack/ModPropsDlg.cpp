/*
 * Builds the read-only information form of one module. The constructor first lays out the captions
 * and fields, then copies the module's values into them, so a null module still gives a complete
 * form. The values are read once and no pointer to the module is kept, so changes made while the
 * dialog is open do not appear. The input and output lengths come from sizeText, which tallies the
 * module's variables by direction and data type.
 */
#include "ModPropsDlg.h"

#include "ModuleFrame.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>
#include <QTextEdit>

namespace {

QFont sized(int points, bool bold = false)
{
    QFont font;
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

// The parent owns the field, so the caller needs the pointer only to place and fill it. Read-only
// rather than disabled leaves the text selectable for copying.
QLineEdit *field(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    edit->setFont(sized(10));
    return edit;
}

QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *shown = new QLabel(text, parent);
    shown->setObjectName(QLatin1String(name));
    shown->setFont(sized(10));
    return shown;
}

} // namespace

ModPropsDlg::ModPropsDlg(ModuleFrame *module, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ModPropsDlg"));
    resize(391, 321);
    setWindowIcon(QIcon(QStringLiteral(":/ambrel/images/LOGO.png")));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(3);
    grid->addItem(new QSpacerItem(85, 20), 0, 0);
    auto *name = new QLabel(tr("TextLabel"), this);
    name->setObjectName(QStringLiteral("label_Name"));
    name->setFont(sized(14, true));
    grid->addWidget(name, 0, 1);
    grid->addItem(new QSpacerItem(84, 20), 0, 2);
    QLineEdit *family = field(this, "lineEdit_Family");
    QLineEdit *ident = field(this, "lineEdit_ID");
    QLineEdit *in = field(this, "lineEdit_InSize");
    QLineEdit *out = field(this, "lineEdit_OutSize");
    QLineEdit *parameters = field(this, "lineEdit_paramSize");
    QLineEdit *version = field(this, "lineEdit_Ver");
    auto *description = new QTextEdit(this);
    description->setObjectName(QStringLiteral("textEdit"));
    description->setFont(sized(10));
    description->setReadOnly(true);
    grid->addWidget(label(this, "label_2", tr("Family:")), 1, 0);
    grid->addWidget(family, 1, 1);
    grid->addWidget(label(this, "label_3", tr("ID:")), 2, 0);
    grid->addWidget(ident, 2, 1);
    grid->addWidget(label(this, "label_4", tr("Input length:")), 4, 0);
    grid->addWidget(in, 4, 1);
    grid->addWidget(label(this, "label_5", tr("Output length:")), 5, 0);
    grid->addWidget(out, 5, 1);
    grid->addWidget(label(this, "label_6", tr("Parameter length:")), 6, 0);
    grid->addWidget(parameters, 6, 1);
    grid->addWidget(label(this, "label_7", tr("Version information:")), 8, 0);
    grid->addWidget(version, 8, 1, 1, 2);
    grid->addWidget(label(this, "label_8", tr("Description:")), 10, 0);
    grid->addWidget(description, 10, 1, 1, 2);

    // CustomizeWindowHint switches off the default title bar hints, so just the title and the
    // close button listed here are asked for.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(tr("Module info"));
    setWindowIcon(QIcon(QStringLiteral(":/ambrel/images/down.png")));
    // Without a module the fields stay blank and the heading keeps its "TextLabel" text.
    if (!module)
        return;
    name->setText(module->name);
    family->setText(module->family);
    description->setPlainText(module->text);
    // Hexadecimal without a prefix: 6699 shows as 1A2B.
    ident->setText(QString::number(module->identNumber, 16).toUpper());
    parameters->setText(QStringLiteral("%1(Byte)").arg(module->parameterLength));
    version->setText(module->versionText);
    in->setText(sizeText(module, 0));
    out->setText(sizeText(module, 1));
}

// Counts variables, not channels or bytes, and leaves out kinds with a count of zero. Two word
// variables and one bit variable of the direction give "Bit:1 Word:2 ", trailing space included;
// no match gives an empty string.
QString ModPropsDlg::sizeText(const ModuleFrame *module, int direction)
{
    int bits = 0;
    int words = 0;
    int doubleWords = 0;
    for (const ModuleDataPtr &variable : module->ioVariables) {
        if (variable->direction != direction)
            continue;
        // The codes 1, 5 and 6 are those readPages assigns for BOOL, Unsigned16 and Unsigned32;
        // another kind adds to no count.
        const int kindCode = variable->dataType.kind();
        bits += kindCode == 1 ? 1 : 0;
        words += kindCode == 5 ? 1 : 0;
        doubleWords += kindCode == 6 ? 1 : 0;
    }
    QString text;
    if (bits > 0)
        text += QStringLiteral("Bit:%1 ").arg(bits);
    if (words > 0)
        text += QStringLiteral("Word:%1 ").arg(words);
    if (doubleWords > 0)
        text += QStringLiteral("DWord:%1 ").arg(doubleWords);
    return text;
}
