#include "problems/theme_tags.h"

#include <mutex>

namespace {

std::vector<TThemeTagRow> BuildThemeTagTable()
{
    // Polish, English; the Ukrainian names are filled from the English ones.
    static const wchar_t* const kRows[][2] = {
        {L"roszada", L"castling"},
        {L"roszada długa", L"castling long"},
        {L"roszada krótka", L"castling short"},
        {L"ustawienie kręgli", L"skittles setup"},
        {L"wąż morski", L"sea snake"},
        {L"wąż morski", L"sea snake"},
        {L"unikanie pata", L"stalemate avoidance"},
        {L"zagrożenie patem", L"stalemate avoidance"},
        {L"wahadło", L"pendulum"},
        {L"podpromocja na gońca", L"underpromotion to Bishop"},
        {L"podpromocja na skoczka", L"underpromotion to Knight"},
        {L"podpromocja na wieżę", L"underpromotion to Rook"},
        {L"podpromocja na gońca (wielokrotna)", L"underpromotion to Bishop (multiple)"},
        {L"podpromocja na skoczka (wielokrotna)", L"underpromotion to Knight (multiple)"},
        {L"podpromocja na czarnego skoczka (wielokrotna)", L"underpromotion to Black Knight (multiple)"},
        {L"podpromocja na wieżę (wielokrotna)", L"underpromotion to Rook (multiple)"},
        {L"podpromocja na czarną wieżę (wielokrotna)", L"underpromotion to Black Rook (multiple)"},
        {L"promocja na hetmana (wielokrotna)", L"promotion to Queen (multiple)"},
        {L"promocja na czarnego hetmana (wielokrotna)", L"promotion to Black Queen (multiple)"},
        {L"podwójny szach", L"double check"},
        {L"znaczna ofiara", L"considerable sacrifice"},
        {L"pozycja symetryczna", L"symmetrical position"},
        {L"mat idealny", L"ideal mate"},
        {L"mat wzorowy", L"model mate"},
        {L"Zygfryd (wieża)", L"Siegfried (Rook)"},
        {L"Zygfryd (hetman)", L"Siegfried (Queen)"},
        {L"Zygfryd (goniec)", L"Siegfried (Bishop)"},
        {L"mat zduszony", L"smothered mate"},
        {L"wzajemny zugzwang", L"dual zugzwang"},
        {L"mat pionem", L"pawn mate"},
        {L"cyfry/litery", L"scaccografia/letters/digits"},
        {L"pozycja nielegalna", L"illegal position"},
        {L"schodki", L"staircase"},
        {L"Plachutta", L"Plachutta"},
        {L"Plachutta/Novotny", L"Plachutta/Novotny"},
        {L"Plachutta/Novotny blokowanie + kontrblokowanie", L"Plachutta/Novotny blocking + counterblocking"},
        {L"kontrblokowanie (Plachutta/Novotny)", L"counterblocking (Plachutta/Novotny)"},
        {L"ruchy jednego piona", L"one pawn's moves"},
        {L"materiał z promocji na szachownicy", L"promoted material on board"},
        {L"bicie w przelocie", L"en passant"},
        {L"marsz piona", L"the pawn's march"},
        {L"przełamanie pionowe", L"pawn break"},
        {L"zamiana miejsc", L"change of places"},
        {L"totalna bierność :)", L"total passivity"},
        {L"Feniks", L"Phoenix"},
        {L"ulubione", L"favourites"},
        {L"ruchy po przekątnej", L"moves on diagonal"},
        {L"zamurowanie", L"bricking up"},
        {L"zamurowanie figury", L"bricking up a figure"},
        {L"marsz króla", L"King's walk"},
        {L"odciąganie", L"pulling away"},
        {L"zderoszowanie", L"decastling"},
    };
    static_assert(sizeof(kRows) / sizeof(kRows[0]) == 52);
    std::vector<TThemeTagRow> table;
    for (const auto& row : kRows)
        table.push_back({row[0], row[1], L""});
    return table;
}

std::once_flag FillOnce;

}  // namespace

std::vector<TThemeTagRow> ThemeTagTable = BuildThemeTagTable();
std::array<std::set<std::wstring>, 3> KnownThemeTags;

void FillKnownThemeTags()
{
    std::call_once(FillOnce, [] {
        for (TThemeTagRow& row : ThemeTagTable) {
            if (row[2].empty())
                row[2] = row[1];
            for (size_t i = 0; i < 3; ++i)
                KnownThemeTags[i].insert(row[i]);
        }
    });
}

bool TranslateThemeTag(const std::wstring& wsTag, int32_t i, int32_t a, std::wstring& wsOut)
{
    if (i < 0 || i > 2 || a < 0 || a > 2 || KnownThemeTags[static_cast<size_t>(i)].count(wsTag) == 0)
        return false;
    wsOut.clear();
    for (const TThemeTagRow& row : ThemeTagTable)
        if (row[static_cast<size_t>(i)] == wsTag) {
            wsOut = row[static_cast<size_t>(a)];
            break;
        }
    return true;
}
