/*
 * Turns a program held as data (variables, arrays, strings and statements) into Structured Text in
 * one of two shapes. As a main program, declarations() gives globals at fixed addresses and body()
 * the statements. As a block or function, asBlock() runs the reference evaluation first, then
 * writes the declarations, a body ending in checks against the evaluated values, and the caller
 * that makes the calls. Both shapes share expressionText() and statementText(), which take a
 * variable's name as it stands in the list; asBlock() therefore moves variables into structures or
 * behind pointers by renaming them in copies. The order of those renamings and of the texts drawn
 * from each copy matters.
 */
#include "ReferenceProgram.h"

#include "IecEvaluation.h"

#include <QStringList>

#include <algorithm>
#include <cfloat>
#include <cmath>

QString ReferenceArray::typeText() const
{
    return QStringLiteral("ARRAY[%1..%2] OF %3").arg(low).arg(high).arg(iec::name(type));
}

// Counts the outer and the nested structure's members, but not a kPointedMember variable:
// asBlock() puts that one in a structure among the caller's locals, so the block itself declares
// no structure for it.
bool ReferenceProgram::hasOwnMembers() const
{
    return std::any_of(variables.begin(), variables.end(), [](const ReferenceVariable &v) {
        return v.section == QLatin1String("STRUCT") || v.section == kNestedMember;
    });
}

QString ReferenceProgram::membersName() const
{
    return membersInArray ? QStringLiteral("sts") : QStringLiteral("st");
}

QString ReferenceProgram::membersTypeText() const
{
    return membersInArray ? QStringLiteral("ARRAY[0..2] OF ") + kMembersType : kMembersType;
}

// The declaration in localDeclarations(), the renamed uses in asBlock() and the caller's argument
// must agree on this name, so they take it from here.
QString ReferenceProgram::pointerInput(const ReferenceVariable &v)
{
    return QStringLiteral("p_") + v.name;
}

QString ReferenceVariable::typeText() const
{
    // Untyped in pointsTo marks a variable that is no pointer. For a pointer the text names the
    // type pointed to, and the variable's own type is not shown.
    return pointsTo == IecType::Untyped ? iec::name(type) : QStringLiteral("POINTER TO ") + iec::name(pointsTo);
}

QString ReferenceProgram::declarations() const
{
    QString text = QStringLiteral("VAR_GLOBAL\n");
    for (const ReferenceVariable &v : variables) {
        // BOOLs lie in the relay area and other types in the data registers, so a BOOL and an INT
        // may have the same address number without overlapping: %M5 and %D5 are different places.
        const QString area = v.type == IecType::Bool ? QStringLiteral(" AT %M") : QStringLiteral(" AT %D");
        text += QStringLiteral("    ") + v.name + QStringLiteral(" : ") + v.typeText() + area
                + QString::number(v.address) + QStringLiteral(";\n");
    }
    for (const ReferenceArray &a : arrays) {
        const QString area = a.type == IecType::Bool ? QStringLiteral(" AT %M") : QStringLiteral(" AT %D");
        text += QStringLiteral("    %1 : ARRAY[%2..%3] OF %4").arg(a.name).arg(a.low).arg(a.high).arg(iec::name(a.type))
                + area + QString::number(a.address) + QStringLiteral(";\n");
    }
    for (const ReferenceText &t : texts)
        text += QStringLiteral("    %1 : %2 AT %D%3;\n").arg(t.name, t.typeText()).arg(t.address);
    return text + QStringLiteral("END_VAR");
}

QString ReferenceProgram::localDeclarations() const
{
    QString text;
    // The outer loop fixes the order of the sections in the text. Variables whose section is none
    // of these five names, such as structure members, are passed over here and declared by other
    // means.
    for (const QString &section : {QStringLiteral("VAR_INPUT"), QStringLiteral("VAR_OUTPUT"),
                                   QStringLiteral("VAR_IN_OUT"), QStringLiteral("VAR"), QStringLiteral("VAR_TEMP")}) {
        QString scalars;
        QString last;
        for (const ReferenceVariable &v : variables) {
            // The index comes from the element's address, so the loop must go by reference over
            // the member vector itself; over copies the subtraction would mean nothing. The
            // variable set aside here ends its section, behind the arrays as well, whatever
            // arraysFirst says.
            if (v.section == section && &v - &variables[0] == declaredLast)
                last = QStringLiteral("    %1 : %2;\n").arg(v.name, v.typeText());
            else if (v.section == section)
                scalars += QStringLiteral("    %1 : %2;\n").arg(v.name, v.typeText());
            else if (isPointed(v.section) && section == QLatin1String("VAR_INPUT"))
                scalars += QStringLiteral("    %1 : POINTER TO %2;\n").arg(pointerInput(v), iec::name(v.type));
        }
        QString arrayLines;
        const bool members = hasOwnMembers();
        // The structure is declared once for the members together, either as the caller's (in-out)
        // or as the block's own local.
        if (members && section == (membersInOut ? QLatin1String("VAR_IN_OUT") : QLatin1String("VAR")))
            arrayLines += QStringLiteral("    %1 : %2;\n").arg(membersName(), membersTypeText());
        // The index used by the checks is a local even when the array of structures is an in-out,
        // so it is declared under VAR on a condition of its own.
        if (members && membersInArray && section == QLatin1String("VAR"))
            arrayLines += QStringLiteral("    stk : INT;\n");
        for (const ReferenceArray &a : arrays) {
            if (section == (a.inOut ? QLatin1String("VAR_IN_OUT") : QLatin1String("VAR")))
                arrayLines += QStringLiteral("    %1 : %2;\n").arg(a.name, a.typeText());
        }
        for (const ReferenceText &t : texts) {
            if (section == QLatin1String("VAR"))
                arrayLines += QStringLiteral("    %1 : %2;\n").arg(t.name, t.typeText());
        }
        const QString lines = (arraysFirst ? arrayLines + scalars : scalars + arrayLines) + last;
        // A section with nothing in it is left out entirely, so no empty VAR ... END_VAR pair
        // appears.
        if (!lines.isEmpty())
            text += section + QLatin1Char('\n') + lines + QStringLiteral("END_VAR\n");
    }
    return text;
}

