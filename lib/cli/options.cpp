/*
 * Reads a command line against a table of options and writes the usage from that same table, so
 * the two cannot drift apart. Parse looks each option up by name, settles where its value comes
 * from and hands it to the row's take, which stores it or refuses it with an error. Rows without a
 * name are headings: the lookup passes over them and only Usage prints them. --help is no row of
 * the caller's table but a fixed one kept here, which both Parse and Usage treat separately.
 */
#include "lib/cli/options.h"

#include <algorithm>

namespace cli {

namespace {

const char* const SEE_HELP = " (see --help)";

const Option HELP_ROW = {.name = "--help", .help = "print this help", .take = nullptr};

// The first row of a name wins over later duplicates. The pointer leads into the table, so it
// holds only while the table is alive and unchanged.
const Option* Find(const Table& table, const std::string& name) {
    for (const Option& option : table) {
        if (option.name != nullptr && name == option.name) {
            return &option;
        }
    }
    return nullptr;
}

std::string NameAndValue(const Option& option) {
    std::string text = option.name;
    if (option.value != nullptr) {
        text += std::string(" ") + option.value;
    }
    return text;
}

}  // namespace

Option Heading(const char* text) {
    return Option{.help = text, .take = nullptr};
}

Option Flag(const char* name, const char* help, bool& target) {
    // The lambda keeps a reference, so target has to outlive the table; the same goes for Text.
    return Option{.name = name, .help = help, .take = [&target](const std::string&, std::string&) {
                      target = true;
                      return true;
                  }};
}

Option Text(const char* name, const char* value, const char* help, std::string& target) {
    return Option{.name = name,
                  .value = value,
                  .help = help,
                  .take = [&target](const std::string& text, std::string&) {
                      target = text;
                      return true;
                  }};
}

std::string BadValue(const std::string& name, const std::string& shown,
                     const std::string& expected) {
    return "bad " + name + " '" + shown + "' (expected " + expected + ")";
}

bool Parse(const Table& table, int argc, const char* const* argv, const Operand& operand,
           const Quote& quote, bool& help, std::string& error) {
    auto shown = [&quote](const std::string& text) { return quote ? quote(text) : text; };
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Checked before the table is searched, so a row named --help or -h would never be
        // reached. As the value of the option before it, though, "--help" is consumed below and
        // does not end the reading.
        if (arg == "--help" || arg == "-h") {
            help = true;
            return true;
        }
        // An empty argument and a lone "-" count as operands.
        if (arg.size() < 2 || arg[0] != '-') {
            if (!operand) {
                error = "unexpected argument '" + shown(arg) + "'";
                return false;
            }
            if (!operand(arg, error)) {
                return false;
            }
            continue;
        }
        std::string value;
        bool inlineValue = false;
        // Splits at the first equals sign only: "--out=a=b" gives the name "--out" and the value
        // "a=b". A single-dash argument is not split and is looked up whole.
        if (const size_t equals = arg.find('='); arg.rfind("--", 0) == 0 && equals != arg.npos) {
            value = arg.substr(equals + 1);
            arg.resize(equals);
            inlineValue = true;
        }
        const Option* option = Find(table, arg);
        // "--help" gets this far only when written with a value, as in "--help=x"; it is let
        // through to the "takes no value" error.
        if (option == nullptr && arg != HELP_ROW.name) {
            error = "unknown option '" + shown(arg) + "'" + SEE_HELP;
            return false;
        }
        if (option == nullptr || option->value == nullptr) {
            if (inlineValue) {
                error = arg + " takes no value" + SEE_HELP;
                return false;
            }
        } else if (!inlineValue) {
            if (i + 1 >= argc) {
                error = arg + " needs a value" + SEE_HELP;
                return false;
            }
            // Takes the next argument even if it begins with a dash, so "--offset -5" works as
            // written.
            value = argv[++i];
        }
        // option cannot be null here: the one unlisted name let through is "--help", and its
        // inline value has already returned an error.
        if (option->take && !option->take(value, error)) {
            return false;
        }
    }
    return true;
}

std::string Usage(const Table& table) {
    size_t width = NameAndValue(HELP_ROW).size();
    for (const Option& option : table) {
        if (option.name != nullptr) {
            width = std::max(width, NameAndValue(option).size());
        }
    }
    // Two spaces before the name and two after the longest: with "--save FILE" as the longest, 2 +
    // 11 + 2 = 15.
    const std::string indent(2 + width + 2, ' ');
    std::string text;
    auto write = [&](const Option& option) {
        if (option.name == nullptr) {
            text += std::string(option.help) + "\n";
            return;
        }
        std::string first = "  " + NameAndValue(option);
        // Only ever pads, because the indent was sized from the longest name and value.
        first.resize(indent.size(), ' ');
        const std::string help = option.help;
        for (size_t at = 0;;) {
            const size_t end = help.find('\n', at);
            // On the last line end is npos, and substr cuts the oversized length to what is left.
            // "a\nb" writes "a" beside the name, then "b" under it behind the indent.
            text += (at == 0 ? first : indent) + help.substr(at, end - at) + "\n";
            if (end == std::string::npos) {
                break;
            }
            at = end + 1;
        }
    };
    for (const Option& option : table) {
        write(option);
    }
    write(HELP_ROW);
    return text;
}

}  // namespace cli
