/*
 * Holds two password dialogs and the small widget builders they share. encryptDialog sets, changes
 * or clears a password: its OK handler runs the checks and leaves the result in the password
 * member, as an MD5 hex digest in hash mode and as plain text otherwise. unEncryptDlg asks for one
 * password and shows author, version description and date; it compares nothing itself, so the
 * caller does that with password() or passwordHash(). Results are read from the dialog object
 * after it has been accepted, so the object has to outlive the closing of its window.
 */
#include "PasswordDialogs.h"

#include <app/ArchiveContainer.h>
#include <app/DigestHelpers.h>
#include <foundation/widgets/ModernMessageBox.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QPainter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

const char *const kEyeClosed = ":/ambrel/images/eye_closed.png";
const char *const kEyeOpen = ":/ambrel/images/eye_open.png";

// The eye of the show-password buttons; drawn when the installation has no
// image for it, so the button never becomes invisible.
QIcon eyeIcon(bool open)
{
    const QString path = QString::fromLatin1(open ? kEyeOpen : kEyeClosed);
    if (QFile::exists(path))
        return QIcon(path);
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(90, 90, 90), 1.4));
    // Outline and pupil share the centre (8, 8) of the 16 by 16 pixmap: 1.5 + 13 / 2 and 4.5 + 7 /
    // 2 for the outline, 6 + 4 / 2 for the pupil.
    painter.drawEllipse(QRectF(1.5, 4.5, 13, 7));
    painter.setBrush(QColor(90, 90, 90));
    painter.drawEllipse(QRectF(6, 6, 4, 4));
    // The stroke across the eye is the only difference between the closed and the open drawing.
    if (!open)
        painter.drawLine(QPointF(2, 14), QPointF(14, 2));
    return QIcon(pixmap);
}

// Makes the masked input field used by both dialogs. The limit of 20 equals the upper bound of the
// pattern in encryptDialog::on_btnOK_clicked, so the two have to change together. Longer pasted
// text is cut by QLineEdit.
QLineEdit *passwordField(const char *objectName, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(20);
    edit->setMinimumHeight(24);
    return edit;
}

QLabel *rightLabel(const char *objectName, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QPushButton *dialogButton(const char *objectName, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setMinimumWidth(72);
    return button;
}

} // namespace