std::vector<std::pair<QString, QString>> ReferenceProgram::userVariables() const
{
    std::vector<std::pair<QString, QString>> rows;
    for (const ReferenceVariable &v : variables)
        rows.emplace_back(v.name, v.typeText());
    for (const ReferenceArray &a : arrays)
        rows.emplace_back(a.name, QStringLiteral("ARRAY[%1..%2] OF %3").arg(a.low).arg(a.high).arg(iec::name(a.type)));
    for (const ReferenceText &t : texts)
        rows.emplace_back(t.name, t.typeText());
    return rows;
}

// Writes one IF per known variable and per array element. D[reg] counts the checks that held and
// D[reg + 1] keeps the index into `checked` of the last that failed, or -1. With 5 checks of which
// number 3 fails, the registers end at 4 and 3. Both are reset at the start, so when the text runs
// again the later run's result stands. Strings get no check of their own; their lengths are seen
// through result variables.
QString ReferenceProgram::checks(const ReferenceState &due, int reg, QStringList *checked) const
{
    QString text = QStringLiteral("D%1 := 0; D%2 := -1;\n").arg(reg).arg(reg + 1);
    auto check = [&](const QString &place, IecType type, qint64 value) {
        // No literal names an infinite REAL, and the build takes none of the largest REAL's digits:
        // an infinity is past the REAL next to the largest and stays where 1.0E38 more would reach
        // past the largest.
        const float real = type == IecType::Real ? iec::real(value) : 0.0f;
        // The bound alone would let the largest REAL pass as an infinity. The second half of the
        // check rules it out: about 3.4E38 plus 1.0E38 overflows to infinity, and 3.4E38 >=
        // infinity is false, while infinity >= infinity holds.
        const QString nextToLargest = iec::literalText(type, iec::ofReal(std::nextafter(FLT_MAX, 0.0f)));
        // No literal names a REAL below the smallest normal one either (the build refuses it): such a
        // value lies between 0 and the normal REAL next to it, on its side of 0.
        const QString smallestNormal = iec::literalText(type, iec::ofReal(std::nextafter(FLT_MIN, 1.0f)));
        // Zero is excluded, so 0.0 is compared by equality. For a subnormal the check accepts the
        // whole gap between 0 and the bound: it proves the sign and the smallness, not the exact
        // value.
        const bool subnormal = real != 0.0f && std::fabs(real) < FLT_MIN;
        // A NaN equals nothing, itself neither.
        const QString holds =
            std::isnan(real)  ? QStringLiteral("NOT (%1 = %1)").arg(place)
            : subnormal && real > 0 ? QStringLiteral("%1 > 0.0 AND %1 < %2").arg(place, smallestNormal)
            : subnormal ? QStringLiteral("%1 < 0.0 AND %1 > -%2").arg(place, smallestNormal)
            : !std::isinf(real) ? QStringLiteral("%1 = %2").arg(place, iec::literalText(type, value))
            : real > 0        ? QStringLiteral("%1 > %2 AND %1 >= %1 + 1.0E38").arg(place, nextToLargest)
                              : QStringLiteral("%1 < -%2 AND %1 <= %1 - 1.0E38").arg(place, nextToLargest);
        // The index written into the ELSE part is the list's size before this check is appended,
        // so it is the check's own place in the list. A list that is not empty at the start would
        // shift the indexes while the count still starts at 0.
        text += QStringLiteral("IF %1 THEN D%2 := D%2 + 1; ELSE D%3 := %4; END_IF;\n")
                    .arg(holds)
                    .arg(reg)
                    .arg(reg + 1)
                    .arg(checked->size());
        *checked << holds;
    };
    for (size_t i = 0; i < variables.size(); ++i) {
        // A variable the evaluation holds no known value for gets no check, and so is missing from
        // `checked` too.
        if (due.known[i])
            check(variables[i].name, variables[i].type, due.values[i]);
    }
    for (size_t n = 0; n < arrays.size(); ++n) {
        const ReferenceArray &a = arrays[n];
        // Elements are stored from 0 whatever the lower bound is: for ARRAY[-2..3], element -1 is
        // value number 1.
        for (qint64 e = a.low; e <= a.high; ++e)
            check(QStringLiteral("%1[%2]").arg(a.name).arg(e), a.type, due.arrays[n][size_t(e - a.low)]);
    }
    return text;
}

