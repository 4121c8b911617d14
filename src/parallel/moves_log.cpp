#include "parallel/moves_log.h"

#include "core/chessboard.h"

// Minimal form: the moves-log file is not opened yet, so the writers write nothing and the
// logging searches run as the plain ones.
void WriteMoveToMovesLog(TChessboard& child, TMove move, bool bLegal) {
    (void)child, (void)move, (void)bLegal;
}

// Minimal form: see WriteMoveToMovesLog.
void WriteResultToMovesLog(TChessboard& node, int8_t result) { (void)node, (void)result; }

// Minimal form: see WriteMoveToMovesLog.
void WriteTextToMovesLog(TChessboard& node, const char* szText) { (void)node, (void)szText; }
