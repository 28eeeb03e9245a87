// The editor's Format command keeps what programs mean: the compiler makes the same IL from
// the formatted text as from the original.
#include "StCompileFixture.h"

#include <st/editor/StCodeFormatter.h>

namespace {

// Both tests compile against these globals, so a name used in a new program must be declared here
// first. The timer array t is absent because the second test supplies it as instance records.
const char *const kDeclarations =
    "VAR_GLOBAL a : INT AT %D0; b : INT AT %D2; c : INT AT %D4; i : INT AT %D6; d : DINT AT %D10; "
    "r : REAL AT %D20; x : BOOL AT %M0; y : BOOL AT %M1; arr : ARRAY[0..3] OF INT AT %D60; "
    "tm : TIME AT %D50; END_VAR";

// The spacing is uneven on purpose of the check: tokens that touch must keep their meaning once
// spaced. In 16#FF-2#1010 the minus subtracts (255 - 10 = 245), and in INT#5-b it does too, while
// in INT#-5 it belongs to the literal. An := inside a comment is plain text.
const char *const kPrograms[] = {
    "a:=b+c*2; d:=d-1; r:=r*2.0;",
    "IF a<>b THEN\na:=1;\nELSIF a>=c THEN\na:=2; // two\nELSE\na:=-3;\nEND_IF;",
    "IF x\nTHEN\ny:=NOT x;\nEND_IF;",
    "FOR i:=1 TO c BY 2 DO\narr[i MOD 4]:=i;\nEND_FOR;",
    "WHILE x AND NOT y DO\na:=a+1;\nIF a>10 THEN EXIT; END_IF;\nEND_WHILE;",
    "REPEAT\nb:=b*2;\nUNTIL b>=100\nEND_REPEAT;",
    "CASE a OF\n1,2: b:=1;\n3..5: b:=2;\nELSE\nb:=0;\nEND_CASE;",
    "a := MAX(b, c); a := MAX(IN1:=b,IN2:=c);",
    // A sign inside a typed literal; the PLC takes no negative TIME constant.
    "tm:=T#1h30m; tm:=TIME#5ms; a:=INT#-5; r:=1.5E-3*r; a:=16#FF-2#1010; (* note:=1 *)\nx:=a<=b OR y;",
    "(* a multi-line\n   comment, x:=1 *) a:=1;\nb:=a/2; // a//b",
    "GOTO done; a := 1; done: b := 2;",
    "a:=INT#5-b; r:=REAL#1.5E-3-r;",
};

} // namespace

TEST_F(CatalogueTest, FormattedProgramsCompileToTheSameIl)
{
    StCodeFormatter formatter;
    for (const char *program : kPrograms) {
        const QString code = QString::fromUtf8(program);
        StCompile before(QString::fromLatin1(kDeclarations));
        // An original that fails to compile leaves nothing to compare with, so this ends the whole
        // test and the later programs are not tried.
        ASSERT_TRUE(before.compile(code)) << program << "\n" << before.errors.join('\n').toStdString();
        const QString formatted = formatter.format(code);
        StCompile after(QString::fromLatin1(kDeclarations));
        // A failure here is recorded and the loop goes on to the next program.
        EXPECT_TRUE(after.compile(formatted)) << formatted.toStdString() << "\n"
                                              << after.errors.join('\n').toStdString();
        EXPECT_EQ(after.il.toStdString(), before.il.toStdString()) << program << "\n=>\n" << formatted.toStdString();
    }
}

// An element of an array of instances called by its index keeps its call through the format.
TEST_F(CatalogueTest, FormattedCallsOfInstanceArrayElementsCompileToTheSameIl)
{
    StCodeFormatter formatter;
    for (const char *program : {"t[i](IN:=x,PT:=T#1s,Q=>y);", "t[1](IN:=x,PT:=tm);\nIF x THEN t[i+1](IN:=y,PT:=tm); END_IF;"}) {
        const QString code = QString::fromUtf8(program);
        QString il[2];
        // Index 0 is the original and 1 the formatted text, in il as well.
        const QString texts[2] = {code, formatter.format(code)};
        for (int n = 0; n < 2; ++n) {
            StCompile st(QString::fromLatin1(kDeclarations));
            // One record per element, set before compile() so that t[i] and t[1] can be resolved.
            st.instances = {instanceRecord("t[0]", "TON", true, 1), instanceRecord("t[1]", "TON", true, 2),
                            instanceRecord("t[2]", "TON", true, 3)};
            EXPECT_TRUE(st.compile(texts[n])) << texts[n].toStdString() << "\n" << st.errors.join('\n').toStdString();
            il[n] = st.il;
        }
        EXPECT_EQ(il[1].toStdString(), il[0].toStdString()) << program << "\n=>\n" << texts[1].toStdString();
        // Two ILs that both lack the timer call would also be equal, so the original's must be
        // seen to contain it.
        EXPECT_TRUE(il[0].contains("TON@")) << il[0].toStdString();
    }
}
