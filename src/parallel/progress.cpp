#include "parallel/progress.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "core/chessboard.h"
#include "core/move_text.h"
#include "heuristics/heuristic_bits.h"
#include "parallel/search_context.h"
#include "problems/chess_problem.h"
#include "registers/temporary_register.h"

namespace {

std::atomic<TProgressCallback> ProgressCallback{nullptr};

struct TLineMove {
    TMove move;
    uint8_t piece;
    uint16_t number;
    bool capture;
    const TChessboard* node;
};

// The moves of the line from the root to the position (root side first), at most the
// position's plies at the root.
size_t CollectLine(const TChessboard& q, TLineMove* out, size_t capacity) {
    size_t n = 0;
    for (const TChessboard* node = q.parent; node && node->parent && node->pliesLeft != node->rootPlies; node = node->parent) {
        if (n >= capacity || n > node->rootPlies) break;
        const TMove m = node->lastMove;
        const uint8_t to = m.to < 64 ? m.to : 0;
        const uint8_t piece = node->squares[to] & 0x3F;
        const TChessboard* p = node->parent;
        bool capture = p->squares[to] && m.from != m.to;
        if (!capture && (piece & KIND_MASK) == KIND_PAWN && m.from < 64 && FileOf(m.from) != FileOf(to) && !p->squares[to])
            capture = true;
        out[n++] = {m, piece, uint16_t(node->pliesLeft + 1), capture, node};
    }
    for (size_t i = 0; i < n / 2; ++i) std::swap(out[i], out[n - 1 - i]);
    return n;
}

size_t LineLimit(const TChessboard& q) {
    const unsigned b = q.rootPlies <= 40 ? 1 : q.rootPlies <= 80 ? 2 : q.rootPlies <= 140 ? 6 : 12;
    return 24 * b;
}

}  // namespace

TProgressCallback GetProgressCallback() { return ProgressCallback.load(std::memory_order_acquire); }
void SetProgressCallback(TProgressCallback pfnCallback) { ProgressCallback.store(pfnCallback, std::memory_order_release); }

void FormatProgressLine(const TChessboard& q, char* buffer, size_t nSize) {
    if (nSize == 0) return;
    buffer[0] = 0;
    static constexpr size_t kCapacity = 600;
    TLineMove line[kCapacity];
    const size_t count = CollectLine(q, line, kCapacity);
    const size_t limit = LineLimit(q);
    std::string moves;
    size_t printed = 0;
    for (size_t i = 0; i < count && printed < limit; ++i) {
        char text[16] = {};
        MoveToText(line[i].move, text, line[i].piece, line[i].capture);
        if (!text[0]) continue;
        if (printed % 2 == 0) moves += std::to_string(line[i].number) + ". ";
        moves += text;
        moves += ", ";
        ++printed;
    }
    std::string heur;
    if (q.Heur) {
        char h[32];
        std::snprintf(h, sizeof h, "SH:%xh", unsigned(q.Heur));
        heur = h;
    }
    float percent = 0;
    long long positions = 0;
    if (const TChessProblem* p = q.problem) {
        const uint32_t items = p->m_TempRegister.GetItemCount();
        if (items) {
            char t[64];
            std::snprintf(t, sizeof t, ",TR:%u(%u)", unsigned(items),
                          unsigned(items - p->m_TempRegister.GetSecondaryCount()));
            heur += t;
        }
        percent = p->m_fProgress.load(std::memory_order_relaxed);
        positions = static_cast<long long>(p->m_nNodes.load(std::memory_order_relaxed));
    }
    std::snprintf(buffer, nSize, "Pass %d%s, %s%0.1f%% %lld             \r", int(q.pass), heur.c_str(), moves.c_str(),
                  double(percent), positions);
}

void PrintProgressLine(TChessboard* pPosition, void* pKey) {
    (void)pKey;
    if (!pPosition) return;
    if (const TChessProblem* p = pPosition->problem)
        g_nShownRegisterItems.store(p->m_TempRegister.GetItemCount(), std::memory_order_relaxed);
    char buffer[2048];
    FormatProgressLine(*pPosition, buffer, sizeof buffer);
    std::fputs(buffer, stderr);
    std::fflush(stderr);
}

std::vector<TMainVariantRecord> MainVariant;

uint32_t CollectMainVariant(const TChessboard& q) {
    MainVariant.clear();
    if (!q.parent && q.pliesLeft == q.rootPlies) return q.Heur;
    static constexpr size_t kCapacity = 600;
    TLineMove line[kCapacity];
    const size_t count = CollectLine(q, line, kCapacity);
    const size_t limit = LineLimit(q);
    for (size_t i = 0; i < count && MainVariant.size() < limit; ++i) {
        const TChessboard* node = line[i].node;
        uint8_t piece = line[i].piece;
        if (!piece && (node->Heur & SH_ONECOLORPLAYPOSSIBLE) && (node->playFlags & PLAY_ONE_COLOR_MASK)) piece = KIND_PAWN;
        char text[16] = {};
        MoveToText(line[i].move, text, piece, line[i].capture);
        TMainVariantRecord r;
        r.m_Move = line[i].move;
        r.m_sText = text;
        r.m_nMoveNumber = line[i].number;
        r.m_nDepth = uint16_t(node->rootPlies - node->pliesLeft);
        r.m_nThreadIndex = node->context ? uint16_t(node->context->m_SearchData.m_nThreadIndex) : 0;
        std::memcpy(r.m_aSquares, node->squares, 64);
        MainVariant.push_back(std::move(r));
    }
    return 0;
}

bool IsValidSquareContent(uint8_t c) {
    if (c == 0) return true;
    const bool white = (c & COLOR_WHITE) != 0, black = (c & COLOR_BLACK) != 0;
    if (white == black) return false;
    const uint8_t kind = uint8_t(c - (black ? COLOR_BLACK : COLOR_WHITE));
    if (kind == 1 || kind == 2 || kind == 4 || kind == 8 || kind == 12 || kind == 16) return true;
    return black && kind == 0x22;
}
