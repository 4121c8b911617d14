#pragma once
// The exception type of the chess core. Its message is a byte string in English.
#include <exception>
#include <string>

class ChessException : public std::exception {
public:
    explicit ChessException(const char* szMessage) : m_sText(szMessage ? szMessage : "") {}
    explicit ChessException(std::string sMessage) : m_sText(std::move(sMessage)) {}

    // The message as a C string.
    const char* GetText() const noexcept { return m_sText.c_str(); }
    // The same text, so that a handler that only knows std::exception shows it too.
    const char* what() const noexcept override { return m_sText.c_str(); }

    std::string m_sText;
};
