#include "registers/global/material_combinations.h"

#include <cstring>

namespace {

constexpr char kOrder[] = "QRBNPqrbnp";

bool IsAllowed(char c, std::size_t nPosition, bool bPawns)
{
    if (!bPawns && (c == 'P' || c == 'p')) {
        return false;
    }
    return nPosition != 0 || (c >= 'A' && c <= 'Z');
}

}  // namespace

bool NextMaterialCombination(std::size_t nLength, std::string& sMaterial, bool bPawns)
{
    if (sMaterial.size() != nLength) {
        return false;
    }
    for (std::size_t i = nLength; i-- > 0;) {
        const char* p = std::strchr(kOrder, sMaterial[i]);
        if (p == nullptr) {
            return false;
        }
        for (const char* q = p + 1; *q != 0; ++q) {
            if (IsAllowed(*q, i, bPawns)) {
                for (std::size_t j = i; j < nLength; ++j) {
                    sMaterial[j] = *q;
                }
                return true;
            }
        }
    }
    return false;
}

bool IsMaterialWithoutPrecalculatedData(const std::string& s)
{
    static const char* const kList[] = {"B",  "N",  "NN", "Nq", "Nr",  "Nb",  "Nn",  "Bq",
                                        "Br", "Bb", "Bn", "Bp", "NNq", "NNr", "Bqp", "Brp"};
    for (const char* sz : kList) {
        if (s == sz) {
            return true;
        }
    }
    return s.size() == 3 && (s[0] == 'N' || s[0] == 'B') && std::strchr("qrbn", s[1]) != nullptr;
}
