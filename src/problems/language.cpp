#include "problems/language.h"

#include "problems/settings.h"

int32_t GetLanguageId()
{
    // The setting keeps any number it was given; every value but Polish and Ukrainian is
    // English, so that tag and variant-name translations agree with the texts shown.
    const int32_t nId = g_Settings.LanguageId;
    return nId == kLanguagePolish || nId == kLanguageUkrainian ? nId : kLanguageEnglish;
}

const wchar_t* SelectLanguageText(int32_t nLanguageId, const wchar_t* wszPolish,
                                  const wchar_t* wszEnglish, const wchar_t* wszUkrainian)
{
    if (nLanguageId == kLanguagePolish)
        return wszPolish;
    if (nLanguageId == kLanguageUkrainian)
        return wszUkrainian;
    return wszEnglish;
}

const char* SelectLanguageText(int32_t nLanguageId, const char* szPolish,
                               const char* szEnglish, const char* szUkrainian)
{
    if (nLanguageId == kLanguagePolish)
        return szPolish;
    if (nLanguageId == kLanguageUkrainian)
        return szUkrainian;
    return szEnglish;
}

const wchar_t* GetLanguageText(const wchar_t* wszPolish, const wchar_t* wszEnglish,
                               const wchar_t* wszUkrainian)
{
    return SelectLanguageText(GetLanguageId(), wszPolish, wszEnglish, wszUkrainian);
}

const char* GetLanguageText(const char* szPolish, const char* szEnglish,
                            const char* szUkrainian)
{
    return SelectLanguageText(GetLanguageId(), szPolish, szEnglish, szUkrainian);
}

const wchar_t* GetLanguageText(const TLanguageText& text)
{
    return GetLanguageText(text.m_wszPolish, text.m_wszEnglish, text.m_wszUkrainian);
}
