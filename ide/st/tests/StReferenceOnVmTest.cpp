// Random ST programs built by the compiler, their labels resolved, assembled and run for one scan
// on the virtual machine; every variable, array element and the words beside each array are read
// back and compared with the reference's own evaluation of the program. A fixed set of seeds
// runs in the suite; scripts/st-reference.sh runs any number on new seeds and prints the
// smallest failing program.
#include "StBlocksOnVmFixture.h"
#include <st/tests/reference/IecEvaluation.h>
#include <st/tests/reference/ReferenceGenerator.h>
#include <st/tests/reference/ReferenceShrinker.h>

#include <st/ILLabelResolver.h>
#include <plcmodel/PLC.h>
#include <quillon/IL_compiled.h>
#include <vm/tests/VmFixture.h>

#include <cmath>
#include <cstring>
#include <set>

namespace {

// The number of statements asked of the generator for each program; the random runs, the refusal
// test and the coverage test share it, so changing it changes which programs a given seed stands
// for in all of them.
const int kStatements = 24;

// Data takes one path through the fixture: runSeeds generates a program, differences evaluates it
// with the reference, load builds it and puts it on the machine, one scan runs, and the memory is
// read back. One machine serves many programs within a test, so load and differences must clear
// what the previous program left before the next scan. Failures travel as lists of messages, and
// an empty list means success.
class StReferenceOnVm : public StBlocksOnVm
{
protected:
    // The program built with the functions it calls and loaded, the registers from..to cleared;
    // what went wrong when not.
    QStringList load(const QString &declarations, const QString &body, int from, int to,
                     const std::vector<ReferenceFunction> &functions = {})
    {
        // The model is owned by this call and destroyed on return, while plain pointers to it go
        // to the compiler, the label resolver and the assembler. None of them may be kept beyond
        // this function.
        const std::unique_ptr<PLC> plc = StCompile::installedPlc();
        QStringList sections;
        std::vector<ConfiguredBlock> blocks;
        int calls = 0;
        // Functions are compiled before the main program because the call records and the block
        // variables registered further down come from their results. The first function refused
        // ends the load with its name in the message, which keeps it distinct from a refusal of
        // the program itself.
        for (const ReferenceFunction &f : functions) {
            std::vector<PLC_VAR_PTR> variables;
            QStringList errors;
            // Block numbers follow the order of the functions and start at 1. The same number goes
            // to the compiler and to the configured block, so both must be taken before the block
            // is appended to the list.
            const int number = int(blocks.size()) + 1;
            if (!compileBlock(plc.get(), f.name, number, 4, f.declarations, f.body, iec::name(f.result), &variables,
                              &sections, &errors))
                return QStringList{QStringLiteral("refused in %1:").arg(f.name)} + errors;
            // Each call of a function has a record of its own.
            ConfiguredBlock block{f.name, number, false, variables, {}};
            // Occurrences of the name followed by an opening bracket are counted in the program
            // text. The numbering runs on across functions: two calls of the first and one of the
            // second give call1 and call2 to the first and call3 to the second, so no two records
            // share a number.
            for (int n = body.count(f.name + QLatin1Char('(')); n > 0; --n) {
                ++calls;
                block.records.emplace_back(QStringLiteral("call%1").arg(calls), calls);
            }
            blocks.push_back(block);
        }
        StCompile st(declarations, plc.get());
        // The blocks and one instance for each call record have to be known to the compiler before
        // st.compile meets the calls in the body.
        for (const ConfiguredBlock &block : blocks) {
            addUserBlock(st.project, block.name, 4, block.variables);
            for (const auto &[name, number] : block.records)
                st.instances.push_back(instanceRecord(name, block.name, false, number, block.id));
        }
        plc->resetTempAllocation();
        const bool built = st.compile(body);
        // Stored before the result is checked, so a message about a refused program can still show
        // whatever instruction list was made.
        lastIl = st.il;
        if (!built)
            return QStringList{QStringLiteral("refused:")} + st.errors;
        QString resolved;
        QString error;
        // The program starts with a contact on SM0, which is set at the end of this function.
        // Without functions the text closes with END; with functions the main part closes with
        // FEND, the function sections follow, and a single END closes the whole.
        const QStringList il = QStringList{QStringLiteral("LD SM0"), st.ilText,
                                           blocks.empty() ? QStringLiteral("END") : QStringLiteral("FEND")}
                               + sections + (blocks.empty() ? QStringList() : QStringList{QStringLiteral("END")});
        // Labels are resolved over the joined text, with the function sections included, and only
        // the resolved text reaches the assembler. The pieces are joined with carriage returns,
        // not line feeds.
        if (!ILLabelResolver::resolve(plc.get(), il.join(QLatin1Char('\r')), &resolved, &error))
            return {QStringLiteral("labels: ") + error};
        QByteArray bytes;
        IL_compiled assembler(plc.get(), resolved, bytes, false);
        // Each stage puts its own prefix on the message. The refusal test relies on this to tell a
        // program the compiler refused from one that failed later, in the labels or the assembler.
        if (!assembler.succeeded())
            return {QStringLiteral("assembler: ") + assembler.errorText()};
        // The machine runs again from its start.
        host.errors.clear();
        // The error list and the run state outlive a single program. An error left from the last
        // one would be counted against this one, because the comparison after the scan looks only
        // at whether the list is empty.
        ctx->state = PlcRun;
        // A program without functions is loaded as bare words, while one with functions needs a
        // configuration that describes its blocks and their call records.
        if (blocks.empty()) {
            Asm::Words words(size_t(bytes.size() / 2));
            // The vector has half as many words as there are bytes, so the copy fills it exactly
            // only when the byte count is even.
            std::memcpy(words.data(), bytes.constData(), size_t(bytes.size()));
            VmFixture::load(words);
        } else {
            // A fatal assertion inside the helper returns from the helper alone, so the failure
            // has to be asked for here. GoogleTest keeps that flag for the rest of the test, so
            // after one such failure each later load with functions in the same test reports "not
            // loaded" as well.
            loadWithConfiguration(bytes, programConfiguration(blocks));
            if (HasFatalFailure())
                return {QStringLiteral("not loaded")};
        }
        // Both ends are included. Only D registers are cleared here; the M bits a program uses are
        // cleared in differences, before the scan.
        for (int reg = from; reg <= to; ++reg)
            setD(reg, 0);
        setBit(Asm::SM(0), true);
        return {};
    }

