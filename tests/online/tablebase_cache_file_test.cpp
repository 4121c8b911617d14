#include <gtest/gtest.h>

#include <string>

#include "core/chess_exception.h"
#include "core/chessboard.h"
#include "online/tablebase_answer.h"
#include "online/tablebase_cache.h"
#include "platform/test_util.h"

namespace {

using platform::test::CScratchDir;
using platform::test::ReadText;
using platform::test::WriteText;

TTablebaseAnswer MakeAnswer(int8_t chCategory, int16_t shDtm, uint8_t chDtz,
                            std::vector<TTablebaseMove> moves)
{
    TTablebaseAnswer answer;
    answer.m_chCategory = chCategory;
    answer.m_shDtm = shDtm;
    answer.m_chDtz = chDtz;
    answer.m_shMoveCount = static_cast<int16_t>(moves.size());
    answer.m_vMoves = std::move(moves);
    return answer;
}

TTablebaseMove MakeMove(uint8_t from, uint8_t to, uint8_t kind, int8_t chCategory, int16_t shDtm,
                        uint8_t chDtz)
{
    TTablebaseMove move;
    move.m_move = {from, to, kind, 0};
    move.m_chCategory = chCategory;
    move.m_shDtm = shDtm;
    move.m_chDtz = chDtz;
    return move;
}

const std::string kKey = "4k3/8/8/8/8/8/4P3/4K3_w_-_-_0_64";

TEST(TablebaseRecord, BytesFieldByField)
{
    const TTablebaseAnswer answer = MakeAnswer(
        1, -300, 17,
        {MakeMove(12, 20, 0, -1, 299, 16), MakeMove(52, 60, 12, 0, TABLEBASE_DTM_NONE, 255)});
    const std::string record = EncodeTablebaseRecord(kKey, answer);

    std::string expected;
    expected += char(kKey.size());
    expected += char(2);
    expected += kKey;
    expected += std::string("\x01\xD4\xFE\x11\x02\x00", 6);          // win, -300, dtz 17, 2 moves
    expected += std::string("\x0C\x14\x00\x00\xFF\x2B\x01\x10", 8);  // e2e3 loss 299 16
    expected += std::string("\x34\x3C\x0C\x00\x00\x00\x80\xFF", 8);  // e7e8q draw none none
    EXPECT_EQ(record, expected);
    EXPECT_EQ(record.size(), kKey.size() + 8 + 16);
}

TEST(TablebaseRecord, NoMovesIsKeyPlusEightBytes)
{
    const std::string key40(40, 'k');
    const std::string record = EncodeTablebaseRecord(key40, MakeAnswer(0, 0, 0, {}));
    EXPECT_EQ(record.size(), 48u);
}

TEST(TablebaseRecord, OnlyValidAnswersAreEncoded)
{
    struct TCase {
        const char* m_szName;
        TTablebaseAnswer m_answer;
    };
    TTablebaseAnswer tooMany = MakeAnswer(1, 5, 4, {});
    tooMany.m_vMoves.assign(256, MakeMove(1, 2, 0, 0, 0, 0));
    tooMany.m_shMoveCount = 256;
    TTablebaseAnswer countMismatch = MakeAnswer(1, 5, 4, {MakeMove(1, 2, 0, 0, 0, 0)});
    countMismatch.m_shMoveCount = 2;
    const TCase cases[] = {
        {"no move list", MakeAnswer(1, 5, 4, {})},
        {"category 2", MakeAnswer(2, 5, 4, {})},
        {"no category and no dtm", MakeAnswer(-2, TABLEBASE_DTM_NONE, 4, {})},
        {"from equals to", MakeAnswer(1, 5, 4, {MakeMove(9, 9, 0, 0, 0, 0)})},
        {"square 64", MakeAnswer(1, 5, 4, {MakeMove(9, 64, 0, 0, 0, 0)})},
        {"move category -3", MakeAnswer(1, 5, 4, {MakeMove(9, 17, 0, -3, 0, 0)})},
        {"promotion kind 1", MakeAnswer(1, 5, 4, {MakeMove(52, 60, 1, 0, 0, 0)})},
        {"256 moves", tooMany},
        {"count and list differ", countMismatch},
    };
    TTablebaseAnswer noList = cases[0].m_answer;
    noList.m_shMoveCount = TABLEBASE_NO_MOVE_LIST;
    EXPECT_FALSE(IsValidTablebaseAnswer(noList));
    EXPECT_THROW(EncodeTablebaseRecord(kKey, noList), ChessException);
    for (size_t i = 1; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].m_szName);
        EXPECT_FALSE(IsValidTablebaseAnswer(cases[i].m_answer));
        EXPECT_THROW(EncodeTablebaseRecord(kKey, cases[i].m_answer), ChessException);
    }
    EXPECT_TRUE(IsValidTablebaseAnswer(cases[0].m_answer));
    EXPECT_TRUE(IsValidTablebaseAnswer(MakeAnswer(-2, 12, 4, {})));
    EXPECT_THROW(EncodeTablebaseRecord(std::string(256, 'x'), cases[0].m_answer), ChessException);
    EXPECT_EQ(EncodeTablebaseRecord(std::string(255, 'x'), cases[0].m_answer).size(), 263u);
}

