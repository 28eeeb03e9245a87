#include <foundation/widgets/IpAddressEdit.h>
#include <foundation/widgets/NumberEntryRule.h>
#include <foundation/widgets/PendingEntry.h>
#include <PrintQt.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

// An address editor holding 192.168.0.30, a field after it and a Ctrl+S command, with the IDE's rules.
class AddressWindow : public QWidget
{
public:
    AddressWindow()
    {
        NumberEntryRule::applyToApplication();
        PendingEntry::applyToApplication();
        auto *layout = new QVBoxLayout(this);
        address = new IpAddressEdit(this);
        address->setIP(QStringLiteral("192.168.0.30"));
        connect(address, &IpAddressEdit::editingFinished, this, [this] { taken = address->getIP(); });
        next = new QLineEdit(this);
        layout->addWidget(address);
        layout->addWidget(next);
        auto *save = new QAction(this);
        save->setShortcut(QKeySequence::Save);
        connect(save, &QAction::triggered, this, [this] { saved = taken; });
        addAction(save);
        show();
        QApplication::setActiveWindow(this);
    }
    QLineEdit *part(int n) const { return address->findChild<QLineEdit *>(QStringLiteral("txtIP%1").arg(n)); }

    IpAddressEdit *address;
    QLineEdit *next;
    QString taken = QStringLiteral("192.168.0.30"); // what the page took at the entry's end
    QString saved;
};

// Keys go where the user's keys go: to the widget that has the focus.
void type(const QString &keys)
{
    for (const QChar key : keys) {
        if (key == QLatin1Char('\b'))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        else
            QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
    }
}

// The address is one entry: typed over the first part and ended by Tab, Return or a command, it is taken
// whole, or refused whole with its tip while the editor shows the address it last took.
TEST(IpAddressEdit, TheAddressIsOneEntryTakenWholeOrRefused)
{
    const struct
    {
        const char *name;
        const char *typed; // \b: Backspace
        Qt::Key end;
        const char *taken;
        const char *refusal; // the start of the tip, or nothing
    } cases[] = {
        {"a whole address, Tab", "192.168.0.40", Qt::Key_Tab, "192.168.0.40", ""},
        {"a whole address, Return", "10.0.0.7", Qt::Key_Return, "10.0.0.7", ""},
        {"a whole address, Ctrl+S", "10.1.2.3", Qt::Key_S, "10.1.2.3", ""},
        {"a part left empty", "10.0.0.\b", Qt::Key_Tab, "192.168.0.30",
         "\"10.0.0.\" is refused: enter an IPv4 address of four numbers from 0 to 255, such as 192.168.0.10. The "
         "field keeps 192.168.0.30."},
        {"a part left empty, Ctrl+S", "10..\b", Qt::Key_S, "192.168.0.30", "\"10.168..30\" is refused"},
        {"a part past 255", "192.168.0.256", Qt::Key_Tab, "192.168.0.30",
         "\"256\" is refused: enter a number from 0 to 255."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        AddressWindow window;
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QTest::mouseClick(window.part(1), Qt::LeftButton);
        QTest::keyClick(window.part(1), Qt::Key_A, Qt::ControlModifier);
        type(QString::fromLatin1(c.typed));
        EXPECT_EQ(window.taken, "192.168.0.30") << "nothing is taken before the entry ends";
        QWidget *typedInto = QApplication::focusWidget();
        const QString refusalBefore = typedInto->property("refusal").toString();
        QTest::keyClick(typedInto, c.end, c.end == Qt::Key_S ? Qt::ControlModifier : Qt::NoModifier);
        EXPECT_EQ(window.address->getIP(), QLatin1String(c.taken));
        EXPECT_EQ(window.taken, QLatin1String(c.taken));
        if (c.end == Qt::Key_S) {
            EXPECT_EQ(window.saved, QLatin1String(c.taken)) << "the command reads the entry ended";
        }
        if (c.end == Qt::Key_Tab) {
            EXPECT_TRUE(window.next->hasFocus()) << "Tab leaves the address whole";
        }
        const QString refusal = window.address->property("refusal").toString();
        const QString partRefusal = typedInto->property("refusal").toString();
        const QString told = refusal.isEmpty() ? (partRefusal != refusalBefore ? partRefusal : refusalBefore) : refusal;
        if (*c.refusal)
            EXPECT_TRUE(told.startsWith(QLatin1String(c.refusal))) << told.toStdString();
        else
            EXPECT_TRUE(told.isEmpty()) << told.toStdString();
    }
}

// Moving between the parts ends nothing; all four emptied are left to the page, as an emptied field is.
TEST(IpAddressEdit, MovingBetweenPartsEndsNothingAndAnEmptiedAddressIsLeftToThePage)
{
    AddressWindow window;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::mouseClick(window.part(2), Qt::LeftButton);
    QTest::keyClick(window.part(2), Qt::Key_A, Qt::ControlModifier);
    type(QStringLiteral("\b"));
    QTest::mouseClick(window.part(4), Qt::LeftButton);
    EXPECT_EQ(window.taken, "192.168.0.30");
    EXPECT_TRUE(window.address->property("refusal").toString().isEmpty()) << "the entry goes on in another part";
    window.address->clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(window.taken, "...");
    EXPECT_TRUE(window.address->property("refusal").toString().isEmpty());
}

} // namespace
