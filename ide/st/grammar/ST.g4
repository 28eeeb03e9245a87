// Structured Text, compiler grammar.
// Token types are numbered in the order of the non-fragment lexer rules below and are
// tested by number by the parser's callers: never reorder, insert or drop a lexer rule.
// The tool has no case-insensitive option, so keywords are spelled with letter fragments.
grammar ST;

// ---------------------------------------------------------------- entry and section rules

startRule
    : (typeDecl | interfaceDecl | configurationDecl)* (program | function | functionBlock)*
    ;

typeSection : typeDecl* ;

varSection : varBlock* ;

codeSection : statementList ;

varSectionStrict : varSection EOF ;

typeSectionStrict : typeSection EOF ;

codeSectionStrict : codeSection EOF ;

checkVarPollutionByType : varSection ;

checkTypePollution : typeSection ;

checkTypeUsagePollution : typeName ;

// ---------------------------------------------------------------- program organisation units

program : PROGRAM ID varBlock* statementList END_PROGRAM ;

function : FUNCTION ID (COLON typeName)? varBlock* statementList END_FUNCTION ;

functionBlock
    : FUNCTION_BLOCK ID (EXTENDS ID)? varBlock* (methodDecl | propertyDecl)* statementList END_FUNCTION_BLOCK
    ;

methodDecl : METHOD ID (COLON typeName)? varBlock* statementList END_METHOD ;

propertyDecl : PROPERTY ID COLON typeName END_PROPERTY ;

interfaceDecl : INTERFACE ID END_INTERFACE ;

// ---------------------------------------------------------------- types

typeDecl : TYPE ID COLON dataTypeSpec END_TYPE SEMI ;

dataTypeSpec
    : enumType
    | structType
    | subrangeType
    | arrayTypeSpec
    | POINTER TO dataTypeSpec
    | REFERENCE TO dataTypeSpec
    | typeName
    ;

enumType : LPAREN enumElementList RPAREN ;

enumElementList : enumElement (COMMA enumElement)* ;

enumElement : ID (ASSIGN expression)? ;

structType : STRUCT structDecl+ END_STRUCT ;

structDecl : ID COLON dataTypeSpec (ASSIGN expression)? SEMI ;

subrangeType : typeName LPAREN (PLUS | MINUS)? constant DOTDOT (PLUS | MINUS)? constant RPAREN ;

arrayTypeSpec
    : ARRAY LBRACK expression DOTDOT expression (COMMA expression DOTDOT expression)* RBRACK OF dataTypeSpec
    ;

// ---------------------------------------------------------------- configurations

configurationDecl : CONFIGURATION ID resourceDecl+ END_CONFIGURATION ;

resourceDecl : RESOURCE ID ON ID varBlock* varConfigDecl? programInstance+ END_RESOURCE ;

varConfigDecl : VAR_CONFIG configVarDecl+ END_VAR ;

configVarDecl : instancePath DOT ID AT ADDRESS COLON typeName (ASSIGN expression)? SEMI ;

instancePath : ID (DOT ID)* ;

programInstance : PROGRAM ID COLON ID SEMI ;

// ---------------------------------------------------------------- declarations and type names

varBlock
    : (VAR | VAR_INPUT | VAR_OUTPUT | VAR_IN_OUT | VAR_TEMP | VAR_GLOBAL | VAR_EXTERNAL | VAR_ACCESS
       | VAR_CONSTANT | VAR CONSTANT) (RETAIN | NON_RETAIN)? varDecl* END_VAR
    ;

varDecl
    : identifierList COLON dataTypeSpec (RETAIN | NON_RETAIN)? (AT ADDRESS)? (ASSIGN expression)? SEMI
    ;

identifierList : ID (COMMA ID)* ;

