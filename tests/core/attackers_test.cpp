// Attacker lists and finders: the member table's choices on the edge cases.
#include <gtest/gtest.h>

#include <cstring>

#include "core/attackers.h"
#include "position_test_util.h"

namespace {

using TListMember = uint8_t (*)(const TChessboard&, int8_t, int8_t, uint8_t*);
using TFindMember = bool (*)(const TChessboard&, int8_t, int8_t, uint8_t*);

// "b2" for an entry, "b2p" pinned, "b2b" behind, "b2pb" both.
std::string EntryText(uint8_t entry) {
    std::string s = SquareText(entry & ATTACKER_SQUARE_MASK);
    if (entry & ATTACKER_PINNED) s += 'p';
    if (entry & ATTACKER_BEHIND) s += 'b';
    return s;
}

std::vector<std::string> RunList(TListMember member, const TChessboard& b, const char* target) {
    uint8_t list[64];
    std::memset(list, 0xEE, sizeof list);
    uint8_t s = Sq(target);
    uint8_t n = member(b, int8_t(FileOf(s)), int8_t(RankOf(s)), list);
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) v.push_back(EntryText(list[i]));
    EXPECT_EQ(list[n], 0xEE) << "wrote beyond its entries";
    return v;
}

// The finder's entry, or "-" when it finds nothing (and then the byte must be untouched).
std::string RunFind(TFindMember member, const TChessboard& b, const char* target) {
    uint8_t entry = 0xEE;
    uint8_t s = Sq(target);
    if (!member(b, int8_t(FileOf(s)), int8_t(RankOf(s)), &entry)) {
        EXPECT_EQ(entry, 0xEE) << "a finder that finds nothing changed the byte";
        return "-";
    }
    return EntryText(entry);
}

#define LIST(member) #member, member
#define FIND(member) #member, member

}  // namespace

