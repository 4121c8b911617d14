// The problem file reader: defaults clauses, problem definitions and the file loop.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>
#include <string_view>

#include "core/chess_exception.h"
#include "core/chessboard.h"
#include "core/make_move.h"
#include "heuristics/heuristic_bits.h"
#include "parallel/search_context.h"
#include "platform/files.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "problems/chess_problem.h"
#include "core/figure_letters.h"
#include "problems/language.h"
#include "platform/narrow_text.h"
#include "problems/problem_file.h"
#include "problems/settings.h"
#include "problems/text_utils.h"

std::atomic<bool> ReportProblemsRead{true};

namespace {

// A free text of the file (description, tag, variant line) as wide text: strict UTF-8 in
// files marked "UTF-8", the system's narrow encoding (UTF-8 too) otherwise.
std::wstring DecodeFreeText(std::string_view text, bool bUtf8)
{
    if (bUtf8 && !IsValidUtf8(text)) {
        std::string shown;
        for (char c : text)
            shown += static_cast<unsigned char>(c) < 0x80 ? c : '?';
        throw ChessException("Text is not valid UTF-8: " + shown);
    }
    return platform::Utf8ToWide(text);
}

}  // namespace

std::string ReadPieceList(TChessboard& board, TTextCursor& cursor, uint8_t colour,
                          const char* szSpecMessage, const char* szPositionMessage)
{
    for (;;) {
        const std::string sPiece = ToUpperAscii(NextIdentifier(cursor));
        uint8_t kind;
        size_t nSquare;
        if (sPiece.size() == 3) {
            kind = FigureLetterToKind(sPiece[0]);
            nSquare = 1;
        } else if (sPiece.size() == 2) {
            kind = KIND_PAWN;
            nSquare = 0;
        } else {
            throw ChessException(std::string(szSpecMessage) + QuoteLexeme(sPiece));
        }
        const int square = SquareFromText(sPiece[nSquare], sPiece[nSquare + 1]);
        if (square < 0)
            throw ChessException(std::string(szPositionMessage) + QuoteLexeme(sPiece));
        if (board.squares[square] != 0) {
            std::string s = "Square ";
            s += char(sPiece[nSquare] - 'A' + 'a');
            s += sPiece[nSquare + 1];
            throw ChessException(s + " already occupied.");
        }
        board.squares[square] = static_cast<uint8_t>(kind | colour);
        std::string sNext = NextLexem(cursor);
        if (sNext != ",")
            return sNext;
    }
}

std::string ReadWhiteAndBlackPieces(TChessboard& board, TTextCursor& cursor, bool bEmptyListsAllowed)
{
    // Reads one colour's list: with bEmptyListsAllowed a closing bracket right away ends it.
    const auto readList = [&](uint8_t colour, const char* szSpecMessage, const char* szPositionMessage) {
        if (bEmptyListsAllowed && IsClosingBracketNext(cursor))
            return NextLexem(cursor);
        return ReadPieceList(board, cursor, colour, szSpecMessage, szPositionMessage);
    };
    ExpectLexem(cursor, ":", "Colon ':' expected after white figures identifier.");
    const std::string sBlack = ToUpperAscii(
        readList(COLOR_WHITE, "White figure specification is invalid: ", "White figure position is invalid: "));
    if (sBlack != "B" && sBlack != "BL" && sBlack != "BLACK")
        throw ChessException("Black figures identifier expected (B, BL or BLACK).");
    ExpectLexem(cursor, ":", "Colon expected after black figures identifier.");
    return readList(COLOR_BLACK, "Black figure specification is invalid: ", "Black figure position is invalid: ");
}

