#pragma once

#include "UserTypeRegistration.h"

#include <frames/Framebase.h>

#include <QStringList>

// What the project container needs of its two user type frames (structures
// and enumerations); the frames themselves live above the project model.
class UserTypeFrame : public Framebase
{
    Q_OBJECT
public:
    using Framebase::Framebase;

    virtual bool isEnumeration() const = 0;
    // The texts of the visible type tabs in tab order.
    virtual QStringList visibleTypeNames() const = 0;
    // Writes the ".st" files of the listed types (all when the list is
    // empty) into the frame's type folder under the folder; false with a
    // message naming what could not be written.
    virtual bool saveTypeFiles(const QString &folder, const QStringList &names, QString *error = nullptr) = 0;
    // Every type tab's name and member rows, for the registration.
    virtual void collectTypeDefinitions(TypeDefinitionMap &entries) const = 0;
    // Tabs of the named types red, every other tab black.
    virtual void markFailedTypes(const QStringList &failed) = 0;
};