builtinTypeName
    : BOOL_TYPE
    | SINT_TYPE
    | USINT_TYPE
    | INT_TYPE
    | UINT_TYPE
    | DINT_TYPE
    | UDINT_TYPE
    | LINT_TYPE
    | ULINT_TYPE
    | REAL_TYPE
    | LREAL_TYPE
    | TIME_TYPE
    | LTIME_TYPE
    | DATE_TYPE
    | TIME_OF_DAY_TYPE
    | DT_TYPE
    | LTD_TYPE
    | TOD_TYPE
    | (STRING_TYPE | WSTRING_TYPE) (LBRACK expression RBRACK)?
    | BYTE_TYPE
    | WORD_TYPE
    | DWORD_TYPE
    | LWORD_TYPE
    | ANY_TYPE
    ;

typeName
    : builtinTypeName
    | ID
    ;

// ---------------------------------------------------------------- statements

statementList : statement* ;

caseStatementList : caseBodyStatement* ;

caseBodyStatement
    : assignmentStmt
    | ifStmt
    | caseStmt
    | forStmt
    | whileStmt
    | repeatStmt
    | callStmt
    | exitStmt
    | continueStmt
    | returnStmt
    | gotoStmt
    | assertStmt
    | emptyStmt
    ;

variable : ID DEREF? (DOT ID DEREF? | arrayAccess DEREF?)* ;

sizeofTarget
    : variable
    | builtinTypeName
    ;

statement
    : assignmentStmt
    | ifStmt
    | caseStmt
    | forStmt
    | whileStmt
    | repeatStmt
    | callStmt
    | exitStmt
    | continueStmt
    | returnStmt
    | gotoStmt
    | labelStmt
    | assertStmt
    | emptyStmt
    ;

assignmentStmt : variable (ASSIGN | REF_ASSIGN) expression SEMI ;

ifStmt
    : IF expression THEN statementList (ELSIF expression THEN statementList)* (ELSE statementList)? END_IF SEMI
    ;

caseStmt : CASE expression OF caseElement+ (ELSE caseStatementList)? END_CASE SEMI ;

caseElement : caseLabel COLON caseStatementList ;

caseLabel : caseLabelItem (COMMA caseLabelItem)* ;

caseLabelItem
    : (PLUS | MINUS)? constant
    | typedLiteral
    | ID
    | (PLUS | MINUS)? constant DOTDOT (PLUS | MINUS)? constant
    ;

forStmt : FOR variable ASSIGN expression TO expression (BY expression)? DO statementList END_FOR SEMI ;

whileStmt : WHILE expression DO statementList END_WHILE SEMI ;

repeatStmt : REPEAT statementList UNTIL expression END_REPEAT SEMI ;

callStmt : (CALL? ID arrayAccess? | SUPER) LPAREN parameterList? RPAREN SEMI ;

parameterList : argument (COMMA argument)* ;

argument
    : ID ASSIGN expression
    | ID ARROW variable
    | expression
    ;

exitStmt : EXIT SEMI ;

continueStmt : CONTINUE SEMI ;

returnStmt : RETURN expression? SEMI ;

gotoStmt : GOTO ID SEMI ;

labelStmt : ID COLON ;

assertStmt : ASSERT expression SEMI ;

emptyStmt : SEMI ;

// ---------------------------------------------------------------- expressions

expression
    : expression OR logicalAndExpr
    | expression XOR logicalAndExpr
    | logicalAndExpr
    ;

logicalAndExpr
    : logicalAndExpr AND equalityExpr
    | equalityExpr
    ;

equalityExpr
    : equalityExpr EQ relationalExpr
    | equalityExpr NEQ relationalExpr
    | relationalExpr
    ;

relationalExpr
    : relationalExpr LT additiveExpr
    | relationalExpr GT additiveExpr
    | relationalExpr LTE additiveExpr
    | relationalExpr GTE additiveExpr
    | additiveExpr
    ;

additiveExpr
    : additiveExpr PLUS multiplicativeExpr
    | additiveExpr MINUS multiplicativeExpr
    | multiplicativeExpr
    ;

multiplicativeExpr
    : multiplicativeExpr MUL powerExpr
    | multiplicativeExpr DIV powerExpr
    | multiplicativeExpr MOD powerExpr
    | powerExpr
    ;

