// Renderer ids from the catalogue and the type table, the registry's add and
// find rules and the base renderer's answers.

#include "PaintFixture.h"
#include "RecordingPreviewHost.h"

#include <tavrel/catalog/HmiCatalog.h>
#include <tavrel/paint/HmiPaintCtx.h>
#include <tavrel/paint/HmiRenderer.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Overrides nothing but the paint method, so whatever else a test asks of it is answered by the
// base class.
class PlainRenderer : public HmiRenderer
{
public:
    void paint(const HmiPaintCtx &) const override {}
};

HmiElement typed(const QString &type, int w = 80, int h = 40)
{
    return testElement(type, {}, w, h);
}

} // namespace

TEST(RendererRegistry, RendererIds)
{
    // Each entry sets one field, to show which one decides: a renderer named in the entry wins
    // over the element's type, a symbol kind in any letter case gives "svg", and a widget without
    // a renderer falls back to the type table.
    HmiComponentInfo gauge;
    gauge.renderer = QStringLiteral("builtin:gauge");
    HmiComponentInfo symbol;
    symbol.kind = QStringLiteral("SyMbOl");
    HmiComponentInfo widget;
    widget.kind = QStringLiteral("widget");
    struct Case
    {
        const HmiComponentInfo *info;
        const char *type;
        const char *id;
    };
    // With no entry the type table alone answers, and it minds letter case: "Gif" is found, "gif"
    // gives an empty id.
    const Case cases[] = {
        {&gauge, "Label", "builtin:gauge"},   {&symbol, "Label", "svg"},
        {&widget, "Label", "builtin:label"},  {nullptr, "Gif", "builtin:image"},
        {nullptr, "gif", ""},                 {nullptr, "RadioButton", "builtin:radio"},
        {nullptr, "ImageButton", "builtin:button"}, {nullptr, "LoginPanel", "builtin:login"},
        {nullptr, "AuditLog", "builtin:auditlog"},  {nullptr, "Faceplate", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hmiRendererId(c.info, typed(QLatin1String(c.type))), QLatin1String(c.id)) << c.type;

    EXPECT_EQ(hmiFindRenderer(nullptr, typed(QStringLiteral("gif"))), nullptr);
    const HmiCatalog catalog = HmiCatalog::loadProduct();
    // An id does not promise a renderer: the catalogue's entry names builtin:faceplate, yet the
    // look-up finds nothing under it. Code that looks up a renderer must be ready for null.
    const HmiComponentInfo *faceplate = catalog.find(QStringLiteral("Faceplate"));
    ASSERT_NE(faceplate, nullptr);
    EXPECT_EQ(hmiRendererId(faceplate, typed(QStringLiteral("Faceplate"))), QStringLiteral("builtin:faceplate"));
    EXPECT_EQ(hmiFindRenderer(faceplate, typed(QStringLiteral("Faceplate"))), nullptr);
    EXPECT_NE(hmiFindRenderer(nullptr, typed(QStringLiteral("NavButton"))), nullptr);
    EXPECT_NE(hmiFindRenderer(&symbol, typed(QStringLiteral("Pump"))), nullptr);
}

// The project's checks run without painting and read what a component names elsewhere from the
// documents' own answers; every renderer of the catalogue, found with or without its entry, agrees.
TEST(RendererRegistry, TheChecksReadWhatEveryRendererAnswers)
{
    const HmiCatalog catalog = HmiCatalog::loadProduct();
    int renderers = 0;
    for (const HmiComponentInfo &info : catalog.components()) {
        const HmiElement e = elementFromCatalog(info);
        // The cast gives both items of the list one type; a bare nullptr beside &info would leave
        // the loop's list without a type to deduce.
        for (const HmiComponentInfo *entry : {&info, static_cast<const HmiComponentInfo *>(nullptr)}) {
            const HmiRenderer *renderer = hmiFindRenderer(entry, e);
            if (!renderer)
                continue;
            ++renderers;
            const QString id = hmiRendererId(entry, e);
            EXPECT_EQ(hmiRendererChecksNavTargets(id), renderer->checksNavTargets()) << id.toStdString();
            EXPECT_EQ(hmiRendererSamplesTrendHistory(id), renderer->samplesTrendHistory()) << id.toStdString();
        }
    }
    // Keeps the loop from passing on nothing: if look-ups began to fail, every component would be
    // skipped and no comparison made. A component counts twice when it is found both with and
    // without its entry.
    EXPECT_GT(renderers, 40);
}

TEST(RendererRegistry, AddAndFind)
{
    // The registry hands back the very pointer it was given and goes on holding it after this
    // test, so the renderer must be static.
    static const PlainRenderer mine;
    EXPECT_EQ(HmiRendererRegistry::find(QString()), nullptr);
    HmiRendererRegistry::add(QString(), &mine);
    // Adding a null renderer leaves the id without one, and a look-up then answers null just as
    // for an unknown id.
    HmiRendererRegistry::add(QStringLiteral("test:null"), nullptr);
    EXPECT_EQ(HmiRendererRegistry::find(QStringLiteral("test:null")), nullptr);
    HmiRendererRegistry::add(QStringLiteral("test:mine"), &mine);
    EXPECT_EQ(HmiRendererRegistry::find(QStringLiteral("test:mine")), &mine);
}

// Each case runs in a fresh process, so that "before the first look-up" holds.
TEST(RendererRegistryDeathTest, BuiltinStartUpReplacesEarlierAddsOnly)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    static const PlainRenderer mine;
    // The first find comes after the add here, and the built-in renderers it brings in take the id
    // back. The child process can report only through its exit code, so 0 stands for the expected
    // outcome.
    EXPECT_EXIT(
        {
            HmiRendererRegistry::add(QStringLiteral("builtin:button"), &mine);
            const bool replaced = HmiRendererRegistry::find(QStringLiteral("builtin:button")) != &mine;
            std::exit(replaced ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The order is turned round: any look-up, here of another id, brings the built-ins in first,
    // and an add made after it stays.
    EXPECT_EXIT(
        {
            HmiRendererRegistry::find(QStringLiteral("svg"));
            HmiRendererRegistry::add(QStringLiteral("builtin:button"), &mine);
            const bool kept = HmiRendererRegistry::find(QStringLiteral("builtin:button")) == &mine;
            std::exit(kept ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(RendererRegistry, BaseRendererAnswers)
{
    const PlainRenderer base;
    RecordingPreviewHost host;
    const HmiElement e = typed(QStringLiteral("Rectangle"), 120, 48);
    // The base answer to a press is to run the element's click through the host and to report the
    // press as handled.
    EXPECT_TRUE(base.previewInteract(host, e, QPointF(3, 3)));
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("runPressClick()")});
    EXPECT_EQ(base.shape(e).boundingRect(), QRectF(0, 0, 120, 48));
    // Filled beforehand, so that a refused drag which still wrote to the variable's name would
    // show.
    QString var = QStringLiteral("v"), value = QStringLiteral("x");
    EXPECT_FALSE(base.previewDrag(HmiPaintCtx(), QPointF(), &var, &value));
    EXPECT_EQ(var, QStringLiteral("v"));
    EXPECT_FALSE(base.capturesPreviewDrag() || base.hasClickActions() || base.canEditText() || base.needsLiveTick()
                 || base.samplesTrendHistory() || base.hasAlarmViewProp() || base.checksNavTargets());
    EXPECT_TRUE(base.defaultClickCmd(e).isEmpty());
    HmiElement seeded = e;
    base.seedNewElement(&seeded);
    EXPECT_TRUE(seeded.actions.isEmpty());
    // Cleared so that the list below holds the toggle's call alone.
    host.calls.clear();
    // For this element the toggle ends in the plain click: the host sees no toggleBool and no
    // write.
    EXPECT_TRUE(hmiPreviewToggleActive(host, e));
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("runPressClick()")});
}
