// Custom position types of blocked positions: the decision to form one, its key and name,
// the reach of its free black pawns, and the register of such a type.

#include "core/chessboard.h"
#include "core/move.h"
#include "heuristics/heuristic_setup.h"
#include "heuristics/heuristic_bits.h"
#include "parallel/search_context.h"
#include "problems/chess_problem.h"
#include "registers/global/global_register.h"
#include "registers/global/position_type.h"
#include "search/node_tests.h"

namespace {

constexpr std::uint8_t kFixedKindCodes[12] = {WHITE_KING, WHITE_QUEEN, WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, WHITE_PAWN,
                                              BLACK_KING, BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT, BLACK_PAWN};
constexpr char kFixedKindLetters[12] = {'K', 'Q', 'R', 'B', 'N', 'P', 'k', 'q', 'r', 'b', 'n', 'p'};

// The two blocked-camp tests with the white queen lifted (first square holding it).
bool IsCampBlockedWithoutQueen(const TChessboard& position, bool bPermanently)
{
    TChessboard board = position;
    for (std::uint8_t s = 0; s < 64; ++s) {
        if (board.squares[s] == WHITE_QUEEN) {
            board.squares[s] = 0;
            --board.whiteQueens;
            break;
        }
    }
    const bool bBlack = bPermanently ? AreAllBlackPiecesPermanentlyBlocked(board) : AreAllBlackPiecesBlocked(board);
    return bBlack && AreWhiteMenBlockedExceptQueen(board);
}

// The custom branch of the lookups (more than five men besides the kings); bShownBoard
// drops the root-only rule and the plies conditions.
std::uint64_t GetCustomCodeOfBlockedPosition(const TChessboard& position, CSquareSet& fixedSquares,
                                             CSquareSet& capturableSquares, bool bShownBoard)
{
    bool bForm = (position.problem != nullptr && position.problem->m_bWhiteSearchRun != 0 &&
                  (position.Heur & SH_SINGLEQUEENMATE) != 0) ||
                 (position.context != nullptr && position.context->m_chCustomTypeDecision >= 0);
    if (!bForm) {
        if (!bShownBoard && position.pliesLeft != position.rootPlies) {
            return 0;
        }
        const std::uint32_t nOfficers =
            position.blackQueens + position.blackRooks + position.blackBishops + position.blackKnights;
        if (nOfficers < 2 || position.whiteQueens != 1) {
            return 0;
        }
        if (bShownBoard || position.pliesLeft >= 8) {
            bForm = IsCampBlockedWithoutQueen(position, false) || IsCampBlockedWithoutQueen(position, true);
        }
        if (!bForm) {
            return 0;
        }
    }
    CollectCustomTypeFixedSquares(position, fixedSquares, capturableSquares);
    return GetCustomTypeCode(position, fixedSquares, capturableSquares);
}

}  // namespace

std::uint64_t GetPositionTypeCodeForLookup(const TChessboard& position, CSquareSet& fixedSquares,
                                           CSquareSet& capturableSquares)
{
    if (CountMenBesideKings(position) <= kMaxPlainTypeMen) {
        return GetPositionTypeCode(position);
    }
    return GetCustomCodeOfBlockedPosition(position, fixedSquares, capturableSquares, false);
}

std::uint64_t GetPositionTypeCodeForShownBoard(const TChessboard& position, CSquareSet& fixedSquares,
                                               CSquareSet& capturableSquares)
{
    if (CountMenBesideKings(position) <= kMaxPlainTypeMen) {
        return GetPositionTypeCode(position);
    }
    return GetCustomCodeOfBlockedPosition(position, fixedSquares, capturableSquares, true);
}

std::string GetPositionTypeNameForLookup(const TChessboard& position)
{
    CSquareSet fixedSquares, capturableSquares;
    GetPositionTypeCodeForLookup(position, fixedSquares, capturableSquares);
    if (fixedSquares.m_nCount != 0) {
        return GetCustomTypeName(position.squares, fixedSquares, false);
    }
    return GetPositionTypeName(position);
}

std::uint64_t GetCustomTypeCode(const TChessboard& position, const CSquareSet& fixedSquares, const CSquareSet&)
{
    std::uint32_t nMen = 0;
    for (const std::uint8_t code : position.squares) {
        nMen += code != 0 ? 1 : 0;
    }
    if (nMen > fixedSquares.m_nCount + 7u) {
        return 0;
    }
    // The name describes the type completely (it names the type's files), so its hash
    // tells types apart; FNV-1a, shifted to make room for the custom mark.
    const std::string sName = GetCustomTypeName(position.squares, fixedSquares, false);
    std::uint64_t nHash = 14695981039346656037ull;
    for (const char c : sName) {
        nHash = (nHash ^ static_cast<std::uint8_t>(c)) * 1099511628211ull;
    }
    return (nHash << 1) | 1;
}

