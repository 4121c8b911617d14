// The longest stored mate of a register, its indexes, the ".idx" cache of slow registers,
// and the longest mates of the types a generation's captures and promotions lead to.
//
// The cache file (start directory, "MaxMateIndexesCache", the type's base name + ".idx"),
// little-endian: "QIDX", the size (u64) and last-write time (i64) of the data file it was
// built from, the longest mate (u64, low 16 bits used), then the indexes (u64 each,
// ascending). A file built from other data (regenerated or repaired) is a cache miss.
#include "search/precalc/precalc_generation.h"

#include "core/chess_exception.h"
#include "core/chessboard.h"
#include "platform/files.h"
#include "platform/text.h"
#include "registers/byte_order.h"
#include "registers/global/global_register.h"
#include "registers/global/global_register_cache.h"
#include "registers/global/global_register_lookup.h"
#include "registers/global/position_type.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kIdxBlock = 2048;
constexpr char kIdxMagic[4] = {'Q', 'I', 'D', 'X'};

// Size and last-write time of the file the register's data come from (the data file, else
// its packed copies); false when none exists.
bool GetSourceStamp(const TGlobalRegister& reg, std::uint64_t& nSize, std::int64_t& nTime)
{
    for (const int kind : {kPrecalcFileData, kPrecalcFileLZW, kPrecalcFileLZ4e, kPrecalcFileLZ4}) {
        const std::wstring path = reg.GetFileName(kind, false, 0);
        std::error_code error;
        const auto size = std::filesystem::file_size(std::filesystem::path(path), error);
        if (error) {
            continue;
        }
        const std::optional<std::int64_t> time = platform::GetLastWriteTime(path);
        if (!time) {
            continue;
        }
        nSize = size;
        nTime = *time;
        return true;
    }
    return false;
}

// The candidates into the caller's set, one per placement when like men can be exchanged.
template <int P>
void MoveCandidates(const TGlobalRegister& reg, const std::set<std::uint64_t>& candidates, bool bDedupe,
                    std::set<std::uint64_t>& indexes, std::uint64_t nLimit)
{
    std::set<std::array<std::uint8_t, 66>> boards;
    for (const std::uint64_t idx : candidates) {
        if (indexes.size() >= nLimit) {
            break;
        }
        if (bDedupe) {
            std::array<std::uint8_t, 66> board{};
            if (!reg.PlaceIndexOnSquares<P>(idx, board.data(), board[64], board[65], nullptr)) {
                continue;
            }
            if (!boards.insert(board).second) {
                continue;
            }
        }
        indexes.insert(idx);
    }
}

}  // namespace

bool TGlobalRegister::AllocateGenerationArray(std::uint8_t nFill)
{
    Unload();
    m_nPositionCount = GetPositionCount();
    if (!AllocateData(m_nPositionCount)) {
        return false;
    }
    std::memset(m_pData.get(), nFill, static_cast<std::size_t>(m_nPositionCount));
    m_nStorageKind = kStoragePlainArray;
    m_nElementSize = 1;
    m_b2BitMode = 0;
    m_bLoaded = 1;
    return true;
}

bool TGlobalRegister::AllocateGenerationBits()
{
    Unload();
    m_nPositionCount = GetPositionCount();
    const std::uint64_t nBytes = (m_nPositionCount + 3) / 4;
    if (!AllocateData(nBytes)) {
        return false;
    }
    std::memset(m_pData.get(), 0, static_cast<std::size_t>(nBytes));
    m_nStorageKind = kStoragePlainArray;
    m_nElementSize = 1;
    m_b2BitMode = 1;
    m_bLoaded = 1;
    return true;
}

bool TGlobalRegister::HasRepeatedLetter() const
{
    for (std::size_t i = 0; i < m_sTypeName.size(); ++i) {
        for (std::size_t j = i + 1; j < m_sTypeName.size(); ++j) {
            if (m_sTypeName[i] == m_sTypeName[j]) {
                return true;
            }
        }
    }
    return false;
}

std::string GetMaxMateIndexesCachePath(const TGlobalRegister& reg)
{
    const std::wstring folder = platform::JoinPath(platform::GetStartDirectory(), L"MaxMateIndexesCache");
    return platform::WideToUtf8(platform::JoinPath(folder, platform::Utf8ToWide(GetPrecalcFileBaseName(reg.m_sTypeName) + ".idx")));
}

