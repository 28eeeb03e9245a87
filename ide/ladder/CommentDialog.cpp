/*
 * Shows a text box with OK and Cancel in which a note is edited or, when read-only, just viewed.
 * The caller fills it with setText(), runs the dialog and reads text() afterwards; the text box is
 * the only place the note is held.
 */
#include "CommentDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextEdit>
#include <QVBoxLayout>

CommentDialog::CommentDialog(bool readOnly, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CommentDialog"));
    resize(351, 189);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(0);
    const QMargins m = grid->contentsMargins();
    grid->setContentsMargins(m.left(), m.top(), 6, m.bottom());

    m_textEdit = new QTextEdit(this);
    m_textEdit->setObjectName(QStringLiteral("textEdit"));
    grid->addWidget(m_textEdit, 0, 0);

    auto *side = new QVBoxLayout;
    side->setObjectName(QStringLiteral("verticalLayout"));
    m_btnAI = new QPushButton(this);
    m_btnAI->setObjectName(QStringLiteral("btnAI"));
    m_btnAI->setFixedSize(24, 24);
    m_btnAI->setIcon(QIcon(QStringLiteral(":/ambrel/images/iconsAi.png")));
    // The assistant does not edit notes yet.
    m_btnAI->setEnabled(false);
    side->addWidget(m_btnAI);
    // Takes up the height left over in the column, which keeps the button at the top.
    auto *filler = new QWidget(this);
    filler->setObjectName(QStringLiteral("widget"));
    filler->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    side->addWidget(filler);
    grid->addLayout(side, 0, 1);

    auto *bottom = new QHBoxLayout;
    bottom->setObjectName(QStringLiteral("horizontalLayout"));
    bottom->addItem(new QSpacerItem(78, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    bottom->addWidget(m_buttonBox);
    grid->addLayout(bottom, 1, 0);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Ties on_btnAI_clicked() to the child named btnAI, so the widgets must exist and have their
    // names before this call.
    QMetaObject::connectSlotsByName(this);

    setWindowTitle(tr("Commnet"));
    setWindowIcon(QIcon(QStringLiteral(":/ambrel/images/note.png")));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    // This stops the user's typing only; setText() still fills a read-only dialog.
    m_textEdit->setReadOnly(readOnly);
}

void CommentDialog::setText(const QString &text)
{
    // Qt judges by the look of the text. Either way text() returns plain text, so a note set as
    // HTML with the word Pump in bold comes back as just Pump.
    if (Qt::mightBeRichText(text))
        m_textEdit->setHtml(text);
    else
        m_textEdit->setPlainText(text);
}

QString CommentDialog::text() const { return m_textEdit->toPlainText(); }

void CommentDialog::on_btnAI_clicked() {}
