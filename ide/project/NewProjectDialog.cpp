/*
 * Asks for a new project's name, folder, author and description, and accepts only when name and
 * folder agree. It works in two modes: in plain mode the location label holds the project folder
 * itself and its last part follows the name, while in parent mode it shows only the parent and the
 * name is joined on when the folder is asked for. Programmatic name changes go through
 * setNameQuietly, so that only typing drives the label. Callers choose the mode with setParentMode
 * before setting a folder or name, since both setters depend on it, and read the results after OK.
 */
#include "NewProjectDialog.h"

#include <app/WidgetHelpers.h>
#include <foundation/widgets/ModernMessageBox.h>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStandardPaths>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

QString slashes(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return out;
}

// Empty parts are dropped, so leading, trailing and doubled slashes leave no trace:
// "/home/u/Demo/" gives home, u, Demo. Whoever joins the parts again has to restore the leading
// slash.
QStringList components(const QString &text)
{
    return slashes(text).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// The location with its last part replaced by the name, or the name appended
// when there is no part to replace.
QString locationWithName(const QString &location, const QString &name)
{
    const QString text = location.trimmed();
    if (text.isEmpty())
        return name;
    QStringList parts = components(text);
    // With two or more parts the last is taken for the old name: "/home/u/Old" with "Demo" becomes
    // "/home/u/Demo". A single part is kept as the parent, so "/home" becomes "/home/Demo".
    if (parts.size() > 1) {
        parts.last() = name;
        // An absolute folder stays absolute.
        const QString root = slashes(text).startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
        return root + parts.join(QLatin1Char('/'));
    }
    const QString base = slashes(text);
    return base.endsWith(QLatin1Char('/')) ? base + name : base + QLatin1Char('/') + name;
}

// Whether a project could be created at path without meeting other content. A path where nothing
// exists counts as empty, a plain file does not.
bool isEmptyFolder(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    if (!info.isDir())
        return false;
    // The System flag makes broken links and special files count as content too.
    return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty();
}

} // namespace

