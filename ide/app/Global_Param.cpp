#include "Global_Param.h"

#include <foundation/files/FileBytes.h>

#include <foundation/link/LinkProtocol.h>

#include <QColor>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QStandardPaths>
#include <QTime>

namespace {

QColor rgba(QRgb value)
{
    return QColor::fromRgba(value);
}

// Names of the "type" attribute by value type; values of other types are
// stored with their name only.
QString typeName(const QVariant &value)
{
    switch (static_cast<int>(value.type())) {
    case QMetaType::Bool: return QStringLiteral("bool");
    case QMetaType::Int: return QStringLiteral("int");
    case QMetaType::Double: return QStringLiteral("double");
    case QMetaType::QString: return QStringLiteral("string");
    case QMetaType::QStringList: return QStringLiteral("strlst");
    case QMetaType::QTime: return QStringLiteral("time");
    case QMetaType::QDateTime: return QStringLiteral("datetime");
    case QMetaType::QRectF: return QStringLiteral("rectf");
    case QMetaType::QSize: return QStringLiteral("size");
    case QMetaType::QPointF: return QStringLiteral("pointf");
    case QMetaType::QColor: return QStringLiteral("color");
    default: return QString();
    }
}

const QString kTimeFormat = QStringLiteral("HH:mm:ss.zzz");

void writeValue(QDomDocument &doc, QDomElement &element, const QVariant &value)
{
    const QString type = typeName(value);
    if (type.isEmpty())
        return;
    element.setAttribute(QStringLiteral("type"), type);
    switch (static_cast<int>(value.type())) {
    case QMetaType::Bool:
        element.setAttribute(QStringLiteral("value"), value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        break;
    case QMetaType::Int:
        element.setAttribute(QStringLiteral("value"), QString::number(value.toInt()));
        break;
    case QMetaType::Double:
        element.setAttribute(QStringLiteral("value"), QString::number(value.toDouble(), 'g', 17));
        break;
    case QMetaType::QString:
        element.setAttribute(QStringLiteral("value"), value.toString());
        break;
    case QMetaType::QStringList:
        for (const QString &text : value.toStringList()) {
            QDomElement item = doc.createElement(QStringLiteral("item"));
            item.setAttribute(QStringLiteral("value"), text);
            element.appendChild(item);
        }
        break;
    case QMetaType::QTime:
        element.setAttribute(QStringLiteral("value"), value.toTime().toString(kTimeFormat));
        break;
    case QMetaType::QDateTime:
        element.setAttribute(QStringLiteral("value"), value.toDateTime().toString(Qt::ISODate));
        break;
    case QMetaType::QRectF: {
        const QRectF r = value.toRectF();
        element.setAttribute(QStringLiteral("x"), QString::number(r.x(), 'g', 17));
        element.setAttribute(QStringLiteral("y"), QString::number(r.y(), 'g', 17));
        element.setAttribute(QStringLiteral("width"), QString::number(r.width(), 'g', 17));
        element.setAttribute(QStringLiteral("height"), QString::number(r.height(), 'g', 17));
        break;
    }
    case QMetaType::QSize: {
        const QSize s = value.toSize();
        element.setAttribute(QStringLiteral("width"), QString::number(s.width()));
        element.setAttribute(QStringLiteral("height"), QString::number(s.height()));
        break;
    }
    case QMetaType::QPointF: {
        const QPointF p = value.toPointF();
        element.setAttribute(QStringLiteral("x"), QString::number(p.x(), 'g', 17));
        element.setAttribute(QStringLiteral("y"), QString::number(p.y(), 'g', 17));
        break;
    }
    case QMetaType::QColor:
        element.setAttribute(QStringLiteral("value"),
                             QStringLiteral("%1").arg(value.value<QColor>().rgba(), 8, 16, QLatin1Char('0')));
        break;
    }
}

bool hasAll(const QDomElement &element, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        if (!element.hasAttribute(QLatin1String(name)))
            return false;
    }
    return true;
}

// The value the element stores for a parameter of the current value's type,
// or an invalid variant when the element does not fit that type.
QVariant readValue(const QDomElement &element, const QVariant &current)
{
    if (element.attribute(QStringLiteral("type")) != typeName(current) || typeName(current).isEmpty())
        return QVariant();
    const QString text = element.attribute(QStringLiteral("value"));
    switch (static_cast<int>(current.type())) {
    case QMetaType::Bool:
        return hasAll(element, {"value"}) ? QVariant(text.toLower() == QLatin1String("true")) : QVariant();
    case QMetaType::Int:
        return hasAll(element, {"value"}) ? QVariant(text.toInt()) : QVariant();
    case QMetaType::Double:
        return hasAll(element, {"value"}) ? QVariant(text.toDouble()) : QVariant();
    case QMetaType::QString:
        return hasAll(element, {"value"}) ? QVariant(text) : QVariant();
    case QMetaType::QStringList: {
        QStringList list;
        const QDomNodeList items = element.elementsByTagName(QStringLiteral("item"));
        for (int i = 0; i < items.count(); ++i)
            list.append(items.at(i).toElement().attribute(QStringLiteral("value")));
        return list;
    }
    case QMetaType::QTime:
        return hasAll(element, {"value"}) ? QVariant(QTime::fromString(text, kTimeFormat)) : QVariant();
    case QMetaType::QDateTime:
        return hasAll(element, {"value"}) ? QVariant(QDateTime::fromString(text, Qt::ISODate)) : QVariant();
    case QMetaType::QRectF:
        if (!hasAll(element, {"x", "y", "width", "height"}))
            return QVariant();
        return QRectF(element.attribute(QStringLiteral("x")).toDouble(), element.attribute(QStringLiteral("y")).toDouble(),
                      element.attribute(QStringLiteral("width")).toDouble(),
                      element.attribute(QStringLiteral("height")).toDouble());
    case QMetaType::QSize:
        if (!hasAll(element, {"width", "height"}))
            return QVariant();
        return QSize(element.attribute(QStringLiteral("width")).toInt(), element.attribute(QStringLiteral("height")).toInt());
    case QMetaType::QPointF:
        if (!hasAll(element, {"x", "y"}))
            return QVariant();
        return QPointF(element.attribute(QStringLiteral("x")).toDouble(), element.attribute(QStringLiteral("y")).toDouble());
    case QMetaType::QColor: {
        if (!hasAll(element, {"value"}))
            return QVariant();
        bool ok = false;
        const uint value = text.trimmed().toUInt(&ok, 16);
        return ok ? QVariant(QColor::fromRgba(value)) : QVariant();
    }
    }
    return QVariant();
}

} // namespace

