#pragma once
// Inputs for the LZ4 coder tests and benchmarks: random bytes and data shaped like a saved
// register (68-byte records of two depths and 64 square bytes, mostly empty squares, with
// table headers in between).
#include <cstdint>
#include <random>
#include <string>
#include <vector>

inline std::vector<uint8_t> MakeRandomBytes(size_t n, uint32_t nSeed) {
    std::mt19937 rng(nSeed);
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v)
        b = uint8_t(rng());
    return v;
}

inline std::vector<uint8_t> MakeRegisterLikeBytes(size_t n, uint32_t nSeed) {
    std::mt19937 rng(nSeed);
    std::vector<uint8_t> v;
    v.reserve(n + 80);
    while (v.size() < n) {
        if (rng() % 64 == 0) {
            for (int i = 0; i < 4; ++i)
                v.push_back(0xFF);
            const uint64_t nKey = rng() % 4 == 0 ? 0 : (uint64_t(rng() % 8) << 32) | (rng() % 4096);
            for (int i = 0; i < 8; ++i)
                v.push_back(uint8_t(nKey >> (8 * i)));
        }
        const uint16_t nMate = uint16_t(rng() % 3 == 0 ? 0 : 1 + 2 * (rng() % 6));
        const uint16_t nNoMate = uint16_t(nMate ? 0 : 1 + 2 * (rng() % 6));
        v.push_back(uint8_t(nMate));
        v.push_back(uint8_t(nMate >> 8));
        v.push_back(uint8_t(nNoMate));
        v.push_back(uint8_t(nNoMate >> 8));
        uint8_t squares[64] = {};
        squares[rng() % 64] = 0x06;  // white king
        squares[rng() % 64] = 0x16;  // black king
        const int nPieces = int(rng() % 5);
        for (int i = 0; i < nPieces; ++i)
            squares[rng() % 64] = uint8_t((rng() % 2) * 0x10 + 1 + rng() % 5);
        v.insert(v.end(), squares, squares + 64);
    }
    v.resize(n);
    return v;
}

struct TTestInput {
    std::string m_sName;
    std::vector<uint8_t> m_data;
};

// Sizes around the coders' boundaries (0, 1, 15, 16, 17, 40, 64 KiB, 8 MiB), each random,
// register-like and of one repeated byte.
inline std::vector<TTestInput> MakeLZ4TestCorpus() {
    std::vector<TTestInput> v;
    const size_t sizes[] = {0, 1, 3, 4, 5, 15, 16, 17, 19, 40, 300, 65536, 65537, 200000, 8u << 20};
    uint32_t nSeed = 100;
    for (size_t n : sizes) {
        v.push_back({"random " + std::to_string(n), MakeRandomBytes(n, nSeed++)});
        v.push_back({"register " + std::to_string(n), MakeRegisterLikeBytes(n, nSeed++)});
        v.push_back({"zeros " + std::to_string(n), std::vector<uint8_t>(n, 0)});
    }
    return v;
}
