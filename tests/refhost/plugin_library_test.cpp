/*
 * Brings the plugin up through PluginLibrary in two ways, linked in with Adopt and as a separate
 * module with Load, and puts both through the same checks of what it registered and how it answers
 * a call. RefServices gathers the messages, so an empty list shows that nothing was reported on
 * the way. The last test asks for a module that does not exist and expects a reason.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "plugin/entry.h"
#include "refhost/plugin_library.h"
#include "refhost/ref_services.h"

#if !defined(_WIN32)
extern "C" const ModuleResourceTable cobfilter_resources;
#endif

namespace {

void ExpectRegisteredPlugin(const PluginLibrary& library, RefServices& services) {
  EXPECT_EQ(library.initialiseResult(), 5);
  ASSERT_EQ(library.fileTypes().size(), 2u);
  EXPECT_EQ(library.fileTypes()[0].extension, u"cob");
  EXPECT_EQ(library.fileTypes()[1].description, u"trueSpace Scene");
  ASSERT_NE(library.FindFileType(u"scn"), nullptr);
  EXPECT_NE(library.FindFileType(u"scn")->descriptor.callback, nullptr);
  ASSERT_EQ(library.icons().size(), 1u);
  EXPECT_EQ(library.icons()[0].resource, 101);
  // Command 33 reads entry 16 of the module's string table through the host.
  char16_t text[64] = {};
  EXPECT_EQ(library.Call(kCommandDescription, reinterpret_cast<intptr_t>(text)), 1);
  EXPECT_EQ(std::u16string(text), u"trueSpace import/export filter");
  EXPECT_TRUE(services.messages().empty());
}

#if !defined(_WIN32)
TEST(PluginLibraryTest, AdoptsALinkedInPlugin) {
  // Declared before the library so that it is destroyed after it.
  RefServices services;
  auto library = PluginLibrary::Adopt(&Q7DLLFunc, &cobfilter_resources, services);
  ExpectRegisteredPlugin(*library, services);
}

#endif

// The build puts the module beside the test program; Windows looks for a
// bare module name in the program's folder first.
std::string ModuleBesideTests() {
#if defined(_WIN32)
  return "cobfilter.dll";
#else
  // The link leads to the running program, so the working folder does not matter.
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "libcobfilter.so")
      .string();
#endif
}

TEST(PluginLibraryTest, LoadsTheModuleBesideTheTests) {
  RefServices services;
  std::string error;
  auto library = PluginLibrary::Load(ModuleBesideTests(), services, &error);
  ASSERT_NE(library, nullptr) << error;
  ExpectRegisteredPlugin(*library, services);
}

TEST(PluginLibraryTest, MissingModuleSaysWhy) {
  RefServices services;
  std::string error;
  EXPECT_EQ(PluginLibrary::Load("no-such-plugin-module", services, &error), nullptr);
  EXPECT_FALSE(error.empty());
}

}  // namespace
