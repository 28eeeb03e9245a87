#include "NumberEntryRule.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QDoubleValidator>
#include <QDropEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTimer>
#include <QToolTip>

namespace {

const char kApplicationWatch[] = "numberEntryRuleWatch";

// Gives every field the rule when the field is shown or takes the focus.
class ShownFieldWatch : public QObject
{
public:
    explicit ShownFieldWatch(QObject *parent) : QObject(parent) { setObjectName(QLatin1String(kApplicationWatch)); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() == QEvent::Show || event->type() == QEvent::FocusIn) && watched->isWidgetType())
            NumberEntryRule::apply(static_cast<QWidget *>(watched));
        return false;
    }
};

QLineEdit *editOf(QWidget *field)
{
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        return edit;
    return qobject_cast<QAbstractSpinBox *>(field) ? field->findChild<QLineEdit *>() : nullptr;
}

// Numbers are read one way, as the pages, the files and the devices read them (QString::toInt): no
// group separators, whatever the desktop's language. Set at each check, as a page may give the field
// another validator.
void readNumbersPlainly(const QLineEdit *edit)
{
    auto *validator = const_cast<QValidator *>(edit->validator());
    if (!qobject_cast<QIntValidator *>(validator) && !qobject_cast<QDoubleValidator *>(validator))
        return;
    QLocale plain = QLocale::c();
    plain.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    if (validator->locale() != plain)
        validator->setLocale(plain);
}

// The text a typed key or a paste makes of the field's text, at its cursor or over its selection.
QString textAfterKey(const QLineEdit *edit, const QString &typed, int *cursor)
{
    QString text = edit->text();
    const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const int length = edit->hasSelectedText() ? edit->selectedText().size() : 0;
    text.replace(start, length, typed);
    *cursor = start + typed.size();
    return text;
}

// Whether no key could make the text a number of the validator's range: QIntValidator waits on a number past its
// top of no more digits than the top (70000 for 65535), yet more digits only take a number further out, and a
// minus sign brings one past the top in only where the bottom lies below its negative.
bool outOfReachOfItsRange(const QValidator *validator, const QString &text)
{
    auto *integers = qobject_cast<const QIntValidator *>(validator);
    bool number = false;
    const qlonglong value = integers ? QLocale::c().toLongLong(text, &number) : 0;
    return number && ((value > integers->top() && -value < integers->bottom()) || (value < 0 && value < integers->bottom()));
}

// How the field judges the text: an entry no key could bring into its range is refused, not waited on.
QValidator::State stateOf(QWidget *field, const QLineEdit *edit, QString text, int cursor)
{
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(field))
        return spin->validate(text, cursor);
    if (!edit->validator())
        return QValidator::Acceptable;
    readNumbersPlainly(edit);
    const QValidator::State state = edit->validator()->validate(text, cursor);
    return state == QValidator::Intermediate && outOfReachOfItsRange(edit->validator(), text) ? QValidator::Invalid
                                                                                                : state;
}

// A spin box's entry without its prefix and suffix, as the user typed it.
QString typedPart(const QWidget *field, QString text)
{
    QString prefix, suffix;
    if (auto *spin = qobject_cast<const QSpinBox *>(field)) {
        prefix = spin->prefix();
        suffix = spin->suffix();
    } else if (auto *spin = qobject_cast<const QDoubleSpinBox *>(field)) {
        prefix = spin->prefix();
        suffix = spin->suffix();
    }
    if (!prefix.isEmpty() && text.startsWith(prefix))
        text.remove(0, prefix.size());
    if (!suffix.isEmpty() && text.endsWith(suffix))
        text.chop(suffix.size());
    return text.trimmed().isEmpty() ? QString() : text;
}

// 10000000, not 1e+07: the digits a user types.
QString plainNumber(double value)
{
    return QString::number(value, 'f', 6).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

bool endsEntry(const QKeyEvent *key, bool spinBox)
{
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // A table's cell editor ends its entry on Tab without losing the focus.
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return spinBox;
    default:
        return false;
    }
}

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
           || key == Qt::Key_AltGr;
}

} // namespace

void NumberEntryRule::applyToApplication()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || app->findChild<QObject *>(QLatin1String(kApplicationWatch), Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new ShownFieldWatch(app));
}

// Date and time edits type over their sections rather than insert, and a line edit whose validator
// reads names or words, or an address of parts with keys of its own, is no number field.
bool NumberEntryRule::isNumberField(const QWidget *field)
{
    if (qobject_cast<const QSpinBox *>(field) || qobject_cast<const QDoubleSpinBox *>(field))
        return true;
    auto *edit = qobject_cast<const QLineEdit *>(field);
    const QValidator *validator = edit ? edit->validator() : nullptr;
    if (!validator || qobject_cast<const QAbstractSpinBox *>(edit->parentWidget()))
        return false;
    return qobject_cast<const QIntValidator *>(validator) || qobject_cast<const QDoubleValidator *>(validator)
           || validator->property("acceptedText").isValid() || edit->property("acceptedText").isValid();
}

