#pragma once

#include <frames/Framebase.h>

#include <QDomDocument>

// Holds the place of a standard frame whose own class comes with a later
// part of the IDE: it keeps the content it read from the project file and
// writes it back unchanged, so a save loses nothing.
class StandInFrame : public Framebase
{
    Q_OBJECT
public:
    StandInFrame(PLC *plc, const QString &name, const QString &title);

    void open(QDomElement &domnode) override;
    void save(QDomDocument *domdoc, QDomElement *element) override;

private:
    QDomDocument m_kept;
};
