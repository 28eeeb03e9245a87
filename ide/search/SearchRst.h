#pragma once

#include <QList>
#include <QMetaType>
#include <QPointer>
#include <QRegularExpression>
#include <QString>
#include <QTextCursor>

#include <ladder/cells/Element.h>
#include <st/forms/StEditor.h>

#include <QPlainTextEdit>
#include <QTreeView>

#include <memory>

class PutOffBlockView;

// One hit of the find dock. The pointers own nothing; they are resolved
// again from the path, tab and source names before each use.
struct SearchRst
{
    // Kinds of hit.
    enum Kind {
        VarCell = 0,
        TypeCell = 1,
        TypeText = 2,
        VarDeclText = 3,
        StText = 4,
        LadderOperand = 5,
        LadderInstruction = 6,
        BlockDefinition = 7,
    };

    int nType = -1;
    QString strPath;
    int nElementId = -1;
    int nParentRow = -1;
    int nDataRow = -1;
    QList<int> lstRowPath;
    int nCol = -1;
    QString strTab;
    QString strSource;
    int nSubType = 0;   // call box: 1 the called block's name, 2 the instance name
    bool bCannotReplace = false;
    std::shared_ptr<QTextCursor> cursor;
    int nTableRow = 0;
    QRegularExpression regExp;
    QPointer<Element> pElement;
    QPointer<QPlainTextEdit> pVarText;
    QPointer<QTreeView> pFbVarView;
    QPointer<QTreeView> pVarView;
    QPointer<StEditor> pStEditor;
    QPointer<QTreeView> pTypeView;
    QPointer<QPlainTextEdit> pTypeText;
    // A hit in a block whose editor is put off lies in what that editor would show, until the editor is built.
    std::shared_ptr<PutOffBlockView> putOff;
};

using SearchRstPtr = std::shared_ptr<SearchRst>;
using SearchRstList = QList<SearchRstPtr>;

Q_DECLARE_METATYPE(std::shared_ptr<SearchRst>)
