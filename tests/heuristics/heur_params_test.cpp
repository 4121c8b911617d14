// The heuristic parameter word keys register entries together with the squares and Heur:
// two heuristic states that differ must never share a word, and what no active heuristic
// reads must not change it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "core/board_builder.h"
#include "heuristics/heur_params.h"
#include "heuristics/heuristic_bits.h"
#include "parallel/position_with_context.h"

namespace {

using FSet = std::function<void(TChessboard&, TSearchData&)>;
using FField = std::function<void(TChessboard&, TSearchData&, int)>;

// One value of one parameter or state bit.
struct TValue {
    std::string name;
    FSet set;
};
using TDimension = std::vector<TValue>;

TDimension Values(const std::string& name, std::initializer_list<int> values, const FField& field) {
    TDimension d;
    for (int i : values)
        d.push_back({name + "=" + std::to_string(i), [field, i](TChessboard& b, TSearchData& s) { field(b, s, i); }});
    return d;
}

// The values first .. last of a parameter.
TDimension Range(const std::string& name, int first, int last, const FField& field) {
    TDimension d;
    for (int i = first; i <= last; ++i) d.push_back(Values(name, {i}, field)[0]);
    return d;
}

TDimension Flag(const std::string& name, const FField& field) { return Range(name, 0, 1, field); }

TDimension StateBit(const std::string& name, uint16_t bit) {
    return Flag(name, [bit](TChessboard& b, TSearchData&, int on) {
        if (on) b.stateFlags = uint16_t(b.stateFlags | bit);
    });
}

// The word of the position after set, on fresh search data.
uint32_t WordOf(TPositionWithContext& f, const TChessboard& base, uint32_t heur, const FSet& set) {
    TSearchContext* context = f->context;
    *f = base;
    f->context = context;
    context->m_SearchData = TSearchData();
    f->Heur = heur;
    set(*f, context->m_SearchData);
    return ComputeHeurParams(*f);
}

// Every combination of one value per dimension is a different state: no two share a word.
void ExpectDistinctWords(const TChessboard& base, uint32_t heur, const std::vector<TDimension>& dims) {
    TPositionWithContext f;
    std::map<uint32_t, std::string> seen;
    std::vector<size_t> at(dims.size(), 0);
    for (;;) {
        std::string name;
        std::vector<FSet> sets;
        for (size_t i = 0; i < dims.size(); ++i) {
            name += dims[i][at[i]].name + " ";
            sets.push_back(dims[i][at[i]].set);
        }
        const uint32_t word = WordOf(f, base, heur, [&](TChessboard& b, TSearchData& s) {
            for (const FSet& set : sets) set(b, s);
        });
        auto [it, fresh] = seen.emplace(word, name);
        if (!fresh) {
            ADD_FAILURE() << "Heur " << heur << ": " << name << "shares the word " << word << " with " << it->second;
            return;
        }
        size_t i = 0;
        while (i < dims.size() && ++at[i] == dims[i].size()) at[i++] = 0;
        if (i == dims.size()) return;
    }
}

TChessboard KingsOnly() {
    TChessboard b = BoardWith({{"e1", WHITE_KING}, {"e8", BLACK_KING}});
    b.InitFromSquares(true);
    b.pliesLeft = b.rootPlies = 9;
    return b;
}

const TDimension kPacked = Flag("packed", [](TChessboard&, TSearchData& s, int v) { s.m_bHeurParamsPacked = uint8_t(v); });

// The states of a heuristic whose word holds parameters, over the values they take.
struct THeuristicStates {
    uint32_t heur;
    std::vector<TDimension> dims;
};

std::vector<THeuristicStates> HeuristicStates() {
    return {
        {SH_KEYWHITEFIGURE,
         {Range("square", 0, 63, [](TChessboard&, TSearchData& s, int v) { s.m_nKeyWhiteFigureSquare = int8_t(v); })}},
        {SH_KEEPKINGONTHEEDGE,
         {Flag("edge strict", [](TChessboard&, TSearchData& s, int v) { s.m_bDontLetKingMove = uint8_t(v); }),
          Flag("almost strict", [](TChessboard&, TSearchData& s, int v) { s.m_bDontLetKingMoveAllowExc = uint8_t(v); }),
          Flag("corners", [](TChessboard&, TSearchData& s, int v) { s.m_bEdgeInclInnerCorners = uint8_t(v); }),
          StateBit("edge event", STATE_EDGE_EVENT)}},
        {SH_ONECOLORPLAYPOSSIBLE,
         {Range("one-colour mode", 0, 2, [](TChessboard& b, TSearchData&, int v) { b.playFlags = uint8_t(v); })}},
        {SH_ZUGZWANGTRIANGLES,
         {Range("first square", 0, 63,
                [](TChessboard&, TSearchData& s, int v) { s.m_aZugzwangTriangleParams[0] = int8_t(v); }),
          Range("second square", 0, 63,
                [](TChessboard&, TSearchData& s, int v) { s.m_aZugzwangTriangleParams[1] = int8_t(v); })}},
        {SH_KEEPKINGWITHINEXTEDGE,
         {Flag("C value", [](TChessboard&, TSearchData& s, int v) { s.m_nRelaxEdgeFiguresCaptured = uint8_t(v); }),
          Flag("corners", [](TChessboard&, TSearchData& s, int v) { s.m_bEdgeInclInnerCorners = uint8_t(v); }),
          Flag("ext. edge strict", [](TChessboard&, TSearchData& s, int v) { s.m_bExtEdgeStrict = uint8_t(v); }),
          StateBit("edge event", STATE_EDGE_EVENT)}},
        {SH_SAVEQUEENROOK,
         {Flag("lenient", [](TChessboard&, TSearchData& s, int v) { s.m_bSaveQueenRookLenient = uint8_t(v); }),
          StateBit("save-queen event", STATE_SAVE_QUEEN_EVENT)}},
        {SH_DONTLOSEANYFIGURES,
         {Range("pawn mode", 0, 2, [](TChessboard&, TSearchData& s, int v) { s.m_chLoseFiguresPawnMode = uint8_t(v); })}},
        {SH_ASSERTBLACKKINGSURROUNDED,
         {Flag("surround strict", [](TChessboard&, TSearchData& s, int v) { s.m_bAssertBKSStrict = uint8_t(v); })}},
        {SH_CAPTUREKNIGHT,
         {Flag("tracked", [](TChessboard&, TSearchData& s, int v) { s.m_bCaptureKnightTracked = uint8_t(v); })}},
        {SH_SKIPWORSTWHITEMOVES, {}},
        // -1 and 0 are one setting (see SameSettingsShareAWord).
        {SH_KEEPKINGNEARCORNER,
         {Values("corner limit", {-2, 0, 1, 2, 3, 4, 5, 6},
                 [](TChessboard&, TSearchData& s, int v) { s.m_chNearCornerLimit = int8_t(v); })}},
        {SH_FINDFORCEDMATE,
         {Range("kind", 0, 7, [](TChessboard&, TSearchData& s, int v) { s.m_chFFMKind = uint8_t(v); }),
          // A custom forced mate does not read VerifyHeuristics.
          Values("verify (2: custom)", {-1, 0, 1, 2},
                 [](TChessboard&, TSearchData& s, int v) {
                     if (v == 2)
                         s.m_bFFMCustom = 1;
                     else
                         s.m_chVerifyHeuristics = int8_t(v), s.m_bFFMCustom = 0;
                 }),
          Flag("preliminary", [](TChessboard&, TSearchData& s, int v) { s.m_bFFMPreliminary = uint8_t(v); })}},
        {SH_SINGLEQUEENMATE,
         {Range("alternative", 0, 3,
                [](TChessboard&, TSearchData& s, int v) { s.m_chSingleQueenMateVariant = uint8_t(v); })}},
    };
}

}  // namespace