// Gives none when the evaluation does not end as Done, since there would be nothing to check
// against. Registers from reg on carry the outcome: reg and reg + 1 the checks, reg + 2 a
// function's result, reg + 3 the comparison of call counts between an instance and its twin.
std::optional<ReferenceBlock> ReferenceProgram::asBlock(const QString &name, bool function, int reg) const
{
    ReferenceState due(*this);
    // The number of runs must match the caller's text below, which calls a function once and a
    // block instance twice. What a block keeps from its first call is thus part of the values due
    // after the second.
    if (IecEvaluation(*this).runCalls(&due, function ? 1 : 2) != IecEvaluation::Outcome::Done)
        return std::nullopt;
    ReferenceBlock block;
    block.operandErrors = due.operandErrors;
    block.errorCode = due.lastErrorCode();
    block.wrapped = callerInInstances;
    // The members are named through the structure's instance, or the element of the array of
    // structures each lies in: neighbouring elements are written one beside the other.
    ReferenceProgram text = *this;
    int member = 0;
    for (ReferenceVariable &v : text.variables) {
        // The member goes into the structure type, but the variable keeps its plain name for now;
        // the pointer renaming further down needs it.
        if (v.section == kPointedMember)
            block.members.emplace_back(v.name, iec::name(v.type));
        const bool nested = v.section == kNestedMember;
        if (v.section != QLatin1String("STRUCT") && !nested)
            continue;
        (nested ? block.innerMembers : block.members).emplace_back(v.name, iec::name(v.type));
        // In an array the members are dealt out in turn over elements 0, 1, 2, 0 and so on, nested
        // ones included: the fourth member lands in sts[0] again. The counter moves only in the
        // array case.
        v.name = (membersInArray ? QStringLiteral("sts[%1].").arg(member++ % 3) : QStringLiteral("st."))
                 + (nested ? kInnerMember + QLatin1Char('.') : QString()) + v.name;
    }
    // The inner structure is itself a member of the outer one, and is added only when it has
    // members.
    if (!block.innerMembers.empty())
        block.members.emplace_back(kInnerMember, kInnerType);
    // Must come after the structure renaming, which it does not mind because members are declared
    // by section, and before the pointer renaming: pointerInput() adds its prefix to v.name, so a
    // name already turned into p_x^ would be declared as p_p_x^.
    block.declarations = text.localDeclarations();
    // The caller's variables are reached through the block's pointer inputs.
    for (ReferenceVariable &v : text.variables) {
        if (isPointed(v.section))
            v.name = pointerInput(v) + QLatin1Char('^');
    }
    // The checks read an array of structures' members through a variable index (stk stays 0),
    // the body writes them through constant ones: the two ways of reaching an element agree.
    ReferenceProgram checkedText = text;
    for (ReferenceVariable &v : checkedText.variables) {
        // Drops the four characters "sts[" and puts the variable index in front of the constant:
        // sts[2].x becomes sts[stk + 2].x.
        if (v.name.startsWith(QLatin1String("sts[")))
            v.name = QStringLiteral("sts[stk + ") + v.name.mid(4);
    }
    const QString checks = checkedText.checks(due, reg, &block.checked);
    const QString result = function ? QStringLiteral("%1 := D%2;\n").arg(name).arg(reg) : QString();
    // Has to be set before body() is called, because a RETURN statement writes this text in front
    // of its RETURN. Without it an early return would skip the checks at the end of the body and,
    // in a function, the result.
    text.returnChecks = checks + result;
    block.body = text.body() + checks;
    QStringList arguments;
    // A single instance has a twin of its block type, called between its two calls with in-outs of
    // its own: each instance keeps its own variables.
    const bool twin = !function && instances == 0;
    QStringList twinArguments;
    // The first input takes an element of the caller's array (0, which the body's first
    // assignments replace), or one past it, where no call is made.
    const auto fed = std::find_if(variables.begin(), variables.end(), [](const ReferenceVariable &v) {
        return v.section == QLatin1String("VAR_INPUT");
    });
    QString feeding;
    QString pointersGiven;
    if (fed != variables.end()) {
        block.callerLocals += QStringLiteral("    ca : ARRAY[0..1] OF %1;\n    ci : INT;\n").arg(iec::name(fed->type));
        // The array has elements 0 and 1, so index 1 reads its last element and index 2 lies one
        // past it.
        feeding = QStringLiteral("ci := %1;\n").arg(callInputOutside ? 2 : 1);
        arguments << fed->name + QStringLiteral(" := ca[ci]");
        twinArguments << arguments.back();
        if (callInputOutside) {
            block.called = false;
            block.operandErrors = function ? 1 : 2;
            block.errorCode = kBadOperandError;
        }
    }
    for (const ReferenceVariable &v : variables) {
        if (fed != variables.end() && &v == &*fed)
            continue;
        if (isPointed(v.section)) {
            // The caller's place, and the twin's own.
            for (const QString &owner : twin ? QStringList{QString(), QStringLiteral("tw")} : QStringList{QString()}) {
                const QString place = owner + QStringLiteral("pt_") + v.name;
                const QString type = v.section == kPointedElement ? QStringLiteral("ARRAY[0..2] OF ") + iec::name(v.type)
                                     : v.section == kPointedMember ? kMembersType
                                                                   : iec::name(v.type);
                // A pointed element is the middle one of three, which leaves a neighbour on both
                // sides of it. A pointed member is reached inside a structure variable made for it
                // alone.
                const QString reached = v.section == kPointedElement ? place + QStringLiteral("[1]")
                                        : v.section == kPointedMember ? place + QLatin1Char('.') + v.name
                                                                      : place;
                block.callerLocals += QStringLiteral("    %1 : %2;\n").arg(place, type);
                QString given = QStringLiteral("ADR(%1)").arg(reached);
                // The pointer goes through a variable of the caller's instead of straight into the
                // argument: for x, pv_x := ADR(pt_x) is run first and the call then takes p_x :=
                // pv_x.
                if (pointersHeldByCaller) {
                    const QString held = owner + QStringLiteral("pv_") + v.name;
                    block.callerLocals += QStringLiteral("    %1 : POINTER TO %2;\n").arg(held, iec::name(v.type));
                    pointersGiven += QStringLiteral("%1 := %2;\n").arg(held, given);
                    given = held;
                }
                (owner.isEmpty() ? arguments : twinArguments) << QStringLiteral("%1 := %2").arg(pointerInput(v), given);
            }
        } else if (v.section == QLatin1String("VAR_IN_OUT") || (function && v.section == QLatin1String("VAR_OUTPUT"))) {
            block.callerLocals += QStringLiteral("    io_%1 : %2;\n").arg(v.name, v.typeText());
            const QString bind = v.section == QLatin1String("VAR_IN_OUT") ? QStringLiteral(" := ") : QStringLiteral(" => ");
            arguments << v.name + bind + QStringLiteral("io_") + v.name;
            if (twin) {
                block.callerLocals += QStringLiteral("    tw_%1 : %2;\n").arg(v.name, v.typeText());
                twinArguments << v.name + bind + QStringLiteral("tw_") + v.name;
            }
        } else if (function && v.section == QLatin1String("VAR_INPUT")) {
            arguments << QStringLiteral("%1 := %2").arg(v.name, iec::literalText(v.type, 0));
        }
    }
    // An in-out array is bound to an array of the caller's, the twin's to one of its own.
    for (const ReferenceArray &a : arrays) {
        if (!a.inOut)
            continue;
        block.callerLocals += QStringLiteral("    io_%1 : %2;\n").arg(a.name, a.typeText());
        arguments << QStringLiteral("%1 := io_%1").arg(a.name);
        if (twin) {
            block.callerLocals += QStringLiteral("    tw_%1 : %2;\n").arg(a.name, a.typeText());
            twinArguments << QStringLiteral("%1 := tw_%1").arg(a.name);
        }
    }
    // The structure as an in-out is the caller's too, where the block has members of its own (a
    // member of the caller's structure reached through a pointer is none).
    if (membersInOut && hasOwnMembers()) {
        block.callerLocals += QStringLiteral("    io_%1 : %2;\n").arg(membersName(), membersTypeText());
        arguments << QStringLiteral("%1 := io_%1").arg(membersName());
        if (twin) {
            block.callerLocals += QStringLiteral("    tw_%1 : %2;\n").arg(membersName(), membersTypeText());
            twinArguments << QStringLiteral("%1 := tw_%1").arg(membersName());
        }
    }
    // One text serves both calls of an instance, so they get the same arguments and work on the
    // same in-outs.
    const QString call = QStringLiteral("(%1)").arg(arguments.join(QStringLiteral(", ")));
    // The pointer variables must be set before the first call reads them, so their assignments go
    // in front of it together with the array index.
    feeding += pointersGiven;
    if (function) {
        block.body += result;
        // The function's result inside an expression.
        block.callerBody = feeding + QStringLiteral("D%1 := 1 + %2%3 - 1;\n").arg(reg + 2).arg(name, call);
    } else if (instances > 0) {
        // The position is counted from the array's lower bound: with instanceLow 3, four instances
        // and instanceElement 2, the array is [3..6] and the instance called is inner[5].
        const int element = instanceLow + instanceElement;
        block.callerLocals += QStringLiteral("    inner : ARRAY[%1..%2] OF %3;\n    ix : INT;\n")
                                  .arg(instanceLow)
                                  .arg(instanceLow + instances - 1)
                                  .arg(name);
        // The same instance is called through a constant index and then through a variable one. If
        // the two reached different instances, neither would have the two calls that the expected
        // values rest on.
        block.callerBody =
            feeding + QStringLiteral("inner[%1]%2;\nix := %1;\ninner[ix]%2;\n").arg(element).arg(call);
    } else {
        // Each instance counts its own calls: one that shares its variables with the other counts
        // the other's too.
        block.declarations += QStringLiteral("VAR_OUTPUT\n    ncalls : INT;\nEND_VAR\n");
        // Goes in front of the body so that a RETURN cannot skip the count.
        block.body.prepend(QStringLiteral("ncalls := ncalls + 1;\n"));
        block.callerLocals += QStringLiteral("    inner : %1;\n    twin : %1;\n").arg(name);
        // The difference is 0 when the instances are separate: 2 - 2 * 1. With shared variables
        // both counters would read 3, giving 3 - 6 = -3. Since both grow in step, it stays 0
        // however often the caller runs. The inner instance is called last, so its checks are the
        // ones left in the registers.
        block.callerBody = feeding
                           + QStringLiteral("inner%1;\ntwin(%2);\ninner%1;\nD%3 := inner.ncalls - 2 * twin.ncalls;\n")
                                 .arg(call, twinArguments.join(QStringLiteral(", ")))
                                 .arg(reg + 3);
        block.twinCounted = true;
    }
    return block;
}

