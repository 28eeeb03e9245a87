#pragma once

#include <st/ILCodeGenerator.h>
#include <plcmodel/BlockTable.h>

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class PLC;
struct userFunInfo;

// One compile of ST code the way the program editor does it: the declarations read into
// variables first, then the code visited by a generator that holds them, with the
// installation's instruction catalogue loaded.
class StCompile
{
public:
    static void loadCatalogue();
    static void clearCatalogue();
    // The installed QV110: the catalogue's definitions, temporaries from SD500/SM500.
    static std::unique_ptr<PLC> installedPlc();

    explicit StCompile(const QString &declarations, PLC *plc = nullptr, int programType = 1,
                       const QString &pouPath = QStringLiteral("Main"));

    // Compiles the code; false when the code or the declarations have errors.
    bool compile(const QString &code, bool generateCode = true);

    std::vector<PLC_VAR_PTR> variables;
    std::list<std::shared_ptr<userFunInfo>> instances;
    BlockTable project;
    QString il;           // IL lines joined with line feeds, for reading in tests
    QString ilText;       // the generator's own text (carriage returns)
    QStringList errors;
    QStringList messages; // build messages shown, in order

private:
    PLC *m_plc;
    int m_programType;
    QString m_pouPath;
};

// Adds a user function block or function with variables of (name, kind, type) to a project.
void addUserBlock(BlockTable &project, const QString &name, int programType,
                  const std::vector<std::tuple<QString, qint32, qint32>> &variables);
// Adds a user function block or function with the variables of its compiled declarations.
void addUserBlock(BlockTable &project, const QString &name, int programType, const std::vector<PLC_VAR_PTR> &variables);
std::shared_ptr<userFunInfo> instanceRecord(const QString &instance, const QString &type, bool fb = true,
                                            int number = -1, int block = 0);

// A suite with the installation's catalogue loaded for its tests.
class CatalogueTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StCompile::loadCatalogue(); }
    static void TearDownTestSuite() { StCompile::clearCatalogue(); }
};
