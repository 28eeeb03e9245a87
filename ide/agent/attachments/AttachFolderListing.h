#pragma once

#include <QFileInfo>
#include <QJsonObject>
#include <QString>

// One level of an attached folder as the model sees it: subfolders first,
// then the newest files, page by page.
namespace AttachFolderListing {

struct Options
{
    int limit = 50;
    int offset = 0;
    QString kind = QStringLiteral("all");
};

constexpr int kDefaultLimit = 50;
constexpr int kMaxLimit = 200;

// With a turn record, only its attached folders and what lies below them are listed.
QJsonObject list(const QString &path, const Options &options, const QJsonObject *turnRecord = nullptr);
QJsonObject entryJson(const QFileInfo &entry);
bool entryLess(const QFileInfo &a, const QFileInfo &b);
QJsonObject errorResult(const QString &code, const QString &message);

} // namespace AttachFolderListing
