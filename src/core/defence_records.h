#pragma once
// Building blocks of the best-defence analysis and of runs from reached positions: Black
// defences with their texts and marks, and the count behind the progress estimate.
#include <cstdint>
#include <map>
#include <string>

#include "core/move.h"

// A Black defence: the move, its long-notation text, and whether White's only answer to
// it is the continuation the analysis was given.
struct TDefenceRecord {
    TMove move = {0, 0, 0, 0};
    std::string text;
    uint8_t answered = 0;

    TDefenceRecord() = default;
    TDefenceRecord(const TMoveRecord& record, uint8_t chAnswered)
        : move(record.move), text(record.text), answered(chAnswered) {}
    void swap(TDefenceRecord& other) {
        if (this == &other) return;
        std::swap(move, other.move);
        text.swap(other.text);
        std::swap(answered, other.answered);
    }
};

struct TDefenceKey {
    uint32_t move = 0;
    uint8_t answered = 0;

    TDefenceKey() = default;
    explicit TDefenceKey(const TDefenceRecord& record) : move(record.move.AsUint32()), answered(record.answered) {}
};

// The first record with an equal move (from, to, promotion kind) and the same mark; last
// when none.
template <class It>
It FindDefenceRecord(It first, It last, const TDefenceRecord& sought) {
    for (; first != last; ++first)
        if (first->move == sought.move && first->answered == sought.answered) return first;
    return last;
}

template <class It>
uint32_t CountUnansweredDefences(It first, It last) {
    uint32_t n = 0;
    for (; first != last; ++first) n += first->answered == 0;
    return n;
}

// The entries of a ply-keyed map other than the short depths 1, 3, 5 and 7.
template <class TValue, class TCompare, class TAlloc>
size_t CountPlyEntriesExceptShort(const std::map<uint16_t, TValue, TCompare, TAlloc>& map) {
    size_t n = map.size();
    for (uint16_t key : {uint16_t(1), uint16_t(3), uint16_t(5), uint16_t(7)})
        if (map.find(key) != map.end()) --n;
    return n;
}
