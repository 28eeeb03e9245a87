#pragma once

#include <QString>

class Framebase;
class ProjectMag;
class QDomDocument;
class QDomElement;

// An HMI operator panel of the project, as far as the project file needs it:
// its identity, label and comment.
class HmiDevice
{
public:
    HmiDevice(ProjectMag *project, const QString &name, const QString &family, const QString &type,
              unsigned productCode);

    void open(const QDomElement &device);
    void save(QDomDocument *document, QDomElement &devices, const QString &folder) const;
    Framebase *findFrame(const QString &) const { return nullptr; }

    ProjectMag *project;
    QString name;
    QString family;
    QString type;
    unsigned productCode;
    QString label;
    QString comment;
};
