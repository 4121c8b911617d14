#include "problems/theme_tags.h"

#include <mutex>

namespace {

std::vector<TThemeTagRow> BuildThemeTagTable()
{
    // Polish, English, Ukrainian.
    static const wchar_t* const kRows[][3] = {
        {L"roszada", L"castling", L"рокіровка"},
        {L"roszada długa", L"castling long", L"довга рокіровка"},
        {L"roszada krótka", L"castling short", L"коротка рокіровка"},
        {L"ustawienie kręgli", L"skittles setup", L"розстановка кеглів"},
        {L"wąż morski", L"sea snake", L"морський змій"},
        {L"wąż morski", L"sea snake", L"морський змій"},
        {L"unikanie pata", L"stalemate avoidance", L"уникнення пату"},
        {L"zagrożenie patem", L"stalemate avoidance", L"загроза пату"},
        {L"wahadło", L"pendulum", L"маятник"},
        {L"podpromocja na gońca", L"underpromotion to Bishop", L"слабке перетворення на слона"},
        {L"podpromocja na skoczka", L"underpromotion to Knight", L"слабке перетворення на коня"},
        {L"podpromocja na wieżę", L"underpromotion to Rook", L"слабке перетворення на туру"},
        {L"podpromocja na gońca (wielokrotna)", L"underpromotion to Bishop (multiple)", L"слабке перетворення на слона (багаторазове)"},
        {L"podpromocja na skoczka (wielokrotna)", L"underpromotion to Knight (multiple)", L"слабке перетворення на коня (багаторазове)"},
        {L"podpromocja na czarnego skoczka (wielokrotna)", L"underpromotion to Black Knight (multiple)", L"слабке перетворення на чорного коня (багаторазове)"},
        {L"podpromocja na wieżę (wielokrotna)", L"underpromotion to Rook (multiple)", L"слабке перетворення на туру (багаторазове)"},
        {L"podpromocja na czarną wieżę (wielokrotna)", L"underpromotion to Black Rook (multiple)", L"слабке перетворення на чорну туру (багаторазове)"},
        {L"promocja na hetmana (wielokrotna)", L"promotion to Queen (multiple)", L"перетворення на ферзя (багаторазове)"},
        {L"promocja na czarnego hetmana (wielokrotna)", L"promotion to Black Queen (multiple)", L"перетворення на чорного ферзя (багаторазове)"},
        {L"podwójny szach", L"double check", L"подвійний шах"},
        {L"znaczna ofiara", L"considerable sacrifice", L"значна жертва"},
        {L"pozycja symetryczna", L"symmetrical position", L"симетрична позиція"},
        {L"mat idealny", L"ideal mate", L"ідеальний мат"},
        {L"mat wzorowy", L"model mate", L"зразковий мат"},
        {L"Zygfryd (wieża)", L"Siegfried (Rook)", L"Зігфрід (тура)"},
        {L"Zygfryd (hetman)", L"Siegfried (Queen)", L"Зігфрід (ферзь)"},
        {L"Zygfryd (goniec)", L"Siegfried (Bishop)", L"Зігфрід (слон)"},
        {L"mat zduszony", L"smothered mate", L"спертий мат"},
        {L"wzajemny zugzwang", L"dual zugzwang", L"взаємний цугцванг"},
        {L"mat pionem", L"pawn mate", L"мат пішаком"},
        {L"cyfry/litery", L"scaccografia/letters/digits", L"шахографія/літери/цифри"},
        {L"pozycja nielegalna", L"illegal position", L"нелегальна позиція"},
        {L"schodki", L"staircase", L"сходи"},
        {L"Plachutta", L"Plachutta", L"Плахутта"},
        {L"Plachutta/Novotny", L"Plachutta/Novotny", L"Плахутта/Новотний"},
        {L"Plachutta/Novotny blokowanie + kontrblokowanie", L"Plachutta/Novotny blocking + counterblocking", L"Плахутта/Новотний блокування + контрблокування"},
        {L"kontrblokowanie (Plachutta/Novotny)", L"counterblocking (Plachutta/Novotny)", L"контрблокування (Плахутта/Новотний)"},
        {L"ruchy jednego piona", L"one pawn's moves", L"ходи одного пішака"},
        {L"materiał z promocji na szachownicy", L"promoted material on board", L"перетворений матеріал на дошці"},
        {L"bicie w przelocie", L"en passant", L"взяття на проході"},
        {L"marsz piona", L"the pawn's march", L"марш пішака"},
        {L"przełamanie pionowe", L"pawn break", L"пішаковий прорив"},
        {L"zamiana miejsc", L"change of places", L"зміна місць"},
        {L"totalna bierność :)", L"total passivity", L"повна пасивність"},
        {L"Feniks", L"Phoenix", L"Фенікс"},
        {L"ulubione", L"favourites", L"улюблені"},
        {L"ruchy po przekątnej", L"moves on diagonal", L"ходи по діагоналі"},
        {L"zamurowanie", L"bricking up", L"замурування"},
        {L"zamurowanie figury", L"bricking up a figure", L"замурування фігури"},
        {L"marsz króla", L"King's walk", L"марш короля"},
        {L"odciąganie", L"pulling away", L"відволікання"},
        {L"zderoszowanie", L"decastling", L"дерокіровка"},
    };
    static_assert(sizeof(kRows) / sizeof(kRows[0]) == 52);
    std::vector<TThemeTagRow> table;
    for (const auto& row : kRows)
        table.push_back({row[0], row[1], row[2]});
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
