#pragma once
// For tests that compare the IDE's texts in English: the language a machine's locale would choose (Chinese for
// any locale but English) must not decide what they see.
#include <app/Global.h>

#include <gtest/gtest.h>

#include <memory>

// Holds the IDE's language at English while it lives, then gives back the language it found.
class EnglishIdeLanguage
{
public:
    EnglishIdeLanguage() : m_before(Global::instance()->params.value(QStringLiteral("LANGUAGE")))
    {
        (void)Global::instance()->params.setValue(QStringLiteral("LANGUAGE"), 0);
    }
    ~EnglishIdeLanguage() { (void)Global::instance()->params.setValue(QStringLiteral("LANGUAGE"), m_before); }
    EnglishIdeLanguage(const EnglishIdeLanguage &) = delete;
    EnglishIdeLanguage &operator=(const EnglishIdeLanguage &) = delete;

private:
    QVariant m_before;
};

// A whole test program in English.
class EnglishIdeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { m_language = std::make_unique<EnglishIdeLanguage>(); }
    void TearDown() override { m_language.reset(); }

private:
    std::unique_ptr<EnglishIdeLanguage> m_language;
};
