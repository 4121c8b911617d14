#pragma once
// The per-thread store of a search: one position slot per ply, scratch slots, and the
// run's settings and working state (TSearchData). A search never allocates positions
// while it searches; it copies the child of a node into the slot of the node's ply.
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

#include "core/chessboard.h"
#include "core/move.h"
#include "platform/sync.h"
#include "search/zugzwang_triangles.h"

// The plain part of a search thread's data: copied as one block when a context is
// cloned (pointer members are then shared, not duplicated).
struct TSearchDataBlock {
    static constexpr uint16_t PLY_SLOTS = 600;
    static constexpr uint16_t NO_SCRATCH_SLOT = 0xFFFF;

    TChessboard* m_pOwnerPos = nullptr;  // the position that owns this context
    TChessboard* m_pRootPos = nullptr;   // top of the parent chain of the searched positions
    // While not NO_SCRATCH_SLOT, children of nodes with at most this many plies remaining
    // go to this scratch slot instead of their ply slot.
    uint16_t m_nScratchSlot = NO_SCRATCH_SLOT;
    int16_t m_nThreadIndex = 0;
    // 0 run, 1 hold, 2 or more: the branch is abandoned (nothing is stored).
    uint8_t m_chCancelState = 0;
    // Set when a stop request ended a search of this context: its "no mate" answers are
    // then no verdict. Cleared at the start of a run.
    uint8_t m_bRunStopped = 0;
    // The pass without heuristics may run (the root solves end before it when 0).
    uint8_t m_bRunPass2 = 1;
    uint8_t m_nThreadsPerLevel = 1;
    TMove m_CurrentRootMove = {0, 0, 0, 0};
    uint8_t m_nHeurTestNesting = 0;
    uint8_t m_nQuickerMateNesting = 0;
    uint8_t m_nIncreasingDepthNesting = 0;

    // Per ply: index of the move being searched (0xFF none), a second index, the size
    // and address of the move list being worked through.
    uint8_t m_aPathIndex[PLY_SLOTS];
    uint8_t m_aPathAux[PLY_SLOTS];
    uint8_t m_aPathMoveCount[PLY_SLOTS];
    TMove* m_aPathMoves[PLY_SLOTS];
    // Per ply: the repetition mark a result depends on; every move, null move and guarded
    // pass writes 0 into the entry of the new plies-remaining value.
    uint16_t m_aRepetitionMark[PLY_SLOTS];

    // Forced-mate search parameters.
    uint8_t m_chFFMKind = 2;
    TMove m_FFMRootMove = {0, 0, 0, 0};
    int8_t m_chVerifyHeuristics = -1;
    uint8_t m_bFFMCustom = 0;
    uint8_t m_bFFMPreliminary = 0;
    // The search may change the SH_DONTLETFIGUREUNBLOCK list while it runs.
    uint8_t m_bApplyDLFUDynamically = 1;

