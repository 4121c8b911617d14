#pragma once
// Helpers shared by the register tests.
#include <cstring>
#include <string>
#include <vector>

#include "core/chessboard.h"
#include "platform/ui_host.h"
#include "registers/temporary_register.h"

// A distinct key per number, with the bytes spread over the board like real positions.
inline TChessboardRegisterItem MakeTestKey(uint32_t n, uint8_t chMarker = 0) {
    TChessboardRegisterItem key{};
    key.m_aSquares[4] = 0x41;  // a white king on e1
    key.m_aSquares[60] = 0x81;
    key.m_aSquares[8 + n % 48] = 0x42;
    key.m_aSquares[(n / 48) % 64] |= 0x08;
    std::memcpy(key.m_aSquares + 56, &n, 4);
    key.m_aSquares[62] = chMarker;
    return key;
}

inline TChessboard MakeTestBoard(const TChessboardRegisterItem& key, uint8_t chPass = 1) {
    TChessboard board;
    std::memcpy(board.squares, key.m_aSquares, 64);
    board.pass = chPass;
    return board;
}

// Collects the messages that the register shows.
class CRecordingUiHost : public platform::CConsoleUiHost {
public:
    void ShowMessage(std::wstring_view text, std::wstring_view caption, platform::UiIcon) override {
        m_vMessages.emplace_back(caption);
        m_vMessages.back() += L"|";
        m_vMessages.back() += text;
    }
    std::vector<std::wstring> m_vMessages;
};

class CUiHostScope {
public:
    explicit CUiHostScope(platform::UiHost* pHost) { platform::SetUiHost(pHost); }
    ~CUiHostScope() { platform::SetUiHost(nullptr); }
};

// A register ready for the search: a bucket array and room for nCapacity items.
inline void PrepareRegister(TAggregatedTemporaryChessboardRegister& reg, uint32_t nBuckets, uint32_t nCapacity) {
    reg.Resize(nBuckets, false);
    reg.m_nItemCapacity = nCapacity;
}

inline uint32_t GetOwnDepths(const TTemporaryChessboardRegister<0>& reg, const TChessboardRegisterItem& key) {
    const TRegisterTableItem* p = reg.m_Table.FindItem(key, ComputePositionHash(key));
    return p ? p->GetDepths() : 0xFFFFFFFFu;
}