TEST(TablebaseRecord, DecodeRoundTripTornAndMalformed)
{
    const TTablebaseAnswer answer =
        MakeAnswer(-1, 12, 3, {MakeMove(4, 12, 0, 1, -11, 2), MakeMove(4, 5, 0, 1, -9, 1)});
    const std::string record = EncodeTablebaseRecord(kKey, answer);

    std::string key;
    TTablebaseAnswer read;
    size_t nBytes = 0;
    ASSERT_EQ(DecodeTablebaseRecord(record + "tail", key, read, nBytes),
              ETablebaseRecordStatus::Complete);
    EXPECT_EQ(key, kKey);
    EXPECT_EQ(read, answer);
    EXPECT_EQ(nBytes, record.size());

    for (size_t n = 0; n < record.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(DecodeTablebaseRecord(std::string_view(record).substr(0, n), key, read, nBytes),
                  ETablebaseRecordStatus::Incomplete);
        EXPECT_EQ(nBytes, 0u);
        EXPECT_EQ(MeasureCompleteTablebaseRecords(record + record.substr(0, n)), record.size());
    }

    std::string foreign = record;
    foreign[1] = 3;  // the first move count no longer matches the second
    EXPECT_EQ(DecodeTablebaseRecord(foreign, key, read, nBytes), ETablebaseRecordStatus::Malformed);
    EXPECT_EQ(MeasureCompleteTablebaseRecords(record + foreign + record), record.size());

    // What ended the run of complete records.
    const std::pair<std::string, ETablebaseRecordStatus> stops[] = {
        {record + record, ETablebaseRecordStatus::Complete},
        {"", ETablebaseRecordStatus::Complete},
        {record + record.substr(0, 5), ETablebaseRecordStatus::Incomplete},
        {record + foreign, ETablebaseRecordStatus::Malformed},
    };
    for (const auto& [bytes, expected] : stops) {
        ETablebaseRecordStatus stop = ETablebaseRecordStatus::Complete;
        MeasureCompleteTablebaseRecords(bytes, &stop);
        EXPECT_EQ(stop, expected) << bytes.size();
    }
}

TEST(TablebaseCacheFile, AppendLoadRoundTrip)
{
    CScratchDir dir;
    const std::wstring path = dir.File(L"x.lichess");
    const TTablebaseAnswer first = MakeAnswer(1, 7, 6, {MakeMove(12, 20, 0, -1, -6, 5)});
    const TTablebaseAnswer second = MakeAnswer(0, TABLEBASE_DTM_NONE, 255, {});
    const std::string recordA = EncodeTablebaseRecord(kKey, first);
    const std::string recordB = EncodeTablebaseRecord("8/8/8/8/8/8/8/K1k5_b_-_-_0_64", second);
    ASSERT_TRUE(AppendTablebaseRecordToFile(path, recordA));
    ASSERT_TRUE(AppendTablebaseRecordToFile(path, recordB));
    ASSERT_TRUE(AppendTablebaseRecordToFile(path, recordA));
    EXPECT_EQ(ReadText(path), recordA + recordB + recordA);

    const auto contents = ReadTablebaseRecordFile(path);
    ASSERT_TRUE(contents);
    EXPECT_FALSE(contents->m_bTornTail);
    EXPECT_FALSE(contents->m_bMalformed);
    ASSERT_EQ(contents->m_vRecords.size(), 3u);
    EXPECT_EQ(contents->m_vRecords[0].first, kKey);
    EXPECT_EQ(contents->m_vRecords[0].second, first);
    EXPECT_EQ(contents->m_vRecords[1].second, second);
    EXPECT_EQ(contents->m_vRecords[2].second, first);

    EXPECT_FALSE(ReadTablebaseRecordFile(dir.File(L"missing.lichess")));
    EXPECT_FALSE(AppendTablebaseRecordToFile(dir.File(L"no_such_folder/y.lichess"), recordA));
}

