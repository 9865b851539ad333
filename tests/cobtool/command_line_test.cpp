/*
 * Checks how cobtool turns its arguments into a CommandLine, and what it prints when they are
 * wrong. Two tables drive most of it: rows that must parse are compared field by field with an
 * expected CommandLine, and rows that must fail are compared with the exact error text. Both loops
 * call ParseCommandLine directly, with no program name among the arguments and without opening the
 * files named. The last two tests go through RunCobtool instead, to pin the exit status and which
 * output stream gets the text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/cobtool/command_line.h"
#include "tools/cobtool/cobtool.h"
#include "tools/cobtool/help_text.h"

namespace {

// One row that must parse. Since expected is a whole CommandLine, a row also states that the
// options it doesn't give leave their fields at the defaults.
struct AcceptedCase {
  std::vector<std::string> arguments;
  CommandLine expected;
};

// Builds the expected result for a command and its files, leaving the other fields as
// CommandLine's own defaults. Rows that need more pass the result through With.
CommandLine Line(CobtoolCommand command, std::string input, std::string output = "") {
  CommandLine line;
  line.command = command;
  line.input = std::move(input);
  line.output = std::move(output);
  // For info the file is expected both in input and as the one entry of inputs. For dump and for
  // convert with IN and OUT, inputs is expected to stay empty, so filling it here for them would
  // make ExpectSame fail.
  if (command == CobtoolCommand::kInfo) line.inputs = {line.input};
  return line;
}

// Takes the line by value, changes that copy and returns it, so a table row can be written as one
// expression. The callers' lambdas take auto&; with a plain auto they would change a second copy
// and the edit would be lost.
template <typename Change>
CommandLine With(CommandLine line, Change change) {
  change(line);
  return line;
}

// Compares field by field with EXPECT rather than ASSERT, so one run shows every field that
// differs. A field added to CommandLine has to be added here as well, or a wrong value in it goes
// unnoticed in the whole accepted table.
void ExpectSame(const CommandLine& got, const CommandLine& want) {
  EXPECT_EQ(got.command, want.command);
  EXPECT_EQ(got.input, want.input);
  EXPECT_EQ(got.output, want.output);
  EXPECT_EQ(got.pluginPath, want.pluginPath);
  EXPECT_EQ(got.json, want.json);
  EXPECT_EQ(got.detail, want.detail);
  EXPECT_EQ(got.ascii, want.ascii);
  EXPECT_EQ(got.rescalePercent, want.rescalePercent);
  EXPECT_EQ(got.moveAxis, want.moveAxis);
  EXPECT_EQ(got.joinMaterials, want.joinMaterials);
  EXPECT_EQ(got.dropUnread, want.dropUnread);
  EXPECT_EQ(got.animation, want.animation);
  EXPECT_EQ(got.force, want.force);
  EXPECT_EQ(got.format, want.format);
  EXPECT_EQ(got.inputs, want.inputs);
  EXPECT_EQ(got.outDir, want.outDir);
  EXPECT_EQ(got.embedTextures, want.embedTextures);
  EXPECT_EQ(got.cubicSpline, want.cubicSpline);
  EXPECT_EQ(got.externalTextures, want.externalTextures);
  EXPECT_EQ(got.copyTextures, want.copyTextures);
  EXPECT_EQ(got.textureFolders, want.textureFolders);
  EXPECT_EQ(got.hidden, want.hidden);
  EXPECT_EQ(got.views, want.views);
  EXPECT_EQ(got.verbose, want.verbose);
  EXPECT_EQ(got.helpTopic, want.helpTopic);
  EXPECT_EQ(got.toExtension, want.toExtension);
  EXPECT_EQ(got.recursive, want.recursive);
  EXPECT_EQ(got.jobs, want.jobs);
  EXPECT_EQ(got.jsonLines, want.jsonLines);
  EXPECT_EQ(got.parents, want.parents);
}

// Each row goes through ParseCommandLine and must match its expected line completely, so an option
// that sets a field too many fails just as one that sets a field too few.
TEST(CobtoolCommandLine, AcceptsEveryCommandWithItsOptions) {
  using C = CobtoolCommand;
  // Rows that ask for help expect the command to become kHelp with the named command in helpTopic,
  // and the files already given to be dropped: "convert a -h" leaves input empty. An unknown
  // option before --help doesn't stop this, as the row with --bogus shows.
  const AcceptedCase cases[] = {
      {{"--help"}, Line(C::kHelp, "")},
      {{"dump", "a.cob"}, Line(C::kDump, "a.cob")},
      {{"dump", "--json", "a.cob"}, With(Line(C::kDump, "a.cob"), [](auto& l) { l.json = true; })},
      {{"info", "a.cob", "--detail", "--json"},
       With(Line(C::kInfo, "a.cob"), [](auto& l) { l.json = l.detail = true; })},
      {{"info", "--plugin", "p.so", "a.cob"},
       With(Line(C::kInfo, "a.cob"), [](auto& l) { l.pluginPath = "p.so"; })},
      {{"convert", "in.cob", "out.cob"}, Line(C::kConvert, "in.cob", "out.cob")},
      {{"convert", "in.cob", "out.cob", "--ascii"},
       With(Line(C::kConvert, "in.cob", "out.cob"), [](auto& l) { l.ascii = true; })},
      {{"convert", "--binary", "in.cob", "out.cob", "--binary"},
       With(Line(C::kConvert, "in.cob", "out.cob"), [](auto& l) { l.ascii = false; })},
      {{"convert", "in.cob", "out.cob", "--rescale", "35.5", "--move-axis",
        "--no-join-materials", "--no-animation", "--force"},
       With(Line(C::kConvert, "in.cob", "out.cob"),
            [](auto& l) {
              // 35.5 has an exact float value, so ExpectSame can compare it with plain equality. A
              // percentage such as 35.1 would depend on how the parser rounds.
              l.rescalePercent = 35.5f;
              l.moveAxis = l.force = true;
              // The two --no- options clear their fields, while the other switches in this row set
              // theirs.
              l.joinMaterials = l.animation = false;
            })},
      {{"convert", "in.cob", "out.cob", "--drop-unread"},
       With(Line(C::kConvert, "in.cob", "out.cob"), [](auto& l) { l.dropUnread = true; })},
      {{"dump", "--verbose", "a.cob"},
       With(Line(C::kDump, "a.cob"), [](auto& l) { l.verbose = true; })},
      {{"info", "a.cob", "--verbose"},
       With(Line(C::kInfo, "a.cob"), [](auto& l) { l.verbose = true; })},
      {{"convert", "--verbose", "in.cob", "out.cob"},
       With(Line(C::kConvert, "in.cob", "out.cob"), [](auto& l) { l.verbose = true; })},
      // After "--" every argument is a file, even one that starts with '-'.
      {{"dump", "--", "-odd.cob"}, Line(C::kDump, "-odd.cob")},
      {{"convert", "-", "out.cob"}, Line(C::kConvert, "-", "out.cob")},
      // OUT "-" is standard output, which takes a trueSpace file.
      {{"convert", "in.cob", "-"}, Line(C::kConvert, "in.cob", "-")},
      // The output's form by its extension, in any letter case, or by --to.
      {{"convert", "in.cob", "out.SCN"}, Line(C::kConvert, "in.cob", "out.SCN")},
      {{"convert", "in.cob", "out.glb", "--embed-textures"},
       With(Line(C::kConvert, "in.cob", "out.glb"),
            [](auto& l) {
              // The form comes from OUT's extension alone here. As --to isn't given, toExtension
              // must stay at its default, which is how a form that was named outright can be told
              // from one that was deduced.
              l.format = OutputFormat::kGlb;
              l.embedTextures = true;
            })},
      {{"convert", "in.cob", "out.gltf", "--cubic-spline"},
       With(Line(C::kConvert, "in.cob", "out.gltf"),
            [](auto& l) {
              l.format = OutputFormat::kGltf;
              l.cubicSpline = true;
            })},
      {{"convert", "in.cob", "out.glb", "--texture-path", "maps", "--external-textures",
        "--texture-path", "/srv/textures", "--copy-textures"},
       With(Line(C::kConvert, "in.cob", "out.glb"),
            [](auto& l) {
              l.format = OutputFormat::kGlb;
              // A repeated --texture-path adds to the list in the order given; the second folder
              // doesn't replace the first, even with another option between them.
              l.textureFolders = {"maps", "/srv/textures"};
              l.externalTextures = l.copyTextures = true;
            })},
      {{"convert", "in.scn", "out.GLTF"},
       With(Line(C::kConvert, "in.scn", "out.GLTF"), [](auto& l) { l.format = OutputFormat::kGltf; })},
      {{"convert", "in.scn", "out.gltf", "--views", "--hidden"},
       With(Line(C::kConvert, "in.scn", "out.gltf"),
            [](auto& l) {
              l.format = OutputFormat::kGltf;
              l.hidden = true;
              l.views = true;
            })},
      {{"convert", "in.cob", "model.bin", "--to", "glb"},
       With(Line(C::kConvert, "in.cob", "model.bin"),
            [](auto& l) {
              l.format = OutputFormat::kGlb;
              // --to is stored with a leading dot and also decides the format, so the .bin ending
              // of OUT has no say.
              l.toExtension = ".glb";
            })},
      {{"convert", "a.cob", "b.scn", "--out-dir", "out", "--to", "gltf", "--force"},
       With(Line(C::kConvert, ""),
            [](auto& l) {
              // With --out-dir no positional argument is an output: a.cob and b.scn both go to
              // inputs, and input and output stay empty. Without that option the same two names
              // would be IN and OUT.
              l.inputs = {"a.cob", "b.scn"};
              l.outDir = "out";
              l.format = OutputFormat::kGltf;
              l.toExtension = ".gltf";
              l.force = true;
            })},
      {{"help", "convert"}, With(Line(C::kHelp, ""), [](auto& l) { l.helpTopic = C::kConvert; })},
      {{"--help", "info"}, With(Line(C::kHelp, ""), [](auto& l) { l.helpTopic = C::kInfo; })},
      {{"settings", "--help"},
       With(Line(C::kHelp, ""), [](auto& l) { l.helpTopic = C::kSettings; })},
      {{"convert", "a", "-h"},
       With(Line(C::kHelp, ""), [](auto& l) { l.helpTopic = C::kConvert; })},
      {{"convert", "a", "b", "--bogus", "--help"},
       With(Line(C::kHelp, ""), [](auto& l) { l.helpTopic = C::kConvert; })},
      // An option's value is taken whatever it reads, help's names too.
      {{"convert", "a.cob", "b.glb", "--texture-path", "-h"},
       With(Line(C::kConvert, "a.cob", "b.glb"),
            [](auto& l) {
              l.format = OutputFormat::kGlb;
              // Here -h follows an option that needs a value, so it becomes a texture folder and
              // the command stays convert.
              l.textureFolders = {"-h"};
            })},
      {{"info", "--plugin", "--help", "a.cob"},
       With(Line(C::kInfo, "a.cob"), [](auto& l) { l.pluginPath = "--help"; })},
      {{"info", "a.cob", "dir", "-r", "--jobs", "3", "--jsonl"},
       With(Line(C::kInfo, "a.cob"),
            [](auto& l) {
              // With several arguments info still keeps the first in input, "a.cob", and lists
              // them all in inputs, folders included.
              l.inputs = {"a.cob", "dir"};
              l.recursive = l.jsonLines = true;
              l.jobs = 3;
            })},
      {{"convert", "dir", "--recursive", "--to", "scn", "--out-dir", "out", "--jobs", "1"},
       With(Line(C::kConvert, ""),
            [](auto& l) {
              l.inputs = {"dir"};
              l.outDir = "out";
              // "scn" changes only the extension. The format stays at its default, as it does for
              // an OUT that ends in .cob or .SCN; only glTF and GLB output expect another value.
              l.toExtension = ".scn";
              l.recursive = true;
              l.jobs = 1;
            })},
      {{"convert", "in.glb", "out.x", "--to", "cob", "--parents"},
       With(Line(C::kConvert, "in.glb", "out.x"),
            [](auto& l) {
              // --to cob settles the output although out.x names no known form, and the .glb
              // ending of the input doesn't affect format.
              l.toExtension = ".cob";
              l.parents = true;
            })},
  };
  for (const AcceptedCase& c : cases) {
    // Names the failing row in the report by its arguments, since the checks below and those in
    // ExpectSame look alike for each row.
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    // A new line and error for each row, so a field set by an earlier row can't make a later one
    // pass or fail.
    CommandLine line;
    std::string error;
    // Stops the test at the first row that is refused, as comparing the fields of a line that
    // didn't parse would only bury the message.
    ASSERT_TRUE(ParseCommandLine(c.arguments, &line, &error)) << error;
    ExpectSame(line, c.expected);
  }
}

// One row that must fail. The error is the parser's bare sentence, without the "cobtool: " that
// RunCobtool's output carries in front of it.
struct RejectedCase {
  std::vector<std::string> arguments;
  std::string error;
};

// The messages are compared whole, so rewording one in the parser means changing its rows here.
// Many of them quote the option, the command or the bad value as it was typed.
TEST(CobtoolCommandLine, RejectsMisuseSayingWhatIsWrong) {
  // The --rescale rows probe the range from 1 to 200: 0 and 200.5 lie just outside it, and 20% has
  // text after the number. nan needs a row of its own because it compares false with both limits,
  // so a test for "below 1 or above 200" would let it through. The row with -h shows that the word
  // after --rescale is judged as its value and not as a request for help.
  const RejectedCase cases[] = {
      {{}, "no command given"},
      {{"frobnicate", "a.cob"}, "unknown command 'frobnicate'"},
      {{"help", "dump", "info"}, "help takes no argument or one command"},
      {{"help", "frobnicate"}, "help takes no argument or one command"},
      {{"dump"}, "dump takes one file"},
      {{"dump", "a.cob", "b.cob"}, "dump takes one file"},
      {{"info"}, "info takes one or more files or folders"},
      {{"info", "--json", "--jsonl", "a.cob"}, "--json and --jsonl exclude each other"},
      {{"info", "--detail", "a.cob", "b.cob"}, "--detail shows one file"},
      {{"info", "--detail", "-r", "dir"}, "--detail shows one file"},
      {{"info", "--jobs", "0", "a.cob"},
       "--jobs takes a number of threads from 1 to 1024, not '0'"},
      {{"info", "--jobs", "2x", "a.cob"},
       "--jobs takes a number of threads from 1 to 1024, not '2x'"},
      {{"dump", "-r", "a.cob"}, "unknown option '-r' for dump"},
      {{"convert", "in.cob"}, "convert takes IN and OUT, or --out-dir DIR"},
      {{"convert", "a", "b", "c"}, "convert takes IN and OUT, or --out-dir DIR"},
      {{"convert", "-r", "dir", "b.cob"}, "convert -r needs --out-dir DIR"},
      {{"dump", "--detail", "a.cob"}, "unknown option '--detail' for dump"},
      {{"info", "--ascii", "a.cob"}, "unknown option '--ascii' for info"},
      {{"convert", "--json", "a.cob", "-"}, "--json and OUT - both take standard output"},
      {{"convert", "-", "--to", "glb", "--out-dir", "d"},
       "IN - (standard input) takes OUT, not --out-dir"},
      {{"info", "--no-animation", "a.cob"}, "unknown option '--no-animation' for info"},
      {{"dump", "-x", "a.cob"}, "unknown option '-x' for dump"},
      {{"settings", "--verbose"}, "unknown option '--verbose' for settings"},
      {{"info", "a.cob", "--plugin"}, "--plugin needs a value"},
      {{"convert", "a", "b", "--rescale"}, "--rescale needs a value"},
      {{"convert", "a", "b", "--ascii", "--binary"}, "--ascii and --binary exclude each other"},
      {{"convert", "a", "b", "--rescale", "0"},
       "--rescale takes a percentage from 1 to 200, not '0'"},
      {{"convert", "a", "b", "--rescale", "200.5"},
       "--rescale takes a percentage from 1 to 200, not '200.5'"},
      {{"convert", "a", "b", "--rescale", "20%"},
       "--rescale takes a percentage from 1 to 200, not '20%'"},
      {{"convert", "a", "b", "--rescale", "-h"},
       "--rescale takes a percentage from 1 to 200, not '-h'"},
      {{"convert", "a", "b.glb", "--animation", "--help"}, "--animation applies to glTF input only"},
      {{"convert", "a", "b", "--rescale", "nan"},
       "--rescale takes a percentage from 1 to 200, not 'nan'"},
      {{"convert", "in.cob", "x.obj"},
       "OUT names no format cobtool writes: end it in .cob, .scn, .gltf or .glb, or give --to "
       "cob, scn, gltf or glb"},
      {{"convert", "in.cob", "-", "--to", "gltf"}, "OUT - writes trueSpace files only"},
      {{"convert", "in.cob", "x.obj", "--to", "obj"},
       "--to takes cob, scn, gltf or glb, not 'obj'"},
      {{"convert", "in.cob", "x.obj", "--to", "GLB"},
       "--to takes cob, scn, gltf or glb, not 'GLB'"},
      {{"convert", "a.cob", "--out-dir", "out"},
       "convert --out-dir needs --to cob, scn, gltf or glb"},
      {{"convert", "--out-dir", "out", "--to", "glb"},
       "convert --out-dir takes one or more files or folders"},
      {{"convert", "a", "b.glb", "--binary"}, "--binary applies to .cob and .scn output only"},
      {{"convert", "a", "b", "--to", "gltf", "--rescale", "50"},
       "--rescale applies to .cob and .scn output only"},
      {{"convert", "a", "b.cob", "--embed-textures"},
       "--embed-textures applies to glTF output only"},
      {{"convert", "a", "b.scn", "--cubic-spline"}, "--cubic-spline applies to glTF output only"},
      {{"convert", "a", "b", "--to", "scn", "--texture-path", "maps"},
       "--texture-path applies to glTF output only"},
      {{"convert", "a", "--copy-textures", "--to", "cob", "--out-dir", "o"},
       "--copy-textures applies to glTF output only"},
      {{"convert", "a", "b.glb", "--texture-path"}, "--texture-path needs a value"},
      {{"convert", "a", "b.glb", "--texture-path", ""}, "--texture-path takes a folder"},
      {{"convert", "a", "b.glb", "--embed-textures", "--external-textures"},
       "--embed-textures and --external-textures exclude each other"},
      {{"convert", "a", "b.gltf", "--copy-textures", "--embed-textures"},
       "--embed-textures and --copy-textures exclude each other"},
      {{"info", "--texture-path", "maps", "a.cob"}, "unknown option '--texture-path' for info"},
      {{"convert", "a", "b.glb", "--no-textures", "--external-textures"},
       "--no-textures and the other texture options exclude each other"},
      {{"convert", "a", "b.gltf", "--texture-path", "maps", "--no-textures"},
       "--no-textures and the other texture options exclude each other"},
      {{"convert", "a", "b.cob", "--no-textures"},
       "--no-textures applies to glTF input or output only"},
      {{"convert", "a", "b.scn", "--hidden"}, "--hidden applies to glTF output only"},
      {{"convert", "a", "--to", "cob", "--out-dir", "d", "--views"},
       "--views applies to glTF output only"},
      {{"info", "a.scn", "--views"}, "unknown option '--views' for info"},
      {{"info", "--to", "glb", "a.cob"}, "unknown option '--to' for info"},
  };
  for (const RejectedCase& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    CommandLine line;
    std::string error;
    // Only the result and the message are checked. What a failed parse leaves in line is not laid
    // down here, so callers shouldn't read it.
    EXPECT_FALSE(ParseCommandLine(c.arguments, &line, &error));
    EXPECT_EQ(error, c.error);
  }
}

// The same mistake as the dump row above, now through the whole program: nothing may reach
// standard output, where a caller might be reading results.
TEST(CobtoolCommandLine, UsageErrorExitsTwoWithTheCommandsOwnUsage) {
  CobtoolOutput output;
  EXPECT_EQ(RunCobtool({"dump"}, "", &output), kExitUsage);
  EXPECT_EQ(output.out, "");
  // Three lines are expected: the parser's message with the program's name in front, the usage of
  // dump alone rather than of all commands, and where to read more.
  EXPECT_EQ(output.err,
            "cobtool: dump takes one file\n"
            "usage: cobtool dump [--json] [--verbose] FILE\n"
            "'cobtool dump --help' says the rest\n");
}

// Help that was asked for is a result, not an error: it goes to standard output with the success
// status, and the error output stays empty. Comparing with UsageText() lets the wording change
// without touching this test.
TEST(CobtoolCommandLine, HelpPrintsTheUsageAndSucceeds) {
  CobtoolOutput output;
  EXPECT_EQ(RunCobtool({"--help"}, "", &output), kExitDone);
  EXPECT_EQ(output.out, UsageText());
  EXPECT_EQ(output.err, "");
}

}  // namespace
