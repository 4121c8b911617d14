#include "problems/position_definition_reader.h"

#include <cstring>
#include <map>
#include <set>
#include <stdexcept>
#include <string_view>

#include "core/chess_exception.h"
#include "core/chessboard.h"
#include "platform/text.h"
#include "problems/chess_problem.h"
#include "problems/language.h"
#include "platform/narrow_text.h"
#include "problems/problem_collection.h"
#include "problems/problem_file.h"
#include "problems/problem_text_lexer.h"
#include "problems/sort_indications.h"
#include "problems/text_utils.h"
#include "problems/variant.h"

namespace {

[[noreturn]] void FailInvalidDefinition()
{
    throw ChessException(GetLanguageText(L"Niepoprawna definicja szachownicy", L"Invalid chessboard definition",
                                         L"Неправильне визначення шахівниці"));
}

// Free texts of a pasted definition are UTF-8; a text that is not is refused.
std::wstring DecodeUtf8Text(std::string_view text)
{
    if (!IsValidUtf8(text))
        throw ChessException("Text is not valid UTF-8.");
    return platform::Utf8ToWide(text);
}

bool IsFenFieldText(std::string_view field, size_t nIndex)
{
    if (field.empty())
        return false;
    switch (nIndex) {
        case 0:  // side to move
            return field == "w" || field == "b";
        case 1:  // castling
            return field == "-" || field.find_first_not_of("KQkq") == std::string_view::npos;
        case 2:  // en passant
            return field == "-" || (field.size() == 2 && field[0] >= 'a' && field[0] <= 'h' &&
                                    (field[1] == '3' || field[1] == '6'));
        default:  // the two counters
            return field.size() <= 6 && field.find_first_not_of("0123456789") == std::string_view::npos;
    }
}

// The fields a full FEN has after its placement (side to move, castling, en passant and
// the counters), on the line of the placement before the closing bracket; the export text
// writes a full FEN. Empty when there are none; the cursor is left before the bracket.
// Throws "Closing bracket expected." for anything else.
std::string ReadFenTrailingFields(TTextCursor& cursor)
{
    if (IsClosingBracketNext(cursor))
        return {};
    const std::string_view rest = cursor.Rest();
    const size_t nEnd = rest.find_first_of("}\n\r");
    const std::string_view line = rest.substr(0, nEnd);
    std::string sFields;
    size_t nFields = 0, i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsProblemTextSpace(line[i]))
            ++i;
        if (i >= line.size())
            break;
        size_t j = i;
        while (j < line.size() && !IsProblemTextSpace(line[j]))
            ++j;
        if (nFields >= 5 || !IsFenFieldText(line.substr(i, j - i), nFields))
            throw ChessException("Closing bracket expected.");
        sFields += ' ';
        sFields.append(line.substr(i, j - i));
        ++nFields;
        i = j;
    }
    cursor.m_nPos += line.size();
    return sFields;
}

// Everything the reader may change, kept so that a failure puts it back.
struct TSavedState {
    TChessboard m_position;  // the whole record: the FEN reader also re-derives its fields
    TChessProblem* m_pProblem = nullptr;
    std::set<std::wstring> m_setTags;
    std::map<std::wstring, TVariant> m_mapVariants;
    TSortIndications m_SortIndications;
    std::set<std::wstring> m_setAllTags;
};

void RestoreState(TChessboard& position, TSavedState& saved)
{
    position = saved.m_position;
    if (TChessProblem* pProblem = saved.m_pProblem) {
        pProblem->m_setTags = std::move(saved.m_setTags);
        pProblem->m_mapVariants = std::move(saved.m_mapVariants);
        pProblem->m_SortIndications = std::move(saved.m_SortIndications);
        AllTags = std::move(saved.m_setAllTags);
    }
}