bool TGlobalRegister::SaveMaxMateIndexes(std::uint16_t nValue, const std::set<std::uint64_t>& indexes) const
{
    const std::string path = GetMaxMateIndexesCachePath(*this);
    std::error_code error;
    if (!std::filesystem::is_directory(std::filesystem::path(path).parent_path(), error)) {
        return false;
    }
    std::uint64_t nSize = 0;
    std::int64_t nTime = 0;
    if (!GetSourceStamp(*this, nSize, nTime)) {
        return false;
    }
    FILE* f = platform::OpenFile(platform::Utf8ToWide(path), "wb");
    if (f == nullptr) {
        return false;
    }
    std::uint8_t head[28];
    std::memcpy(head, kIdxMagic, 4);
    PutU64(head + 4, nSize);
    PutU64(head + 12, static_cast<std::uint64_t>(nTime));
    PutU64(head + 20, nValue);
    bool ok = std::fwrite(head, 1, sizeof head, f) == sizeof head;
    std::vector<std::uint8_t> block;
    block.reserve(kIdxBlock * 8);
    auto flush = [&] {
        ok = ok && std::fwrite(block.data(), 1, block.size(), f) == block.size();
        block.clear();
    };
    for (const std::uint64_t idx : indexes) {
        std::uint8_t b[8];
        PutU64(b, idx);
        block.insert(block.end(), b, b + 8);
        if (block.size() == kIdxBlock * 8) {
            flush();
        }
    }
    flush();
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

std::uint16_t TGlobalRegister::LoadMaxMateIndexes(std::set<std::uint64_t>& indexes) const
{
    const std::string path = GetMaxMateIndexesCachePath(*this);
    FILE* f = platform::OpenFile(platform::Utf8ToWide(path), "rb");
    if (f == nullptr) {
        return 0xFFFF;
    }
    std::uint8_t head[28];
    std::uint64_t nSize = 0;
    std::int64_t nTime = 0;
    if (std::fread(head, 1, sizeof head, f) != sizeof head || std::memcmp(head, kIdxMagic, 4) != 0 ||
        !GetSourceStamp(*this, nSize, nTime) || GetU64(head + 4) != nSize ||
        static_cast<std::int64_t>(GetU64(head + 12)) != nTime) {
        std::fclose(f);
        return 0xFFFF;
    }
    const std::uint16_t nValue = static_cast<std::uint16_t>(GetU64(head + 20));
    // No more indexes than the type has positions.
    const std::uint64_t nMax = GetPositionCount();
    std::vector<std::uint8_t> block(kIdxBlock * 8);
    for (;;) {
        const std::size_t nRead = std::fread(block.data(), 1, block.size(), f);
        for (std::size_t i = 0; i + 8 <= nRead; i += 8) {
            const std::uint64_t idx = GetU64(block.data() + i);
            if (idx < nMax) {
                indexes.insert(idx);
            }
        }
        if (nRead < block.size()) {
            break;
        }
    }
    std::fclose(f);
    return nValue;
}

std::uint16_t TGlobalRegister::FindMaxMateIndexes(std::set<std::uint64_t>& indexes, std::uint64_t nLimit, bool bUseCache)
{
    const bool bSlow = m_pDiskFile != nullptr || (m_nStorageKind == kStoragePacked && m_pPackedBuffer);
    if (bUseCache) {
        if (bSlow) {
            const std::uint16_t v = LoadMaxMateIndexes(indexes);
            if (v != 0xFFFF) {
                return v;
            }
        }
        nLimit = 0xFFFFFFFFull;
    }
    const bool bDedupe = HasRepeatedLetter() && !m_bCombinationMode;
    const std::uint64_t nCandidateLimit = bDedupe ? std::min<std::uint64_t>(8 * nLimit, 0xFFFFFFFFull) : nLimit;
    const std::uint64_t nCount = GetPositionCount();
    std::uint16_t m = 0;
    std::set<std::uint64_t> candidates;
    auto consider = [&](std::uint64_t idx, std::uint16_t v) {
        if (v == 0) {
            return;  // no mate: nothing to collect
        }
        if (v > m) {
            m = v;
            candidates.clear();
        }
        if (v == m && candidates.size() < nCandidateLimit) {
            candidates.insert(idx);
        }
    };
    if (m_pDiskFile != nullptr) {
        // The header element (index 0) is not a position and is not counted.
        platform::CCriticalSectionScope lock(GetGlobalRegisterDiskLock());
        std::vector<std::uint8_t> piece(256 * 1024);
        if (!platform::SeekFile(m_pDiskFile, 0)) {
            return 0;
        }
        std::uint64_t idx = 0;
        const std::uint64_t nBytes = nCount * m_nElementSize;
        std::uint64_t nDone = 0;
        while (nDone < nBytes) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), nBytes - nDone));
            const std::size_t got = std::fread(piece.data(), 1, want, m_pDiskFile);
            for (std::size_t i = 0; i + m_nElementSize <= got; i += m_nElementSize, ++idx) {
                std::uint16_t v = piece[i];
                if (m_nElementSize == 2) {
                    v = static_cast<std::uint16_t>(v | (piece[i + 1] << 8));
                } else if (v == 255) {
                    continue;
                }
                if (idx != 0) {
                    consider(idx, v);
                }
            }
            nDone += got;
            if (got < want) {
                break;
            }
        }
    } else if (m_b2BitMode) {
        return 0;
    } else if (m_nStorageKind == kStoragePacked && m_pPackedBuffer) {
        m = static_cast<std::uint16_t>(m_pPackedBuffer->FindMaxValueIndexes(candidates, static_cast<std::uint32_t>(
                                                                                            std::min<std::uint64_t>(nCandidateLimit, 0xFFFFFFFFull))));
        if (m == 0) {
            candidates.clear();
        }
    } else {
        for (std::uint64_t idx = 1; idx < nCount; ++idx) {
            const std::uint16_t plies = GetResultByIndex(idx);
            if (plies == kNoPrecalcData) {
                continue;
            }
            consider(idx, plies == 0 ? 0 : static_cast<std::uint16_t>((plies + 1) / 2));
        }
    }
    if (m_bHasPawns) {
        MoveCandidates<1>(*this, candidates, bDedupe, indexes, nLimit);
    } else {
        MoveCandidates<0>(*this, candidates, bDedupe, indexes, nLimit);
    }
    if (bSlow && bUseCache && !indexes.empty()) {
        SaveMaxMateIndexes(m, indexes);
    }
    return m;
}

