// A program's command line: one table of its options, the parser that reads
// them and the usage built from the same table.
//
// Every option may be written --name=value or --name value, a flag only as
// --name; --help and -h end the reading. Each error is one line, in one
// style: "unknown option '--x' (see --help)", "--x needs a value (see
// --help)", "--x takes no value (see --help)", "bad --x 'v' (expected ...)".
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace cli {

// Reads an option's value (empty for a flag); false with the error's line.
using Take = std::function<bool(const std::string& value, std::string& error)>;

struct Option {
    const char* name = nullptr;   // "--max-frames"; null for a heading of the usage
    const char* value = nullptr;  // what it takes, as the usage writes it ("N"); null for a flag
    const char* help = "";        // its lines in the usage, '\n' between them; or the heading
    Take take;
};

using Table = std::vector<Option>;

// A line of the usage between the options, such as "Output:".
Option Heading(const char* text);
// A flag that sets target.
Option Flag(const char* name, const char* help, bool& target);
// An option whose value is kept as it is written.
Option Text(const char* name, const char* value, const char* help, std::string& target);

// The error of a value the option cannot take: "bad NAME 'SHOWN' (expected
// EXPECTED)". shown is the value as the program quotes the user's text.
std::string BadValue(const std::string& name, const std::string& shown,
                     const std::string& expected);

// Any argument that is not an option (or is "-" alone): false with the
// error. Null: every such argument is an error.
using Operand = std::function<bool(const std::string& argument, std::string& error)>;
// Makes the user's text safe to quote in an error.
using Quote = std::function<std::string(const std::string& text)>;

// Reads argv[1..argc) in order, each option's take called as it comes.
// help is set, and nothing after it read, at the first --help or -h.
bool Parse(const Table& table, int argc, const char* const* argv, const Operand& operand,
           const Quote& quote, bool& help, std::string& error);

// The options' part of the usage: a line per heading, and per option its
// name and value, then its help in a column wide enough for the longest;
// --help last.
std::string Usage(const Table& table);

}  // namespace cli
