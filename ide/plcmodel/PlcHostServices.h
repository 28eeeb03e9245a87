#pragma once

#include <QString>

#include <functional>

// What the target model needs from the IDE around it: where a model's device
// description lies, how the user is told of a problem and one display
// setting. The model is also compiled into the compiler library, which cannot
// link the IDE's application layer, so the IDE installs these at start-up and
// tests install their own.
class PlcHostServices
{
public:
    using DescriptionLocator = std::function<QString(const QString &family, const QString &type)>;
    using Notifier = std::function<void(const QString &title, const QString &text)>;
    using Flag = std::function<bool()>;

    static void setDescriptionLocator(DescriptionLocator locator);
    static void setNotifier(Notifier notifier);
    static void setNameRemark(Flag flag);
    // Back to the defaults: no description files, notices to the log, no label.
    static void reset();

    static QString descriptionFile(const QString &family, const QString &type);
    static void notify(const QString &title, const QString &text);
    static bool nameRemark();
};
