// Chan chunks of an export with animation.
#include "export/writer.h"

// The animation export is not built yet: an export with "anim\enable" set
// writes its objects without key channels.
void CobWriter::WriteChannels(HostKeyframeNode*) {}
