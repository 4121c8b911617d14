// The problem file writer: saves a collection in the layout its reader reads back.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/chessboard.h"
#include "core/chess_exception.h"
#include "core/move_text.h"
#include "heuristics/heuristic_bits.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/ui_host.h"
#include "problems/chess_problem.h"
#include "problems/file_utils.h"
#include "problems/language.h"
#include "problems/problem_file.h"
#include "problems/settings.h"
#include "problems/text_utils.h"

namespace {

enum EWriterText : int {
    kTextQuestion,
    kTextFileExists,
    kTextReplaceFile,
    kTextNewDescription,  // the keyword stays "Desc" in every language: the reader knows no other
};

constexpr TLanguageText kWriterTexts[] = {
    {L"Pytanie", L"Question", L"Питання"},
    {L"Plik ", L"File ", L"Файл "},
    {L" już istnieje.\nCzy chcesz go zastąpić nowym plikiem?",
     L" already exists.\nDo you want to replace it with a new file?",
     L" вже існує.\nБажаєте замінити його новим файлом?"},
    {L"\tDesc: Kliknij tutaj, aby zmienić opis problemu\n",
     L"\tDesc: Click here to change problem description\n",
     L"\tDesc: Клацніть тут, щоб змінити опис задачі\n"},
};

const wchar_t* WriterText(EWriterText id)
{
    return GetLanguageText(kWriterTexts[id]);
}

std::string Utf8(const std::wstring& ws)
{
    return platform::WideToUtf8(ws);
}

// A free text on one line: line breaks (which only an editor can have put there) would
// end the line early and make the file unreadable, so they are written as blanks.
std::wstring OneLine(std::wstring ws)
{
    for (wchar_t& c : ws)
        if (c == L'\n' || c == L'\r')
            c = L' ';
    return ws;
}

std::string Format(const char* szFormat, long long n)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, szFormat, n);
    return buffer;
}

// Lines end in CR LF on Windows and in LF elsewhere.
std::string WithPlatformLineEnds(const std::string& text)
{
#ifdef _WIN32
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
#else
    return text;
#endif
}

std::string MoveText(TMove move, uint8_t chPiece, bool bCapture)
{
    char buffer[16];
    MoveToText(move, buffer, chPiece, bCapture);
    return buffer;
}

// " e2-e4,  Ng1-f3": each move with one leading blank, the items separated by ", ".
std::string FormatAnswerMoves(const CMoveVector& moves, const TChessboard& root)
{
    std::string s;
    for (size_t i = 0; i < moves.size(); ++i) {
        if (i > 0)
            s += ", ";
        const TMove move = moves[i];
        const uint8_t piece = move.from < 64 ? root.squares[move.from] : 0;
        const bool bCapture = move.to < 64 && root.squares[move.to] != 0;
        std::string sMove = MoveText(move, piece, bCapture);
        // Castling reads back as e1-g1 or e1-c1 and "-" as nothing: any other move that
        // the long notation would write so is written with its squares.
        const bool bCastling = move.from == 4 && (move.to == 6 || move.to == 2);
        if ((sMove[0] == '0' && !bCastling) || sMove == "-") {
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, "K%c%d%c%c%d", 'a' + (move.from & 7), (move.from >> 3) + 1,
                          bCapture ? ':' : '-', 'a' + (move.to & 7), (move.to >> 3) + 1);
            sMove = buffer;
        }
        s += " " + sMove;
    }
    return s;
}