QString ReferenceProgram::readFunction(IecType type)
{
    return QStringLiteral("PtrRead_") + iec::name(type);
}

QString ReferenceProgram::textFunction(int bytes)
{
    return QStringLiteral("TextLen_%1").arg(bytes);
}

QString ReferenceProgram::textOperandText(const TextOperand &operand) const
{
    // A text index below 0 means the operand is a literal. It is put between the quotes as it is,
    // so it must hold no quote itself.
    return operand.text >= 0 ? texts[size_t(operand.text)].name : QLatin1Char('\'') + operand.literal + QLatin1Char('\'');
}

QString ReferenceProgram::writeFunction(IecType type)
{
    return QStringLiteral("PtrWrite_") + iec::name(type);
}

QString ReferenceProgram::inOutFunction(IecType type)
{
    return QStringLiteral("InOut_") + iec::name(type);
}

// The value is in the form the reference keeps its values in, a REAL converted by ofReal().
// functions() writes it into the in-out after the old value has been taken as the result.
qint64 ReferenceProgram::inOutWritten(IecType type)
{
    return type == IecType::Real ? iec::ofReal(1.5f) : 1;
}

// Looks at the program's own statements, not at those held in CASE branches, so a branch must not
// need one of these functions. The names used here come from the same helpers as the calls in
// statementText().
std::vector<ReferenceFunction> ReferenceProgram::functions() const
{
    std::vector<ReferenceFunction> called;
    auto add = [&called](ReferenceFunction f) {
        // Several statements may call the function of one type; the name decides, so it is
        // declared once.
        if (std::none_of(called.begin(), called.end(), [&f](const ReferenceFunction &g) { return g.name == f.name; }))
            called.push_back(std::move(f));
    };
    for (const ReferenceStatement &s : statements) {
        if (s.kind == ReferenceStatement::Text && s.text < 0)
            add({textFunction(s.textFunction),
                 QStringLiteral("VAR_INPUT\n    sf : STRING[%1];\nEND_VAR").arg(s.textFunction),
                 QStringLiteral("%1 := LEN(sf);").arg(textFunction(s.textFunction)), IecType::Int});
        if (s.kind == ReferenceStatement::InOutCall) {
            const IecType type = variables[size_t(s.target)].type;
            add({inOutFunction(type), QStringLiteral("VAR_IN_OUT\n    io : %1;\nEND_VAR").arg(iec::name(type)),
                 QStringLiteral("%1 := io;\nio := %2;").arg(inOutFunction(type), iec::literalText(type, inOutWritten(type))),
                 type});
        }
        // These two forms use the pointer directly in the statement and need no function.
        if (s.kind != ReferenceStatement::PointerRead || s.via == ReferenceStatement::Dereferenced
            || s.via == ReferenceStatement::NothingWrittenThrough)
            continue;
        // The target has the type pointed to, so it settles the pointer's type, the function's
        // name and its result.
        const IecType type = variables[size_t(s.target)].type;
        const QString pointer = QStringLiteral("VAR_INPUT\n    pt : POINTER TO %1;\n").arg(iec::name(type));
        if (s.via == ReferenceStatement::WrittenThrough)
            add({writeFunction(type), pointer + QStringLiteral("    v : %1;\nEND_VAR").arg(iec::name(type)),
                 QStringLiteral("pt^ := v;\n%1 := v;").arg(writeFunction(type)), type});
        else
            add({readFunction(type), pointer + QStringLiteral("END_VAR"),
                 QStringLiteral("%1 := pt^;").arg(readFunction(type)), type});
    }
    return called;
}

