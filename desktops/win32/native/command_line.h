// moxel.exe's command line and what it answers on it: Windows' own wide command line read as
// UTF-8, and text written where the one who started a windowed program sees it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace native {

// The arguments after the program's name, split as Windows splits them (CommandLineToArgvW),
// each turned from UTF-16 into UTF-8.
std::vector<std::string> CommandLineArguments();

enum class Stream { Output, Error };

// `text` (UTF-8, lines ended by \n) to the program's standard output or error when it has one (a
// file, a pipe, a console); otherwise to the console of the program that started it; otherwise
// into a message box titled `caption`, an error's with the stop icon.
void WriteForUser(Stream stream, std::string_view text, std::string_view caption);

}  // namespace native