// ---- Longest mates of the sub-types ------------------------------------------------------

TGlobalRegister* GetGlobalRegisterForPlainTypeBasic(const TChessboard& position)
{
    return GetGlobalRegisterForPlainType(nullptr, position);
}

namespace {

TChessboard BuildTypeBoard(const TChessboard& root, const std::string& sLetters)
{
    TChessboard board = root;
    std::memset(board.squares, 0, sizeof board.squares);
    board.squares[53] = WHITE_KING;  // f7
    board.squares[55] = BLACK_KING;  // h7
    for (std::size_t i = 0; i < sLetters.size() && i < 8; ++i) {
        board.squares[8 + i] = LetterToPieceCode[static_cast<std::uint8_t>(sLetters[i])];
    }
    board.InitFromSquaresNoThrow(false);
    return board;
}

bool IsTypeInCache(std::uint64_t nCode)
{
    TGlobalRegisterCache* pCache = GetGlobalRegisterCache();
    if (pCache == nullptr) {
        return false;
    }
    platform::CCriticalSectionScope lock(pCache->m_mapLock);
    const auto it = pCache->m_mapRegisters.find(nCode);
    return it != pCache->m_mapRegisters.end() && it->second != nullptr;
}

// The longest stored mate of the board's type: its plain type, or with bLookupType the
// type the register lookups find for it (a custom type of a blocked position). A register
// loaded for the question only is destroyed again.
std::uint16_t MaxMateOfBoard(const TChessboard& board, bool bLookupType = false)
{
    std::uint64_t nCode = GetPositionTypeCode(board);
    if (bLookupType) {
        CSquareSet fixedSquares, capturableSquares;
        nCode = GetPositionTypeCodeForLookup(board, fixedSquares, capturableSquares);
    }
    const bool bWasLoaded = IsTypeInCache(nCode);
    TGlobalRegister* pRegister =
        bLookupType ? GetGlobalRegisterForPosition(nullptr, board) : GetGlobalRegisterForPlainTypeBasic(board);
    if (pRegister == nullptr) {
        return 0;
    }
    std::set<std::uint64_t> none;
    const std::uint16_t m = pRegister->FindMaxMateIndexes(none, 0, false);
    MarkGlobalRegisterUsed(nullptr, pRegister, true);
    if (!bWasLoaded && GetGlobalRegisterCache() != nullptr) {
        GetGlobalRegisterCache()->DestroyRegister(pRegister, true);
    }
    return m;
}

}  // namespace