// currentPassword selects the form of the dialog: empty means a first password is set, anything
// else means it is changed and the old one must be typed. With hashMode, currentPassword is a
// stored verifier or digest, not the text itself, and the new password is handed out as a digest.
encryptDialog::encryptDialog(const QString &currentPassword, bool hashMode, QWidget *parent, const QString &author,
                             const QString &versionDescription)
    : QDialog(parent), m_currentPassword(currentPassword), m_hashMode(hashMode)
{
    setObjectName(QStringLiteral("encryptDialog"));
    resize(520, 300);
    setMinimumSize(480, 280);
    setWindowIcon(QIcon(QStringLiteral(":/ambrel/images/LOGO.png")));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *box = new QGroupBox(this);
    auto *grid = new QGridLayout(box);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(12);
    m_labelOldPassword = rightLabel("labelOldPassword", tr("Old password:"), box);
    m_lineEditOldPassword = passwordField("lineEditOldPassword", box);
    // The eye buttons start as children of the dialog; adding them to the grid below moves them
    // into the group box that owns the layout.
    m_btnShowOldPassword = setupEyeButton("btnShowOldPassword");
    m_lineEditInput = passwordField("lineEditInput", box);
    m_btnShowNewPassword = setupEyeButton("btnShowNewPassword");
    m_lineEditInputAgain = passwordField("lineEditInputAgain", box);
    m_btnShowNewPasswordAgain = setupEyeButton("btnShowNewPasswordAgain");
    m_lineEditAuthor = new QLineEdit(author, box);
    m_lineEditAuthor->setObjectName(QStringLiteral("lineEditAuthor"));
    m_lineEditAuthor->setMaxLength(128);
    m_lineEditVersionDesc = new QLineEdit(versionDescription, box);
    m_lineEditVersionDesc->setObjectName(QStringLiteral("lineEditVersionDesc"));
    m_lineEditVersionDesc->setMaxLength(256);
    m_dateEditEncryptDate = new QDateEdit(QDate::currentDate(), box);
    m_dateEditEncryptDate->setObjectName(QStringLiteral("dateEditEncryptDate"));
    m_dateEditEncryptDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_dateEditEncryptDate->setCalendarPopup(true);
    // The date is for display: the user cannot edit it, so encryptDate() returns the day on which
    // the dialog was built, even if it is accepted after midnight.
    m_dateEditEncryptDate->setEnabled(false);

    grid->addWidget(m_labelOldPassword, 0, 0);
    grid->addWidget(m_lineEditOldPassword, 0, 1);
    grid->addWidget(m_btnShowOldPassword, 0, 2);
    grid->addWidget(rightLabel("label", tr("Input password:"), box), 1, 0);
    grid->addWidget(m_lineEditInput, 1, 1);
    grid->addWidget(m_btnShowNewPassword, 1, 2);
    grid->addWidget(rightLabel("label_2", tr("Confirm password:"), box), 2, 0);
    grid->addWidget(m_lineEditInputAgain, 2, 1);
    grid->addWidget(m_btnShowNewPasswordAgain, 2, 2);
    grid->addWidget(rightLabel("labelAuthor", tr("Author:"), box), 3, 0);
    grid->addWidget(m_lineEditAuthor, 3, 1);
    grid->addWidget(rightLabel("labelVersionDesc", tr("Version description:"), box), 4, 0);
    grid->addWidget(m_lineEditVersionDesc, 4, 1);
    grid->addWidget(rightLabel("labelEncryptDate", tr("Encrypt date:"), box), 5, 0);
    grid->addWidget(m_dateEditEncryptDate, 5, 1);

    auto *ok = dialogButton("btnOK", tr("Accept"), this);
    ok->setDefault(true);
    auto *cancel = dialogButton("btnCanncel", tr("Cancel"), this);
    connect(ok, &QPushButton::clicked, this, &encryptDialog::on_btnOK_clicked);
    connect(cancel, &QPushButton::clicked, this, &encryptDialog::on_btnCanncel_clicked);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *main = new QVBoxLayout(this);
    main->addWidget(box);
    main->addLayout(buttons);

    // With no current password the old-password row is hidden. Its field then stays empty and
    // equals the empty current password, so the check in on_btnOK_clicked passes without a special
    // case.
    const bool modify = !currentPassword.isEmpty();
    setWindowTitle(modify ? tr("Modify password") : tr("Input password"));
    m_labelOldPassword->setVisible(modify);
    m_lineEditOldPassword->setVisible(modify);
    m_btnShowOldPassword->setVisible(modify);
}

encryptDialog::~encryptDialog() = default;

QPushButton *encryptDialog::setupEyeButton(const char *objectName)
{
    auto *button = new QPushButton(this);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setFixedSize(24, 24);
    button->setCheckable(true);
    button->setChecked(false);
    button->setFlat(true);
    // Tab goes from field to field; the eye is for the mouse.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(eyeIcon(false));
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    // The three eyes share one slot, which keeps them and their fields in step.
    connect(button, &QPushButton::toggled, this, &encryptDialog::onTogglePasswordVisibility);
    return button;
}

// Shows or hides the text of all three fields at once, whichever eye was pressed, and brings the
// other two buttons to the same state and icon.
void encryptDialog::onTogglePasswordVisibility(bool checked)
{
    for (QLineEdit *edit : {m_lineEditOldPassword, m_lineEditInput, m_lineEditInputAgain})
        edit->setEchoMode(checked ? QLineEdit::Normal : QLineEdit::Password);
    for (QPushButton *button : {m_btnShowOldPassword, m_btnShowNewPassword, m_btnShowNewPasswordAgain}) {
        // setChecked() emits toggled when the state changes, which would enter this slot again for
        // the other buttons. Signals are blocked around it, and the former blocking state is put
        // back afterwards.
        const bool blocked = button->blockSignals(true);
        button->setChecked(checked);
        button->setIcon(eyeIcon(checked));
        button->blockSignals(blocked);
    }
}

