/*
 * Creates an editor widget suited to a property's type and keeps it in step with the manager in
 * both directions. follow() connects the manager's change signals to a refresh function and runs
 * it once to fill the new editor. User edits go back through the manager's setValue(), never
 * straight to the property. Because refreshing a widget could itself look like an edit, signals
 * are blocked or a user-only signal is used.
 */
#include "QtVariantEditorFactory.h"

#include "QtVariantProperty.h"
#include "QtVariantPropertyManager.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

#include <functional>

namespace {

QPixmap swatch(const QColor &color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return pixmap;
}

// Calls refresh whenever the property's value or attributes change, for as
// long as the editor lives.
void follow(QtVariantPropertyManager *manager, QtProperty *property, QWidget *editor,
            const std::function<void()> &refresh)
{
    // The editor is the context object, so Qt drops the connection when the editor is destroyed
    // and refresh never touches a dead widget. The signal covers all the manager's properties,
    // hence the comparison.
    QObject::connect(manager, &QtVariantPropertyManager::valueChanged, editor,
                     [property, refresh](QtProperty *changed, const QVariant &) {
                         if (changed == property)
                             refresh();
                     });
    // Attributes matter too: a new range or list of names must reach an editor that is already
    // open.
    QObject::connect(manager, &QtVariantPropertyManager::attributeChanged, editor,
                     [property, refresh](QtProperty *changed, const QString &, const QVariant &) {
                         if (changed == property)
                             refresh();
                     });
    // Gives the editor its initial state, so the callers need no separate setup code.
    refresh();
}

QWidget *colorEditor(QtVariantPropertyManager *manager, QtProperty *property, QWidget *parent)
{
    auto *editor = new QWidget(parent);
    editor->setObjectName(QStringLiteral("colorEditor"));
    auto *layout = new QHBoxLayout(editor);
    layout->setContentsMargins(2, 0, 0, 0);
    layout->setSpacing(4);
    auto *sample = new QLabel(editor);
    auto *text = new QLabel(editor);
    auto *choose = new QToolButton(editor);
    choose->setText(QStringLiteral("..."));
    layout->addWidget(sample);
    layout->addWidget(text, 1);
    layout->addWidget(choose);
    // Captures by copy: the local pointers are gone once this function returns, but the function
    // object lives on in the connections.
    follow(manager, property, editor, [=] {
        // Both labels are redrawn from the manager, so a colour picked below shows up through the
        // change signal, not by direct update.
        sample->setPixmap(swatch(manager->value(property).value<QColor>()));
        text->setText(manager->valueText(property));
    });
    QObject::connect(choose, &QToolButton::clicked, editor, [=] {
        const QColor chosen = QColorDialog::getColor(manager->value(property).value<QColor>(), editor, QString(),
                                                     QColorDialog::ShowAlphaChannel);
        // Cancelling the dialog yields an invalid colour, which must not overwrite the value.
        if (chosen.isValid())
            manager->setValue(property, chosen);
    });
    return editor;
}

} // namespace

QtVariantEditorFactory::QtVariantEditorFactory(QObject *parent)
    : QObject(parent)
{
}

QtVariantEditorFactory::~QtVariantEditorFactory() = default;

QWidget *QtVariantEditorFactory::createEditor(QtProperty *property, QWidget *parent)
{
    // A null property or one without a manager gets no editor, as there would be nothing to read
    // from or write to.
    QtVariantPropertyManager *manager = property ? property->propertyManager() : nullptr;
    if (!manager)
        return nullptr;
    const int type = manager->propertyType(property);
    if (type == QtVariantPropertyManager::enumTypeId()) {
        auto *editor = new QComboBox(parent);
        follow(manager, property, editor, [=] {
            // Without the blocker, clear() would emit index -1 and the connection below would
            // store it as the property's value.
            const QSignalBlocker block(editor);
            const QStringList names = manager->attributeValue(property, QStringLiteral("enumNames")).toStringList();
            // Rebuilt only when the names change, so the open list is not reset on each value.
            if (editor->property("enumNames").toStringList() != names || editor->count() != names.size()) {
                editor->clear();
                editor->addItems(names);
                // The names last applied are remembered on the widget itself, for the comparison
                // at the next refresh.
                editor->setProperty("enumNames", names);
            }
            // Set after the list is filled, since an index is only accepted if its entry exists.
            editor->setCurrentIndex(manager->value(property).toInt());
        });
        // Connected after follow(), with the manager as context, so the connection ends with the
        // manager as well as with the editor.
        connect(editor, QOverload<int>::of(&QComboBox::currentIndexChanged), manager,
                [=](int index) { manager->setValue(property, index); });
        return editor;
    }
    switch (type) {
    case QMetaType::Bool: {
        auto *editor = new QCheckBox(parent);
        follow(manager, property, editor, [=] {
            // setChecked() would otherwise emit toggled and write the value straight back.
            const QSignalBlocker block(editor);
            editor->setChecked(manager->value(property).toBool());
            // The label is the value's text, so it is renewed together with the check mark.
            editor->setText(manager->valueText(property));
        });
        connect(editor, &QCheckBox::toggled, manager, [=](bool on) { manager->setValue(property, on); });
        return editor;
    }
    case QMetaType::Int: {
        auto *editor = new QSpinBox(parent);
        follow(manager, property, editor, [=] {
            const QSignalBlocker block(editor);
            // The range must come before the value because setValue() clamps to the current range.
            // A new spin box allows 0 to 99, so a value of 500 set first would end up as 99.
            editor->setRange(manager->attributeValue(property, QStringLiteral("minimum")).toInt(),
                             manager->attributeValue(property, QStringLiteral("maximum")).toInt());
            editor->setSingleStep(manager->attributeValue(property, QStringLiteral("singleStep")).toInt());
            editor->setValue(manager->value(property).toInt());
        });
        connect(editor, QOverload<int>::of(&QSpinBox::valueChanged), manager,
                [=](int value) { manager->setValue(property, value); });
        return editor;
    }
    case QMetaType::Double: {
        auto *editor = new QDoubleSpinBox(parent);
        follow(manager, property, editor, [=] {
            const QSignalBlocker block(editor);
            // Same order as for int: range first, then value, or the default limits would clip it.
            editor->setRange(manager->attributeValue(property, QStringLiteral("minimum")).toDouble(),
                             manager->attributeValue(property, QStringLiteral("maximum")).toDouble());
            editor->setSingleStep(manager->attributeValue(property, QStringLiteral("singleStep")).toDouble());
            editor->setValue(manager->value(property).toDouble());
        });
        connect(editor, QOverload<double>::of(&QDoubleSpinBox::valueChanged), manager,
                [=](double value) { manager->setValue(property, value); });
        return editor;
    }
    case QMetaType::QString: {
        auto *editor = new QLineEdit(parent);
        follow(manager, property, editor, [=] {
            const QString text = manager->value(property).toString();
            // While the user types, the manager's signal brings back the same text. Setting it
            // again would move the cursor to the end, so equal text is left alone.
            if (editor->text() != text) {
                const QSignalBlocker block(editor);
                editor->setText(text);
            }
        });
        // textEdited is emitted for user input only, unlike textChanged, so setText() in the
        // refresh does not come back as an edit.
        connect(editor, &QLineEdit::textEdited, manager,
                [=](const QString &text) { manager->setValue(property, text); });
        return editor;
    }
    case QMetaType::QColor:
        return colorEditor(manager, property, parent);
    default:
        // Null tells the browser to show the value as text instead.
        return nullptr;
    }
}
