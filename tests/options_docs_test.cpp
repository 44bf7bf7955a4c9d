// --help, the manual page and the README describe the options the program
// takes, in the same groups: every option of the table in each, with its
// group and its choices, and nothing the program does not take.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "shell/options.h"

namespace zantil {
namespace {

struct Documented {
  std::string group;
  std::set<std::string> choices;  // for a value as "a|b|c"
};
using Listing = std::map<std::string, Documented>;  // by option name

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::set<std::string> Choices(const std::string& value) {
  std::set<std::string> choices;
  if (value.find('|') == std::string::npos) return choices;
  std::istringstream in(Replaced(value, " ", ""));
  for (std::string choice; std::getline(in, choice, '|');) choices.insert(choice);
  return choices;
}

// One line an option, so that a difference reads as a line of the failure.
std::string Described(const Listing& listing) {
  std::string text;
  for (const auto& [name, documented] : listing) {
    text += name + " (" + documented.group + ")";
    for (const std::string& choice : documented.choices) text += " " + choice;
    text += "\n";
  }
  return text;
}

std::string GroupName(OptionSpec::Group group) {
  return group == OptionSpec::Group::Playing ? "playing" : "testing and recording";
}

std::string Lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string SourceFile(const char* name) {
  std::ifstream in(std::string(ZANTIL_SOURCE_DIR) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

Listing FromTable() {
  Listing listing;
  for (const OptionSpec& option : OptionTable()) {
    const Documented documented{GroupName(option.group), Choices(option.value ? option.value : "")};
    listing[option.name] = documented;
    if (option.alias) listing[option.alias] = {documented.group, {}};
  }
  return listing;
}

// The tagged paragraphs of OPTIONS: each .SS names a group, and the line
// after each .TP names options, as in ".BR \-\-aspect= { 4:3 | square }".
Listing FromManualPage() {
  Listing listing;
  std::istringstream in(SourceFile("dist/zantil.6"));
  const std::regex name(R"((?:^|[\s"])(--?[a-z][a-z0-9-]*))");
  bool inOptions = false, heading = false;
  std::string group;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(".SH")) inOptions = line == ".SH OPTIONS";
    if (!inOptions) continue;
    if (line.starts_with(".SS ")) group = Lowered(Replaced(line.substr(4), "\"", ""));
    if (heading) {
      const std::string text = Replaced(Replaced(line, "\\-", "-"), "\\&", "");
      bool first = true;
      for (auto it = std::sregex_iterator(text.begin(), text.end(), name);
           it != std::sregex_iterator(); ++it, first = false) {
        Documented documented{group, {}};
        const auto open = text.find('{'), close = text.find('}');
        if (first && open != std::string::npos && close != std::string::npos) {
          documented.choices = Choices(text.substr(open + 1, close - open - 1));
        }
        listing[(*it)[1]] = documented;
      }
    }
    heading = line == ".TP";
  }
  return listing;
}

// The option tables: a header "| GROUP option | meaning |", then rows whose
// first cell names options in backquotes, as "`--aspect=4:3\|square`".
Listing FromReadme() {
  Listing listing;
  std::istringstream in(SourceFile("README.md"));
  std::string group;
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("|")) {
      group.clear();
      continue;
    }
    std::string cell;  // the first cell, up to an unescaped "|"
    for (std::size_t i = 1; i < line.size() && line[i] != '|'; ++i) {
      if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') ++i;
      cell += line[i];
    }
    const auto header = cell.find(" option ");
    if (header != std::string::npos && line.find("| meaning |") != std::string::npos) {
      group = cell.substr(1, header - 1);
      continue;
    }
    if (group.empty()) continue;
    std::istringstream quoted(cell);
    std::string word;
    for (bool inside = false; std::getline(quoted, word, '`'); inside = !inside) {
      if (!inside || !word.starts_with("-")) continue;
      const auto eq = word.find('=');
      listing[word.substr(0, eq)] = {group,
                                     Choices(eq == std::string::npos ? "" : word.substr(eq + 1))};
    }
  }
  return listing;
}

// --help's lines: a group's heading ("Playing:"), then its options, each
// line of one starting "  -", as "  -h, --help", "  --aspect=4:3|square" or
// "  --host[=ADDRESS:PORT]".
Listing FromHelp() {
  Listing listing;
  std::istringstream in(UsageText());
  std::string group;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == ':' && line[0] != ' ') {
      group = Lowered(line.substr(0, line.size() - 1));
      continue;
    }
    if (group.empty() || !line.starts_with("  -")) continue;
    std::istringstream words(line);
    for (std::string word; words >> word && word.starts_with("-");) {
      if (word.back() == ',') word.pop_back();
      const auto eq = word.find_first_of("=[");  // "--host[=ADDRESS:PORT]" too
      listing[word.substr(0, eq)] = {group,
                                     Choices(eq == std::string::npos ? "" : word.substr(eq + 1))};
    }
  }
  return listing;
}

TEST(OptionsDocs, HelpManualPageAndReadmeListEveryOptionInItsGroupWithItsChoices) {
  const std::string table = Described(FromTable());
  ASSERT_NE(table.find("--display (playing) none terminal window\n"), std::string::npos) << table;
  EXPECT_EQ(Described(FromHelp()), table) << "--help";
  EXPECT_EQ(Described(FromManualPage()), table) << "dist/zantil.6, OPTIONS";
  EXPECT_EQ(Described(FromReadme()), table) << "README.md, the option tables";
}

TEST(OptionsDocs, TheSizesThatHelpGivesAreInTheManualPageAndTheReadme) {
  const std::string help = UsageText(), page = SourceFile("dist/zantil.6"),
                    readme = SourceFile("README.md");
  const std::regex size(R"((\d+) x (\d+))");
  int sizes = 0;
  for (auto it = std::sregex_iterator(help.begin(), help.end(), size);
       it != std::sregex_iterator(); ++it, ++sizes) {
    EXPECT_NE(page.find((*it)[1].str() + "\\(mu" + (*it)[2].str()), std::string::npos) << it->str();
    EXPECT_NE(readme.find(it->str()), std::string::npos) << it->str();
  }
  EXPECT_GT(sizes, 0);
}

}  // namespace
}  // namespace zantil