// A variable renamed by asBlock() to p_x^ already has its address in p_x, so dropping the caret
// gives it. Other places are wrapped: a[1] becomes ADR(a[1]).
QString ReferenceProgram::addressText(const ExpressionPtr &place) const
{
    const QString text = expressionText(place);
    return text.endsWith(QLatin1Char('^')) ? text.chopped(1) : QStringLiteral("ADR(%1)").arg(text);
}

// Gives the statement that moves the pointer, or nothing when no other element is to be reached. A
// step of -2 sized by the element becomes p := p - 2 * SIZEOF(a[3]); and the trailing space lets
// statementText() put it between the address and the read.
QString ReferenceProgram::pointerStepText(const ReferenceStatement &s) const
{
    if (!s.reached)
        return QString();
    const QString pointer = variables[size_t(s.counter)].name;
    const QString size = s.sizeOf == ReferenceStatement::OfElement ? expressionText(s.value)
                         : s.sizeOf == ReferenceStatement::OfType  ? iec::name(variables[size_t(s.target)].type)
                                                                   : pointer + QLatin1Char('^');
    const int elements = qAbs(s.pointerStep);
    const QString step = elements == 1 ? QStringLiteral("SIZEOF(%1)").arg(size)
                                       : QStringLiteral("%1 * SIZEOF(%2)").arg(elements).arg(size);
    // A forward step now and then with the offset first.
    if (s.pointerStep > 0 && s.sizeOf == ReferenceStatement::OfType)
        return QStringLiteral("%1 := %2 + %1; ").arg(pointer, step);
    return QStringLiteral("%1 := %1 %2 %3; ").arg(pointer, s.pointerStep > 0 ? QStringLiteral("+") : QStringLiteral("-"),
                                                 step);
}

