// The Modbus frames a saved PLC holds, read with no widget: the kinds in the order the IDE opens them, from
// elements as the project file keeps them and from hand-edited ones.
#include <hardware/modbus/doc/ModbusFrameKinds.h>

#include <QDomDocument>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// "side:kind-element" for each kind of each side, masters first.
QStringList framesOf(const char *modbus)
{
    QDomDocument document;
    EXPECT_TRUE(document.setContent(QByteArray(modbus))) << modbus;
    QStringList frames;
    const std::vector<QDomElement> sides = savedModbusSides(document.documentElement());
    for (size_t i = 0; i < sides.size(); ++i) {
        for (const auto &[kind, element] : savedModbusKinds(sides[i]))
            frames << QStringLiteral("%1:%2 %3 %4")
                          .arg(i == 0 ? "masters" : "slaves", QLatin1String(kModbusFrameKinds[kind].section),
                               element.tagName(), element.attribute("n"));
    }
    return frames;
}

} // namespace

TEST(ModbusFrameKinds, TheSavedKindsComeInTheOrderTheIdeOpensThem)
{
    const struct
    {
        const char *name;
        const char *modbus;
        QStringList frames;
    } cases[] = {
        {"none", "<Modbus/>", {}},
        {"a master of each kind, saved COM first",
         "<Modbus><Modbus_Master><Modbus_COM n='1'/><Modbus_Tcp n='2'/></Modbus_Master></Modbus>",
         {"masters:MTMASTER Modbus_Tcp 2", "masters:MBMASTER Modbus_COM 1"}},
        {"slaves only", "<Modbus><Modbus_Slave><Modbus_COM_Slave/></Modbus_Slave></Modbus>", {"slaves:MBSLAVE Modbus_COM_Slave "}},
        {"a kind twice, and one deeper down: the first in document order",
         "<Modbus><Modbus_Master><x><Modbus_Tcp n='deep'/></x><Modbus_Tcp n='second'/></Modbus_Master></Modbus>",
         {"masters:MTMASTER Modbus_Tcp deep"}},
        {"a slave kind kept among the masters, as the masters' side opens it",
         "<Modbus><Modbus_Master><Modbus_Tcp_Slave/><Modbus_Tcp/></Modbus_Master></Modbus>",
         {"masters:MTMASTER Modbus_Tcp ", "masters:MTSLAVE Modbus_Tcp_Slave "}},
        {"sides out of their place are none",
         "<Modbus><x><Modbus_Master><Modbus_Tcp/></Modbus_Master></x></Modbus>", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(framesOf(c.modbus), c.frames);
    }
}