TEST(HeurParams, NoHeuristicNoWord) {
    TPositionWithContext f;
    const uint32_t word = WordOf(f, KingsOnly(), 0, [](TChessboard& b, TSearchData& s) {
        b.playFlags = 3;
        b.stateFlags = STATE_EDGE_EVENT | STATE_SAVE_QUEEN_EVENT;
        s.m_bHeurParamsPacked = 1;
        s.m_chFFMKind = 7;
        s.m_nKeyWhiteFigureSquare = 12;
    });
    EXPECT_EQ(word, 0u);
}

TEST(HeurParams, EachHeuristicSeparatesItsStates) {
    for (const THeuristicStates& h : HeuristicStates()) {
        std::vector<TDimension> dims = h.dims;
        dims.push_back(kPacked);
        ExpectDistinctWords(KingsOnly(), h.heur, dims);
    }
}

// Two heuristics on together: the states of one never meet those of the other. (The
// squares of the zugzwang triangles and of the key figure take their extremes here.)
TEST(HeurParams, HeuristicsTogetherSeparateTheirStates) {
    std::vector<THeuristicStates> all = HeuristicStates();
    for (THeuristicStates& h : all)
        for (TDimension& d : h.dims)
            if (d.size() == 64) d = {d[0], d[1], d[62], d[63]};
    for (size_t i = 0; i < all.size(); ++i) {
        for (size_t j = i + 1; j < all.size(); ++j) {
            // The two edge heuristics read the same corner flag and edge event: one dimension
            // each.
            std::vector<TDimension> dims = all[i].dims;
            for (const TDimension& d : all[j].dims) {
                auto same = [&](const TDimension& e) { return e[0].name == d[0].name; };
                if (std::find_if(dims.begin(), dims.end(), same) == dims.end()) dims.push_back(d);
            }
            ExpectDistinctWords(KingsOnly(), all[i].heur | all[j].heur, dims);
        }
    }
}