NewProjcetDialog::NewProjcetDialog(const QString &title, QWidget *parent) : QDialog(parent)
{
    ensureAppResources();
    setObjectName(QStringLiteral("NewProjcetDialog"));
    setWindowTitle(title);
    setFixedSize(379, 430);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/ambrel/images/project.png")));

    auto *fields = new QGroupBox(this);
    auto *form = new QFormLayout(fields);
    m_name = new QLineEdit(fields);
    m_name->setObjectName(QStringLiteral("lineEditname"));
    // The first character may be anything but a blank; a hyphen is as good in a folder's name as an underscore.
    m_name->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^(?=\\S)[\u4e00-\u9fa5a-zA-Z0-9_ -]{0,50}$")), m_name));
    m_name->setMaxLength(50);
    form->addRow(tr("Project name:"), m_name);

    auto *locationRow = new QHBoxLayout;
    m_location = new QLabel(fields);
    m_location->setObjectName(QStringLiteral("linePath"));
    m_location->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // Long folders are cut at the right edge; the tooltip holds the whole text.
    m_location->setMinimumHeight(m_location->fontMetrics().height() + 8);
    auto *select = new QPushButton(QStringLiteral("..."), fields);
    select->setObjectName(QStringLiteral("btnSelectFold"));
    select->setFixedWidth(20);
    locationRow->addWidget(m_location, 1);
    locationRow->addWidget(select);
    form->addRow(tr("Location:"), locationRow);

    m_createdBy = new QLineEdit(fields);
    m_createdBy->setObjectName(QStringLiteral("lineEditname_modfiy"));
    m_createdBy->setMaxLength(50);
    form->addRow(tr("Created by:"), m_createdBy);
    m_description = new QTextEdit(fields);
    m_description->setObjectName(QStringLiteral("textEditdescribe"));
    form->addRow(tr("Description:"), m_description);

    auto *ok = new QPushButton(tr("Accept"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(fields, 1);
    layout->addLayout(buttons);

    // The slots are connected by hand here; calling connectSlotsByName as well would run those
    // whose names match an object twice for each click.
    connect(select, &QPushButton::clicked, this, &NewProjcetDialog::on_btnSelectFold_clicked);
    connect(ok, &QPushButton::clicked, this, &NewProjcetDialog::on_btnOK_clicked);
    connect(cancel, &QPushButton::clicked, this, &NewProjcetDialog::on_btnCancel_clicked);
    connect(m_name, &QLineEdit::textChanged, this, &NewProjcetDialog::on_lineEditname_textChanged);

    m_parentFolder = normalizeFolderPath(defaultParentFolder());
    setLocation(m_parentFolder);
    m_name->clear();
}

QString NewProjcetDialog::defaultParentFolder()
{
    // A drive-letter folder is a relative path here; the documents folder is the start.
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// Gives folders one form: trimmed, forward slashes, a slash at the end, so that a name can be
// appended directly. Empty text stays empty rather than becoming "/", which the callers rely on to
// detect a folder that is not set. Applying it twice changes nothing; doubled slashes inside the
// path are kept.
QString NewProjcetDialog::normalizeFolderPath(const QString &path)
{
    QString out = slashes(path.trimmed());
    if (!out.isEmpty() && !out.endsWith(QLatin1Char('/')))
        out += QLatin1Char('/');
    return out;
}

bool NewProjcetDialog::isFolderFree(const QString &parent, const QString &name)
{
    return isEmptyFolder(normalizeFolderPath(parent) + name);
}

// Tries "Temp Project", then "Temp Project(1)" up to "Temp Project(9999)", and returns the first
// whose folder is missing or empty. If "Temp Project" and "Temp Project(1)" are both in use, the
// result is "Temp Project(2)".
QString NewProjcetDialog::proposeProjectName(const QString &parent)
{
    const QString base = QStringLiteral("Temp Project");
    if (isFolderFree(parent, base))
        return base;
    for (int n = 1; n <= 9999; ++n) {
        const QString name = QStringLiteral("%1(%2)").arg(base).arg(n);
        if (isFolderFree(parent, name))
            return name;
    }
    // This last resort is not checked against the disk; in parent mode OK still refuses it if its
    // folder is in use.
    return QStringLiteral("%1(0)").arg(base);
}

// Takes an absolute path without a slash at its end: "/home/u/Demo" passes, while "/", "Demo",
// "/home/u/" and "/home//u" fail. Folders in the normalized form therefore have to lose their
// final slash before they are tested.
bool NewProjcetDialog::isValidFolderText(const QString &text)
{
    if (!text.startsWith(QLatin1Char('/')) || text.size() < 2 || text.endsWith(QLatin1Char('/')))
        return false;
    return !text.contains(QLatin1String("//"));
}

// Without the block, setText would emit textChanged, and in plain mode on_lineEditname_textChanged
// would rewrite the location the caller has just set. The earlier blocking state is put back, so
// nested use does not unblock too soon.
void NewProjcetDialog::setNameQuietly(const QString &name)
{
    const bool blocked = m_name->blockSignals(true);
    m_name->setText(name);
    m_name->blockSignals(blocked);
}

void NewProjcetDialog::setLocation(const QString &text)
{
    m_location->setText(text);
    m_location->setToolTip(text);
}

void NewProjcetDialog::showParentFolder() { setLocation(normalizeFolderPath(m_parentFolder)); }

void NewProjcetDialog::resetDefaultName()
{
    if (normalizeFolderPath(m_parentFolder).isEmpty())
        m_parentFolder = normalizeFolderPath(defaultParentFolder());
    showParentFolder();
    // The proposal is remembered so that on_btnSelectFold_clicked can later tell it from a name
    // the user typed.
    m_proposedName = proposeProjectName(m_parentFolder);
    setNameQuietly(m_proposedName);
}

void NewProjcetDialog::setParentMode(bool parentMode, bool automaticNaming)
{
    m_parentMode = parentMode;
    // Automatic naming exists only in parent mode; asking for it in plain mode has no effect.
    m_automaticNaming = parentMode && automaticNaming;
    if (!m_parentMode)
        return;
    // The folder shown becomes the parent as a whole, even if plain mode had shown a project
    // folder there. The remembered parent and then the documents folder serve only when the label
    // is empty.
    QString folder = m_location->text().trimmed();
    if (folder.isEmpty())
        folder = m_parentFolder;
    if (folder.isEmpty())
        folder = defaultParentFolder();
    m_parentFolder = normalizeFolderPath(folder);
    if (m_automaticNaming)
        resetDefaultName();
    else
        showParentFolder();
}

// Lets OK accept this one folder although it has content. It also turns on the check for used
// folders in plain mode, which is otherwise made only in parent mode.
void NewProjcetDialog::setExistingFolder(bool allowed, const QString &folder)
{
    m_existingAllowed = allowed;
    m_existingFolder = normalizeFolderPath(folder);
}

void NewProjcetDialog::setFolder(const QString &path)
{
    const QString text = slashes(path.trimmed());
    if (text.isEmpty())
        return;
    // In parent mode the path is the parent alone, and the name field is left as it is.
    if (m_parentMode) {
        m_parentFolder = normalizeFolderPath(text);
        showParentFolder();
        return;
    }
    setLocation(text);
    const QStringList parts = components(text);
    // A path of one part, such as "/home", has no parent to hold a project, so the name is cleared
    // and OK will ask for one. "/home/u/Demo" gives the name Demo.
    setNameQuietly(parts.size() >= 2 ? parts.last() : QString());
}

void NewProjcetDialog::setProjectName(const QString &name)
{
    const QString text = name.trimmed();
    if (text.isEmpty())
        return;
    setNameQuietly(text);
    // The quiet change above emitted no signal, so the location has to follow here.
    if (!m_parentMode)
        setLocation(locationWithName(m_location->text(), text));
}

void NewProjcetDialog::setDescription(const QString &text) { m_description->setPlainText(text); }

void NewProjcetDialog::on_lineEditname_textChanged(const QString &text)
{
    if (m_parentMode)
        return;
    const QString name = text.trimmed();
    // Clearing the name leaves the old last part in place for the next letter to replace:
    // "/home/u/Demo" stays while the field is empty and becomes "/home/u/N" once N is typed.
    // Dropping the part at once would make that letter replace "u" instead.
    if (!name.isEmpty())
        setLocation(locationWithName(m_location->text(), name));
}

void NewProjcetDialog::on_btnSelectFold_clicked()
{
    const QString start = m_parentMode ? m_parentFolder : m_location->text().trimmed();
    const QString caption = m_parentMode ? tr("Select parent folder") : tr("Select project folder");
    const QString chosen = QFileDialog::getExistingDirectory(
        this, caption, start, QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    // An empty result means the user cancelled, so nothing changes.
    if (chosen.isEmpty())
        return;
    if (!m_parentMode) {
        setFolder(chosen);
        return;
    }
    m_parentFolder = normalizeFolderPath(chosen);
    // A name the user typed stays; only the program's own proposal follows the folder.
    const QString name = projectName();
    if (m_automaticNaming && (name.isEmpty() || name == m_proposedName))
        resetDefaultName();
    else
        showParentFolder();
}

void NewProjcetDialog::warn(const QString &text, QWidget *focus)
{
    ModernMessageBox::warning(this, tr("Warning"), text);
    if (focus)
        focus->setFocus();
}

// True means refused, with the user already warned; the caller then only has to leave the dialog
// open.
bool NewProjcetDialog::refuseUsedFolder(const QString &folder)
{
    if (isEmptyFolder(folder))
        return false;
    warn(tr("The folder already exists or is not empty. Cannot create the project."));
    return true;
}

// The checks run from the text to the disk, and each failure warns and returns with the dialog
// still open. The disk is looked at last, when the path is known to be absolute and to end in the
// name.
void NewProjcetDialog::on_btnOK_clicked()
{
    const QString name = projectName();
    if (name.isEmpty()) {
        warn(tr("Project name cannot be null! Please select a valid project folder, not a root directory."), m_name);
        return;
    }
    QString folderText;
    if (m_parentMode) {
        // With an empty parent the joined path would be the bare name, a relative folder.
        if (normalizeFolderPath(m_parentFolder).isEmpty()) {
            warn(tr("Path cannot be null!"));
            return;
        }
        folderText = projectFolder();
        // projectFolder ends in a slash, which isValidFolderText refuses: "/home/u/Demo/" becomes
        // "/home/u/Demo".
        folderText.chop(1);
    } else {
        folderText = slashes(m_location->text().trimmed());
        if (folderText.isEmpty()) {
            warn(tr("Path cannot be null!"));
            return;
        }
    }
    const QStringList parts = components(folderText);
    // In plain mode the label and the name field can differ, for instance when a name is set
    // quietly; the project must lie in a folder of its own name.
    if (parts.isEmpty() || parts.last() != name) {
        warn(tr("Invalid project folder! Please select a valid folder, not a root directory."),
             m_parentMode ? static_cast<QWidget *>(m_name) : m_location);
        return;
    }
    if (!isValidFolderText(folderText)) {
        warn(tr("This is not a valid path!"));
        return;
    }
    const QString folder = normalizeFolderPath(folderText);
    if (!m_parentMode && !m_existingAllowed) {
        accept();
        return;
    }
    // The project's own folder, by what it is on the disk: on a disk that tells letter case apart another
    // spelling is another folder.
    const QString existing = QFileInfo(m_existingFolder).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so without the isEmpty test two
    // missing folders would compare equal. This has to come before refuseUsedFolder, which would
    // turn down the project's own folder for its content.
    if (m_existingAllowed && !existing.isEmpty() && QFileInfo(folder).canonicalFilePath() == existing) {
        accept();
        return;
    }
    if (!refuseUsedFolder(folder))
        accept();
}

// The result ends in a slash in both modes, unless plain mode has no location, when it is empty.
QString NewProjcetDialog::projectFolder() const
{
    if (m_parentMode)
        return normalizeFolderPath(normalizeFolderPath(m_parentFolder) + projectName());
    return normalizeFolderPath(m_location->text());
}

// Blanks at the end can be typed, so they are trimmed here, and the folder built from the name has
// none either.
QString NewProjcetDialog::projectName() const { return m_name->text().trimmed(); }

// Each # and & becomes one space, so the length stays the same: "A&B" is returned as "A B". The
// text in the field itself is not changed.
QString NewProjcetDialog::projectDescription() const
{
    QString text = m_description->toPlainText();
    text.replace(QLatin1Char('#'), QLatin1Char(' '));
    text.replace(QLatin1Char('&'), QLatin1Char(' '));
    return text;
}
