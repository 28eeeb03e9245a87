#pragma once

#include "EipScanSection.h"

#include <QByteArray>
#include <QString>

#include <vector>

enum class EipScanFault {
    None,
    // The text is no XML document, or a cut one.
    NotWellFormed,
    // The root element is not "EC".
    NotAScannerSection,
    // A device the scanner cannot use: a connection without parameters, a bad
    // connection path or a number that does not fit its field.
    BadDevice,
};

struct [[nodiscard]] EipScanReadResult
{
    EipScanSection section;
    EipScanFault fault = EipScanFault::None;
    QString message;

    bool ok() const { return fault == EipScanFault::None; }
};

// Reads the section from the element events of any XML parser. Unknown
// elements and attributes are ignored, and so is every child of a device but
// the first of its kind; an absent or empty number keeps the record's default.
// After the first fault the rest of the document is ignored.
class EipScanSectionReader
{
public:
    // attributes: names and values in turn, UTF-8, ending with a null (the form Expat passes).
    void startElement(const char *name, const char **attributes);
    void endElement();
    // The parser's own refusal of the text.
    void notWellFormed(const QString &message);

    EipScanReadResult result() const;

private:
    enum class Node { Ignored, Root, Device, Connections, Connection, IoMap };

    void startRoot(const char *name, const char **attributes);
    void startDeviceChild(const char *name, const char **attributes);
    void startConnection(const char **attributes);
    void addIoMapEntry(const char **attributes);
    bool readParameters(const char **attributes, const QString &owner, EipConnectionParameters *p);
    template <typename Field>
    bool readNumber(const char **attributes, const char *name, const QString &owner, Field *field);
    void failConnection(const QString &name);
    // Only the first fault counts.
    void fail(EipScanFault fault, const QString &message);
    QString deviceLabel() const;

    EipScanReadResult m_result;
    std::vector<Node> m_open;
    bool m_rootSeen = false;
    // The children of the current device read so far.
    bool m_connectionsSeen = false;
    bool m_ioMapSeen = false;
    bool m_stateSeen = false;
    bool m_connectionParametersSeen = false;
};

// The section in an XML text.
EipScanReadResult eipReadScanSection(const QByteArray &xml);
