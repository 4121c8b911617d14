#include "solve/root_solve.h"

#include <string>

int8_t SolveProblemRoot(TChessboard& root, uint16_t nPlies, CMoveVector& keys, bool bProposalAllowed)
{
    (void)root;
    (void)nPlies;
    (void)keys;
    (void)bProposalAllowed;
    throw std::string("The mate search is not available in this build.");
}
