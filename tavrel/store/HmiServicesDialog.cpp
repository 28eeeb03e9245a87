// The external services dialog: pages built from the model's service profiles.

#include "HmiServicesDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Working state of one tab, filled by buildServicePage and read back when the dialog is accepted.
// The widget pointers are not owned here: Qt parenting gives them to the dialog, so they must be
// read before the dialog is deleted.
struct HmiServicePage
{
    QString sectionKey;
    // Points into the profile set of the edit context, which has to outlive the dialog. It must be
    // set before buildServicePage runs, since that function walks its options without a null
    // check.
    const HmiServiceProfile *profile = nullptr;
    // Keyed by the option key as the profile spells it, dots included, so the same key can later
    // write the value back into the nested section.
    QHash<QString, QWidget *> optionWidgets;
    // Holds entries for combo box options alone. It tells optionValue whether the chosen text goes
    // back to JSON as a string or as a number.
    QHash<QString, bool> enumIsString;
    QTableWidget *table = nullptr;
    // Stays null except on the opcuaServer page.
    QTableWidget *userTable = nullptr;
};

// Fixed description of one tab: which profile enables it, which part of the services document it
// edits, and how its tag table maps to JSON.
struct PageKind
{
    // Matched against the profile id, whereas sectionKey names the object in the services
    // document. The two may differ, as with "mqtt-client" and "mqtt".
    const char *serviceId;
    const char *sectionKey;
    const char *title;
    QStringList headings;
    // JSON field shown in each column, in the same order as the headings. The code that reads the
    // tables back uses fixed column numbers, so reordering these means changing those readers too.
    QStringList keys;
    const char *arrayKey;
};

// Table of the supported tabs, in display order. A new entry also needs its own branch in the save
// loop of hmiEditExternalServicesDialog, whose final else treats any other section as MQTT tags.
const QVector<PageKind> &pageKinds()
{
    static const QVector<PageKind> kinds{
        {"modbus-slave", "modbusSlave", "Modbus 从站",
         {QStringLiteral("Tag"), QStringLiteral("区"), QStringLiteral("地址"), QStringLiteral("类型"), QStringLiteral("读写")},
         {QStringLiteral("tag"), QStringLiteral("area"), QStringLiteral("address"), QStringLiteral("type"), QStringLiteral("access")},
         "maps"},
        {"opcua-server", "opcuaServer", "OPC UA",
         {QStringLiteral("Tag"), QStringLiteral("路径"), QStringLiteral("读写")},
         {QStringLiteral("tag"), QStringLiteral("path"), QStringLiteral("access")},
         "nodes"},
        {"mqtt-client", "mqtt", "MQTT", {QStringLiteral("Tag"), QStringLiteral("可写")},
         {QStringLiteral("tag"), QStringLiteral("writable")}, "tags"},
    };
    return kinds;
}

// Turns a JSON value into cell text. Whole numbers are printed as integers, so 40001 shows as
// "40001" with no exponent or decimals. A missing or null value gives an empty cell.
QString valueText(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isDouble()) {
        const double d = value.toDouble();
        return QString::number(std::floor(d) == d ? qint64(d) : 0);
    }
    return value.toString();
}

// Replaces the table's contents: the row count is set to the array size, and setItem deletes
// whatever item the cell held before. Fields missing from a row become empty cells.
void fillServiceTable(QTableWidget *table, const QJsonArray &rows, const QStringList &keys)
{
    table->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        const QJsonObject row = rows.at(r).toObject();
        for (int c = 0; c < keys.size(); ++c)
            table->setItem(r, c, new QTableWidgetItem(valueText(row.value(keys.at(c)))));
    }
}

// Reads a cell whether it holds an editor widget or a plain item; a widget wins over an item. Rows
// added with insertRow start with no items, hence the null check that yields an empty string.
QString cellText(QTableWidget *table, int row, int column)
{
    QWidget *widget = table->cellWidget(row, column);
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text().trimmed();
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->currentText().trimmed();
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text().trimmed() : QString();
}