std::wstring ReadDefinition(TChessboard& position, std::wstring& wsDescription, const std::string& sText,
                            bool bCastlingNote)
{
    TChessProblem* pProblem = position.problem;
    const bool bSpecial = pProblem != nullptr;
    TTextCursor cursor(sText);

    wsDescription.clear();
    std::memset(position.squares, 0, 64);

    // Stipulation: a mate in n moves, n within what the search can hold.
    if (NextLexem(cursor) != "#")
        FailInvalidDefinition();
    const std::string sMoves = NextIdentifier(cursor);
    int64_t nMoves = 0;
    try {
        nMoves = ReadBoundedNumber(sMoves, 1, MAX_MATE_MOVES);
    } catch (const ChessException&) {
        FailInvalidDefinition();
    }
    position.pliesLeft = position.rootPlies = static_cast<uint16_t>(2 * nMoves - 1);
    std::string sLexeme = NextLexem(cursor, true, bSpecial);

    if (bSpecial)
        sLexeme = ReadProblemSpecialLines(*pProblem, cursor, std::move(sLexeme), DecodeUtf8Text, true);

    if (sLexeme != "{")
        throw ChessException("Opening bracket expected.");
    std::string sKeyword = ToUpperAscii(NextIdentifier(cursor));
    if (sKeyword == "D" || sKeyword == "DESC" || sKeyword == "DESCRIPTION") {
        ExpectLexem(cursor, ":", "Colon ':' expected after description identifier.");
        const std::string_view rest = cursor.Rest();
        const size_t nLineFeed = rest.find('\n');
        if (nLineFeed == std::string_view::npos)
            throw ChessException("Invalid data");
        const std::string_view line = rest.substr(0, rest.find_first_of("\r\n"));
        wsDescription = TrimCharW(DecodeUtf8Text(line), L' ');
        cursor.m_nPos += nLineFeed + 1;
        sKeyword = ToUpperAscii(NextIdentifier(cursor));
    }

    std::string sEnd;
    if (sKeyword == "FEN") {
        ExpectLexem(cursor, ":", "Colon ':' expected after FEN identifier.");
        const std::string sPlacement = NextFenWord(cursor);
        const std::string sFen = sPlacement + ReadFenTrailingFields(cursor);
        bool bNote = bCastlingNote;
        // A placement the FEN reader refuses leaves the squares empty, and the position
        // check below names the fault.
        position.SetFromFEN(sFen, &bNote, nullptr);
        sEnd = NextLexem(cursor);
    } else if (sKeyword == "W" || sKeyword == "WH" || sKeyword == "WHITE") {
        sEnd = ReadWhiteAndBlackPieces(position, cursor, false);
    } else {
        throw ChessException("White figures identifier expected (W, WH or WHITE).");
    }
    if (sEnd != "}")
        throw ChessException("Closing bracket expected.");

    position.InitFromSquares(true);

    if (pProblem != nullptr) {
        pProblem->SetType(PROBLEM_DIRECT_MATE);
        pProblem->SetMateMoves(position.rootPlies / 2 + 1);
        pProblem->m_SolvedProblemsRegister.SetProblemPosition(position, nullptr);
    }
    return wsDescription;
}

}  // namespace

std::wstring ReadProblemDefinitionText(TChessboard& position, std::wstring& wsDescription,
                                       const std::string& sText, bool bCastlingNote)
{
    TSavedState saved;
    saved.m_position = position;
    const std::wstring wsSavedDescription = wsDescription;
    if (TChessProblem* pProblem = position.problem) {
        saved.m_pProblem = pProblem;
        saved.m_setTags = pProblem->m_setTags;
        saved.m_mapVariants = pProblem->m_mapVariants;
        saved.m_SortIndications = pProblem->m_SortIndications;
        saved.m_setAllTags = AllTags;
        pProblem->m_setTags.clear();
        pProblem->m_mapVariants.clear();
        pProblem->m_SortIndications.Clear();
    }
    try {
        return ReadDefinition(position, wsDescription, sText, bCastlingNote);
    } catch (...) {
        // Every failure leaves what the reader touched as it was.
        RestoreState(position, saved);
        wsDescription = wsSavedDescription;
        throw;
    }
}
