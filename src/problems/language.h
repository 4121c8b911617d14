#pragma once
// Language selection: every user-visible text exists in Polish, English and Ukrainian,
// and the setting LanguageId picks one at the point of use.
#include <cstdint>

enum : int32_t {
    kLanguagePolish = 0,
    kLanguageEnglish = 1,
    kLanguageUkrainian = 2,
};

// One user text in the three languages. Tables of texts are arrays of these.
struct TLanguageText {
    const wchar_t* m_wszPolish;
    const wchar_t* m_wszEnglish;
    const wchar_t* m_wszUkrainian;
};

// The language in force: 0 Polish, 2 Ukrainian, anything else English.
int32_t GetLanguageId();

// The text for a language number: Polish for 0, Ukrainian for 2, English otherwise.
const wchar_t* SelectLanguageText(int32_t nLanguageId, const wchar_t* wszPolish,
                                  const wchar_t* wszEnglish, const wchar_t* wszUkrainian);
const char* SelectLanguageText(int32_t nLanguageId, const char* szPolish,
                               const char* szEnglish, const char* szUkrainian);

// The text for the language in force.
const wchar_t* GetLanguageText(const wchar_t* wszPolish, const wchar_t* wszEnglish,
                               const wchar_t* wszUkrainian);
const char* GetLanguageText(const char* szPolish, const char* szEnglish,
                            const char* szUkrainian);
const wchar_t* GetLanguageText(const TLanguageText& text);