namespace {

// Puts the men of a FEN placement on the squares (the placement is known to be well
// formed); used when the placement holds no legal set-up.
void PutPlacement(TChessboard& board, std::string_view placement)
{
    std::memset(board.squares, 0, 64);
    int rank = 7, file = 0;
    for (char c : placement) {
        if (c == '/') {
            --rank, file = 0;
        } else if (IsAsciiDigit(c)) {
            file += c - '0';
        } else if (rank >= 0 && file < 8) {
            const uint8_t colour = (c >= 'a' && c <= 'z') ? COLOR_BLACK : COLOR_WHITE;
            board.squares[MakeSquare(file, rank)] = static_cast<uint8_t>(FigureLetterToKind(c) | colour);
            ++file;
        }
    }
}

void ReadFenPosition(TChessboard& board, const std::string& sWord)
{
    if (sWord.empty())
        throw ChessException("Improper FEN code");
    const uint16_t pliesLeft = board.pliesLeft, rootPlies = board.rootPlies;
    bool bRead = false;
    try {
        bRead = board.SetFromFEN(sWord, nullptr, nullptr);
    } catch (const ChessException&) {
        // A well-formed placement that is no legal set-up: keep its men. A letter that
        // names no piece stops the placement at the same letter: no FEN then.
        try {
            PutPlacement(board, sWord);
            bRead = true;
        } catch (const ChessException&) {
            bRead = false;
        }
    }
    if (!bRead)
        throw ChessException("Improper FEN code");
    board.pliesLeft = pliesLeft;
    board.rootPlies = rootPlies;
}

void ParseAnswerList(TTextCursor& cursor, CMoveVector& target, std::string& sNext)
{
    auto add = [&](TMove move) {
        if (target.size() >= MAX_ANSWER_MOVES)
            throw ChessException("Too many moves in answer list.");
        target.AddMove(move);
    };
    std::string sLexeme = NextLexem(cursor);
    for (;;) {
        if (sLexeme == "}" || ToUpperAscii(sLexeme) == "MOVES") {
            sNext = sLexeme;
            return;
        }
        if (sLexeme == ",") {
            sLexeme = NextLexem(cursor);
            continue;
        }
        if (sLexeme.size() >= 2) {
            std::string sFrom = ToUpperAscii(sLexeme);
            if (sFrom.size() > 2)
                sFrom.erase(0, 1);
            const int from = sFrom.size() == 2 ? SquareFromText(sFrom[0], sFrom[1]) : -1;
            if (from < 0)
                throw ChessException(std::string("Invalid correct answer ('from' element): ") + QuoteLexeme(sLexeme));
            const std::string sSeparator = NextLexem(cursor);
            if (sSeparator != "-" && sSeparator != ":")
                throw ChessException("Hyphen expected to separate correct answer elements");
            const std::string sToText = NextIdentifier(cursor);
            const std::string sTo = ToUpperAscii(sToText);
            const int to = (sTo.size() == 2 || sTo.size() == 3) ? SquareFromText(sTo[0], sTo[1]) : -1;
            if (to < 0)
                throw ChessException(std::string("Invalid correct answer ('to' element): ") + QuoteLexeme(sToText));
            TMove move{static_cast<uint8_t>(from), static_cast<uint8_t>(to), 0, 0};
            if (sTo.size() == 3) {
                move.kind = FigureLetterToKind(sTo[2]);
                // No man promotes to a king or a pawn: such an answer could never be met,
                // and the writer has no text for it.
                if (move.kind == KIND_KING || move.kind == KIND_PAWN)
                    throw ChessException(std::string("Invalid correct answer ('to' element): ") + QuoteLexeme(sToText));
            }
            add(move);
            sLexeme = NextLexem(cursor);
            continue;
        }
        if (sLexeme != "0")
            throw ChessException(std::string("Invalid correct answer ('from' element): ") + QuoteLexeme(sLexeme));
        if (NextLexem(cursor) != "-")
            throw ChessException("Hyphen expected to separate correct answer elements");
        const std::string sSecond = NextLexem(cursor);
        if (sSecond != "0")
            throw ChessException(std::string("Invalid correct answer: ") + QuoteLexeme(sSecond));
        sLexeme = NextLexem(cursor);
        TMove move{4, 6, 0, 0};
        if (sLexeme == "-") {
            const std::string sThird = NextIdentifier(cursor);
            if (sThird != "0")
                throw ChessException(std::string("Invalid correct answer: ") + QuoteLexeme(sThird));
            move.to = 2;
            sLexeme = NextLexem(cursor);
        }
        add(move);
        if (sLexeme != "}" && sLexeme != "," && ToUpperAscii(sLexeme) != "MOVES")
            throw ChessException(
                std::string("Comma should separate various solutions of the problem, but encountered: ") +
                QuoteLexeme(sLexeme));
    }
}

// The moves section: the moves are played from the position given in the body, each on
// a copy in the next ply slot of the root's search context linked to the one before.
void ParseMovesSection(TChessProblem& problem, TTextCursor& cursor)
{
    ExpectLexem(cursor, ":", "Colon expected after Moves section start.");
    problem.EnsureSearchContext();  // the line is played into the root's ply slots
    TChessboard* pRoot = problem.m_pRootBoard;
    problem.m_nPlies = 255;
    problem.m_nMaxPlies = 255;
    pRoot->pliesLeft = 255;
    pRoot->rootPlies = 255;
    if (!pRoot->InitFromSquaresNoThrow(true))
        throw ChessException("The moves of the Moves section need a legal position.");
    problem.m_pShownBoard = pRoot;
    TChessboard* pCurrent = pRoot;
    for (int nMove = 1;; ++nMove) {
        const size_t nStart = cursor.m_nPos;
        TMove move{};
        const bool bWhite = (nMove % 2) == 1;
        if (!ParseMoveText(pCurrent, cursor, move, bWhite))
            return;
        if (nMove > MAX_MOVES_SECTION_MOVES)
            throw ChessException("Too many moves in Moves section.");
        // The play routines do not test that the man can go there: the legality test does.
        const bool bLegal = pCurrent->IsWhiteToMove() == bWhite && pCurrent->IsLegalMove(move);
        TChessboard* pNext = bLegal ? CopyToChildSlot(pCurrent) : nullptr;
        const uint8_t made =
            !bLegal ? 0 : bWhite ? PlayWhiteMove(*pNext, move) : PlayBlackMove(*pNext, move, false);
        if (made == 0) {
            std::string sText(cursor.m_text.substr(nStart, cursor.m_nPos - nStart));
            throw ChessException(std::string("Illegal move in Moves section: ") + QuoteLexeme(TrimSpaces(sText)));
        }
        problem.m_pShownBoard = pNext;
        pCurrent = pNext;
    }
}

void SetFlag(TChessProblem& problem, uint32_t nFlag)
{
    problem.m_nOptions |= nFlag;
}

// The options that only set their flag.
constexpr struct {
    const char* m_szName;
    uint32_t m_nFlag;
} kPlainOptions[] = {
    {"NOMIRROR", OPTION_NOMIRROR},
    {"MIRRORONLY", OPTION_MIRRORONLY},
    {"ALLSOLUTIONS", OPTION_ALLSOLUTIONS},
    {"STOPONDUAL", OPTION_STOPONDUAL},
    {"STOPON3SOL", OPTION_STOPON3SOL},
    {"STOPON4SOL", OPTION_STOPON4SOL},
    {"SAFEMODE", OPTION_SAFEMODE},
    {"REQUIRESSYZYGY", OPTION_REQUIRESSYZYGY},
    {"ALLSOLUTIONSREQUIRESSYZYGY", OPTION_ALLSOLUTIONSREQUIRESSYZYGY},
    {"USEPREDEFINEDSETTINGS", OPTION_USEPREDEFINEDSETTINGS},
    {"HYBRIDBRUTEFORCE", OPTION_HYBRIDBRUTEFORCE},
    {"BRUTEFORCE", OPTION_BRUTEFORCE},
    {"NOGLOBREG", OPTION_NOGLOBREG},
};

uint32_t FindPlainOptionFlag(const std::string& sWord)
{
    for (const auto& option : kPlainOptions)
        if (sWord == option.m_szName)
            return option.m_nFlag;
    return 0;
}

// Reads the options of the header; returns the lexeme that ended them.
std::string ParseOptions(TChessProblem& problem, TTextCursor& cursor, std::string sLexeme)
{
    while (sLexeme != "{" && sLexeme != "//#TAGS" && sLexeme != "//!VARIANTS" &&
           !sLexeme.starts_with("//@")) {
        const std::string sWord = ToUpperAscii(sLexeme);
        bool bNextRead = false;
        if (const uint32_t nFlag = FindPlainOptionFlag(sWord); nFlag != 0) {
            SetFlag(problem, nFlag);
        } else if (sWord == "USEMAINVARIANTASSORTINDICATIONS") {
            SetFlag(problem, OPTION_USEMAINVARIANTASSORTINDICATIONS);
            problem.m_chMainVariantAsSortIndications = 1;
        } else if (sWord == "GUICHECK" || sWord == "GUICHECKBESTDEFENCEANDAUX" ||
                   sWord == "GUICHECKBESTDEFENCE") {
            SetFlag(problem, sWord == "GUICHECKBESTDEFENCE" ? OPTION_GUICHECKBESTDEFENCE : OPTION_GUICHECK);
            // The depth is optional: the lexeme after the keyword is read with the special
            // lines kept, so that a tag or variant block right after it stays one.
            sLexeme = NextLexem(cursor, true, true);
            const int64_t nDepth =
                !sLexeme.empty() && IsAsciiDigit(sLexeme[0]) ? ReadBoundedNumber(sLexeme, 0, INT16_MAX) : 0;
            problem.m_shGuiCheckDepth = static_cast<int16_t>(nDepth >= 1 ? nDepth : 1);
            bNextRead = nDepth < 1;
        } else if (sWord == "THREADS") {
            const std::string sValue = NextIdentifier(cursor);
            const size_t nCaret = sValue.find('^');
            problem.m_chThreadsOption = static_cast<int8_t>(ReadBoundedNumber(sValue.substr(0, nCaret), 0, INT8_MAX));
            if (nCaret != std::string::npos)
                problem.m_chLevelsOption =
                    static_cast<int8_t>(ReadBoundedNumber(sValue.substr(nCaret + 1), 0, INT8_MAX));
        } else if (sWord == "REQUIRES" || sWord == "ONLYIFAVAIL") {
            problem.m_setRequires.insert(NextIdentifier(cursor));
        } else if (sWord == "ALLSOLUTIONSREQUIRES") {
            problem.m_setAllSolutionsRequires.insert(NextIdentifier(cursor));
        } else if (sWord == "GLOBREGMB") {
            problem.m_nGlobRegMB = static_cast<int32_t>(ReadBoundedNumber(NextIdentifier(cursor), 0, INT32_MAX));
        } else if (sWord == "SCHEDULERLEVELS") {
            problem.m_shSchedulerLevelsOption =
                static_cast<int16_t>(ReadBoundedNumber(NextIdentifier(cursor), 0, INT16_MAX));
        } else if (sWord == "LICHESSLEVELS") {
            problem.m_shLichessLevelsOption =
                static_cast<int16_t>(ReadBoundedNumber(NextIdentifier(cursor), 0, INT16_MAX));
        } else if (sWord == "STOPRELAXHEURISTICSONFIRSTSOLUTION") {
            problem.m_bStopRelaxHeuristicsOnFirstSolution = 1;
        } else {
            const int32_t nBit = HeuristicBitFromName(sWord);
            if (nBit == -1)
                throw ChessException(
                    std::string("Opening bracket expected { or unrecognized option encountered: ") +
                    QuoteLexeme(sWord));
            const std::string sNext = NextLexem(cursor);
            if (sNext == "(") {
                std::string& sParameters = problem.m_mapHeuristicOptions[nBit];
                for (std::string sPart = NextLexem(cursor); sPart != ")"; sPart = NextLexem(cursor))
                    sParameters += sPart;
            } else if (ToUpperAscii(sNext) == "OFF") {
                problem.m_mapHeuristicOptions[nBit] = "OFF";
            } else {
                throw ChessException(std::string("Unexpected lexem after ") + QuoteLexeme(sWord) + ": " + QuoteLexeme(sNext) +
                                     " (expected opening bracket or OFF)");
            }
        }
        if (!bNextRead)
            sLexeme = NextLexem(cursor, true, true);
    }
    return sLexeme;
}

}  // namespace

