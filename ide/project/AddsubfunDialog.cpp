/*
 * Asks for the folder, name, language, return type and description of a program block, either a
 * new one or an existing one passed in as block. The constructor fills the folder list before it
 * proposes a name, because for most block types the names in use depend on the selected folder.
 * accept repeats the duplicate check on what the user finally typed. Nothing is created or renamed
 * here; the caller reads the getters afterwards.
 */
#include "AddsubfunDialog.h"

#include <plcmodel/PLC_TypeKind.h>

#include "PLC_Project.h"
#include "ProjectMag.h"
#include "ShadowManager.h"
#include "SubsManager.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <frames/ProgramEditorFrame.h>
#include <plcmodel/PLCFun.h>
#include <plcmodel/ProgramListing.h>
#include <plcmodel/TypeLists.h>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

namespace {

// Stored as the item data of "Void", and also what returnType reports for blocks that are not
// functions.
const int kVoidType = 0xFFFF;

// Gives the name base after a folder change when the dialog was opened without a suggested name.
// Types outside 2 to 5 have no prefix.
QString folderChangePrefix(int type)
{
    switch (type) {
    case 2: return QStringLiteral("Sub_");
    case 3: return QStringLiteral("FB_");
    case 4: return QStringLiteral("FC_");
    case 5: return QStringLiteral("Interrupt_");
    default: return QString();
    }
}

QString languageText(int code)
{
    // The position in the table is the language code, so 0 is LD and 4 is SFC. The order must stay
    // in step with the codes stored in the language box.
    static const char *const names[] = {"LD", "ST", "IL", "FBD", "SFC"};
    return code >= 0 && code < 5 ? QString::fromLatin1(names[code]) : QStringLiteral("UNKNOWN");
}

} // namespace

AddsubfunDialog::AddsubfunDialog(ProjectMag *project, int blockType, userfunbase *block, const QString &folderPath,
                                 int language, const QString &suggestedName, const QString &description,
                                 bool fixedLanguage)
    : QDialog(nullptr), m_project(project), m_type(blockType), m_block(block)
{
    QString folder = folderPath;
    // The folder is looked up by exact text further down, so "a/b/" has to become "a/b" to match
    // an entry of that name.
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    setObjectName(QStringLiteral("AddsubfunDialog"));
    resize(400, 500);
    auto *grid = new QGridLayout(this);
    comboBox_pos = new QComboBox(this);
    comboBox_pos->setObjectName(QStringLiteral("comboBox_pos"));
    lineEdit_name = new QLineEdit(this);
    lineEdit_name->setObjectName(QStringLiteral("lineEdit_name"));
    comboBox = new QComboBox(this);
    comboBox->setObjectName(QStringLiteral("comboBox"));
    label_retrunType = new QLabel(tr("Retrun"), this);
    comboBox_retrunType = new QComboBox(this);
    comboBox_retrunType->setObjectName(QStringLiteral("comboBox_retrunType"));
    plainTextEdit = new QPlainTextEdit(this);
    plainTextEdit->setObjectName(QStringLiteral("plainTextEdit"));
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    grid->addWidget(new QLabel(tr("Path:"), this), 0, 0);
    grid->addWidget(comboBox_pos, 0, 1, 1, 3);
    grid->addWidget(new QLabel(tr("Name:"), this), 1, 0);
    grid->addWidget(lineEdit_name, 1, 1, 1, 3);
    grid->addWidget(new QLabel(tr("Language"), this), 2, 0);
    grid->addWidget(comboBox, 2, 1);
    grid->addWidget(label_retrunType, 2, 2);
    grid->addWidget(comboBox_retrunType, 2, 3);
    grid->addWidget(new QLabel(tr("Description:"), this), 4, 0, 1, 4);
    grid->addWidget(plainTextEdit, 6, 0, 1, 4);
    grid->addWidget(buttonBox, 7, 0, 1, 4);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &AddsubfunDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &AddsubfunDialog::reject);

    plainTextEdit->setPlainText(description);
    lineEdit_name->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^[a-zA-Z][a-zA-Z0-9_]{18}$")), lineEdit_name));
    lineEdit_name->setMaxLength(50);
    if (blockType == 3)
        setWindowTitle(block ? tr("Modify function block") : tr("Create new function block"));
    else
        setWindowTitle(block ? tr("Modify funtion") : tr("Create new funtion"));

    const bool function = blockType == 4;
    label_retrunType->setEnabled(function);
    comboBox_retrunType->setEnabled(function);
    comboBox_retrunType->clear();
    if (function) {
        // The return type is kept as a kind alone, which does not tell one structure or array from another.
        comboBox_retrunType->setToolTip(tr("A function returns an elementary value; return a structure or an array "
                                           "through a VAR_OUTPUT or a VAR_IN_OUT instead."));
        // Void is added first on purpose: setReturnType falls back on entry 0 for a kind it cannot
        // find.
        comboBox_retrunType->addItem(QStringLiteral("Void"), kVoidType);
        for (const PLC_DataType &type : knownTypeList(QStringList())) {
            if (type.kind() != 0 && type.kind() != 0xFFFE && !PLC_TypeKind::isContainer(type.kind()))
                comboBox_retrunType->addItem(type.toText(), int(type.kind()));
        }
    }
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/ambrel/images/sublds.png")));

    appendFolders();
    {
        const QSignalBlocker blocker(comboBox_pos);
        comboBox_pos->setCurrentIndex(0);
        // A folder that is not in the list leaves the first entry selected.
        const int index = comboBox_pos->findText(folder, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            comboBox_pos->setCurrentIndex(index);
    }
    connect(comboBox_pos, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &AddsubfunDialog::on_comboBox_pos_currentIndexChanged);

    if (block) {
        m_storedName = block->name();
        // The name of an existing block is shown unchanged. Sending it through proposeName would
        // find the block itself among the used names and add a suffix.
        lineEdit_name->setText(m_storedName);
    } else {
        m_storedName = suggestedName;
        if (suggestedName.isEmpty())
            proposeName(programTypeName(blockType), programTypeName(blockType) + QStringLiteral("_0"), 1);
        else
            proposeName(suggestedName, suggestedName, 0);
    }

    // A single entry fixes the language, since the language of an existing block is not changed
    // here. Otherwise LD is offered, with ST added for types 3 and 4.
    if (block || fixedLanguage) {
        comboBox->addItem(languageText(language), language);
    } else {
        comboBox->addItem(QStringLiteral("LD"), 0);
        if (blockType == 3 || blockType == 4)
            comboBox->addItem(QStringLiteral("ST"), 1);
    }
    comboBox->setCurrentIndex(0);
}