Global_Param::Global_Param()
    : Global_Param(defaultFilePath(), installationFilePath())
{
}

Global_Param::Global_Param(const QString &filePath, const QString &defaultsFilePath)
    : m_filePath(filePath)
    , m_defaultsFilePath(defaultsFilePath)
{
    buildTable();
}

Global_Param::~Global_Param()
{
    qDeleteAll(m_items);
}

QString Global_Param::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QLatin1String("/global_params.xml");
}

QString Global_Param::installationFilePath()
{
    return QCoreApplication::applicationDirPath() + QLatin1String("/setting/global_params.xml");
}

QVariant Global_Param::value(const QString &key) const
{
    const GlobalParamItem *entry = m_items.value(key);
    return entry ? entry->value : QVariant();
}

GlobalParamItem *Global_Param::addItem(const QString &key, const QString &group, const QString &label,
                                       const QVariant &value, bool needRestart, const QVariant &minimum,
                                       const QVariant &maximum)
{
    auto *entry = new GlobalParamItem;
    entry->key = key;
    entry->group = group;
    entry->label = label;
    entry->value = value;
    entry->minimum = minimum;
    entry->maximum = maximum;
    entry->needRestart = needRestart;
    entry->order = m_nextOrder++;
    m_items.insert(key, entry);
    return entry;
}

