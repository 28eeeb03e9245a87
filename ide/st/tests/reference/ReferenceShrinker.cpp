/*
 * Reduces a failing program by greedy trial, alternating statement removal and operand
 * substitution until a full round changes nothing. Each trial is a copy that must pass defined()
 * before the caller's check runs, so the check sees only programs the evaluator finished.
 */
#include "ReferenceShrinker.h"

#include "IecEvaluation.h"
#include "ReferenceGenerator.h"

bool ReferenceShrinker::defined(const ReferenceProgram &program)
{
    ReferenceState state(program);
    return IecEvaluation(program).run(&state) == IecEvaluation::Outcome::Done
           && (state.forms & ReferenceGenerator::formsLeftOut()) == 0;
}

// The direct operands come first, then copies of the node with one operand simplified at any
// depth. For (a+b)*c the list is a+b, c, a*c, b*c; a node without operands gives an empty list.
std::vector<ExpressionPtr> ReferenceShrinker::simpler(const ExpressionPtr &expression)
{
    std::vector<ExpressionPtr> found(expression->args.begin(), expression->args.end());
    for (size_t i = 0; i < expression->args.size(); ++i) {
        for (const ExpressionPtr &inner : simpler(expression->args[i])) {
            // Program copies share their nodes, so the change goes into a fresh node and never
            // into the shared one.
            auto copy = std::make_shared<ReferenceExpression>(*expression);
            copy->args[i] = inner;
            found.push_back(copy);
        }
    }
    return found;
}

ReferenceProgram ReferenceShrinker::shrink(ReferenceProgram program, const Check &fails)
{
    for (bool smaller = true; smaller;) {
        smaller = false;
        // Going backwards keeps the indices still to come valid after a removal.
        for (size_t i = program.statements.size(); i-- > 0;) {
            ReferenceProgram trial = program;
            trial.statements.erase(trial.statements.begin() + std::ptrdiff_t(i));
            if (defined(trial) && fails(trial)) {
                program = std::move(trial);
                smaller = true;
            }
        }
        for (size_t i = 0; i < program.statements.size(); ++i) {
            for (ExpressionPtr ReferenceStatement::*slot :
                 {&ReferenceStatement::value, &ReferenceStatement::to, &ReferenceStatement::step,
                  &ReferenceStatement::index}) {
                const ExpressionPtr current = program.statements[i].*slot;
                // A pointer's place stays a place: ADR takes no value.
                if (!current
                    || (slot == &ReferenceStatement::value
                        && program.statements[i].kind == ReferenceStatement::PointerRead))
                    continue;
                for (const ExpressionPtr &candidate : simpler(current)) {
                    ReferenceProgram trial = program;
                    trial.statements[i].*slot = candidate;
                    if (defined(trial) && fails(trial)) {
                        program = std::move(trial);
                        smaller = true;
                        // The other candidates were built from the expression just replaced; the
                        // next round starts from the new one.
                        break;
                    }
                }
            }
        }
    }
    return program;
}
