#include "gltf/write/vertex_welding.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "common/worker_threads.h"

namespace {

static_assert(sizeof(MeshVertex) == 8 * sizeof(float), "a corner has no padding bytes");

constexpr size_t kFirstSlots = 64;

// Gives values' memory back: assigning {} would keep it.
template <typename T>
void LetGo(std::vector<T>& values) {
  std::vector<T>().swap(values);
}

bool SameBytes(const MeshVertex& a, const MeshVertex& b) {
  return std::memcmp(&a, &b, sizeof(MeshVertex)) == 0;
}

}  // namespace

uint64_t CornerHash(const MeshVertex& corner) {
  uint64_t words[4];
  std::memcpy(words, &corner, sizeof words);
  uint64_t hash = 0;
  for (const uint64_t word : words) {
    hash = (hash ^ word) * 0x9E3779B97F4A7C15ull;
    hash ^= hash >> 29;
  }
  hash *= 0xBF58476D1CE4E5B9ull;
  return hash ^ (hash >> 32);
}

template <typename Same>
uint32_t WeldingTable::Find(uint64_t hash, uint32_t next, Same same, bool* added) {
  if (4 * (used_ + 1) > 3 * slots_.size()) Grow();
  const auto low = static_cast<uint32_t>(hash);
  const size_t mask = slots_.size() - 1;
  for (size_t at = low & mask;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.index == kEmpty) {
      slot = {next, low};
      ++used_;
      *added = true;
      return next;
    }
    if (slot.hash == low && same(slot.index)) {
      *added = false;
      return slot.index;
    }
  }
}

void WeldingTable::Reserve(size_t count) {
  while (3 * slots_.size() < 4 * (count + 1)) Grow();
}

void WeldingTable::Grow() {
  std::vector<Slot> old(std::max(kFirstSlots, 2 * slots_.size()), Slot{kEmpty, 0});
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.index == kEmpty) continue;
    size_t at = slot.hash & mask;
    while (slots_[at].index != kEmpty) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

void CornerWelder::Add(const MeshVertex& corner, WeldedRun* run) {
  const uint64_t hash = CornerHash(corner);
  bool added = false;
  const uint32_t index = table_.Find(
      hash, static_cast<uint32_t>(run->vertices.size()),
      [&](uint32_t held) { return SameBytes(run->vertices[held], corner); }, &added);
  if (added) {
    run->vertices.push_back(corner);
    run->hashTops.push_back(static_cast<uint8_t>(hash >> 56));
  }
  if (run->wideIndices.empty() && index <= UINT16_MAX) {
    run->shortIndices.push_back(static_cast<uint16_t>(index));
    return;
  }
  if (run->wideIndices.empty()) {  // the first index beyond 16 bits: all widen
    run->wideIndices.reserve(run->shortIndices.capacity());
    run->wideIndices.assign(run->shortIndices.begin(), run->shortIndices.end());
    LetGo(run->shortIndices);
  }
  run->wideIndices.push_back(index);
}

namespace {

// Every run's vertices numbered in one row: run r's are those from
// first[r] to first[r + 1].
class VertexRow {
 public:
  explicit VertexRow(const std::vector<WeldedRun>& runs) : runs_(runs), first_(runs.size() + 1, 0) {
    for (size_t r = 0; r < runs.size(); ++r) {
      first_[r + 1] = first_[r] + static_cast<uint32_t>(runs[r].vertices.size());
    }
  }
  uint32_t size() const { return first_.back(); }
  uint32_t FirstOf(size_t run) const { return first_[run]; }
  size_t RunOf(uint32_t vertex) const {
    return static_cast<size_t>(std::upper_bound(first_.begin(), first_.end(), vertex) -
                               first_.begin()) -
           1;
  }
  const MeshVertex& At(uint32_t vertex) const {
    const size_t run = RunOf(vertex);
    return runs_[run].vertices[vertex - first_[run]];
  }

 private:
  const std::vector<WeldedRun>& runs_;
  std::vector<uint32_t> first_;
};

// The hash of a vertex in its group: equal vertices of two groups differ.
uint64_t GroupHash(uint64_t hash, uint32_t group) {
  return hash ^ (static_cast<uint64_t>(group) * 0x9E3779B97F4A7C15ull);
}

}  // namespace

