// Where a batch writes each input: DIR, the input's folder below the one
// walked, and the input's name with the output's extension. Names are
// decided before anything is written, so that no two inputs share one.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "tools/cobtool/files/inputs.h"

// One output path for each input, in the inputs' order. Inputs whose paths
// would be one (letter case aside, for the systems that ignore it) each
// take their own extension into the name (a.cob and a.scn: a_cob.glb and
// a_scn.glb); a name still taken gets -2, -3, ... (a_cob-2.glb).
std::vector<std::string> OutputPaths(const std::vector<InputFile>& inputs,
                                     const std::string& outDir, const std::string& extension);

// The turns a batch's conversions take to name the files they write beside
// their outputs: in the inputs' order, so that the names never hang on
// which thread came first.
class NamingTurns {
 public:
  explicit NamingTurns(size_t count) : passed_(count, false) {}

  // Runs naming once every earlier conversion has named its files or
  // ended, then passes the turn on.
  void Take(size_t index, const std::function<void()>& naming);
  // The conversion names nothing (more): later ones need not wait for it.
  void Pass(size_t index);

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<bool> passed_;
  size_t allBefore_ = 0;  // every conversion before it has passed
};

// One conversion's turn among a batch's; without turns, naming runs at once.
class NamingTurn {
 public:
  NamingTurn() = default;
  NamingTurn(NamingTurns* turns, size_t index) : turns_(turns), index_(index) {}

  void Take(const std::function<void()>& naming) const {
    if (turns_ == nullptr) {
      naming();
    } else {
      turns_->Take(index_, naming);
    }
  }
  void Pass() const {
    if (turns_ != nullptr) turns_->Pass(index_);
  }

 private:
  NamingTurns* turns_ = nullptr;
  size_t index_ = 0;
};
