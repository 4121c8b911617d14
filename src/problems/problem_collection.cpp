#include "problems/problem_collection.h"

#include <algorithm>

#include "core/chessboard.h"
#include "problems/chess_problem.h"
#include "problems/language.h"
#include "problems/theme_tags.h"

TChessProblemFile ProblemFile;
TChessProblem* CurrentProblem = nullptr;
std::set<std::wstring> AllTags;
platform::CriticalSection CollectionLock;
std::set<std::wstring>* EditStateTags = nullptr;

namespace {

// Longest parent chain walked: the ply slots of a context and the root.
constexpr int kMaxChain = 1024;

// The last moves of the positions from the shown one back to the root, root side first.
std::vector<TMove> PlayedMoves(const TChessboard& shown)
{
    std::vector<TMove> moves;
    const TChessboard* p = &shown;
    for (int n = 0; p != nullptr && p->parent != nullptr && n < kMaxChain; ++n, p = p->parent)
        moves.push_back(p->lastMove);
    std::reverse(moves.begin(), moves.end());
    return moves;
}

std::vector<const TChessboard*> PlayedPositions(const TChessboard& shown)
{
    std::vector<const TChessboard*> positions;
    const TChessboard* p = &shown;
    for (int n = 0; p != nullptr && n < kMaxChain; ++n, p = p->parent)
        positions.push_back(p);
    std::reverse(positions.begin(), positions.end());
    return positions;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The collection

TChessProblemFile::~TChessProblemFile()
{
    StopWatchingProblemFile();
    ClearProblems();
}

void ClearProblemMap(TProblemMap& map)
{
    for (auto& entry : map)
        delete entry.second;
    map.clear();
}

void TChessProblemFile::ClearProblems()
{
    if (CurrentProblem != nullptr && this == &ProblemFile)
        CurrentProblem = nullptr;
    ClearProblemMap(m_mapProblems);
}

void TChessProblemFile::SetProblemFilePath(const std::wstring& wsPath)
{
    m_wsPath = wsPath;
    const size_t nSeparator = wsPath.find_last_of(L"/\\");
    if (nSeparator == std::wstring::npos) {
        m_wsDirectory = L".";
        m_wsFileName = wsPath;
    } else {
        m_wsDirectory = wsPath.substr(0, nSeparator);
        m_wsFileName = wsPath.substr(nSeparator + 1);
    }
}

void TChessProblemFile::StartWatchingProblemFile()
{
    if (m_wsPath.empty())
        return;
    m_ChangeNotification.Start(m_wsDirectory);
    const auto nTime = platform::GetLastWriteTime(m_wsPath);
    m_nLastWrite = nTime ? static_cast<uint64_t>(*nTime) : 0;
}

void TChessProblemFile::StopWatchingProblemFile()
{
    m_ChangeNotification.Stop();
}

// ---------------------------------------------------------------------------------------
// Variants and tags across languages

TVariant* FindMainVariant(TChessProblem& problem)
{
    auto it = problem.m_mapVariants.find(GetMainVariantName(GetLanguageId()));
    return it == problem.m_mapVariants.end() ? nullptr : &it->second;
}

TVariant* TChessProblem::FindMainVariant()
{
    return ::FindMainVariant(*this);
}

void LocalizeMainVariantName(std::map<std::wstring, TVariant>& variants, int32_t nLanguageId)
{
    const std::wstring wsTarget = GetMainVariantName(nLanguageId);
    if (variants.empty() || variants.count(wsTarget) != 0)
        return;
    for (int32_t i = 0; i < 3; ++i) {
        auto it = variants.find(MainVariantNames[i]);
        if (it == variants.end())
            continue;
        TVariant copy = std::move(it->second);
        variants.erase(it);
        copy.m_wsName = wsTarget;
        variants[wsTarget] = std::move(copy);
        return;
    }
}

void TranslateTags(TChessProblem& problem, int32_t a, bool bEditState)
{
    std::vector<std::wstring> removals, additions;
    for (const std::wstring& wsTag : problem.m_setTags) {
        for (int32_t i = 0; i < 3; ++i) {
            if (i == a)
                continue;
            std::wstring wsTranslation;
            if (TranslateThemeTag(wsTag, i, a, wsTranslation)) {
                removals.push_back(wsTag);
                additions.push_back(wsTranslation);
            }
        }
    }
    auto apply = [&](std::set<std::wstring>& tags) {
        for (const std::wstring& wsTag : removals)
            tags.erase(wsTag);
        for (const std::wstring& wsTag : additions)
            tags.insert(wsTag);
    };
    apply(problem.m_setTags);
    apply(AllTags);
    if (bEditState && EditStateTags != nullptr)
        apply(*EditStateTags);
}

bool MirrorAllVariants(std::map<std::wstring, TVariant>& variants)
{
    bool bWhole = true;
    for (auto& entry : variants)
        if (!entry.second.MirrorFiles())
            bWhole = false;
    return bWhole;
}

void GetVariantMoveComment(const std::vector<TVariantMove>& moves, int32_t nPliesAtRoot,
                           int32_t nPliesRemainingPlusOne, std::wstring& wsOut)
{
    const int16_t shIndex = static_cast<int16_t>(nPliesAtRoot - nPliesRemainingPlusOne);
    if (shIndex < 0 || static_cast<size_t>(shIndex) >= moves.size())
        wsOut.clear();
    else
        wsOut = moves[static_cast<size_t>(shIndex)].m_wsComment;
}

bool SortIndicationsDiffer(const TSortIndications& saved, const TSortIndications& current)
{
    // Each indication sits under its own move number, so comparing the lists compares
    // the keys too.
    return saved.m_mapByMoveNumber != current.m_mapByMoveNumber;
}

// ---------------------------------------------------------------------------------------
// Matching variants against the played line

uint16_t VariantMatchLength(const TChessboard& shown, const std::vector<TMove>& redo,
                            const TVariant& variant)
{
    size_t n = 0;
    for (const TMove& move : PlayedMoves(shown)) {
        if (n >= variant.m_vMoves.size() || !(move == variant.m_vMoves[n].m_move))
            return static_cast<uint16_t>(n);
        ++n;
    }
    for (auto it = redo.rbegin(); it != redo.rend(); ++it) {
        if (n >= variant.m_vMoves.size() || !(*it == variant.m_vMoves[n].m_move))
            break;
        ++n;
    }
    return static_cast<uint16_t>(n);
}

uint16_t FindBestMatchingVariant(TChessProblem& problem, const TChessboard& shown,
                                 const std::vector<TMove>& redo, const TVariant** ppVariant)
{
    uint16_t nBest = 0;
    const TVariant* pBest = nullptr;
    for (const auto& entry : problem.m_mapVariants) {
        const uint16_t n = VariantMatchLength(shown, redo, entry.second);
        if (pBest == nullptr || n > nBest) {
            nBest = n;
            pBest = &entry.second;
        }
    }
    if (ppVariant != nullptr)
        *ppVariant = pBest;
    return nBest;
}

uint16_t MainVariantMatchLength(TChessProblem& problem, const TChessboard& shown,
                                const std::vector<TMove>& redo)
{
    const TVariant* pMain = FindMainVariant(problem);
    return pMain == nullptr ? 0 : VariantMatchLength(shown, redo, *pMain);
}

bool IsShownPositionAtEndOfMainVariant(TChessProblem& problem)
{
    const TVariant* pMain = FindMainVariant(problem);
    const TChessboard* pShown = problem.m_pShownBoard;
    const TChessboard* pRoot = problem.m_pRootBoard;
    if (pMain == nullptr || pShown == nullptr || pRoot == nullptr || pShown == pRoot)
        return false;
    if (pMain->m_vMoves.size() + pShown->pliesLeft != pRoot->pliesLeft)
        return false;
    const std::vector<TMove> played = PlayedMoves(*pShown);
    if (played.size() != pMain->m_vMoves.size())
        return false;
    for (size_t i = 0; i < played.size(); ++i)
        if (!(played[i] == pMain->m_vMoves[i].m_move))
            return false;
    return true;
}

void GroupVariantsForDisplay(TChessProblem& problem, const TChessboard& shown,
                             TVariantsByPosition& alternatives, TVariantsByPosition& variants,
                             TVariantsByMoveText& continuations)
{
    std::vector<const TVariant*> candidates;
    for (const auto& entry : problem.m_mapVariants)
        candidates.push_back(&entry.second);
    const std::vector<TMove> played = PlayedMoves(shown);
    const std::vector<const TChessboard*> positions = PlayedPositions(shown);
    for (size_t ply = 0; ply < played.size() && !candidates.empty(); ++ply) {
        const TChessboard* pFrom = positions[ply];
        std::vector<const TVariant*> kept;
        for (const TVariant* pVariant : candidates) {
            if (ply < pVariant->m_vMoves.size() && !(pVariant->m_vMoves[ply].m_move == played[ply])) {
                alternatives[pFrom].push_back(pVariant);
                variants[pFrom].push_back(pVariant);
            } else {
                kept.push_back(pVariant);
            }
        }
        candidates.swap(kept);
    }
    for (const TVariant* pVariant : candidates)
        if (pVariant->m_vMoves.size() > played.size())
            continuations[pVariant->m_vMoves[played.size()].m_sText].push_back(pVariant);
    if (continuations.size() < 2)
        continuations.clear();
}