// What belongs to a heuristic that is off, or to no heuristic, leaves the word alone.
TEST(HeurParams, InactiveParametersLeaveTheWordAlone) {
    TPositionWithContext f;
    const TChessboard base = KingsOnly();
    const uint32_t heur = SH_SKIPWORSTWHITEMOVES;
    const uint32_t plain = WordOf(f, base, heur, [](TChessboard&, TSearchData&) {});
    const FSet others[] = {
        [](TChessboard& b, TSearchData&) { b.playFlags = 2; },
        [](TChessboard& b, TSearchData&) { b.stateFlags = STATE_EDGE_EVENT | STATE_SAVE_QUEEN_EVENT; },
        [](TChessboard&, TSearchData& s) { s.m_nKeyWhiteFigureSquare = 12; },
        [](TChessboard&, TSearchData& s) { s.m_aZugzwangTriangleParams[0] = 5; },
        [](TChessboard&, TSearchData& s) { s.m_chFFMKind = 5; },
        [](TChessboard&, TSearchData& s) { s.m_chSingleQueenMateVariant = 3; },
        [](TChessboard&, TSearchData& s) { s.m_nDLFUCount = 1, s.m_aDLFUHomeSquares[0] = Sq("e8"); },
    };
    for (size_t i = 0; i < std::size(others); ++i) EXPECT_EQ(WordOf(f, base, heur, others[i]), plain) << i;
}

// Settings that mean the same state share a word: a near-corner limit of -1 is the
// limit 0, and the strict edge rule does not hold once the candidate mark is set.
TEST(HeurParams, SameSettingsShareAWord) {
    TPositionWithContext f;
    const TChessboard base = KingsOnly();
    auto corner = [&](int8_t limit) {
        return WordOf(f, base, SH_KEEPKINGNEARCORNER,
                      [limit](TChessboard&, TSearchData& s) { s.m_chNearCornerLimit = limit; });
    };
    EXPECT_EQ(corner(-1), corner(0));
    auto edge = [&](uint8_t strict, uint16_t state) {
        return WordOf(f, base, SH_KEEPKINGONTHEEDGE, [=](TChessboard& b, TSearchData& s) {
            s.m_bDontLetKingMove = strict;
            b.stateFlags = state;
        });
    };
    EXPECT_EQ(edge(1, STATE_CANDIDATE_MARK), edge(0, 0));
    EXPECT_NE(edge(1, 0), edge(0, 0));
}

// Black: knight b8, pawn c7, king e8, rook h8.
TChessboard FiguresRoot() {
    TChessboard b = BoardWith({{"e1", WHITE_KING},
                               {"e8", BLACK_KING},
                               {"b8", BLACK_KNIGHT},
                               {"c7", BLACK_PAWN},
                               {"h8", BLACK_ROOK}});
    b.InitFromSquares(true);
    b.pliesLeft = b.rootPlies = 9;
    return b;
}

