#pragma once
// A strict, bounded reader of JSON text (RFC 8259) for the answers of the online
// tablebase: the whole text must be one value, nesting is limited, strings are decoded
// to UTF-8 and numbers are kept as their text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CJsonValue {
    enum class EKind : uint8_t { Null, Bool, Number, String, Array, Object };

    EKind m_kind = EKind::Null;
    bool m_bBool = false;
    std::string m_sText;                 // a string's contents or a number's text
    std::vector<CJsonValue> m_vItems;    // array items, or object member values
    std::vector<std::string> m_vNames;   // object member names, parallel to m_vItems

    bool IsNull() const { return m_kind == EKind::Null; }
    // The first member of an object with the name; null for other kinds or when missing.
    const CJsonValue* FindMember(std::string_view name) const;
    // A number without fraction or exponent; values beyond 64 bits saturate.
    std::optional<int64_t> GetInteger() const;
};

inline constexpr size_t JSON_MAX_DEPTH = 32;

// nullopt for text that is not exactly one JSON value (blanks around it allowed), or
// that nests arrays and objects deeper than nMaxDepth.
std::optional<CJsonValue> ReadJson(std::string_view text, size_t nMaxDepth = JSON_MAX_DEPTH);
