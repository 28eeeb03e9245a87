// Editing operations on screens: merge patches, free ids, grid snapping,
// the variables a screen uses and the screen script of an event.

#include "HmiModel.h"

#include <hmi-schema/HmiJsonRead.h>
#include <hmi-schema/script/ScriptAnalyzer.h>

#include <QSet>

#include <algorithm>
#include <limits>

namespace {

void appendOnce(QStringList *names, const QString &name)
{
    if (!name.isEmpty() && !names->contains(name))
        names->append(name);
}

int scriptIndex(const QVector<HmiScript> &scripts, const QString &event)
{
    for (int i = 0; i < scripts.size(); ++i) {
        if (scripts.at(i).event.compare(event, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// The JSON type a reserved key must hold for the checked merge, or empty when it fits.
QString reservedKeyTypeError(const QString &key, const QJsonValue &v)
{
    static const QSet<QString> texts = {QStringLiteral("id"), QStringLiteral("type"),
                                        QStringLiteral("description"), QStringLiteral("comment")};
    static const QSet<QString> ints = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("w"),
                                       QStringLiteral("h"), QStringLiteral("z")};
    int ignored = 0;
    if (texts.contains(key))
        return v.isString() ? QString() : QStringLiteral("a text");
    if (ints.contains(key))
        return Hmi::jsonWholeInt(v, &ignored) ? QString() : QStringLiteral("an integer");
    if (key == QLatin1String("groupId"))
        return v.isString() || v.isNull() ? QString() : QStringLiteral("a text or null");
    if (key == QLatin1String("props") || key == QLatin1String("params"))
        return v.isObject() ? QString() : QStringLiteral("an object");
    if (key == QLatin1String("bindings"))
        return v.isArray() || v.isObject() ? QString() : QStringLiteral("an array or an object");
    if (key == QLatin1String("actions"))
        return v.isArray() ? QString() : QStringLiteral("an array");
    return QString();
}

} // namespace

void hmiMergeJsonObject(QJsonObject *target, const QJsonObject &patch)
{
    if (!target)
        return;
    for (auto it = patch.constBegin(); it != patch.constEnd(); ++it) {
        if (it.value().isNull())
            target->remove(it.key());
        else
            target->insert(it.key(), it.value());
    }
}

HmiElement HmiElement::mergePatch(const HmiElement &base, const QJsonObject &patch)
{
    HmiElement e = base;
    if (patch.contains(QLatin1String("id"))) {
        const QString id = patch.value(QLatin1String("id")).toString().trimmed();
        if (!id.isEmpty())
            e.id = id;
    }
    if (patch.contains(QLatin1String("type")))
        e.type = patch.value(QLatin1String("type")).toString();
    if (patch.contains(QLatin1String("description")))
        e.description = patch.value(QLatin1String("description")).toString();
    else if (patch.contains(QLatin1String("comment")))
        e.description = patch.value(QLatin1String("comment")).toString();
    const auto readInto = [&patch](const char *key, int *field, bool keepOnWrongType) {
        const QString k = QLatin1String(key);
        if (!patch.contains(k))
            return;
        int v = keepOnWrongType ? *field : 0;
        Hmi::jsonWholeInt(patch.value(k), &v);
        *field = v;
    };
    readInto("x", &e.x, false);
    readInto("y", &e.y, false);
    readInto("w", &e.w, true);
    readInto("h", &e.h, true);
    readInto("z", &e.z, true);
    if (patch.contains(QLatin1String("groupId")))
        e.groupId = patch.value(QLatin1String("groupId")).toString();
    const QJsonValue props = patch.value(QLatin1String("props"));
    if (props.isObject()) {
        QJsonObject p = props.toObject();
        Hmi::normalizePensProp(&p);
        hmiMergeJsonObject(&e.props, p);
    }
    hmiLiftElementKeysToProps(&e.props, patch);
    const QJsonValue params = patch.value(QLatin1String("params"));
    if (params.isObject())
        hmiMergeJsonObject(&e.params, params.toObject());
    if (patch.contains(QLatin1String("bindings")))
        e.bindings = Hmi::readBindingRecords(patch.value(QLatin1String("bindings")));
    if (patch.contains(QLatin1String("actions"))) {
        e.actions.clear();
        const QJsonArray actions = patch.value(QLatin1String("actions")).toArray();
        for (const QJsonValue &entry : actions)
            e.actions.append(Hmi::readActionRecord(entry.toObject()));
    }
    return e;
}

bool HmiElement::mergePatchChecked(const HmiElement &base, const QJsonObject &patch, HmiElement *out,
                                   QString *error)
{
    // The keys in the order an element lists them, so the first fault named is stable.
    static const char *const keys[] = {"id", "type", "description", "comment", "x", "y", "w",
                                       "h", "z", "groupId", "props", "params", "bindings", "actions"};
    for (const char *key : keys) {
        const QString k = QLatin1String(key);
        if (!patch.contains(k))
            continue;
        const QString expected = reservedKeyTypeError(k, patch.value(k));
        if (!expected.isEmpty()) {
            if (error)
                *error = QStringLiteral("element patch: \"%1\" must be %2").arg(k, expected);
            return false;
        }
    }
    if (out)
        *out = mergePatch(base, patch);
    return true;
}

QHash<QString, int> HmiDocument::idIndex() const
{
    QHash<QString, int> index;
    index.reserve(elements.size());
    // From the last, each inserted over the later ones: the first element of an id stays, found once.
    for (int i = elements.size() - 1; i >= 0; --i)
        index.insert(elements.at(i).id.toCaseFolded(), i);
    return index;
}

QStringList HmiDocument::sharedElementIds() const
{
    QHash<QString, int> counts;
    QStringList shared;
    for (const HmiElement &e : elements) {
        if (!e.id.isEmpty() && ++counts[e.id.toCaseFolded()] == 2)
            shared.append(e.id);
    }
    return shared;
}

bool hmiRenameVar(QString *var, const QString &from, const QString &to)
{
    // A name already reading `to` is no place of the rename: a rename of the case alone would else find its own
    // result again.
    if (var->isEmpty() || var->compare(from, Qt::CaseInsensitive) != 0 || (!to.isNull() && *var == to))
        return false;
    if (!to.isNull())
        *var = to;
    return true;
}

int hmiRenameVarReferences(QVector<HmiElement> *elements, const QString &from, const QString &to)
{
    int count = 0;
    auto take = [&](QString &var) { count += hmiRenameVar(&var, from, to) ? 1 : 0; };
    for (HmiElement &e : *elements) {
        for (HmiBinding &binding : e.bindings) {
            take(binding.var);
            take(binding.quality);
        }
        for (HmiAction &action : e.actions)
            take(action.var);
    }
    return count;
}

namespace {

bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// The n of an ASCII id, or of a case-folded one, that reads "<prefix><n>" in any case, the prefix in lower-case
// ASCII; 0 when it reads otherwise. Only the numbers a pool can hand out are read: from 1 up, without leading
// zeros, of at most 18 digits (a pool counts up from 1, one number a take, and never gets that far).
qint64 numberAfter(const QString &id, const QString &prefix)
{
    const int digits = id.size() - prefix.size();
    if (digits < 1 || digits > 18 || id.at(prefix.size()) == QLatin1Char('0'))
        return 0;
    for (int k = 0; k < prefix.size(); ++k) {
        const ushort c = id.at(k).unicode();
        if ((c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c) != prefix.at(k).unicode())
            return 0;
    }
    qint64 n = 0;
    for (int k = prefix.size(); k < id.size(); ++k) {
        const ushort c = id.at(k).unicode();
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

// The prefix followed by n's decimal digits, made in one allocation.
QString numbered(const QString &prefix, qint64 n)
{
    char digits[20];
    int length = 0;
    for (; n > 0 || length == 0; n /= 10)
        digits[length++] = char('0' + n % 10);
    QString id(prefix.size() + length, Qt::Uninitialized);
    QChar *out = std::copy(prefix.cbegin(), prefix.cend(), id.data());
    while (length > 0)
        *out++ = QLatin1Char(digits[--length]);
    return id;
}

} // namespace

HmiElementIdPool::HmiElementIdPool(const HmiDocument &document) : elements(document.elements) {}

QVector<qint64> HmiElementIdPool::numbersAfter(const QString &prefix)
{
    // An ASCII id folds as its ASCII letters do; another is folded whole, once for every base, since a letter
    // beyond ASCII may fold to one of the base's (the Kelvin sign to "k"), and reads as no number unfolded.
    if (!othersFolded) {
        for (const HmiElement &element : qAsConst(elements)) {
            if (!isAscii(element.id))
                foldedOthers.append(element.id.toCaseFolded());
        }
        othersFolded = true;
    }
    QVector<qint64> numbers;
    for (const HmiElement &element : qAsConst(elements)) {
        if (const qint64 n = numberAfter(element.id, prefix))
            numbers.append(n);
    }
    for (const QString &folded : qAsConst(foldedOthers)) {
        if (const qint64 n = numberAfter(folded, prefix))
            numbers.append(n);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

HmiElementIdPool::Series &HmiElementIdPool::seriesOf(const QString &componentType)
{
    // A paste hands out thousands of ids of a few types: each type's base is made once.
    const auto known = seriesByType.constFind(componentType);
    if (known != seriesByType.cend())
        return series[known.value()];
    QString base;
    for (const QChar c : componentType.toLower()) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            base.append(c);
    }
    if (base.isEmpty())
        base = QStringLiteral("el");
    const QString prefix = base + QLatin1Char('_');
    auto at = seriesByPrefix.constFind(prefix);
    if (at == seriesByPrefix.cend()) {
        series.append({prefix, numbersAfter(prefix)});
        at = seriesByPrefix.insert(prefix, series.size() - 1);
    }
    seriesByType.insert(componentType, at.value());
    return series[at.value()];
}

QString HmiElementIdPool::take(const QString &componentType)
{
    // What the pool hands out needs no place among the used numbers: a prefix is "<letters and digits>_", so no
    // two prefixes and numbers spell the same id, and each prefix's count only grows.
    Series &numbers = seriesOf(componentType);
    qint64 n = ++numbers.last;
    for (;;) {
        while (numbers.passed < numbers.used.size() && numbers.used.at(numbers.passed) < n)
            ++numbers.passed;
        if (numbers.passed == numbers.used.size() || numbers.used.at(numbers.passed) != n)
            return numbered(numbers.prefix, n);
        n = ++numbers.last;
    }
}

QString HmiDocument::nextElementId(const QString &componentType) const
{
    return HmiElementIdPool(*this).take(componentType);
}

QString HmiDocument::nextGroupId() const
{
    QSet<QString> used;
    for (const HmiElement &e : elements) {
        if (!e.groupId.isEmpty())
            used.insert(e.groupId);
    }
    int from = 1;
    return freshGroupId(used, &from);
}

QString HmiDocument::freshGroupId(const QSet<QString> &used, int *from)
{
    // Ends: used holds finitely many ids.
    for (;; ++*from) {
        const QString candidate = QStringLiteral("g_") + QString::number(*from);
        if (!used.contains(candidate)) {
            ++*from;
            return candidate;
        }
    }
}

int Hmi::snap(int value, int grid)
{
    if (grid <= 0)
        return value;
    // 64-bit so that values near the int limits do not overflow on the way.
    const qint64 v = value;
    const qint64 g = grid;
    const qint64 half = g / 2;
    const qint64 r = v >= 0 ? v + half - ((v + half) % g) : v + ((half - v) % g) - half;
    return int(qBound<qint64>(std::numeric_limits<int>::min(), r, std::numeric_limits<int>::max()));
}

void HmiDocument::snapGeometry(int grid)
{
    snapChangedGeometry(HmiDocument(), grid);
}

void HmiDocument::snapChangedGeometry(const HmiDocument &before, int grid)
{
    const int step = grid > 0 ? grid : 8;
    const QHash<QString, int> index = before.idIndex();
    for (HmiElement &e : elements) {
        const auto at = e.id.isEmpty() ? index.constEnd() : index.constFind(e.id.toCaseFolded());
        const HmiElement *was = at == index.constEnd() ? nullptr : &before.elements.at(at.value());
        if (!was || e.x != was->x)
            e.x = Hmi::snap(e.x, step);
        if (!was || e.y != was->y)
            e.y = Hmi::snap(e.y, step);
        if (!was || e.w != was->w)
            e.w = qMax(step, Hmi::snap(e.w, step));
        if (!was || e.h != was->h)
            e.h = qMax(step, Hmi::snap(e.h, step));
    }
}

void hmiCollectScriptTagRefs(const QString &script, QStringList *names)
{
    if (!names || !Hmi::looksLikeJsSubset(script))
        return;
    const Hmi::ScriptAnalyzeResult result = Hmi::analyzeScript(script, Hmi::ScriptAnalyzeContext());
    for (const Hmi::ScriptRef &ref : result.refs) {
        if (ref.kind == Hmi::RefTag)
            appendOnce(names, ref.name);
    }
}

QStringList HmiDocument::boundVars() const
{
    QStringList names;
    for (const HmiElement &e : elements) {
        for (const HmiBinding &b : e.bindings)
            appendOnce(&names, b.var);
        for (const HmiAction &a : e.actions) {
            appendOnce(&names, a.var);
            if (a.cmd == QLatin1String("script"))
                hmiCollectScriptTagRefs(a.value.toString(), &names);
        }
    }
    for (const HmiScript &s : scripts)
        hmiCollectScriptTagRefs(s.source, &names);
    return names;
}

QString HmiDocument::scriptLibId(const QString &event) const
{
    const int i = scriptIndex(scripts, event);
    return i < 0 ? QString() : scripts.at(i).scriptId;
}

QString HmiDocument::scriptSource(const QString &event) const
{
    const int i = scriptIndex(scripts, event);
    return i < 0 ? QString() : scripts.at(i).source;
}

void HmiDocument::setScriptLibId(const QString &event, const QString &scriptId)
{
    const QString id = scriptId.trimmed();
    const int i = scriptIndex(scripts, event);
    if (i >= 0) {
        if (id.isEmpty()) {
            scripts.remove(i);
            return;
        }
        HmiScript &s = scripts[i];
        s.scriptId = id;
        s.source.clear();
        if (s.id.isEmpty())
            s.id = event;
        return;
    }
    if (id.isEmpty())
        return;
    HmiScript s;
    s.id = event;
    s.event = event;
    s.scriptId = id;
    scripts.append(s);
}

void HmiDocument::setScriptSource(const QString &event, const QString &source)
{
    const int i = scriptIndex(scripts, event);
    if (i >= 0) {
        HmiScript &s = scripts[i];
        if (source.trimmed().isEmpty() && s.scriptId.trimmed().isEmpty()) {
            scripts.remove(i);
            return;
        }
        s.source = source;
        s.scriptId.clear();
        return;
    }
    if (source.trimmed().isEmpty())
        return;
    HmiScript s;
    s.id = event;
    s.event = event;
    s.source = source;
    scripts.append(s);
}