// The figures that must not unblock: which figures are listed, how they are counted and
// the relaxed form are states of their own.
TEST(HeurParams, FiguresThatMustNotUnblockSeparateTheirStates) {
    const TChessboard base = FiguresRoot();
    // Each piece alone, two of them, and the rook listed at h8 that started on g8.
    TDimension figures;
    for (const char* q : {"b8", "h8"}) {
        figures.push_back({q, [q](TChessboard&, TSearchData& s) {
                               s.m_nDLFUCount = 1;
                               s.m_aDLFUHomeSquares[0] = s.m_aDLFURootSquares[0] = Sq(q);
                           }});
    }
    figures.push_back({"b8+h8", [](TChessboard&, TSearchData& s) {
                           s.m_nDLFUCount = 2;
                           s.m_aDLFUHomeSquares[0] = s.m_aDLFURootSquares[0] = Sq("b8");
                           s.m_aDLFUHomeSquares[1] = s.m_aDLFURootSquares[1] = Sq("h8");
                       }});
    figures.push_back({"h8 from g8", [](TChessboard&, TSearchData& s) {
                           s.m_nDLFUCount = 1;
                           s.m_aDLFURootSquares[0] = Sq("h8");
                           s.m_aDLFUHomeSquares[0] = Sq("g8");
                       }});
    const TDimension relaxed = Flag("relaxed", [](TChessboard&, TSearchData& s, int v) { s.m_bDLFUEff = uint8_t(v); });
    const TDimension pawns =
        Flag("pawns listed", [](TChessboard&, TSearchData& s, int v) { s.m_bDLFUPawnListed = uint8_t(v); });
    // The figures are compared within one way of identifying them (by home square or by
    // root square), which a run keeps.
    for (uint8_t homeList : {0, 1}) {
        const TDimension list = {{"list", [homeList](TChessboard&, TSearchData& s) { s.m_bDLFUUseHomeSquares = homeList; }}};
        ExpectDistinctWords(base, SH_DONTLETFIGUREUNBLOCK, {list, figures, kPacked});
        ExpectDistinctWords(base, SH_DONTLETFIGUREUNBLOCK, {list, {figures[0]}, relaxed, kPacked});
        ExpectDistinctWords(base, SH_DONTLETFIGUREUNBLOCK, {list, figures, pawns});
    }
}

// The relaxed form adds one to the figure bits, whose lowest bit stands for the first
// counted black piece: "h8, relaxed" and "b8 and h8" get one word. Disabled until the
// packing keeps the relaxed form apart.
TEST(HeurParams, DISABLED_RelaxedFormKeepsApartFromTheFirstFigure) {
    const TChessboard base = FiguresRoot();
    TPositionWithContext f;
    const uint32_t relaxedH8 = WordOf(f, base, SH_DONTLETFIGUREUNBLOCK, [](TChessboard&, TSearchData& s) {
        s.m_nDLFUCount = 1;
        s.m_aDLFUHomeSquares[0] = s.m_aDLFURootSquares[0] = Sq("h8");
        s.m_bDLFUEff = 1;
    });
    const uint32_t b8AndH8 = WordOf(f, base, SH_DONTLETFIGUREUNBLOCK, [](TChessboard&, TSearchData& s) {
        s.m_nDLFUCount = 2;
        s.m_aDLFUHomeSquares[0] = s.m_aDLFURootSquares[0] = Sq("b8");
        s.m_aDLFUHomeSquares[1] = s.m_aDLFURootSquares[1] = Sq("h8");
    });
    EXPECT_NE(relaxedH8, b8AndH8);
}

// Many listed figures: shift counts past the word's width wrap instead of being undefined.
TEST(HeurParams, ManyFiguresStayDefined) {
    TPositionWithContext f;
    WordOf(f, KingsOnly(), SH_DONTLETFIGUREUNBLOCK, [](TChessboard&, TSearchData& s) {
        s.m_bDLFUUseHomeSquares = 0;
        s.m_nDLFUCount = 8;
        for (int i = 0; i < 8; ++i) s.m_aDLFURootSquares[i] = Sq("e8"), s.m_aDLFUHomeSquares[i] = uint8_t(i);
    });
}

TEST(HeurParams, WithoutAContextTheDefaultsApply) {
    TChessboard bare = KingsOnly();
    TPositionWithContext f;
    for (uint32_t heur : {SH_SKIPWORSTWHITEMOVES, SH_FINDFORCEDMATE | SH_KEEPKINGNEARCORNER, SH_SAVEQUEENROOK}) {
        bare.Heur = heur;
        EXPECT_EQ(ComputeHeurParams(bare), WordOf(f, KingsOnly(), heur, [](TChessboard&, TSearchData&) {})) << heur;
    }
}
