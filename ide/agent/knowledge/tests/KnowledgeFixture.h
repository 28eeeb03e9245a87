#pragma once

#include <agent/knowledge/AttachDocIndexUtil.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class EmbeddingEngine;

// The tiny sentence model and the attachment documents, made once by
// python3 (onnx, openpyxl, python-docx, reportlab); the user's data folder
// (index, text cache, captures) new for every test.
class KnowledgeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static QString modelFolder(int hidden = 384);
    static EmbeddingEngine &tinyEngine();
    static QString fixture(const char *name);
    QString dataFolder() const { return data.path(); }
    QString databasePath() const;
    // The sqlite3 tool's answer to one statement, rows on lines, "|" between columns.
    QString sqlite(const QString &statement) const;
    static QString writeText(const QString &path, const QString &text);
    static QJsonObject attachedFiles(const QStringList &paths);

    static QTemporaryDir *box;
    QTemporaryDir data;
};

// The "error" of each entry of a tool's skipped list.
inline QStringList skipReasons(const QJsonArray &entries)
{
    QStringList errors;
    for (const QJsonValue &entry : entries)
        errors << entry.toObject().value(QStringLiteral("error")).toString();
    return errors;
}

bool runPython(const QString &script, const QStringList &arguments, QString *error);