    // What differs between the machine and the reference after one scan; empty when all agree.
    QStringList differences(const ReferenceProgram &program)
    {
        // The reference runs first, so a program it cannot finish is never loaded. That case
        // returns a message like any other failure, and callers that only test for an empty list
        // count it as a difference.
        ReferenceState due(program);
        if (IecEvaluation(program).run(&due) != IecEvaluation::Outcome::Done)
            return {QStringLiteral("the reference gives the program no result")};
        if (const QStringList failed = load(program.declarations(), program.body(), program.firstRegister(),
                                            program.lastRegister(), program.functions());
            !failed.isEmpty())
            return failed;
        // Load clears registers but no bits, so a BOOL left set by the previous program would
        // otherwise be read as this program's result.
        for (const ReferenceVariable &v : program.variables) {
            if (v.type == IecType::Bool)
                setBit(Asm::M(v.address), false);
        }
        // The type test stands in the loop condition, so arrays of other types make no pass at
        // all. Two bits on each side are cleared along with the elements: five elements at M20
        // clear M18 to M26. The check after the scan needs those neighbours to start at zero.
        for (const ReferenceArray &a : program.arrays) {
            for (int e = -2; a.type == IecType::Bool && e < a.length() + 2; ++e)
                setBit(Asm::M(a.address + e), false);
        }
        scan(1);
        QStringList differ;
        // REAL values are compared as numbers and not as bit patterns: 0.0 equals -0.0, and two
        // NaNs count as the same result although NaN never equals itself. Other types must match
        // exactly. No tolerance is allowed for REAL, so a result one unit off in the last place is
        // reported.
        auto expect = [&](const QString &what, IecType type, qint64 value, qint64 due) {
            const bool same = type == IecType::Real ? iec::real(value) == iec::real(due)
                                                          || (std::isnan(iec::real(value)) && std::isnan(iec::real(due)))
                                                    : value == due;
            if (!same)
                differ << QStringLiteral("%1 = %2, not %3").arg(what, iec::literalText(type, value),
                                                                iec::literalText(type, due));
        };
        for (size_t i = 0; i < program.variables.size(); ++i) {
            const ReferenceVariable &v = program.variables[i];
            // The reference does not vouch for every variable; one it marks as not known is left
            // out of the comparison.
            if (!due.known[i])
                continue;
            // The type decides where the value lies: a BOOL in an M bit, a type wider than 16 bits
            // in two registers, the others in one. The content then goes through iec::wrap with
            // the variable's type, so it is compared as a value of that type and not as a raw
            // register.
            qint64 value = 0;
            if (v.type == IecType::Bool)
                value = bit(Asm::M(v.address)) ? 1 : 0;
            else if (iec::bits(v.type) > 16)
                value = iec::wrap(v.type, quint32(d32(v.address)));
            else
                value = iec::wrap(v.type, d(v.address));
            expect(v.name, v.type, value, due.values[i]);
        }
        // Array elements have no mark for unknown values, so all of them are compared. Messages
        // use the declared index: element 0 of an array that starts at 1 is shown as [1].
        for (size_t n = 0; n < program.arrays.size(); ++n) {
            const ReferenceArray &a = program.arrays[n];
            for (int e = 0; e < a.length(); ++e)
                expect(QStringLiteral("%1[%2]").arg(a.name).arg(a.low + e), a.type, element(a, e),
                       due.arrays[n][size_t(e)]);
            // Nothing is written beside the array: two words or bits on each side, and the byte
            // after an odd number of bytes.
            if (a.type == IecType::Bool) {
                // Negative offsets lie before the array, and the offsets from the length on lie
                // after it. For five elements at M20 these are M18, M19, M25 and M26, the bits
                // cleared before the scan.
                for (const int e : {-2, -1, a.length(), a.length() + 1}) {
                    if (bit(Asm::M(a.address + e)))
                        differ << QStringLiteral("%1: the bit at %2 is set").arg(a.name).arg(e);
                }
                continue;
            }
            // The same check in whole registers: an array of three words at D50 looks at D48, D49,
            // D53 and D54. It relies on load having zeroed them, so the program's first and last
            // register must take in these neighbours, and nothing else in the program may be
            // placed there.
            for (const int w : {-2, -1, a.words(), a.words() + 1}) {
                if (d(a.address + w) != 0)
                    differ << QStringLiteral("%1 word %2 = %3, not 0").arg(a.name).arg(w).arg(d(a.address + w));
            }
            // Five bytes fill two words and the low half of a third, and the high half of that
            // third word belongs to no element. The check of neighbouring words misses it, because
            // the word itself is part of the array.
            if (iec::bits(a.type) == 8 && a.length() % 2 != 0 && (quint16(d(a.address + a.words() - 1)) >> 8) != 0)
                differ << QStringLiteral("%1: the byte after its last element is written").arg(a.name);
        }
        // Only the presence of an error is compared, in both directions, not how many were raised.
        // The message quotes the code of the first one.
        if (due.operandErrors == 0 && !host.errors.empty())
            differ << QStringLiteral("operation error %1 with every index inside its array").arg(host.errors[0].code);
        if (due.operandErrors > 0 && host.errors.empty())
            differ << QStringLiteral("no operand error for an index outside its array");
        return differ;
    }

