// Code lines, breakpoints, the execution line and the lines a step over may stop at.
#include "StEditForm.h"

#include "StEditGutters.h"
#include "StEditSettings.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>

namespace {

// Compares leading characters only and ignores case, so "END_IF;" matches "END_IF". Leading blanks
// would defeat it, which is why callers pass trimmed text.
bool startsWithWord(const QString &text, const char *word)
{
    return text.startsWith(QLatin1String(word), Qt::CaseInsensitive);
}

} // namespace

// Replaces the link between source and generated code. Keys are line numbers counted from 1, and
// the map's ascending order is relied on below, where begin() is the first code line and
// lower_bound the next one. The gutter is repainted because the breakable lines may have changed.
void StEditForm::setLineAddressMap(const std::map<int, std::vector<int>> &map, const std::map<int, int> &passes)
{
    codeLines = map;
    passLines = passes;
    refreshBreakpointGutter();
}

bool StEditForm::isBreakableLine(int line) const
{
    return hasBreakpointGutter() && codeLines.count(line) > 0;
}

// Gives the one address that stands for a line, or -1 when it has no code. A FOR line uses its
// entry in passLines if there is one. Otherwise the smallest address counts, so a line with 40 and
// 36 yields 36.
int StEditForm::codeAddressForLine(int line) const
{
    const auto it = codeLines.find(line);
    if (it == codeLines.end() || it->second.empty())
        return -1;
    if (parser && parser->statementKindAt(line) == QLatin1String("for_statement")) {
        const auto pass = passLines.find(line);
        if (pass != passLines.end())
            return pass->second;
    }
    return *std::min_element(it->second.begin(), it->second.end());
}

BreakpointEntry StEditForm::firstBreakpointEntry() const
{
    BreakpointEntry e;
    if (!codeLines.empty())
        e.line = codeLines.begin()->first;
    return e;
}

// Unlike firstBreakpointEntry, this checks that the first code line lies inside the document and
// has an address. If not, the entry comes back with its default values.
BreakpointEntry StEditForm::firstStepEntry() const
{
    BreakpointEntry e;
    if (!hasBreakpointGutter() || codeLines.empty())
        return e;
    const auto first = codeLines.begin();
    if (first->first >= 1 && first->first <= document()->blockCount() && !first->second.empty()) {
        e.line = first->first;
        e.enabled = true;
    }
    return e;
}

void StEditForm::toggleBreakpointAtLine(int line)
{
    if (!hasBreakpointGutter())
        return;
    // A new breakpoint needs a line with code, but an existing one can be removed even after a new
    // line map has left its line without any.
    if ((!parser || !parser->hasBreakpoint(line)) && !codeLines.count(line))
        return;
    if (parser)
        parser->toggleBreakpoint(line);
    emit breakpointsChanged();
    refreshBreakpointGutter();
}

void StEditForm::setBreakpoint(const BreakpointEntry &entry)
{
    // Code on the line is required here, while removing or disabling a breakpoint doesn't ask for
    // it, so entries on lines that lost their code stay manageable.
    if (!hasBreakpointGutter() || !parser || !codeLines.count(entry.line))
        return;
    parser->setBreakpoint(entry);
    emit breakpointsChanged();
    refreshBreakpointGutter();
}

void StEditForm::removeBreakpoint(int line)
{
    if (!hasBreakpointGutter() || !parser)
        return;
    parser->removeBreakpoint(line);
    emit breakpointsChanged();
    refreshBreakpointGutter();
}

void StEditForm::setBreakpointEnabled(int line, bool on)
{
    if (!hasBreakpointGutter() || !parser)
        return;
    parser->setBreakpointEnabled(line, on);
    emit breakpointsChanged();
    refreshBreakpointGutter();
}

void StEditForm::clearBreakpoints()
{
    if (!hasBreakpointGutter() || !parser)
        return;
    parser->clearBreakpoints();
    emit breakpointsChanged();
    refreshBreakpointGutter();
}

void StEditForm::disableAllBreakpoints()
{
    if (!hasBreakpointGutter() || !parser)
        return;
    parser->disableAllBreakpoints();
    emit breakpointsChanged();
    refreshBreakpointGutter();
}