void NumberEntryRule::apply(QWidget *field)
{
    if (!field || !isNumberField(field))
        return;
    // Installed again, the rule sees the keys first: an item view installs its delegate's filter on a
    // cell editor anew when it moves to the cell, and the delegate takes Tab for itself.
    if (auto *rule = field->findChild<NumberEntryRule *>(QString(), Qt::FindDirectChildrenOnly)) {
        field->installEventFilter(rule);
        return;
    }
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        readNumbersPlainly(edit);
    auto *rule = new NumberEntryRule(field);
    field->installEventFilter(rule);
    // A spin box's line takes no drop of its own: the spin box takes text dropped on it, held to the rule. A
    // middle click reaches its line alone.
    if (qobject_cast<QAbstractSpinBox *>(field)) {
        field->setAcceptDrops(true);
        if (QLineEdit *line = editOf(field))
            line->installEventFilter(rule);
    }
}

QString NumberEntryRule::acceptedText(const QWidget *field)
{
    if (auto *spin = qobject_cast<const QSpinBox *>(field))
        return tr("a number from %1 to %2").arg(spin->minimum()).arg(spin->maximum());
    if (auto *spin = qobject_cast<const QDoubleSpinBox *>(field))
        return tr("a number from %1 to %2").arg(plainNumber(spin->minimum()), plainNumber(spin->maximum()));
    auto *edit = qobject_cast<const QLineEdit *>(field);
    const QValidator *validator = edit ? edit->validator() : nullptr;
    if (auto *integers = qobject_cast<const QIntValidator *>(validator))
        return tr("a number from %1 to %2").arg(integers->bottom()).arg(integers->top());
    // Any other validator, or the field, says it in its "acceptedText" property.
    QString described = validator ? validator->property("acceptedText").toString() : QString();
    if (described.isEmpty() && field)
        described = field->property("acceptedText").toString();
    return described.isEmpty() ? tr("a valid value") : described;
}

QValidator *NumberEntryRule::patternValidator(const QString &pattern, const QString &accepted, QObject *parent)
{
    auto *validator = new QRegularExpressionValidator(QRegularExpression(pattern), parent);
    validator->setProperty("acceptedText", accepted);
    return validator;
}

bool NumberEntryRule::eventFilter(QObject *watched, QEvent *event)
{
    auto *field = static_cast<QWidget *>(parent()); // the rule is its field's
    QLineEdit *edit = editOf(field);
    if (!edit)
        return false;
    const bool spinBox = field != edit;
    // A spin box's line passes its keys through the spin box: only its middle click is the rule's there.
    if (watched != field && event->type() != QEvent::MouseButtonRelease)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonRelease: {
        // Where the system has a selection (X11), a middle click pastes it: pasted text, as a key's paste.
        if (static_cast<QMouseEvent *>(event)->button() != Qt::MiddleButton
            || !QGuiApplication::clipboard()->supportsSelection() || edit->isReadOnly())
            return false;
        // The click ends no entry the line shows: what it pastes is all of the entry there is, taken or refused.
        beginEntry(field, edit);
        edit->deselect();
        return filterKey(field, edit, QGuiApplication::clipboard()->text(QClipboard::Selection), Typed::WholeEntry);
    }
    case QEvent::FocusOut:
        // The field's own menu (Paste, Delete) is part of the entry; any other focus change ends it.
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason
            || !QApplication::activePopupWidget() || QApplication::activePopupWidget()->parentWidget() != edit)
            endEntry(field, edit, true);
        return false;
    case QEvent::Wheel:
    case QEvent::MouseButtonPress:
        // A spin box's wheel or arrows step from what it holds: the entry typed so far ends first.
        if (spinBox)
            endEntry(field, edit, false);
        return false;
    case QEvent::InputMethod: {
        // An input method's commit is typed text, as a key's.
        const QString committed = static_cast<QInputMethodEvent *>(event)->commitString();
        if (committed.isEmpty() || edit->isReadOnly())
            return false;
        beginEntry(field, edit);
        if (!filterKey(field, edit, committed))
            return false;
        // The commit refused ends the composition too: no text it showed on the way stays in the field.
        QInputMethodEvent ended;
        QCoreApplication::sendEvent(edit, &ended);
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (!spinBox || !drag->mimeData() || !drag->mimeData()->hasText() || edit->isReadOnly())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QMimeData *dropped = drop->mimeData();
        if (!dropped || !dropped->hasText() || edit->isReadOnly())
            return false;
        beginEntry(field, edit);
        // The text goes where it is dropped, as the line edit puts it.
        edit->setCursorPosition(edit->cursorPositionAt(edit->mapFrom(field, drop->pos())));
        if (filterKey(field, edit, dropped->text(), Typed::Paste))
            return true;
        if (!spinBox)
            return false;
        edit->insert(dropped->text());
        drop->acceptProposedAction();
        return true;
    }
    case QEvent::ContextMenu:
        // The menu's Delete changes the text with no key: the entry is held to the rule at its end.
        beginEntry(field, edit);
        holdMenuPasteToTheRule(field, edit);
        return false;
    case QEvent::KeyPress:
        break;
    default:
        return false;
    }
    auto *key = static_cast<QKeyEvent *>(event);
    if (endsEntry(key, spinBox)) {
        endEntry(field, edit, key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab);
        return false;
    }
    if (isModifierKey(key->key()))
        return false;
    // Any other key, an edit key too, may begin an entry.
    beginEntry(field, edit);
    if (key->matches(QKeySequence::Paste))
        return !edit->isReadOnly() && filterKey(field, edit, QGuiApplication::clipboard()->text(), Typed::Paste);
    const QString typed = key->text();
    if (typed.isEmpty() || !typed.at(0).isPrint() || key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    return filterKey(field, edit, typed);
}