// Rebuilds the "maps" array from the table, used both on saving and before automatic address
// assignment. Rows without a tag are dropped, so unfinished rows also vanish from the table after
// an assignment.
QJsonArray modbusMapsFromTable(QTableWidget *table)
{
    QJsonArray maps;
    for (int r = 0; r < table->rowCount(); ++r) {
        const QString tag = cellText(table, r, 0);
        if (tag.isEmpty())
            continue;
        bool ok = false;
        // Text that is not a whole decimal number, such as "12.5", "0x10" or a blank cell, fails
        // to parse and is stored as address 0.
        const int address = cellText(table, r, 2).toInt(&ok, 10);
        QJsonObject map{{QLatin1String("tag"), tag},
                        {QLatin1String("area"), cellText(table, r, 1)},
                        {QLatin1String("address"), ok ? address : 0}};
        // An empty type or access leaves the key out altogether instead of storing an empty
        // string.
        if (!cellText(table, r, 3).isEmpty())
            map.insert(QLatin1String("type"), cellText(table, r, 3));
        if (!cellText(table, r, 4).isEmpty())
            map.insert(QLatin1String("access"), cellText(table, r, 4));
        maps.append(map);
    }
    return maps;
}

// Collects the named user rows. Each carries both the newly typed password and the hash loaded
// earlier, so the code that builds the JSON can tell a changed password from one left blank.
QVector<HmiOpcUaUserRow> opcUaUserRowsFromTable(QTableWidget *table)
{
    QVector<HmiOpcUaUserRow> rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        const QTableWidgetItem *item = table->item(r, 0);
        HmiOpcUaUserRow row;
        row.name = item ? item->text().trimmed() : QString();
        if (row.name.isEmpty())
            continue;
        // The password is taken exactly as typed, without trimming, because spaces may belong to
        // it.
        if (auto *edit = qobject_cast<QLineEdit *>(table->cellWidget(r, 1)))
            row.password = edit->text();
        // The item cannot be null here, since a null item would have given an empty name and
        // skipped the row. Rows added in the dialog have no stored hash, so theirs is empty.
        row.passwordHash = item->data(Qt::UserRole).toString();
        rows.append(row);
    }
    return rows;
}

QLineEdit *passwordEdit(const QString &placeholder)
{
    auto *edit = new QLineEdit;
    edit->setEchoMode(QLineEdit::Password);
    edit->setPlaceholderText(placeholder);
    return edit;
}

// Picks the editor from the option type and loads the value: check box for bool, spin box for
// plain numbers, combo box for enums and for numbers with a fixed list, line edit for the rest.
// optionValue relies on these being the four possible widgets.
QWidget *optionWidget(const HmiServiceOption &option, const QJsonValue &value, HmiServicePage *page)
{
    const bool numeric = option.type == QLatin1String("int") || option.type == QLatin1String("number");
    if (option.type == QLatin1String("bool")) {
        auto *box = new QCheckBox;
        box->setChecked(value.toBool());
        return box;
    }
    if (numeric && option.enumValues.isEmpty()) {
        auto *spin = new QSpinBox;
        // The range has to be set before the value, because setValue clamps to the current range
        // and a new spin box stops at 99: a value of 502 would become 99.
        spin->setRange(option.hasMin ? int(option.min) : 0, option.hasMax ? int(option.max) : 100000000);
        const double d = value.toDouble();
        // Anything but a whole number counts as 0, which the spin box then raises to the minimum
        // if that is higher. With a minimum of 1, the text "5" therefore shows as 1.
        spin->setValue(value.isDouble() && std::floor(d) == d ? int(d) : 0);
        return spin;
    }
    if (numeric || option.type == QLatin1String("enum")) {
        auto *combo = new QComboBox;
        combo->addItems(option.enumValues);
        // Numbers are compared by their text, so a stored 9600 selects the entry "9600". With no
        // match the combo box stays on its first entry, and accepting the dialog stores that one.
        const int index = combo->findText(value.isString() ? value.toString() : QString::number(value.toInt()));
        if (index >= 0)
            combo->setCurrentIndex(index);
        page->enumIsString.insert(option.key, option.enumIsString);
        return combo;
    }
    auto *edit = new QLineEdit;
    if (option.type == QLatin1String("stringList")) {
        QStringList parts;
        for (const QJsonValue &v : value.toArray()) {
            if (v.isString())
                parts << v.toString();
        }
        edit->setText(parts.join(QLatin1Char(',')));
    } else {
        edit->setText(value.toString());
        if (option.key == QLatin1String("password"))
            edit->setEchoMode(QLineEdit::Password);
    }
    return edit;
}