void StEditForm::enableAllBreakpoints()
{
    if (!hasBreakpointGutter() || !parser)
        return;
    parser->enableAllBreakpoints();
    emit breakpointsChanged();
    refreshBreakpointGutter();
}

// Reports nothing while there is no line map, even if the parser holds breakpoints, because no
// line could be tied to an address then.
QList<BreakpointEntry> StEditForm::breakpoints() const
{
    if (!hasBreakpointGutter() || !parser || codeLines.empty())
        return {};
    return parser->breakpoints();
}

void StEditForm::refreshBreakpointGutter()
{
    if (breakpointArea)
        breakpointArea->update();
}

// ---- execution line

void StEditForm::setExecutionLine(int line)
{
    const int old = executionLine;
    executionLine = line;
    updateExtraSelections();
    viewport()->update();
    // Scrolls only when the line changes, so setting the same line again doesn't pull the view
    // back from where the user moved it.
    if (old != line) {
        revealLine(line);
        // revealLine does nothing while the form is hidden or has no height. The second attempt
        // runs once control is back in the event loop, and it is dropped if the execution line has
        // changed in the meantime. Passing "this" as context cancels it when the form is
        // destroyed.
        QTimer::singleShot(0, this, [this, line] {
            if (executionLine == line)
                revealLine(line);
        });
    }
}

// Searches the lines in ascending order, so the lowest line wins if several hold the address. When
// none does, the result is false and the current execution line stays.
bool StEditForm::showExecutionAddress(int address)
{
    for (const auto &entry : codeLines) {
        if (std::find(entry.second.begin(), entry.second.end(), address) != entry.second.end()) {
            setExecutionLine(entry.first);
            return true;
        }
    }
    return false;
}

void StEditForm::clearExecutionLine()
{
    // Minus one means no execution line: stepOverEntries then starts from the first code line, and
    // callTargetAtLine uses the text cursor's line.
    executionLine = -1;
    updateExtraSelections();
    viewport()->update();
}

void StEditForm::revealLine(int line)
{
    if (line < 1 || line > document()->blockCount() || !isVisible() || viewport()->height() <= 0)
        return;
    const int first = firstVisibleBlock().blockNumber() + 1;
    const int span = qMax(1, viewport()->height() / qMax(1, fontMetrics().lineSpacing()));
    if (line >= first && line <= first + span)
        return;
    QTextCursor cursor(document()->findBlockByNumber(line - 1));
    setTextCursor(cursor);
    centerCursor();
}

void StEditForm::gotoLine(int line)
{
    const QTextBlock b = document()->findBlockByNumber(line - 1);
    if (line < 1 || !b.isValid())
        return;
    setTextCursor(QTextCursor(b));
    ensureCursorVisible();
}

// Returns the trimmed text of a line counted from 1, and an empty string outside the document. The
// step rules rely on this when they look at the line after the last one.
QString StEditForm::lineText(int line) const
{
    if (!document() || line < 1 || line > document()->blockCount())
        return QString();
    return document()->findBlockByNumber(line - 1).text().trimmed();
}

// ---- stepping

QList<BreakpointEntry> StEditForm::stepOverEntries() const
{
    // Answers in monitor mode or when no execution line is set. Without one, the step is worked
    // out from the first code line.
    if (!hasBreakpointGutter() || !(monitorMode || executionLine <= 0))
        return {};
    return toStepEntries(stepCandidates(executionLine <= 0 ? (codeLines.empty() ? 1 : codeLines.begin()->first)
                                                           : executionLine));
}

// Adds line s, where control goes after a statement or block at L. If L lies strictly inside a
// loop, s may be past the last code of the body, so the loop's own successors have to be
// considered. A loop's first and last lines don't count as inside.
void StEditForm::afterRegion(int s, bool loopFlag, int L, QList<int> &out) const
{
    int ls = -1, le = -1;
    if (parser && parser->enclosingLoopAt(L, &ls, &le, nullptr) && ls < L && L < le)
        afterRegionInLoop(s, loopFlag, ls, le, out);
    else if (!out.contains(s))
        out.append(s);
}

