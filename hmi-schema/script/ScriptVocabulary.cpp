/*
 * Holds the fixed vocabulary of the script language as namespace-level constants, together with
 * the table of diagnostic codes and one lookup over it. Two local helpers turn plain literals into
 * Qt containers while the constants are being initialised: sets where only membership counts,
 * lists where the written order is kept. The constants initialise from top to bottom within this
 * file, but C++ fixes no order against other source files, so a static initialiser elsewhere must
 * not read them.
 */
#include "ScriptVocabulary.h"

namespace Hmi {

namespace {

// Inserting a word that is already present changes nothing, so overlapping input is harmless. The
// set has no defined iteration order, so nothing may depend on the order of the literals.
QSet<QString> setOf(std::initializer_list<const char *> words)
{
    QSet<QString> set;
    for (const char *w : words)
        set.insert(QString::fromLatin1(w));
    return set;
}

// Unlike setOf, this keeps order and would also keep a word listed twice.
QStringList listOf(std::initializer_list<const char *> words)
{
    QStringList list;
    for (const char *w : words)
        list.append(QString::fromLatin1(w));
    return list;
}

} // namespace

// "typeof" stands twice, as in the published list; the set keeps it once.
const QSet<QString> scriptReservedWords = setOf({
    "for", "while", "do", "function", "return", "new", "class", "this", "delete", "typeof",
    "instanceof", "in", "try", "catch", "throw", "finally", "switch", "case", "default", "break",
    "continue", "async", "await", "import", "export", "require", "eval", "arguments", "with",
    "debugger", "yield", "extends", "super", "static", "void", "typeof", "NaN", "Infinity",
    "undefined", "null", "window", "globalThis", "Promise", "JSON", "Date", "String", "Number",
    "Boolean", "Array", "Object", "parseInt", "parseFloat", "isNaN", "setTimeout", "setInterval"});

// Both "tagChange" and "onTagChange" are members. The spelling must match exactly: "onOpen" is
// found, "OnOpen" is not.
const QSet<QString> scriptAllowedEvents = setOf({
    "onOpen", "onClose", "click", "press", "release", "enter", "select", "valueChanged",
    "tagChange", "onTagChange", "onSchedule", "onStart", "onStop"});

// Both names also stand in scriptAllowedEvents; a name added only here would still count as an
// illegal event there.
const QSet<QString> scriptOpenCloseEvents = setOf({"onOpen", "onClose"});

// "globalThis" and "window" are reserved words as well, while "constructor", "__proto__",
// "prototype" and "Function" are listed only here.
const QSet<QString> scriptBlacklistedMembers = setOf({
    "constructor", "__proto__", "prototype", "globalThis", "window", "Function"});

const QStringList scriptCtxFields = listOf({
    "channel", "screenId", "elementId", "event", "faceplateId", "instancePath", "tag",
    "value", "oldValue", "quality"});

// A subset of scriptCtxFields: value, oldValue and quality are left out. A new text field has to
// be added to both lists.
const QSet<QString> scriptStringCtxFields = setOf({
    "channel", "screenId", "elementId", "event", "faceplateId", "instancePath", "tag"});

// Shares no name with scriptHostMembers, so a host name is either current or deprecated.
// "setInterval" is a reserved word too.
const QSet<QString> scriptDeprecatedHostApis = setOf({
    "hide", "show", "enable", "disable", "setProp", "setVisible", "setEnabled", "setInterval",
    "login", "confirm", "exec"});

const QStringList scriptMathFunctions = listOf({"abs", "min", "max", "round", "floor", "ceil", "sqrt"});

// These are the names a script writes after "hmi."; the C++ host interface spells some of them
// differently, such as goTo for "goto".
const QStringList scriptHostMembers = listOf({
    "read", "write", "toggle", "add", "goto", "popup", "prev", "closePopup", "log", "ackAlarm",
    "logout", "setLanguage"});

// Each code stands once. Only SCR-041 and SCR-091 are warnings.
const QVector<ScriptDiagCode> scriptDiagCodeTable = {
    {QStringLiteral("SCR-001"), QStringLiteral("error"), QStringLiteral("subset syntax violation")},
    {QStringLiteral("SCR-002"), QStringLiteral("error"), QStringLiteral("unknown identifier")},
    {QStringLiteral("SCR-003"), QStringLiteral("error"), QStringLiteral("blacklisted member name")},
    {QStringLiteral("SCR-010"), QStringLiteral("error"), QStringLiteral("host name argument is not a string literal")},
    {QStringLiteral("SCR-011"), QStringLiteral("error"), QStringLiteral("computed value used as a name")},
    {QStringLiteral("SCR-012"), QStringLiteral("error"), QStringLiteral("unknown host or Math API")},
    {QStringLiteral("SCR-020"), QStringLiteral("error"), QStringLiteral("resource limit exceeded")},
    {QStringLiteral("SCR-030"), QStringLiteral("error"), QStringLiteral("illegal script event")},
    {QStringLiteral("SCR-031"), QStringLiteral("error"), QStringLiteral("deprecated command or host API")},
    {QStringLiteral("SCR-040"), QStringLiteral("error"), QStringLiteral("non-idempotent write in onOpen/onClose")},
    {QStringLiteral("SCR-041"), QStringLiteral("warning"), QStringLiteral("onOpen/onClose reads a tag it also writes")},
    {QStringLiteral("SCR-050"), QStringLiteral("error"), QStringLiteral("onTagChange writes its trigger tag")},
    {QStringLiteral("SCR-060"), QStringLiteral("error"), QStringLiteral("scriptAccess=deny tag referenced")},
    {QStringLiteral("SCR-061"), QStringLiteral("error"), QStringLiteral("write type is incompatible")},
    {QStringLiteral("SCR-062"), QStringLiteral("error"), QStringLiteral("string participates in arithmetic")},
    {QStringLiteral("SCR-070"), QStringLiteral("error"), QStringLiteral("tag id, internal naming, or scope is invalid")},
    {QStringLiteral("SCR-080"), QStringLiteral("error"), QStringLiteral("faceplate parameter is not a valid name")},
    {QStringLiteral("SCR-081"), QStringLiteral("error"), QStringLiteral("unexpanded $placeholder$ in script")},
    {QStringLiteral("SCR-090"), QStringLiteral("error"), QStringLiteral("reference is missing from the symbol table")},
    {QStringLiteral("SCR-091"), QStringLiteral("warning"), QStringLiteral("internal tag is declared but never referenced")},
    {QStringLiteral("SCR-092"), QStringLiteral("error"), QStringLiteral("unknown script library id")},
};

// Scans the table from the front and compares exactly, so "scr-001" gives null. The result points
// into the constant table: the caller must not delete it, and it stays valid as long as the table
// does.
const ScriptDiagCode *scriptDiagCodeInfo(const QString &code)
{
    // The loop variable must be a reference, because the function returns its address; with a copy
    // the pointer would dangle.
    for (const ScriptDiagCode &entry : scriptDiagCodeTable) {
        if (entry.code == code)
            return &entry;
    }
    return nullptr;
}

// No type stands in more than one of this list and the two below.
const QStringList valueBindingTypes = listOf({
    "Numeric", "Stepper", "Led", "Input", "StringInput", "ComboBox", "Roller", "Slider",
    "ListView", "Calendar", "Bar", "ProgressBar", "ValueStick", "Gauge", "Jar", "EnumText"});

const QStringList activeBindingTypes = listOf({
    "Lamp", "Pipe", "Switch", "CheckBox", "RadioButton", "ToggleButton"});

const QStringList clickActionTypes = listOf({
    "Button", "ImageButton", "Hotspot", "NavButton", "BackButton"});

} // namespace Hmi