TEST(AttackerLists, EdgeCases) {
    struct TCase {
        const char* name;
        std::initializer_list<std::pair<const char*, uint8_t>> pieces;
        const char* target;
        const char* memberName;
        TListMember member;
        std::vector<std::string> expected;
    };
    const auto kingFirst = {std::pair<const char*, uint8_t>{"e1", WHITE_KING}, {"a8", BLACK_KING}, {"e2", WHITE_ROOK},
                            {"e5", WHITE_ROOK}, {"h5", BLACK_BISHOP}};
    const auto pawnPin = {std::pair<const char*, uint8_t>{"a1", WHITE_KING}, {"h6", BLACK_KING}, {"b2", WHITE_PAWN},
                          {"e5", BLACK_BISHOP}};
    const auto rookPin = {std::pair<const char*, uint8_t>{"e1", WHITE_KING}, {"a8", BLACK_KING}, {"e3", WHITE_ROOK},
                          {"e8", BLACK_ROOK}};
    const auto battery = {std::pair<const char*, uint8_t>{"h1", WHITE_KING}, {"a8", BLACK_KING},
                          {"c3", WHITE_BISHOP}, {"b2", WHITE_QUEEN}};
    const auto blockedBattery = {std::pair<const char*, uint8_t>{"h1", WHITE_KING}, {"a8", BLACK_KING},
                                 {"c3", WHITE_BISHOP}, {"b2", BLACK_KNIGHT}, {"a1", WHITE_QUEEN}};
    const auto pawnBattery = {std::pair<const char*, uint8_t>{"h1", WHITE_KING}, {"a8", BLACK_KING},
                              {"c3", WHITE_PAWN}, {"b2", WHITE_BISHOP}};
    const auto pinnedPawnBattery = {std::pair<const char*, uint8_t>{"c1", WHITE_KING}, {"h8", BLACK_KING},
                                    {"c3", WHITE_PAWN}, {"b2", WHITE_BISHOP}, {"c8", BLACK_ROOK}};
    const auto blackLeftOut = {std::pair<const char*, uint8_t>{"a1", WHITE_KING}, {"e8", BLACK_KING},
                               {"e5", BLACK_BISHOP}, {"e1", WHITE_ROOK}, {"c7", BLACK_QUEEN}};
    const auto blackPawnPin = {std::pair<const char*, uint8_t>{"a1", WHITE_KING}, {"d8", BLACK_KING},
                               {"d5", BLACK_PAWN}, {"d1", WHITE_ROOK}, {"b7", BLACK_BISHOP}};
    const TCase cases[] = {
        {"own king first; the target's own piece does not count", kingFirst, "e2", LIST(ListWhiteAttackersOfSquare),
         Texts({"e1", "e5"})},
        {"without the king", kingFirst, "e2", LIST(ListWhiteNonKingAttackersOfSquare), Texts({"e5"})},
        {"pawn takes along its pin line", pawnPin, "c3", LIST(ListWhiteAttackersOfSquare), Texts({"b2"})},
        {"pawn leaving its pin line", pawnPin, "a3", LIST(ListWhiteAttackersOfSquare), Texts({"b2p"})},
        {"pinned pawn left out", pawnPin, "a3", LIST(ListUnpinnedWhiteAttackersOfSquare), Texts({})},
        {"rook slides along its pin file", rookPin, "e6", LIST(ListWhiteAttackersOfSquare), Texts({"e3"})},
        {"toward its king, after the king", rookPin, "e2", LIST(ListWhiteAttackersOfSquare), Texts({"e1", "e3"})},
        {"rook leaving its pin file", rookPin, "a3", LIST(ListWhiteAttackersOfSquare), Texts({"e3p"})},
        {"battery", battery, "d4", LIST(ListWhiteAttackersOfSquare), Texts({"c3", "b2b"})},
        {"battery, no king", battery, "d4", LIST(ListWhiteNonKingAttackersOfSquare), Texts({"c3", "b2b"})},
        {"battery not scanned", battery, "d4", LIST(ListWhiteAttackersOfSquareNoPawnBattery), Texts({"c3"})},
        {"battery not scanned, no king", battery, "d4", LIST(ListWhiteNonKingAttackersOfSquareNoPawnBattery),
         Texts({"c3"})},
        {"unpinned list: first piece only", battery, "d4", LIST(ListUnpinnedWhiteAttackersOfSquare), Texts({"c3"})},
        {"unpinned list without king", battery, "d4", LIST(ListUnpinnedWhiteNonKingAttackersOfSquare),
         Texts({"c3"})},
        {"a black piece ends the battery", blockedBattery, "d4", LIST(ListWhiteAttackersOfSquare), Texts({"c3"})},
        {"bishop behind a capturing pawn", pawnBattery, "d4", LIST(ListWhiteAttackersOfSquare),
         Texts({"c3", "b2b"})},
        {"no battery behind the pawn", pawnBattery, "d4", LIST(ListWhiteAttackersOfSquareNoPawnBattery),
         Texts({"c3"})},
        {"behind a pinned pawn", pinnedPawnBattery, "d4", LIST(ListWhiteAttackersOfSquare), Texts({"c3p", "b2b"})},
        {"black: pinned bishop left out, queen behind it", blackLeftOut, "g3", LIST(ListUnpinnedBlackAttackersOfSquare),
         Texts({"c7b"})},
        {"black: pinned bishop listed", blackLeftOut, "g3", LIST(ListBlackAttackersOfSquare), Texts({"e5p", "c7b"})},
        {"black: first pieces only", blackLeftOut, "g3", LIST(ListUnpinnedBlackNonKingAttackersOfSquare), Texts({})},
        {"black pawn pinned, bishop behind", blackPawnPin, "e4", LIST(ListBlackAttackersOfSquare),
         Texts({"d5p", "b7b"})},
        {"black pawn pinned, no king member", blackPawnPin, "e4", LIST(ListBlackNonKingAttackersOfSquare),
         Texts({"d5p", "b7b"})},
        {"black pawn left out, bishop behind", blackPawnPin, "e4", LIST(ListUnpinnedBlackAttackersOfSquare),
         Texts({"b7b"})},
        {"black pawn left out, nothing behind", blackPawnPin, "e4",
         LIST(ListUnpinnedBlackAttackersOfSquareNoPawnBattery), Texts({})},
        {"black king next to the target", blackPawnPin, "c8", LIST(ListUnpinnedBlackAttackersOfSquareNoPawnBattery),
         Texts({"d8", "b7"})},
    };
    for (const TCase& c : cases) {
        TChessboard b = Position(c.pieces);
        EXPECT_EQ(RunList(c.member, b, c.target), c.expected) << c.name << " (" << c.memberName << ")";
    }
}

TEST(AttackerLists, KnightOrderFollowsTheCache) {
    TChessboard b = Position({{"h3", WHITE_KING}, {"h8", BLACK_KING}, {"f1", WHITE_KNIGHT}, {"b1", WHITE_KNIGHT}});
    ASSERT_TRUE(b.pieceCacheValid);
    b.whiteKnightSquares[0] = Sq("f1");
    b.whiteKnightSquares[1] = Sq("b1");
    EXPECT_EQ(RunList(ListWhiteAttackersOfSquare, b, "d2"), Texts({"f1", "b1"}));
    b.pieceCacheValid = 0;
    EXPECT_EQ(RunList(ListWhiteAttackersOfSquare, b, "d2"), Texts({"b1", "f1"}));
    // Black knights always in the order of the knight table.
    TChessboard k = Position({{"h3", WHITE_KING}, {"h8", BLACK_KING}, {"f1", BLACK_KNIGHT}, {"b1", BLACK_KNIGHT}});
    EXPECT_EQ(RunList(ListBlackAttackersOfSquare, k, "d2"), Texts({"b1", "f1"}));
}