std::uint16_t MaxMateOfTypeName(const std::string& sTypeName, const TChessboard& root)
{
    if (sTypeName.empty()) {
        return 0;
    }
    return MaxMateOfBoard(BuildTypeBoard(root, sTypeName));
}

std::uint16_t MaxMateOfSubTypes(const TGlobalRegister& reg, const TChessboard& root)
{
    const std::string& name = reg.m_sTypeName;
    std::uint16_t best = 0;
    auto promote = [&](char pawn, const char* letters) {
        const std::size_t at = name.find(pawn);
        if (at == std::string::npos) {
            return;
        }
        for (const char* p = letters; *p != 0; ++p) {
            std::string copy = name;
            copy[at] = *p;
            best = std::max(best, MaxMateOfTypeName(copy, root));
        }
    };
    promote('P', "BRQN");
    promote('p', "brqn");
    const std::uint32_t n = static_cast<std::uint32_t>(name.size());
    if (n >= 2) {
        std::vector<std::uint32_t> choice(n - 1);
        for (std::uint32_t i = 0; i + 1 < n; ++i) {
            choice[i] = i;
        }
        do {
            std::string letters;
            for (const std::uint32_t i : choice) {
                letters += name[i];
            }
            best = std::max(best, MaxMateOfBoard(BuildTypeBoard(root, letters)));
        } while (NextCombination(n, n - 1, choice.data()));
    }
    return best;
}

[[noreturn]] void ThrowNotImplemented()
{
    throw ChessException("Not implemented yet!!!");
}

std::uint16_t MaxMateOfCustomSubTypes(const TGlobalRegister& reg, const TChessboard& root,
                                      const std::set<std::uint8_t>& secondList)
{
    // The items that can go: the free black pawns of the name (each must carry its reach
    // square) and the capturable fixed pawns of the second list.
    const std::string& name = reg.m_sTypeName;
    const std::size_t nPlus = std::min(name.find('+'), name.size());
    struct TItem {
        std::uint32_t m_nNamePos;  // name position of a free pawn's letter; ~0u for a square of the list
        std::uint8_t m_nSquare;
    };
    std::vector<TItem> items;
    for (std::size_t p = 0; p < nPlus; ++p) {
        const bool bReach = p + 4 < nPlus && reg.HasReachGroupAt(p);
        if (name[p] == 'p') {
            if (!bReach) {
                ThrowNotImplemented();
            }
            items.push_back({static_cast<std::uint32_t>(p), 0});
        }
        if (bReach) {
            p += 4;
        }
    }
    for (const std::uint8_t s : secondList) {
        items.push_back({~0u, s});
    }
    const std::uint32_t c = static_cast<std::uint32_t>(items.size());
    std::uint16_t best = 0;
    std::vector<std::uint32_t> choice;
    for (std::uint32_t l = c; l >= 1; --l) {
        choice.resize(l);
        for (std::uint32_t i = 0; i < l; ++i) {
            choice[i] = i;
        }
        do {
            TChessboard board = root;
            for (const std::uint32_t i : choice) {
                // A free pawn is taken from where it stands in the position (it need not
                // stand on its reach square).
                const std::uint8_t s = items[i].m_nNamePos == ~0u ? items[i].m_nSquare
                                                                   : reg.GetCustomPieceSquare(root, items[i].m_nNamePos);
                if (s < 64) {
                    board.squares[s] = 0;
                }
            }
            if (board.InitFromSquaresNoThrow(false)) {
                best = std::max(best, MaxMateOfBoard(board, true));
            }
        } while (NextCombination(c, l, choice.data()));
    }
    return best;
}
