#pragma once
// The client of the online Syzygy tablebase service: asks about one position
// ("standard?fen=" and the key text) and turns the JSON answer into a TTablebaseAnswer.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "online/http_connect.h"
#include "online/tablebase_answer.h"

class CLiChess : public HTTPConnect {
public:
    using HTTPConnect::HTTPConnect;

    // The service's answer for the key text (a FEN with blanks written as '_'). No
    // connection, a failed exchange, or a page that is not the expected JSON give the
    // empty answer: category -2, no distance to mate, no move list.
    TTablebaseAnswer GetTablebaseAnswer(std::string_view key);
};

// The address of the public service, used when the settings name none.
inline constexpr const wchar_t* kDefaultLichessServerAddress = L"https://tablebase.lichess.ovh/";

// The category code of a "category" word: "win" and "cursed-win" 1, "loss" and
// "blessed-loss" -1, "draw" 0, any other word -2.
int8_t ParseTablebaseCategory(std::string_view word);
// The DTZ byte of a "dtz" number: the value cut to signed 16 bits, then its absolute
// value when below 255, 254 for 255 and more, 255 (none) below -255.
uint8_t ParseTablebaseDtz(int64_t nValue);
// The answer that a page of the service gives (see GetTablebaseAnswer). A page without
// "moves" keeps the position's values with move count -1; a move list that cannot be
// read whole (a move without its members, a bad move text, more than 255 moves) gives
// move count -1 and keeps the position's values.
TTablebaseAnswer ParseTablebaseAnswer(std::string_view page);

// The program's client, built on first use from the settings (the service address and
// the request interval). ResetOnlineTablebaseClient makes the next use build it anew,
// after the settings changed; requests under way keep the client they started with.
std::shared_ptr<CLiChess> GetOnlineTablebaseClient();
void ResetOnlineTablebaseClient();
