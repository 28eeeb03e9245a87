#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// One member of an enumeration body.
struct EnumMember
{
    QString name;
    QString value;
    QString comment;
};

// A type name and its complete declaration "TYPE name :\nbody\nEND_TYPE".
using TypeBlock = QPair<QString, QString>;

// Comments are "//" to the end of the line and "(* ... *)", not nested.
bool readCommentAt(const QString &text, int &position, QString *comment);
bool skipCommentAt(const QString &text, int &position);
int skipBlanksAndComments(const QString &text, int position);
QString extractComments(QString &line);
QString leadingCommentText(const QString &text);
bool isIdentifierChar(QChar c);
int keywordLengthAt(const QString &text, int position, const QString &keyword);

QList<TypeBlock> splitTypeBlocks(const QString &text);
QList<TypeBlock> splitTypeDeclarations(const QString &text);
int findTypeDeclarationEnd(const QString &text, int start, int end, int *next);
// The body of one declaration without "TYPE name :" and END_TYPE; name# qualifiers go.
QString stripTypeWrapper(const QString &text, const QString &typeName);
// 0 neither, 1 enumeration, 2 structure.
int classifyTypeBody(const QString &text, const QString &typeName);
// Whether the declaration holds no member: empty, "STRUCT END_STRUCT" or "( )".
bool hasNoTypeMembers(const QString &text, const QString &typeName);

QString formatEnumBody(const QString &text, const QString &headerComment, QString *error);
QString enumBodyParts(const QString &text, QString *defaultValue);
QStringList splitEnumMembers(const QString &text);
bool parseEnumMember(const QString &text, EnumMember *member);
QString enumBodyText(const QList<EnumMember> &members, const QString &defaultValue);