void encryptDialog::warn(const QString &text)
{
    ModernMessageBox::warning(this, tr("Warning"), text, QMessageBox::Ok);
}

// Checks in this order: both entries equal, allowed characters, old password. The first failure
// warns and leaves the dialog open with the input in place. Blanks at either end are dropped
// first, so " abc " and "abc" count as equal.
void encryptDialog::on_btnOK_clicked()
{
    const QString newPassword = m_lineEditInput->text().trimmed();
    if (newPassword != m_lineEditInputAgain->text().trimmed()) {
        warn(tr("The passwords are inconsistent twice!"));
        return;
    }
    // Any printable ASCII character but a blank: what every keyboard layout types the same.
    static const QRegularExpression pattern(QStringLiteral("^[!-~]{0,20}$"));
    // "ab#1" passes, while "ab c" fails on the inner blank, which trimming does not remove. The
    // lower bound of 0 lets an empty new password through.
    if (!pattern.match(newPassword).hasMatch()) {
        warn(tr("A password holds at most 20 characters: English letters, digits and punctuation, no blanks and no "
                "other characters!"));
        return;
    }
    // Set before the old password is checked, so a refused attempt changes it too. The value
    // counts only once the dialog has been accepted.
    password = newPassword;
    const QString oldPassword = m_lineEditOldPassword->text().trimmed();
    // In hash mode the present password is a salted verifier or, in older
    // blocks, the digest; either is checked against the typed text.
    const bool oldMatches = m_hashMode && !m_currentPassword.isEmpty()
                                ? verifyProtectedPassword(m_currentPassword, oldPassword)
                                : oldPassword == m_currentPassword;
    if (!oldMatches) {
        warn(tr("The old password is incorrect!"));
        return;
    }
    // Hashing has to follow the pattern check, because an MD5 digest in hex has 32 characters and
    // would break the limit of 20. An empty password stays empty instead of becoming the digest of
    // an empty text, so isEmpty() still tells that none was set.
    if (m_hashMode && !password.isEmpty())
        password = md5Hex(password);
    accept();
}

void encryptDialog::on_btnCanncel_clicked()
{
    reject();
}

// These getters read the widgets directly, so they work for as long as the dialog object exists,
// also after it has closed.
QString encryptDialog::author() const { return m_lineEditAuthor->text().trimmed(); }
QString encryptDialog::versionDescription() const { return m_lineEditVersionDesc->text().trimmed(); }
QDate encryptDialog::encryptDate() const { return m_dateEditEncryptDate->date(); }