int32_t HeuristicBitFromName(const std::string& sName)
{
    const std::string sUpper = ToUpperAscii(sName);
    for (int bit = 0; bit < 32; ++bit) {
        const uint32_t nBit = uint32_t{1} << bit;
        if (ToUpperAscii(GetSpecialHeuristicName(nBit)) == sUpper)
            return static_cast<int32_t>(nBit);
    }
    return -1;
}

std::string ReadProblemSpecialLines(TChessProblem& problem, TTextCursor& cursor, std::string sLexeme,
                                    const std::function<std::wstring(std::string_view)>& decode,
                                    bool bLocalise)
{
    if (sLexeme == "//#TAGS") {
        for (sLexeme = NextLexem(cursor, true, true); sLexeme.starts_with("//#");
             sLexeme = NextLexem(cursor, true, true)) {
            const std::wstring wsTag = decode(std::string_view(sLexeme).substr(3));
            problem.m_setTags.insert(wsTag);
            AllTags.insert(wsTag);
        }
    }
    if (sLexeme == "//!VARIANTS") {
        for (sLexeme = NextLexem(cursor, true, true);
             sLexeme.starts_with("//!") && sLexeme != "//!ENDVARIANTS";
             sLexeme = NextLexem(cursor, true, true)) {
            TVariant variant;
            ParseVariantText(variant, decode(std::string_view(sLexeme).substr(3)), bLocalise);
            const std::wstring wsName = variant.m_wsName;
            problem.m_mapVariants[wsName] = std::move(variant);
        }
        if (sLexeme == "//!ENDVARIANTS")
            sLexeme = NextLexem(cursor, true, true);
    }
    if (sLexeme.starts_with("//@SortIndications: ")) {
        ParseSortIndications(problem.m_SortIndications, sLexeme.substr(20));
        sLexeme = NextLexem(cursor, true, true);
    }
    return sLexeme;
}