TEST(TablebaseCacheFile, TornLastRecordIsIgnoredAndCutBeforeTheNextAppend)
{
    CScratchDir dir;
    const std::wstring path = dir.File(L"torn.lichess");
    const std::string recordA =
        EncodeTablebaseRecord(kKey, MakeAnswer(1, 7, 6, {MakeMove(12, 20, 0, -1, -6, 5)}));
    const std::string recordB = EncodeTablebaseRecord("8/8/8/8/8/8/8/K1k5_b_-_-_0_64",
                                                      MakeAnswer(0, 0, 0, {}));
    // A crash in the middle of the second append.
    WriteText(path, recordA + recordA.substr(0, 13));

    auto contents = ReadTablebaseRecordFile(path);
    ASSERT_TRUE(contents);
    EXPECT_TRUE(contents->m_bTornTail);
    EXPECT_FALSE(contents->m_bMalformed);
    EXPECT_EQ(contents->m_vRecords.size(), 1u);

    // The next append starts on the record boundary: both records read back.
    ASSERT_TRUE(AppendTablebaseRecordToFile(path, recordB));
    EXPECT_EQ(ReadText(path), recordA + recordB);
    contents = ReadTablebaseRecordFile(path);
    ASSERT_TRUE(contents);
    EXPECT_FALSE(contents->m_bTornTail);
    ASSERT_EQ(contents->m_vRecords.size(), 2u);
    EXPECT_EQ(contents->m_vRecords[1].first, "8/8/8/8/8/8/8/K1k5_b_-_-_0_64");
}

TEST(TablebaseCacheFile, ForeignBytesStopTheReadAndStayInTheFile)
{
    CScratchDir dir;
    const std::wstring path = dir.File(L"bad.lichess");
    const std::string recordA = EncodeTablebaseRecord(kKey, MakeAnswer(0, 0, 0, {}));
    const std::string garbage = std::string("\x02\x05xy\x00\x00\x00\x00\x01\x00", 10);
    WriteText(path, recordA + garbage);
    const auto contents = ReadTablebaseRecordFile(path);
    ASSERT_TRUE(contents);
    EXPECT_TRUE(contents->m_bMalformed);
    EXPECT_EQ(contents->m_vRecords.size(), 1u);
    ASSERT_TRUE(AppendTablebaseRecordToFile(path, recordA));
    EXPECT_EQ(ReadText(path), recordA + garbage + recordA);
}

TEST(TablebaseCacheLookup, MoveNumberIsIgnored)
{
    CTablebaseAnswerCache cache;
    cache["8/8/8/8/8/8/8/K1k5_b_-_-_0_64"] = MakeAnswer(0, 0, 0, {});
    cache["8/8/8/8/8/8/8/K1k5_w_-_-_0_64"] = MakeAnswer(1, 3, 0, {});
    auto it = FindTablebaseCacheEntry("8/8/8/8/8/8/8/K1k5_w_-_-_0_1", cache);
    ASSERT_NE(it, cache.end());
    EXPECT_EQ(it->first, "8/8/8/8/8/8/8/K1k5_w_-_-_0_64");
    EXPECT_NE(FindTablebaseCacheEntry("8/8/8/8/8/8/8/K1k5_b_-_-_0_64", cache), cache.end());
    EXPECT_EQ(FindTablebaseCacheEntry("8/8/8/8/8/8/8/K2k4_w_-_-_0_64", cache), cache.end());
    EXPECT_EQ(FindTablebaseCacheEntry("8/8/8/8/8/8/8/K1k5", cache), cache.end());
    // Only the last field is ignored, never the end of the one before it.
    cache["8/8/8/8/8/8/8/K1k5_w_-_-_10_64"] = MakeAnswer(1, 5, 0, {});
    EXPECT_EQ(FindTablebaseCacheEntry("8/8/8/8/8/8/8/K1k5_w_-_-_1_64", cache), cache.end());
    EXPECT_EQ(FindTablebaseCacheEntry("8/8/8/8/8/8/8/K1k5_w_-_-_10_2", cache)->first,
              "8/8/8/8/8/8/8/K1k5_w_-_-_10_64");
}

TEST(TablebaseCacheLookup, KeyOfAPosition)
{
    TChessboard board;
    ASSERT_TRUE(board.SetFromFEN("4k3/8/8/8/8/8/4P3/4K3 w - - 0 12", nullptr, nullptr));
    board.pliesLeft = 1;  // White to move
    EXPECT_EQ(MakeTablebaseKey(board), "4k3/8/8/8/8/8/4P3/4K3_w_-_-_0_64");
    const std::wstring path = GetTablebaseCacheFilePath(board);
    EXPECT_TRUE(path.ends_with(L".lichess"));
    EXPECT_NE(path.find(L"SavedTmpSyzygyData"), std::wstring::npos);
}

}  // namespace
