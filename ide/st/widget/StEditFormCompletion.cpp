// Completion candidates, member access resolution and snippet expansion.
#include "StEditForm.h"

#include <plcmodel/userfunbase.h>
#include <plcmodel/PLCFun.h>
#include <plcmodel/TypeTable.h>

#include <QAbstractItemView>
#include <QCompleter>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QStyle>
#include <QTextBlock>

namespace {

// Defines the word boundary for the scans in this file: letters and digits in the Unicode sense
// plus the underscore. A dot, bracket or caret ends a word, so memberCandidates has to accept
// those characters itself.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Item data roles for the rows showCompletions builds: the text to insert and the kind.
// handleCompletionSelection reads both back, so the insertion can differ from the label shown in
// the popup.
enum { InsertRole = Qt::UserRole + 1, KindRole = Qt::UserRole + 2 };

} // namespace

// Grows outwards from the cursor in both directions, so the result can include characters to the
// right of it. With the cursor after "ab" in "abc" the result is "abc". It is empty when no word
// character touches the cursor.
QString StEditForm::wordUnderCursor() const
{
    const QTextCursor cursor = textCursor();
    const QString text = cursor.block().text();
    int a = cursor.positionInBlock(), b = a;
    while (a > 0 && isWordChar(text.at(a - 1)))
        --a;
    while (b < text.size() && isWordChar(text.at(b)))
        ++b;
    return text.mid(a, b - a);
}

// Skips white space to the left first, then collects the word that ends there. "IF" followed by
// two spaces still gives "IF", where wordUnderCursor would give an empty string. Nothing to the
// right of the cursor is read, and the search stays within the current line.
QString StEditForm::wordBeforeCursor() const
{
    const QTextCursor cursor = textCursor();
    const QString text = cursor.block().text();
    int i = cursor.positionInBlock();
    while (i > 0 && text.at(i - 1).isSpace())
        --i;
    if (i == 0)
        return QString();
    int a = i;
    while (a > 0 && isWordChar(text.at(a - 1)))
        --a;
    return text.mid(a, i - a);
}

QIcon StEditForm::completionIcon(const QString &kind) const
{
    // A kind that matches none of the tests below keeps this file icon.
    QStyle::StandardPixmap p = QStyle::SP_FileIcon;
    if (kind == QLatin1String("keyword"))
        p = QStyle::SP_ComputerIcon;
    else if (kind == QLatin1String("variable"))
        p = QStyle::SP_DirIcon;
    else if (kind == QLatin1String("function"))
        p = QStyle::SP_CommandLink;
    else if (kind == QLatin1String("snippet"))
        p = QStyle::SP_FileDialogDetailedView;
    return style()->standardIcon(p);
}

// Splits one part of a dotted path into its name and its suffixes, peeling them off from the
// right. "p^[3]" loses "[3]" first and then "^", leaving the name "p" with both flags set. The
// index expression itself is dropped, since only the element type matters for completion.
MemberSegment StEditForm::parseMemberSegment(const QString &input)
{
    MemberSegment seg;
    QString text = input;
    if (text.endsWith(QLatin1Char(']'))) {
        int count = 0;
        for (int i = text.size() - 1; i >= 0; --i) {
            if (text.at(i) == QLatin1Char(']')) {
                ++count;
            } else if (text.at(i) == QLatin1Char('[')) {
                // The count of open brackets finds the partner of the last "]". In "a[b[1]]" the
                // inner "[" is met at count 2 and only lowers it to 1, so the cut happens at the
                // outer "[" and leaves "a".
                if (count == 1) {
                    text.truncate(i);
                    seg.indexed = true;
                    break;
                }
                --count;
            }
        }
    }
    if (text.endsWith(QLatin1Char('^'))) {
        text.chop(1);
        seg.dereferenced = true;
    }
    seg.name = text;
    return seg;
}

