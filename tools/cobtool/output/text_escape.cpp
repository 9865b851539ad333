/*
 * Makes text and file names printable, and takes the last message out of a report. EscapedText
 * leaves only printable ASCII, while EscapedName keeps readable UTF-8 and backslashes.
 */
#include "tools/cobtool/output/text_escape.h"

#include <cstdio>

#include "common/utf8.h"
#include "tools/cobtool/output/message_line.h"

std::string EscapedText(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // The backslash is escaped too, so a literal \x0a in the text differs from an escaped line
    // feed.
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      escaped.push_back(c);
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02x", byte);
      escaped += code;
    }
  }
  return escaped;
}

std::string EscapedName(std::string_view name) {
  std::string escaped;
  escaped.reserve(name.size());
  for (size_t at = 0; at < name.size();) {
    // A printable character stays as it is: well-formed UTF-8 and no C0 or
    // C1 control (DEL among them); anything else is shown byte by byte.
    const size_t start = at;
    char32_t code = 0;
    if (NextUtf8CodePoint(name, &at, &code) && code >= 0x20 && (code < 0x7F || code > 0x9F)) {
      escaped.append(name.substr(start, at - start));
      continue;
    }
    char shown[8];
    std::snprintf(shown, sizeof shown, "\\x%02x", static_cast<unsigned char>(name[start]));
    escaped += shown;
    // Only one byte is used up, however far the decoder moved: U+0085, bytes c2 85, shows as
    // \xc2\x85.
    at = start + 1;
  }
  return escaped;
}

std::string LastLineAbout(const std::string& path, const std::string& report) {
  std::string line = report;
  while (!line.empty() && line.back() == '\n') line.pop_back();
  line = line.substr(line.rfind('\n') == std::string::npos ? 0 : line.rfind('\n') + 1);
  const std::string prefix = MessagePrefix(path);
  // The longer prefix is tested first because it also starts with kMessageStart. "cobtool: a.cob:
  // bad" gives "bad" for a.cob and "a.cob: bad" for another path.
  if (line.starts_with(prefix)) return line.substr(prefix.size());
  if (line.starts_with(kMessageStart)) return line.substr(kMessageStart.size());
  return line;
}