    // Element e of the array as the machine holds it: bytes low first in their words.
    qint64 element(const ReferenceArray &a, int e)
    {
        // The index counts bits for BOOL, half words for 8-bit types, words for 16-bit types and
        // pairs of words for wider ones. Element 3 of a byte array is the high half of the second
        // word: 3 / 2 is 1, and 3 % 2 shifts by 8. Element 3 of a 32-bit array starts 6 registers
        // after the first.
        if (a.type == IecType::Bool)
            return bit(Asm::M(a.address + e)) ? 1 : 0;
        switch (iec::bits(a.type)) {
        case 8:
            return iec::wrap(a.type, (quint16(d(a.address + e / 2)) >> (8 * (e % 2))) & 0xFF);
        case 16:
            return iec::wrap(a.type, d(a.address + e));
        default:
            return iec::wrap(a.type, quint32(d32(a.address + 2 * e)));
        }
    }

    // Each program of the seeds; the first failure shrunk to the smallest program that fails.
    void runSeeds(quint64 firstSeed, int programs)
    {
        int failed = 0;
        for (int n = 0; n < programs; ++n) {
            // A program depends on its own seed and not on the ones run before it, so a reported
            // seed can be run again alone as the first seed with one program.
            const quint64 seed = firstSeed + quint64(n);
            const ReferenceProgram program = ReferenceGenerator(seed).generate(kStatements);
            const QStringList differ = differences(program);
            if (differ.isEmpty())
                continue;
            // This failure is not fatal, so the remaining seeds still run. At most three
            // differences are shown to keep the report short.
            ADD_FAILURE() << "seed " << seed << ": " << differ.mid(0, 3).join("; ").toStdString();
            if (failed++ == 0) {
                // Shrinking builds and runs candidates again and again on the same machine, so it
                // is done for the first failure alone. A candidate is kept as failing when its
                // list is not empty, whatever the message, so the smallest program may fail in
                // another way than the one first found.
                const ReferenceProgram smallest = ReferenceShrinker::shrink(
                    program, [this](const ReferenceProgram &p) { return !differences(p).isEmpty(); });
                // Operands of the stream are evaluated from left to right since C++17. The call of
                // differences(smallest) therefore rebuilds that program before lastIl is read, and
                // the list printed belongs to it and not to the last candidate tried. Moving
                // lastIl ahead of that call would print the wrong one.
                ADD_FAILURE() << "seed " << seed << ": the smallest failing program:\n"
                              << smallest.declarations().toStdString() << "\n"
                              << smallest.body().toStdString() << "\n"
                              << differences(smallest).join('\n').toStdString() << "\nIL:\n"
                              << lastIl.toStdString();
            }
        }
        EXPECT_EQ(failed, 0) << failed << " of " << programs << " programs from seed " << firstSeed << " differ";
    }

    // Holds the instruction list of the latest program whose compilation load reached, for use in
    // failure messages; each load that gets that far overwrites it.
    QString lastIl;
};

} // namespace

// The suite's seeds.
TEST_F(StReferenceOnVm, RandomProgramsComputeWhatTheReferenceDoes)
{
    runSeeds(1, 500);
}