namespace {

// Follows the suffixes from the container type to the type they yield. Dereferencing comes before
// indexing, so "p^[2]" on a pointer to an array reaches the array first and then its element. A
// suffix that doesn't fit the type, or an element type that is invalid, leaves the type as it was.
PLC_DataType applySuffixes(PLC_DataType type, const MemberSegment &seg)
{
    if (seg.dereferenced && (type.kind() == PLC_TypeKind::Pointer || type.kind() == PLC_TypeKind::Reference)) {
        const PLC_DataType pointed = elementTypeOf(type);
        if (pointed.isValid())
            type = pointed;
    }
    if (seg.indexed && type.kind() == PLC_TypeKind::Array) {
        const PLC_DataType element = elementTypeOf(type);
        if (element.isValid())
            type = element;
    }
    return type;
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// Resolves the path to the left of the dot at index "dot" and lists the members of the type it
// ends in. For "x := fb.arr[2]." the parts are "fb" and "arr[2]". Whenever a part can't be
// resolved the list is returned empty, so the popup offers no guesses.
QList<StCompletionItem> StEditForm::memberCandidates(const QString &lineText, int dot) const
{
    QList<StCompletionItem> out;
    int start = dot;
    // Walks left over path characters only. A space or an operator ends the path, which keeps "x
    // := " out of the example above.
    while (start > 0) {
        const QChar c = lineText.at(start - 1);
        if (isWordChar(c) || c == QLatin1Char('.') || c == QLatin1Char('[') || c == QLatin1Char(']')
            || c == QLatin1Char('^'))
            --start;
        else
            break;
    }
    const QStringList parts = lineText.mid(start, dot - start).split(QLatin1Char('.'));
    // Finds a known function block by name, ignoring case and surrounding blanks. It is used for
    // the first part and for type names, since a type's text is matched against block names below.
    auto blockNamed = [this](const QString &name) -> userfunbase * {
        for (userfunbase *b : knownFunctionBlocks) {
            if (b && sameName(b->name(), name.trimmed()))
                return b;
        }
        return nullptr;
    };
    const MemberSegment first = parseMemberSegment(parts.first());
    if (first.name.isEmpty())
        return out;
    PLC_DataType type = PLC_DataType::invalid();
    bool found = false;
    for (const PLC_VAR_PTR &v : variables) {
        // A variable can be written by its name or by its address, so either one matches.
        // Variables are searched before function blocks and therefore win when both carry the same
        // name.
        if (v && (sameName(v->name(), first.name) || sameName(v->address(), first.name))) {
            type = v->dataType();
            found = true;
            break;
        }
    }
    if (!found) {
        userfunbase *b = blockNamed(first.name);
        if (!b)
            return out;
        type = findTypeByName(b->name());
        if (!type.isValid())
            return out;
    }
    type = applySuffixes(type, first);
    // Each pass replaces "type" with the type of the next member, then applies that member's own
    // suffixes. Struct members are tried first, and the variables of a block named like the type
    // are the fallback.
    for (int i = 1; i < parts.size(); ++i) {
        const MemberSegment seg = parseMemberSegment(parts.at(i));
        if (seg.name.isEmpty())
            return out;
        bool next = false;
        if (type.kind() == PLC_TypeKind::Struct) {
            for (const PLC_TypeMember &m : type.members()) {
                if (m.isNamed() && sameName(m.name(), seg.name)) {
                    type = m.type();
                    next = true;
                    break;
                }
            }
        }
        if (!next) {
            userfunbase *b = blockNamed(type.toText());
            if (!b)
                return out;
            for (const PLC_VAR_PTR &v : b->variables()) {
                if (v && (sameName(v->name(), seg.name) || sameName(v->address(), seg.name))) {
                    type = v->dataType();
                    next = true;
                    break;
                }
            }
            if (!next)
                return out;
        }
        type = applySuffixes(type, seg);
    }
    if (!type.isValid())
        return out;
    if (type.kind() == PLC_TypeKind::Struct) {
        for (const PLC_TypeMember &m : type.members()) {
            if (m.isNamed())
                out.append({m.name(), QString(), m.name(), QStringLiteral("variable"), 0});
        }
    }
    // This is no alternative to the struct case above: a struct type whose text also names a known
    // block contributes both lists. showCompletions drops the repeated labels.
    if (userfunbase *b = blockNamed(type.toText())) {
        for (const PLC_VAR_PTR &v : b->variables()) {
            if (v)
                out.append({v->name(), QString(), v->name(), QStringLiteral("variable"), 0});
        }
    }
    return out;
}

// Collects what may stand at the start of an expression: keywords, variables, function blocks with
// their variables, and functions. It uses the parser unchecked, so the caller must have tested it,
// as showCompletions does. Repeated labels are left in, and their order matters because the first
// one wins there.
QList<StCompletionItem> StEditForm::generalCandidates() const
{
    QList<StCompletionItem> out = parser->keywordCompletions();
    const QString variable = QStringLiteral("variable");
    for (const PLC_VAR_PTR &v : variables) {
        if (!v)
            continue;
        const QString label = v->name().isEmpty() ? v->address() : v->name();
        if (!label.isEmpty())
            out.append({label, QString(), label, variable, 0});
    }
    for (userfunbase *b : knownFunctionBlocks) {
        if (!b || b->name().isEmpty())
            continue;
        out.append({b->name(), QString(), b->name(), QStringLiteral("function"), 0});
        for (const PLC_VAR_PTR &v : b->variables()) {
            if (!v)
                continue;
            // The preference is the reverse of the one for the form's own variables above: here
            // the address is the label and the name is only the fallback.
            const QString label = v->address().isEmpty() ? v->name() : v->address();
            if (!label.isEmpty())
                out.append({label, QString(), label, variable, 0});
        }
    }
    for (PLCFun *f : knownFunctions) {
        if (f && !f->name().isEmpty())
            out.append({f->name(), QString(), f->name(), QStringLiteral("function"), 0});
    }
    return out;
}

// Chooses between member and general candidates, filters them by the word at the cursor and opens
// the popup. In "abc.de" with the cursor at the end, the word starts at index 4 and index 3 holds
// the dot, so the members of "abc" are offered. Directly after a dot the word is empty and every
// distinct member label is listed.
void StEditForm::showCompletions()
{
    if (!parser || !codeCompleter())
        return;
    const QTextCursor cursor = textCursor();
    const QString line = cursor.block().text();
    const int c = cursor.positionInBlock();
    const QString w = wordUnderCursor();
    // The word may reach right of the cursor; the dot test looks left of its start.
    int wordStart = c;
    while (wordStart > 0 && isWordChar(line.at(wordStart - 1)))
        --wordStart;
    const int p = wordStart - 1;
    const bool member = p >= 0 && line.at(p) == QLatin1Char('.');
    if (w.isEmpty() && !member)
        return;
    const QList<StCompletionItem> candidates = member ? memberCandidates(line, p) : generalCandidates();
    // The completer is the parent, so QCompleter::setModel deletes this model when a later one
    // replaces it. On the early return below it was never set and has to be deleted by hand.
    auto *model = new QStandardItemModel(completer);
    QSet<QString> seen;
    for (const StCompletionItem &item : candidates) {
        // Labels are compared without case and the first one is kept. As keywords come first in
        // the general list, a variable spelled like a keyword gets no second row.
        const QString key = item.label.toUpper();
        if (seen.contains(key))
            continue;
        if (!w.isEmpty() && !item.label.startsWith(w, Qt::CaseInsensitive))
            continue;
        seen.insert(key);
        auto *row = new QStandardItem(completionIcon(item.kind), item.label);
        row->setData(item.insertText, InsertRole);
        row->setData(item.kind, KindRole);
        model->appendRow(row);
    }
    if (parser->isSnippetPrefix(w)) {
        for (const StSnippetCompletion &s : parser->snippetCompletions(w)) {
            // The row shows label and detail, while the text to insert travels in the item data.
            // Choosing it therefore needs no second lookup by label.
            auto *row = new QStandardItem(completionIcon(QStringLiteral("snippet")),
                                          QStringLiteral("%1 - %2").arg(s.label, s.detail));
            row->setData(s.insertText, InsertRole);
            row->setData(QStringLiteral("snippet"), KindRole);
            model->appendRow(row);
        }
    }
    if (model->rowCount() == 0) {
        delete model;
        return;
    }
    completer->setModel(model);
    completer->setCompletionPrefix(w);
    // handleCompletionSelection and insertCompletion act only when the completer's widget is this
    // form, so it must be set before a choice can arrive.
    completer->setWidget(this);
    const QRect rect = cursorRect();
    completer->complete(rect);
    QAbstractItemView *popup = completer->popup();
    // Fallback for when complete() left the popup hidden or without a size: it is placed just
    // below the text cursor with a fixed size.
    if (!popup->isVisible() || popup->size().isEmpty()) {
        popup->move(viewport()->mapToGlobal(rect.bottomLeft()));
        popup->resize(200, 150);
        popup->show();
        popup->raise();
        popup->activateWindow();
    }
}

// Offers snippets alone. The plain string list model carries no insert text, so
// handleCompletionSelection must find the snippet again through the " - " in the label.
void StEditForm::showSnippetPopup(const QString &word)
{
    if (!parser || !codeCompleter())
        return;
    QStringList labels;
    for (const StSnippetCompletion &s : parser->snippetCompletions(word))
        labels << QStringLiteral("%1 - %2").arg(s.label, s.detail);
    if (labels.isEmpty())
        return;
    auto *model = new QStringListModel(labels, completer);
    completer->setModel(model);
    completer->setCompletionPrefix(word);
    completer->setWidget(this);
    completer->complete(cursorRect());
}

// Turns the chosen popup text into an edit. Rows from showCompletions are found by their text and
// carry kind and insert text. Text from showSnippetPopup takes the second path, which looks the
// label up again from the word before the cursor. Anything left over is inserted literally.
void StEditForm::handleCompletionSelection(QString completion)
{
    if (completer->widget() != this)
        return;
    if (auto *model = qobject_cast<QStandardItemModel *>(completer->model())) {
        for (int r = 0; r < model->rowCount(); ++r) {
            const QStandardItem *row = model->item(r);
            if (!row || row->text() != completion)
                continue;
            const QString insert = row->data(InsertRole).toString();
            if (row->data(KindRole).toString() == QLatin1String("snippet"))
                insertSnippet(insert);
            else
                insertCompletion(insert.isEmpty() ? completion : insert);
            return;
        }
    }
    const QStringList parts = completion.split(QStringLiteral(" - "));
    if (completion.contains(QStringLiteral(" - ")) && parts.size() >= 2 && parser) {
        const QString w2 = wordBeforeCursor();
        if (parser->isSnippetPrefix(w2)) {
            for (const StSnippetCompletion &s : parser->snippetCompletions(w2)) {
                if (s.label == parts.first()) {
                    insertSnippet(s.insertText);
                    return;
                }
            }
        }
    }
    insertCompletion(completion);
}

void StEditForm::insertCompletion(QString completion)
{
    if (completer->widget() != this)
        return;
    const QString w = wordUnderCursor();
    // The comparison respects case, so choosing "IF" after typing "if" still replaces the text,
    // while an identical word causes no edit.
    if (completion == w)
        return;
    pendingUndoText = tr("Insert completion");
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor,
                        qMin(int(w.size()), cursor.positionInBlock()));
    cursor.insertText(completion);
    setTextCursor(cursor);
}

// Replaces the typed prefix with the snippet and indents its later lines to the column where the
// prefix began. For "  IF " with the cursor at column 5, i is 4 and s is 2, so columns 2 to 5 are
// replaced and the following lines get two blanks.
void StEditForm::insertSnippet(const QString &body)
{
    pendingUndoText = tr("insert snippet");
    QTextCursor cursor = textCursor();
    const QString text = cursor.block().text();
    const int c = cursor.positionInBlock();
    int i = c;
    while (i > 0 && text.at(i - 1).isSpace())
        --i;
    // With only white space before the cursor there is no prefix to replace, and the cursor column
    // itself becomes the indent.
    int indent = c;
    if (i > 0) {
        int s = i;
        while (s > 0 && isWordChar(text.at(s - 1)))
            --s;
        cursor.setPosition(cursor.block().position() + s);
        cursor.setPosition(cursor.block().position() + c, QTextCursor::KeepAnchor);
        indent = s;
    }
    const QStringList lines = body.split(QLatin1Char('\n'));
    // The first line gets no padding because it starts at the insertion point. Its line break is
    // added even when the body has just one line, whereas the last line of a longer body gets
    // none.
    QString expansion = lines.first() + QLatin1Char('\n');
    const QString pad(indent, QLatin1Char(' '));
    for (int n = 1; n < lines.size(); ++n) {
        expansion += pad + lines.at(n);
        if (n + 1 < lines.size())
            expansion += QLatin1Char('\n');
    }
    cursor.insertText(expansion);
    setTextCursor(cursor);
}
