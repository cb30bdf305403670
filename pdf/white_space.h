// The character classes of the PDF file format: its six white-space characters and its
// delimiters, which end a name, a number or a keyword in the files the engine reads.
#pragma once

namespace vorn::pdf {

// Space, CR, LF, tab, form feed and NUL.
constexpr bool IsPdfWhiteSpace(char c) {
    return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f' || c == '\0';
}

// ( ) < > [ ] { } / %
constexpr bool IsPdfDelimiter(char c) {
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
           c == '}' || c == '/' || c == '%';
}

} // namespace vorn::pdf