void StEditForm::afterRegionInLoop(int s, bool loopFlag, int ls, int le, QList<int> &out) const
{
    auto add = [&out](int line) {
        if (!out.contains(line))
            out.append(line);
    };
    for (const auto &entry : codeLines) {
        if (entry.first >= s && entry.first < le) {
            add(s);
            return;
        }
    }
    if (loopFlag)
        add(s);
    // The next pass (at the head, or a FOR's first body line: its head's code is its start) or the
    // line after the loop when this pass was the last.
    add(ls);
    add(ls + 1);
    add(le + 1);
}

// Works out the lines where control may go after the first code line at or below x. The numbers
// are raw: they may have no code or lie past the document, and toStepEntries moves them to real
// code lines. Several lines result when a branch can't be decided from the text, and each is added
// once.
QList<int> StEditForm::stepCandidates(int x) const
{
    QList<int> out;
    if (!document() || codeLines.empty())
        return out;
    const int blocks = document()->blockCount();
    const auto lower = codeLines.lower_bound(x);
    if (lower == codeLines.end())
        return out;
    const int L = lower->first;
    if (L < 1 || L > blocks)
        return out;
    // E is the last line of the statement at L, as far as the parser knows its range. Until then
    // the end of the document bounds the scans.
    int E = blocks;
    if (parser) {
        const QPair<int, int> range = parser->statementRangeAt(L);
        if (range.second >= 1)
            E = range.second;
    }
    const QString text = lineText(L);
    const QString kind = parser ? parser->statementKindAt(L) : QString();
    if (kind == QLatin1String("comment"))
        return out;
    auto add = [&out](int line) {
        if (!out.contains(line))
            out.append(line);
    };
    const bool withParser = parser && !kind.isEmpty();
    const QString plain = stEditStripComments(text).trimmed();

    auto isCommentLine = [this, withParser](int i, const QString &t) {
        if (withParser)
            return parser->statementKindAt(i) == QLatin1String("comment");
        return t.startsWith(QLatin1String("//")) || t.startsWith(QLatin1String("(*"));
    };
    // Collects the places an IF or ELSIF can lead to. With IF on 3, ELSIF on 5, ELSE on 7 and
    // END_IF on 9, a step from 3 gives 4, 5, 8 and 10, unless the parser names another line after
    // the IF. ELSIF adds its own line because its condition is still to be tested, and ELSE adds
    // the line below.
    auto ifRule = [&]() {
        add(L + 1);
        int n = 0;
        for (int i = L + 1; i <= E; ++i) {
            const QString t = lineText(i);
            if (isCommentLine(i, t))
                continue;
            if (withParser && parser->statementKindAt(i) == QLatin1String("if_statement") && startsWithWord(t, "IF")) {
                const QPair<int, int> r = parser->statementRangeAt(i);
                if (r.second >= 1) {
                    // Jumps to the end of a nested IF, and the loop's increment then passes it.
                    // Its branches are thereby ignored and its END_IF doesn't disturb the depth n,
                    // which counts only nested IFs that could not be skipped.
                    i = r.second;
                    continue;
                }
                ++n;
                continue;
            }
            if (!withParser && startsWithWord(t, "IF")) {
                ++n;
                continue;
            }
            if (startsWithWord(t, "END_IF")) {
                if (n == 0) {
                    int target = i + 1;
                    int after = -1;
                    if (parser && parser->lineAfterEnclosingIf(L, i, &after) && after >= 1)
                        target = after;
                    add(target);
                    return;
                }
                --n;
                continue;
            }
            if (n == 0 && startsWithWord(t, "ELSIF"))
                add(i);
            else if (n == 0 && startsWithWord(t, "ELSE"))
                add(i + 1);
        }
    };
    // Adds the line below each label and below ELSE, since the selector's value isn't known here,
    // then the line after END_CASE.
    auto caseWalk = [&]() {
        for (int i = L + 1; i <= E; ++i) {
            const QString t = lineText(i);
            if (isCommentLine(i, t))
                continue;
            if (withParser && parser->statementKindAt(i) == QLatin1String("case_statement")
                && startsWithWord(t, "CASE")) {
                const QPair<int, int> r = parser->statementRangeAt(i);
                // The range must start on this very line, which makes it a nested CASE that can be
                // skipped whole.
                if (r.second >= 1 && r.first == i) {
                    i = r.second;
                    continue;
                }
            }
            if (startsWithWord(t, "END_CASE")) {
                add(i + 1);
                afterRegion(i + 1, false, L, out);
                return;
            }
            // Only the first colon is examined. In "1: x := 2;" a blank follows it, so the line is
            // a label, whereas in "x := 2;" an equals sign follows and the line is an assignment.
            const int colon = t.indexOf(QLatin1Char(':'));
            if ((colon >= 0 && (colon == t.size() - 1 || t.at(colon + 1) != QLatin1Char('=')))
                || startsWithWord(t, "ELSE"))
                add(i + 1);
        }
    };
    // Searches upwards from the loop's end, so the UNTIL of a REPEAT nested in the body isn't
    // taken for the loop's own. The result is -1 when there is none.
    auto untilLine = [this](int head, int end) {
        for (int i = end; i >= head + 1; --i) {
            if (startsWithWord(lineText(i), "UNTIL"))
                return i;
        }
        return -1;
    };
    auto loopRule = [&](bool repeat) {
        add(L + 1);
        add(E + 1);
        if (repeat && untilLine(L, E) >= 1)
            add(untilLine(L, E));
    };
    // A line past every code line: the step halts at the block's exit.
    const int blockExit = blocks + 1;
    // RETURN leaves the block; EXIT goes on after its loop; CONTINUE at its loop's next pass (a REPEAT's
    // test), or after the loop when that pass is not taken. Nothing after the jump in its body runs.
    auto jumpRule = [&](bool continues) {
        int ls = -1, le = -1, outerStart = -1, outerEnd = -1;
        QString loop;
        if (kind == QLatin1String("return_statement") || !parser->enclosingLoopAt(L, &ls, &le, &loop)) {
            add(blockExit);
            return;
        }
        if (continues && loop == QLatin1String("repeat_statement")) {
            if (untilLine(ls, le) >= 1)
                add(untilLine(ls, le));
        } else if (continues) {
            add(ls);
            add(ls + 1);
        }
        // The line after the inner loop may itself be the end of a pass of the loop around it, so
        // that loop's successors are taken into account as well.
        if (parser->enclosingLoopAt(L, &outerStart, &outerEnd, nullptr, 1))
            afterRegionInLoop(le + 1, false, outerStart, outerEnd, out);
        else
            add(le + 1);
    };
    // Handles a plain statement, whose successor is normally the line after its end. If it closes
    // a branch, control must leave the whole CASE or IF instead of running into the next branch.
    // The CASE is asked first. With f set, afterRegionInLoop keeps the target even when no code
    // follows in the loop.
    auto simpleRule = [&]() {
        int b = E + 1;
        bool f = false;
        int target = -1;
        if (parser && parser->caseStepTarget(L, E, &target) && target >= 1) {
            b = target;
            f = true;
        } else if (startsWithWord(lineText(E + 1), "END_CASE")) {
            b = E + 2;
            f = true;
        } else if (parser) {
            if (parser->ifStepTarget(L, E, &target) && target >= 1) {
                b = target;
                f = true;
            } else if (startsWithWord(lineText(E + 1), "END_IF")) {
                int after = -1;
                b = parser->lineAfterEnclosingIf(L, E + 1, &after) && after >= 1 ? after : E + 2;
                f = true;
            }
        }
        afterRegion(b, f, L, out);
    };

    if (withParser) {
        if (kind == QLatin1String("if_statement")) {
            ifRule();
        } else if (kind == QLatin1String("case_statement")) {
            if (startsWithWord(text, "END_CASE") || L >= E)
                afterRegion(E + 1, true, L, out);
            else if (startsWithWord(text, "ELSE"))
                add(L + 1);
            else
                caseWalk();
        } else if (kind == QLatin1String("while_statement") || kind == QLatin1String("for_statement")) {
            loopRule(false);
        } else if (kind == QLatin1String("repeat_statement")) {
            loopRule(true);
        } else if (kind == QLatin1String("return_statement") || kind == QLatin1String("exit_statement")
                   || kind == QLatin1String("continue_statement")) {
            jumpRule(kind == QLatin1String("continue_statement"));
        } else {
            simpleRule();
        }
        return out;
    }
    // Reached when there is no parser or it has no kind for the line. The keywords are then read
    // from the text without comments, so a comment in front doesn't hide them.
    if (startsWithWord(plain, "IF") || startsWithWord(plain, "ELSIF")) {
        ifRule();
    } else if (startsWithWord(plain, "END_CASE")) {
        afterRegion(L + 1, true, L, out);
    } else if (startsWithWord(plain, "ELSE")) {
        add(L + 1);
    } else if (startsWithWord(plain, "CASE")) {
        caseWalk();
    } else if (startsWithWord(plain, "WHILE") || startsWithWord(plain, "FOR")) {
        loopRule(false);
    } else if (startsWithWord(plain, "REPEAT")) {
        loopRule(true);
    } else if (startsWithWord(plain, "RETURN")) {
        add(blockExit);
    } else if (startsWithWord(plain, "EXIT")) {
        add(L + 1);
    } else {
        simpleRule();
    }
    return out;
}

