#pragma once
// Sweeps over all of Black's replies, each answered by a short White mate test.
#include "core/chessboard.h"

// Black to move: every legal reply is answered by a White mate within three plies and at
// least one reply exists; or Black has no reply and is in check. A reply the move maker
// prunes (255) refutes. Replies are made on the next ply slot; the position is unchanged.
bool IsEveryBlackReplyMatedInTwo(TChessboard& position);
