#pragma once
// Material strings of the menu tools over all position types: white Q R B N P, then black
// q r b n p, each letter at or after the one before it.
#include <string>

// Steps the string to the next combination of its length: the last letter that can
// advance does, the letters after it take its new letter; the first letter stays a white
// man; pawn letters only with bPawns. False after the last combination.
bool NextMaterialCombination(std::size_t nLength, std::string& sMaterial, bool bPawns);
// The materials for which no precalculated data is expected (White cannot force mate).
bool IsMaterialWithoutPrecalculatedData(const std::string& sMaterial);
