#include "online/lichess_client.h"

#include <mutex>

#include "core/chess_exception.h"
#include "core/chessboard.h"
#include "online/json_reader.h"
#include "platform/text.h"
#include "problems/settings.h"

namespace {

int16_t TruncateToInt16(int64_t nValue)
{
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(nValue) & 0xFFFF));
}

int8_t SignCategory(int64_t nValue)
{
    return nValue > 0 ? TABLEBASE_WIN : (nValue < 0 ? TABLEBASE_LOSS : TABLEBASE_DRAW);
}

// The category of an object: "wdl" when present (null: none), else "category". nullopt
// when neither is there or a value has the wrong type.
std::optional<int8_t> ReadCategory(const nlohmann::json& object)
{
    if (const nlohmann::json* wdl = FindJsonMember(object, "wdl")) {
        if (wdl->is_null())
            return TABLEBASE_CATEGORY_NONE;
        const auto n = GetJsonInteger(*wdl);
        if (!n)
            return std::nullopt;
        return SignCategory(*n);
    }
    const nlohmann::json* category = FindJsonMember(object, "category");
    if (!category)
        return std::nullopt;
    if (category->is_null())
        return TABLEBASE_CATEGORY_NONE;
    if (!category->is_string())
        return std::nullopt;
    return ParseTablebaseCategory(category->get_ref<const std::string&>());
}

// A distance member: nullopt for the wrong type; none for null.
std::optional<int16_t> ReadDtm(const nlohmann::json& value)
{
    if (value.is_null())
        return TABLEBASE_DTM_NONE;
    const auto n = GetJsonInteger(value);
    if (!n)
        return std::nullopt;
    return TruncateToInt16(*n);
}

std::optional<uint8_t> ReadDtz(const nlohmann::json* value)
{
    if (!value || value->is_null())
        return TABLEBASE_DTZ_NONE;
    const auto n = GetJsonInteger(*value);
    if (!n)
        return std::nullopt;
    return ParseTablebaseDtz(*n);
}

std::optional<TMove> ReadUciMove(const nlohmann::json* uci)
{
    if (!uci || !uci->is_string())
        return std::nullopt;
    const std::string& text = uci->get_ref<const std::string&>();
    if (text.size() != 4 && text.size() != 5)
        return std::nullopt;
    TMove move = {0, 0, 0, 0};
    try {
        move.from = static_cast<uint8_t>(String2Square(std::string_view(text).substr(0, 2)));
        move.to = static_cast<uint8_t>(String2Square(std::string_view(text).substr(2, 2)));
    } catch (const ChessException&) {
        return std::nullopt;
    }
    if (text.size() == 5) {
        switch (text[4]) {
            case 'q': move.kind = KIND_QUEEN; break;
            case 'r': move.kind = KIND_ROOK; break;
            case 'b': move.kind = KIND_BISHOP; break;
            case 'n': move.kind = KIND_KNIGHT; break;
            default: return std::nullopt;
        }
    }
    return move;
}

std::optional<TTablebaseMove> ReadMove(const nlohmann::json& object)
{
    if (!object.is_object())
        return std::nullopt;
    TTablebaseMove move;
    const auto uci = ReadUciMove(FindJsonMember(object, "uci"));
    const auto category = ReadCategory(object);
    const nlohmann::json* dtmMember = FindJsonMember(object, "dtm");
    if (!uci || !category || !dtmMember)
        return std::nullopt;
    const auto dtm = ReadDtm(*dtmMember);
    const auto dtz = ReadDtz(FindJsonMember(object, "dtz"));
    if (!dtm || !dtz)
        return std::nullopt;
    move.m_move = *uci;
    move.m_chCategory = *category;
    move.m_shDtm = *dtm;
    move.m_chDtz = *dtz;
    return move;
}

std::mutex ClientMutex;
std::shared_ptr<CLiChess> Client;

}  // namespace

int8_t ParseTablebaseCategory(std::string_view word)
{
    if (word == "win" || word == "cursed-win")
        return TABLEBASE_WIN;
    if (word == "loss" || word == "blessed-loss")
        return TABLEBASE_LOSS;
    if (word == "draw")
        return TABLEBASE_DRAW;
    return TABLEBASE_CATEGORY_NONE;
}

uint8_t ParseTablebaseDtz(int64_t nValue)
{
    const int v = TruncateToInt16(nValue);
    if (v >= 0)
        return static_cast<uint8_t>(v < 255 ? v : 254);
    if (v >= -255)
        return static_cast<uint8_t>(-v);
    return TABLEBASE_DTZ_NONE;
}

TTablebaseAnswer ParseTablebaseAnswer(std::string_view page)
{
    TTablebaseAnswer answer;
    const auto document = ReadJson(page);
    if (!document || !document->is_object())
        return answer;

    const auto category = ReadCategory(*document);
    if (!category)
        return answer;
    std::optional<int16_t> dtm = TABLEBASE_DTM_NONE;
    if (const nlohmann::json* member = FindJsonMember(*document, "dtm"))
        dtm = ReadDtm(*member);
    const auto dtz = ReadDtz(FindJsonMember(*document, "dtz"));
    if (!dtm || !dtz)
        return answer;
    answer.m_chCategory = *category;
    answer.m_shDtm = *dtm;
    answer.m_chDtz = *dtz;

    const nlohmann::json* moves = FindJsonMember(*document, "moves");
    if (!moves || !moves->is_array() || moves->size() > static_cast<size_t>(TABLEBASE_MAX_MOVES))
        return answer;
    std::vector<TTablebaseMove> list;
    list.reserve(moves->size());
    for (const nlohmann::json& item : *moves) {
        const auto move = ReadMove(item);
        if (!move)
            return answer;
        list.push_back(*move);
    }
    answer.m_shMoveCount = static_cast<int16_t>(list.size());
    answer.m_vMoves = std::move(list);
    return answer;
}

TTablebaseAnswer CLiChess::GetTablebaseAnswer(std::string_view key)
{
    const auto page = GetHTMLPage("standard?fen=" + std::string(key));
    if (!page)
        return TTablebaseAnswer{};
    return ParseTablebaseAnswer(*page);
}

std::shared_ptr<CLiChess> GetOnlineTablebaseClient()
{
    std::lock_guard<std::mutex> lock(ClientMutex);
    if (!Client) {
        const std::string address = platform::WideToUtf8(g_Settings.LichessServerAddress);
        const int32_t nInterval = g_Settings.LichessRequestIntervalMs;
        Client = std::make_shared<CLiChess>(address, platform::THttpGetOptions{},
                                                         static_cast<uint32_t>(nInterval < 0 ? 0 : nInterval));
    }
    return Client;
}

void ResetOnlineTablebaseClient()
{
    std::lock_guard<std::mutex> lock(ClientMutex);
    Client.reset();
}
