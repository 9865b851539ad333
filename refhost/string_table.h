// A plug-in's string table ("LNG"/"ENG" resource): lines of the form
// N="text", CR LF ended, where \n inside a text stands for a line break.
#pragma once

#include <map>
#include <string>
#include <string_view>

class StringTable {
 public:
  StringTable() = default;
  // Lines that do not have the form are passed over.
  explicit StringTable(std::string_view source);

  // Null when there is no entry n.
  const std::u16string* Find(int entry) const;
  // The entry a dialog text of the form '#n' names; null for any other text.
  const std::u16string* FindReference(std::string_view text) const;
  size_t size() const { return entries_.size(); }

 private:
  std::map<int, std::u16string> entries_;
};