bool ParseDefaultClause(TTextCursor& cursor, TDefaultOptions& defaults)
{
    const size_t nStart = cursor.m_nPos;
    const std::string sLexeme = NextLexem(cursor, true, true);
    if (!sLexeme.starts_with("//!default")) {
        cursor.m_nPos = nStart;
        return false;
    }
    std::vector<std::string> words;
    SplitNarrowAtBlanks(sLexeme, words);
    if (words.size() != 3)
        throw ChessException("Incorrect 'default' clause.");
    const std::string& sMoves = words[1];
    if (sMoves.size() < 2 || sMoves[0] != '#' || !IsAsciiDigit(sMoves[1]))
        throw ChessException("Error in 'default' clause.");
    int64_t n = 0;
    try {
        n = ReadBoundedNumber(std::string_view(sMoves).substr(1), 1, MAX_MATE_MOVES);
    } catch (const ChessException&) {
        throw ChessException("Error in 'default' clause.");
    }
    defaults[static_cast<int16_t>(n)].insert(words[2]);
    return true;
}

void ParseProblem(TChessProblem& problem, TTextCursor& cursor, bool bUtf8,
                  const TDefaultOptions& defaults)
{
    TChessboard& root = *problem.m_pRootBoard;
    // The problem number.
    problem.m_nId = static_cast<uint32_t>(ReadBoundedNumber(NextIdentifier(cursor), 0, UINT32_MAX));

    // Stipulation. Special lines are kept, so that a problem without stipulation may
    // carry its tag, variant and sort-indication lines right after its number.
    std::string sLexeme = NextLexem(cursor, true, true);
    bool bSelfmate = false;
    if (sLexeme == "s") {
        bSelfmate = true;
        sLexeme = NextLexem(cursor, true, true);
    }
    if (sLexeme != "#") {
        problem.SetType(PROBLEM_NO_STIPULATION);
        root.pliesLeft = 255;
        root.rootPlies = 255;
    } else {
        const std::string sMoves = NextIdentifier(cursor);
        const int32_t nMax = bSelfmate ? MAX_SELFMATE_MOVES : MAX_MATE_MOVES;
        int64_t n = 0;
        try {
            n = ReadBoundedNumber(sMoves, 1, nMax);
        } catch (const ChessException&) {
            throw ChessException(std::string("Number of moves of the stipulation out of range (1 to ") +
                                 std::to_string(nMax) + "): " + QuoteLexeme(sMoves));
        }
        auto it = defaults.find(static_cast<int16_t>(n));
        if (it != defaults.end()) {
            for (const std::string& sWord : it->second) {
                if (ToUpperAscii(sWord) != "ALLSOLUTIONS")
                    throw ChessException(std::string("Unrecognizable option: ") + QuoteLexeme(sWord));
                problem.m_nOptions |= OPTION_ALLSOLUTIONS;
            }
        }
        if (bSelfmate) {
            problem.SetType(PROBLEM_SELFMATE);
            problem.SetSelfmateMoves(static_cast<int>(n));
        } else {
            problem.SetType(PROBLEM_DIRECT_MATE);
            problem.SetMateMoves(static_cast<int>(n));
        }
        root.pliesLeft = problem.m_nPlies;
        root.rootPlies = problem.m_nPlies;
        sLexeme = NextLexem(cursor, true, true);
    }

    // Options after the stipulation.
    sLexeme = ParseOptions(problem, cursor, sLexeme);

    // Tags, variants and sort indications.
    sLexeme = ReadProblemSpecialLines(
        problem, cursor, std::move(sLexeme),
        [bUtf8](std::string_view text) { return DecodeFreeText(text, bUtf8); }, false);

    // The body in braces, with an optional description line first.
    if (sLexeme != "{")
        throw ChessException("Opening bracket expected.");
    std::string sKeyword = ToUpperAscii(NextIdentifier(cursor));
    if (sKeyword == "D" || sKeyword == "DESC" || sKeyword == "DESCRIPTION") {
        ExpectLexem(cursor, ":", "Colon ':' expected after description identifier.");
        const std::string_view rest = cursor.Rest();
        const size_t nLineFeed = rest.find('\n');
        const std::string_view line = rest.substr(0, nLineFeed);
        problem.m_wsDescription = TrimCharW(DecodeFreeText(line, bUtf8), L' ');
        cursor.m_nPos += nLineFeed == std::string_view::npos ? rest.size() : nLineFeed + 1;
        sKeyword = ToUpperAscii(NextIdentifier(cursor));
    }

    // The position: the white and black pieces, or the FEN placement.
    std::string sSection;
    if (sKeyword == "W" || sKeyword == "WH" || sKeyword == "WHITE") {
        sSection = ReadWhiteAndBlackPieces(root, cursor, true);
    } else if (sKeyword == "FEN") {
        ExpectLexem(cursor, ":", "Colon ':' expected after FEN identifier.");
        ReadFenPosition(root, NextWord(cursor));
        sSection = NextLexem(cursor);
        // A whole FEN: its side-to-move field would be read as the next section.
        const std::string sField = ToUpperAscii(sSection);
        if (sField == "W" || sField == "B")
            throw ChessException("The FEN line takes the piece placement only (White moves first; remove the fields "
                                 "from '" +
                                 sSection + "' on).");
    } else {
        throw ChessException("White figures identifier expected (W, WH or WHITE).");
    }

    // Moves and answer sections, in either order (older files put the answer first).
    problem.m_nOptions &= ~OPTION_ANSWER_GIVEN;
    problem.m_vAnswerMoves.Clear();
    bool bMovesRead = false, bAnswerRead = false, bExpectedSortRead = false;
    for (;;) {
        const std::string sUpper = ToUpperAscii(sSection);
        if (sUpper == "MOVES" && !bMovesRead) {
            bMovesRead = true;
            ParseMovesSection(problem, cursor);
            sSection = NextLexem(cursor);
            continue;
        }
        const bool bAnswer = sUpper == "SOLUTION" || sUpper == "ANSWER" || sUpper == "A";
        const bool bExpectedSort = sUpper == "EXPECTEDSORTWHITEMOVES" || sUpper == "SWM" ||
                                   sUpper == "EXPECTEDSORTWHITEMOVESONLY";
        if ((bAnswer && !bAnswerRead) || (bExpectedSort && !bExpectedSortRead)) {
            CMoveVector* pTarget;
            if (bAnswer) {
                bAnswerRead = true;
                problem.m_nOptions |= OPTION_ANSWER_GIVEN;
                pTarget = &problem.m_vAnswerMoves;
            } else {
                bExpectedSortRead = true;
                problem.m_nOptions |= OPTION_EXPECTEDSORTWHITEMOVES;
                if (sUpper == "EXPECTEDSORTWHITEMOVESONLY")
                    problem.m_nOptions |= OPTION_EXPECTEDSORTWHITEMOVESONLY;
                pTarget = &problem.m_vExpectedSortWhiteMoves;
            }
            ExpectLexem(cursor, ":", "Colon expected after correct answer identifier.");
            ParseAnswerList(cursor, *pTarget, sSection);
            continue;
        }
        break;
    }

    // The end of the body.
    if (sSection != "}")
        throw ChessException("Closing bracket expected.");

    // The root position's derived state. A position that is no legal set-up is kept
    // as it is (files hold positions under construction) with the reason noted.
    if (!root.InitFromSquaresNoThrow(true)) {
        try {
            root.InitFromSquares(true);
        } catch (const ChessException& e) {
            problem.m_sSetupError = e.GetText();
        }
        if (problem.m_sSetupError.empty())
            problem.m_sSetupError = "Invalid chessboard definition";
    }
    problem.m_bSolvedFilesPending = 1;
}

