#pragma once

#include <agent/knowledge/eds_index/EipEdsIndexService.h>

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The user's data folder new for every test; files written as given.
class EdsIndexTest : public ::testing::Test
{
protected:
    void SetUp() override;
    QString folder() const { return data.path(); }
    QString writeFile(const QString &name, const QByteArray &bytes) const;
    // The sqlite3 tool's answer to one statement, rows on lines, "|" between
    // columns.
    static QString sqlite(const QString &database, const QString &statement);

    QTemporaryDir data;
};
