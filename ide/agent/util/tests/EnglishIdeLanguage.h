#pragma once

#include <app/Global.h>

#include <QTemporaryDir>

// English as the IDE language, in a parameter file of its own, while the object lives.
class EnglishIdeLanguage
{
public:
    EnglishIdeLanguage()
    {
        Global_Param &params = Global::instance()->params;
        m_oldParams = params.filePath();
        params.setFilePath(m_dir.filePath("global_params.xml"));
        (void)params.setValue("LANGUAGE", 0);
    }
    ~EnglishIdeLanguage() { Global::instance()->params.setFilePath(m_oldParams); }
    EnglishIdeLanguage(const EnglishIdeLanguage &) = delete;
    EnglishIdeLanguage &operator=(const EnglishIdeLanguage &) = delete;

private:
    QTemporaryDir m_dir;
    QString m_oldParams;
};