// One statement takes one line, except a RETURN whose returnChecks bring line breaks of their own.
QString ReferenceProgram::body() const
{
    QString text;
    for (const ReferenceStatement &s : statements)
        text += statementText(s) + QLatin1Char('\n');
    return text;
}

// Compound expressions are bracketed in full, so the text is parsed back to the same tree without
// relying on operator precedence.
QString ReferenceProgram::expressionText(const ExpressionPtr &e) const
{
    switch (e->kind) {
    case ReferenceExpression::Variable:
        return variables[size_t(e->variable)].name;
    case ReferenceExpression::Literal: {
        if (e->type == IecType::Bool)
            return e->value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        if (e->type == IecType::Real) {
            const QString text = iec::literalText(IecType::Real, e->value);
            // Brackets keep a minus sign from meeting an operator, as in (x - (-1.5)).
            return text.startsWith(QLatin1Char('-')) ? QStringLiteral("(%1)").arg(text) : text;
        }
        // Comes before the hex and type prefix handling, so a negative integer is written in
        // decimal without its type: (-5), where a positive INT is INT#5.
        if (e->value < 0)
            return QStringLiteral("(%1)").arg(e->value);
        // The type prefix goes in front of the base: 32768 as a hex WORD is WORD#16#8000, and
        // untyped just 16#8000.
        const QString digits = e->hex ? QStringLiteral("16#") + QString::number(e->value, 16).toUpper()
                                      : QString::number(e->value);
        return e->type == IecType::Untyped ? digits : iec::name(e->type) + QLatin1Char('#') + digits;
    }
    case ReferenceExpression::Binary:
        return QStringLiteral("(%1 %2 %3)").arg(expressionText(e->args[0]), e->op, expressionText(e->args[1]));
    case ReferenceExpression::Not:
        return QStringLiteral("(NOT %1)").arg(expressionText(e->args[0]));
    case ReferenceExpression::Negate:
        return QStringLiteral("(-%1)").arg(expressionText(e->args[0]));
    case ReferenceExpression::Shift:
        return QStringLiteral("%1(%2, %3)").arg(e->op, expressionText(e->args[0]), expressionText(e->args[1]));
    case ReferenceExpression::Conversion:
        // For a conversion e->type is the type converted from, and e->target the one converted to.
        return QStringLiteral("%1_TO_%2(%3)").arg(iec::name(e->type), iec::name(e->target), expressionText(e->args[0]));
    case ReferenceExpression::Element:
        // For an element e->variable is an index into arrays, not into variables.
        return QStringLiteral("%1[%2]").arg(arrays[size_t(e->variable)].name, expressionText(e->args[0]));
    case ReferenceExpression::Call: {
        QStringList args;
        for (const ExpressionPtr &a : e->args)
            args << expressionText(a);
        return QStringLiteral("%1(%2)").arg(e->op, args.join(QStringLiteral(", ")));
    }
    }
    return QString();
}

// The target counts the passes, so the CONTINUE is taken in the one pass whose number is
// continueAt. A value of 0 or less means the loop has none.
QString ReferenceProgram::continueText(const ReferenceStatement &s) const
{
    return s.continueAt > 0
               ? QStringLiteral(" IF %1 = %2 THEN CONTINUE; END_IF;").arg(variables[size_t(s.target)].name).arg(s.continueAt)
               : QString();
}

