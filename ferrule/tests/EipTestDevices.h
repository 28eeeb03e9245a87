#pragma once

#include <ferrule/model/EipConnection.h>
#include <ferrule/model/EipEdsParam.h>

#include <QWidget>

#include <memory>
#include <TestScreenshots.h>

// Small connection records for the mapping and page tests.
namespace eiptest {

inline std::unique_ptr<EipEdsParam> assembly(const QString &names, const QString &types, const QString &sizes)
{
    auto p = std::make_unique<EipEdsParam>();
    p->Name = names;
    p->DataType = types;
    p->DataSizeRaw = sizes;
    return p;
}

inline std::unique_ptr<EipEdsParam> size(int bytes)
{
    auto p = std::make_unique<EipEdsParam>();
    p->DefaultValue = QString::number(bytes);
    return p;
}

// One connection: O->T of outBytes with the given members, T->O of inBytes with its own.
inline EipConnection connection(int outBytes, std::unique_ptr<EipEdsParam> out, int inBytes,
                                std::unique_ptr<EipEdsParam> in)
{
    EipConnection c;
    c.o2tSizeParam = size(outBytes);
    c.t2oSizeParam = size(inBytes);
    c.o2tAssembly = std::move(out);
    c.t2oAssembly = std::move(in);
    return c;
}

// An offscreen picture of a page for looking at it by eye, when asked for.
inline void saveShot(QWidget *w, const char *name)
{
    QuorvantisTest::keepScreenshot(w, QString::fromLatin1(name) + QStringLiteral(".png"));
}

} // namespace eiptest
