/*
 * Builds the colour row and the variable picker of the property editors, and reads and refills
 * them. A colour row keeps two dynamic properties on its line edit: the value it was given and the
 * text shown for it. While the text in the edit equals the shown text, reading the row gives back
 * the given value, so a theme token survives being displayed as hex. The swatch follows the edit
 * through its textChanged signal.
 */
#include "HmiPropertyWidgets.h"

#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVariant>

namespace {

const char kSourceProperty[] = "hmiColorSource";
const char kDisplayProperty[] = "hmiColorDisplay";
const char kPickerIcon[] = ":/ambrel/images/hmi/var_edit.png";

QString colorText(const QColor &c)
{
    QString text = c.name(QColor::HexRgb).toLower();
    if (c.alpha() != 255)
        text += QStringLiteral("%1").arg(c.alpha(), 2, 16, QLatin1Char('0'));
    return text;
}

// An empty value comes back as it is, and text that is no colour is shown trimmed, so the user
// still sees what is stored.
QString colorDisplayText(const QString &stored, const HmiTheme &theme)
{
    const QString text = stored.trimmed();
    if (text.isEmpty())
        return stored;
    QColor c;
    // The theme is asked before QColor, so a string it resolves gets the theme's colour even when
    // it is also a colour name.
    if (!theme.resolveColorString(text, QString()).isEmpty())
        c = theme.color(text, QColor());
    if (!c.isValid())
        c = QColor(text);
    return c.isValid() ? colorText(c) : text;
}

void runPicker(QLineEdit *edit, const HmiTheme &theme, QWidget *pickerParent)
{
    const QColor fallback(QStringLiteral("#3B82F6"));
    QColor start(edit->text());
    if (!start.isValid())
        start = theme.color(edit->text(), fallback);
    if (!start.isValid())
        start = fallback;
    const QColor chosen = QColorDialog::getColor(
        start, pickerParent, QCoreApplication::translate("HmiScreenEditor", "Select color"));
    // A cancelled dialog returns an invalid colour and leaves the text alone. Accepting an opaque
    // token's colour unchanged writes the same lower-case hex again, so the row still reads as the
    // token.
    if (chosen.isValid())
        edit->setText(chosen.name(QColor::HexRgb));
}

} // namespace

HmiColorEditRow hmiMakeColorEditRow(QWidget *parent, const QString &value, const HmiTheme &theme,
                                    QWidget *pickerParent, const QString &editObjectName,
                                    const QString &swatchObjectName, int swatchSize, int margin)
{
    HmiColorEditRow row;
    row.widget = new QWidget(parent);
    auto *layout = new QHBoxLayout(row.widget);
    layout->setContentsMargins(margin, 0, margin, 0);
    layout->setSpacing(4);

    row.swatch = new QLabel(row.widget);
    if (!swatchObjectName.isEmpty())
        row.swatch->setObjectName(swatchObjectName);
    row.swatch->setFixedSize(swatchSize, swatchSize);

    const QString display = colorDisplayText(value, theme);
    row.edit = new QLineEdit(display, row.widget);
    row.edit->setObjectName(editObjectName);
    row.edit->setProperty(kSourceProperty, value);
    row.edit->setProperty(kDisplayProperty, display);
    // The edit got its text before the connection below exists, so the first swatch colour has to
    // be set by hand.
    hmiSyncColorSwatch(row.swatch, display, theme);
    QLabel *swatch = row.swatch;
    // The lambda holds its own copy of the theme: a later change to the caller's theme does not
    // reach this row.
    QObject::connect(row.edit, &QLineEdit::textChanged, swatch,
                     [swatch, theme](const QString &text) { hmiSyncColorSwatch(swatch, text, theme); });

    row.button = hmiMakePropIconButton(row.widget, QString::fromLatin1(kPickerIcon),
                                       QCoreApplication::translate("HmiScreenEditor", "颜色"));
    // Without a picker parent the button stays unconnected, and the caller can connect the
    // returned one. With one, the raw pointer is used at each click, so that widget must live as
    // long as the row.
    if (pickerParent) {
        QLineEdit *edit = row.edit;
        QObject::connect(row.button, &QToolButton::clicked, edit,
                         [edit, theme, pickerParent] { runPicker(edit, theme, pickerParent); });
    }
    layout->addWidget(row.swatch, 0);
    layout->addWidget(row.edit, 1);
    layout->addWidget(row.button, 0);
    return row;
}

QString hmiColorEditValue(const QLineEdit *edit)
{
    if (!edit)
        return QString();
    const QVariant source = edit->property(kSourceProperty);
    const QVariant display = edit->property(kDisplayProperty);
    // Typing the shown text again also counts as unedited and returns the source value.
    if (source.isValid() && display.isValid() && edit->text() == display.toString())
        return source.toString();
    return edit->text();
}

void hmiSetColorEditValue(QLineEdit *edit, const QString &value, const HmiTheme &theme)
{
    if (!edit)
        return;
    const QString display = colorDisplayText(value, theme);
    // Both properties come before setText(), because textChanged handlers run inside that call and
    // may read the row through hmiColorEditValue().
    edit->setProperty(kSourceProperty, value);
    edit->setProperty(kDisplayProperty, display);
    // The row's swatch follows the text.
    edit->setText(display);
}

void hmiSyncColorSwatch(QLabel *swatch, const QString &colorText, const HmiTheme &theme)
{
    if (!swatch)
        return;
    const QString text = colorText.trimmed();
    QColor c(text);
    if (!c.isValid())
        c = theme.color(text, QColor());
    // The colour is written without its alpha, so the swatch is opaque. Text that gives no colour
    // gets the dashed, transparent box.
    if (c.isValid())
        swatch->setStyleSheet(
            QStringLiteral("QLabel { background-color: %1; border: 1px solid #888888; border-radius: 2px; }")
                .arg(c.name(QColor::HexRgb)));
    else
        swatch->setStyleSheet(QStringLiteral(
            "QLabel { background-color: transparent; border: 1px dashed #888888; border-radius: 2px; }"));
}

QToolButton *hmiMakePropIconButton(QWidget *parent, const QString &iconPath, const QString &toolTip)
{
    auto *button = new QToolButton(parent);
    button->setIcon(QIcon(iconPath));
    button->setIconSize(QSize(16, 16));
    button->setFixedSize(18, 18);
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    // Without focus the button stays out of the tab order, and a click leaves the focus in the
    // edit.
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setStyleSheet(QStringLiteral(
        "QToolButton { padding: 0; margin: 0; border: none; }QToolButton:hover { background: palette(midlight); }"));
    return button;
}

QComboBox *hmiMakeVarCombo(QWidget *parent, const QStringList &items, const QString &current)
{
    auto *combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    hmiFillVarCombo(combo, items, current);
    return combo;
}

void hmiFillVarCombo(QComboBox *combo, const QStringList &items, const QString &current)
{
    // Signals are not blocked here, so handlers connected to the combo run during the refill.
    combo->clear();
    combo->addItem(QString());
    combo->addItems(items);
    if (!current.isEmpty() && !items.contains(current, Qt::CaseSensitive))
        combo->addItem(current);
    // On an editable combo this changes the edit text but not the current index, so read the
    // choice through currentText().
    combo->setCurrentText(current);
}