// Statements the generator tried that hold a form no type of the language takes (a BOOL beside a
// number, a bit operation of an integer, arithmetic of a bit string, a narrowing without a
// conversion, REAL beside an integer, a constant past its type, a FOR step wider than its
// counter, ...): the build refuses each at its own line, the program's last.
TEST_F(StReferenceOnVm, FormsNoTypeTakesAreRefusedAtTheirLine)
{
    // Counts the refused programs seen, so the test cannot pass merely because the generator
    // offered none.
    int refused = 0;
    for (quint64 seed = 1; seed <= 1000; ++seed) {
        ReferenceGenerator generator(seed);
        // The generated program itself is not used; the call is made for the refusals the
        // generator gathers on the way.
        generator.generate(kStatements);
        for (const ReferenceProgram &program : generator.refusals()) {
            // The offending statement is the last one, so its line number equals the number of
            // statements: a program of 7 statements has to be refused with "line: 7" in a message.
            const QString line = QStringLiteral("line: %1").arg(program.statements.size());
            const QStringList failed = load(program.declarations(), program.body(), program.firstRegister(),
                                            program.lastRegister(), program.functions());
            // Only a refusal of the main program begins with exactly "refused:". A refused
            // function, an unresolved label or an assembler error has another first message and
            // fails the test, as does a program that builds.
            const bool atItsLine = !failed.isEmpty() && failed.first() == QLatin1String("refused:")
                                   && !failed.filter(line).isEmpty();
            EXPECT_TRUE(atItsLine) << "seed " << seed << ": "
                                   << program.statementText(program.statements.back()).toStdString() << "\n"
                                   << program.declarations().toStdString() << "\n"
                                   << failed.join('\n').toStdString();
            ++refused;
        }
    }
    EXPECT_GT(refused, 0);
}

namespace {

// What a program's text holds: its statements' kinds, the functions, operators and conversions
// of its expressions, the types of its variables and arrays and the sections they are declared in.
void collectForms(const ExpressionPtr &e, const ReferenceProgram &p, std::set<QString> *forms)
{
    // Callers pass the optional parts of a statement unchecked, such as a missing step or index,
    // so a null expression is normal and adds nothing.
    if (!e)
        return;
    switch (e->kind) {
    case ReferenceExpression::Call:
        forms->insert(e->op);
        // The first argument is the selector and is left out of the check: SEL(b, 3, 5) counts as
        // made of constants alone even though b is a variable, while SEL(b, x, 5) does not. The
        // range needs a call with at least one argument.
        if ((e->op == QLatin1String("SEL") || e->op == QLatin1String("MUX"))
            && std::all_of(e->args.begin() + 1, e->args.end(),
                           [](const ExpressionPtr &a) { return a->kind == ReferenceExpression::Literal; }))
            forms->insert(e->op + QStringLiteral(" of constants alone"));
        break;
    case ReferenceExpression::Shift:
    case ReferenceExpression::Binary:
        forms->insert(e->op);
        break;
    case ReferenceExpression::Negate:
        forms->insert(QStringLiteral("unary minus"));
        break;
    case ReferenceExpression::Conversion:
        // Here the expression's type names the source and its target names the result, which gives
        // names such as INT_TO_REAL.
        forms->insert(QStringLiteral("%1_TO_%2").arg(iec::name(e->type), iec::name(e->target)));
        break;
    case ReferenceExpression::Literal:
        forms->insert(QStringLiteral("literal %1").arg(iec::name(e->type)));
        break;
    case ReferenceExpression::Element:
        // For an element the variable number is a position in the program's arrays, not in its
        // variables.
        forms->insert(QStringLiteral("element of %1").arg(iec::name(p.arrays[size_t(e->variable)].type)));
        break;
    default:
        break;
    }
    // Arguments are visited for each kind, also those that add no name of their own, so a form
    // nested deep in an expression is found as well.
    for (const ExpressionPtr &a : e->args)
        collectForms(a, p, forms);
}

} // namespace