std::uint8_t GetBlackPawnReachRank(std::uint8_t nSquare, const std::uint8_t* pSquares, const CSquareSet& fixedSquares,
                                   CSquareSet& origins)
{
    const int nFile = FileOf(nSquare);
    int nRank = RankOf(nSquare);
    const auto IsFixedWhite = [&](int f, int r) {
        if (!IsOnBoard(f, r)) {
            return false;
        }
        const std::uint8_t s = MakeSquare(f, r);
        return fixedSquares.Contains(s) && (pSquares[s] & COLOR_WHITE) != 0;
    };
    while (nRank < 6) {
        const std::uint8_t nAbove = MakeSquare(nFile, nRank + 1);
        if (fixedSquares.Contains(nAbove) || IsFixedWhite(nFile - 1, nRank) || IsFixedWhite(nFile + 1, nRank)) {
            break;
        }
        if (origins.Contains(nAbove)) {
            break;  // the pawn above came from there: this one came at most from below it
        }
        ++nRank;
    }
    origins.Insert(MakeSquare(nFile, nRank));
    return static_cast<std::uint8_t>(nRank);
}

void AppendFixedPieces(std::string& sName, const std::uint8_t* pSquares, std::uint8_t nPieceCode, char cLetter,
                       const CSquareSet& fixedSquares)
{
    bool bFirst = true;
    for (std::uint8_t i = 0; i < fixedSquares.m_nCount; ++i) {
        const std::uint8_t s = fixedSquares.m_aSquares[i];
        const std::uint8_t code = nPieceCode == BLACK_PAWN && IsBlackPawnCode(pSquares[s]) ? BLACK_PAWN : pSquares[s];
        if (code != nPieceCode) {
            continue;
        }
        if (bFirst) {
            sName += '+';
            sName += cLetter;
            bFirst = false;
        }
        sName += static_cast<char>('a' + FileOf(s));
        sName += static_cast<char>('1' + RankOf(s));
    }
}

std::string GetCustomTypeName(const std::uint8_t* pSquares, const CSquareSet& fixedSquares, bool bWithoutReach)
{
    std::string sName;
    const auto AppendFree = [&](std::uint8_t nCode, char cLetter) {
        for (std::uint8_t s = 0; s < 64; ++s) {
            if (pSquares[s] == nCode && !fixedSquares.Contains(s)) {
                sName += cLetter;
            }
        }
    };
    // The free men in the order of the fixed kinds, the black pawns (last there) apart:
    // they follow file by file with their reach squares.
    for (int i = 0; i < 11; ++i) {
        AppendFree(kFixedKindCodes[i], kFixedKindLetters[i]);
    }
    CSquareSet origins;
    for (int f = 0; f < 8; ++f) {
        for (int r = 7; r >= 0; --r) {
            const std::uint8_t s = MakeSquare(f, r);
            if (!IsBlackPawnCode(pSquares[s]) || fixedSquares.Contains(s)) {
                continue;
            }
            sName += 'p';
            const std::uint8_t nReach = GetBlackPawnReachRank(s, pSquares, fixedSquares, origins);
            if (!bWithoutReach) {
                sName += '(';
                sName += static_cast<char>('a' + f);
                sName += static_cast<char>('1' + nReach);
                sName += ')';
            }
        }
    }
    for (int i = 0; i < 12; ++i) {
        AppendFixedPieces(sName, pSquares, kFixedKindCodes[i], kFixedKindLetters[i], fixedSquares);
    }
    return sName;
}

// ---------------------------------------------------------------------------------------
// The register of a custom type.

TGlobalRegister::TGlobalRegister(std::uint64_t nTypeCode, const TChessboard& position, const CSquareSet& fixedSquares)
{
    SetCustomType(nTypeCode, position, fixedSquares, false);
}

void TGlobalRegister::SetCustomType(std::uint64_t nTypeCode, const TChessboard& position, const CSquareSet& fixedSquares,
                                    bool bWithoutReach)
{
    m_sTypeName = GetCustomTypeName(position.squares, fixedSquares, bWithoutReach);
    m_nTypeCode = nTypeCode | 1;
    m_setFixedSquares.clear();
    for (std::uint8_t i = 0; i < fixedSquares.m_nCount; ++i) {
        m_setFixedSquares.insert(fixedSquares.m_aSquares[i]);
    }
    std::uint8_t nFree = 0;
    for (std::uint8_t s = 0; s < 64; ++s) {
        m_aSquareRenumbering[s] = m_setFixedSquares.count(s) != 0 ? 255 : nFree++;
    }
    DeriveLetterTables();
    m_b2BitMode = 0;
    m_nElementSize = 1;
    m_nPositionCount = GetPositionCount();
}

bool TGlobalRegister::ParseCustomTypeFixedPieces(std::uint8_t* pBoard, CSquareSet& squares) const
{
    const std::size_t nPlus = m_sTypeName.find('+');
    squares.Clear();
    if (nPlus == std::string::npos) {
        return false;
    }
    std::uint8_t nCode = 0;
    for (std::size_t p = nPlus; p < m_sTypeName.size();) {
        const char c = m_sTypeName[p];
        if (c == '+') {
            if (p + 1 >= m_sTypeName.size()) {
                return false;
            }
            nCode = GetTypeLetterPieceCode(m_sTypeName[p + 1]);
            if (nCode == 0) {
                return false;
            }
            p += 2;
            continue;
        }
        if (p + 1 >= m_sTypeName.size()) {
            return false;
        }
        const int nFile = c - 'a', nRank = m_sTypeName[p + 1] - '1';
        if (!IsOnBoard(nFile, nRank)) {
            return false;
        }
        const std::uint8_t s = MakeSquare(nFile, nRank);
        if (squares.Contains(s)) {
            return false;
        }
        squares.Insert(s);
        pBoard[s] = nCode;
        p += 2;
    }
    return true;
}
