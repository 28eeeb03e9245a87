/*
 * Lets a test build a folder tree from a map, run code on it and compare the outcome as file bytes
 * or as a sorted list of paths. gtest constructs a new fixture object for each test, so tests do
 * not see each other's files.
 */
#pragma once

#include <foundation/files/FileBytes.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

// A temporary folder with helpers to lay out small trees in it. A name
// ending in '/' makes an empty folder.
class TreeFixture : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    QString makeTree(const QString &root, const QMap<QString, QByteArray> &entries)
    {
        const QString base = path(root);
        QDir().mkpath(base);
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            const QString target = base + '/' + it.key();
            if (it.key().endsWith('/')) {
                QDir().mkpath(target);
            } else {
                // An entry "a/b.txt" needs no "a/" entry beside it, because its parent folders are
                // made first.
                QDir().mkpath(QFileInfo(target).absolutePath());
                EXPECT_TRUE(writeFileBytes(target, it.value()));
            }
        }
        return base;
    }

    QByteArray read(const QString &file) const
    {
        QByteArray bytes;
        // The marker tells an unreadable file from an empty one, which gives an empty array.
        return readFileBytes(file, bytes) ? bytes : QByteArray("<missing>");
    }

    // Every entry under root as "path" or "path/" for folders, sorted.
    QStringList listing(const QString &root) const
    {
        QStringList names;
        // root is a full path as makeTree() returns it, not a name relative to the temporary
        // folder.
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QString relative = QDir(root).relativeFilePath(it.filePath());
            names << (it.fileInfo().isDir() && !it.fileInfo().isSymLink() ? relative + '/' : relative);
        }
        // QDirIterator promises no order, so comparisons rely on this sort.
        names.sort();
        return names;
    }

    QTemporaryDir m_dir;
};