// The generator makes every place and form it is meant to, with no form left out: a form that
// goes missing from its programs goes untested.
TEST(ReferenceGenerator, MakesEveryPlaceAndForm)
{
    // Coverage is gathered in two ways over all seeds: names taken from the program's structure go
    // into this set, and bit masks collect what the reference met while evaluating. Both are only
    // checked after the last seed, so a form needs to turn up in just one program.
    std::set<QString> forms;
    ReferenceForms met = 0;
    ReferenceForms refusedFor = 0;
    unsigned readOutside = 0;
    for (quint64 seed = 1; seed <= 1000; ++seed) {
        ReferenceGenerator generator(seed, 0);
        const ReferenceProgram program = generator.generate(kStatements);
        ReferenceState state(program);
        // A program without a result stops the whole test, because the masks of a partial
        // evaluation would say little about coverage.
        ASSERT_EQ(IecEvaluation(program).run(&state), IecEvaluation::Outcome::Done);
        met |= state.forms;
        readOutside |= state.readsOutside;
        // The program is also offered as a block, with the flag alternating between even and odd
        // seeds. The result may be empty, and the block input place is marked only by a block that
        // came back as not called.
        if (const std::optional<ReferenceBlock> block = program.asBlock(QStringLiteral("Part"), seed % 2 == 0, 200);
            block && !block->called)
            readOutside |= unsigned(ReadPlace::BlockInput);
        // Refused statements are kept in a mask of their own. The outcome of the evaluation is
        // ignored on purpose, since only the forms it noted on the way matter here.
        for (const ReferenceProgram &refused : generator.refusals()) {
            ReferenceState trial(refused);
            IecEvaluation(refused).run(&trial);
            refusedFor |= trial.forms;
        }
        for (const ReferenceVariable &v : program.variables)
            forms.insert(v.section + QLatin1Char(' ') + iec::name(v.type));
        for (const ReferenceArray &a : program.arrays) {
            // Odd and even lengths are told apart because an odd number of bytes leaves half a
            // word unused at the end of the array.
            forms.insert(QStringLiteral("ARRAY OF %1, %2 elements").arg(iec::name(a.type), a.length() % 2 ? "odd" : "even"));
            if (a.inOut)
                forms.insert(QStringLiteral("VAR_IN_OUT ARRAY OF %1").arg(iec::name(a.type)));
        }
        if (program.arraysFirst)
            forms.insert(QStringLiteral("arrays first"));
        forms.insert(program.instances > 0 ? QStringLiteral("an array of instances called by index")
                                           : QStringLiteral("a single instance beside a twin of its type"));
        forms.insert(program.membersInArray ? QStringLiteral("members in an array of structures")
                                            : QStringLiteral("members in one structure"));
        if (program.callerInInstances)
            forms.insert(QStringLiteral("the caller in two instances of a block"));
        if (program.membersInOut)
            forms.insert(program.membersInArray ? QStringLiteral("in-out array of structures")
                                                : QStringLiteral("in-out structure"));
        for (const ReferenceVariable &v : program.variables) {
            if (v.pointsTo != IecType::Untyped)
                forms.insert(QStringLiteral("pointer in ") + v.section);
        }
        // A negative position means that no variable was declared last for this purpose, so it
        // must be tested before it is used as an index.
        if (program.declaredLast >= 0) {
            const ReferenceVariable &last = program.variables[size_t(program.declaredLast)];
            forms.insert(QStringLiteral("pointed to and declared last, ") + iec::name(last.type));
            forms.insert(QStringLiteral("pointed to and declared last in ") + last.section);
        }
        for (const ReferenceStatement &s : program.statements) {
            // This counts only a pointer read whose value is a plain variable from one of the
            // pointed sections. The kind is tested first, because the variable number is a
            // position in the program's variables only for that kind.
            if (s.kind == ReferenceStatement::PointerRead && s.value->kind == ReferenceExpression::Variable
                && isPointed(program.variables[size_t(s.value->variable)].section))
                forms.insert(program.pointersHeldByCaller ? QStringLiteral("a pointer input given on, held by the caller")
                                                          : QStringLiteral("a pointer input given on"));
        }
        // Only the last word of the type's text is kept, so a type written as ARRAY[0..3] OF INT
        // is counted under INT, just like a plain INT.
        for (const auto &[name, type] : program.userVariables())
            forms.insert(QStringLiteral("user variable without address ") + type.section(QLatin1Char(' '), -1));
        for (const ReferenceStatement &s : program.statements) {
            // Indexed directly by the statement kind, so the names must stand in the order of the
            // enumerators. A new kind needs a name at its own position here; without one the
            // lookup names the wrong form or reads past the end.
            const char *kinds[] = {"assign", "IF",    "FOR",    "array write", "array read",
                                   "CASE",   "WHILE", "REPEAT", "pointer read", "RETURN"};
            forms.insert(QLatin1String(kinds[s.kind]));
            for (const ExpressionPtr &e : {s.value, s.to, s.step, s.index})
                collectForms(e, program, &forms);
            // Branches without a statement are null and are skipped; for the others only the value
            // is searched.
            for (const auto &branch : s.branchStatements) {
                if (branch)
                    collectForms(branch->value, program, &forms);
            }
            if (s.kind == ReferenceStatement::Case)
                forms.insert(s.hasElse ? QStringLiteral("CASE ELSE") : QStringLiteral("CASE without ELSE"));
            // A condition statement uses its second expression for the ELSIF, while a loop uses
            // the same field for its bound or condition, so the kind has to be checked along with
            // it.
            if (s.kind == ReferenceStatement::Condition && s.to)
                forms.insert(QStringLiteral("ELSIF"));
            // Only a step held in a variable has a declared type to set against the counter's;
            // steps written as constants are not counted under either name.
            if (s.kind == ReferenceStatement::ForLoop && s.step && s.step->kind == ReferenceExpression::Variable) {
                const IecType step = program.variables[size_t(s.step->variable)].type;
                const IecType counter = program.variables[size_t(s.counter)].type;
                forms.insert(step == counter ? QStringLiteral("FOR step of the counter's type")
                                             : QStringLiteral("FOR step of another type"));
            }
            if ((s.kind == ReferenceStatement::ForLoop || s.kind == ReferenceStatement::While
                 || s.kind == ReferenceStatement::Repeat) && s.exitAfter < 40)
                forms.insert(QStringLiteral("EXIT"));
            if (s.continueAt > 0)
                forms.insert(QStringLiteral("CONTINUE"));
            if (std::any_of(s.branchStatements.begin(), s.branchStatements.end(), [](const auto &b) { return bool(b); }))
                forms.insert(QStringLiteral("CASE branch holding a statement"));
        }
    }
    // These texts must match the inserted ones letter for letter, since a form is found by its
    // name alone. A form added above but not listed here is collected without ever being demanded.
    std::vector<QString> due = {"assign", "IF", "FOR", "pointer read", "RETURN", "array write", "array read", "CASE", "WHILE", "REPEAT",
                                "CASE ELSE", "CASE without ELSE", "ELSIF", "EXIT", "CONTINUE",
                                "CASE branch holding a statement", "FOR step of the counter's type",
                                "FOR step of another type", "arrays first", "an array of instances called by index",
                                "a single instance beside a twin of its type", "members in an array of structures",
                                "members in one structure", "in-out array of structures", "in-out structure",
                                "the caller in two instances of a block",
                                "pointer in VAR", "pointer in VAR_TEMP", "pointer in VAR_OUTPUT",
                                "a pointer input given on", "a pointer input given on, held by the caller",
                                "unary minus", "literal REAL",
                                "MAX", "MIN", "LIMIT", "SEL", "MUX", "MOVE", "ABS", "SHL", "SHR", "ROL", "ROR",
                                "SEL of constants alone", "MUX of constants alone",
                                "+", "-", "*", "/", "MOD", "AND", "OR", "XOR", "<", "<=", ">", ">=", "=", "<>",
                                "INT_TO_REAL", "REAL_TO_DINT", "BOOL_TO_INT", "SINT_TO_BYTE"};
    // Names that depend on a type are built from the same type lists the library offers, so a type
    // added there is demanded here at once, in each section and for both lengths of array.
    for (const IecType type : iec::kElementTypes) {
        for (const char *length : {"odd", "even"})
            due.push_back(QStringLiteral("ARRAY OF %1, %2 elements").arg(iec::name(type), QLatin1String(length)));
        due.push_back(QStringLiteral("VAR_IN_OUT ARRAY OF %1").arg(iec::name(type)));
        for (const char *section : {"VAR", "VAR_TEMP", "VAR_OUTPUT", "VAR_INPUT", "VAR_IN_OUT", "STRUCT", "NESTED"})
            due.push_back(QLatin1String(section) + QLatin1Char(' ') + iec::name(type));
        due.push_back(QStringLiteral("user variable without address ") + iec::name(type));
        // Reached through a pointer input of the block: the caller's variable, array element, member.
        for (const QString &section : {kPointedVariable, kPointedElement, kPointedMember}) {
            // BOOL is left out for the pointed sections only; the loops above still demand it in
            // each ordinary section and as an array type.
            if (type != IecType::Bool)
                due.push_back(section + QLatin1Char(' ') + iec::name(type));
        }
    }
    for (const IecType type : iec::kElementTypes)
        due.push_back(QStringLiteral("element of %1").arg(iec::name(type)));
    for (const IecType type : iec::kArithmeticTypes)
        due.push_back(QStringLiteral("pointed to and declared last, ") + iec::name(type));
    for (const char *section : {"VAR", "VAR_TEMP", "VAR_OUTPUT", "VAR_INPUT", "VAR_IN_OUT"})
        due.push_back(QStringLiteral("pointed to and declared last in ") + QLatin1String(section));
    // Expectations are not fatal here, so one run lists every missing form by name.
    for (const QString &form : due)
        EXPECT_TRUE(forms.count(form)) << form.toStdString();
    // A value read outside its array in every place a statement reads one.
    using P = ReadPlace;
    // Each place is one bit of the mask gathered over all seeds, and a zero after masking means
    // that no program read outside an array there. The message can print only the bit's number,
    // not its name.
    for (const P place : {P::Assignment, P::IfCondition, P::CaseSelector, P::ForBound, P::ForStep, P::WhileCondition,
                          P::RepeatCondition, P::LoopBody, P::FunctionInput, P::Index, P::BlockInput})
        EXPECT_NE(readOutside & unsigned(place), 0u) << "read outside an array at place " << unsigned(place);
    // Every form a statement may meet, those awaiting mends included, and every reason of a refusal.
    using F = ReferenceForm;
    for (const F form : {F::ByteArrayLastElementByVariableIndex, F::UnsignedCounterFallingStep, F::Selection,
                         F::UnsignedNegation, F::ReadOutsideBitOrByteArray, F::BoolArrayElementByVariableIndex,
                         F::MoveFunction, F::AbsOfUnsignedOrConstant, F::ConstantConvertedToReal,
                         F::BitStringArithmetic, F::RealEqualityOfNearValues, F::RealEqualityOfNearConstants,
                         F::IntegerBesideReal, F::IntegerBitOperand, F::BitStringBesideOtherType,
                         F::SelectionOfMixedTypes, F::ValueIntoAnotherType, F::IntegersOfNoCommonType,
                         F::ConstantBesideReal, F::BoolConstantBesideNumber, F::SignedIntegerNot,
                         F::RealIntoWideInteger, F::IntegerIntoReal, F::HexLiteralPastItsKind, F::PointerRead,
                         F::PointerToElement, F::PointerToFunction, F::AddressToFunction, F::PointerWrittenThrough,
                         F::PointerStepBySizeof, F::TextWritten, F::TextToFunction, F::RealPastItsInteger,
                         F::NegativeShiftCount,
                         F::DivisionByZero, F::Return, F::InfiniteReal, F::DivisionByZeroInCondition, F::RealNan,
                         F::UnsignedModuloByZero, F::NegativeConstantShiftCount, F::BoolThroughPointer,
                         F::NullPointerWrite, F::InOutGivenVariable, F::InOutGivenLiteral})
        EXPECT_NE(met & ReferenceForms(form), 0u) << "form " << ReferenceForms(form);
    // Reasons of refusal are looked up in the mask of the refused statements, not in that of the
    // accepted programs, so a reason met only in an accepted program does not count.
    for (const F reason : {F::RefusedBoolMix, F::RefusedBitOperand, F::RefusedArithmeticOperand,
                           F::RefusedNoCommonType, F::RefusedNarrowing, F::RefusedRealMix, F::RefusedRealModulo,
                           F::RefusedSelection, F::RefusedConstant, F::RefusedCondition, F::RefusedWiderStep})
        EXPECT_NE(refusedFor & ReferenceForms(reason), 0u) << "refusal " << ReferenceForms(reason);
}