void JoinRuns(std::vector<WeldedRun>& runs, const std::vector<uint32_t>& groupOf,
              size_t groupCount, WorkerThreads& workers, size_t verticesPerShard,
              const std::function<void(size_t group, WeldedArrays&& arrays)>& take) {
  const VertexRow row(runs);
  // The first use of each vertex of the row (itself for a first use): the
  // shards each take the vertices of some hashes (by their top bytes), in
  // row order.
  std::vector<uint32_t> firstUseOf(row.size());
  const size_t shards = workers.PiecesFor(row.size(), verticesPerShard);
  workers.Run(shards, [&](size_t shard, size_t) {
    size_t count = 0;
    for (const WeldedRun& run : runs) {
      for (const uint8_t top : run.hashTops) count += top % shards == shard;
    }
    WeldingTable table;
    table.Reserve(count);
    for (size_t r = 0; r < runs.size(); ++r) {
      const WeldedRun& run = runs[r];
      const uint32_t group = groupOf[r];
      for (size_t i = 0; i < run.vertices.size(); ++i) {
        if (run.hashTops[i] % shards != shard) continue;
        const uint64_t hash = GroupHash(CornerHash(run.vertices[i]), group);
        const MeshVertex& vertex = run.vertices[i];
        const auto same = [&](uint32_t held) {
          return groupOf[row.RunOf(held)] == group && SameBytes(row.At(held), vertex);
        };
        bool added = false;
        const uint32_t at = row.FirstOf(r) + static_cast<uint32_t>(i);
        firstUseOf[at] = table.Find(hash, at, same, &added);
      }
    }
  });
  // Where each run's first uses and indices begin in its group's arrays,
  // the runs in order.
  std::vector<uint32_t> firstUses(runs.size(), 0);
  workers.Run(runs.size(), [&](size_t r, size_t) {
    uint32_t count = 0;
    for (uint32_t v = row.FirstOf(r); v < row.FirstOf(r + 1); ++v) count += firstUseOf[v] == v;
    firstUses[r] = count;  // once: the runs' counts share cache lines
  });
  std::vector<size_t> vertexStart(runs.size()), indexStart(runs.size());
  std::vector<size_t> vertexCount(groupCount, 0), indexCount(groupCount, 0);
  std::vector<std::vector<size_t>> runsOf(groupCount);
  for (size_t r = 0; r < runs.size(); ++r) {
    vertexStart[r] = vertexCount[groupOf[r]];
    vertexCount[groupOf[r]] += firstUses[r];
    indexStart[r] = indexCount[groupOf[r]];
    indexCount[groupOf[r]] += runs[r].indexCount();
    runsOf[groupOf[r]].push_back(r);
  }
  // One group at a time, its runs let go as its arrays are made and the
  // arrays handed on before the next group's are made: a vertex's first
  // use is always in its own group. The first uses go into the arrays,
  // then every vertex takes the index of its first use and the runs'
  // indices theirs.
  std::vector<uint32_t> indexOf(row.size());
  for (size_t g = 0; g < groupCount; ++g) {
    const std::vector<size_t>& groupRuns = runsOf[g];
    WeldedArrays out;
    out.positions.resize(3 * vertexCount[g]);
    out.normals.resize(3 * vertexCount[g]);
    out.uvs.resize(2 * vertexCount[g]);
    out.indices.resize(indexCount[g]);
    workers.Run(groupRuns.size(), [&](size_t at, size_t) {
      const size_t r = groupRuns[at];
      size_t next = vertexStart[r];
      const std::vector<MeshVertex>& vertices = runs[r].vertices;
      for (uint32_t i = 0; i < vertices.size(); ++i) {
        const uint32_t v = row.FirstOf(r) + i;
        if (firstUseOf[v] != v) continue;
        indexOf[v] = static_cast<uint32_t>(next);
        std::memcpy(&out.positions[3 * next], vertices[i].position, sizeof vertices[i].position);
        std::memcpy(&out.normals[3 * next], vertices[i].normal, sizeof vertices[i].normal);
        std::memcpy(&out.uvs[2 * next], vertices[i].uv, sizeof vertices[i].uv);
        ++next;
      }
      LetGo(runs[r].vertices);
      LetGo(runs[r].hashTops);
    });
    workers.Run(groupRuns.size(), [&](size_t at, size_t) {
      const size_t r = groupRuns[at];
      const uint32_t first = row.FirstOf(r);
      for (uint32_t v = first; v < row.FirstOf(r + 1); ++v) {
        if (firstUseOf[v] != v) indexOf[v] = indexOf[firstUseOf[v]];
      }
      uint32_t* indices = out.indices.data() + indexStart[r];
      runs[r].ForEachIndex([&](uint32_t local) { *indices++ = indexOf[first + local]; });
      LetGo(runs[r].shortIndices);
      LetGo(runs[r].wideIndices);
    });
    take(g, std::move(out));
  }
  runs.clear();
}

std::vector<uint32_t> WeldCorners(const std::vector<MeshVertex>& corners,
                                  std::vector<MeshVertex>* vertices) {
  CornerWelder welder;
  WeldedRun run;
  run.shortIndices.reserve(corners.size());
  for (const MeshVertex& corner : corners) welder.Add(corner, &run);
  *vertices = std::move(run.vertices);
  std::vector<uint32_t> indices;
  indices.reserve(run.indexCount());
  run.ForEachIndex([&](uint32_t index) { indices.push_back(index); });
  return indices;
}