    // Parameters of the special heuristics that the heuristic parameter word packs.
    uint8_t m_bHeurParamsPacked = 1;  // set whenever the heuristic parameters are reset
    // SH_DONTLETFIGUREUNBLOCK: relaxed form, figure count, the figures' home squares (the
    // list the description shows), their squares traced back to the root, whether black
    // pawns are listed figures, and which of the two lists identifies the figures.
    uint8_t m_bDLFUEff = 0;
    uint8_t m_nDLFUCount = 0;
    uint8_t m_aDLFUHomeSquares[8] = {255, 255, 255, 255, 255, 255, 255, 255};
    uint8_t m_aDLFURootSquares[8] = {255, 255, 255, 255, 255, 255, 255, 255};
    uint8_t m_bDLFUPawnListed = 0;
    uint8_t m_bDLFUUseHomeSquares = 0;
    // The DLFU switch-on: set at the root, the plies remaining where it was switched on, the
    // black bishops and knights among the figures, per-kind values recorded at the root
    // (queen, rook, bishop, knight), further squares to merge and the blocked black figures
    // listed by the heuristic set-up.
    uint8_t m_bDLFUAtRoot = 0;
    uint16_t m_nDLFUStartPlies = 0;
    uint8_t m_nDLFUBishopsKnights = 0;
    uint8_t m_aDLFUKindValues[4] = {0, 0, 0, 0};
    CSmallSquareSet m_DLFUFurtherSquares;
    CSmallSquareSet m_DLFUBlockedFigures;
    // The watched white pawns: their squares in the root position.
    CSmallSquareSet m_WatchedWhitePawns;
    int8_t m_nKeyWhiteFigureSquare = -1;         // SH_KEYWHITEFIGURE
    uint8_t m_bDontLetKingMove = 0;              // SH_KEEPKINGONTHEEDGE "STRICT"
    uint8_t m_bDontLetKingMoveAllowExc = 0;      // ... "ALMOST_STRICT"
    uint8_t m_bEdgeInclInnerCorners = 0;         // edge heuristics "incl.corner"
    int8_t m_aZugzwangTriangleParams[2] = {0, 0};  // SH_ZUGZWANGTRIANGLES
    uint8_t m_nRelaxEdgeFiguresCaptured = 0;     // SH_KEEPKINGWITHINEXTEDGE "C" value
    uint8_t m_bExtEdgeStrict = 0;                // SH_KEEPKINGWITHINEXTEDGE "strict"
    uint8_t m_bSaveQueenRookLenient = 1;         // SH_SAVEQUEEN/ROOK
    uint8_t m_chLoseFiguresPawnMode = 0;         // SH_DONTLOSEANYFIGURES 0-2
    uint8_t m_bAssertBKSStrict = 0;              // SH_ASSERTBLACKKINGSURROUNDED
    uint8_t m_bCaptureKnightTracked = 0;         // SH_CAPTUREKNIGHT
    int8_t m_chNearCornerLimit = 0;              // SH_KEEPKINGNEARCORNER
    uint8_t m_chSingleQueenMateVariant = 0;      // SH_SINGLEQUEENMATE alternative 0-3

    // Precalculated data: both memory-preference fields non-zero make the register loader
    // hold data in memory; either restriction flag limits the lookups of the board search
    // to types of at most five men (four when packed random access is at most 1).
    uint8_t m_bPreferPrecalcInMemory = 0;
    uint16_t m_nPreferPrecalcInMemory = 0;
    uint8_t m_bRestrictPrecalcLookups = 0;
    uint8_t m_bRestrictPrecalcLookupsNested = 0;

    // The open move schedulers' neighbours: the spawning thread's data and ply slots (set
    // by a spawner in each worker's clone), and the ply from which a scheduler worker's
    // path tables are its own (0 otherwise).
    uint16_t m_nSpawnPly = 0;
    TSearchDataBlock* m_pParentData = nullptr;
    TChessboard* m_pParentSlots = nullptr;
    // Relaxation steps of the special heuristics taken in this run.
    uint8_t m_nRelaxations = 0;
    // The per-root-move lists of the multithreaded root solve (not owned): result (-2 at
    // the start), active threads, started passes.
    std::vector<int8_t>* m_pRootMoveResults = nullptr;
    std::vector<uint8_t>* m_pRootMoveActive = nullptr;
    std::vector<uint8_t>* m_pRootMoveStarted = nullptr;
    // The slice of moves a worker searches at its first node; a non-zero mode makes the
    // next search node take the slice instead of generating (and clear the mode).
    uint8_t m_nRootMoveCount = 0;
    TMove* m_pRootMoves = nullptr;
    uint8_t m_chRootMovesMode = 0;
    // Why the last position was declared doubtful (the deciding Heur bit or a code).
    int32_t m_nDoubtfulReason = 0;
    // The moves log of this thread: may be written, its file, the worker index it was
    // opened for.
    uint8_t m_bMovesLogActive = 1;
    FILE* m_pMovesLog = nullptr;
    int32_t m_nMovesLogThreadIndex = -1;
    // Tick count of this thread's last progress callback.
    uint64_t m_nLastProgressTick = 0;
    // A search of this thread raised a stop request for its own worker.
    uint8_t m_bRaisedStop = 0;
    // The base search tries Black's edge-first defences where their pattern holds.
    uint8_t m_bEdgeFirst = 0;
    // The white king's race to a key square: the two recorded squares (255 none), whether
    // the race is decided by the parity towards a given square, whether a found route may
    // be used despite mobile black pawns, and the squares near which black pawns are watched.
    uint8_t m_chKeySquare1 = 255;
    uint8_t m_chKeySquare2 = 255;
    uint8_t m_bKeySquareParity = 0;
    uint8_t m_bKeySquareRoute = 0;
    uint8_t m_nKeySquareWatchCount = 0;
    uint8_t m_aKeySquareWatch[64] = {};
    // Quicker-mate probes (m_nQuickerMateNesting counts them): the full moves by which the
    // running probe limits lie below the outermost probed position's plies, the full moves
    // by which register answers below the probe may exceed its limit (0 none) and whether a
    // node accepted such a mate, where the outermost probe started, and the switches of
    // the quicker-mate check.
    int16_t m_nQuickerMateMovesSaved = 0;
    int16_t m_nAdditionalMoves = 0;
    uint8_t m_bAdditionalMovesUsed = 0;
    uint8_t m_bAdditionalMovesLoneOfficer = 0;
    uint16_t m_nQuickerMateStartPlies = 0;
    TChessboard* m_pQuickerMateStart = nullptr;
    uint8_t m_bQuickerMateCheckDisabled = 0;
    uint8_t m_bNoTriangleProbe = 0;
    uint16_t m_nQuickerMatePlyCap = 13;
};