std::string FormatHeader(const TChessProblem& p)
{
    std::string s;
    const long long id = p.m_nId;
    if (p.m_chType == PROBLEM_DIRECT_MATE)
        s = Format("%lld", id) + Format(" #%lld", (p.m_nPlies + 1) / 2);
    else if (p.m_chType == PROBLEM_SELFMATE)
        s = Format("%lld", id) + Format(" s#%lld", (p.m_nPlies - 1) / 2);
    else
        s = Format("%lld ", id);
    const uint32_t o = p.m_nOptions;
    auto flag = [&](uint32_t nFlag, const char* szText) {
        if (o & nFlag)
            s += szText;
    };
    flag(OPTION_NOMIRROR, " NoMirror");
    flag(OPTION_MIRRORONLY, " MirrorOnly");
    flag(OPTION_ALLSOLUTIONS, " AllSolutions");
    flag(OPTION_STOPONDUAL, " StopOnDual");
    flag(OPTION_STOPON3SOL, " StopOn3Sol");
    flag(OPTION_STOPON4SOL, " StopOn4Sol");
    flag(OPTION_USEMAINVARIANTASSORTINDICATIONS, " UseMainVariantAsSortIndications");
    if (o & OPTION_GUICHECK) {
        s += " GUICHECK";
        if (p.m_shGuiCheckDepth > 1)
            s += Format(" %lld", p.m_shGuiCheckDepth);
    }
    if (o & OPTION_GUICHECKBESTDEFENCE) {
        s += " GUICHECKBESTDEFENCE";
        if (p.m_shGuiCheckDepth > 1)
            s += Format(" %lld", p.m_shGuiCheckDepth);
    }
    if (p.m_chThreadsOption != -1) {
        s += Format(" THREADS %lld", p.m_chThreadsOption);
        if (p.m_chLevelsOption != -1)
            s += Format("^%lld", p.m_chLevelsOption);
    }
    flag(OPTION_SAFEMODE, " SAFEMODE");
    flag(OPTION_REQUIRESSYZYGY, " RequiresSyzygy");
    flag(OPTION_ALLSOLUTIONSREQUIRESSYZYGY, " AllSolutionsRequiresSyzygy");
    flag(OPTION_USEPREDEFINEDSETTINGS, " UsePredefinedSettings");
    flag(OPTION_HYBRIDBRUTEFORCE, " HybridBruteForce");
    flag(OPTION_BRUTEFORCE, " BruteForce");
    for (const std::string& sRequires : p.m_setRequires)
        s += " Requires " + sRequires;
    // The options below are written too, so that saving loses nothing the reader took.
    for (const std::string& sRequires : p.m_setAllSolutionsRequires)
        s += " AllSolutionsRequires " + sRequires;
    flag(OPTION_NOGLOBREG, " NoGlobReg");
    if (p.m_nGlobRegMB != -1)
        s += Format(" GLOBREGMB %lld", p.m_nGlobRegMB);
    if (p.m_shSchedulerLevelsOption != -1)
        s += Format(" SCHEDULERLEVELS %lld", p.m_shSchedulerLevelsOption);
    if (p.m_shLichessLevelsOption != -1)
        s += Format(" LICHESSLEVELS %lld", p.m_shLichessLevelsOption);
    if (p.m_bStopRelaxHeuristicsOnFirstSolution)
        s += " StopRelaxHeuristicsOnFirstSolution";
    for (const auto& entry : p.m_mapHeuristicOptions) {
        const std::string sName = GetSpecialHeuristicName(static_cast<uint32_t>(entry.first));
        if (sName.find('/') != std::string::npos || sName == "...")
            continue;  // no name the reader could read back
        if (entry.second == "OFF")
            s += " " + sName + " OFF";
        else
            s += " " + sName + "(" + entry.second + ")";
    }
    return s + "\n";
}

std::string FormatProblem(const TChessProblem& p, bool bWithComments)
{
    std::string s = "\n" + FormatHeader(p);
    s += Utf8(FormatTagsBlock(p));
    s += Utf8(FormatVariantsBlock(p, TVariant::NAME_ENGLISH_MAIN, bWithComments));
    if (!p.m_SortIndications.IsEmpty())
        s += "//@SortIndications: " + FormatSortIndications(p.m_SortIndications) + "\n";
    s += "{\n";
    // The reader trims the description, so it is written trimmed.
    const std::wstring wsDescription = TrimCharW(OneLine(p.m_wsDescription), L' ');
    if (!wsDescription.empty())
        s += "\tDescription: " + Utf8(wsDescription) + "\n";
    const TChessboard& root = *p.m_pRootBoard;
    s += "\tFEN: " + root.GetFEN(true) + "\n";
    if (p.m_chType == PROBLEM_NO_STIPULATION && p.m_pShownBoard != nullptr && p.m_pShownBoard != p.m_pRootBoard) {
        std::vector<const TChessboard*> line;
        for (const TChessboard* q = p.m_pShownBoard; q != nullptr && q != p.m_pRootBoard && line.size() < 1024;
             q = q->parent)
            line.push_back(q);
        s += "   Moves:    ";
        for (auto it = line.rbegin(); it != line.rend(); ++it) {
            const TChessboard& after = **it;
            const TChessboard* before = after.parent;
            const TMove move = after.lastMove;
            uint8_t piece = 0;
            bool bCapture = false;
            if (before != nullptr && move.from < 64 && move.to < 64) {
                piece = before->squares[move.from];
                bCapture = before->squares[move.to] != 0 ||
                           ((piece & KIND_MASK) == KIND_PAWN && FileOf(move.from) != FileOf(move.to));
            }
            s += " " + MoveText(move, piece, bCapture);
        }
        s += "\n";
    }
    if (p.m_nOptions & OPTION_ANSWER_GIVEN)
        s += "\tAnswer: " + FormatAnswerMoves(p.m_vAnswerMoves, root) + "\n";
    if (p.m_nOptions & OPTION_EXPECTEDSORTWHITEMOVES) {
        s += (p.m_nOptions & OPTION_EXPECTEDSORTWHITEMOVESONLY) ? "\tExpectedSortWhiteMovesOnly: "
                                                                 : "\tExpectedSortWhiteMoves: ";
        s += FormatAnswerMoves(p.m_vExpectedSortWhiteMoves, root) + "\n";
    }
    return s + "}\n";
}

