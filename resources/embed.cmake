# Writes a C++ source that exports the string table as the module's
# resource table (the native stand-in for a DLL's resource section).
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUTPUT} "// Generated from strings.lng; do not edit.
#include \"host/module_resources.h\"

namespace {
const uint8_t kStringTable[] = {${bytes}};
const ModuleResource kEntries[] = {
    {\"LNG\", \"ENG\", 0x1409, kStringTable, ${size}},
};
}  // namespace

extern \"C\" __attribute__((visibility(\"default\")))
const ModuleResourceTable cobfilter_resources = {1, kEntries};
")