powerExpr : unaryExpr (POWER powerExpr)? ;

unaryExpr
    : (PLUS | MINUS | NOT) unaryExpr
    | primaryExpr
    ;

primaryExpr
    : constant
    | variable
    | typedLiteral
    | anyToAnyConversion
    | functionCall
    | ADR LPAREN variable RPAREN
    | (SIZEOF | LOWER_BOUND | UPPER_BOUND) LPAREN sizeofTarget (COMMA expression)? RPAREN
    | THIS
    | arrayLiteral
    | structLiteral
    | LPAREN expression RPAREN
    ;

typedLiteral : (builtinTypeName | ID) HASH ((PLUS | MINUS)? constant | ID) ;

arrayLiteral : LBRACK expression (COMMA expression)* RBRACK ;

structLiteral
    : LPAREN (ID ASSIGN expression (COMMA structElement)* | expression (COMMA structElement)+) RPAREN
    ;

structElement
    : ID ASSIGN expression
    | expression
    ;

anyToAnyConversion : ANY_TO_ANY_FUNC LPAREN parameterList? RPAREN ;

arrayAccess : LBRACK expression (COMMA expression)* RBRACK ;

functionCall : ID LPAREN parameterList? RPAREN ;

constant
    : BOOL_LITERAL
    | REAL_LITERAL
    | INT_LITERAL
    | HEX_LITERAL
    | BINARY_LITERAL
    | OCTAL_LITERAL
    | OCTAL_ADDRESS
    | DECIMAL_ADDRESS
    | STRING_LITERAL
    | WSTRING_LITERAL
    | TIME_LITERAL
    | DATE_LITERAL
    | TIME_OF_DAY_LITERAL
    | DATE_AND_TIME_LITERAL
    ;

// ================================================================ lexer

// Types 1 to 25: operators and punctuation.
ASSIGN : ':=' ;
REF_ASSIGN : 'REF=' ;
COLON : ':' ;
SEMI : ';' ;
COMMA : ',' ;
LPAREN : '(' ;
RPAREN : ')' ;
LBRACK : '[' ;
RBRACK : ']' ;
DEREF : '^' ;
EQ : '=' ;
NEQ : '<>' ;
LT : '<' ;
GT : '>' ;
LTE : '<=' ;
GTE : '>=' ;
PLUS : '+' ;
MINUS : '-' ;
MUL : '*' ;
DIV : '/' ;
DOTDOT : '..' ;
DOT : '.' ;
HASH : '#' ;
ARROW : '=>' ;
POWER : '**' ;