namespace {

// The text of the exception being handled.
std::string GetReaderExceptionText()
{
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return "Cannot allocate memory";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

// The line of the last character read before the cursor (the end of the lexeme that
// failed), counted from 1.
size_t GetLineBeforeCursor(const std::string& sText, size_t nPos)
{
    nPos = std::min(nPos, sText.size());
    while (nPos > 0 && IsProblemTextSpace(sText[nPos - 1]))
        --nPos;
    return 1 + static_cast<size_t>(std::count(sText.begin(), sText.begin() + static_cast<std::ptrdiff_t>(nPos), '\n'));
}

}  // namespace

void ReadProblemText(const std::string& sText, TProblemMap& target, TProblemFileFailure* pFailure)
{
    // Text mode: every line ends with a single line feed.
    std::string text;
    text.reserve(sText.size());
    for (size_t i = 0; i < sText.size(); ++i) {
        if (sText[i] == '\r' && i + 1 < sText.size() && sText[i + 1] == '\n')
            continue;
        text += sText[i];
    }

    TTextCursor cursor(text);
    bool bUtf8 = false;
    size_t i = 0;
    // Editors on Windows may put a byte-order mark in front of the text.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        cursor.m_nPos = i = 3;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    if (text.compare(i, 5, "UTF-8") == 0) {
        bUtf8 = true;
        cursor.m_nPos = i + 5;
    }