// The list may be shorter than the number of branches or hold empty entries; both give no text.
// The ELSE branch is the entry after those of the labels.
QString ReferenceProgram::branchText(const ReferenceStatement &s, size_t branch) const
{
    const bool held = branch < s.branchStatements.size() && s.branchStatements[branch];
    return held ? QLatin1Char(' ') + statementText(*s.branchStatements[branch]) : QString();
}

QString ReferenceProgram::statementText(const ReferenceStatement &s) const
{
    auto name = [&](int variable) { return variables[size_t(variable)].name; };
    switch (s.kind) {
    case ReferenceStatement::Assign:
        return QStringLiteral("%1 := %2;").arg(name(s.target), expressionText(s.value));
    case ReferenceStatement::Condition:
        // The number stored tells the branch taken: 1 for IF, 3 for ELSIF, 2 for ELSE. Here s.to
        // holds the ELSIF condition.
        if (s.to)
            return QStringLiteral("IF %1 THEN %2 := 1; ELSIF %3 THEN %2 := 3; ELSE %2 := 2; END_IF;")
                .arg(expressionText(s.value), name(s.target), expressionText(s.to));
        return QStringLiteral("IF %1 THEN %2 := 1; ELSE %2 := 2; END_IF;").arg(expressionText(s.value), name(s.target));
    // The target counts the passes, and the order within the body matters: CONTINUE skips the
    // counter's change, the array write and the EXIT test of its pass. Hence the test uses >=:
    // with continueAt 3 and exitAfter 3, pass 3 misses the test and pass 4 leaves the loop.
    case ReferenceStatement::ForLoop: {
        QString text = QStringLiteral("%1 := 0; FOR %2 := %3 TO %4").arg(name(s.target), name(s.counter),
                                                                         expressionText(s.value), expressionText(s.to));
        if (s.step)
            text += QStringLiteral(" BY ") + expressionText(s.step);
        text += QStringLiteral(" DO %1 := %1 + 1;").arg(name(s.target)) + continueText(s);
        if (s.bumpsCounter)
            text += QStringLiteral(" %1 := %1 + 1;").arg(name(s.counter));
        // Written after the counter's change, so in a loop that bumps its counter the element is
        // the one at the raised index.
        if (s.array >= 0)
            text += QStringLiteral(" %1[%2] := %3;").arg(arrays[size_t(s.array)].name, name(s.counter), name(s.target));
        text += QStringLiteral(" IF %1 >= %2 THEN EXIT; END_IF; END_FOR;").arg(name(s.target)).arg(s.exitAfter);
        if (s.counterAfter >= 0)
            text += QStringLiteral(" %1 := %2;").arg(name(s.counterAfter), name(s.counter));
        return text;
    }
    case ReferenceStatement::ArrayWrite:
        return QStringLiteral("%1[%2] := %3;").arg(arrays[size_t(s.array)].name, expressionText(s.index),
                                                    expressionText(s.value));
    case ReferenceStatement::ArrayRead: {
        const ReferenceArray &a = arrays[size_t(s.array)];
        // The target first gets a marker value, so a read that stores nothing shows as the marker
        // and not as something left from before.
        return QStringLiteral("%1 := %2; %1 := %3[%4];")
            .arg(name(s.target), iec::literalText(a.type, untouched(a.type)), a.name, expressionText(s.index));
    }
    // Here s.counter is the pointer variable, s.value the place it is pointed at and s.to the
    // value written through it. The AddressToFunction form passes the address itself and does not
    // read through the pointer variable.
    case ReferenceStatement::PointerRead: {
        const QString pointer = name(s.counter);
        const IecType type = variables[size_t(s.target)].type;
        const QString read = s.via == ReferenceStatement::Dereferenced ? pointer + QLatin1Char('^')
                             : s.via == ReferenceStatement::PointerToFunction
                                 ? QStringLiteral("%1(pt := %2)").arg(readFunction(type), pointer)
                             : s.via == ReferenceStatement::AddressToFunction
                                 ? QStringLiteral("%1(pt := %2)").arg(readFunction(type), addressText(s.value))
                                 : QStringLiteral("%1(pt := %2, v := %3)").arg(writeFunction(type), pointer,
                                                                               expressionText(s.to));
        // The pointer is set to a real place and then to 0 before the write. The target takes the
        // value from the expression, not through the pointer, so it says nothing about the place,
        // whose own check shows whether it was changed.
        if (s.via == ReferenceStatement::NothingWrittenThrough)
            return QStringLiteral("%1 := %2; %1 := 0; %1^ := %3; %4 := %3;")
                .arg(pointer, addressText(s.value), expressionText(s.to), name(s.target));
        return QStringLiteral("%1 := %2; %3%4 := %5;")
            .arg(pointer, addressText(s.value), pointerStepText(s), name(s.target), read);
    }
    case ReferenceStatement::InOutCall:
        return QStringLiteral("%1 := %2(%3%4);")
            .arg(name(s.target), inOutFunction(variables[size_t(s.target)].type),
                 s.byName ? QStringLiteral("io := ") : QString(), expressionText(s.to));
    case ReferenceStatement::Return:
        // The checks stand inside the IF, so they run here only when the RETURN is taken;
        // otherwise those at the end of the body do.
        return QStringLiteral("IF %1 THEN %2RETURN; END_IF;").arg(expressionText(s.value), returnChecks);
    case ReferenceStatement::Text: {
        const QString first = textOperandText(s.textOperands[0]);
        // Without a STRING variable to write, the operand goes to the function that returns its
        // length.
        if (s.text < 0)
            return QStringLiteral("%1 := %2(%3%4);")
                .arg(name(s.target), textFunction(s.textFunction), s.byName ? QStringLiteral("sf := ") : QString(), first);
        const QString value = s.textOperands.size() == 1
                                  ? first
                                  : QStringLiteral("CONCAT(%1, %2)").arg(first, textOperandText(s.textOperands[1]));
        // The length is read back from the variable, not from the value assigned to it.
        return QStringLiteral("%1 := %2; %3 := LEN(%1);").arg(texts[size_t(s.text)].name, value, name(s.target));
    }
    case ReferenceStatement::Case: {
        // Branch b stores b + 1 and ELSE the next number. Labels {3,3} and {5,8} of the first
        // branch give "3, 5..8: r := 1;". With no ELSE and no matching label the target keeps its
        // earlier value.
        QString text = QStringLiteral("CASE %1 OF").arg(expressionText(s.value));
        for (size_t b = 0; b < s.labels.size(); ++b) {
            QStringList labels;
            for (const auto &[lo, hi] : s.labels[b])
                labels << (lo == hi ? QString::number(lo) : QStringLiteral("%1..%2").arg(lo).arg(hi));
            text += QStringLiteral(" %1: %2 := %3;").arg(labels.join(QStringLiteral(", ")), name(s.target)).arg(b + 1)
                    + branchText(s, b);
        }
        if (s.hasElse)
            text += QStringLiteral(" ELSE %1 := %2;").arg(name(s.target)).arg(s.labels.size() + 1)
                    + branchText(s, s.labels.size());
        return text + QStringLiteral(" END_CASE;");
    }
    case ReferenceStatement::While:
    case ReferenceStatement::Repeat: {
        // The three texts fill %1 to %3 together, then the pass limit takes %4 and the CONTINUE
        // text %5, though %5 stands earlier in the line. A CONTINUE thus skips both the assignment
        // to the counter and the EXIT test of its pass.
        const QString body = QStringLiteral(" %1 := %1 + 1;%5 %2 := %3; IF %1 >= %4 THEN EXIT; END_IF;")
                                 .arg(name(s.target), name(s.counter), expressionText(s.value))
                                 .arg(s.exitAfter)
                                 .arg(continueText(s));
        const QString start = QStringLiteral("%1 := 0; ").arg(name(s.target));
        // The same condition works in opposite senses: WHILE goes on as long as s.to is true,
        // REPEAT stops once it is.
        if (s.kind == ReferenceStatement::While)
            return start + QStringLiteral("WHILE %1 DO%2 END_WHILE;").arg(expressionText(s.to), body);
        return start + QStringLiteral("REPEAT%1 UNTIL %2 END_REPEAT;").arg(body, expressionText(s.to));
    }
    }
    return QString();
}

