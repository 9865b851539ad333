// Import of many animation channels: the "type Vertex" channels that later
// releases write by the hundred are skipped and must cost little next to
// the channels that are read; and the export of the keys read.
#include <benchmark/benchmark.h>

#include <string>

#include "base/module.h"
#include "base/settings.h"
#include "import/reader.h"
#include "plugin/operations.h"
#include "refhost/refhost.h"
#include "tests/support/cob_builder.h"

namespace {

constexpr int kOwners = 1000;
constexpr int kKeys = 100;

// The values double as benchmark arguments and as indexes into kChannelNames, so the names must
// keep this order.
enum Channels { kNone = 0, kVertex = 1, kMove = 2 };
const char* const kChannelNames[] = {"none", "Vertex", "Move"};

// kOwners groups, each with one channel of kKeys keys.
std::string ChannelFile(bool ascii, Channels channels) {
  CobBuilder file;
  if (ascii) file.ascii();
  CobChannel channel;
  channel.type = kChannelNames[channels];
  if (channels == kVertex) channel.extraLines = {"vertex 7"};
  for (int k = 0; k < kKeys; ++k) {
    // Times run from 0 to 99 and the first value from 0 to 0.99, so each key differs from the one
    // before.
    channel.keys.push_back(CobKey::At(static_cast<float>(k), {0.01f * k, 0, 0}));
  }
  for (int owner = 1; owner <= kOwners; ++owner) {
    CobObjectBlocks blocks;
    blocks.name = "Link";
    // Ids step by 16, so group and channel ids never meet: owner 1 is group 16 with channel 26,
    // owner 2 group 32 with channel 42.
    file.group(16 * owner, 0, blocks);
    if (channels != kNone) file.channel(16 * owner + 10, 16 * owner, channel, 12);
  }
  return file.end().text();
}

// Each call makes its own stream and reader, so one file text can be imported repeatedly; the
// objects land in the caller's scene, which outlives both.
void Import(RefServices& services, const std::string& file, RefScene* scene) {
  MemoryStream stream(file);
  CobReader reader(services, stream, *scene);
  reader.CheckHeader();
  reader.ReadFile();
}

void ImportChannels(benchmark::State& state, bool ascii) {
  const auto channels = static_cast<Channels>(state.range(0));
  // Built before the timed loop, so only the import is measured.
  const std::string file = ChannelFile(ascii, channels);
  RefServices services;
  for (auto _ : state) {
    // A new scene per iteration keeps earlier objects from piling up; its destruction counts
    // towards the time.
    RefScene scene;
    Import(services, file, &scene);
    benchmark::DoNotOptimize(scene.Objects()->Count());
  }
  state.SetLabel(kChannelNames[channels]);
  state.counters["channels"] = channels == kNone ? 0 : kOwners;
  state.counters["fileMB"] = file.size() / 1048576.0;
}

void BM_ImportAsciiChannels(benchmark::State& state) { ImportChannels(state, true); }
void BM_ImportBinaryChannels(benchmark::State& state) { ImportChannels(state, false); }

void BM_ExportKeys(benchmark::State& state) {
  const bool ascii = state.range(0) != 0;
  RefServices services;
  RefScene scene;
  // Binary input whatever form is exported, so both runs write the same scene.
  Import(services, ChannelFile(false, kMove), &scene);
  // The setting defaults to 0, so the export of keys has to be switched on.
  services.SetIntSetting(kPluginId, kSettingAnimEnable, 1);
  size_t fileSize = 0;
  for (auto _ : state) {
    MemoryStream output;
    ExportFile(services, scene, output, ascii);
    fileSize = output.bytes().size();
  }
  state.SetLabel(ascii ? "ascii" : "binary");
  // Worked out from the constants, not counted in the output: 1000 * 102 * 2 = 204000.
  state.counters["keys"] = kOwners * (kKeys + 2) * 2.0;
  state.counters["fileMB"] = fileSize / 1048576.0;
}

BENCHMARK(BM_ImportAsciiChannels)
    ->Arg(kNone)
    ->Arg(kVertex)
    ->Arg(kMove)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportBinaryChannels)
    ->Arg(kNone)
    ->Arg(kVertex)
    ->Arg(kMove)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportKeys)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
