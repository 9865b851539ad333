// Operations whose real work has not been built yet: each answers 0, the
// host's "not done", and touches nothing.
#include "plugin/operations.h"

int BuildExportPage(HostOptionsPage&) { return 0; }

int BuildImportPage(HostOptionsPage&) { return 0; }