void Global_Param::buildTable()
{
    const bool restart = true;
    const QString general = tr("Genaral");
    const QString stEdit = tr("St Edit");

    addItem("AI_CHART_FOLDER", general, tr("AI Chart Folder"),
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))->visible = false;
    addItem("PROMPT_UPDATE", general, tr("Prompt Update"), true);
    addItem("WELCOME_URL", general, tr("Welcome url"), QStringLiteral("welcome/index.html"));
    addItem("SAVE_ON_BUILD", general, tr("Save project before build"), true);
    addItem("AUTO_BACKUP_ENABLED", general, tr("Enable automatic project backup"), true);
    addItem("AUTO_BACKUP_INTERVAL_MIN", general, tr("Auto backup interval (minutes)"), 15, false, 1, 1440);
    addItem("LANGUAGE", general, tr("Language"), QLocale::system().language() == QLocale::English ? 0 : 1, restart)
        ->enumNames = QStringList{tr("English"), tr("Simplified Chinese")};
    addItem("HIS_PROJECT", general, tr("His project"), QStringList())->visible = false;
    addItem("NAME_REMARK", general, tr("Show Name Remark"), true)->visible = false;

    // The drawing entries get their group from the final step below.
    addItem("SELECTED_COLOR", QString(), tr("Select color"), rgba(0xbec0c0c0));
    addItem("SELECTED_FONT_COLOR", QString(), tr("Select font color"), rgba(0xff0000bf));
    addItem("SELECTED_PEN_SIZE", QString(), tr("Select pen size"), 2, false, 1, 10);
    addItem("UN_SELECTED_COLOR", QString(), tr("Unselect color"), rgba(0xff000000));
    addItem("UN_SELECTED_PEN_SIZE", QString(), tr("UnSelect pen size"), 1, false, 1, 10);
    addItem("CURSOR_COLOR", QString(), tr("Cursor color"), rgba(0xffc8c8c8));
    addItem("USER_FUN_HER_BCKCOL", QString(), tr("User fun head back color"), rgba(0xff608490));
    addItem("USER_FUN_BCKCOL", QString(), tr("User fun back color"), rgba(0xffd3d3d3));
    addItem("ELM_FONTSIZE", QString(), tr("Element font size"), 13, false, 1, 20);
    addItem("Rect_WIGHT", QString(), tr("Rect wight"), 80, restart, 1, 200);
    addItem("Rect_HIGH", QString(), tr("Rect hight"), 40, restart, 1, 200);
    addItem("MIDDLE_WIGHT", QString(), tr("Middle wight"), 25, restart, 1, 100);
    addItem("MIDDLE_HIGH", QString(), tr("Middle hight"), 16, restart, 1, 100);
    addItem("BORDER_WIGHT", QString(), tr("Border wight"), 20, restart, 1, 100);
    addItem("FB_RECT_HIGH", QString(), tr("FB Rect hight"), 20, restart, 1, 100);
    addItem("P_LINE", QString(), tr("P Line"), 1, false, 1, 10);
    addItem("LDEDIT_MAX_ROW", QString(), tr("LD edit max row"), 100, restart, 1, 200);
    addItem("LDEDIT_MAX_COL", QString(), tr("LD edit max col"), 16, restart, 1, 50);
    addItem("FB_MAX_COUNT", QString(), tr("FB max count"), 512, restart, 1, 1024);
    addItem("FC_MAX_COUNT", QString(), tr("FC max count"), 512, restart, 1, 1024);
    addItem("FB_START_P", QString(), tr("FB start p"), 256, restart, 1, 512);

    addItem("STEDIT_FONT_FAMILY", stEdit, tr("Editor font family"), QStringLiteral("JetBrains Mono"), restart);
    addItem("STEDIT_FONT_SIZE", stEdit, tr("Editor font size"), 10, restart, 6, 48);
    addItem("STEDIT_TAB_WIDTH", stEdit, tr("Tab width (spaces)"), 4, restart, 1, 16);
    addItem("STEDIT_INDENT_SIZE", stEdit, tr("Format indent size"), 4, false, 1, 16);
    addItem("STEDIT_USE_TABS", stEdit, tr("Format use tabs"), false);
    addItem("STEDIT_WORD_WRAP", stEdit, tr("Word wrap"), true, restart);
    addItem("STEDIT_PAIR_COLORIZATION_ENABLED", stEdit, tr("Enable pair colorization"), true, restart);
    addItem("STEDIT_SYNTAX_CHECKING_ENABLED", stEdit, tr("Enable syntax checking"), true, restart);
    addItem("STEDIT_HIGHLIGHT_DELAY_MS", stEdit, tr("Syntax highlight delay (ms)"), 300, restart, 50, 5000);
    addItem("STEDIT_COMPLETION_DELAY_MS", stEdit, tr("Completion delay (ms)"), 500, restart, 50, 5000);
    addItem("STEDIT_COMPLETION_MAX_ITEMS", stEdit, tr("Completion max visible items"), 10, restart, 3, 50);
    addItem("STEDIT_VAR_IDENTIFIER_TEXT_COLOR", stEdit, tr("Variable / identifier text color"), rgba(0xff001080), restart);
    addItem("STEDIT_SYNTAX_KEYWORD_COLOR", stEdit, tr("Syntax keyword color"), rgba(0xff0000ff), restart);
    addItem("STEDIT_SYNTAX_TYPE_COLOR", stEdit, tr("Syntax type color"), rgba(0xff800080), restart);
    addItem("STEDIT_SYNTAX_LITERAL_EMPHASIS_COLOR", stEdit, tr("Syntax literal emphasis color"), rgba(0xff098658), restart);
    addItem("STEDIT_SYNTAX_COMMENT_COLOR", stEdit, tr("Syntax comment color"), rgba(0xff808080), restart);
    addItem("STEDIT_SYNTAX_OPERATOR_COLOR", stEdit, tr("Syntax operator color"), rgba(0xff000080), restart);
    addItem("STEDIT_SYNTAX_FUNCTION_COLOR", stEdit, tr("Syntax function color"), rgba(0xff006400), restart);
    addItem("STEDIT_TYPE_LINK_FOREGROUND_COLOR", stEdit, tr("Type link foreground color"), rgba(0xff0000c8));
    addItem("STEDIT_SEARCH_HIGHLIGHT_BG_COLOR", stEdit, tr("Search highlight background color"), rgba(0xc8ffd700));
    addItem("STEDIT_SEARCH_HIGHLIGHT_FG_COLOR", stEdit, tr("Search highlight foreground color"), rgba(0xff000000));
    addItem("STEDIT_PAIR_BRACKET_HIGHLIGHT_BG_DARK_COLOR", stEdit, tr("Pair bracket highlight background (dark)"),
            rgba(0x645078a0));
    addItem("STEDIT_PAIR_BRACKET_HIGHLIGHT_BG_LIGHT_COLOR", stEdit, tr("Pair bracket highlight background (light)"),
            rgba(0x78b4c8e6));
    const QRgb darkBrackets[] = {0xffffd700, 0xffda70d6, 0xff179fff, 0xffffa500, 0xff4ec9b0};
    for (int i = 0; i < 5; ++i)
        addItem(QStringLiteral("STEDIT_PAIR_BRACKET_FG_DARK_COLOR_%1").arg(i), stEdit,
                tr("Pair bracket foreground (dark) %1").arg(i + 1), rgba(darkBrackets[i]), restart);
    const QRgb lightBrackets[] = {0xff0431fa, 0xff319331, 0xff7b3814, 0xff0066cc, 0xff8b008b};
    for (int i = 0; i < 5; ++i)
        addItem(QStringLiteral("STEDIT_PAIR_BRACKET_FG_LIGHT_COLOR_%1").arg(i), stEdit,
                tr("Pair bracket foreground (light) %1").arg(i + 1), rgba(lightBrackets[i]), restart);
    addItem("STEDIT_GUTTER_BG_COLOR", stEdit, tr("Gutter background color"), QColor(Qt::lightGray));
    addItem("STEDIT_LINENUMBER_FG_COLOR", stEdit, tr("Line number text color"), rgba(0xff58585c));
    addItem("STEDIT_FOLD_MARKER_COLOR", stEdit, tr("Fold marker color"), rgba(0xff58585c));
    addItem("STEDIT_FOLD_HOVER_GUTTER_BG", stEdit, tr("Fold hover gutter background"), rgba(0x64646464));
    addItem("STEDIT_INDENT_GUIDE_DARK_COLOR", stEdit, tr("Indent guide color (dark)"), rgba(0x3c787882));
    addItem("STEDIT_INDENT_GUIDE_LIGHT_COLOR", stEdit, tr("Indent guide color (light)"), rgba(0x5ab4b4be));
    addItem("STEDIT_CURRENT_LINE_BG_COLOR", stEdit, tr("Current line background"), QColor(Qt::yellow).lighter(160));
    addItem("STEDIT_SAME_SYMBOL_BG_COLOR", stEdit, tr("Same-symbol highlight background"), rgba(0x8cb4b4b4));
    addItem("STEDIT_FIND_SCOPE_BG_COLOR", stEdit, tr("Find scope background"), rgba(0x3cb4b4b4));
    addItem("STEDIT_FOLD_HOVER_LINE_BG", stEdit, tr("Fold hover line background"), rgba(0x506496ff));
    addItem("STEDIT_BREAKPOINT_HIT_BG_COLOR", stEdit, tr("Breakpoint hit background"), QColor(QStringLiteral("#c8e6c9")));
    addItem("STEDIT_ERROR_UNDERLINE_COLOR", stEdit, tr("Error underline color"), QColor(Qt::red));
    addItem("STEDIT_MONITOR_GHOST_BG_COLOR", stEdit, tr("Monitor ghost background"), rgba(0xffffffe0));
    addItem("STEDIT_MONITOR_GHOST_BORDER_COLOR", stEdit, tr("Monitor ghost border"), rgba(0xffc8c8c8));
    addItem("STEDIT_MONITOR_GHOST_FG_COLOR", stEdit, tr("Monitor ghost text color"), QColor(Qt::black));
    addItem("STEDIT_AI_CHANGED_LINE_BG_COLOR", stEdit, tr("AI changed line background"), rgba(0xffccded0));
    addItem("STEDIT_AI_DIFF_DELETED_BG_COLOR", stEdit, tr("AI diff deleted line background"), rgba(0xffffcdd2));
    addItem("STEDIT_AI_DIFF_ADDED_BG_COLOR", stEdit, tr("AI diff added line background"), rgba(0xffccded0));
    // The PLC link's scrambler key, formerly built in; its value is the default.
    addItem("LINK_SCRAMBLER_KEY", general, tr("Link scrambler key"), QString::fromLatin1(kLinkDefaultScramblerKey))
        ->visible = false;

    const QString graphic = tr("Graphic");
    for (GlobalParamItem *entry : qAsConst(m_items)) {
        if (entry->group.isEmpty())
            entry->group = graphic;
    }
}