void AddsubfunDialog::appendFolders()
{
    const QSignalBlocker blocker(comboBox_pos);
    if (!m_project)
        return;
    // The global manager's folders come first, so they head the list and provide the default
    // selection. Managers may be null and are skipped below.
    QList<SubsManager *> managers{m_project->globalManager(m_type)};
    for (PLC_Project *plc : m_project->plcs)
        managers.append(plc->blockManager(m_type));
    for (SubsManager *manager : managers) {
        if (manager)
            comboBox_pos->addItems(manager->folderPaths());
    }
}

void AddsubfunDialog::proposeName(const QString &base, const QString &first, int counter)
{
    const QStringList used = existingNames();
    QString candidate = first;
    // The used names are in lower case, so the candidate is lowered for the comparison but shown
    // as written. With "pump" and "pump_0" taken, base "Pump" and counter 0, the loop tries Pump,
    // then Pump_0, and settles on Pump_1.
    while (used.contains(candidate.toLower()))
        candidate = base + QLatin1Char('_') + QString::number(counter++);
    lineEdit_name->setText(candidate);
}

void AddsubfunDialog::on_comboBox_pos_currentIndexChanged(int)
{
    // An existing block keeps its name when another folder is chosen. For a new block the proposal
    // starts over, as a name free in one folder may be taken in the next; this replaces whatever
    // the user has typed.
    if (m_block)
        return;
    const QString base = m_storedName.isEmpty() ? folderChangePrefix(m_type) : m_storedName;
    proposeName(base, base, 0);
}

QStringList AddsubfunDialog::existingNames() const
{
    QStringList names;
    if (!m_project)
        return names;
    // Names of types 3 and 4 must be unique across the whole project, so the selected folder is
    // ignored. For other types only the selected folder and the shadow names of its PLC count.
    if (m_type == 3 || m_type == 4) {
        for (userfunbase *block : m_type == 3 ? m_project->functionBlockDefs() : m_project->functionDefs())
            names.append(block->name().toLower());
        return names;
    }
    if (comboBox_pos->count() == 0 || comboBox_pos->currentIndex() < 0)
        return names;
    const QString folder = comboBox_pos->currentText();
    SubsManager *manager = m_project->managerForFolder(folder);
    if (!manager)
        return names;
    if (manager->plc() && manager->plc()->shadowManager()) {
        for (const QString &name : manager->plc()->shadowManager()->shadowNames())
            names.append(name.toLower());
    }
    // Drops the first two parts of the path, as blocksInFolder is given the rest: "a/b/c/d"
    // becomes "c/d", and "a/b" becomes an empty string.
    const QString relative = folder.section(QLatin1Char('/'), 2);
    for (userfunbase *block : manager->blocksInFolder(relative))
        names.append(block->name().toLower());
    return names;
}

void AddsubfunDialog::accept()
{
    const QString name = blockName();
    if (name.isEmpty()) {
        ModernMessageBox::warning(this, tr("Error"), tr("No names!"));
        return;
    }
    // Must come before the duplicate check, which would find the block's own name. It also lets a
    // change of case through, such as "pump" to "Pump".
    if (m_block && name.toLower() == m_block->name().toLower()) {
        QDialog::accept();
        return;
    }
    // Names that isConversionName claims are refused as well, with the same message as a
    // duplicate.
    if (existingNames().contains(name.toLower()) || isConversionName(name)) {
        ModernMessageBox::warning(this, tr("Error"), tr("Existing function names!"));
        return;
    }
    QDialog::accept();
}

QString AddsubfunDialog::blockName() const { return lineEdit_name->text().trimmed(); }
QString AddsubfunDialog::folderPath() const { return comboBox_pos->currentText(); }
SubsManager *AddsubfunDialog::targetManager() const
{
    // Null without a project, so the caller has to test the result.
    return m_project ? m_project->managerForFolder(folderPath()) : nullptr;
}
// Reads the code stored with the entry, not its position: an existing ST block has a single entry
// at index 0, yet its code is 1.
int AddsubfunDialog::blockLanguage() const { return comboBox->currentData().toInt(); }
QString AddsubfunDialog::blockDescription() const { return plainTextEdit->toPlainText(); }
int AddsubfunDialog::returnType() const
{
    // The box is filled only for type 4; for other types it is empty and has no current data to
    // read.
    return comboBox_retrunType->count() ? comboBox_retrunType->currentData().toInt() : kVoidType;
}

void AddsubfunDialog::setReturnType(int kind)
{
    if (m_type != 4)
        return;
    const QSignalBlocker blocker(comboBox_retrunType);
    const int index = comboBox_retrunType->findData(kind);
    comboBox_retrunType->setCurrentIndex(index >= 0 ? index : 0);
}
