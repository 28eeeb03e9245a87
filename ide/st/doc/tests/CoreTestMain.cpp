#include <QCoreApplication>
#include <gtest/gtest.h>

// The documents are read, written and compiled without a window: a core application, on which a
// widget cannot even be made.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
