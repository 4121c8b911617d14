#include "heuristics/heuristic_bits.h"

#include <bit>

#include "core/chessboard.h"
#include "parallel/search_context.h"

namespace {

// Names by bit number; null for the three bits without a heuristic.
constexpr const char* kHeuristicNames[32] = {
    "SH_AREKINGSNEAR",
    "SH_SWEEPINGWHITEROOK",
    "SH_KEEPKINGONTHEEDGE",
    "SH_ONECOLORPLAYPOSSIBLE",
    "SH_ZUGZWANGTRIANGLES",
    "SH_DONTLEAVEMAINDIAGONAL",
    "SH_KEEPKINGWITHINEXTEDGE",
    "SH_DONTLETFIGUREUNBLOCK",
    nullptr,
    "SH_FINDFORCEDMATE",
    "SH_DONTRECEDEBLACKKING",
    "SH_DONTLETPROMOTEDQUEENMOVE",
    "SH_KEYLINE",
    "SH_KEYDIAGONAL",
    "SH_SAVEQUEEN/ROOK",
    "SH_DONTLOSEANYFIGURES",
    "SH_DONTLETBLACKQUEENCHECKTWICE",
    "SH_USEBLOCKBLACKPAWNSLEVEL",
    "SH_KEYSQUARE",
    "SH_ASSERTBLACKKINGSURROUNDED",
    "SH_SINGLEQUEENMATE",
    "SH_3MOVESTOMATE",
    "SH_KEYWHITEFIGURE",
    "SH_CAPTUREKNIGHT",
    "SH_SKIPWORSTWHITEMOVES",
    "SH_DONTLETPROMOTEDFIGUREMOVE",
    "SH_KEEPKINGNEARCORNER",
    "SH_SEASNAKE",
    nullptr,
    nullptr,
    "SH_REDUCTIONTOGLOBREGPOS",
    "SH_ZUGZWANG",
};

}  // namespace

const char* GetSpecialHeuristicName(uint32_t nBit)
{
    if (!std::has_single_bit(nBit))
        return "...";
    const char* szName = kHeuristicNames[std::countr_zero(nBit)];
    return szName != nullptr ? szName : "...";
}

std::string GetSpecialHeuristicText(uint32_t /*nBit*/, const TChessboard* /*pPosition*/)
{
    // Minimal form: no parameter texts yet; every heuristic is shown by its name alone.
    return {};
}

uint32_t GetMainLineHeur(const TChessboard& position)
{
    auto nesting = [](const TChessboard& p) {
        return p.context ? p.context->m_SearchData.m_nQuickerMateNesting : uint8_t(0);
    };
    const TChessboard* p = &position;
    if (nesting(*p) == 0)
        return p->Heur;
    while (p->parent && p->parent->parent) {
        p = p->parent->parent;
        if (nesting(*p) == 0)
            return p->Heur;
    }
    return p->Heur;
}