TEST(AttackerFinders, EdgeCases) {
    struct TCase {
        const char* name;
        std::initializer_list<std::pair<const char*, uint8_t>> pieces;
        const char* target;
        const char* memberName;
        TFindMember member;
        const char* expected;
    };
    const auto kingFirst = {std::pair<const char*, uint8_t>{"e1", WHITE_KING}, {"a8", BLACK_KING}, {"e2", WHITE_ROOK},
                            {"e5", WHITE_ROOK}, {"h5", BLACK_BISHOP}};
    const auto whiteOrder = {std::pair<const char*, uint8_t>{"h3", WHITE_KING}, {"a8", BLACK_KING},
                             {"f2", WHITE_BISHOP}, {"b6", WHITE_QUEEN}};
    const auto blackOrder = {std::pair<const char*, uint8_t>{"h3", WHITE_KING}, {"a8", BLACK_KING},
                             {"b6", BLACK_BISHOP}, {"f2", BLACK_QUEEN}};
    const auto behindPinned = {std::pair<const char*, uint8_t>{"e1", WHITE_KING}, {"a8", BLACK_KING},
                               {"e4", WHITE_BISHOP}, {"e8", BLACK_ROOK}, {"c2", WHITE_QUEEN}};
    const auto pawnPin = {std::pair<const char*, uint8_t>{"a1", WHITE_KING}, {"h6", BLACK_KING}, {"b2", WHITE_PAWN},
                          {"e5", BLACK_BISHOP}};
    const auto blackPinned = {std::pair<const char*, uint8_t>{"a1", WHITE_KING}, {"e8", BLACK_KING},
                              {"e5", BLACK_BISHOP}, {"e1", WHITE_ROOK}, {"b4", BLACK_KNIGHT}};
    const TCase cases[] = {
        {"the king without looking further", kingFirst, "e2", FIND(FindWhiteAttackerOfSquare), "e1"},
        {"unpinned finder: the king too", kingFirst, "e2", FIND(FindUnpinnedWhiteAttackerOfSquare), "e1"},
        {"no king: the rook", kingFirst, "e2", FIND(FindWhiteNonKingAttackerOfSquare), "e5"},
        {"down-right before up-left (White)", whiteOrder, "d4", FIND(FindWhiteNonKingAttackerOfSquare), "f2"},
        {"up-left before down-right (Black)", blackOrder, "d4", FIND(FindBlackNonKingAttackerOfSquare), "b6"},
        {"unpinned black finder, same order", blackOrder, "d4", FIND(FindUnpinnedBlackNonKingAttackerOfSquare), "b6"},
        {"the queen behind a pinned bishop", behindPinned, "g6", FIND(FindUnpinnedWhiteAttackerOfSquare), "c2b"},
        {"no look behind without the king member", behindPinned, "g6", FIND(FindUnpinnedWhiteNonKingAttackerOfSquare),
         "-"},
        {"a pinned piece returned marked", behindPinned, "g6", FIND(FindWhiteNonKingAttackerOfSquare), "e4p"},
        {"pinned pawn returned marked", pawnPin, "a3", FIND(FindWhiteAttackerOfSquare), "b2p"},
        {"pinned pawn passed over", pawnPin, "a3", FIND(FindUnpinnedWhiteNonKingAttackerOfSquare), "-"},
        {"pinned black bishop passed over, the knight found", blackPinned, "c6",
         FIND(FindUnpinnedBlackNonKingAttackerOfSquare), "b4"},
        {"pinned black bishop found first when marked", blackPinned, "f4", FIND(FindBlackNonKingAttackerOfSquare),
         "e5p"},
    };
    for (const TCase& c : cases) {
        TChessboard b = Position(c.pieces);
        EXPECT_EQ(RunFind(c.member, b, c.target), c.expected) << c.name << " (" << c.memberName << ")";
    }
}

TEST(AttackerFinders, WithSquareEmptied) {
    TChessboard b = Position({{"h3", WHITE_KING}, {"a8", BLACK_KING}, {"d8", BLACK_ROOK}, {"d4", WHITE_ROOK}});
    TChessboard before = b;
    uint8_t entry = 0xEE;
    EXPECT_FALSE(FindUnpinnedBlackNonKingAttackerOfSquare(b, 3, 0, &entry));
    EXPECT_TRUE(FindUnpinnedBlackNonKingAttackerOfSquareWithSquareEmptied(b, 3, 0, &entry, Sq("d4")));
    EXPECT_EQ(EntryText(entry), "d8");
    entry = 0xEE;
    EXPECT_FALSE(FindUnpinnedBlackNonKingAttackerOfSquareWithSquareEmptied(b, 3, 0, &entry, Sq("d8")));
    EXPECT_EQ(entry, 0xEE);
    EXPECT_EQ(std::memcmp(before.squares, b.squares, 64), 0);
    EXPECT_EQ(before.blackRooks, b.blackRooks);
}