// Types 26 to 101: keywords.
PROGRAM : P R O G R A M ;
END_PROGRAM : E N D '_' P R O G R A M ;
FUNCTION : F U N C T I O N ;
END_FUNCTION : E N D '_' F U N C T I O N ;
FUNCTION_BLOCK : F U N C T I O N '_' B L O C K ;
END_FUNCTION_BLOCK : E N D '_' F U N C T I O N '_' B L O C K ;
TYPE : T Y P E ;
END_TYPE : E N D '_' T Y P E ;
ENUM : E N U M ;
STRUCT : S T R U C T ;
END_STRUCT : E N D '_' S T R U C T ;
ARRAY : A R R A Y ;
OF : O F ;
VAR : V A R ;
VAR_INPUT : V A R '_' I N P U T ;
VAR_OUTPUT : V A R '_' O U T P U T ;
VAR_IN_OUT : V A R '_' I N '_' O U T ;
VAR_TEMP : V A R '_' T E M P ;
VAR_GLOBAL : V A R '_' G L O B A L ;
VAR_EXTERNAL : V A R '_' E X T E R N A L ;
VAR_ACCESS : V A R '_' A C C E S S ;
VAR_CONSTANT : V A R '_' C O N S T A N T ;
CONSTANT : C O N S T A N T ;
END_VAR : E N D '_' V A R ;
IF : I F ;
THEN : T H E N ;
ELSIF : E L S I F ;
ELSE : E L S E ;
END_IF : E N D '_' I F ;
CASE : C A S E ;
END_CASE : E N D '_' C A S E ;
FOR : F O R ;
TO : T O ;
BY : B Y ;
DO : D O ;
END_FOR : E N D '_' F O R ;
WHILE : W H I L E ;
END_WHILE : E N D '_' W H I L E ;
REPEAT : R E P E A T ;
UNTIL : U N T I L ;
END_REPEAT : E N D '_' R E P E A T ;
CALL : C A L L ;
EXIT : E X I T ;
CONTINUE : C O N T I N U E ;
RETURN : R E T U R N ;
GOTO : G O T O ;
ASSERT : A S S E R T ;
POINTER : P O I N T E R ;
REFERENCE : R E F E R E N C E ;
ADR : A D R ;
MOD : M O D ;
AND : A N D ;
OR : O R ;
XOR : X O R ;
NOT : N O T ;
RETAIN : R E T A I N ;
NON_RETAIN : N O N '_' R E T A I N ;
CONFIGURATION : C O N F I G U R A T I O N ;
END_CONFIGURATION : E N D '_' C O N F I G U R A T I O N ;
RESOURCE : R E S O U R C E ;
END_RESOURCE : E N D '_' R E S O U R C E ;
VAR_CONFIG : V A R '_' C O N F I G ;
INTERFACE : I N T E R F A C E ;
END_INTERFACE : E N D '_' I N T E R F A C E ;
EXTENDS : E X T E N D S ;
METHOD : M E T H O D ;
END_METHOD : E N D '_' M E T H O D ;
PROPERTY : P R O P E R T Y ;
END_PROPERTY : E N D '_' P R O P E R T Y ;
THIS : T H I S ;
SUPER : S U P E R ;
AT : A T ;
ON : O N ;
SIZEOF : S I Z E O F ;
LOWER_BOUND : L O W E R '_' B O U N D ;
UPPER_BOUND : U P P E R '_' B O U N D ;

// Type 102: conversion function names such as INT_TO_REAL.
ANY_TO_ANY_FUNC : TYPE_KEYWORD '_' T O '_' TYPE_KEYWORD ;

// Types 103 to 127: elementary type keywords.
BOOL_TYPE : B O O L ;
SINT_TYPE : S I N T ;
USINT_TYPE : U S I N T ;
INT_TYPE : I N T ;
UINT_TYPE : U I N T ;
DINT_TYPE : D I N T ;
UDINT_TYPE : U D I N T ;
LINT_TYPE : L I N T ;
ULINT_TYPE : U L I N T ;
REAL_TYPE : R E A L ;
LREAL_TYPE : L R E A L ;
TIME_TYPE : T I M E ;
LTIME_TYPE : L T I M E ;
DATE_TYPE : D A T E ;
TIME_OF_DAY_TYPE : T I M E '_' O F '_' D A Y ;
DT_TYPE : D T ;
LTD_TYPE : L D T ;
TOD_TYPE : T O D ;
STRING_TYPE : S T R I N G ;
WSTRING_TYPE : W S T R I N G ;
BYTE_TYPE : B Y T E ;
WORD_TYPE : W O R D ;
DWORD_TYPE : D W O R D ;
LWORD_TYPE : L W O R D ;
ANY_TYPE : A N Y ;

// Types 128 to 141: literals and the two address forms that only serve inside ADDRESS.
BOOL_LITERAL : T R U E | F A L S E ;
REAL_LITERAL
    : (DIGIT+ DOT DIGIT* | DIGIT* DOT DIGIT+ | DIGIT+) [Ee] [+-]? DIGIT+
    | DIGIT+ DOT DIGIT+
    ;
