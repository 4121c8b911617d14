#include "online/tablebase_answer.h"

#include <cstring>

#include "core/chess_exception.h"

namespace {

bool IsCategoryCode(int8_t chCategory)
{
    return chCategory >= TABLEBASE_CATEGORY_NONE && chCategory <= TABLEBASE_WIN;
}

bool IsPromotionKind(uint8_t chKind)
{
    return chKind == 0 || chKind == 4 || chKind == 8 || chKind == 12 || chKind == 16;
}

void PutInt16(std::string& out, int16_t shValue)
{
    const uint16_t n = static_cast<uint16_t>(shValue);
    out.push_back(static_cast<char>(n & 0xFF));
    out.push_back(static_cast<char>(n >> 8));
}

int16_t GetInt16(const unsigned char* p)
{
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

}  // namespace

void TTablebaseAnswer::ReleaseMoves()
{
    m_vMoves.clear();
    m_vMoves.shrink_to_fit();
    m_shMoveCount = TABLEBASE_NO_MOVE_LIST;
}

TTablebaseAnswer MakeTablebasePlaceholder()
{
    return TTablebaseAnswer{};
}

bool IsValidTablebaseAnswer(const TTablebaseAnswer& answer)
{
    if (!IsCategoryCode(answer.m_chCategory))
        return false;
    if (answer.m_chCategory == TABLEBASE_CATEGORY_NONE && answer.m_shDtm == TABLEBASE_DTM_NONE)
        return false;
    if (answer.m_shMoveCount < 0 || answer.m_shMoveCount > TABLEBASE_MAX_MOVES)
        return false;
    if (answer.m_vMoves.size() != static_cast<size_t>(answer.m_shMoveCount))
        return false;
    for (const TTablebaseMove& move : answer.m_vMoves) {
        if (!IsCategoryCode(move.m_chCategory))
            return false;
        if (move.m_move.from >= 64 || move.m_move.to >= 64 || move.m_move.from == move.m_move.to)
            return false;
        if (!IsPromotionKind(move.m_move.kind))
            return false;
    }
    return true;
}

std::string EncodeTablebaseRecord(std::string_view key, const TTablebaseAnswer& answer)
{
    if (!IsValidTablebaseAnswer(answer))
        throw ChessException("Invalid tablebase answer");
    if (key.size() > TABLEBASE_MAX_KEY_BYTES)
        throw ChessException("Tablebase key too long");
    const size_t nMoves = answer.m_vMoves.size();
    std::string out;
    out.reserve(key.size() + TABLEBASE_RECORD_HEAD_BYTES + nMoves * TABLEBASE_RECORD_MOVE_BYTES);
    out.push_back(static_cast<char>(key.size()));
    out.push_back(static_cast<char>(nMoves));
    out.append(key);
    out.push_back(static_cast<char>(answer.m_chCategory));
    PutInt16(out, answer.m_shDtm);
    out.push_back(static_cast<char>(answer.m_chDtz));
    PutInt16(out, static_cast<int16_t>(nMoves));
    for (const TTablebaseMove& move : answer.m_vMoves) {
        out.push_back(static_cast<char>(move.m_move.from));
        out.push_back(static_cast<char>(move.m_move.to));
        out.push_back(static_cast<char>(move.m_move.kind));
        out.push_back(static_cast<char>(move.m_move.score));
        out.push_back(static_cast<char>(move.m_chCategory));
        PutInt16(out, move.m_shDtm);
        out.push_back(static_cast<char>(move.m_chDtz));
    }
    return out;
}

ETablebaseRecordStatus DecodeTablebaseRecord(std::string_view bytes, std::string& key,
                                             TTablebaseAnswer& answer, size_t& nRecordBytes)
{
    nRecordBytes = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < 2)
        return ETablebaseRecordStatus::Incomplete;
    const size_t nKey = p[0];
    const size_t nMoves = p[1];
    const size_t nLength = nKey + TABLEBASE_RECORD_HEAD_BYTES + nMoves * TABLEBASE_RECORD_MOVE_BYTES;
    // The second copy of the move count sits in the head; check it as soon as it is there,
    // so that a foreign file is told from a torn one.
    if (bytes.size() >= nKey + TABLEBASE_RECORD_HEAD_BYTES &&
        GetInt16(p + 6 + nKey) != static_cast<int16_t>(nMoves))
        return ETablebaseRecordStatus::Malformed;
    if (bytes.size() < nLength)
        return ETablebaseRecordStatus::Incomplete;

    key.assign(bytes.substr(2, nKey));
    const unsigned char* head = p + 2 + nKey;
    answer.m_chCategory = static_cast<int8_t>(head[0]);
    answer.m_shDtm = GetInt16(head + 1);
    answer.m_chDtz = head[3];
    answer.m_shMoveCount = static_cast<int16_t>(nMoves);
    answer.m_vMoves.resize(nMoves);
    const unsigned char* m = head + 6;
    for (TTablebaseMove& move : answer.m_vMoves) {
        move.m_move = {m[0], m[1], m[2], m[3]};
        move.m_chCategory = static_cast<int8_t>(m[4]);
        move.m_shDtm = GetInt16(m + 5);
        move.m_chDtz = m[7];
        m += TABLEBASE_RECORD_MOVE_BYTES;
    }
    nRecordBytes = nLength;
    return ETablebaseRecordStatus::Complete;
}

size_t MeasureCompleteTablebaseRecords(std::string_view bytes, ETablebaseRecordStatus* pStop)
{
    size_t nOffset = 0;
    std::string key;
    TTablebaseAnswer answer;
    size_t nRecord = 0;
    ETablebaseRecordStatus status = ETablebaseRecordStatus::Complete;
    while (nOffset < bytes.size()) {
        status = DecodeTablebaseRecord(bytes.substr(nOffset), key, answer, nRecord);
        if (status != ETablebaseRecordStatus::Complete)
            break;
        nOffset += nRecord;
    }
    if (pStop)
        *pStop = status;
    return nOffset;
}
