// The PLC's named constants registered from the Define Variables frame's saved tabs, as the frame's open
// registers them, from the saved form and from odd elements a hand or another program may write.
#include <variables/doc/ConstTable.h>

#include <plcmodel/PLC.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/PlcHostServices.h>

#include <QDomDocument>

#include <gtest/gtest.h>

#include <memory>

namespace {

class SavedConstants : public ::testing::Test
{
protected:
    SavedConstants()
    {
        PlcHostServices::setNotifier([](const QString &, const QString &) {}); // no description needed
        plc = std::make_unique<PLC>(nullptr, "Fam", "None", 1);
        plc->name = "PLC_1";
    }
    ~SavedConstants() override { PlcHostServices::reset(); }

    void registerFrame(const char *frame)
    {
        QDomDocument document;
        ASSERT_TRUE(document.setContent(QByteArray(frame))) << frame;
        registerSavedConstants(*plc, document.documentElement());
    }
    // Each constant of the PLC as "label=value (comment) [references]".
    QStringList constants() const
    {
        QStringList texts;
        for (const PLC_VAR_PTR &var : plc->globalVars) {
            if (var->typeKind() != PLC_TypeKind::Const)
                continue;
            QString text = var->name() + "=" + var->initialValueText();
            if (!var->comment().isEmpty())
                text += " (" + var->comment() + ")";
            for (const PLC_VarReference &reference : var->references())
                text += " [" + reference.first + "@" + reference.second + "]";
            texts << text;
        }
        return texts;
    }

    std::unique_ptr<PLC> plc;
};

} // namespace

// Every row of every tab, in order, with its comment and where it is used; a row without a label or a value
// stands for none, a reference without its place is left out, rows and tabs are found at any depth.
TEST_F(SavedConstants, EveryRowWithALabelAndAValueIsRegistered)
{
    struct Case
    {
        const char *name;
        const char *frame;
        QStringList constants;
    };
    const Case cases[] = {
        {"the saved form, two tabs",
         "<workspace_frame name='PLC_1/Const Variables'>"
         "<const_var tab_name='Motion'><var lable='Limit'><initvalue>100</initvalue><comment>top speed</comment>"
         "<refInfo path='PLC_1/Main' pos='3'/></var><var lable='Gain'><initvalue>2.5</initvalue><comment/></var>"
         "</const_var><const_var tab_name='Timing'><var lable='Pick'><initvalue>2</initvalue></var></const_var>"
         "</workspace_frame>",
         {"Limit=100 (top speed) [PLC_1/Main@3]", "Gain=2.5", "Pick=2"}},
        {"rows without a label, without a value element, an empty value, a reference without its place",
         "<f><const_var><var><initvalue>1</initvalue></var><var lable='NoValue'/>"
         "<var lable='Empty'><initvalue/></var><var lable='Odd'><initvalue>T#1s</initvalue>"
         "<refInfo path='PLC_1/Main'/><refInfo pos='2'/></var></const_var></f>",
         {"Empty=", "Odd=T#1s"}},
        {"tabs and rows below other elements",
         "<f><group><const_var><list><var lable='Deep'><initvalue>7</initvalue></var></list></const_var></group></f>",
         {"Deep=7"}},
        {"two rows of one value are two constants",
         "<f><const_var><var lable='A'><initvalue>5</initvalue></var><var lable='B'><initvalue>5</initvalue></var>"
         "</const_var></f>",
         {"A=5", "B=5"}},
        {"no tabs", "<f/>", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        plc = std::make_unique<PLC>(nullptr, "Fam", "None", 1);
        registerFrame(c.frame);
        EXPECT_EQ(constants(), c.constants);
    }
}
