/*
 * Reads the whole table once, in the constructor, into a map from number to UTF-16 text. The
 * lookups only search that map: FindReference parses its number and leaves the rest to Find. The
 * pointers they return lead into the map, so they are good only while the table lives and is not
 * assigned to.
 */
#include "refhost/string_table.h"

#include <charconv>

namespace {
// The text between the first and the last quotation mark of the rest of a
// line, with \n turned into a line break; bytes are taken as Latin-1.
bool DecodeText(std::string_view rest, std::u16string* text) {
  const size_t open = rest.find('"');
  const size_t close = rest.rfind('"');
  // No mark gives npos twice, a single mark the same place twice; "" passes as an empty text.
  if (open == std::string_view::npos || close == open) return false;
  const std::string_view body = rest.substr(open + 1, close - open - 1);
  text->clear();
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '\\' && i + 1 < body.size() && body[i + 1] == 'n') {
      text->push_back(u'\n');
      ++i;
    } else {
      // Without the unsigned step, byte 0xE9 could become 0xFFE9 where char is signed.
      text->push_back(static_cast<char16_t>(static_cast<unsigned char>(body[i])));
    }
  }
  return true;
}
}  // namespace

StringTable::StringTable(std::string_view source) {
  while (!source.empty()) {
    const size_t end = source.find('\n');
    std::string_view line = source.substr(0, end);
    source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    int number = 0;
    const auto [after, failure] = std::from_chars(line.data(), line.data() + line.size(), number);
    // The end test must come before *after is read.
    if (failure != std::errc() || after == line.data() + line.size() || *after != '=') continue;
    std::u16string text;
    if (DecodeText(line.substr(static_cast<size_t>(after - line.data()) + 1), &text)) {
      // Of two lines with one number, the later wins.
      entries_.insert_or_assign(number, std::move(text));
    }
  }
}

const std::u16string* StringTable::Find(int entry) const {
  auto found = entries_.find(entry);
  return found == entries_.end() ? nullptr : &found->second;
}

const std::u16string* StringTable::FindReference(std::string_view text) const {
  if (text.size() < 2 || text[0] != '#') return nullptr;
  int entry = 0;
  const char* end = text.data() + text.size();
  const auto [after, failure] = std::from_chars(text.data() + 1, end, entry);
  if (failure != std::errc() || after != end) return nullptr;
  return Find(entry);
}
