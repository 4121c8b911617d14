#pragma once
// Reads the JSON answers of the online tablebase with nlohmann-json, within bounds that
// an answer from outside must keep: the whole text is one value (blanks around it
// allowed), arrays and objects nest at most nMaxDepth deep, integers are kept as 64-bit
// numbers, and of two members with the same name the first counts.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

inline constexpr size_t JSON_MAX_DEPTH = 32;

// nullopt for text that is not exactly one JSON value or that nests arrays and objects
// deeper than nMaxDepth (the parse stops at the first container beyond it). Integers come
// back as signed 64-bit numbers; those beyond that range saturate at +-(2^63 - 1).
// Never throws for any text.
std::optional<nlohmann::json> ReadJson(std::string_view text, size_t nMaxDepth = JSON_MAX_DEPTH);

// A number of a value that ReadJson gave, written without fraction or exponent; nullopt
// for other values.
std::optional<int64_t> GetJsonInteger(const nlohmann::json& value);

// The member of an object with the name; null for other kinds or when missing.
const nlohmann::json* FindJsonMember(const nlohmann::json& object, std::string_view name);
