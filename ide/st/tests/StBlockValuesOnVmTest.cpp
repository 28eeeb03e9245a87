// Writes into the values a block instance keeps in the variable area: one-byte scalars packed at
// the end of a block's values and the last elements of one-byte arrays, written by the block's own
// code and by its caller, compiled, assembled, loaded with a program configuration written from
// the compiled declarations and run on the virtual machine. Each write fits by its own width; a
// write that truly goes past its value still stops with the operand error, and a read outside an
// array of one-byte or BOOL elements leaves its target as it was.
#include "StBlocksOnVmFixture.h"

namespace {

// One block, called from the main program as the instance `inst`.
struct BlockCase
{
    std::string name;
    int programType;           // 3 function block, 4 function
    QString declarations;      // the block's
    QString code;              // the block's body
    QString call;              // the main program
    std::vector<std::pair<int, qint16>> words;  // D register and value after the scans
    QString resultType = QStringLiteral("INT");  // a function's
    int scans = 2;
    bool operandError = false;  // a write past its value stops with the operand error
    int calls = 1;              // of the block in the main program, each with its own record
};

void PrintTo(const BlockCase &c, std::ostream *os) { *os << c.name; }

struct ByteKind
{
    const char *name;
    qint16 first;   // a value of the kind, written first
    qint16 second;  // and one with its top bit set where the kind has one
};

const ByteKind kByteKinds[] = {{"SINT", 5, -7}, {"USINT", 3, 200}, {"BYTE", 9, 0xA5}};

QString constant(const ByteKind &kind, qint16 value)
{
    return QStringLiteral("%1#%2").arg(QLatin1String(kind.name)).arg(value);
}

// Each one-byte kind as the second of two values of one byte, so that it ends the block's values
// on an odd byte: its own local, its input written by the caller, its output read by the caller,
// a function's local and result; and arrays of the kind of odd and even length, each element
// written through a variable index and the last once more through a constant one.
std::vector<BlockCase> blockCases()
{
    std::vector<BlockCase> cases;
    for (const ByteKind &kind : kByteKinds) {
        const QString k = QLatin1String(kind.name);
        const QString lower = k.toLower();
        const QString a = constant(kind, kind.first), b = constant(kind, kind.second);
        const std::vector<std::pair<int, qint16>> both = {{100, kind.first}, {101, kind.second}};
        cases.push_back({lower.toStdString() + "_local", 3, QStringLiteral("VAR x : %1; y : %1; END_VAR").arg(k),
                         QStringLiteral("x := %1; y := %2; D100 := x; D101 := y;").arg(a, b), QStringLiteral("inst();"),
                         both});
        // Written again from the value it holds: the second scan adds to what the first left.
        cases.push_back({lower.toStdString() + "_local_counts", 3,
                         QStringLiteral("VAR running : BOOL; state : %1; END_VAR").arg(k),
                         QStringLiteral("running := TRUE; state := state + %1#1; D101 := state;").arg(k),
                         QStringLiteral("inst();"), {{101, 3}}, QStringLiteral("INT"), 3});
        cases.push_back({lower.toStdString() + "_input", 3, QStringLiteral("VAR_INPUT x : %1; y : %1; END_VAR").arg(k),
                         QStringLiteral("D100 := x; D101 := y;"), QStringLiteral("inst(x := %1, y := %2);").arg(a, b),
                         both});
        cases.push_back({lower.toStdString() + "_output", 3,
                         QStringLiteral("VAR_INPUT i : %1; END_VAR VAR_OUTPUT q : %1; END_VAR").arg(k),
                         QStringLiteral("q := i;"),
                         QStringLiteral("inst(i := %1, q => D101); D100 := inst.i; D102 := inst.q;").arg(b),
                         {{100, kind.second}, {101, kind.second}, {102, kind.second}}});
        cases.push_back({lower.toStdString() + "_function_locals", 4,
                         QStringLiteral("VAR x : %1; y : %1; END_VAR").arg(k),
                         QStringLiteral("x := %1; y := %2; Blk := y;").arg(a, b), QStringLiteral("D101 := Blk();"),
                         {{101, kind.second}}});
        cases.push_back({lower.toStdString() + "_function_result", 4,
                         QStringLiteral("VAR_INPUT x : %1; END_VAR").arg(k), QStringLiteral("Blk := x;"),
                         QStringLiteral("D101 := Blk(%1);").arg(b), {{101, kind.second}}, k});
        for (const int length : {9, 10}) {
            BlockCase c{QStringLiteral("%1_array_of_%2").arg(lower).arg(length).toStdString(), 3,
                        QStringLiteral("VAR a : ARRAY[0..%1] OF %2; i : INT; END_VAR").arg(length - 1).arg(k),
                        QStringLiteral("FOR i := 0 TO %1 DO a[i] := %2 + INT_TO_%3(i); END_FOR;\n")
                            .arg(length - 1).arg(a, k),
                        QStringLiteral("inst();"), {}};
            for (int e = 0; e < length; ++e) {
                c.code += QStringLiteral("D%1 := a[%2];\n").arg(100 + e).arg(e);
                c.words.emplace_back(100 + e, qint16(kind.first + e));
            }
            cases.push_back(c);
            c.name = QStringLiteral("%1_array_of_%2_constant_index").arg(lower).arg(length).toStdString();
            c.code = QStringLiteral("a[%1] := %2; D101 := a[%1]; i := %1; D102 := a[i];").arg(length - 1).arg(b);
            c.words = {{101, kind.second}, {102, kind.second}};
            cases.push_back(c);
            // One past the end: the write reaches nothing, the last element keeps its value.
            c.name = QStringLiteral("%1_array_of_%2_past_its_end").arg(lower).arg(length).toStdString();
            c.code = QStringLiteral("a[%1] := %2; i := %3; a[i] := %4; D101 := a[%1];")
                         .arg(length - 1).arg(a).arg(length).arg(b);
            c.words = {{101, kind.first}};
            c.operandError = true;
            cases.push_back(c);
            // Read one past the end and below the start: the target keeps its value.
            for (const int outside : {length, -1}) {
                c.name = QStringLiteral("%1_array_of_%2_read_at_%3")
                             .arg(lower)
                             .arg(length)
                             .arg(outside < 0 ? "minus_1" : "its_end")
                             .toStdString();
                c.declarations =
                    QStringLiteral("VAR a : ARRAY[0..%1] OF %2; i : INT; r : %2; END_VAR").arg(length - 1).arg(k);
                c.code = QStringLiteral("a[0] := %1; r := %2; i := %3; r := a[i]; D101 := r;").arg(b, a).arg(outside);
                c.words = {{101, kind.first}};
                cases.push_back(c);
            }
        }
    }
    // BOOL arrays: each element through a variable index, and a read outside that keeps its target.
    for (const int length : {9, 16, 17}) {
        BlockCase c{QStringLiteral("bool_array_of_%1").arg(length).toStdString(), 3,
                    QStringLiteral("VAR a : ARRAY[0..%1] OF BOOL; i : INT; r : BOOL; END_VAR").arg(length - 1),
                    QStringLiteral("FOR i := 0 TO %1 DO a[i] := (i MOD 3) = 1; END_FOR;\n").arg(length - 1),
                    QStringLiteral("inst();"), {}};
        for (int e = 0; e < length; ++e) {
            c.code += QStringLiteral("i := %1; r := a[i]; D%2 := BOOL_TO_INT(r);\n").arg(e).arg(100 + e);
            c.words.emplace_back(100 + e, qint16(e % 3 == 1));
        }
        cases.push_back(c);
        c.name = QStringLiteral("bool_array_of_%1_read_past_its_end").arg(length).toStdString();
        c.code = QStringLiteral("r := TRUE; i := %1; r := a[i]; D101 := BOOL_TO_INT(r);").arg(length);
        c.words = {{101, 1}};
        c.operandError = true;
        cases.push_back(c);
    }
    // RETURN of a value read outside an array stores no result, and the function still returns.
    BlockCase returned{"function_returns_a_value_read_outside_an_array", 4,
                       QStringLiteral("VAR a : ARRAY[0..2] OF INT; i : INT; END_VAR"),
                       QStringLiteral("Blk := 5; a[0] := 3; i := 7; RETURN a[i] + 1; Blk := 9;"),
                       QStringLiteral("D101 := Blk() + 1;"), {{101, 6}}};
    returned.operandError = true;
    cases.push_back(returned);
    // A function's output may stay unbound: the call's value is the function's result.
    cases.push_back({"function_output_left_unbound", 4, QStringLiteral("VAR_OUTPUT q : INT; r : SINT; END_VAR"),
                     QStringLiteral("q := 5; r := SINT#-3; Blk := 7;"),
                     QStringLiteral("D101 := Blk() + 1;"), {{101, 8}}});
    // A function keeps nothing from one call to the next: its locals, with and without an initial
    // value, scalars, arrays and strings, read before they are written, start from their initial
    // values at each of two calls a scan, over three scans. Each local found otherwise adds its own
    // weight; the result is 10 times the weights plus the input.
    auto calledTwiceAScan = [&](const char *name, const QString &declarations, const QString &body) {
        BlockCase c{name, 4, declarations, body, QStringLiteral("D100 := Blk(1); D101 := Blk(x := 2);"),
                    {{100, 1}, {101, 2}}, QStringLiteral("INT"), 3};
        c.calls = 2;
        cases.push_back(c);
    };
    calledTwiceAScan("function_locals_start_from_their_initial_values_at_every_call",
                    QStringLiteral("VAR_INPUT x : INT; END_VAR VAR e : INT; n : INT; m : INT := 7; g : BOOL := TRUE; "
                                   "h : BOOL; r : REAL := 1.5; a : ARRAY[0..2] OF INT; b : ARRAY[0..1] OF INT := [4, 5]; "
                                   "f : ARRAY[0..2] OF BOOL := [FALSE, TRUE, FALSE]; "
                                   "w : ARRAY[0..1] OF DINT := [100000, -3]; q : ARRAY[0..1] OF REAL := [0.5, 2.5]; "
                                   "u : ARRAY[0..1, 0..1] OF SINT := [1, 2, 3, 4]; END_VAR"),
                    QStringLiteral("IF e <> 0 THEN e := 1; END_IF; IF n <> 0 THEN e := e + 2; END_IF;\n"
                                   "IF m <> 7 THEN e := e + 4; END_IF; IF NOT g THEN e := e + 8; END_IF;\n"
                                   "IF h THEN e := e + 16; END_IF; IF r <> 1.5 THEN e := e + 32; END_IF;\n"
                                   "IF a[0] <> 0 OR a[2] <> 0 THEN e := e + 64; END_IF;\n"
                                   "IF b[0] <> 4 OR b[1] <> 5 THEN e := e + 128; END_IF;\n"
                                   "IF f[0] OR NOT f[1] OR f[2] THEN e := e + 256; END_IF;\n"
                                   "IF w[0] <> 100000 OR w[1] <> -3 THEN e := e + 512; END_IF;\n"
                                   "IF q[0] <> 0.5 OR q[1] <> 2.5 THEN e := e + 1024; END_IF;\n"
                                   "IF u[0, 1] <> 2 OR u[1, 0] <> 3 THEN e := e + 2048; END_IF;\n"
                                   "n := x; m := x; g := FALSE; h := TRUE; r := 9.0; a[0] := x; a[2] := x; b[0] := x; "
                                   "b[1] := x; f[0] := TRUE; f[1] := FALSE; f[2] := TRUE; w[0] := x; w[1] := x; "
                                   "q[0] := 9.0; q[1] := 9.0; u[0, 1] := 0; u[1, 0] := 0;\n"
                                   "Blk := e * 10 + x; e := 5;"));
    // Arrays whose elements all start alike, of one and two dimensions, long and short.
    calledTwiceAScan("function_arrays_of_alike_elements_start_from_their_initial_values_at_every_call",
                    QStringLiteral("VAR_INPUT x : INT; END_VAR VAR e : INT; big : ARRAY[0..99] OF INT; "
                                   "z : ARRAY[0..9] OF DINT := [7, 7, 7, 7, 7, 7, 7, 7, 7, 7]; "
                                   "grid : ARRAY[0..3, 0..2] OF INT; r : ARRAY[1..3] OF REAL := [0.5, 0.5, 0.5]; "
                                   "k : INT; END_VAR"),
                    QStringLiteral("FOR k := 0 TO 99 DO IF big[k] <> 0 THEN e := 1; END_IF; big[k] := x; END_FOR;\n"
                                   "FOR k := 0 TO 9 DO IF z[k] <> 7 THEN e := e OR 2; END_IF; z[k] := x; END_FOR;\n"
                                   "IF grid[0, 0] <> 0 OR grid[2, 1] <> 0 OR grid[3, 2] <> 0 THEN e := e OR 4; END_IF;\n"
                                   "grid[0, 0] := x; grid[2, 1] := x; grid[3, 2] := x;\n"
                                   "IF r[1] <> 0.5 OR r[3] <> 0.5 THEN e := e OR 8; END_IF; r[1] := 2.0; r[3] := 2.0;\n"
                                   "Blk := e * 10 + x;"));
    calledTwiceAScan("function_strings_start_from_their_initial_values_at_every_call",
                    QStringLiteral("VAR_INPUT x : INT; END_VAR VAR e : INT; s : STRING := 'ab'; t : STRING; END_VAR"),
                    QStringLiteral("IF LEN(s) <> 2 THEN e := 1; END_IF; IF LEN(t) <> 0 THEN e := e + 2; END_IF;\n"
                                   "s := 'zzz'; t := 'q'; Blk := e * 10 + x;"));
    return cases;
}

class StBlockValuesOnVm : public StOneBlockOnVm, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(StBlockValuesOnVm, WriteEachValueByItsOwnWidth)
{
    const BlockCase &c = GetParam();
    QByteArray progCfg;
    const QByteArray code = assemble({c.programType, c.declarations, c.code, c.call, c.resultType, c.calls}, &progCfg);
    ASSERT_FALSE(HasFailure());
    loadWithConfiguration(code, progCfg);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(ctx->fbEntries[1] ? ctx->fbEntries[1] : ctx->fcEntries[1], nullptr);
    for (int i = 0; i < c.scans; ++i)
        scan();
    for (const auto &[reg, value] : c.words)
        EXPECT_EQ(qint16(d(reg)), value) << "D" << reg << "\n" << ilLines();
    if (c.operandError) {
        ASSERT_FALSE(host.errors.empty()) << ilLines();
        EXPECT_EQ(host.errors[0].code, 6706);
    } else {
        EXPECT_TRUE(host.errors.empty()) << "first error " << (host.errors.empty() ? 0 : host.errors[0].code)
                                         << " at step " << sdWord(Device::SD_ErrorPosition) << "\n" << ilLines();
    }
}

INSTANTIATE_TEST_SUITE_P(St, StBlockValuesOnVm, ::testing::ValuesIn(blockCases()),
                         [](const auto &info) { return info.param.name; });

} // namespace
