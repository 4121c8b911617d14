#pragma once
// The one exception type of the program. Its message is the system's exact text in UTF-8;
// texts made as wide strings are converted on the way in and can be read back wide.
#include <exception>
#include <string>

#include "platform/text.h"

class ChessException : public std::exception {
public:
    explicit ChessException(const char* szMessage) : m_sText(szMessage ? szMessage : "") {}
    explicit ChessException(std::string sMessage) : m_sText(std::move(sMessage)) {}
    explicit ChessException(std::wstring_view wsMessage) : m_sText(platform::WideToUtf8(wsMessage)) {}

    // The message as a C string.
    const char* GetText() const noexcept { return m_sText.c_str(); }
    // The message as a wide string, for the texts shown to the user.
    std::wstring GetWideText() const { return platform::Utf8ToWide(m_sText); }
    // The same text, so that a handler that only knows std::exception shows it too.
    const char* what() const noexcept override { return m_sText.c_str(); }

    std::string m_sText;
};