// The marker an array read starts from, a value the type can hold: -7 for signed integers, 7 for
// the others, and -7.5 for REAL, which a float stores exactly.
qint64 ReferenceProgram::untouched(IecType type)
{
    if (type == IecType::Bool)
        return 1;
    if (type == IecType::Real)
        return iec::ofReal(-7.5f);
    return iec::isSigned(type) ? -7 : 7;
}

// BOOLs are left out because they use no registers. With nothing in registers this gives 1 << 30
// while lastRegister() gives 0, so the range is empty.
int ReferenceProgram::firstRegister() const
{
    int first = 1 << 30;
    for (const ReferenceVariable &v : variables) {
        if (v.type != IecType::Bool)
            first = std::min(first, v.address);
    }
    for (const ReferenceArray &a : arrays) {
        // Two registers in front of an array count as part of the range, the room of one 32-bit
        // element; lastRegister() adds the same behind it.
        if (a.type != IecType::Bool)
            first = std::min(first, a.address - 2);
    }
    for (const ReferenceText &t : texts)
        first = std::min(first, t.address);
    return first;
}

int ReferenceProgram::lastRegister() const
{
    int last = 0;
    for (const ReferenceVariable &v : variables) {
        // A type wider than 16 bits also takes the register after its address.
        if (v.type != IecType::Bool)
            last = std::max(last, v.address + (iec::bits(v.type) > 16 ? 1 : 0));
    }
    for (const ReferenceArray &a : arrays) {
        // The last word is at address + words() - 1, so this reaches two registers past it: 10
        // words at D100 give D98 to D111 together with firstRegister(). Strings get no such
        // margin.
        if (a.type != IecType::Bool)
            last = std::max(last, a.address + a.words() + 1);
    }
    for (const ReferenceText &t : texts)
        last = std::max(last, t.address + t.words() - 1);
    return last;
}
