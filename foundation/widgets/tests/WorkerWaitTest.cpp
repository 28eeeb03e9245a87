#include <foundation/widgets/DroppedInput.h>
#include <foundation/widgets/WorkerWait.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFutureInterface>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// A window whose Start button runs work on a worker and waits for it; the work ends when the test says so.
class StartWindow : public QWidget
{
public:
    explicit StartWindow(QString boxText)
    {
        auto *layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        start = new QPushButton(QStringLiteral("Start"), this);
        layout->addWidget(edit);
        layout->addWidget(start);
        connect(start, &QPushButton::clicked, this, [this, boxText] {
            ++starts;
            QFutureInterface<int> work;
            work.reportStarted();
            running = &work;
            const int done = WorkerWait(QStringLiteral("Working"), boxText).result(work.future());
            running = nullptr;
            results.append(done);
        });
    }

    void finish(int result)
    {
        running->reportResult(result);
        running->reportFinished();
    }

    QLineEdit *edit = nullptr;
    QPushButton *start = nullptr;
    QFutureInterface<int> *running = nullptr;
    int starts = 0;
    QList<int> results;
};

QProgressDialog *shownBox()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QProgressDialog *>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// Steps run one after the other from a timer inside the wait, each when the one before is done.
void runSteps(std::vector<std::function<bool()>> steps)
{
    auto *timer = new QTimer(qApp);
    auto next = std::make_shared<size_t>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, next, steps] {
        if (*next < steps.size() && steps[*next]())
            ++*next;
        if (*next == steps.size())
            timer->deleteLater();
    });
    timer->start(20);
}

} // namespace

// A second click on the button that began the wait, keys typed into its window and Escape on the wait's box are
// dropped; a dialog opened during the wait takes its keys; once the work ends the button starts it again.
TEST(WorkerWait, InputToTheWindowsThereIsDroppedWhileADialogOpenedMeanwhileTakesItsKeys)
{
    StartWindow window(QStringLiteral("Working…"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    std::unique_ptr<QDialog> asked;
    QString answered;
    QString typedWhileWaiting;
    bool boxStayed = false;
    runSteps({
        [&] { return window.running != nullptr; },
        [&] {
            QTest::mouseClick(window.start, Qt::LeftButton);
            QTest::keyClicks(window.edit, QStringLiteral("(* typed *)"));
            return true;
        },
        [&] {
            QProgressDialog *box = shownBox();
            if (!box)
                return false;
            QTest::keyClick(box, Qt::Key_Escape);
            boxStayed = box->isVisible();
            return true;
        },
        [&] {
            asked = std::make_unique<QDialog>(&window);
            auto *answer = new QLineEdit(asked.get());
            asked->show();
            QTest::keyClicks(answer, QStringLiteral("(* asked *)"));
            answered = answer->text();
            typedWhileWaiting = window.edit->text();
            asked->hide();
            window.finish(7);
            return true;
        },
    });
    QTest::mouseClick(window.start, Qt::LeftButton);
    EXPECT_EQ(window.starts, 1);
    EXPECT_EQ(window.results, QList<int>{7});
    EXPECT_EQ(typedWhileWaiting, QString());
    EXPECT_TRUE(boxStayed) << "the wait's box is the wait's: Escape does not close it";
    EXPECT_EQ(answered, QStringLiteral("(* asked *)"));
    EXPECT_FALSE(shownBox());

    // After the wait the window takes what is typed and clicked again.
    QTest::keyClicks(window.edit, QStringLiteral("(* after *)"));
    EXPECT_EQ(window.edit->text(), QStringLiteral("(* after *)"));
    runSteps({[&] { return window.running != nullptr; }, [&] {
                  window.finish(8);
                  return true;
              }});
    QTest::mouseClick(window.start, Qt::LeftButton);
    EXPECT_EQ(window.starts, 2);
    EXPECT_EQ(window.results, (QList<int>{7, 8}));
}

// A wait given no text shows no box however long it runs: its caller shows what runs.
TEST(WorkerWait, AWaitWithoutATextShowsNoBox)
{
    StartWindow window{QString()};
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    bool boxSeen = false;
    QElapsedTimer since;
    runSteps({
        [&] {
            if (window.running)
                since.start();
            return window.running != nullptr;
        },
        [&] {
            boxSeen = boxSeen || shownBox();
            if (since.elapsed() < 1000)
                return false;
            window.finish(1);
            return true;
        },
    });
    QTest::mouseClick(window.start, Qt::LeftButton);
    EXPECT_EQ(window.results, QList<int>{1});
    EXPECT_FALSE(boxSeen);
}

// Keys queued for the window while work holds the thread are dropped by a paint in between, and land as typed
// once the paint is over.
TEST(DroppedInput, KeysQueuedBeforeAPaintAreDroppedAndThoseAfterLand)
{
    QLineEdit edit;
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    const auto post = [&edit](Qt::Key key, const QString &text) {
        QCoreApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyPress, key, Qt::ShiftModifier, text));
        QCoreApplication::postEvent(&edit, new QKeyEvent(QEvent::KeyRelease, key, Qt::ShiftModifier, text));
    };
    post(Qt::Key_ParenLeft, QStringLiteral("("));
    DroppedInput::processEvents();
    EXPECT_EQ(edit.text(), QString());
    post(Qt::Key_Asterisk, QStringLiteral("*"));
    QCoreApplication::processEvents();
    EXPECT_EQ(edit.text(), QStringLiteral("*"));
}
