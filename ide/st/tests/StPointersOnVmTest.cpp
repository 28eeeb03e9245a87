// A pointer keeps its address through every place it is held and every call it is passed to:
// inputs, in-outs and locals of functions and blocks, arrays of pointers, pointers to D
// registers, to structure members and to array elements, read and written through, compiled with
// the block's body, assembled, loaded with the program configuration and run on the virtual
// machine, the values read back from device memory.
#include "StBlocksOnVmFixture.h"

#include <plcmodel/TypeTable.h>

namespace {

using Asm::M;
using Asm::S;
using Asm::Y;

// The main program's globals, at D registers the cases read back.
const QString kGlobals = QStringLiteral(
    "VAR_GLOBAL x : REAL AT %D200; vals : ARRAY[0..3] OF REAL AT %D210; r : REAL AT %D230; "
    "n : INT AT %D240; ints : ARRAY[0..3] OF INT AT %D250; k : INT AT %D260; e : DINT AT %D262; "
    "p : POINTER TO REAL AT %D270; pi : POINTER TO INT AT %D272; pv : POINTER TO ARRAY[0..3] OF REAL AT %D274; "
    "ps : ARRAY[0..1] OF POINTER TO INT AT %D280; ub : USINT AT %D290; pb : POINTER TO BOOL AT %D276; "
    "ib : INT AT %D278; END_VAR");

// One row holds the program to build and what device memory must hold after the scan. Rows are
// filled by position and the lists default to empty, so a row that expects only relay states
// writes {}, {} before them to skip words and reals. An empty list checks nothing: a row that left
// all three empty would only test that the scan ends with the expected error or with none.
struct PointerCase
{
    // Becomes the last part of the test's name, so it must be unique among the rows and hold only
    // letters, digits and underscores; googletest refuses a duplicate or any other character when
    // it registers the tests.
    std::string name;
    // The texts refer to each other by fixed names: the call text, which is the main program,
    // calls Blk(...) for a function and inst(...) for a block. Rows named main_program_... put
    // what they test in the call text and give a trivial function that is never called.
    OneBlockProgram program;
    std::vector<std::pair<int, qint16>> words = {};  // D register and value after the scan
    // A REAL fills two D registers, and the number here is the first of them. With vals at D210,
    // vals[2] is read at 210 + 2 * 2 = D214.
    std::vector<std::pair<int, float>> reals = {};
    // The relays expected off matter as much as those expected on: they are where a write would
    // land if the pointer lost its bit and fell back to the start of its word. M101 lies in the
    // word that starts at M96 = 6 * 16, so its row expects M96 off; M315 has M304 for the same
    // reason. Y numbers are octal, so Y17 + 1 is Y20, written Y(020) in C++.
    std::vector<std::pair<quint16, bool>> bits = {};  // a relay's code word and its state after the scan
    // Zero means the scan must raise no error at all. With a code set, the lists above are still
    // checked, which shows what the program did before and after the failing access.
    quint16 errorCode = 0;  // of the scan's first operation error, the step relays S0 to S15 then staying off
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// PointerCase; otherwise a failing row would be printed as raw bytes.
void PrintTo(const PointerCase &c, std::ostream *os) { *os << c.name; }

// Builds a row's program around a function. The body has to assign Blk a value of the result type:
// with the default REAL even an idle body reads Blk := 0.0, while rows that return an INT pass
// "INT" as the last argument. A row that needs more globals, or another number than the 1 below,
// writes the braces itself.
OneBlockProgram function(const char *declarations, const char *body, const char *call, const char *result = "REAL")
{
    // fromUtf8 copies the characters, so a row may pass c_str() of a temporary string, as the rows
    // built with kFill do. Keeping the bare pointer would leave it dangling once the row is built.
    return {4, QString::fromUtf8(declarations), QString::fromUtf8(body), QString::fromUtf8(call),
            QString::fromUtf8(result), 1, kGlobals};
}

// Builds a row's program around a block, called through inst. A block has no result to assign, so
// its values come back through an output, an in-out, a pointer, or a D register that the body
// writes itself.
OneBlockProgram block(const char *declarations, const char *body, const char *call)
{
    // The fields are positional, so a result type has to stand here to reach the two after it,
    // although no block body in the table assigns Blk.
    return {3, QString::fromUtf8(declarations), QString::fromUtf8(body), QString::fromUtf8(call),
            QStringLiteral("INT"), 1, kGlobals};
}

const char *const kFill = "vals[0] := 1.5; vals[1] := 4.0; vals[2] := -2.0; vals[3] := 0.5; ";

// Expected values are tied to the addresses in kGlobals: ints starts at D250, so ints[3] is read
// back at D253, and n, k and r are D240, D260 and D230. Moving a global means changing the rows
// that read it. Those globals end at D290, and the registers that rows use directly, or give to
// globals of their own, start at D300; a new row should keep to that so its results do not
// overwrite a variable.
std::vector<PointerCase> pointerCases()
{
    // Two rows traced. The bubble sort gets 40, -3, 17, 5; its first pass gives -3, 17, 5, 40 and
    // its second -3, 5, 17, 40, which the third leaves alone. The row counting TRUE elements has
    // bits 0 to 2 set: four steps from bits[0] count 3, three steps from bits[1] count 2, and the
    // word at D400 still reads 1 + 2 + 4 = 7, so stepping the input pointer changed none of the
    // bits.
    return {
        {"main_program_reads_an_array_element", function("VAR_INPUT q : INT; END_VAR", "Blk := 0.0;",
                                                         "vals[1] := 4.0; p := ADR(vals[1]); r := p^;"),
         {}, {{230, 4.0f}}},
        {"main_program_writes_an_array_element", function("VAR_INPUT q : INT; END_VAR", "Blk := 0.0;",
                                                          "p := ADR(vals[2]); p^ := 7.5; r := vals[2];"),
         {}, {{214, 7.5f}, {230, 7.5f}}},
        {"function_input_read", function("VAR_INPUT pt : POINTER TO REAL; END_VAR", "Blk := pt^;",
                                         "x := 2.5; r := Blk(pt := ADR(x));"),
         {}, {{230, 2.5f}}},
        {"function_input_written", function("VAR_INPUT pt : POINTER TO REAL; END_VAR", "pt^ := pt^ * 2.0; Blk := 1.0;",
                                            "x := 2.5; r := Blk(ADR(x));"),
         {}, {{200, 5.0f}, {230, 1.0f}}},
        {"function_input_to_an_array_indexed",
         function("VAR_INPUT pa : POINTER TO ARRAY[0..3] OF REAL; END_VAR VAR i : INT; END_VAR",
                  "Blk := 0.0; FOR i := 0 TO 3 DO Blk := Blk + pa^[i]; END_FOR;",
                  (std::string(kFill) + "r := Blk(pa := ADR(vals));").c_str()),
         {}, {{230, 4.0f}}},
        {"function_input_copied_into_a_local",
         function("VAR_INPUT pt : POINTER TO REAL; END_VAR VAR q : POINTER TO REAL; END_VAR", "q := pt; Blk := q^;",
                  "x := -3.25; r := Blk(pt := ADR(x));"),
         {}, {{230, -3.25f}}},
        {"function_input_from_a_pointer_variable", function("VAR_INPUT pt : POINTER TO REAL; END_VAR", "Blk := pt^;",
                                                            "x := 6.0; p := ADR(x); r := Blk(pt := p);"),
         {}, {{230, 6.0f}}},
        {"function_input_to_a_d_register", function("VAR_INPUT pt : POINTER TO INT; END_VAR", "pt^ := pt^ + 1; Blk := 0;",
                                                    "D300 := 41; n := Blk(pt := ADR(D300));", "INT"),
         {{300, 42}}},
        {"function_in_out_pointer", function("VAR_IN_OUT pt : POINTER TO INT; END_VAR", "pt^ := 9; Blk := pt^ + 1;",
                                             "pi := ADR(ints[3]); n := Blk(pt := pi);", "INT"),
         {{253, 9}, {240, 10}}},
        {"block_scales_an_array_through_its_input",
         block("VAR_INPUT pa : POINTER TO ARRAY[0..3] OF REAL; f : REAL; END_VAR VAR i : INT; END_VAR",
               "FOR i := 0 TO 3 DO pa^[i] := pa^[i] * f; END_FOR;",
               (std::string(kFill) + "inst(pa := ADR(vals), f := 2.0);").c_str()),
         {}, {{210, 3.0f}, {212, 8.0f}, {214, -4.0f}, {216, 1.0f}}},
        {"block_averages_an_array_through_its_input",
         block("VAR_INPUT pa : POINTER TO ARRAY[0..3] OF REAL; END_VAR VAR_OUTPUT avg : REAL; END_VAR VAR i : INT; END_VAR",
               "avg := 0.0; FOR i := 0 TO 3 DO avg := avg + pa^[i]; END_FOR; avg := avg / 4.0;",
               (std::string(kFill) + "pv := ADR(vals); inst(pa := pv, avg => r);").c_str()),
         {}, {{230, 1.0f}}},
        {"block_keeps_its_pointer_between_calls",
         block("VAR_INPUT pt : POINTER TO INT; take : BOOL; END_VAR VAR keep : POINTER TO INT; END_VAR",
               "IF take THEN keep := pt; END_IF; keep^ := keep^ + 5;",
               "inst(pt := ADR(ints[0]), take := TRUE); inst(pt := ADR(k), take := FALSE);"),
         {{250, 10}}},
        {"block_pointer_member_written_by_the_caller",
         block("VAR_INPUT pt : POINTER TO INT; END_VAR", "pt^ := 77;", "inst.pt := ADR(k); inst();"),
         {{260, 77}}},
        {"array_of_pointers_passed_element_by_element",
         function("VAR_INPUT a : POINTER TO INT; b : POINTER TO INT; END_VAR", "Blk := a^ - b^;",
                  "ints[0] := 50; ints[1] := 8; ps[0] := ADR(ints[0]); ps[1] := ADR(ints[1]); k := 1; "
                  "n := Blk(ps[0], ps[k]);", "INT"),
         {{240, 42}}},
        {"block_local_array_of_pointers",
         block("VAR ps2 : ARRAY[0..1] OF POINTER TO INT; i : INT; END_VAR",
               "ps2[0] := ADR(D310); ps2[1] := ADR(D311); FOR i := 0 TO 1 DO ps2[i]^ := 100 + i; END_FOR;",
               "inst();"),
         {{310, 100}, {311, 101}}},
        {"block_local_pointer_to_its_own_array",
         block("VAR own : ARRAY[0..2] OF INT; q : POINTER TO INT; END_VAR",
               "own[2] := 12; q := ADR(own[2]); q^ := q^ * 3; D320 := own[2];", "inst();"),
         {{320, 36}}},
        {"block_local_pointer_to_an_array_from_one",
         block("VAR a : ARRAY[1..3] OF REAL; pr : POINTER TO REAL; END_VAR",
               "a[1] := 2.5; a[3] := 4.5; pr := ADR(a[1]); D300 := REAL_TO_INT(pr^ * 10.0); pr := ADR(a[3]); "
               "D301 := REAL_TO_INT(pr^ * 10.0);", "inst();"),
         {{300, 25}, {301, 45}}},
        {"main_program_pointer_to_an_array_from_one",
         {4, QStringLiteral("VAR_INPUT q : INT; END_VAR"), QStringLiteral("Blk := 0;"),
          QStringLiteral("a[1] := 2.5; a[3] := 4.5; pr := ADR(a[1]); r := pr^; pr := ADR(a[3]); x := pr^;"),
          QStringLiteral("INT"), 1,
          kGlobals + QStringLiteral(" VAR_GLOBAL a : ARRAY[1..3] OF REAL AT %D330; pr : POINTER TO REAL AT %D340; END_VAR")},
         {}, {{230, 2.5f}, {200, 4.5f}}},
        {"function_local_pointer_to_its_own_array",
         function("VAR_INPUT q : INT; END_VAR VAR a : ARRAY[1..3] OF INT; pr : POINTER TO INT; END_VAR",
                  "a[1] := q; a[3] := q * 2; pr := ADR(a[1]); Blk := pr^; pr := ADR(a[3]); Blk := Blk + pr^;",
                  "n := Blk(7);", "INT"),
         {{240, 21}}},
        {"block_local_pointer_to_a_structure_member",
         block("VAR rec : Rec; q : POINTER TO REAL; END_VAR",
               "rec.r := 1.5; q := ADR(rec.r); q^ := q^ + 2.0; D350 := REAL_TO_INT(rec.r * 10.0);", "inst();"),
         {{350, 35}}},
        {"function_input_to_a_member_of_the_callers_structure",
         {4, QStringLiteral("VAR_INPUT pt : POINTER TO INT; END_VAR"), QStringLiteral("pt^ := pt^ * 4; Blk := pt^;"),
          QStringLiteral("st.w := 5; n := Blk(pt := ADR(st.w));"), QStringLiteral("INT"), 1,
          kGlobals + QStringLiteral(" VAR_GLOBAL st : Rec AT %D360; END_VAR")},
         {{360, 20}, {240, 20}}},
        {"main_program_pointer_to_an_element_by_a_variable_index",
         {4, QStringLiteral("VAR_INPUT q : INT; END_VAR"), QStringLiteral("Blk := 0;"),
          QStringLiteral("a[1] := 2.5; a[3] := 4.5; k := 3; pr := ADR(a[k]); r := pr^; pr^ := 8.0; x := a[3];"),
          QStringLiteral("INT"), 1,
          kGlobals + QStringLiteral(" VAR_GLOBAL a : ARRAY[1..3] OF REAL AT %D330; pr : POINTER TO REAL AT %D340; END_VAR")},
         {}, {{230, 4.5f}, {200, 8.0f}}},
        {"block_pointer_to_its_own_element_by_a_variable_index",
         block("VAR a : ARRAY[1..3] OF INT; j : INT; pr : POINTER TO INT; END_VAR",
               "a[2] := 6; j := 2; pr := ADR(a[j]); D370 := pr^; pr^ := 11; D371 := a[2];", "inst();"),
         {{370, 6}, {371, 11}}},
        // b0 lies in the upper byte of a word: its pointer starts there, not at its word.
        {"block_pointer_to_its_one_byte_local_in_an_upper_byte",
         block("VAR_IN_OUT io : USINT; END_VAR VAR g : BOOL; b0 : USINT; b1 : USINT; END_VAR "
               "VAR_TEMP q : POINTER TO USINT; END_VAR",
               "b0 := 5; b1 := 9; q := ADR(b0); io := q^; D380 := USINT_TO_INT(io); D381 := USINT_TO_INT(q^); "
               "q^ := 7; D382 := USINT_TO_INT(b0); D383 := USINT_TO_INT(b1); q := ADR(b1); D384 := USINT_TO_INT(q^);",
               "inst(io := ub);"),
         {{380, 5}, {381, 5}, {382, 7}, {383, 9}, {384, 9}}},
        {"block_pointer_to_its_bool_local_in_an_upper_byte",
         block("VAR g : BOOL; h : BOOL; END_VAR VAR_TEMP q : POINTER TO BOOL; END_VAR",
               "g := FALSE; h := TRUE; q := ADR(h); IF q^ THEN D385 := 1; END_IF; q^ := FALSE; "
               "IF NOT h THEN D386 := 1; END_IF; q := ADR(g); q^ := TRUE; IF g THEN D387 := 1; END_IF;",
               "inst();"),
         {{385, 1}, {386, 1}, {387, 1}}},
        // A packed BOOL is one bit: a pointer to one moves by BOOLs, SIZEOF(BOOL) being 1.
        {"block_steps_a_bool_array_by_its_element_size",
         block("VAR a : ARRAY[0..15] OF BOOL; p : POINTER TO BOOL; q : POINTER TO BOOL; END_VAR",
               "a[1] := TRUE; p := ADR(a[0]); q := p + 1 * SIZEOF(a[0]); IF q^ THEN D390 := 1; END_IF; "
               "IF q = ADR(a[1]) THEN D391 := 1; END_IF; q := q + SIZEOF(BOOL); q^ := TRUE; "
               "IF a[2] AND NOT a[8] THEN D392 := 1; END_IF; q := q - 2; IF q = p THEN D393 := 1; END_IF; "
               "q := p + 15; q^ := TRUE; IF a[15] THEN D394 := 1; END_IF; D395 := DINT_TO_INT(SIZEOF(a));",
               "inst();"),
         {{390, 1}, {391, 1}, {392, 1}, {393, 1}, {394, 1}, {395, 2}}},
        {"function_counts_the_true_elements_through_a_bool_pointer",
         {4, QStringLiteral("VAR_INPUT q : POINTER TO BOOL; n : INT; END_VAR VAR i : INT; END_VAR"),
          QStringLiteral("Blk := 0; FOR i := 1 TO n DO IF q^ THEN Blk := Blk + 1; END_IF; q := q + SIZEOF(q^); "
                         "END_FOR;"),
          QStringLiteral("bits[0] := TRUE; bits[1] := TRUE; bits[2] := TRUE; bits[3] := FALSE; "
                         "n := Blk(q := ADR(bits[0]), n := 4); k := Blk(q := ADR(bits[1]), n := 3);"),
          QStringLiteral("INT"), 2, kGlobals + QStringLiteral(" VAR_GLOBAL bits : ARRAY[0..15] OF BOOL AT %D400; END_VAR")},
         {{240, 3}, {260, 2}, {400, 7}}},
        {"block_steps_an_array_of_structures_of_bools",
         block("VAR fs : ARRAY[0..2] OF Flags; pf : POINTER TO Flags; pb : POINTER TO BOOL; END_VAR",
               "fs[0].c := TRUE; fs[1].b := TRUE; fs[2].c := TRUE; pf := ADR(fs[0]); pf := pf + SIZEOF(fs[1]); "
               "IF pf^.b AND NOT pf^.a THEN D396 := 1; END_IF; pf := pf + SIZEOF(fs[0]); IF pf^.c THEN D397 := 1; END_IF; "
               "IF pf = ADR(fs[2]) THEN D398 := 1; END_IF; pb := ADR(fs[0].a); pb := pb + 2 * SIZEOF(BOOL); "
               "IF pb^ THEN D399 := 1; END_IF; D401 := DINT_TO_INT(SIZEOF(Flags));",
               "inst();"),
         {{396, 1}, {397, 1}, {398, 1}, {399, 1}, {401, 2}}},
        {"pointers_compare_with_zero_and_with_each_other",
         block("VAR own : ARRAY[0..2] OF INT; p : POINTER TO INT; q : POINTER TO INT; END_VAR",
               "IF p = 0 THEN D402 := 1; END_IF; q := ADR(own[1]); IF q <> 0 THEN D403 := 1; END_IF; "
               "p := ADR(own[0]); IF q > p AND p < q AND q >= p AND NOT (q <= p) THEN D404 := 1; END_IF; "
               "q := q - SIZEOF(own[0]); IF q >= p AND q <= p AND NOT (0 = q) THEN D405 := 1; END_IF;",
               "inst();"),
         {{402, 1}, {403, 1}, {404, 1}, {405, 1}}},
        // A STRING read through a pointer (LEN(q^)) is the text it points to.
        {"block_steps_an_array_of_strings",
         block("VAR ts : ARRAY[0..2] OF STRING; p : POINTER TO STRING; q : POINTER TO STRING; END_VAR",
               "ts[0] := 'a'; ts[1] := 'bcd'; ts[2] := 'ef'; p := ADR(ts[0]); q := p + SIZEOF(ts[0]); "
               "D412 := LEN(q^); q := q + SIZEOF(ts[1]); D413 := LEN(q^); IF q = ADR(ts[2]) THEN D414 := 1; END_IF; "
               "q := q - 2 * SIZEOF(STRING); D415 := LEN(q^); q := p + SIZEOF(q^); q^ := 'wxyz'; D416 := LEN(ts[1]); "
               "D417 := LEN(ts[2]);",
               "inst();"),
         {{412, 3}, {413, 2}, {414, 1}, {415, 1}, {416, 4}, {417, 2}}},
        {"block_steps_an_array_of_structures",
         block("VAR rs : ARRAY[0..2] OF Rec; p : POINTER TO Rec; END_VAR",
               "rs[1].w := 7; rs[2].r := 2.5; p := ADR(rs[0]); p := p + SIZEOF(rs[0]); D418 := p^.w; "
               "p := p + SIZEOF(Rec); D419 := REAL_TO_INT(p^.r * 2.0); p := p - 2 * SIZEOF(p^); p^.w := 9; D420 := rs[0].w;",
               "inst();"),
         {{418, 7}, {419, 5}, {420, 9}}},
        // A relay's address is its own bit, whichever of its word's sixteen it is: reached through a
        // pointer, stepped by BOOLs (by a constant and by a variable) and compared, in the main
        // program, in a block and through a function's input; M, Y (numbered in octal) and S alike.
        {"main_program_reaches_relays_through_a_bool_pointer",
         function("VAR_INPUT q : INT; END_VAR", "Blk := 0.0;",
                  "M100 := TRUE; pb := ADR(M100); D500 := BOOL_TO_INT(pb^); M101 := FALSE; pb := ADR(M101); "
                  "pb^ := TRUE; D501 := BOOL_TO_INT(ADR(M100) = ADR(M103)); pb := ADR(M100) + 7; pb^ := TRUE; "
                  "ib := 9; pb := ADR(M100) + ib; pb^ := TRUE; ib := 3; pb := ADR(M109) - ib; pb^ := TRUE; "
                  "D502 := BOOL_TO_INT(ADR(M100) + 5 = ADR(M105) AND ADR(M105) > ADR(M104)); "
                  "pb := ADR(Y5); pb^ := TRUE; pb := ADR(S19); pb^ := TRUE; pb := ADR(Y17) + 1; pb^ := TRUE;"),
         {{500, 1}, {501, 0}, {502, 1}},
         {},
         {{M(101), true}, {M(96), false}, {M(107), true}, {M(109), true}, {M(106), true}, {M(110), false},
          {Y(5), true}, {Y(0), false}, {S(19), true}, {S(16), false}, {Y(020), true}, {Y(017), false}}},
        {"function_writes_a_relay_through_its_bool_pointer_input",
         {4, QStringLiteral("VAR_INPUT q : POINTER TO BOOL; n : INT; END_VAR"),
          QStringLiteral("q^ := TRUE; q := q + n; Blk := BOOL_TO_INT(q^);"),
          QStringLiteral("M207 := TRUE; D503 := Blk(q := ADR(M205), n := 2); pb := ADR(M213); D504 := Blk(pb, 1);"),
          QStringLiteral("INT"), 2, kGlobals},
         {{503, 1}, {504, 0}},
         {},
         {{M(205), true}, {M(200), false}, {M(213), true}, {M(208), false}}},
        {"block_steps_its_pointer_over_relays",
         block("VAR p : POINTER TO BOOL; i : INT; n : INT; END_VAR",
               "M302 := TRUE; M305 := TRUE; M311 := TRUE; n := 0; p := ADR(M300); "
               "FOR i := 0 TO 15 DO IF p^ THEN n := n + 1; END_IF; p := p + 1; END_FOR; D505 := n; "
               "p := ADR(M315); p^ := TRUE;",
               "inst();"),
         {{505, 3}},
         {},
         {{M(315), true}, {M(304), false}}},
        // A pointer nothing has set, or set back to none with p := 0, is 0: a read or write through it
        // is the operation error a pointer past its storage gives, the value read stays as it was and
        // the step relays at address 0 keep their state; comparing with 0 tells it.
        {"main_program_writes_through_a_pointer_never_set",
         function("VAR_INPUT q : INT; END_VAR", "Blk := 0.0;",
                  "D510 := BOOL_TO_INT(pi = 0); pi^ := 77; D511 := 1;"),
         {{510, 1}, {511, 1}}, {}, {}, VmError::BadOperand},
        {"main_program_reads_through_a_pointer_set_back_to_none",
         function("VAR_INPUT q : INT; END_VAR", "Blk := 0.0;",
                  "k := 5; pi := ADR(k); D512 := pi^; pi := 0; D513 := BOOL_TO_INT(pi = 0); n := 6; n := pi^;"),
         {{512, 5}, {513, 1}, {240, 6}}, {}, {}, VmError::BadOperand},
        {"main_program_writes_a_bit_through_a_bool_pointer_set_to_none",
         function("VAR_INPUT q : INT; END_VAR", "Blk := 0.0;", "pb := ADR(M5); pb := 0; pb^ := TRUE;"),
         {}, {}, {{M(5), false}}, VmError::BadOperand},
        {"block_writes_through_its_local_pointer_never_set",
         block("VAR w : POINTER TO INT; v : INT; END_VAR",
               "IF w = 0 THEN D514 := 1; END_IF; w^ := 77; v := 3; v := w^; D515 := v;", "inst();"),
         {{514, 1}, {515, 3}}, {}, {}, VmError::BadOperand},
        {"function_given_a_pointer_set_to_none",
         {4, QStringLiteral("VAR_INPUT pt : POINTER TO INT; END_VAR"),
          QStringLiteral("IF pt = 0 THEN Blk := -1; ELSE Blk := 1; END_IF; pt^ := 77;"),
          QStringLiteral("n := Blk(pt := 0);"), QStringLiteral("INT"), 1, kGlobals},
         {{240, -1}}, {}, {}, VmError::BadOperand},
        // A BOOL in-out bound to a relay is that relay, whichever bit of its byte it is.
        {"function_in_out_bound_to_a_relay",
         {4, QStringLiteral("VAR_IN_OUT io : BOOL; END_VAR"), QStringLiteral("Blk := io; io := NOT io;"),
          QStringLiteral("M401 := TRUE; M400 := Blk(io := M401); M417 := FALSE; M402 := Blk(M417);"),
          QStringLiteral("BOOL"), 2, kGlobals},
         {}, {}, {{M(400), true}, {M(401), false}, {M(402), false}, {M(417), true}}},
        {"function_in_out_given_a_member_of_an_indexed_structure",
         {4, QStringLiteral("VAR_IN_OUT io : BOOL; END_VAR"), QStringLiteral("Blk := io; io := NOT io;"),
          QStringLiteral("fsg[1].b := TRUE; ib := 1; M407 := Blk(io := fsg[ib].b); M408 := fsg[1].b; "
                         "M409 := fsg[1].a OR fsg[1].c;"),
          QStringLiteral("BOOL"), 1, kGlobals + QStringLiteral(" VAR_GLOBAL fsg : ARRAY[0..2] OF Flags AT %D430; END_VAR")},
         {}, {}, {{M(407), true}, {M(408), false}, {M(409), false}}},
        {"block_in_out_bound_to_a_relay",
         block("VAR_IN_OUT io : BOOL; END_VAR VAR_OUTPUT was : BOOL; END_VAR", "was := io; io := NOT io;",
               "M405 := TRUE; inst(io := M405); M406 := inst.was;"),
         {}, {}, {{M(405), false}, {M(406), true}}},
        {"block_sorts_an_array_through_its_input",
         block("VAR_INPUT pa : POINTER TO ARRAY[0..3] OF INT; END_VAR VAR i : INT; j : INT; t : INT; END_VAR",
               "FOR i := 0 TO 2 DO FOR j := 0 TO 2 - i DO IF pa^[j] > pa^[j + 1] THEN t := pa^[j]; "
               "pa^[j] := pa^[j + 1]; pa^[j + 1] := t; END_IF; END_FOR; END_FOR;",
               "ints[0] := 40; ints[1] := -3; ints[2] := 17; ints[3] := 5; inst(pa := ADR(ints));"),
         {{250, -3}, {251, 5}, {252, 17}, {253, 40}}},
    };
}

// Each row runs on its own fixture object. The base supplies the building, loading and scanning;
// this class adds the two structure types that some of the programs name.
class StPointersOnVm : public StOneBlockOnVm, public ::testing::WithParamInterface<PointerCase>
{
protected:
    // Rec and Flags appear in the rows only as text, so they must be in the type table before the
    // test body compiles it. Registering them for every row spares the rows from saying which
    // types they need.
    void SetUp() override
    {
        // An override replaces the base's SetUp, which googletest would otherwise call, so it has
        // to be called by hand.
        StOneBlockOnVm::SetUp();
        // The order counts: w must stay first, because the row that places st : Rec at D360
        // expects st.w in D360 itself, 5 * 4 = 20 after the call.
        const PLC_NamedTypeList members = {{"w", typeForKind(PLC_TypeKind::Int)},
                                           {"r", typeForKind(PLC_TypeKind::Real)}};
        // A failed assertion here leaves SetUp at once, and googletest then skips the test body
        // but still runs TearDown.
        ASSERT_TRUE(PLC_DataType::registerInTypeTable(PLC_DataType("Rec", members, PLC_TypeKind::Struct, true)));
        const PLC_DataType bit = typeForKind(PLC_TypeKind::Bool);
        // Three BOOLs in this order: a row starts at a, steps two BOOLs and expects to reach c.
        // The bits are packed, yet the structure takes up whole words, so SIZEOF(Flags) is 2 and
        // adding it to a pointer moves to the next array element, not two bits on.
        ASSERT_TRUE(PLC_DataType::registerInTypeTable(
            PLC_DataType("Flags", {{"a", bit}, {"b", bit}, {"c", bit}}, PLC_TypeKind::Struct, true)));
    }
    void TearDown() override
    {
        // The types were registered through a static function, not in this object, and the next
        // row's SetUp registers the same two names again, so they are taken out here. This undoes
        // SetUp in reverse order.
        removeUserTypes();
        StOneBlockOnVm::TearDown();
    }
};

// One path for all rows: build the function or block with its main program, load it, run one scan,
// compare device memory, then check either that no error was raised or that the expected one was.
TEST_P(StPointersOnVm, KeepTheirAddressThroughEveryPlaceAndCall)
{
    const PointerCase &c = GetParam();
    // Filled by assemble and handed on with the code: the two belong to the same build and must be
    // loaded together.
    QByteArray progCfg;
    const QByteArray code = assemble(c.program, &progCfg);
    // assemble returns a value, so it cannot use the ASSERT macros itself; HasFailure also sees
    // the non-fatal failures it may record. Stopping here keeps code from a failed build off the
    // virtual machine.
    ASSERT_FALSE(HasFailure());
    loadWithConfiguration(code, progCfg);
    // A fatal failure inside a helper only returns from that helper, so without this check the
    // scan would run after a failed load.
    ASSERT_FALSE(HasFatalFailure());
    // Exactly one scan, and the expected values count on it. In the row where a block keeps its
    // pointer, ints[0] starts at 0 and gains 5 from each of two calls, giving 10; a second scan
    // would make it 20.
    scan();
    // Registers hold bare 16-bit patterns, so the cast reads them as signed: the sorted -3 is
    // stored as 0xFFFD. This loop and the next two come before the error branch, so rows that
    // expect an error have their values checked too.
    for (const auto &[reg, value] : c.words)
        EXPECT_EQ(qint16(d(reg)), value) << "D" << reg << "\n" << ilLines();
    // Compares within a few units in the last place, so a result that rounds slightly differently
    // still passes.
    for (const auto &[reg, value] : c.reals)
        EXPECT_FLOAT_EQ(realAt(reg), value) << "D" << reg << "\n" << ilLines();
    for (const auto &[relay, on] : c.bits)
        EXPECT_EQ(bit(relay), on) << "relay code word " << relay << "\n" << ilLines();
    // The two outcomes are kept apart: a row without an error code must finish with an empty error
    // list, and the checks further down would fail for it.
    if (c.errorCode == 0) {
        EXPECT_TRUE(host.errors.empty()) << "first error " << (host.errors.empty() ? 0 : host.errors[0].code)
                                         << " at step " << sdWord(Device::SD_ErrorPosition) << "\n" << ilLines();
        return;
    }
    // This has to be an ASSERT, since the next line reads element 0 and an empty list has none.
    ASSERT_FALSE(host.errors.empty()) << ilLines();
    // Only the first error is compared, because a row may cause several: the block whose local
    // pointer was never set first writes through it and then reads through it. The scan goes on
    // after an error, which is why D511 := 1, placed after a failing write, is expected to have
    // run.
    EXPECT_EQ(host.errors[0].code, c.errorCode);
    // The code must also reach the special register, where a PLC program could read it, and not
    // just the host's list.
    EXPECT_EQ(sdWord(Device::SD_ErrorCode), c.errorCode);
    // A pointer that is 0 would point at these relays. The failing integer writes store 77, binary
    // 1001101, and the BOOL write stores TRUE, so a write that went through in spite of the error
    // would leave at least one of them on.
    for (int step = 0; step < 16; ++step)
        EXPECT_FALSE(bit(S(step))) << "S" << step << "\n" << ilLines();
}

// The table is built when googletest registers the tests, before any SetUp has run, so
// pointerCases() may hold types such as Rec only as text and must not look them up. The lambda
// names each test after its row, which lets a single row be picked with a filter.
INSTANTIATE_TEST_SUITE_P(St, StPointersOnVm, ::testing::ValuesIn(pointerCases()),
                         [](const auto &info) { return info.param.name; });

} // namespace
