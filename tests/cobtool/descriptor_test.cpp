// The commands' descriptors and what is made of them: every described
// option is read by the parser, every help and the man page show the
// options and examples, and the manual's synopsis is cobtool help's.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/cobtool_test_support.h"
#include "tools/cobtool/command_descriptor.h"
#include "tools/cobtool/command_line.h"
#include "tools/cobtool/help_text.h"
#include "tools/cobtool/man_page.h"

namespace {

// Every name an option of command is called by, --plugin too.
std::vector<std::string> NamesOf(const CommandDescriptor& command) {
  // PluginOption() is put in by hand because the loop below sees just the command's own options.
  std::vector<std::string> names = {PluginOption().name};
  for (const OptionDescriptor& option : command.options) {
    names.push_back(option.name);
    // An option without a second name has a null alias, and building a std::string from null is
    // undefined.
    if (option.alias) names.push_back(option.alias);
  }
  return names;
}

// Matches a whole line, not part of a longer one. The line feed put before text lets its first
// line match too, while a last line without a line feed is not found: in "a\nb", "a" is found and
// "b" is not.
bool HasLine(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

TEST(CobtoolDescriptors, EveryDescribedOptionIsReadByTheParser) {
  for (const CommandDescriptor* command : AllCommands()) {
    if (command->command == CobtoolCommand::kHelp) continue;
    for (const std::string& name : NamesOf(*command)) {
      SCOPED_TRACE(std::string(command->name) + " " + name);
      // NamesOf gives aliases as well, so FindOption has to find an option by either of its names.
      const OptionDescriptor* option = FindOption(*command, name);
      ASSERT_NE(option, nullptr);
      std::vector<std::string> arguments = {command->name, name};
      if (option->value) arguments.push_back("1");
      CommandLine line;
      std::string error;
      // The files are missing, so most lines fail, but never at the option.
      ParseCommandLine(arguments, &line, &error);
      // The parser's return value is ignored, since a line may fail for other reasons; the error
      // text alone shows whether the option itself was refused.
      EXPECT_EQ(error.find("unknown option"), std::string::npos) << error;
      EXPECT_EQ(error.find("described but not read"), std::string::npos) << error;
    }
  }
}

TEST(CobtoolDescriptors, AnOptionOfAnotherCommandIsUnknown) {
  CommandLine line;
  std::string error;
  EXPECT_FALSE(ParseCommandLine({"settings", "--jobs", "2"}, &line, &error));
  EXPECT_EQ(error, "unknown option '--jobs' for settings");
  EXPECT_FALSE(ParseCommandLine({"dump", "--recursive", "a.cob"}, &line, &error));
  EXPECT_EQ(error, "unknown option '--recursive' for dump");
}

TEST(CobtoolDescriptors, EachHelpShowsEveryUsageOptionAndExample) {
  const std::string whole = UsageText();
  const std::string man = ManPage("9.9");
  for (const CommandDescriptor* command : AllCommands()) {
    SCOPED_TRACE(command->name);
    const std::string help = CommandHelp(command->command);
    for (const char* usage : command->usage) {
      // The line feed ends the match at the end of the line, so a usage that merely begins a
      // longer one does not count as shown.
      EXPECT_NE(help.find(std::string("cobtool ") + usage + "\n"), std::string::npos);
      EXPECT_NE(whole.find(std::string("cobtool ") + usage + "\n"), std::string::npos);
    }
    for (const std::string& name : NamesOf(*command)) {
      // A name counts as shown where it follows two spaces, as at the start of an entry, or a
      // comma, as a second name does.
      const bool shown = help.find("  " + name) != std::string::npos ||
                         help.find(", " + name) != std::string::npos;
      EXPECT_TRUE(shown) << name;
    }
    EXPECT_FALSE(command->examples.empty());
    EXPECT_NE(help.find("\nExamples:\n"), std::string::npos);
    for (const ExampleDescriptor& example : command->examples) {
      EXPECT_TRUE(HasLine(help, std::string("  cobtool ") + example.line)) << example.line;
      EXPECT_TRUE(HasLine(whole, std::string("  cobtool ") + example.line)) << example.line;
    }
  }
  EXPECT_NE(whole.find("\nExamples:\n"), std::string::npos);
  EXPECT_NE(man.find("\n.SH EXAMPLES\n"), std::string::npos);
}

// One synopsis line of the man page per usage line, none run together.
TEST(CobtoolDescriptors, TheManPageKeepsEachUsageLineApart) {
  const std::string man = ManPage("9.9");
  const size_t synopsis = man.find("\n.SH SYNOPSIS\n.nf\n");
  ASSERT_NE(synopsis, std::string::npos);
  const size_t end = man.find("\n.fi\n", synopsis);
  std::string expected;
  for (const CommandDescriptor* command : AllCommands()) {
    for (std::string usage : command->usage) {
      std::string escaped;
      // Hyphens are expected in their roff escape, so --json in a usage line must appear as
      // \-\-json.
      for (const char c : usage) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
      expected += "\n\\fBcobtool\\fR " + escaped;
    }
  }
  // The heading searched for is 18 characters long, so adding 17 starts the text at its last line
  // feed. That one matches the line feed each expected line begins with, and the text stops before
  // the one ahead of .fi.
  EXPECT_EQ(man.substr(synopsis + 17, end - synopsis - 17), expected);
  EXPECT_EQ(man.rfind(".TH COBTOOL 1 \"\" \"cobtool 9.9\" \"User Commands\"\n", 0), 0u);
}

// The manual keeps its synopsis by hand; this holds it to cobtool help's.
TEST(CobtoolDescriptors, TheManualsSynopsisIsCobtoolHelps) {
  const std::string manual = ReadBytes(std::string(COB_DOCS_DIR) + "/cobtool.md");
  // Takes the first bare fence in the manual, so the synopsis has to be the first fenced block:
  // the closing fence of an earlier block would be found instead.
  const size_t start = manual.find("```\n");
  ASSERT_NE(start, std::string::npos);
  const size_t end = manual.find("```\n", start + 4);
  ASSERT_NE(end, std::string::npos);
  const std::string whole = UsageText();
  std::string synopsis;
  // Reads the usage lines up to the first blank line, cutting 7 characters from each and keeping
  // its line feed.
  for (size_t line = 0; line < whole.size() && whole[line] != '\n';) {
    const size_t next = whole.find('\n', line) + 1;
    synopsis += whole.substr(line + 7, next - line - 7);  // "usage: " or its indent
    line = next;
  }
  EXPECT_EQ(manual.substr(start + 4, end - start - 4), synopsis);
}

// The README's quick start is made of the commands' examples.
TEST(CobtoolDescriptors, TheReadmesQuickStartIsMadeOfTheExamples) {
  const std::string readme = ReadBytes(std::string(COB_DOCS_DIR) + "/../README.md");
  const size_t section = readme.find("## Quick start\n");
  ASSERT_NE(section, std::string::npos);
  const size_t start = readme.find("```sh\n", section);
  const size_t end = readme.find("```\n", start + 6);
  ASSERT_NE(end, std::string::npos);
  std::vector<std::string> examples;
  for (const CommandDescriptor* command : AllCommands()) {
    for (const ExampleDescriptor& example : command->examples) {
      examples.push_back(std::string("cobtool ") + example.line);
    }
  }
  size_t shown = 0;
  for (size_t line = start + 6; line < end;) {
    const size_t next = readme.find('\n', line) + 1;
    std::string text = readme.substr(line, next - line - 1);
    // Cuts a trailing remark and then the spaces before it: "cobtool dump a.cob  # list" becomes
    // "cobtool dump a.cob". Without a remark, find gives npos and the whole line stays. A blank
    // line becomes empty and fails the check below.
    text = text.substr(0, text.find(" #"));
    text.erase(text.find_last_not_of(' ') + 1);
    EXPECT_NE(std::find(examples.begin(), examples.end(), text), examples.end()) << text;
    ++shown;
    line = next;
  }
  // Without this, an empty code block would pass, as the loop would check nothing.
  EXPECT_GE(shown, 3u);
}

}  // namespace
