/*
 * Answers the host's numbered commands through one dispatcher, and turns an exception into the
 * answer 0. Initialisation stores the host's services and the plug-in handle in the shared module
 * state; the description command reads them from there, so it answers 0 until then.
 */
#include "plugin/entry.h"

#include "base/module.h"
#include "host/services.h"
#include "plugin/file_types.h"

namespace {

constexpr intptr_t kInitialised = 5;
constexpr intptr_t kMagicNumber = 134;
constexpr int kDescriptionEntry = 16;
constexpr char16_t kVersionText[] = u"2.00";

// The host passes no capacity: its buffers hold the short texts given here.
void CopyText(const char16_t* text, char16_t* buffer) {
  // The terminator is copied before the test ends the loop, so the buffer needs room for it:
  // u"2.00" takes five units.
  while ((*buffer++ = *text++) != u'\0') {
  }
}

intptr_t Initialise(HostServices* services, intptr_t moduleInstance) {
  if (services == nullptr) return 0;
  ModuleState& module = Module();
  module.services = services;
  module.moduleInstance = moduleInstance;
  module.pluginHandle = services->GetPluginHandle(moduleInstance);
  // Comes after the state is filled, so that a callback made during registration would already
  // find the services.
  RegisterPlugin(*services, moduleInstance);
  return kInitialised;
}

intptr_t CopyDescription(char16_t* buffer) {
  const ModuleState& module = Module();
  // Before initialisation there is no host to ask for the text.
  if (module.services == nullptr || buffer == nullptr) return 0;
  const char16_t* text = module.services->GetString(module.pluginHandle, kDescriptionEntry);
  if (text == nullptr) return 0;
  CopyText(text, buffer);
  return 1;
}

// What data holds depends on the command: the services pointer for initialisation, the buffer to
// fill for the two texts.
intptr_t RunCommand(intptr_t command, intptr_t data, intptr_t extra) {
  switch (command) {
    case kCommandInitialise:
      return Initialise(reinterpret_cast<HostServices*>(data), extra);
    case kCommandMagic:
      return kMagicNumber;
    case kCommandVersion:
      if (data == 0) return 0;
      CopyText(kVersionText, reinterpret_cast<char16_t*>(data));
      return 1;
    case kCommandDescription:
      return CopyDescription(reinterpret_cast<char16_t*>(data));
    default:
      return 0;
  }
}

}  // namespace

COB_EXPORT intptr_t COB_CALL Q7DLLFunc(intptr_t command, intptr_t data, intptr_t extra) {
  try {
    return RunCommand(command, data, extra);
  } catch (...) {
    return 0;
  }
}
