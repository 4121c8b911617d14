// Captions of the message boxes of the precalculated data, in the three languages.
#pragma once

#include "problems/language.h"

inline constexpr TLanguageText kCaptionQuestion = {L"Pytanie", L"Question", L"Питання"};
inline constexpr TLanguageText kCaptionInformation = {L"Informacja", L"Information", L"Інформація"};
inline constexpr TLanguageText kCaptionError = {L"Błąd", L"Error", L"Помилка"};
inline constexpr TLanguageText kCaptionWarning = {L"Ostrzeżenie", L"Warning", L"Попередження"};
inline constexpr TLanguageText kCaptionInfo = {L"Info", L"Info", L"Інфо"};
