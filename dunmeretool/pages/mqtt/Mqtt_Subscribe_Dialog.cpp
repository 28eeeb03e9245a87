/*
 * Edits one MQTT topic entry while keeping its JSON text and the table of register addresses in
 * step. A change of the text reaches textEdit_textChanged, which trims it, parses it with cJSON
 * and rebuilds the rows from the "%n" strings; typing an address goes the other way through
 * addess_Changed, which rewrites the text. watchText cuts the text's change signal wherever code
 * sets a text that must not rebuild the rows. Entries are copied in by loadEntry and out by
 * storeEntry; accept writes to no entry.
 */
#include "Mqtt_Subscribe_Dialog.h"

#include <dunmeretool/shell/TitleForm.h>
#include <dunmeretool/widgets/DialogStyle.h>

#include <cjson/cJSON.h>
#include <foundation/files/FileBytes.h>

#include <QComboBox>
#include <QDebug>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>

#include <memory>

namespace {

const char *const kEditorStyle = "QLineEdit{border-width:0;border-style:outset}";
const char *const kMissingStyle = "background-color:rgb(238,99,99);";
const char *const kParseFailure = "Failed to parse the JSON document";

struct JsonDeleter
{
    void operator()(cJSON *json) const { cJSON_Delete(json); }
};
using JsonDocument = std::unique_ptr<cJSON, JsonDeleter>;

// Gives an empty document when the text does not parse, so callers test it before use. The
// temporary UTF-8 buffer lasts until cJSON_Parse returns, and the tree keeps its own copies of the
// strings.
JsonDocument parseJson(const QString &text)
{
    return JsonDocument(cJSON_Parse(text.toUtf8().constData()));
}

// cJSON's own texts: formatted (tab-indented) or the compact form of one value.
QString printed(const cJSON *json, bool formatted)
{
    char *text = formatted ? cJSON_Print(json) : cJSON_PrintUnformatted(json);
    const QString result = QString::fromUtf8(text);
    cJSON_free(text);
    return result;
}

// Every string member whose value holds "%" and digits, depth first through
// nested objects; arrays are not entered.
void collectPlaceholders(const cJSON *object, QList<QPair<QString, QString>> *members)
{
    static const QRegularExpression placeholder(QStringLiteral("\\%\\d{1,5}"));
    for (int i = 0; i < cJSON_GetArraySize(object); ++i) {
        const cJSON *member = cJSON_GetArrayItem(object, i);
        if (cJSON_IsObject(member)) {
            collectPlaceholders(member, members);
        } else if (cJSON_IsString(member)) {
            // Printing keeps the JSON quotes: "%12" is collected with both quote marks, and
            // textEdit_textChanged strips them and the percent sign to get the address 12. A "%"
            // without a digit after it is passed over.
            const QString value = printed(member, false);
            if (placeholder.match(value).hasMatch())
                members->append({QString::fromUtf8(member->string), value});
        }
    }
}

// Sets the string members of that name: the first one of each object, and
// those in objects met before it.
bool setMembers(cJSON *object, const QByteArray &name, const QByteArray &value)
{
    bool set = false;
    for (int i = 0; i < cJSON_GetArraySize(object); ++i) {
        cJSON *member = cJSON_GetArrayItem(object, i);
        // An object is done at its first match, and its later members are left alone. Setting A1
        // in {"B":{"A1":"%1"},"A1":"%2","C":{"A1":"%3"}} changes B and the top level but not C.
        if (cJSON_IsString(member) && name == member->string) {
            cJSON_SetValuestring(member, value.constData());
            return true;
        }
        // The call stands before || so that it runs even when set is already true; the other way
        // round, only the first nested object holding the name would change.
        if (cJSON_IsObject(member))
            set = setMembers(member, name, value) || set;
    }
    return set;
}

QLabel *label(const char *name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

// The document becomes the parent and owns the highlighter, so the dialog creates it without
// keeping a pointer.
jsonHighlighter::jsonHighlighter(QTextDocument *document) : QSyntaxHighlighter(document)
{
    QFont font;
    font.setWeight(75);
    font.setPointSize(12);
    for (QTextCharFormat *format : {&keyFormat, &stringFormat, &numberFormat, &boolFormat, &nullFormat})
        format->setFont(font);
    keyFormat.setForeground(Qt::darkMagenta);
    stringFormat.setForeground(Qt::darkYellow);
    numberFormat.setForeground(Qt::darkYellow);
    boolFormat.setForeground(Qt::darkYellow);
    nullFormat.setForeground(Qt::gray);
}

// Runs for one text block at a time and carries no state to the next. The string pattern also
// matches quoted names, so the names pass has to come second and paint over them: in "A1": "%1"
// both parts start as strings and then "A1" gets keyFormat.
void jsonHighlighter::highlightBlock(const QString &text)
{
    static const QRegularExpression values(QStringLiteral("(\".*?\")|(-?\\d+\\.?\\d*)|(true|false)|(null)"));
    static const QRegularExpression names(QStringLiteral("(\"\\w+\"):\\s*"));
    const QTextCharFormat *formats[] = {&stringFormat, &numberFormat, &boolFormat, &nullFormat};
    for (auto it = values.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        for (int group = 1; group <= 4; ++group)
            if (match.capturedLength(group) > 0)
                setFormat(match.capturedStart(group), match.capturedLength(group), *formats[group - 1]);
    }
    for (auto it = names.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        setFormat(match.capturedStart(1), match.capturedLength(1), keyFormat);
    }
}

Mqtt_Subscribe_Dialog::Mqtt_Subscribe_Dialog(QWidget *parent)
    : QDialog(parent),
      widget(TitleForm::forDialog(this, "widget", QStringLiteral(":/new/prefix1/img/json.png"), tr("MQTT参数"))),
      lineEdit_Topic(new QLineEdit(this)),
      comboBox_Format(new QComboBox(this)),
      comboBox_QoS(new QComboBox(this)),
      label_Retain(label("label_Retain", tr("消息保留"), this)),
      radioButton_Retain(new QRadioButton(this)),
      label_sendtime(label("label_sendtime", tr("发送周期"), this)),
      spinBox_sendtime(new QSpinBox(this)),
      textEdit(new QTextEdit(this)),
      tableWidget(new QTableWidget(this)),
      label_info(label("label_info", QString(), this)),
      pushButton(new QPushButton(tr("导入"), this)),
      pushButton_2(new QPushButton(tr("保存"), this)),
      buttonBox(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setStyleSheet(styledDialogSheet());
    resize(844, 580);
    widget->setFixedHeight(30);
    lineEdit_Topic->setObjectName(QStringLiteral("lineEdit_Topic"));
    comboBox_Format->setObjectName(QStringLiteral("comboBox_Format"));
    comboBox_Format->addItem(QStringLiteral("JSON"));
    comboBox_QoS->setObjectName(QStringLiteral("comboBox_QoS"));
    comboBox_QoS->addItems({QStringLiteral("QoS 0"), QStringLiteral("QoS 1"), QStringLiteral("QoS 2")});
    radioButton_Retain->setObjectName(QStringLiteral("radioButton_Retain"));
    // Without auto-exclusion the radio button works as an independent switch, so a click can also
    // turn retain off.
    radioButton_Retain->setAutoExclusive(false);
    spinBox_sendtime->setObjectName(QStringLiteral("spinBox_sendtime"));
    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setFont(QFont(QStringLiteral("Arial")));
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    tableWidget->setMaximumWidth(200);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton_2->setObjectName(QStringLiteral("pushButton_2"));
    buttonBox->setObjectName(QStringLiteral("buttonBox"));

    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("groupBox_2"));
    auto *fields = new QGridLayout;
    fields->addWidget(label("label", tr("Topic"), group), 0, 0);
    fields->addWidget(lineEdit_Topic, 0, 1);
    fields->addWidget(label("label_3", tr("编码格式"), group), 0, 2);
    fields->addWidget(comboBox_Format, 0, 3);
    fields->addWidget(label("label_2", tr("QoS"), group), 0, 4);
    fields->addWidget(comboBox_QoS, 0, 5);
    fields->addWidget(label_Retain, 1, 0);
    fields->addWidget(radioButton_Retain, 1, 1);
    fields->addWidget(label_sendtime, 1, 2);
    fields->addWidget(spinBox_sendtime, 1, 3);
    auto *mapping = new QGroupBox(tr("参数映射"), group);
    mapping->setObjectName(QStringLiteral("groupBox"));
    mapping->setMaximumWidth(220);
    (new QVBoxLayout(mapping))->addWidget(tableWidget);
    auto *body = new QHBoxLayout;
    body->addWidget(textEdit, 1);
    body->addWidget(mapping);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(label_info, 1);
    buttons->addWidget(pushButton);
    buttons->addWidget(pushButton_2);
    buttons->addWidget(buttonBox);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(fields);
    groupLayout->addLayout(body, 1);
    groupLayout->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(widget);
    layout->addWidget(group, 1);

    tableWidget->setColumnCount(2);
    tableWidget->setHorizontalHeaderLabels({tr("参数名称"), tr("寄存器地址")});
    tableWidget->verticalHeader()->setVisible(false);
    tableWidget->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    new jsonHighlighter(textEdit->document());
    spinBox_sendtime->setSuffix(QStringLiteral("S"));
    spinBox_sendtime->setRange(1, 255);
    spinBox_sendtime->setValue(5);
    lineEdit_Topic->setText(QStringLiteral("testtopic"));
    // The unit separator ends a field of the gateway's texts: it cannot be typed.
    lineEdit_Topic->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^#+\\x{1F}]+")), lineEdit_Topic));
    textEdit->setHtml(QStringLiteral("<pre style=\"font-family:monospace;font-size:10pt;font-weight:bold\">"
                                     "{\n  \"A1\": \"%1\",\n  \"A2\": \"%2\"\n}</pre>"));
    connect(buttonBox, &QDialogButtonBox::accepted, this, &Mqtt_Subscribe_Dialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(pushButton, &QPushButton::clicked, this, &Mqtt_Subscribe_Dialog::on_pushButton_clicked);
    connect(pushButton_2, &QPushButton::clicked, this, &Mqtt_Subscribe_Dialog::on_pushButton_2_clicked);
    watchText(true);
    // cJSON indents its formatted output with tabs, so a tab is made as wide as four spaces.
    textEdit->setTabStopDistance(4 * QFontMetricsF(textEdit->font()).horizontalAdvance(QLatin1Char(' ')));
}

// A null entry leaves the defaults of the other constructor. The entry is only read and its
// pointer is not kept; changes go back through storeEntry.
Mqtt_Subscribe_Dialog::Mqtt_Subscribe_Dialog(MqttTopicEntry *entry, QWidget *parent) : Mqtt_Subscribe_Dialog(parent)
{
    if (entry)
        loadEntry(*entry);
}

// UniqueConnection keeps a repeated watchText(true) from adding a second connection. Calls do not
// nest: one watchText(false) ends the watching, however often it was switched on.
void Mqtt_Subscribe_Dialog::watchText(bool on)
{
    if (on)
        connect(textEdit, &QTextEdit::textChanged, this, &Mqtt_Subscribe_Dialog::textEdit_textChanged,
                Qt::UniqueConnection);
    else
        disconnect(textEdit, &QTextEdit::textChanged, this, &Mqtt_Subscribe_Dialog::textEdit_textChanged);
}

void Mqtt_Subscribe_Dialog::setDialogTitle(const QString &title) { widget->setTitleText(title); }

// Works one way: false disables the period and its label, true changes nothing. setRetainEditable
// follows the same rule.
void Mqtt_Subscribe_Dialog::setSendPeriodEditable(bool editable)
{
    if (!editable) {
        spinBox_sendtime->setEnabled(false);
        label_sendtime->setEnabled(false);
    }
}

void Mqtt_Subscribe_Dialog::setRetainEditable(bool editable)
{
    if (!editable) {
        radioButton_Retain->setEnabled(false);
        label_Retain->setEnabled(false);
    }
}

// The watcher is off so that the rows come from the stored mappings alone; otherwise setPlainText
// would first build rows from the placeholders. Rows are appended, so the table is expected to be
// empty here. The spin box clamps the period to 1..255.
void Mqtt_Subscribe_Dialog::loadEntry(const MqttTopicEntry &entry)
{
    watchText(false);
    lineEdit_Topic->setText(entry.topic);
    comboBox_Format->setCurrentIndex(entry.format);
    comboBox_QoS->setCurrentIndex(entry.qos);
    radioButton_Retain->setChecked(entry.retain);
    spinBox_sendtime->setValue(entry.sendPeriod);
    textEdit->setPlainText(entry.payloadTemplate);
    for (const MqttPlaceholderMapping &mapping : entry.mappings)
        addRow(mapping.key, mapping.placeholder, mapping.address);
    watchText(true);
}

// entry must not be null. Its old mappings are cleared first, so storing again replaces them. The
// address comes from the line edit because column 1 holds cell widgets and no items.
void Mqtt_Subscribe_Dialog::storeEntry(MqttTopicEntry *entry) const
{
    entry->topic = lineEdit_Topic->text();
    entry->format = comboBox_Format->currentIndex();
    entry->qos = comboBox_QoS->currentIndex();
    entry->retain = radioButton_Retain->isChecked();
    entry->sendPeriod = spinBox_sendtime->value();
    entry->payloadTemplate = textEdit->toPlainText();
    entry->mappings.clear();
    for (int row = 0; row < tableWidget->rowCount(); ++row) {
        const QTableWidgetItem *name = tableWidget->item(row, 0);
        entry->mappings.append({name->data(Qt::UserRole).toString(), name->text(), addressEditor(row)->text()});
    }
}

void Mqtt_Subscribe_Dialog::showStatus(const QString &text, const QColor &color)
{
    QPalette palette = label_info->palette();
    palette.setColor(QPalette::WindowText, color);
    label_info->setPalette(palette);
    label_info->setText(text);
}

// Typed or pasted text stands just before the cursor: a separator in it, or
// what goes beyond the limit, is taken out there and the cursor kept.
bool Mqtt_Subscribe_Dialog::dropTypedSurplus()
{
    QString text = textEdit->toPlainText();
    int cursor = textEdit->textCursor().position();
    bool changed = false;
    // A removal pulls the next character to the same index, so the search resumes there and finds
    // adjacent separators too. The cursor steps back just for those removed before it.
    for (int at = text.indexOf(MqttTransfer::kSeparator); at >= 0; at = text.indexOf(MqttTransfer::kSeparator, at)) {
        text.remove(at, 1);
        if (at < cursor)
            --cursor;
        changed = true;
    }
    // Example: pasting 5 characters at position 100 of a 498 character text gives 503 with the
    // cursor at 105. surplus is 3, start is 102, and characters 102 to 104, the end of the paste,
    // are removed; the cursor ends at 102. With fewer characters than surplus before the cursor,
    // the cut starts at 0.
    const int surplus = text.size() - kTemplateLimit;
    if (surplus > 0) {
        const int start = qMax(0, cursor - surplus);
        text.remove(start, qMin(surplus, text.size() - start));
        if (text.size() > kTemplateLimit)
            text.truncate(kTemplateLimit);
        cursor = start;
        changed = true;
    }
    if (!changed)
        return false;
    // setPlainText moves the cursor to the start and, with the watcher on, runs
    // textEdit_textChanged again at once. That nested run finds nothing to trim and does the
    // parsing, which is why the outer one returns when this method gives true.
    textEdit->setPlainText(text);
    QTextCursor place = textEdit->textCursor();
    place.setPosition(qMin(cursor, text.size()));
    textEdit->setTextCursor(place);
    // Has to follow setPlainText: the nested run sets a status of its own, which this message
    // replaces.
    if (surplus > 0)
        showStatus(tr("json 文本超过%1").arg(kTemplateLimit), Qt::red);
    return true;
}

void Mqtt_Subscribe_Dialog::textEdit_textChanged()
{
    if (dropTypedSurplus())
        return;
    const JsonDocument document = parseJson(textEdit->toPlainText());
    if (!document) {
        showStatus(QLatin1String(kParseFailure), Qt::red);
        qCritical() << kParseFailure;
        return;
    }
    // Rows are dropped only after a successful parse, so a half-typed text leaves the mappings on
    // screen. Going from the last row up keeps the remaining indexes right.
    for (int row = tableWidget->rowCount() - 1; row >= 0; --row)
        tableWidget->removeRow(row);
    showStatus(tr("JSON format OK"), Qt::green);
    QList<QPair<QString, QString>> members;
    collectPlaceholders(document.get(), &members);
    for (const auto &[name, value] : qAsConst(members)) {
        // A name gets one row, from its first member in depth-first order:
        // {"A1":"%1","S":{"A1":"%5"}} gives A1 with address 1. addess_Changed finds members by
        // name and could not tell two such rows apart.
        if (!tableWidget->findItems(name, Qt::MatchExactly).isEmpty())
            continue;
        addRow(name, value, QString(value).remove(QLatin1Char('%')).remove(QLatin1Char('"')));
    }
}

// Column 0 gets a read-only name item that carries the placeholder under Qt::UserRole for
// storeEntry; column 1 gets the line edit. accept and storeEntry use that editor without a null
// check, so each row needs one.
void Mqtt_Subscribe_Dialog::addRow(const QString &name, const QString &placeholder, const QString &address)
{
    const int row = tableWidget->rowCount();
    tableWidget->insertRow(row);
    auto *item = new QTableWidgetItem(name);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    item->setData(Qt::UserRole, placeholder);
    tableWidget->setItem(row, 0, item);
    auto *editor = new QLineEdit(address);
    editor->setValidator(new QIntValidator(editor));
    editor->setContextMenuPolicy(Qt::NoContextMenu);
    editor->setStyleSheet(QLatin1String(kEditorStyle));
    tableWidget->setCellWidget(row, 1, editor);
    // textEdited reports typing and not setText, so filling a row from code does not rewrite the
    // JSON. addess_Changed works on the current row, which is therefore set first.
    connect(editor, &QLineEdit::textEdited, this, [this, editor](const QString &text) {
        // The row of the editor typed in is the current one.
        for (int r = 0; r < tableWidget->rowCount(); ++r)
            if (tableWidget->cellWidget(r, 1) == editor)
                tableWidget->setCurrentCell(r, 1);
        addess_Changed(text);
    });
}

QLineEdit *Mqtt_Subscribe_Dialog::addressEditor(int row) const
{
    return qobject_cast<QLineEdit *>(tableWidget->cellWidget(row, 1));
}

// With A1 current, typing 25 turns its value into "%25". Members are found by name and not by
// their old value, so an address that was cleared, leaving just "%", can be typed in again.
void Mqtt_Subscribe_Dialog::addess_Changed(const QString &text)
{
    const QTableWidgetItem *name = tableWidget->item(tableWidget->currentRow(), 0);
    if (!name)
        return;
    const JsonDocument document = parseJson(textEdit->toPlainText());
    if (!document)
        return;
    if (!setMembers(document.get(), name->text().toUtf8(), "%" + text.toUtf8()))
        return;
    // With the watcher on, this setPlainText would delete and rebuild all rows, including the
    // editor whose signal is being handled.
    watchText(false);
    textEdit->setPlainText(printed(document.get(), true));
    textEdit->repaint();
    watchText(true);
}

// Stops at the first empty address, marks it and keeps the dialog open. Filled rows before it get
// the plain style back, which clears the mark of an earlier attempt.
void Mqtt_Subscribe_Dialog::accept()
{
    bool complete = true;
    for (int row = 0; row < tableWidget->rowCount(); ++row) {
        QLineEdit *editor = addressEditor(row);
        if (editor->text().isEmpty()) {
            tableWidget->setCurrentCell(row, 1);
            editor->setStyleSheet(QLatin1String(kMissingStyle));
            QMessageBox::warning(this, tr("错误"), tr("寄存器地址不能为空"), QMessageBox::Ok);
            complete = false;
            break;
        }
        editor->setStyleSheet(QLatin1String(kEditorStyle));
    }
    if (complete)
        QDialog::accept();
}

void Mqtt_Subscribe_Dialog::on_pushButton_clicked()
{
    const QString path = QFileDialog::getOpenFileName(
        this, tr("选择文件"), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    if (path.isEmpty())
        return;
    // The file is opened before the editor is cleared, so a file that cannot be opened costs no
    // text. One that does not parse leaves the editor empty.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QMessageBox::critical(this, tr("Error"), tr("Failed to open file \"%1\" for import!").arg(path));
        return;
    }
    textEdit->clear();
    const JsonDocument document = parseJson(QString::fromUtf8(file.readAll()));
    if (!document) {
        showStatus(QLatin1String(kParseFailure), Qt::red);
        qCritical() << kParseFailure;
        return;
    }
    // A whole new text has no insertion point: its first characters stay.
    textEdit->setPlainText(printed(document.get(), true).left(kTemplateLimit));
}

void Mqtt_Subscribe_Dialog::on_pushButton_2_clicked()
{
    const QString path =
        QFileDialog::getSaveFileName(nullptr, tr("json File"),
                                     QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + "/.aml",
                                     QStringLiteral("*.json"));
    if (path.isEmpty())
        return;
    // The old file stays unless the new one reached the disk whole.
    if (!writeFileBytes(path, textEdit->toPlainText().toUtf8()))
        QMessageBox::critical(this, tr("Error"), tr("Failed to open file \"%1\" for save!").arg(path));
}