// Settings and working state of one search thread: the plain block and the members that
// own resources (copied member by member).
class TSearchData : public TSearchDataBlock {
public:
    TSearchData();
    // A copy for a clone: the root-move lists are duplicated, the path move lists dropped.
    TSearchData(const TSearchData& other);
    // Copies the resources (unless self) and the plain block; the section stays this one's.
    TSearchData& operator=(const TSearchData& other);
    // Closes the moves log only when this context opened it for its own worker.
    ~TSearchData();

    // Path tables to their empty state (the root-move list pointers are dropped, not freed).
    void ResetPerPlyTables();
    // Working state to its values for a new run; the root-position links stay with
    // bKeepRootLinks.
    void ResetForRun(bool bKeepRootLinks);
    // The scheduler stored under the smallest key above nKey, or null. The caller holds
    // m_csSplitNodes.
    void* FindNextSplitNode(uint16_t nKey) const;

    // The root moves found so far in this context (unique while its flag is set).
    CMoveVector m_Answer;
    // The open move schedulers of the base search, by node plies; only under m_csSplitNodes.
    std::map<uint16_t, void*> m_mapSplitNodes;
    mutable platform::CriticalSection m_csSplitNodes;
};

// The sea-snake record of a thread: the pendulum squares (1 the approachable one), the
// approach square, the turn-back square (-1 none), the sea-snake piece's code and the
// variant number (0, 1, 2 and above); squares 255 when unset.
struct TSeaSnakeInfo {
    uint8_t m_chPendulum2 = 255;
    uint8_t m_chPendulum1 = 255;
    uint8_t m_chApproach = 255;
    int8_t m_chTurnBack = -1;
    uint8_t m_chPieceCode = 0;
    uint8_t m_chVariant = 0;
};

// One search thread's context.
struct TSearchContext {
    static constexpr uint16_t SCRATCH_SLOTS = 13;

    TChessboard* m_pPlySlots = nullptr;  // PLY_SLOTS positions, zero-filled
    TSearchData m_SearchData;
    TChessboard* m_pScratchSlots = nullptr;  // SCRATCH_SLOTS positions
    // The squares of the single-queen-mate pattern found for this context's position.
    std::vector<uint8_t> m_vSingleQueenSquares;
    // Every member from here to the end is plain data (Clone copies it as one block).
    // The squares that the single-queen-mate heuristic freezes (filled by its set-up).
    CSquareSet m_SqmFixedSquares;
    // SH_ZUGZWANGTRIANGLES: the reference pattern of the node where it was found.
    TZugzwangTriangleReference m_ZugzwangTriangleRef;
    // The key line of the key-white-figure heuristics: its key square (255 none) and
    // whether it is a rank or file (else a diagonal).
    uint8_t m_chKeyLineSquare = 255;
    uint8_t m_bKeyLineStraight = 0;
    // The white queen or rook that Black can win, as the last gain estimate left it (255 none).
    uint8_t m_chThreatenedHeavySquare = 255;

