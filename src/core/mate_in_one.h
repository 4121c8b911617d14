#pragma once
// The mate-in-one test: White to move has a move that checkmates at once. The position is
// unchanged on return; its next ply slot is used as scratch.
struct TChessboard;

bool WhiteHasMateInOne(TChessboard& position);
// The same decisions; in addition notes the mating move in the search context's
// m_MatingMove when the mate came from a move tried on the next ply slot.
bool WhiteHasMateInOneNotingMove(TChessboard& position);
