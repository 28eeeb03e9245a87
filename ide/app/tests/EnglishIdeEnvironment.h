#pragma once
// Test programs that compare the IDE's texts in English: the language a machine's locale would choose
// (Chinese for any locale but English) must not decide what they see. A test that wants Chinese sets it.
#include <app/Global.h>

#include <gtest/gtest.h>

class EnglishIdeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { (void)Global::instance()->params.setValue(QStringLiteral("LANGUAGE"), 0); }
};

inline const ::testing::Environment *const englishIdeEnvironment =
    ::testing::AddGlobalTestEnvironment(new EnglishIdeEnvironment);