// New seeds, run by scripts/st-reference.sh only: ST_REFERENCE_SEED and ST_REFERENCE_PROGRAMS
// name them.
TEST_F(StReferenceOnVm, DISABLED_ProgramsOfNewSeeds)
{
    // GoogleTest skips a test whose name starts with DISABLED_ unless disabled tests are asked
    // for. An unset variable gives an empty value, which ends the test before a run.
    const QByteArray seed = qgetenv("ST_REFERENCE_SEED");
    ASSERT_FALSE(seed.isEmpty()) << "ST_REFERENCE_SEED names no seed";
    // A number of programs that is unset or not a number reads as 0, and then no program is run.
    runSeeds(seed.toULongLong(), qEnvironmentVariableIntValue("ST_REFERENCE_PROGRAMS"));
}

// A FOR counter that the body may change without naming it keeps its index checked: written
// through a variable at or over its register, as a device, through a pointer, or by a call. The index
// past the array writes nothing and raises the operand error.
TEST_F(StReferenceOnVm, CountersTheBodyMayChangeKeepTheirIndexChecked)
{
    // The addresses overlap on purpose. The names k and alias are both D0, and the double word
    // over takes D9 and D10, the second of which is j. The array fills D100 to D103, so an
    // unchecked index of 10 would write D110.
    const QString declarations = QStringLiteral(
        "VAR_GLOBAL k : INT AT %D0; alias : INT AT %D0; p : POINTER TO INT AT %D2; r : INT AT %D4; "
        "over : DINT AT %D9; j : INT AT %D10; arr : ARRAY[0..3] OF INT AT %D100; END_VAR");
    // Each body moves its counter to 10 before the array write. In the second one the high word of
    // 16#000A0000 is 10 and lands in D10, which is j. The counter then lies past the bound of 3,
    // so the loop ends after this pass and no valid element is written either.
    const char *bodies[] = {
        "FOR k := 0 TO 3 DO alias := 10; arr[k] := 7; END_FOR;",
        "FOR j := 0 TO 3 DO over := 16#000A0000; arr[j] := 7; END_FOR;",
        "FOR k := 0 TO 3 DO D0 := 10; arr[k] := 7; END_FOR;",
        "p := ADR(k); FOR k := 0 TO 3 DO p^ := 10; arr[k] := 7; END_FOR;",
        "FOR k := 0 TO 3 DO r := MAX(k, 10); k := r; arr[k] := 7; END_FOR;",
    };
    for (const char *body : bodies) {
        SCOPED_TRACE(body);
        // Clearing up to D120 zeroes the array together with the registers a wrong write would
        // reach. Load also empties the error list, so an error seen after the scan comes from this
        // body and not from the one before.
        const QStringList failed = load(declarations, QString::fromLatin1(body), 0, 120);
        ASSERT_TRUE(failed.isEmpty()) << failed.join('\n').toStdString();
        scan(1);
        // The range goes beyond the array to take in D110, where index 10 would land. The value 7
        // anywhere in it shows that the check was dropped.
        for (int reg = 100; reg <= 120; ++reg)
            EXPECT_EQ(d(reg), 0) << "D" << reg << "\n" << lastIl.toStdString();
        EXPECT_FALSE(host.errors.empty()) << lastIl.toStdString();
    }
}

