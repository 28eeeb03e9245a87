/*
 * Times the plcmodel helpers that classify operands, look up type ids, parse and format values and
 * build array types, each in its own loop whose results go to DoNotOptimize so that the calls are
 * not dropped.
 */
#include <plcmodel/ConstantSyntax.h>
#include <plcmodel/OperandSyntax.h>
#include <plcmodel/TypeTable.h>
#include <plcmodel/TypeText.h>
#include <plcmodel/ValueLiteral.h>
#include <plcmodel/ValueText.h>

#include <QStringList>

#include <benchmark/benchmark.h>

// Every ladder cell classifies its operands on each check, build and repaint.
static void OperandClassification(benchmark::State &state)
{
    const QStringList operands = {"D100", "M0", "X17", "K4M10", "D10.3", "T5", "Motor1", "K10", "H1F",
                                  "GVL::D7", "T#1s", "1.5", "D10Z2", "SM8000", "P12", "\"text\""};
    for (auto _ : state) {
        int devices = 0;
        // Adding the results with + runs all four checks on every operand; || would stop at the
        // first match.
        for (const QString &operand : operands)
            devices += isDeviceOperand(operand) + isSymbolName(operand) + isNumericConstant(operand)
                       + isTimeLiteral(operand);
        benchmark::DoNotOptimize(devices);
    }
    // Counts operands, not passes: 16 per iteration.
    state.SetItemsProcessed(state.iterations() * operands.size());
}
BENCHMARK(OperandClassification);

// The monitor looks up the id of every watched variable's type.
static void TypeIdLookup(benchmark::State &state)
{
    // Found once before the loop, so the search by name stays out of the figure.
    const PLC_DataType timer = findTypeByName(QStringLiteral("T_32Bit"));
    for (auto _ : state)
        benchmark::DoNotOptimize(typeIdOf(timer));
}
BENCHMARK(TypeIdLookup);

static void ParseAndFormatValues(benchmark::State &state)
{
    const PLC_DataType array = PLC_DataType::fromDeclarationText(QStringLiteral("ARRAY[0..99] OF INT"));
    // Sized from the type to cover all 100 elements; a 16-bit element of 0x01 bytes reads 257 in
    // either byte order.
    const QByteArray value(array.byteSize(), '\x01');
    for (auto _ : state) {
        bool ok = false;
        benchmark::DoNotOptimize(parseValueLiteral(QStringLiteral("16#7FFF"), PLC_DataType(PLC_TypeKind::Int), &ok));
        benchmark::DoNotOptimize(formatValueBytes(value, array, 0));
    }
}
BENCHMARK(ParseAndFormatValues);

// Large declared arrays copy their element type by sharing it.
static void LargeArrayType(benchmark::State &state)
{
    // The bounds text and element type are made anew each pass, so their cost is counted too.
    for (auto _ : state)
        benchmark::DoNotOptimize(makeArrayType(QStringLiteral("0..65535"), PLC_DataType(PLC_TypeKind::Int)));
}
BENCHMARK(LargeArrayType);
