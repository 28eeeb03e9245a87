#include "MACDialog.h"

#include <foundation/widgets/NumberEntryRule.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {

const char *const kFieldStyle = "background:transparent;border-width:0;border-style:outset";

} // namespace

MACDialog::MACDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MACDialog"));
    resize(245, 45);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(1);
    grid->addLayout(row, 0, 0);
    setStyleSheet(QStringLiteral("QWidget{border:1px solid #B0C4DE;border-radius:3px;}"));
    QValidator *validator =
        NumberEntryRule::patternValidator(QStringLiteral("[0-9A-Fa-f]{2}"), tr("两位十六进制数，如 1A"), this);
    for (int i = 0; i < 6; ++i) {
        if (i > 0) {
            auto *colon = new QLabel(QStringLiteral("<html><head/><body><p>:</p></body></html>"), this);
            colon->setObjectName(i == 1 ? QStringLiteral("label") : QStringLiteral("label_%1").arg(i));
            colon->setMaximumSize(6, 20);
            colon->setAlignment(Qt::AlignCenter);
            colon->setStyleSheet(QLatin1String(kFieldStyle));
            row->addWidget(colon);
        }
        fields[i] = new QLineEdit(this);
        fields[i]->setObjectName(i == 0 ? QStringLiteral("lineEdit") : QStringLiteral("lineEdit_%1").arg(i + 1));
        fields[i]->setFixedSize(20, 20);
        fields[i]->setStyleSheet(QLatin1String(kFieldStyle));
        fields[i]->setValidator(validator);
        fields[i]->installEventFilter(this);
        // Only typing moves on; setMacText leaves the focus alone.
        connect(fields[i], &QLineEdit::textEdited, this, &MACDialog::textChanged);
        row->addWidget(fields[i]);
        chain.append(fields[i]);
    }
}

QString MACDialog::macText() const
{
    QStringList parts;
    for (const QLineEdit *field : fields)
        parts.append(field->text());
    return parts.join(QLatin1Char(':')).toUpper();
}

void MACDialog::setMacText(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    for (int i = 0; i < 6 && i < parts.size(); ++i)
        fields[i]->setText(parts.at(i));
}

bool MACDialog::isComplete() const
{
    return std::all_of(std::begin(fields), std::end(fields), [](const QLineEdit *f) { return f->text().size() == 2; });
}

void MACDialog::focusFirstField() { chain.focusFirst(); }

void MACDialog::focusNextField(QLineEdit *from)
{
    if (!chain.moveNextFrom(from))
        focusNextChild();
}

void MACDialog::textChanged(const QString &text)
{
    if (text.size() == 2)
        focusNextField(qobject_cast<QLineEdit *>(sender()));
}

bool MACDialog::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = qobject_cast<QLineEdit *>(watched);
    if (event->type() == QEvent::KeyPress && chain.contains(field)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->text() == QLatin1String(":"))
            focusNextField(field);
        else if (key->key() == Qt::Key_Backspace && field->text().isEmpty())
            chain.movePreviousFrom(field);
    }
    return QDialog::eventFilter(watched, event);
}

void MACDialog::keyPressEvent(QKeyEvent *event)
{
    // Return and Escape never accept or reject the cell.
    if (event->key() == Qt::Key_Escape) {
        chain.current()->clear();
        return;
    }
    QWidget::keyPressEvent(event);
}
