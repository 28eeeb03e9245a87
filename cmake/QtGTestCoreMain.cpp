#include <QCoreApplication>
#include <gtest/gtest.h>

#include "AsanTestOptions.h"
#include "PrivateUserFolders.h"

#include <memory>

// Tests of what must work with no window (documents, builds): only a core application exists, so a
// widget made anywhere below them stops the program.
int main(int argc, char **argv)
{
    const std::unique_ptr<QTemporaryDir> home = privateUserFolders(QStringLiteral(QUORVANTIS_TEST_HOMES));
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