// Inverse of optionWidget: recovers the JSON value from the widget's class, since the option type
// is not passed in.
QJsonValue optionValue(const HmiServicePage &page, const QString &key, QWidget *widget)
{
    if (auto *box = qobject_cast<QCheckBox *>(widget))
        return box->isChecked();
    if (auto *spin = qobject_cast<QSpinBox *>(widget))
        return spin->value();
    if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        const QString text = combo->currentText();
        if (page.enumIsString.value(key, true))
            return text;
        bool ok = false;
        const int number = text.toInt(&ok);
        // With a numeric enum, "9600" is stored as the number 9600; an entry that does not parse
        // as an integer is kept as text.
        return ok ? QJsonValue(number) : QJsonValue(text);
    }
    // The cast is unchecked: after the three tests above, a line edit is the one kind optionWidget
    // can have made.
    const QString text = static_cast<QLineEdit *>(widget)->text();
    // A line edit does not record whether it showed a list, so the key decides. "a, b" becomes
    // ["a","b"], and an empty field gives an empty array.
    if (key == QLatin1String("allowIps") || key == QLatin1String("securityPolicies")) {
        QJsonArray parts;
        for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
            parts.append(part.trimmed());
        return parts;
    }
    return text;
}

// Builds one tab from top to bottom: option form, tag table, table buttons, and for OPC UA the
// user list. It registers the editors in page so the caller can read them after the dialog closes.
void buildServicePage(QTabWidget *tabs, const PageKind &kind, const QJsonObject &section,
                      const HmiServicesEditContext &context, HmiServicePage *page)
{
    auto *widget = new QWidget;
    widget->setObjectName(QLatin1String(kind.sectionKey));
    auto *layout = new QVBoxLayout(widget);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    for (const HmiServiceOption &option : page->profile->options) {
        QJsonValue value = hmiServiceValueAt(section, option.key);
        // The default applies just when the key is absent. A stored false, 0 or null is kept, so
        // opening the dialog does not undo a deliberate setting.
        if (value.isUndefined())
            value = option.defaultValue;
        QWidget *editor = optionWidget(option, value, page);
        editor->setObjectName(option.key);
        form->addRow(option.labelZh.isEmpty() ? option.label : option.labelZh, editor);
        page->optionWidgets.insert(option.key, editor);
    }
    if (page->sectionKey == QLatin1String("mqtt")) {
        auto *notice = new QLabel(QStringLiteral("MQTT 密码会以明文写进工程包。"));
        notice->setStyleSheet(QStringLiteral("color:#a30;"));
        layout->addWidget(notice);
    }

    auto *table = new QTableWidget(0, kind.headings.size());
    table->setObjectName(QStringLiteral("table"));
    table->setHorizontalHeaderLabels(kind.headings);
    table->horizontalHeader()->setStretchLastSection(true);
    fillServiceTable(table, section.value(QLatin1String(kind.arrayKey)).toArray(), kind.keys);
    layout->addWidget(table);
    page->table = table;

    auto *controls = new QHBoxLayout;
    const QStringList keys = kind.keys;
    if (page->sectionKey == QLatin1String("modbusSlave")) {
        auto *add = new QPushButton(QStringLiteral("添加一行"));
        auto *assign = new QPushButton(QStringLiteral("自动分配地址"));
        QObject::connect(add, &QPushButton::clicked, table, [table] { table->insertRow(table->rowCount()); });
        const HmiServiceProfile *profile = page->profile;
        // Assignment works on a copy of what the table shows, including edits not yet saved, and
        // then refills the table from the result. The captured profile pointer stays usable
        // because the dialog runs modally while the context exists.
        QObject::connect(assign, &QPushButton::clicked, table, [table, profile, keys] {
            QJsonArray maps = modbusMapsFromTable(table);
            hmiAutoAssignModbusAddresses(&maps, profile);
            fillServiceTable(table, maps, keys);
        });
        controls->addWidget(add);
        controls->addWidget(assign);
    } else if (page->sectionKey == QLatin1String("opcuaServer")) {
        auto *prefix = new QLineEdit;
        prefix->setObjectName(QStringLiteral("prefix"));
        prefix->setPlaceholderText(QStringLiteral("Tag 前缀"));
        auto *byPrefix = new QPushButton(QStringLiteral("按前缀加入"));
        const QVector<HmiTag> *tags = context.tags;
        QObject::connect(byPrefix, &QPushButton::clicked, table, [table, prefix, tags, keys] {
            if (tags)
                fillServiceTable(table, hmiOpcUaNodesForPrefix(*tags, prefix->text().trimmed()), keys);
        });
        controls->addWidget(prefix);
        controls->addWidget(byPrefix);
    }
    controls->addStretch();
    layout->addLayout(controls);

    if (page->sectionKey == QLatin1String("opcuaServer")) {
        layout->addWidget(new QLabel(QStringLiteral("登录用户（密码留空表示保持原来的密码）")));
        auto *users = new QTableWidget(0, 2);
        users->setObjectName(QStringLiteral("users"));
        users->setHorizontalHeaderLabels({QStringLiteral("用户名"), QStringLiteral("密码")});
        users->horizontalHeader()->setStretchLastSection(true);
        users->setSelectionBehavior(QAbstractItemView::SelectRows);
        users->setSelectionMode(QAbstractItemView::SingleSelection);
        const QJsonArray stored = section.value(QLatin1String("users")).toArray();
        users->setRowCount(stored.size());
        for (int r = 0; r < stored.size(); ++r) {
            const QJsonObject user = stored.at(r).toObject();
            auto *item = new QTableWidgetItem(user.value(QLatin1String("name")).toString());
            // The old hash travels with the name item, so it follows its user when other rows are
            // removed or the name is edited. It is never shown in the table.
            item->setData(Qt::UserRole, user.value(QLatin1String("passwordHash")).toString());
            users->setItem(r, 0, item);
            users->setCellWidget(r, 1, passwordEdit(QStringLiteral("留空保持原密码")));
        }
        layout->addWidget(users);
        auto *userControls = new QHBoxLayout;
        auto *addUser = new QPushButton(QStringLiteral("添加用户"));
        auto *removeUser = new QPushButton(QStringLiteral("删除用户"));
        QObject::connect(addUser, &QPushButton::clicked, users, [users] {
            const int row = users->rowCount();
            users->insertRow(row);
            users->setCellWidget(row, 1, passwordEdit(QString()));
        });
        QObject::connect(removeUser, &QPushButton::clicked, users, [users] {
            // currentRow is -1 when nothing is current, for instance in an empty list.
            if (users->currentRow() >= 0)
                users->removeRow(users->currentRow());
        });
        userControls->addWidget(addUser);
        userControls->addWidget(removeUser);
        userControls->addStretch();
        layout->addLayout(userControls);
        page->userTable = users;
    }
    tabs->addTab(widget, QString::fromUtf8(kind.title));
}

} // namespace

