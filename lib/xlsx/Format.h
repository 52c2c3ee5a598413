#pragma once

#include <optional>

namespace QXlsx {

// The format of a cell or a row. The layer writes bold text only; a default-constructed format is
// invalid, which means "no format of its own" (a cell then takes its row's format).
class Format
{
public:
    void setFontBold(bool bold) { m_bold = bold; }
    bool fontBold() const { return m_bold.value_or(false); }
    bool isValid() const { return m_bold.has_value(); }

    bool operator==(const Format &other) const { return m_bold == other.m_bold; }
    bool operator!=(const Format &other) const { return !(*this == other); }

private:
    std::optional<bool> m_bold;
};

} // namespace QXlsx
