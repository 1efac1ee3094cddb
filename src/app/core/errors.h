#pragma once

#include <QString>
#include <stdexcept>
#include <string>

namespace zidurez {

// Plain errors for malformed input and misuse. Callers treat them as failures without a status.
// Messages never carry secrets.
class ZidurezError : public std::runtime_error {
public:
    explicit ZidurezError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

// An operation was called in a state that does not allow it.
class StateError : public ZidurezError {
public:
    using ZidurezError::ZidurezError;
};

// An argument is outside what the operation accepts.
class ArgumentError : public ZidurezError {
public:
    using ZidurezError::ZidurezError;
};

// Input text or bytes do not have the expected form.
class FormatError : public ZidurezError {
public:
    using ZidurezError::ZidurezError;
};

// A file-system operation failed (reading, writing, syncing or renaming a local file).
class IoError : public ZidurezError {
public:
    using ZidurezError::ZidurezError;
};

// A failure known by a short code ("invalid", "access_denied", ...) rather than a message; its text
// is the kind of failure with the code in brackets, "<Kind>(<code>)".
class CodedError : public std::exception {
public:
    const QString &code() const noexcept { return m_code; }
    const QString &toString() const noexcept { return m_text; }
    const char *what() const noexcept override { return m_what.c_str(); }

protected:
    CodedError(const QString &kind, QString code)
        : m_code(std::move(code)), m_text(kind + QLatin1Char('(') + m_code + QLatin1Char(')')),
          m_what(m_text.toStdString()) {}

private:
    QString m_code;
    QString m_text;
    std::string m_what;
};

} // namespace zidurez
