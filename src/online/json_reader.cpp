#include "online/json_reader.h"

#include <limits>
#include <vector>

namespace {

using nlohmann::json;

constexpr int64_t kIntegerLimit = std::numeric_limits<int64_t>::max();

// Builds the value of a text from the parser's events. Returning false stops the parse:
// a container nested beyond the limit stops it before anything inside is read.
class CBoundedJsonBuilder final : public nlohmann::json_sax<json> {
public:
    explicit CBoundedJsonBuilder(size_t nMaxDepth) : m_nMaxDepth(nMaxDepth) {}

    json& Root() { return m_root; }

    bool null() override { return Place(json(nullptr)); }
    bool boolean(bool bValue) override { return Place(json(bValue)); }
    // Every integer is kept signed; the range is symmetric, so that a number and its
    // negation saturate alike.
    bool number_integer(number_integer_t nValue) override
    {
        return Place(json(nValue < -kIntegerLimit ? -kIntegerLimit : nValue));
    }
    bool number_unsigned(number_unsigned_t nValue) override
    {
        return Place(json(nValue > uint64_t(kIntegerLimit) ? kIntegerLimit : int64_t(nValue)));
    }
    // The parser hands on integers beyond 64 bits as floating-point numbers; their text
    // tells them from true fractions.
    bool number_float(number_float_t dValue, const string_t& text) override
    {
        if (text.find_first_of(".eE") == string_t::npos)
            return Place(json(text.front() == '-' ? -kIntegerLimit : kIntegerLimit));
        return Place(json(dValue));
    }
    bool string(string_t& text) override { return Place(json(std::move(text))); }
    bool binary(binary_t&) override { return false; }  // JSON text has no binary values

    bool start_object(size_t) override { return OpenContainer(json::object()); }
    bool start_array(size_t) override { return OpenContainer(json::array()); }
    bool end_object() override { return CloseContainer(); }
    bool end_array() override { return CloseContainer(); }

    bool key(string_t& name) override
    {
        if (m_nSkippedDepth > 0)
            return true;
        json& object = *m_vOpen.back();
        if (object.contains(name)) {
            m_bSkipNextValue = true;  // a repeated name: the first member stands
            return true;
        }
        m_pMemberSlot = &object[name];
        return true;
    }

    bool parse_error(size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // True when the next value is dropped: it lies inside, or is, the value of a
    // repeated member name.
    bool TakeSkip()
    {
        if (m_nSkippedDepth > 0)
            return true;
        const bool bSkip = m_bSkipNextValue;
        m_bSkipNextValue = false;
        return bSkip;
    }

    // Puts a value where the enclosing container expects it; the address of the stored
    // value, or null when it was dropped.
    json* Store(json&& value)
    {
        if (TakeSkip())
            return nullptr;
        if (m_vOpen.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        json& parent = *m_vOpen.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        *m_pMemberSlot = std::move(value);
        return m_pMemberSlot;
    }

    bool Place(json&& value)
    {
        Store(std::move(value));
        return true;
    }

    // An array's items are added only after the items nested in the one before are
    // complete, so the addresses on the stack stay valid while they are open.
    bool OpenContainer(json&& empty)
    {
        if (++m_nDepth > m_nMaxDepth)
            return false;
        if (json* pStored = Store(std::move(empty)))
            m_vOpen.push_back(pStored);
        else
            ++m_nSkippedDepth;
        return true;
    }

    bool CloseContainer()
    {
        --m_nDepth;
        if (m_nSkippedDepth > 0)
            --m_nSkippedDepth;
        else
            m_vOpen.pop_back();
        return true;
    }

    size_t m_nMaxDepth;
    size_t m_nDepth = 0;
    json m_root;
    std::vector<json*> m_vOpen;        // the containers being filled, innermost last
    json* m_pMemberSlot = nullptr;     // where the innermost object's current member goes
    bool m_bSkipNextValue = false;     // the next value belongs to a repeated member name
    size_t m_nSkippedDepth = 0;        // open containers inside a dropped value
};

}  // namespace

std::optional<nlohmann::json> ReadJson(std::string_view text, size_t nMaxDepth)
{
    CBoundedJsonBuilder builder(nMaxDepth);
    try {
        if (!json::sax_parse(text.begin(), text.end(), &builder))
            return std::nullopt;
    } catch (const json::exception&) {
        return std::nullopt;
    }
    return std::move(builder.Root());
}

std::optional<int64_t> GetJsonInteger(const nlohmann::json& value)
{
    if (!value.is_number_integer())
        return std::nullopt;
    return value.get<int64_t>();
}

const nlohmann::json* FindJsonMember(const nlohmann::json& object, std::string_view name)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}
