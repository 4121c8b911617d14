#pragma once
// Theme tags: tags that name a known chess-composition theme follow the language of the
// user interface. The table gives each theme's name per language (column = language
// number: 0 Polish, 1 English, 2 Ukrainian).
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

using TThemeTagRow = std::array<std::wstring, 3>;

// The theme names in table order (rows may repeat). Filled before main runs; a row
// without a Ukrainian name would take the English one in FillKnownThemeTags.
extern std::vector<TThemeTagRow> ThemeTagTable;
// Per language the set of theme names of its column.
extern std::array<std::set<std::wstring>, 3> KnownThemeTags;

// Completes the table (an empty Ukrainian name takes the English one) and fills the sets.
// Called once before the first problem file is read; later calls change nothing.
void FillKnownThemeTags();

// When the tag is a theme name of language i, its name in language a (column a of the
// first row whose column i equals the tag exactly, empty when none) goes to wsOut: true.
bool TranslateThemeTag(const std::wstring& wsTag, int32_t i, int32_t a, std::wstring& wsOut);