// Follows a dotted key through nested objects: "a.b" on {"a":{"b":5}} gives 5. A missing step, or
// one that is not an object, gives Undefined, which callers can tell from a stored null.
QJsonValue hmiServiceValueAt(const QJsonObject &section, const QString &key)
{
    QJsonValue value = section;
    for (const QString &part : key.split(QLatin1Char('.'))) {
        if (!value.isObject())
            return QJsonValue(QJsonValue::Undefined);
        value = value.toObject().value(part);
    }
    return value;
}

// Writes through a dotted key, one level per call. Setting "a.b" to 5 on {"a":{"c":1}} gives
// {"a":{"b":5,"c":1}}, so sibling fields survive. A missing or non-object step is replaced by a
// new object.
void hmiSetServiceValueAt(QJsonObject *section, const QString &key, const QJsonValue &value)
{
    const int dot = key.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        section->insert(key, value);
        return;
    }
    const QString first = key.left(dot);
    QJsonObject sub = section->value(first).toObject();
    hmiSetServiceValueAt(&sub, key.mid(dot + 1), value);
    // The nested object is a copy, so it has to be put back for the change to reach the section.
    section->insert(first, sub);
}

// Runs the modal editor and returns true just when the input was accepted, passed validation and
// was stored. On cancel, a user list message or a validation problem, *services is left as it was.
bool hmiEditExternalServicesDialog(QWidget *parent, QJsonObject *services, const HmiServicesEditContext &context)
{
    if (!services)
        return false;
    // The parent may be destroyed while exec runs its event loop, taking the dialog with it. The
    // QPointer then becomes null, which is checked after exec.
    QPointer<QDialog> dialog = new QDialog(parent);
    // Closing must not delete the dialog, because its widgets are read after exec returns.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setWindowTitle(QStringLiteral("对外服务"));
    auto *layout = new QVBoxLayout(dialog);
    auto *tabs = new QTabWidget;
    layout->addWidget(tabs);

    QVector<HmiServicePage> pages;
    pages.reserve(pageKinds().size());
    for (const PageKind &kind : pageKinds()) {
        const HmiServiceProfile *profile = context.profiles.find(QLatin1String(kind.serviceId));
        // A model without a valid profile for a service gets no tab, and that service's section is
        // later carried over unchanged.
        if (!profile)
            continue;
        HmiServicePage page;
        page.sectionKey = QLatin1String(kind.sectionKey);
        page.profile = profile;
        // Appended before building, so that buildServicePage fills the element kept in the vector
        // and not this local copy.
        pages.append(page);
        buildServicePage(tabs, kind, services->value(page.sectionKey).toObject(), context, &pages.last());
    }
    if (pages.isEmpty()) {
        delete dialog;
        QMessageBox::information(parent, QStringLiteral("对外服务"), QStringLiteral("当前机型没有对外服务。"));
        return false;
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Room for the longest option form beside a usable tag table.
    dialog->resize(dialog->sizeHint().expandedTo(QSize(640, 760)));
    const int result = dialog->exec();
    if (!dialog || result != QDialog::Accepted) {
        delete dialog;
        return false;
    }

    // Edits go into a copy, which replaces the original at the very end. Sections without a tab
    // and fields without an editor keep their values.
    QJsonObject copy = *services;
    QStringList userMessages;
    for (const HmiServicePage &page : qAsConst(pages)) {
        // Every option shown is written back, so defaults the user never touched become explicit
        // values in the section.
        QJsonObject section = copy.value(page.sectionKey).toObject();
        for (auto it = page.optionWidgets.cbegin(); it != page.optionWidgets.cend(); ++it)
            hmiSetServiceValueAt(&section, it.key(), optionValue(page, it.key(), it.value()));
        QTableWidget *table = page.table;
        if (page.sectionKey == QLatin1String("modbusSlave")) {
            section.insert(QLatin1String("maps"), modbusMapsFromTable(table));
        } else if (page.sectionKey == QLatin1String("opcuaServer")) {
            QJsonArray nodes;
            for (int r = 0; r < table->rowCount(); ++r) {
                const QString tag = cellText(table, r, 0);
                if (tag.isEmpty())
                    continue;
                // A blank access cell is stored as "r", so each saved node has an access value.
                const QString access = cellText(table, r, 2);
                nodes.append(QJsonObject{{QLatin1String("tag"), tag},
                                         {QLatin1String("path"), cellText(table, r, 1)},
                                         {QLatin1String("access"), access.isEmpty() ? QStringLiteral("r") : access}});
            }
            section.insert(QLatin1String("nodes"), nodes);
            section.insert(QLatin1String("users"), hmiOpcUaUsersJson(opcUaUserRowsFromTable(page.userTable), &userMessages));
        } else {
            QJsonArray tags;
            for (int r = 0; r < table->rowCount(); ++r) {
                const QString tag = cellText(table, r, 0);
                if (tag.isEmpty())
                    continue;
                // Accepts "true", "1" or "yes" in any letter case; anything else, including a
                // blank cell, means not writable.
                const QString writable = cellText(table, r, 1).toLower();
                tags.append(QJsonObject{{QLatin1String("tag"), tag},
                                        {QLatin1String("writable"), writable == QLatin1String("true") || writable == QLatin1String("1")
                                                                        || writable == QLatin1String("yes")}});
            }
            section.insert(QLatin1String("tags"), tags);
        }
        copy.insert(page.sectionKey, section);
        // Pages without this option yield a null widget and skip the warning. The message informs
        // the user but does not stop the save.
        auto *trust = qobject_cast<QCheckBox *>(page.optionWidgets.value(QStringLiteral("trustAllClients")));
        if (trust && trust->isChecked())
            QMessageBox::warning(dialog, QStringLiteral("OPC UA"),
                                 QStringLiteral("已打开“信任任意客户端证书”。任何拿着证书的客户端都能连上，只适合调试。"));
    }
    // All widget values have been copied out by now; the page pointers dangle from here on.
    delete dialog;
    if (!userMessages.isEmpty()) {
        QMessageBox::warning(parent, QStringLiteral("OPC UA 用户"), userMessages.join(QLatin1Char('\n')));
        return false;
    }
    // Hashing comes before validation and storing, so the checks see the document in the form that
    // is saved, and typed OPC UA passwords do not reach *services.
    hmiHashServicePasswords(&copy);
    const QStringList problems = hmiValidateServices(copy, context);
    if (!problems.isEmpty()) {
        QMessageBox::warning(parent, QStringLiteral("对外服务"), problems.join(QLatin1Char('\n')));
        return false;
    }
    *services = copy;
    return true;
}
