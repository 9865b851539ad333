// What a read leaves out or changes, each said once, in the order first met.
#pragma once

#include <set>
#include <string>
#include <vector>

class ReadNotes {
 public:
  void Say(const std::string& note) {
    if (said_.insert(note).second) notes_.push_back(note);
  }
  const std::vector<std::string>& notes() const { return notes_; }

 private:
  std::set<std::string> said_;
  std::vector<std::string> notes_;
};
