#pragma once

#include <tavrel/TavrelPaintExport.h>
#include <tavrel/model/HmiModel.h>

#include <hmi-schema/HmiSchema.h>

#include <QList>
#include <QString>

#include <functional>

// What a running preview lets a renderer do. Renderers act on the preview
// only through this interface; the editor's preview session implements it.
class TAVREL_PAINT_EXPORT HmiPreviewHost
{
public:
    virtual ~HmiPreviewHost();

    // The variable bound to the element's prop (first binding, prop ignoring case).
    virtual QString boundVar(const HmiElement &element, const QString &prop) const = 0;
    virtual QString valueOf(const QString &var) const = 0;
    virtual void toggleBool(const QString &var) = 0;
    // An operator write: read-only variables are refused, values clamped by type.
    virtual void writeValue(const QString &var, const QString &value) = 0;
    virtual void setValue(const QString &var, const QString &value) = 0;
    virtual void runPressClick() = 0;
    virtual void runEvent(const QString &event, bool flag) = 0;
    virtual void gotoScreen(const QString &screenId) = 0;
    virtual void ackAlarm(const QString &alarmId) = 0;
    virtual void login() = 0;
    virtual void logout() = 0;
    virtual bool loggedIn() const = 0;
    // A null text when nothing was entered; an initial text starting with
    // U+0001 asks for free text instead of a number.
    virtual QString promptInput(const QString &initial, bool password) = 0;
    virtual QList<Hmi::NameValue> navItems() const = 0;
    virtual QList<HmiAlarmDef> alarmDefs() const = 0;
    virtual const HmiRecipe *findRecipe(const QString &recipeId) const = 0;
    virtual void saveRecipe(const QString &recipeId) = 0;
    virtual void visitElements(const std::function<void(const HmiElement &)> &visit) = 0;
};
