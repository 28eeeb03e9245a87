/*
 * Shows an IL listing in a text box and can number its instructions by program step. The setters
 * replace the whole text, and the Show Steps action rewrites it in place: it strips old
 * annotations, assembles line by line against the owning PLC and adds up the code sizes. The text
 * box holds the only copy of the listing, so edits made there are what gets annotated.
 */
#include "ILShowForm.h"

#include <plcmodel/PLC.h>
#include <quillon/IL_compiled.h>

#include <QAction>
#include <QGridLayout>
#include <QRegularExpression>
#include <QTextEdit>
#include <QToolBar>

ILShowForm::ILShowForm(PLC *plc, QWidget *parent)
    : Framebase(plc, parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ILShowForm"));
    setWindowTitle(QStringLiteral("Form"));
    resize(793, 494);
    auto *grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    m_textEdit = new QTextEdit(this);
    m_textEdit->setObjectName(QStringLiteral("textEdit"));
    grid->addWidget(m_textEdit, 0, 0);

    auto *bar = new QToolBar(this);
    bar->setIconSize(QSize(24, 24));
    m_actionClean = bar->addAction(QIcon(QStringLiteral(":/ambrel/images/go-jump.png")), tr("clean"));
    m_actionClean->setObjectName(QStringLiteral("actionclean"));
    m_actionShowSteps = bar->addAction(QIcon(QStringLiteral(":/ambrel/images/step.png")), tr("Show Steps"));
    m_actionShowSteps->setObjectName(QStringLiteral("actionShowSteps"));
    m_actionShowSteps->setToolTip(tr("Annotate each instruction with its IL step"));
    connect(m_actionClean, &QAction::triggered, this, &ILShowForm::on_actionclean_triggered);
    connect(m_actionShowSteps, &QAction::triggered, this, &ILShowForm::on_actionShowSteps_triggered);
    bar->hide();
    m_toolBars.append(bar);

    setNameAndTitle(QStringLiteral("IL"), QStringLiteral("IL"));
}

ILShowForm::~ILShowForm() = default;

void ILShowForm::setIlText(const QString &text)
{
    m_textEdit->setPlainText(text);
}

void ILShowForm::setIlLines(const QStringList &lines)
{
    m_textEdit->setPlainText(lines.join(QLatin1Char('\r')));
}

QString ILShowForm::text() const
{
    return m_textEdit->toPlainText();
}

void ILShowForm::on_actionclean_triggered()
{
    m_textEdit->clear();
}

void ILShowForm::on_actionShowSteps_triggered()
{
    PLC *plc = ownerPlc();
    if (!plc)
        return;
    // Matches only at the end of a line; removing it first keeps repeated runs from stacking
    // annotations and keeps it out of the assembled text.
    static const QRegularExpression annotation(QStringLiteral(" \\((step: \\d+)\\)$"),
                                               QRegularExpression::CaseInsensitiveOption);
    QString all = m_textEdit->toPlainText();
    // The pair goes first; otherwise the next replacement would turn one line break into two.
    all.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    all.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // QTextEdit turns carriage returns into paragraph separators.
    all.replace(QChar(0x2029), QLatin1Char('\n'));
    QStringList lines = all.split(QLatin1Char('\n'));
    int steps = 0;
    for (QString &line : lines) {
        // The line is a reference into the list, so the trimmed text stays even when the loop
        // skips the line.
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        line.remove(annotation);
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('/')))
            continue;
        QByteArray code;
        // Constructed only for its effect on code, which stays empty for a line that yields no
        // instruction; such a line gets no number and does not advance the count.
        IL_compiled assembly(plc, line, code, false);
        if (!code.isEmpty()) {
            line = QStringLiteral("%1 (step: %2)").arg(line).arg(steps);
            // Two bytes make one step: after a 6-byte instruction at step 0, the next one is
            // marked step 3.
            steps += code.size() / 2;
        }
    }
    m_textEdit->setPlainText(lines.join(QLatin1Char('\n')));
}
