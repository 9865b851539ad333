// Where a batch writes each input: DIR, the input's folder below the one
// walked, and the input's name with the output's extension. Names are
// decided before anything is written, so that no two inputs share one.
#pragma once

#include <string>
#include <vector>

#include "tools/cobtool/files/inputs.h"

// One output path for each input, in the inputs' order. Inputs whose paths
// would be one (letter case aside, for the systems that ignore it) each
// take their own extension into the name (a.cob and a.scn: a_cob.glb and
// a_scn.glb); a name still taken gets -2, -3, ... (a_cob-2.glb).
std::vector<std::string> OutputPaths(const std::vector<InputFile>& inputs,
                                     const std::string& outDir, const std::string& extension);
