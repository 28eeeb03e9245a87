#pragma once

// A screen of n elements of four types, laid out in rows of 40: the large screen of the HMI benchmarks.

#include <tavrel/model/HmiModel.h>

#include <QStringList>

inline HmiDocument largeHmiScreen(int n)
{
    HmiDocument document = HmiDocument::makeEmpty(QStringLiteral("Large"), 800, 480);
    const QStringList types = {QStringLiteral("Button"), QStringLiteral("Numeric"), QStringLiteral("Label"),
                               QStringLiteral("Lamp")};
    document.elements.reserve(n);
    for (int e = 0; e < n; ++e) {
        HmiElement element;
        element.type = types.at(e % types.size());
        element.id = element.type.toLower() + QStringLiteral("_%1").arg(e + 1);
        element.x = (e % 40) * 20;
        element.y = (e / 40) % 24 * 20;
        element.w = 18;
        element.h = 18;
        element.z = e + 1;
        document.elements.append(element);
    }
    return document;
}
