#include "problems/heuristics_description.h"

#include "core/chessboard.h"
#include "heuristics/heuristic_bits.h"
#include "parallel/search_context.h"
#include "problems/chess_problem.h"

void CollectSetBits(uint32_t nWord, std::set<uint32_t>& bits)
{
    bits.clear();
    for (uint32_t nBit = 1; nBit != 0; nBit <<= 1) {
        if (nWord & nBit)
            bits.insert(nBit);
    }
}

std::string DescribeSpecialHeuristic(uint32_t nBit, const std::string& sParameters)
{
    std::string sItem = GetSpecialHeuristicName(nBit);
    if (!sParameters.empty())
        sItem += "(" + sParameters + ")";
    if (sItem == "SH_KEEPKINGONTHEEDGE(strict)" || sItem == "SH_KEEPKINGONTHEEDGE(STRICT)")
        return "SH_DONTLETKINGMOVE";
    if (sItem == "SH_KEEPKINGONTHEEDGE(ALMOST_STRICT)")
        return "SH_DONTLETKINGMOVE(excptns)";
    return sItem;
}

std::string DescribeSpecialHeuristics(const TChessboard& position, bool bWithQuickMode)
{
    std::string sText;
    std::set<uint32_t> bits;
    CollectSetBits(position.Heur, bits);
    for (const uint32_t nBit : bits) {
        if (!sText.empty())
            sText += ", ";
        sText += DescribeSpecialHeuristic(nBit, GetSpecialHeuristicText(nBit, &position));
    }
    if (bWithQuickMode && position.pass < 2 && position.problem != nullptr
        && !position.problem->m_bSafeMode) {
        if (!sText.empty())
            sText += ", ";
        sText += " QuickMode";
    }
    if (position.context != nullptr && !position.context->m_SearchData.m_bApplyDLFUDynamically)
        sText += " (CannotApplyDLFUDynamically)";
    return sText;
}
