// Fuzzing of the tablebase answer reader and of the cache-file records: any page gives an
// answer whose move list matches its count, a valid answer survives its own record, and
// any bytes read as records stay inside the data.
#include <cstdint>
#include <string>
#include <string_view>

#include "online/lichess_client.h"
#include "online/tablebase_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const TTablebaseAnswer answer = ParseTablebaseAnswer(text);
    if (answer.m_shMoveCount > TABLEBASE_MAX_MOVES) __builtin_trap();
    if (answer.m_shMoveCount >= 0 && answer.m_vMoves.size() != size_t(answer.m_shMoveCount)) __builtin_trap();
    if (IsValidTablebaseAnswer(answer)) {
        const std::string record = EncodeTablebaseRecord("k7/8/8/8/8/8/8/K7_w_-_-_0_64", answer);
        std::string key;
        TTablebaseAnswer back;
        size_t nBytes = 0;
        if (DecodeTablebaseRecord(record, key, back, nBytes) != ETablebaseRecordStatus::Complete) __builtin_trap();
        if (!(back == answer) || nBytes != record.size()) __builtin_trap();
    }

    if (MeasureCompleteTablebaseRecords(text) > size) __builtin_trap();
    return 0;
}
