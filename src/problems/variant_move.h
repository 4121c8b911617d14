#pragma once
// One move of a problem's variant: the move, its text as read and a wide comment.
#include <string>
#include <utility>

#include "core/move.h"

struct TVariantMove {
    TMove m_Move{0, 0, 0, 0};
    std::string m_sText;       // long notation as read, without check and mate marks
    std::wstring m_wsComment;  // empty when none

    TVariantMove() = default;
    TVariantMove(TMove move, std::string text) : m_Move(move), m_sText(std::move(text)) {}

    // Equal moves with the same wide comment; the narrow texts are not compared.
    bool operator==(const TVariantMove& other) const {
        return m_Move == other.m_Move && m_wsComment == other.m_wsComment;
    }
};
