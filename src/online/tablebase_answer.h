#pragma once
// The online tablebase's answer for one position and its moves, the rule that decides
// whether an answer may be kept, and the binary record of an answer in a problem's
// ".lichess" cache file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/move.h"

// Category codes of a position or of the position after a move.
inline constexpr int8_t TABLEBASE_WIN = 1;
inline constexpr int8_t TABLEBASE_DRAW = 0;
inline constexpr int8_t TABLEBASE_LOSS = -1;
inline constexpr int8_t TABLEBASE_CATEGORY_NONE = -2;
// Distance to mate when the service gives none.
inline constexpr int16_t TABLEBASE_DTM_NONE = -32768;
// Distance to zeroing when the service gives none (or one beyond the byte's range).
inline constexpr uint8_t TABLEBASE_DTZ_NONE = 255;
// Move count of an answer that holds no move list (pending, failed, or no "moves").
inline constexpr int16_t TABLEBASE_NO_MOVE_LIST = -1;
// The most moves an answer may list: the cache file keeps the count in one byte.
inline constexpr int16_t TABLEBASE_MAX_MOVES = 255;

// One move of an answer with the values of the position after it, as the service gives
// them. The move's score byte carries no meaning (zero when parsed, kept as read from a
// file); compare moves with TMove::operator==.
struct TTablebaseMove {
    TMove m_move = {0, 0, 0, 0};  // from, to, promotion kind (0, 4, 8, 12, 16)
    int8_t m_chCategory = TABLEBASE_CATEGORY_NONE;
    int16_t m_shDtm = TABLEBASE_DTM_NONE;
    uint8_t m_chDtz = TABLEBASE_DTZ_NONE;

    bool operator==(const TTablebaseMove&) const = default;
};

// The answer for one position. m_shMoveCount is -1 when there is no move list; otherwise
// m_vMoves holds exactly that many moves.
struct TTablebaseAnswer {
    int8_t m_chCategory = TABLEBASE_CATEGORY_NONE;
    int16_t m_shDtm = TABLEBASE_DTM_NONE;
    uint8_t m_chDtz = TABLEBASE_DTZ_NONE;
    int16_t m_shMoveCount = TABLEBASE_NO_MOVE_LIST;
    std::vector<TTablebaseMove> m_vMoves;

    bool HasMoveList() const { return m_shMoveCount >= 0; }
    // Drops the move list (the count becomes -1).
    void ReleaseMoves();

    bool operator==(const TTablebaseAnswer&) const = default;
};

// The entry a request stores under its key before it asks the service: no values and no
// move list. Readers of the cache skip entries without a move list.
TTablebaseAnswer MakeTablebasePlaceholder();

// True for an answer that may be kept in the cache and written to a cache file: the
// category lies in -2..1 and a category of -2 comes with a distance to mate; the move
// count lies in 0..255 and matches the list; every move has a category in -2..1, two
// different squares below 64 and a promotion kind of 0, 4, 8, 12 or 16.
bool IsValidTablebaseAnswer(const TTablebaseAnswer& answer);

// ---------------------------------------------------------------------------------------
// Records of the ".lichess" cache file: back to back, no header, little-endian:
//   u8 L (key length), u8 n (move count), L key bytes, i8 category, i16 DTM, u8 DTZ,
//   i16 n, then n moves of 8 bytes: from, to, kind, score, i8 category, i16 DTM, u8 DTZ.
// A record is L + 8 + 8n bytes long.

inline constexpr size_t TABLEBASE_RECORD_HEAD_BYTES = 8;
inline constexpr size_t TABLEBASE_RECORD_MOVE_BYTES = 8;
// The longest key a record can hold.
inline constexpr size_t TABLEBASE_MAX_KEY_BYTES = 255;
// The longest record: 255 key bytes and 255 moves.
inline constexpr size_t TABLEBASE_MAX_RECORD_BYTES =
    TABLEBASE_MAX_KEY_BYTES + TABLEBASE_RECORD_HEAD_BYTES + 255 * TABLEBASE_RECORD_MOVE_BYTES;

// The record of a key and a valid answer. Throws ChessException "Invalid tablebase answer"
// for an answer that IsValidTablebaseAnswer refuses and "Tablebase key too long" for a
// key longer than 255 bytes.
std::string EncodeTablebaseRecord(std::string_view key, const TTablebaseAnswer& answer);

enum class ETablebaseRecordStatus {
    Complete,    // a record was read
    Incomplete,  // the bytes end inside the record (a torn write at the end of a file)
    Malformed,   // the two move counts differ: not a record of this format
};

// Reads the record at the start of bytes. On Complete, key and answer hold it and
// nRecordBytes its length; otherwise nRecordBytes is 0 and both are unspecified. The
// answer's values are taken as written; whether they make sense is for the caller to test
// (IsValidTablebaseAnswer).
ETablebaseRecordStatus DecodeTablebaseRecord(std::string_view bytes, std::string& key,
                                             TTablebaseAnswer& answer, size_t& nRecordBytes);

// The length of the run of complete records at the start of bytes: the file length up to
// a torn or malformed tail. pStop, when given, learns what ended the run: Complete when
// every byte belongs to a record, else the status of the record that could not be read.
size_t MeasureCompleteTablebaseRecords(std::string_view bytes, ETablebaseRecordStatus* pStop = nullptr);