// The files a collection is written to, each with whether it carries the comments of
// variant moves: the file itself, or in comment compatibility mode the extended file and
// then the plain one.
std::vector<std::pair<std::wstring, bool>> GetCollectionFiles(const std::wstring& wsPath)
{
    if (!g_Settings.CommentCompatibilityMode)
        return {{wsPath, true}};
    std::wstring wsExtended = wsPath, wsPlain = wsPath;
    SetExtendedFileSuffix(wsExtended, true);
    SetExtendedFileSuffix(wsPlain, false);
    return {{wsExtended, true}, {wsPlain, false}};
}

}  // namespace

void SetExtendedFileSuffix(std::wstring& wsPath, bool bExtended)
{
    if (wsPath.empty())
        return;
    if (bExtended) {
        if (wsPath.back() != L'x')
            wsPath += L'x';
    } else if (wsPath.back() == L'x') {
        wsPath.pop_back();
    }
}

std::wstring FormatTagsBlock(const TChessProblem& problem)
{
    if (problem.m_setTags.empty())
        return std::wstring();
    std::wstring ws = L"//#TAGS\n";
    for (const std::wstring& wsTag : problem.m_setTags)
        ws += L"//#" + OneLine(wsTag) + L"\n";
    return ws;
}

std::wstring FormatVariantsBlock(const TChessProblem& problem, uint8_t chNameMode, bool bWithComments)
{
    if (problem.m_mapVariants.empty())
        return std::wstring();
    std::wstring ws = L"//!VARIANTS\n";
    for (const auto& entry : problem.m_mapVariants) {
        std::wstring wsLine;
        entry.second.ToText(wsLine, bWithComments, chNameMode, false, nullptr, nullptr, nullptr, false);
        ws += L"//!" + OneLine(wsLine) + L"\n";
    }
    return ws + L"//!ENDVARIANTS\n";
}

std::string FormatProblemFileText(const TProblemMap& problems, bool bWithComments)
{
    std::string s = "UTF-8\n\n";
    for (const auto& entry : problems)
        s += FormatProblem(*entry.second, bWithComments);
    return s;
}

void WriteProblemMap(const std::wstring& wsPath, const TProblemMap& problems)
{
    for (const auto& [wsFilePath, bWithComments] : GetCollectionFiles(wsPath)) {
        // The whole text is made first, so that nothing is touched when that fails.
        const std::string text = WithPlatformLineEnds(FormatProblemFileText(problems, bWithComments));
        CopyFileToBackupW(wsFilePath);
        bool bReplaced = false;
        try {
            bReplaced = platform::ReplaceFileAtomically(wsFilePath, text);
        } catch (const std::exception&) {
            // Reported below like any other failed write.
        }
        if (!bReplaced)
            throw ChessException(std::wstring(L"Error opening file: ") + wsFilePath);
    }
}

void WriteProblemFile(const std::wstring& wsPath)
{
    ProblemFile.StopWatchingProblemFile();
    WriteProblemMap(wsPath, ProblemFile.m_mapProblems);
    if (ProblemFile.m_wsPath != wsPath)
        ProblemFile.SetProblemFilePath(wsPath);
    ProblemFile.StartWatchingProblemFile();
}

bool CreateNewProblemFile(const std::wstring& wsPath, bool bAsk, int nMode)
{
    if (platform::FileExists(wsPath)) {
        if (nMode == 0)
            return false;
        if (nMode == 1) {
            const std::wstring wsQuestion =
                std::wstring(WriterText(kTextFileExists)) + wsPath + WriterText(kTextReplaceFile);
            const platform::UiAnswer answer =
                bAsk ? platform::GetUiHost().AskQuestion(wsQuestion, WriterText(kTextQuestion),
                                                         platform::UiButtons::YesNo, platform::UiAnswer::No)
                     : platform::UiAnswer::No;
            if (answer != platform::UiAnswer::Yes)
                return false;
        }
    }
    const std::string text = WithPlatformLineEnds("UTF-8\n1 #2\n{\n" + Utf8(WriterText(kTextNewDescription)) +
                                                  "\tWhite: Ke1\n\tBlack: Ke8\n}\n");
    bool bAll = true;
    for (const auto& file : GetCollectionFiles(wsPath)) {
        try {
            if (!platform::ReplaceFileAtomically(file.first, text))
                bAll = false;
        } catch (const std::exception&) {
            bAll = false;
        }
    }
    return bAll;
}

std::wstring FindSamePositionProblemText(uint32_t nProblemId)
{
    auto self = ProblemFile.m_mapProblems.find(nProblemId);
    if (self == ProblemFile.m_mapProblems.end() || self->second->m_pRootBoard == nullptr)
        return std::wstring();
    const uint8_t* squares = self->second->m_pRootBoard->squares;
    for (const auto& entry : ProblemFile.m_mapProblems) {
        if (entry.first == nProblemId || entry.second->m_pRootBoard == nullptr)
            continue;
        if (std::memcmp(entry.second->m_pRootBoard->squares, squares, 64) == 0) {
            const TChessProblem& p = *entry.second;
            return std::to_wstring(entry.first) + L". #" + std::to_wstring((p.m_nPlies + 1) / 2) + L" " +
                   p.m_wsDescription;
        }
    }
    return std::wstring();
}