INT_LITERAL : DIGIT+ ;
HEX_LITERAL : ('0' 'x' | '1' '6' '#') [0-9A-Fa-f_]+ ;
BINARY_LITERAL : '2' '#' [01_]+ ;
OCTAL_LITERAL : '8' '#' [0-7_]+ ;
OCTAL_ADDRESS : [0-7] ([0-7]? [0-7]?)? ;
DECIMAL_ADDRESS : DIGIT (DIGIT? DIGIT? DIGIT?)? ;
STRING_LITERAL : '\'' (STRING_ESCAPE | ~['])* '\'' ;
WSTRING_LITERAL : '"' (WSTRING_ESCAPE | ~["])* '"' ;
TIME_LITERAL
    : (T I M E '#' | T '#') '-'? DIGIT+ ('.' DIGIT+)? (D | H | M | S | M S | U S | N S)
      ('_'? DIGIT+ ('.' DIGIT+)? (D | H | M | S | M S | U S | N S))*
    ;
DATE_LITERAL : (D A T E '#' | D '#') DIGIT DIGIT DIGIT DIGIT '-' DIGIT DIGIT '-' DIGIT DIGIT ;
TIME_OF_DAY_LITERAL
    : (T I M E '_' O F '_' D A Y '#' | T O D '#') DIGIT DIGIT ':' DIGIT DIGIT ':' DIGIT DIGIT ('.' DIGIT+)?
    ;
DATE_AND_TIME_LITERAL
    : (D A T E '_' A N D '_' T I M E '#' | D T '#') DIGIT DIGIT DIGIT DIGIT '-' DIGIT DIGIT '-' DIGIT DIGIT
      '-' DIGIT DIGIT ':' DIGIT DIGIT ':' DIGIT DIGIT ('.' DIGIT+)?
    ;

fragment STRING_ESCAPE : '$' ([$'LNPRT] | HEX_DIGIT HEX_DIGIT) ;
fragment WSTRING_ESCAPE : '$' (["$LNPRT] | HEX_DIGIT HEX_DIGIT) ;
fragment HEX_DIGIT : [0-9A-Fa-f] ;

// Types 142 to 146.
ADDRESS
    : '%' ([IMQ] [BDWX]? DECIMAL_ADDRESS ('.' DECIMAL_ADDRESS)? | 'D' DECIMAL_ADDRESS | [XY] OCTAL_ADDRESS | 'M' DECIMAL_ADDRESS)
    ;
ID : (LETTER | '_') (LETTER | DIGIT | '_')* ;
WS : [ \t\r\n]+ -> skip ;
LINE_COMMENT : '/' '/' ~[\r\n]* -> channel(HIDDEN) ;
BLOCK_COMMENT : '(' '*' .*? '*' ')' -> channel(HIDDEN) ;

fragment A : [Aa] ;
fragment B : [Bb] ;
fragment C : [Cc] ;
fragment D : [Dd] ;
fragment E : [Ee] ;
fragment F : [Ff] ;
fragment G : [Gg] ;
fragment H : [Hh] ;
fragment I : [Ii] ;
fragment J : [Jj] ;
fragment K : [Kk] ;
fragment L : [Ll] ;
fragment M : [Mm] ;
fragment N : [Nn] ;
fragment O : [Oo] ;
fragment P : [Pp] ;
fragment Q : [Qq] ;
fragment R : [Rr] ;
fragment S : [Ss] ;
fragment T : [Tt] ;
fragment U : [Uu] ;
fragment V : [Vv] ;
fragment W : [Ww] ;
fragment X : [Xx] ;
fragment Y : [Yy] ;
fragment Z : [Zz] ;

fragment TYPE_KEYWORD
    : B O O L | S I N T | U S I N T | I N T | U I N T | D I N T | U D I N T | L I N T | U L I N T
    | R E A L | L R E A L | T I M E | L T I M E | D A T E | T I M E '_' O F '_' D A Y | D T | L D T
    | T O D | S T R I N G | W S T R I N G | B Y T E | W O R D | D W O R D | L W O R D
    ;
fragment LETTER : [A-Za-z] ;
fragment DIGIT : [0-9] ;