    std::optional<uint32_t> nProblemRead;  // the number of the problem being read
    try {
        TDefaultOptions defaults;
        while (ParseDefaultClause(cursor, defaults)) {
        }

        for (;;) {
            nProblemRead.reset();
            {
                TTextCursor number = cursor;
                const std::string sNumber = NextLexem(number, false, false);
                if (!sNumber.empty() && IsAsciiDigit(sNumber[0]) && sNumber.size() <= 9)
                    nProblemRead = static_cast<uint32_t>(std::stoul(sNumber));
            }
            auto problem = std::make_unique<TChessProblem>();
            ParseProblem(*problem, cursor, bUtf8, defaults);
            // A loaded problem keeps no search context: a solve makes it (PrepareForSolving).
            problem->ReleaseSearchContext();
            {
                platform::CCriticalSectionScope guard(CollectionLock);
                const uint32_t nId = problem->m_nId;
                auto it = target.find(nId);
                if (it != target.end())
                    std::fprintf(stderr, "WARINING: Problem id=%d redefinition - overwriting.\n", static_cast<int>(nId));
                LocalizeMainVariantName(problem->m_mapVariants, GetLanguageId());
                TranslateTags(*problem, GetLanguageId(), false);
                if (it != target.end()) {
                    TChessProblem* pOld = it->second;
                    it->second = problem.release();
                    if (pOld == CurrentProblem)
                        CurrentProblem = it->second;
                    delete pOld;
                } else {
                    target[nId] = problem.release();
                }
                if (ReportProblemsRead.load(std::memory_order_relaxed))
                    std::printf("Problem %d read from file.\n", static_cast<int>(nId));
            }
            TTextCursor lookAhead = cursor;
            if (NextLexem(lookAhead, false, false).empty())
                break;
        }
    } catch (...) {
        if (pFailure != nullptr) {
            pFailure->m_sMessage = GetReaderExceptionText();
            pFailure->m_nLine = GetLineBeforeCursor(text, cursor.m_nPos);
            pFailure->m_bProblemKnown = nProblemRead.has_value();
            pFailure->m_nProblem = nProblemRead.value_or(0);
        }
        throw;
    }
}