ParamFileResult Global_Param::load()
{
    if (!m_defaultsFilePath.isEmpty() && m_defaultsFilePath != m_filePath && QFileInfo::exists(m_defaultsFilePath))
        (void)readFile(m_defaultsFilePath, false);
    return readFile(m_filePath, true);
}

ParamFileResult Global_Param::readFile(const QString &filePath, bool keepDamagedCopy)
{
    const QString path = QDir::toNativeSeparators(filePath);
    QFile file(filePath);
    if (!file.exists())
        return {ParamFileResult::Missing, tr("The settings file %1 does not exist; the default settings are used.").arg(path)};
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {ParamFileResult::Unreadable,
                tr("The settings file %1 cannot be read (%2); the default settings are used.").arg(path, file.errorString())};

    QDomDocument doc;
    QString error;
    int line = 0;
    int column = 0;
    if (!doc.setContent(&file, &error, &line, &column)) {
        file.close();
        const QString keptCopy = filePath + QLatin1String(".damaged");
        const QString damaged = tr("The settings file %1 is damaged (%2 at line %3, column %4); the default settings are used.")
                                    .arg(path, error)
                                    .arg(line)
                                    .arg(column);
        if (!keepDamagedCopy)
            return {ParamFileResult::Damaged, damaged};
        QFile::remove(keptCopy);
        if (!QFile::copy(filePath, keptCopy))
            return {ParamFileResult::Damaged, damaged};
        return {ParamFileResult::Damaged,
                damaged + QLatin1Char(' ')
                    + tr("A copy of the damaged file was kept as %1.").arg(QDir::toNativeSeparators(keptCopy))};
    }

    for (QDomNode node = doc.documentElement().firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement element = node.toElement();
        if (element.isNull() || element.tagName() != QLatin1String("Parameter"))
            continue;
        GlobalParamItem *entry = m_items.value(element.attribute(QStringLiteral("name")));
        if (!entry)
            continue;
        const QVariant stored = readValue(element, entry->value);
        if (stored.isValid())
            entry->value = stored;
    }
    return {};
}

