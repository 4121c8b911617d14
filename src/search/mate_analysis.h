#pragma once
// Mate grades and threats of a position, asked outside the search proper (the board
// display, move texts, result reports). Every routine works on copies in the ply slots of
// the position's search context and leaves the position itself as it was.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/checkmate.h"
#include "core/chessboard.h"
#include "core/move.h"

inline constexpr uint8_t MATE_GRADE_NONE = 0;
inline constexpr uint8_t MATE_GRADE_PLAIN = 1;
inline constexpr uint8_t MATE_GRADE_MODEL = 2;
inline constexpr uint8_t MATE_GRADE_IDEAL = 3;

// One threatening White move with its long-notation text.
struct TThreatMove {
    TMove move;
    std::string text;
};

// Threats by their length in plies (1, 3, 5, 7: mate in plies / 2 + 1 moves). The caller
// owns the map and may pass it to several calls; moves are appended.
struct TThreatMap : std::map<uint16_t, std::vector<TThreatMove>> {};

// 0 no mate, 1 mate, and for Black mated with bGrade 2 model mate, 3 ideal mate.
uint8_t IsCheckmate(TChessboard& position, bool bGrade);
// Black is mated: 0 plain, 1 model, 2 ideal.
uint8_t ClassifyMate(const TChessboard& position);
// The square of the black piece that the white slider on `square` pins against the black
// king; 0 when none.
uint8_t GetSquarePinnedBySlider(const TChessboard& position, uint8_t square);
// Black to move: White's mates in 1..4 moves if Black could pass, shortest only; the
// number of threat moves recorded in the map.
uint32_t AnalyseThreat(TChessboard& position, uint16_t maxPlies, TThreatMap& threats);
// White to move (after Black's pass): the same search.
uint32_t FindThreats(TChessboard& position, uint16_t maxPlies, TThreatMap& threats);
// White to move: the threat of the move (0 when it mates or the position has 1 ply).
uint32_t AnalyseMoveThreat(TChessboard& position, TMove move, TThreatMap& threats);

// White to move: White mates at once, or promotes to a queen that Black cannot take.
bool HasMateInOneOrSafeQueenPromotion(TChessboard& position);