// The field's menu is made and shown by the field's own handler of the event: its Paste, once the menu is up,
// goes through the rule as a pasted key does, and a spin box, whose line edit would drop a refused paste without
// a word, tells the refusal too.
void NumberEntryRule::holdMenuPasteToTheRule(QWidget *field, QLineEdit *edit)
{
    QTimer::singleShot(0, this, [this, field, edit] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || (menu->parentWidget() != edit && menu->parentWidget() != field))
            return;
        // The entry's text as the line edit itself names it, in the language it shows, before its shortcut.
        const QString paste = QCoreApplication::translate("QLineEdit", "&Paste");
        for (QAction *action : menu->actions()) {
            if (action->text() != paste && !action->text().startsWith(paste + QLatin1Char('\t')))
                continue;
            action->disconnect(edit);
            connect(action, &QAction::triggered, this, [this, field, edit] {
                if (edit->isReadOnly() || !filterKey(field, edit, QGuiApplication::clipboard()->text(), Typed::Paste))
                    edit->paste();
            });
        }
    });
}

void NumberEntryRule::beginEntry(QWidget *field, QLineEdit *edit)
{
    if (m_entering)
        return;
    m_before = edit->text();
    m_beforeValue = field->property("value");
    m_entering = true;
}

// True when the typed text (a key's or a paste's) is refused and so kept from the field. A key after a refused
// one is typed over the value the field kept, as a new entry; after a refused paste the entry goes on as it was.
bool NumberEntryRule::filterKey(QWidget *field, QLineEdit *edit, const QString &typed, Typed how)
{
    int cursor = 0;
    const QString entry = textAfterKey(edit, typed, &cursor);
    const QValidator::State state = stateOf(field, edit, entry, cursor);
    if (state == QValidator::Acceptable || (state == QValidator::Intermediate && how != Typed::WholeEntry))
        return false;
    if (how == Typed::Paste)
        tellRefused(field, typedPart(field, entry), edit->text(), false);
    else
        refuse(field, edit, entry);
    return true;
}

// The field takes the entry: what it holds now is what a later refusal puts back. An entry the field
// still waits on (a number below a spin box's minimum, an address short of its parts) is refused
// rather than dropped or fixed up without a word; an emptied line edit is left to its page.
void NumberEntryRule::endEntry(QWidget *field, QLineEdit *edit, bool focusLeaving)
{
    const QString text = edit->text();
    const bool emptyLeftToPage = field == edit && text.isEmpty();
    if (m_entering && text != m_before && !emptyLeftToPage
        && stateOf(field, edit, text, text.size()) != QValidator::Acceptable)
        refuse(field, edit, text, focusLeaving);
    m_entering = false;
}

void NumberEntryRule::refuse(QWidget *field, QLineEdit *edit, const QString &entry, bool focusLeaving)
{
    edit->setText(m_before);
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(field)) {
        // The value itself: a special value's text ("Adaptive") reads back as no value of its own.
        spin->interpretText();
        spin->setProperty("value", m_beforeValue);
    }
    edit->selectAll();
    tellRefused(field, typedPart(field, entry), m_before, focusLeaving);
}

void NumberEntryRule::tellRefused(QWidget *field, const QString &entry, const QString &kept, bool focusLeaving)
{
    const QString keptText = kept.isEmpty() ? tr("its value") : kept;
    const QString text = entry.isEmpty()
                             ? tr("An empty entry is refused: enter %1. The field keeps %2.").arg(acceptedText(field), keptText)
                             : tr("\"%1\" is refused: enter %2. The field keeps %3.").arg(entry, acceptedText(field), keptText);
    field->setProperty("refusal", text);
    const QPoint at = field->mapToGlobal(QPoint(0, field->height()));
    if (!focusLeaving) {
        QToolTip::showText(at, text, field);
        return;
    }
    // The focus is leaving (Tab, a click elsewhere): a tip shown now would go with the focus change, so it
    // is shown once the change is done.
    QTimer::singleShot(0, field, [field, at, text] {
        if (field->property("refusal").toString() == text)
            QToolTip::showText(at, text, field);
    });
}
