#pragma once

#include <frames/Framebase.h>

#include <QDomDocument>
#include <QString>

// What a frame saves into the project file, as text: equal before and after an edit that changed nothing.
inline QString frameContent(Framebase *frame)
{
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("frame"));
    document.appendChild(element);
    frame->save(&document, &element);
    return document.toString(1);
}
