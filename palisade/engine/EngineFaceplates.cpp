// Screens composed from their template and faceplate instances, the tags
// they refer to, and the load-time checks of faceplates and screen scripts.

#include "BindingExpression.h"
#include "Engine.h"

#include <palisade/shell/RuntimeLog.h>

#include <hmi-schema/HmiSchema.h>
#include <hmi-schema/script/FaceplateExpansion.h>
#include <hmi-schema/script/ScriptLibrary.h>

#include <algorithm>

namespace Hmi {

namespace {

// Kinds are compared without regard to case, so "Template" and "template" are the same kind.
bool isKind(const ScreenDef &screen, const char *kind)
{
    return screen.kind.compare(QLatin1String(kind), Qt::CaseInsensitive) == 0;
}

bool isFaceplateInstance(const Element &element)
{
    return element.type.compare(QLatin1String("Faceplate"), Qt::CaseInsensitive) == 0;
}

// faceplateId wins over templateId when both are set. The result can be empty, which callers must
// check as well as whether such a screen exists.
QString faceplateOf(const Element &instance)
{
    const QString id = instance.props.value(QStringLiteral("faceplateId")).toString();
    return id.isEmpty() ? instance.props.value(QStringLiteral("templateId")).toString() : id;
}

} // namespace

QString Engine::hmiResolveTemplateScreenId(const ScreenDef &screen) const
{
    return resolveTemplateScreenId(screen.kind, screen.templateScreenId, m_config.templateScreenId);
}

// Instance "pump1" and element "start" give "fp/pump1/start", so two instances of one faceplate do
// not share child ids. The two-argument form of arg fills both places in one pass, so a "%2"
// inside an instance id is not taken for a placeholder.
QString Engine::faceplateChildId(const Element &instance, const Element &element)
{
    return QStringLiteral("fp/%1/%2").arg(instance.id, element.id);
}

// Works on a copy, so the faceplate in the pack stays the pattern for further instances. Positions
// add up: an element at x 10 in an instance at x 200 lands at 210, and z is shifted in the same
// way. Only the first diagnostic is logged here; validateFaceplateInstances collects them all.
Element Engine::instantiateFaceplateChild(const Element &element, const QVariantMap &params,
                                          const Element &instance) const
{
    Element child = element;
    ScriptAnalyzeContext context;
    context.elementId = instance.id;
    context.instancePath = faceplateChildId(instance, element);
    QVector<ScriptDiag> diags;
    expandFaceplateElement(&child, params, context, &diags);
    if (!diags.isEmpty())
        logWarn(formatScriptDiag(diags.first()));
    child.id = faceplateChildId(instance, element);
    child.x = element.x + instance.x;
    child.y = element.y + instance.y;
    child.z = element.z + instance.z;
    return child;
}

// An instance whose faceplate is unnamed or not in the pack adds nothing. Expansion goes one level
// deep: children are appended as they come from instantiateFaceplateChild, which does not expand
// again.
void Engine::expandFaceplate(QVector<Element> &target, const Element &instance) const
{
    const auto faceplate = m_pack.screens.constFind(faceplateOf(instance));
    if (faceplateOf(instance).isEmpty() || faceplate == m_pack.screens.constEnd())
        return;
    for (const Element &element : faceplate->elements)
        target.append(instantiateFaceplateChild(element, instance.params, instance));
}

// Composes what a screen consists of: the elements of its template, then its own, with faceplate
// instances replaced by their children. The list is built anew on each call, and an unknown screen
// gives an empty one. Input look-up and tag declaration both go through here, so they work with
// the same ids.
QVector<Element> Engine::effectiveElements(const QString &screenId) const
{
    QVector<Element> elements;
    const auto screen = m_pack.screens.constFind(screenId);
    if (screen == m_pack.screens.constEnd())
        return elements;
    const QString tpl = hmiResolveTemplateScreenId(*screen);
    const auto templateScreen = m_pack.screens.constFind(tpl);
    // The template must be another screen than this one, must exist and must be of kind
    // "template"; otherwise the screen stands alone. The iterator is compared with the end before
    // isKind dereferences it, so the order of these conditions matters.
    if (!tpl.isEmpty() && tpl.compare(screen->screenId, Qt::CaseInsensitive) != 0
        && templateScreen != m_pack.screens.constEnd() && isKind(*templateScreen, "template")) {
        for (Element element : templateScreen->elements) {
            // The prefix keeps a template's element apart from one with the same id on the screen.
            // findElement relies on it for its second attempt.
            element.id = QStringLiteral("tpl/") + element.id;
            elements.append(element);
        }
    }
    for (const Element &element : screen->elements) {
        if (isFaceplateInstance(element))
            expandFaceplate(elements, element);
        else
            elements.append(element);
    }
    // The sort must be stable: at equal z, template elements stay before the screen's own, and
    // those keep the order in which they were declared.
    std::stable_sort(elements.begin(), elements.end(), [](const Element &a, const Element &b) { return a.z < b.z; });
    return elements;
}

// Tries the id as given across all elements first and with the "tpl/" prefix only afterwards, so
// the screen's own "start" wins over the template's "tpl/start". The target is written only on
// success.
bool Engine::findElement(const QString &screenId, const QString &elementId, Element *target) const
{
    if (elementId.isEmpty() || !target)
        return false;
    const QVector<Element> elements = effectiveElements(screenId);
    for (const QString &id : {elementId, QStringLiteral("tpl/") + elementId}) {
        for (const Element &element : elements) {
            if (element.id == id) {
                *target = element;
                return true;
            }
        }
    }
    return false;
}

// Seeds the tag bus with the tags that bindings, actions, alarms, tag definitions and recipes
// name. Values start as 0, alarm variables as false and quality flags as true, so a tag counts as
// good until told otherwise.
void Engine::declareReferencedTags()
{
    for (const QString &screenId : m_pack.screenIds()) {
        const ScreenDef screen = m_pack.screens.value(screenId);
        // Pages are taken in composed form, so tags that come out of faceplate parameters are
        // included. Faceplates and templates are patterns themselves and are read as they stand.
        const QVector<Element> elements = isKind(screen, "faceplate") || isKind(screen, "template")
                                              ? screen.elements
                                              : effectiveElements(screenId);
        for (const Element &element : elements) {
            for (const Binding &b : element.bindings) {
                m_tagBus.seed(b.var, 0);
                m_tagBus.seed(b.quality, true);
                for (const QString &ref : expressionRefs(b.expr))
                    m_tagBus.seed(ref, 0);
            }
            for (const Action &a : element.actions)
                m_tagBus.seed(a.var, 0);
        }
    }
    for (const AlarmDef &alarm : m_pack.alarmDefs)
        m_tagBus.seed(alarm.var, false);
    for (const TagDef &tag : qAsConst(m_tagDefs)) {
        m_tagBus.seed(tag.id, 0);
        m_tagBus.seed(tag.qualityVar, true);
    }
    for (const RecipeDef &recipe : m_pack.recipes) {
        for (const RecipeParam &param : recipe.params)
            m_tagBus.seed(param.var, 0);
    }
}

// Expands the faceplate instances on pages as a trial, on copies, and returns the diagnostics
// without changing the pack. An instance whose faceplate is unnamed or unknown is passed over and
// yields none.
QVector<ScriptDiag> Engine::validateFaceplateInstances() const
{
    QVector<ScriptDiag> result;
    const ScriptAnalyzeContext base;
    for (const QString &screenId : m_pack.screenIds()) {
        const ScreenDef screen = m_pack.screens.value(screenId);
        if (isKind(screen, "faceplate") || isKind(screen, "template"))
            continue;
        for (const Element &instance : screen.elements) {
            if (!isFaceplateInstance(instance))
                continue;
            const auto faceplate = m_pack.screens.constFind(faceplateOf(instance));
            if (faceplateOf(instance).isEmpty() || faceplate == m_pack.screens.constEnd())
                continue;
            for (const Element &element : faceplate->elements) {
                ScriptAnalyzeContext context = base;
                context.screenId = screenId;
                context.elementId = instance.id;
                context.instancePath = faceplateChildId(instance, element);
                Element copy = element;
                QVector<ScriptDiag> diags;
                expandFaceplateElement(&copy, instance.params, context, &diags);
                // Only blank fields are filled in, so a more exact place reported by the expansion
                // itself is kept.
                for (ScriptDiag &d : diags) {
                    if (d.screenId.isEmpty())
                        d.screenId = screenId;
                    if (d.elementId.isEmpty())
                        d.elementId = instance.id;
                    if (d.instancePath.isEmpty())
                        d.instancePath = context.instancePath;
                }
                result += diags;
            }
        }
    }
    return result;
}

// Faceplates and templates are checked for removed commands only; their scripts are not validated
// here. On pages the screen scripts and the "script" actions of elements are validated as well,
// against the script libraries of the pack.
QVector<ScriptDiag> Engine::validateScreenScripts() const
{
    static const QStringList removed = {QStringLiteral("hide"), QStringLiteral("show"), QStringLiteral("enable"),
                                        QStringLiteral("disable")};
    QVector<ScriptDiag> result;
    for (const QString &screenId : m_pack.screenIds()) {
        const ScreenDef screen = m_pack.screens.value(screenId);
        const bool page = !isKind(screen, "faceplate") && !isKind(screen, "template");
        if (page) {
            for (const ScreenScript &script : screen.scripts) {
                ScriptAnalyzeContext context;
                context.event = script.event;
                context.screenId = screenId;
                context.scriptName = script.scriptId.isEmpty() ? script.id : script.scriptId;
                result += validateEventScript(m_pack.scriptLibraries, script.scriptId, script.source, context);
            }
        }
        for (const Element &element : screen.elements) {
            for (const Action &action : element.actions) {
                const QString cmd = action.cmd.trimmed();
                if (removed.contains(cmd)) {
                    ScriptDiag d = makeScriptDiag(QStringLiteral("SCR-030"),
                                                  QStringLiteral("hide/show/enable/disable removed; use bindings"),
                                                  element.id, screenId, element.id);
                    result.append(d);
                } else if (cmd == QLatin1String("script") && page) {
                    ScriptAnalyzeContext context;
                    // An action without an event counts as a click, as it does for actionEvent at
                    // run time. An inline script has no id, so the event serves as its name in the
                    // diagnostics.
                    context.event = action.event.isEmpty() ? QStringLiteral("click") : action.event;
                    context.screenId = screenId;
                    context.elementId = element.id;
                    context.scriptName = action.scriptId.isEmpty() ? context.event : action.scriptId;
                    result += validateEventScript(m_pack.scriptLibraries, action.scriptId, action.value.toString(),
                                                  context);
                }
            }
        }
    }
    return result;
}

} // namespace Hmi
