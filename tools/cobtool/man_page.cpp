/*
 * Turns the command descriptors into one roff page, appended section by section. Descriptor text
 * passes through Roff, directly or by way of Paragraphs, before it joins the markup, because
 * escaping afterwards would spoil the font and request codes. Option and Command build the
 * repeated blocks, and ManPage sets their order.
 */
#include "tools/cobtool/man_page.h"

#include <string_view>

#include "tools/cobtool/command_descriptor.h"
#include "tools/cobtool/help_text.h"

namespace {

// text as roff takes it: backslashes and minus signs escaped, and no line
// starting with a request's dot or quote.
std::string Roff(std::string_view text) {
  std::string out;
  bool lineStart = true;
  for (const char c : text) {
    // The zero-width \& keeps the dot from opening a request: ".cob" at a line's start becomes
    // "\&.cob". The start of text counts as a line start, wherever the caller then puts it.
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
    lineStart = c == '\n';
  }
  return out;
}

// Paragraphs as the help shows them (lines ending in line feeds, a blank
// line between), filled by the reader.
std::string Paragraphs(std::string_view text) {
  std::string out;
  // "a\n\nb\n" gives "a", ".PP" and "b"; the closing line feed adds no empty paragraph, since
  // start then equals the size.
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    out += line.empty() ? std::string(".PP\n") : Roff(line) + "\n";
    start = end + 1;
  }
  return out;
}

// .TP takes the next line as the tag and what follows as its indented body, so the tag must stay
// on one line.
std::string Option(const OptionDescriptor& option) {
  std::string tag = std::string("\\fB") + Roff(option.name) + "\\fR";
  if (option.alias) tag += std::string(", \\fB") + Roff(option.alias) + "\\fR";
  if (option.value) tag += std::string(" \\fI") + Roff(option.value) + "\\fR";
  return ".TP\n" + tag + "\n" + Roff(option.help) + "\n";
}

std::string Command(const CommandDescriptor& command) {
  // Between .nf and .fi roff keeps line breaks, so each usage stays on its own line.
  std::string out = ".SS \"" + Roff(command.name) + "\"\n.nf\n";
  for (const char* usage : command.usage) out += "\\fBcobtool\\fR " + Roff(usage) + "\n";
  out += ".fi\n.PP\n" + Paragraphs(command.description);
  for (const OptionDescriptor& option : command.options) out += Option(option);
  // Notes are dereferenced, so a command without any needs an empty string, not null.
  if (*command.notes) out += ".PP\n" + Paragraphs(command.notes);
  if (command.command == CobtoolCommand::kSettings) {
    // The keys' text must end in a line feed, or .fi would not start a line.
    out += ".PP\n.nf\n" + Roff(SettingsKeysHelp()) + ".fi\n";
  }
  return out;
}

}  // namespace

std::string ManPage(const std::string& version) {
  std::string page = ".TH COBTOOL 1 \"\" \"cobtool " + Roff(version) + "\" \"User Commands\"\n";
  page += ".SH NAME\ncobtool \\- inspect and convert trueSpace object and scene files\n";
  page += ".SH SYNOPSIS\n.nf\n";
  for (const CommandDescriptor* command : AllCommands()) {
    for (const char* usage : command->usage) page += "\\fBcobtool\\fR " + Roff(usage) + "\n";
  }
  page += ".fi\n.SH DESCRIPTION\n";
  for (const CommandDescriptor* command : AllCommands()) {
    page += ".TP\n\\fB" + Roff(command->name) + "\\fR\n" + Roff(command->summary) + "\n";
  }
  page += ".SH OPTIONS\nEvery command takes\n" + Option(PluginOption());
  page += ".SH COMMANDS\n";
  for (const CommandDescriptor* command : AllCommands()) {
    // Help gets no section here; its notes close the page instead.
    if (command->command != CobtoolCommand::kHelp) page += Command(*command);
  }
  page += ".SH EXAMPLES\n";
  for (const CommandDescriptor* command : AllCommands()) {
    for (const ExampleDescriptor& example : command->examples) {
      page += ".TP\n\\fBcobtool " + Roff(example.line) + "\\fR\n" + Roff(example.what) + "\n";
    }
  }
  return page + ".SH NOTES\n" + Paragraphs(DescriptorOf(CobtoolCommand::kHelp).notes);
}