ParamFileResult Global_Param::save() const
{
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                    QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    QDomElement root = doc.createElement(QStringLiteral("GlobalParameters"));
    doc.appendChild(root);
    for (const GlobalParamItem *entry : m_items) {
        QDomElement element = doc.createElement(QStringLiteral("Parameter"));
        element.setAttribute(QStringLiteral("name"), entry->key);
        writeValue(doc, element, m_storedForRestart.value(entry->key, entry->value));
        root.appendChild(element);
    }

    const QString path = QDir::toNativeSeparators(m_filePath);
    const QString folder = QFileInfo(m_filePath).absolutePath();
    if (!QDir().mkpath(folder))
        return {ParamFileResult::WriteFailed,
                tr("The settings file %1 cannot be written: the folder %2 cannot be created.")
                    .arg(path, QDir::toNativeSeparators(folder))};
    if (!writeFileBytes(m_filePath, doc.toByteArray(4)))
        return {ParamFileResult::WriteFailed, tr("The settings file %1 cannot be written.").arg(path)};
    return {};
}

ParamFileResult Global_Param::setValue(const QString &key, const QVariant &value)
{
    GlobalParamItem *entry = m_items.value(key);
    if (!entry)
        return {ParamFileResult::WriteFailed, tr("There is no setting named %1.").arg(key)};
    entry->value = value;
    return save();
}

void Global_Param::keepStoredUntilRestart(const QString &key, const QVariant &value)
{
    const GlobalParamItem *entry = m_items.value(key);
    if (!entry)
        return;
    if (value == entry->value)
        m_storedForRestart.remove(key);
    else
        m_storedForRestart.insert(key, value);
}

bool Global_Param::operator==(const Global_Param &other) const
{
    if (m_items.size() != other.m_items.size())
        return false;
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it) {
        const GlobalParamItem *theirs = other.m_items.value(it.key());
        if (!theirs)
            return false;
        const QVariant &a = it.value()->value;
        const QVariant &b = theirs->value;
        if (a.type() == QVariant::Color && b.type() == QVariant::Color) {
            if (a.value<QColor>().rgba() != b.value<QColor>().rgba())
                return false;
        } else if (a != b) {
            return false;
        }
    }
    return true;
}