void ReadProblemFile(const std::wstring& wsPathGiven, TProblemMap& target, bool bCreateWhenMissing,
                     TProblemFileFailure* pFailure)
{
    std::wstring wsPath = wsPathGiven;
    if (g_Settings.CommentCompatibilityMode)
        SetExtendedFileSuffix(wsPath, true);
    const std::string sPath = platform::WideToUtf8(wsPath);
    try {
        // The limit: a non-positive setting falls back on the default.
        const uint64_t nLimitMB = g_Settings.MaxProblemFileMB > 0 ? uint64_t(g_Settings.MaxProblemFileMB)
                                                                  : uint64_t(TSettings{}.MaxProblemFileMB);
        std::string text;
        platform::EFileReadResult read = platform::ReadRegularFile(wsPath, nLimitMB << 20, text);
        if (read == platform::EFileReadResult::CannotOpen && bCreateWhenMissing && !platform::FileExists(wsPath)) {
            CreateNewProblemFile(wsPathGiven, false, 0);
            read = platform::ReadRegularFile(wsPath, nLimitMB << 20, text);
        }
        if (read == platform::EFileReadResult::NotRegularFile)
            throw ChessException(std::wstring(L"Error opening file: ") + wsPath + L"\nIt is not a regular file.");
        if (read == platform::EFileReadResult::TooLarge)
            throw ChessException(std::wstring(L"Error opening file: ") + wsPath + L"\nThe file is larger than " +
                                 std::to_wstring(nLimitMB) + L" MiB (setting MaxProblemFileMB).");
        if (read != platform::EFileReadResult::Ok)
            throw ChessException(std::wstring(L"Error opening file: ") + wsPath);
        ReadProblemText(text, target, pFailure);
    } catch (const ChessException& e) {
        if (e.m_sText.rfind("Error opening file: ", 0) == 0)
            throw;
        throw ChessException(e.m_sText + "\nwhen loading file " + sPath);
    } catch (const std::bad_alloc&) {
        throw ChessException(std::string("Cannot allocate memory\nwhen loading file ") + sPath);
    } catch (const std::exception& e) {
        throw ChessException(std::string(e.what()) + "\nwhen loading file " + sPath);
    }
}
