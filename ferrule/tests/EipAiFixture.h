/*
 * Gives the plug-in's tests a throwaway installation and small tools around it: EDS texts built in
 * memory, an answerer for modal question boxes, and a gtest fixture that owns the plug-in and one
 * bus widget. SetUp points the application folder at a temporary directory before it creates the
 * widget, and TearDown drops the widget before it clears that folder. Tests place EDS files below
 * the library root or outside it, call the plug-in and read its results as one flat JSON object.
 */
#pragma once

#include <ferrule/eds/EdsLibrary.h>
#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/model/EipDeviceItem.h>
#include <ferrule/plugin/FerrulePlugin.h>

#include <QPushButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <PrintQt.h>
#include <TestScreenshots.h>

#include <gtest/gtest.h>

#include <memory>

namespace eiptest {

// A hand-written EDS: [File] with the revision when given, [Device] with the given entries.
inline QByteArray edsFile(const QString &revision, const QString &deviceEntries, const QString &rest = QString())
{
    QString text;
    // A null revision leaves out the whole [File] section; an empty one that is not null still
    // writes it, with nothing after the equals sign.
    if (!revision.isNull())
        text += QStringLiteral("[File]\n  DescText = \"fixture\";\n  Revision = %1;\n").arg(revision);
    text += QStringLiteral("[Device]\n") + deviceEntries + rest;
    return text.toUtf8();
}

inline QByteArray vendorEds(const QString &vendor, const QString &product, const QString &rest = QString())
{
    // Both names are filled in by one arg call, so a "%2" inside the vendor name stays plain text.
    return edsFile(QStringLiteral("1.0"),
                   QStringLiteral("  VendCode = 77;\n  VendName = \"%1\";\n  ProdType = 12;\n  ProdCode = 5;\n"
                                  "  MajRev = 1;\n  MinRev = 2;\n  ProdName = \"%2\";\n")
                       .arg(vendor, product),
                   rest);
}

// Text that is not a JSON object gives an empty object, so a missing answer shows up as missing
// keys.
inline QJsonObject jsonOf(const QString &text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }

// Presses Yes or No on the next question box that shows while the answerer lives.
class QuestionAnswerer
{
public:
    explicit QuestionAnswerer(QDialogButtonBox::StandardButton answer)
    {
        // A modal box blocks the code that opened it, but its nested event loop still fires this
        // timer, so the answerer must exist before that call.
        QObject::connect(&timer, &QTimer::timeout, [this, answer] {
            QWidget *modal = QApplication::activeModalWidget();
            auto *buttons = modal ? modal->findChild<QDialogButtonBox *>() : nullptr;
            QAbstractButton *button = buttons ? buttons->button(answer) : nullptr;
            if (!button)
                return;
            // The text and the screenshot are taken before the click, because the click may close
            // the box.
            if (auto *text = modal->findChild<QTextBrowser *>())
                texts.append(text->toPlainText());
            QuorvantisTest::keepScreenshot(modal, QStringLiteral("eip-ai-question.png"));
            QTest::mouseClick(button, Qt::LeftButton);
            ++answered;
        });
        timer.start(20);
    }
    QTimer timer;
    QStringList texts;
    int answered = 0;
};

// An installation folder of our own with an EDS library root, and the plug-in with one bus widget.
class AiLibraryFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app = temp.filePath(QStringLiteral("app"));
        root = app + QStringLiteral("/plugins/EtherNetIP_EDS");
        QDir().mkpath(root);
        setEipApplicationFolder(app);
        widget = newWidget();
    }
    void TearDown() override
    {
        widget.reset();
        setEipApplicationFolder(QString());
    }
    std::unique_ptr<EipConfigWidget> newWidget()
    {
        // The null parent leaves the unique_ptr as sole owner.
        return std::unique_ptr<EipConfigWidget>(static_cast<EipConfigWidget *>(plugin.createConfigWidget(nullptr)));
    }
    static void write(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        // ASSERT_TRUE needs a function returning void. A failed open ends only this function:
        // library and outside still return the path.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QString library(const QString &relative, const QByteArray &bytes)
    {
        write(root + QLatin1Char('/') + relative, bytes);
        return root + QLatin1Char('/') + relative;
    }
    QString outside(const QString &name, const QByteArray &bytes)
    {
        const QString path = temp.filePath(QStringLiteral("incoming/") + name);
        write(path, bytes);
        return path;
    }
    // The configuration as the bus editor saves it, loaded into a new widget that takes the old one's place.
    void saveAndReload()
    {
        const QString folder = temp.filePath(QStringLiteral("frame"));
        widget->saveToFold(folder);
        // The assignment destroys the old widget, so pointers into it must not be used afterwards.
        widget = newWidget();
        widget->loadFromFold(folder);
    }
    QJsonObject list(const QString &query) { return resultJson(plugin.aiListEds(widget.get(), query)); }
    template <typename Result>
    static QJsonObject resultJson(const Result &r)
    {
        QJsonObject json = jsonOf(r.metadataJson);
        // These four replace keys of the same name in the metadata.
        json.insert(QStringLiteral("ok"), r.ok);
        json.insert(QStringLiteral("error"), r.errorCode);
        json.insert(QStringLiteral("message"), r.errorMessage);
        json.insert(QStringLiteral("hint"), r.hint);
        return json;
    }

    QTemporaryDir temp;
    QString app;
    QString root;
    FerrulePlugin plugin;
    std::unique_ptr<EipConfigWidget> widget;
};

} // namespace eiptest