// Moves each candidate to the next line that has code and doesn't start with a closing keyword.
// Candidates 4 and 5 with code only on 5 thus give a single entry.
QList<BreakpointEntry> StEditForm::toStepEntries(const QList<int> &candidates) const
{
    QList<BreakpointEntry> out;
    if (!document() || candidates.isEmpty())
        return out;
    static const char *const ends[] = {"END_CASE", "END_IF", "END_FOR", "END_WHILE", "END_REPEAT"};
    QList<int> taken;
    bool passesTheEnd = false;
    for (int c : candidates) {
        int a = -1;
        for (auto it = codeLines.lower_bound(c); it != codeLines.end(); ++it) {
            const QString t = lineText(it->first);
            if (std::none_of(std::begin(ends), std::end(ends), [&t](const char *e) { return startsWithWord(t, e); })) {
                a = it->first;
                break;
            }
        }
        // No code line at or below the candidate means control leaves the block there. The
        // blockExit value of stepCandidates is meant to end up here.
        passesTheEnd = passesTheEnd || a < 0;
        if (a < 0 || taken.contains(a) || codeLines.at(a).empty())
            continue;
        taken.append(a);
        BreakpointEntry e;
        e.line = a;
        out.append(e);
    }
    // A step that may pass the last line (a loop's last pass at the end) halts at the block's exit too.
    if (passesTheEnd) {
        BreakpointEntry exit;
        // The map can't be empty at this point, since stepCandidates returns no candidates without
        // code lines. The last code line stands in for the exit, and the two flags tell it apart
        // from an ordinary stop on that line.
        exit.line = codeLines.rbegin()->first;
        exit.atProgramEnd = true;
        exit.leavesBlock = true;
        out.append(exit);
    }
    return out;
}