// REAL = and <> at the machine's tolerance (four units of the last place of the larger operand,
// of 1.0 at least): pairs just inside and just outside it, of small and large sizes, compared in
// an assignment, an IF, a WHILE and a REPEAT condition, and as constants alone, which the build
// folds; the reference and the machine agree on each, and the pairs inside are equal in the
// reference, so the tolerance is what both hold.
TEST_F(StReferenceOnVm, RealEqualityHoldsTheMachinesToleranceInEveryPlace)
{
    struct Pair
    {
        float a;
        float b;
        bool equal;
    };
    // The distance between 1.0 and the next larger float, 2^-23 or about 1.19e-7. Four of these
    // make about 4.77e-7, the tolerance for operands up to 1.0 in size.
    const float tiny = std::ldexp(1.0f, -23);
    // The limit itself counts as equal. Near 1e6 one unit is 0.0625 and four are 0.25, so
    // 999999.75 is still equal and 999999.375, which is 0.625 away, is not. Beside 0.0 the
    // tolerance of 1.0 applies, so 4.0e-7 is equal and 5.0e-7 is not.
    const Pair pairs[] = {
        {1.0f, 1.0f + 4 * tiny, true},   {1.0f, 1.0f + 5 * tiny, false},  {0.0f, 4.0e-7f, true},
        {0.0f, 5.0e-7f, false},          {0.0f, 0.00000002f, true},       {1e6f, 999999.75f, true},
        {1e6f, 999999.375f, false},      {-2.5f, std::nextafter(-2.5f, 0.0f), true},
        {-32768.0f, -32767.9844f, true}, {-32768.0f, -32767.9805f, false}, {0.5f, 0.5f, true},
    };
    auto literal = [](float f) {
        ReferenceExpression e;
        e.type = IecType::Real;
        e.value = iec::ofReal(f);
        return ExpressionPtr(std::make_shared<const ReferenceExpression>(e));
    };
    // The number is the position in program.variables, so 0 and 1 below stand for r and q.
    auto variable = [](int n) {
        ReferenceExpression e;
        e.kind = ReferenceExpression::Variable;
        e.variable = n;
        return ExpressionPtr(std::make_shared<const ReferenceExpression>(e));
    };
    auto comparedOf = [&](const QString &op, ExpressionPtr a, ExpressionPtr b) {
        ReferenceExpression e;
        e.kind = ReferenceExpression::Binary;
        e.op = op;
        e.args = {std::move(a), std::move(b)};
        return ExpressionPtr(std::make_shared<const ReferenceExpression>(e));
    };
    auto compared = [&](const QString &op) { return comparedOf(op, variable(0), variable(1)); };
    for (const Pair &pair : pairs) {
        // The same pair of constants alone, which the build folds.
        auto constants = [&](const QString &op) { return comparedOf(op, literal(pair.a), literal(pair.b)); };
        ReferenceProgram program;
        // Statements refer to these variables by position, so the order must not change: r and q
        // are 0 and 1, the loop counts w and p are 6 and 7, and the results of the constant
        // comparisons are 8 to 11. Each REAL takes two registers, which is why q follows r at 202.
        program.variables = {{QStringLiteral("r"), IecType::Real, 200},   {QStringLiteral("q"), IecType::Real, 202},
                             {QStringLiteral("e"), IecType::Bool, 100},   {QStringLiteral("ne"), IecType::Bool, 101},
                             {QStringLiteral("c"), IecType::Int, 204},    {QStringLiteral("cn"), IecType::Int, 206},
                             {QStringLiteral("w"), IecType::Int, 208},    {QStringLiteral("p"), IecType::Int, 210},
                             {QStringLiteral("fe"), IecType::Bool, 102},  {QStringLiteral("fne"), IecType::Bool, 103},
                             {QStringLiteral("fc"), IecType::Int, 212},   {QStringLiteral("fcn"), IecType::Int, 214}};
        auto statement = [](ReferenceStatement::Kind kind, int target, ExpressionPtr value) {
            ReferenceStatement s;
            s.kind = kind;
            s.target = target;
            s.value = std::move(value);
            return s;
        };
        // The values are first assigned to r and q so that the next four statements compare
        // variables. The last four compare the same values written as constants.
        program.statements = {statement(ReferenceStatement::Assign, 0, literal(pair.a)),
                              statement(ReferenceStatement::Assign, 1, literal(pair.b)),
                              statement(ReferenceStatement::Assign, 2, compared(QStringLiteral("="))),
                              statement(ReferenceStatement::Assign, 3, compared(QStringLiteral("<>"))),
                              statement(ReferenceStatement::Condition, 4, compared(QStringLiteral("="))),
                              statement(ReferenceStatement::Condition, 5, compared(QStringLiteral("<>"))),
                              statement(ReferenceStatement::Assign, 8, constants(QStringLiteral("="))),
                              statement(ReferenceStatement::Assign, 9, constants(QStringLiteral("<>"))),
                              statement(ReferenceStatement::Condition, 10, constants(QStringLiteral("="))),
                              statement(ReferenceStatement::Condition, 11, constants(QStringLiteral("<>")))};
        // WHILE repeats as long as the pair is equal, and REPEAT has the opposite operator as its
        // condition. Both name q as their counter and pair.b as their value, which q already
        // holds. The exit after 3 passes ends a loop whose condition would otherwise never change.
        for (const auto &[kind, op] : {std::pair{ReferenceStatement::While, QStringLiteral("=")},
                                       std::pair{ReferenceStatement::Repeat, QStringLiteral("<>")}}) {
            ReferenceStatement loop = statement(kind, kind == ReferenceStatement::While ? 6 : 7, literal(pair.b));
            loop.counter = 1;
            loop.to = compared(op);
            loop.exitAfter = 3;
            program.statements.push_back(loop);
        }
        const std::string text = program.body().toStdString();
        ReferenceState due(program);
        ASSERT_EQ(IecEvaluation(program).run(&due), IecEvaluation::Outcome::Done) << text;
        // The reference is held to the table before the machine is compared with it; otherwise
        // both could agree on the same wrong tolerance and the test would pass.
        EXPECT_EQ(due.values[2], pair.equal ? 1 : 0) << text;
        // For an equal pair the WHILE runs until its exit, so w is 3; for an unequal pair the body
        // is never entered and w stays 0.
        EXPECT_EQ(due.values[6], pair.equal ? 3 : 0) << text;
        EXPECT_EQ(due.values[8], pair.equal ? 1 : 0) << text;
        // This builds the program, runs it and compares the variables the reference knows, which
        // brings in the results not checked above, such as those of the <> comparisons and of the
        // REPEAT.
        const QStringList differ = differences(program);
        EXPECT_TRUE(differ.isEmpty()) << text << "\n" << differ.join('\n').toStdString();
    }
}