unEncryptDlg::unEncryptDlg(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("unEncryptDlg"));
    resize(534, 280);
    setMinimumSize(480, 260);
    setWindowTitle(tr("Decrypt"));
    setWindowIcon(QIcon(QStringLiteral(":/ambrel/images/LOGO.png")));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto *input = new QGroupBox(tr("Input"), this);
    input->setObjectName(QStringLiteral("groupBox_2"));
    auto *inputLayout = new QGridLayout(input);
    auto *label = rightLabel("label", tr("Enter password:"), input);
    m_lineEditInput = passwordField("lineEditInput", input);
    m_lineEditInput->setMinimumSize(280, 24);
    m_lineEditInput->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_btnShowPassWord = new QPushButton(input);
    m_btnShowPassWord->setObjectName(QStringLiteral("btnShowPassWord"));
    m_btnShowPassWord->setFixedSize(24, 24);
    m_btnShowPassWord->setCheckable(true);
    m_btnShowPassWord->setFlat(true);
    m_btnShowPassWord->setFocusPolicy(Qt::NoFocus);
    m_btnShowPassWord->setIcon(eyeIcon(false));
    // The selector uses the object name set above; if the button is renamed without it, the style
    // no longer applies.
    m_btnShowPassWord->setStyleSheet(
        QStringLiteral("QPushButton#btnShowPassWord { border: none; background: transparent; }"));
    checkBoxRememberPassword = new QCheckBox(tr("Remember current password (effective only for this run)"), input);
    checkBoxRememberPassword->setObjectName(QStringLiteral("checkBoxRememberPassword"));
    // Starts disabled and unticked, so the user cannot tick it until code holding the dialog
    // enables it.
    checkBoxRememberPassword->setEnabled(false);
    checkBoxRememberPassword->setChecked(false);
    inputLayout->addWidget(label, 0, 0);
    inputLayout->addWidget(m_lineEditInput, 0, 1);
    inputLayout->addWidget(m_btnShowPassWord, 0, 2);
    inputLayout->addWidget(checkBoxRememberPassword, 1, 0, 1, 3);

    auto *info = new QGroupBox(tr("Info"), this);
    info->setObjectName(QStringLiteral("groupBox"));
    auto *infoLayout = new QVBoxLayout(info);
    m_labelMetaInfo = new QLabel(info);
    m_labelMetaInfo->setObjectName(QStringLiteral("labelMetaInfo"));
    m_labelMetaInfo->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_labelMetaInfo->setWordWrap(true);
    // Lets the user select and copy the text, which a plain label does not allow.
    m_labelMetaInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    infoLayout->addWidget(m_labelMetaInfo);

    auto *ok = dialogButton("btnOK", tr("Accept"), this);
    ok->setDefault(true);
    auto *cancel = dialogButton("btnCancel", tr("Cancel"), this);
    connect(ok, &QPushButton::clicked, this, &unEncryptDlg::on_btnOK_clicked);
    connect(cancel, &QPushButton::clicked, this, &unEncryptDlg::on_btnCancel_clicked);
    // clicked carries the new checked state, which is enough for a single button whose state is
    // not changed from code here. encryptDialog has three linked buttons and uses toggled.
    connect(m_btnShowPassWord, &QPushButton::clicked, this, &unEncryptDlg::on_btnShowPassWord_clicked);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *main = new QVBoxLayout(this);
    main->addWidget(input);
    main->addWidget(info);
    main->addLayout(buttons);
    // Shows the three headings with empty values until a caller passes real ones.
    setMetaInfo(QString(), QString(), QDate());
}

unEncryptDlg::~unEncryptDlg() = default;

// Replaces the whole info text, so values from an earlier call do not remain. An invalid date is
// shown as an empty value.
void unEncryptDlg::setMetaInfo(const QString &author, const QString &versionDescription, const QDate &date)
{
    const QString dateText = date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    // One arg() call with all six texts fills the places in a single pass. Chained calls would
    // search the inserted text again, and an author named "A%2" would then have part of the name
    // replaced.
    m_labelMetaInfo->setText(QStringLiteral("%1:  %2\n%3:  %4\n%5:  %6")
                                 .arg(tr("Author"), author.trimmed(), tr("Version description"),
                                      versionDescription.trimmed(), tr("Encrypt date"), dateText));
    m_labelMetaInfo->adjustSize();
    // Grows the window if the new text needs more room and never shrinks it: expandedTo() takes
    // the larger width and the larger height of the two sizes.
    resize(size().expandedTo(sizeHint()));
}

QString unEncryptDlg::metaInfoText() const { return m_labelMetaInfo->text(); }
// Trimmed in the same way as the entries in encryptDialog, so a stray blank at either end does not
// matter in a comparison.
QString unEncryptDlg::password() const { return m_lineEditInput->text().trimmed(); }
QString unEncryptDlg::passwordHash() const { return md5Hex(m_lineEditInput->text()); }
// Accepts whatever was typed, an empty field included; judging the password is up to the caller.
void unEncryptDlg::on_btnOK_clicked() { accept(); }
void unEncryptDlg::on_btnCancel_clicked() { reject(); }

void unEncryptDlg::on_btnShowPassWord_clicked(bool checked)
{
    // checked is the state after the click: true shows the text and the open eye, false masks it
    // again.
    m_lineEditInput->setEchoMode(checked ? QLineEdit::Normal : QLineEdit::Password);
    m_btnShowPassWord->setIcon(eyeIcon(checked));
}