// Extracts the name before the first parenthesis: "x := Foo(a);" gives "Foo". Without a
// parenthesis the right side of the assignment or the whole statement is returned, so "fb;" gives
// "fb" and "x := y;" gives "y". The result is plain text, not proof that something callable stands
// there.
QString StEditForm::callTargetAtLine() const
{
    const int line = executionLine != -1 ? executionLine : textCursor().blockNumber() + 1;
    if (!parser || parser->statementKindAt(line) == QLatin1String("comment"))
        return QString();
    QString t = stEditStripComments(document()->findBlockByNumber(line - 1).text()).trimmed();
    if (!t.contains(QLatin1Char('('))) {
        if (t.endsWith(QLatin1Char(';')))
            t.chop(1);
        t = t.trimmed();
        if (t.contains(QLatin1String(":=")))
            t = t.mid(t.lastIndexOf(QLatin1String(":=")) + 2).trimmed();
        return t;
    }
    t = t.left(t.indexOf(QLatin1Char('('))).trimmed();
    if (t.contains(QLatin1String(":=")))
        t = t.mid(t.lastIndexOf(QLatin1String(":=")) + 2).trimmed();
    // Covers a line that continues a parameter list: "q => Bar(1)" gives "Bar".
    if (t.contains(QLatin1String("=>")))
        t = t.mid(t.lastIndexOf(QLatin1String("=>")) + 2).trimmed();
    return t;
}
