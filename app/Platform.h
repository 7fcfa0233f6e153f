// What the host takes from its platform and gives back to it: the command
// line, the environment and standard output.
//
// The rest of the host reads and writes UTF-8. On Windows a program's own
// argv, getenv and console output are in the ANSI or OEM code page, where a
// name outside it becomes "?" and one inside it is not UTF-8; so there the
// host takes the UTF-16 text Windows keeps, and gives a console UTF-16.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quillmere::cli {

// The arguments after the program's name, in UTF-8. A character that UTF-8
// cannot carry (a lone UTF-16 surrogate) is left as bytes that are not
// UTF-8, so that it is refused rather than stored as something else.
std::vector<std::string> commandLine(int argc, char** argv);

// An environment variable in UTF-8; empty when it is not set.
std::string environment(const char* name);

// The directory the platform gives a user's local program data, where the
// platform names one that HOME does not: %LOCALAPPDATA% on Windows. Empty
// elsewhere, and when it is not set.
std::string localDataHome();

// Paths to and from UTF-8, whatever the platform's own encoding of them.
std::filesystem::path pathOf(const std::string& utf8);
std::string utf8Of(const std::filesystem::path& path);

// Before anything is written: standard output and error that are a console
// show every character as written, without the console's code page being
// changed for the rest of the user's session.
void showTextOnConsoles();

// For --csv and --json: what goes to a file or a pipe is the very bytes
// written, line breaks inside values too.
void keepOutputBytes(bool errorsToo);

}  // namespace quillmere::cli