    // What the make-moves read and write besides the position (one context per thread).
    // Pieces captured on the current line, the first three per side (index 0 Black, 1 White).
    uint8_t m_CaptureSquares[2][4] = {{255, 255, 255, 255}, {255, 255, 255, 255}};
    uint8_t m_CapturedPieces[2][4] = {};
    // Pawn squares of the single-queen-mate pattern; the separated black bishop's pawn
    // walls and region (one-colour play mode 3).
    CSquareSet m_SqmPawnSquares;
    CSmallSquareSet m_SepBishopWalls;
    CSquareSet m_SepBishopRegion;
    // Root values stored by the heuristic selection.
    uint8_t m_KeySquare = 255;               // SH_KEYSQUARE
    uint8_t m_bDynamicRelaxation = 0;        // let edge heuristics relax themselves
    uint8_t m_RootBlackUnitCount = 0;
    uint8_t m_RootBlackHeavyPieces = 0;      // black queens and rooks at the root
    uint8_t m_bNoQueenPromotionRelax = 0;
    uint8_t m_bKeyWhiteFigureOrthogonal = 0; // SH_KEYWHITEFIGURE: lines are ranks and files
    uint8_t m_bKeyFigureProbeActive = 0;     // re-entry guard of the key-figure probe
    uint8_t m_bBaseSearchMark = 0;           // set by the base search, cleared by black promotions
    int16_t m_QuickerMateBound = 0;          // bound of the running quicker-mate search, 0 none
    int16_t m_BlockBlackPawnsPly = -1;       // SH_USEBLOCKBLACKPAWNSLEVEL ply, -1 none
    uint16_t m_SaveQueenRookState = 0;
    uint16_t m_EdgeDeferMoves = 0;
    uint16_t m_EdgeDeferMark = 0;
    // Custom types of precalculated data for blocked positions: -1 undecided (the heuristic
    // selection resets it), 0 or 1 decided; a decided value lets every lookup of the thread
    // form the custom type.
    int8_t m_chCustomTypeDecision = -1;
    TSeaSnakeInfo m_SeaSnake;
    // The free squares around the black king, as ListFreeSquaresAroundBlackKing wrote them.
    uint8_t m_FreeSquaresAroundBlackKing[8] = {255, 255, 255, 255, 255, 255, 255, 255};
    // The mating move a mate finder found last.
    TMove m_MatingMove = {0, 0, 0, 0};
    // The packed squares of the single-queen-mate pattern (255 none).
    uint32_t m_nSingleQueenSquares = 255;

    // Allocates the slots; m_pRootPos := pRootPos. Throws ChessException
    // "Cannot allocate memory" when an allocation fails.
    explicit TSearchContext(TChessboard* pRootPos);
    // A new context for a worker's position: the ply slots copied (each pointing at the new
    // context), the search data assigned, owner and root the new position. Scratch slots
    // are not copied. Throws as the constructor.
    TSearchContext* Clone(TChessboard* pNewOwner) const;
    ~TSearchContext();
    TSearchContext(const TSearchContext&) = delete;
    TSearchContext& operator=(const TSearchContext&) = delete;

    // The slot for the child of a node with `pliesLeft` plies remaining.
    TChessboard* GetChildSlot(uint16_t pliesLeft) {
        uint16_t s = m_SearchData.m_nScratchSlot;
        if (s < SCRATCH_SLOTS && pliesLeft <= s) return &m_pScratchSlots[s];
        return &m_pPlySlots[pliesLeft];
    }
};

// Copies the node whole into its child slot, links the copy to the node and returns it;
// the caller then makes a move on the copy.
inline TChessboard* CopyToChildSlot(TChessboard* pNode) {
    TChessboard* pChild = pNode->context->GetChildSlot(pNode->pliesLeft);
    *pChild = *pNode;
    pChild->parent = pNode;
    return pChild;
}

// Frees the position's context and nulls its pointer; a position without one is left alone.
void FreeSearchContext(TChessboard* pPosition);
